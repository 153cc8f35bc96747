#pragma once
// A folder that passes every call on to a real one. Tests derive from it to watch or change one
// call; its CompareIDs is its own, so the namespace cannot take its order for granted. It lives
// on the test's stack: the count only shows what others hold of it.

#include "platform/shellapi/ShellTypes.h"

class ForwardingFolder : public IShellFolder {
public:
    explicit ForwardingFolder(IShellFolder* inner) : inner(inner) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return inner->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT ParseDisplayName(HWND owner, IBindCtx* context, LPWSTR name, ULONG* eaten,
                             PIDLIST_RELATIVE* list, ULONG* attributes) override {
        return inner->ParseDisplayName(owner, context, name, eaten, list, attributes);
    }
    HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** enumerator) override {
        return inner->EnumObjects(owner, flags, enumerator);
    }
    HRESULT BindToObject(PCUIDLIST_RELATIVE list, IBindCtx* context, REFIID iid,
                         void** object) override {
        return inner->BindToObject(list, context, iid, object);
    }
    HRESULT BindToStorage(PCUIDLIST_RELATIVE list, IBindCtx* context, REFIID iid,
                          void** object) override {
        return inner->BindToStorage(list, context, iid, object);
    }
    HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE first,
                       PCUIDLIST_RELATIVE second) override {
        return inner->CompareIDs(column, first, second);
    }
    HRESULT CreateViewObject(HWND owner, REFIID iid, void** object) override {
        return inner->CreateViewObject(owner, iid, object);
    }
    HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY lists, SFGAOF* attributes) override {
        return inner->GetAttributesOf(count, lists, attributes);
    }
    HRESULT GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY lists, REFIID iid,
                          UINT* reserved, void** object) override {
        return inner->GetUIObjectOf(owner, count, lists, iid, reserved, object);
    }
    HRESULT GetDisplayNameOf(PCUITEMID_CHILD list, SHGDNF flags, STRRET* name) override {
        return inner->GetDisplayNameOf(list, flags, name);
    }
    HRESULT SetNameOf(HWND owner, PCUITEMID_CHILD list, LPCWSTR name, SHGDNF flags,
                      PITEMID_CHILD* newList) override {
        return inner->SetNameOf(owner, list, name, flags, newList);
    }

    IShellFolder* inner;
    ULONG references = 0;
};
