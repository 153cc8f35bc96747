#pragma once
// The root of every class that receives messages and commands through a message table.

#include <typeinfo>

#include "platform/framework/MessageTable.h"
#include "platform/framework/Object.h"

class CCommandTarget : public CObject {
public:
    ~CCommandTarget() override = default;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCCommandTarget;

    // The class's table; its base tables follow from it. Every object of a class answers the
    // same table (dispatch asks once for each class an object has been).
    virtual const MessageTable* GetMessageTable() const;

    // Runs the first entry, from this class's table through its bases' tables, that takes the
    // message as this target's own. False when no entry took it.
    bool DispatchMessageTable(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        const MessageTable* own = OwnTable();
        return own && DispatchEntries(*own, message, wParam, lParam, result);
    }
    // The same for a message that a control sent to its parent and the parent reflects back to
    // the control.
    bool DispatchReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        const MessageTable* own = OwnTable();
        return own && DispatchReflectedEntries(*own, message, wParam, lParam, result);
    }
    // A command as WM_COMMAND carries it from a menu, an accelerator or a button (code 0 or 1);
    // TRUE when the table handled it.
    virtual BOOL OnCmdMsg(UINT id, UINT code = 0);

protected:
    CCommandTarget() = default;

    // GetMessageTable's answer for the object's class as it is now. Every message asks, so the
    // answer is kept with the class it came from: while a derived part is being made or taken
    // down the object is of a base class, and asks again.
    const MessageTable* OwnTable() const {
        if (&typeid(*this) == ownTableClass) [[likely]]
            return ownTable;
        return RefreshOwnTable();
    }
private:
    const MessageTable* RefreshOwnTable() const;

    mutable const std::type_info* ownTableClass = nullptr;
    mutable const MessageTable* ownTable = nullptr;

    // The walks behind the two dispatches, for messages that some entry may take.
    bool DispatchEntries(const MessageTable& own, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result);
    bool DispatchReflectedEntries(const MessageTable& own, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result);
};
