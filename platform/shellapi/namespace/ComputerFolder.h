#pragma once
// The computer item: its children are the drives, "/" first.

#include "platform/shellapi/namespace/ShellFolderBase.h"

class CComputerFolder final : public CShellFolderBase {
public:
    CComputerFolder() : CShellFolderBase(KindBit(ItemKind::Drive)) {}
    HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** enumerator) override;

protected:
    HRESULT ParseChildName(const std::string& name, std::string* records) override;
    HRESULT BindChild(const ItemRecord& record, CShellFolderBase** folder) override;
    SFGAOF AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                             AttributeQueryScope& query) override;
    HRESULT NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) override;
    HRESULT NameOfSelf(SHGDNF flags, std::u16string* name) override;
    ItemParent ParentOfChildren() const override;
};
