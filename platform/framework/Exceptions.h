#pragma once
// The framework's exceptions. They are thrown by value and caught by reference.

#include "platform/framework/Object.h"

class CException : public CObject {
public:
    ~CException() override = default;
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCException;
};

// A missing required argument, record, notification, allocator or shell manager.
class CInvalidArgException : public CException {
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCInvalidArgException;
};

class CMemoryException : public CException {
public:
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCMemoryException;
};

[[noreturn]] void ThrowInvalidArgException();
[[noreturn]] void ThrowMemoryException();
