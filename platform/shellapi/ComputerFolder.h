/*
 * Declares the folder that parses, lists, opens and names mounted drives; the public methods work
 * from a caller's name or flags, while the protected ones work from a decoded record or, for
 * NameOfSelf and ParentOfChildren, describe the folder itself.
 */
#pragma once
// The computer item: its children are the drives, "/" first.

#include "platform/shellapi/ShellFolderBase.h"

class CComputerFolder final : public CShellFolderBase {
public:
    HRESULT ParseDisplayName(HWND owner, IBindCtx* bindContext, LPWSTR displayName, ULONG* eaten,
                             PIDLIST_RELATIVE* list, ULONG* attributes) override;
    HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** enumerator) override;

protected:
    HRESULT BindChild(const ItemRecord& record, CShellFolderBase** folder) override;
    SFGAOF AttributesOfChild(const ItemRecord& record, SFGAOF requested) override;
    HRESULT NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) override;
    HRESULT NameOfSelf(SHGDNF flags, std::u16string* name) override;
    ItemParent ParentOfChildren() const override;
};
