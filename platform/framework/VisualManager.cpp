/*
 * Keeps the one current visual manager, which is owned here and replaced through
 * SetDefaultManager. GetInstance lends it out and creates a plain CVisualManager if none has been
 * set.
 */
#include "platform/framework/VisualManager.h"

#include <memory>

#include "platform/framework/Exceptions.h"

namespace {

CObject* CreateVisualManager() {
    return new CVisualManager;
}
CObject* CreateVisualManagerNative() {
    return new CVisualManagerNative;
}

std::unique_ptr<CVisualManager>& CurrentManager() {
    static std::unique_ptr<CVisualManager> manager;
    return manager;
}

} // namespace

const CRuntimeClass CVisualManager::classCVisualManager = {"CVisualManager", &CObject::classCObject,
                                                           CreateVisualManager};
const CRuntimeClass CVisualManagerNative::classCVisualManagerNative = {
    "CVisualManagerNative", &CVisualManager::classCVisualManager, CreateVisualManagerNative};

const CRuntimeClass* CVisualManager::GetRuntimeClass() const {
    return &classCVisualManager;
}

const CRuntimeClass* CVisualManagerNative::GetRuntimeClass() const {
    return &classCVisualManagerNative;
}

// Null selects the base class. The new object is made and checked before the old one is touched,
// so a throw leaves the current manager in place. Success destroys the old manager, and pointers
// obtained earlier from GetInstance become invalid.
void CVisualManager::SetDefaultManager(const CRuntimeClass* managerClass) {
    if (!managerClass)
        managerClass = &classCVisualManager;
    if (!managerClass->IsDerivedFrom(&classCVisualManager) || !managerClass->createObject)
        ThrowInvalidArgException();
    std::unique_ptr<CObject> made(managerClass->CreateObject());
    auto* manager = dynamic_cast<CVisualManager*>(made.get());
    if (!manager)
        ThrowInvalidArgException();
    // Ownership leaves the first pointer before the second takes it, so the object is not deleted
    // twice.
    made.release();
    CurrentManager().reset(manager);
}

CVisualManager* CVisualManager::GetInstance() {
    auto& manager = CurrentManager();
    if (!manager)
        manager = std::make_unique<CVisualManager>();
    return manager.get();
}
