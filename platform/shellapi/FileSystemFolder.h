#pragma once
// A folder of the file system (the home folder, a drive's root, any directory below): its
// entries are Entry records named by their raw bytes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/shellapi/ShellFolderBase.h"

class CFileSystemFolder final : public CShellFolderBase {
public:
    explicit CFileSystemFolder(std::string path);

    HRESULT ParseDisplayName(HWND owner, IBindCtx* bindContext, LPWSTR displayName, ULONG* eaten,
                             PIDLIST_RELATIVE* list, ULONG* attributes) override;
    HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** enumerator) override;

    const std::string& Path() const { return path; }

protected:
    HRESULT BindChild(const ItemRecord& record, CShellFolderBase** folder) override;
    SFGAOF AttributesOfChild(const ItemRecord& record, SFGAOF requested) override;
    HRESULT NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) override;

private:
    std::string path;
    std::u16string widePath; // for the parsing names of every child
};

// Shared with the Desktop, whose entries live in the desktop directory.
HRESULT EnumerateDirectory(const std::string& path, SHCONTF flags, std::vector<std::string> records,
                           IEnumIDList** enumerator, bool failWhenUnreadable);
// The names of an entry: normal, in-folder parsing, or its full path.
HRESULT NameOfEntry(const ItemRecord& record, const std::string& directory, SHGDNF flags,
                    std::u16string* name);
// The same with the directory already in wide form (as FileNameText makes it).
HRESULT NameOfEntry(const ItemRecord& record, std::u16string_view wideDirectory, SHGDNF flags,
                    std::u16string* name);
// Fills `*attributes` (when asked for) from a new list's last item.
void ReportParsedAttributes(PCUIDLIST_RELATIVE list, const std::string& directory,
                            ULONG* attributes);
