#pragma once
// The framework's object root and its run-time class records.

struct CRuntimeClass {
    const char* className;
    const CRuntimeClass* baseClass;

    bool IsDerivedFrom(const CRuntimeClass* other) const {
        for (const CRuntimeClass* current = this; current; current = current->baseClass)
            if (current == other)
                return true;
        return false;
    }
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
