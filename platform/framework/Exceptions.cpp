/*
 * Holds the runtime class records that chain CInvalidArgException and CMemoryException through
 * CException up to CObject, and the two functions that throw them. GetRuntimeClass is virtual, so
 * code that caught a CException by reference still gets the record of the class thrown.
 */
#include "platform/framework/Exceptions.h"

const CRuntimeClass CException::classCException = {"CException", &CObject::classCObject, nullptr};
const CRuntimeClass CInvalidArgException::classCInvalidArgException = {
    "CInvalidArgException", &CException::classCException, nullptr};
const CRuntimeClass CMemoryException::classCMemoryException = {
    "CMemoryException", &CException::classCException, nullptr};

const CRuntimeClass* CException::GetRuntimeClass() const {
    return &classCException;
}

const CRuntimeClass* CInvalidArgException::GetRuntimeClass() const {
    return &classCInvalidArgException;
}

const CRuntimeClass* CMemoryException::GetRuntimeClass() const {
    return &classCMemoryException;
}

void ThrowInvalidArgException() {
    throw CInvalidArgException();
}

void ThrowMemoryException() {
    throw CMemoryException();
}
