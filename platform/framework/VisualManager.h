#pragma once
// The visual manager decides the look of the parts of controls that the framework draws. There
// is one current manager, made from the run-time class chosen as the default. On this platform
// the controls draw through the desktop's own style, so the managers differ only in what they
// report.

#include "platform/framework/Object.h"

class CVisualManager : public CObject {
public:
    CVisualManager() = default;
    ~CVisualManager() override = default;
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCVisualManager;

    // Makes a manager of this class the current one; null returns to the base manager. A class
    // that is not a creatable visual manager throws CInvalidArgException.
    static void SetDefaultManager(const CRuntimeClass* managerClass);
    // The current manager (the base manager until another is chosen).
    static CVisualManager* GetInstance();

    // Whether the manager draws with the desktop's native look.
    virtual bool IsNativeLook() const { return false; }
};

class CVisualManagerNative : public CVisualManager {
public:
    CVisualManagerNative() = default;
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCVisualManagerNative;

    bool IsNativeLook() const override { return true; }
};
