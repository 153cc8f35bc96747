#pragma once
// The Desktop, root of the namespace: Home, Computer and Trash, then the entries of the desktop
// directory (the home folder when there is none). Its parser takes absolute paths, "~" and
// "~/...", "computer:///" and "trash:///...".

#include <string>

#include "platform/shellapi/namespace/ShellFolderBase.h"

class CDesktopFolder final : public CShellFolderBase {
public:
    CDesktopFolder();

    HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** enumerator) override;

protected:
    HRESULT ParseChildName(const std::string& name, std::string* records) override;
    SFGAOF AttributesOfParsed(PCUIDLIST_RELATIVE list, SFGAOF requested) override;
    HRESULT BindChild(const ItemRecord& record, CShellFolderBase** folder) override;
    SFGAOF AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                             AttributeQueryScope& query) override;
    HRESULT NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) override;
    HRESULT NameOfSelf(SHGDNF flags, std::u16string* name) override;
    ItemParent ParentOfChildren() const override;
    bool SelfAsMenuSubject(MenuSubject* subject) const override;

private:
    // Read once per Desktop object: a changed setting shows in the next SHGetDesktopFolder.
    std::string desktopDirectory;
};
