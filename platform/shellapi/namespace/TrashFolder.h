#pragma once
// The trash: the trashed items of every trash folder, under their original names. They have no
// file-system path and cannot be opened as folders (a trashed folder lists as an item).

#include <string_view>

#include "platform/shellapi/namespace/ShellFolderBase.h"

class CTrashFolder final : public CShellFolderBase {
public:
    CTrashFolder() : CShellFolderBase(KindBit(ItemKind::TrashEntry)) {}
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

// The record of the trashed item of this in-folder parsing name (TrashItemInFolderName), or "".
std::string FindTrashedItemRecord(std::string_view inFolderName);
