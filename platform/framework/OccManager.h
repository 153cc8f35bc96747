#pragma once
// The control-container manager: enabling control-container support records which manager
// serves it. There are no embedded foreign controls on this platform, so the manager only has
// to exist.

#include "platform/framework/Object.h"

class COccManager : public CObject {
public:
    COccManager() = default;
    ~COccManager() override = default;
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCOccManager;
};

// The manager that control-container support was enabled with, or null while it is off.
COccManager* GetControlContainerManager();
// Null picks the framework's default manager.
void SetControlContainerManager(COccManager* manager);
