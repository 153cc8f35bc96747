/*
 * Keeps one program-wide pointer to the manager in use, null until SetControlContainerManager is
 * first called.
 */
#include "platform/framework/OccManager.h"

namespace {
COccManager* enabledManager = nullptr;
} // namespace

const CRuntimeClass COccManager::classCOccManager = {"COccManager", &CObject::classCObject,
                                                     nullptr};

const CRuntimeClass* COccManager::GetRuntimeClass() const {
    return &classCOccManager;
}

COccManager* GetControlContainerManager() {
    return enabledManager;
}

// The given manager is not owned and must outlive its use here. Passing null selects the static
// one, so the pointer never becomes null again.
void SetControlContainerManager(COccManager* manager) {
    static COccManager defaultManager;
    enabledManager = manager ? manager : &defaultManager;
}
