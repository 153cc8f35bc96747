/*
 * Ties the unsigned integer array to the runtime class system, with a factory that returns a new,
 * empty array.
 */
#include "platform/framework/UIntArray.h"

namespace {
CObject* CreateUIntArray() {
    return new CUIntArray;
}
} // namespace

const CRuntimeClass CUIntArray::classCUIntArray = {"CUIntArray", &CObject::classCObject,
                                                   CreateUIntArray};

CUIntArray::~CUIntArray() = default;

const CRuntimeClass* CUIntArray::GetRuntimeClass() const {
    return &classCUIntArray;
}
