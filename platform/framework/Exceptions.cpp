#include "platform/framework/Exceptions.h"

const CRuntimeClass CException::classCException = {"CException", &CObject::classCObject};
const CRuntimeClass CInvalidArgException::classCInvalidArgException = {
    "CInvalidArgException", &CException::classCException};
const CRuntimeClass CMemoryException::classCMemoryException = {"CMemoryException",
                                                               &CException::classCException};

const CRuntimeClass* CException::GetRuntimeClass() const { return &classCException; }

const CRuntimeClass* CInvalidArgException::GetRuntimeClass() const {
    return &classCInvalidArgException;
}

const CRuntimeClass* CMemoryException::GetRuntimeClass() const { return &classCMemoryException; }

void ThrowInvalidArgException() { throw CInvalidArgException(); }

void ThrowMemoryException() { throw CMemoryException(); }
