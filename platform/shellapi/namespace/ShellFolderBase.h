#pragma once
// What all folder objects share: reference counting, the checks and conversions of parsing a
// name, binding through multi-record lists one level at a time, the name order, and asking the
// right folder about a multi-record list's last item. Each folder class says which kinds of
// record it holds and how it parses, binds, names and describes one child record; records of
// other kinds never reach it.

#include <string>
#include <vector>

#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/shellapi/namespace/ShellDiagnostics.h"

// The context menu of one or more items (commands/ItemContextMenu.h), which the menus make;
// the folders hand it out without knowing its commands.
IContextMenu2* NewItemContextMenu(std::vector<MenuSubject> subjects, HWND owner);

class CShellFolderBase : public IShellFolder, public CountedShellObject {
public:
    CShellFolderBase(const CShellFolderBase&) = delete;
    CShellFolderBase& operator=(const CShellFolderBase&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Checks the arguments, converts the name to file-name bytes and hands it to ParseChildName.
    HRESULT ParseDisplayName(HWND owner, IBindCtx* bindContext, LPWSTR displayName, ULONG* eaten,
                             PIDLIST_RELATIVE* list, ULONG* attributes) final;

    HRESULT BindToObject(PCUIDLIST_RELATIVE list, IBindCtx* bindContext, REFIID iid,
                         void** object) override;
    HRESULT BindToStorage(PCUIDLIST_RELATIVE list, IBindCtx* bindContext, REFIID iid,
                          void** object) override;
    // Final: name sort keys (ItemNameSortKey.h) stand for this order.
    HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) final;
    HRESULT CreateViewObject(HWND owner, REFIID iid, void** object) override;
    HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY lists, SFGAOF* attributes) override;
    // IID_IContextMenu and IID_IContextMenu2: the context menu of the items (NewItemContextMenu).
    HRESULT GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY lists, REFIID iid,
                          UINT* reserved, void** object) override;
    HRESULT GetDisplayNameOf(PCUITEMID_CHILD list, SHGDNF flags, STRRET* name) override;
    HRESULT SetNameOf(HWND owner, PCUITEMID_CHILD list, LPCWSTR name, SHGDNF flags,
                      PITEMID_CHILD* newList) override;

protected:
    static constexpr unsigned KindBit(ItemKind kind) { return 1u << static_cast<unsigned>(kind); }
    // `childKinds`: the KindBit of every kind of record the folder holds.
    explicit CShellFolderBase(unsigned childKinds) : childKinds(childKinds) {}
    virtual ~CShellFolderBase() = default;

    // The records of a name (not empty) as the folder's ParseDisplayName takes it.
    virtual HRESULT ParseChildName(const std::string& name, std::string* records) = 0;
    // The attributes of a list the folder has just parsed; by default those of its last record,
    // below the folders its earlier records name in this folder's directory.
    virtual SFGAOF AttributesOfParsed(PCUIDLIST_RELATIVE list, SFGAOF requested);
    // The operations on one child record, of a kind the folder holds.
    // A new folder object (one reference) for a child folder record.
    virtual HRESULT BindChild(const ItemRecord& record, CShellFolderBase** folder) = 0;
    // `query` holds what the items of one GetAttributesOf call share.
    virtual SFGAOF AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                                     AttributeQueryScope& query) = 0;
    virtual HRESULT NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) = 0;
    // The folder's own name, asked for with the empty list.
    virtual HRESULT NameOfSelf(SHGDNF flags, std::u16string* name);
    // What this folder is to its children, for their context menus.
    virtual ItemParent ParentOfChildren() const = 0;
    // The folder itself as a context menu's item, asked for with the empty list; false when it
    // has no menu of its own.
    virtual bool SelfAsMenuSubject(MenuSubject* subject) const;

private:
    bool Holds(const ItemRecord& record) const { return (childKinds & KindBit(record.kind)) != 0; }
    HRESULT BindHeldChild(const ItemRecord& record, CShellFolderBase** folder) {
        return Holds(record) ? BindChild(record, folder) : E_INVALIDARG;
    }
    SFGAOF AttributesOfHeldChild(const ItemRecord& record, SFGAOF requested,
                                 AttributeQueryScope& query) {
        return Holds(record) ? AttributesOfChild(record, requested, query) : 0;
    }
    // The folder that holds a list's last record (this one for a one-record list), with a
    // reference, and that record.
    HRESULT FolderOfLastRecord(PCUIDLIST_RELATIVE list, CShellFolderBase** folder,
                               ItemRecord* record);

    const unsigned childKinds;
    ULONG references = 1;
};

// A STRRET_WSTR holding a copy of the text from the task allocator.
HRESULT MakeStrRet(const std::u16string& text, STRRET* name);
