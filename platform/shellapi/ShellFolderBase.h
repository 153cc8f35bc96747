#pragma once
// What all folder objects share: reference counting, binding through multi-record lists one
// level at a time, the name order, and asking the right folder about a multi-record list's last
// item. Each folder class says how it binds, names and describes one child record.

#include <string>

#include "platform/shellapi/ItemIdFormat.h"
#include "platform/shellapi/ItemProperties.h"
#include "platform/shellapi/ShellDiagnostics.h"

struct MenuSubject;

class CShellFolderBase : public IShellFolder, public CountedShellObject {
public:
    CShellFolderBase(const CShellFolderBase&) = delete;
    CShellFolderBase& operator=(const CShellFolderBase&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT BindToObject(PCUIDLIST_RELATIVE list, IBindCtx* bindContext, REFIID iid,
                         void** object) override;
    HRESULT BindToStorage(PCUIDLIST_RELATIVE list, IBindCtx* bindContext, REFIID iid,
                          void** object) override;
    // Final: name sort keys (NameSortKey.h) stand for this order.
    HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE first,
                       PCUIDLIST_RELATIVE second) final;
    HRESULT CreateViewObject(HWND owner, REFIID iid, void** object) override;
    HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY lists, SFGAOF* attributes) override;
    // IID_IContextMenu and IID_IContextMenu2: the context menu of the items (ItemContextMenu.h).
    HRESULT GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY lists, REFIID iid,
                          UINT* reserved, void** object) override;
    HRESULT GetDisplayNameOf(PCUITEMID_CHILD list, SHGDNF flags, STRRET* name) override;
    HRESULT SetNameOf(HWND owner, PCUITEMID_CHILD list, LPCWSTR name, SHGDNF flags,
                      PITEMID_CHILD* newList) override;

protected:
    CShellFolderBase() = default;
    virtual ~CShellFolderBase() = default;

    // A new folder object (one reference) for a child folder record.
    virtual HRESULT BindChild(const ItemRecord& record, CShellFolderBase** folder) = 0;
    virtual SFGAOF AttributesOfChild(const ItemRecord& record, SFGAOF requested) = 0;
    virtual HRESULT NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) = 0;
    // The folder's own name, asked for with the empty list.
    virtual HRESULT NameOfSelf(SHGDNF flags, std::u16string* name);
    // What this folder is to its children, for their context menus.
    virtual ItemParent ParentOfChildren() const = 0;
    // The folder itself as a context menu's item, asked for with the empty list; false when it
    // has no menu of its own.
    virtual bool SelfAsMenuSubject(MenuSubject* subject) const;

private:
    // The folder that holds a list's last record (this one for a one-record list), with a
    // reference, and that record.
    HRESULT FolderOfLastRecord(PCUIDLIST_RELATIVE list, CShellFolderBase** folder,
                               ItemRecord* record);

    ULONG references = 1;
};

// A STRRET_WSTR holding a copy of the text from the task allocator.
HRESULT MakeStrRet(const std::u16string& text, STRRET* name);
