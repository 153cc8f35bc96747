/*
 * Ties the string array to the runtime class system: its record derives from CObject's and carries
 * a factory returning a new, empty array.
 */
#include "platform/framework/StringArray.h"

namespace {
CObject* CreateStringArray() {
    return new CStringArray;
}
} // namespace

const CRuntimeClass CStringArray::classCStringArray = {"CStringArray", &CObject::classCObject,
                                                       CreateStringArray};

CStringArray::~CStringArray() = default;

const CRuntimeClass* CStringArray::GetRuntimeClass() const {
    return &classCStringArray;
}
