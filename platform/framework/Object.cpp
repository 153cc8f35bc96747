/*
 * Defines the root class record, whose null base ends IsDerivedFrom's walk.
 */
#include "platform/framework/Object.h"

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}
