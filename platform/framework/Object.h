#pragma once
// The framework's object root and its run-time class records.
//
// A class that records its run-time class declares
//     static const CRuntimeClass classCName;
//     const CRuntimeClass* GetRuntimeClass() const override;
// and defines them in its .cpp as
//     const CRuntimeClass CName::classCName = {"CName", &CBase::classCBase};
// A class that may be made from its record (dynamic creation) adds a creation function as the
// third field; records without one cannot be made that way.

class CObject;

struct CRuntimeClass {
    const char* className;
    const CRuntimeClass* baseClass;
    CObject* (*createObject)();

    bool IsDerivedFrom(const CRuntimeClass* other) const {
        for (const CRuntimeClass* current = this; current; current = current->baseClass)
            if (current == other)
                return true;
        return false;
    }
    // A new object of the class, or null when the class has no dynamic creation.
    CObject* CreateObject() const { return createObject ? createObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* runtimeClass) const {
        return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
    }

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
};
