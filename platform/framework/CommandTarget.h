#pragma once
// The root of every class that receives messages and commands through a message table.

#include "platform/framework/MessageTable.h"
#include "platform/framework/Object.h"

class CCommandTarget : public CObject {
public:
    ~CCommandTarget() override = default;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCCommandTarget;

    // The class's table; its base tables follow from it. Every object of a class answers the
    // same table; dispatch asks at every message, so that an object whose derived part is being
    // made or taken down answers its base class's table.
    virtual const MessageTable* GetMessageTable() const;

    // Runs the first entry, from this class's table through its bases' tables, that takes the
    // message as this target's own. False when no entry took it.
    bool DispatchMessageTable(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The same for a message that a control sent to its parent and the parent reflects back to
    // the control.
    bool DispatchReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // A command as WM_COMMAND carries it from a menu, an accelerator or a button (code 0 or 1);
    // TRUE when the table handled it.
    virtual BOOL OnCmdMsg(UINT id, UINT code = 0);

protected:
    CCommandTarget() = default;
};
