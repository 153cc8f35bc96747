#pragma once
// A context menu handler that tests hand out in the shell's place, through a folder that
// forwards everything else to a real one: it adds two commands, records what it is asked to
// run and counts the menu messages that reach it. Both live on the test's stack; their counts
// show only what others hold of them.

#include <map>
#include <string>
#include <vector>

#include "platform/win/MenuApi.h"
#include "tests/support/ForwardingFolder.h"

class FakeContextMenu : public IContextMenu2 {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IContextMenu ||
            (iid == IID_IContextMenu2 && offersMenu2)) {
            AddRef();
            *object = static_cast<IContextMenu2*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT first, UINT, UINT) override {
        InsertMenuW(menu, index, MF_BYPOSITION, first, u"Fake Open");
        InsertMenuW(menu, index + 1, MF_BYPOSITION, first + 1, u"Fake Other");
        SetMenuDefaultItem(menu, first, FALSE);
        return 2;
    }
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override {
        invoked.push_back(static_cast<UINT>(reinterpret_cast<UINT_PTR>(info->lpVerb)));
        invokeOwners.push_back(info->hwnd);
        return invokeResult;
    }
    HRESULT GetCommandString(UINT_PTR, UINT, UINT*, LPSTR, UINT) override { return E_NOTIMPL; }
    HRESULT HandleMenuMsg(UINT message, WPARAM, LPARAM) override {
        ++menuMessages[message];
        return S_OK;
    }

    bool offersMenu2 = true;
    HRESULT invokeResult = S_OK;
    std::vector<UINT> invoked; // command offsets
    std::vector<HWND> invokeOwners;
    std::map<UINT, int> menuMessages;
    ULONG references = 0;
};

// Hands out `menu` for every GetUIObjectOf and records the owners and item counts asked for.
class FakeMenuFolder : public ForwardingFolder {
public:
    FakeMenuFolder(IShellFolder* inner, FakeContextMenu& menu)
        : ForwardingFolder(inner), menu(menu) {}

    HRESULT GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY, REFIID iid, UINT*,
                          void** object) override {
        owners.push_back(owner);
        counts.push_back(count);
        return menu.QueryInterface(iid, object);
    }

    FakeContextMenu& menu;
    std::vector<HWND> owners;
    std::vector<UINT> counts;
};
