#pragma once
// A folder of the file system (the home folder, a drive's root, any directory below): its
// entries are Entry records named by their raw bytes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/shellapi/namespace/ShellFolderBase.h"

class DirectoryStream;

class CFileSystemFolder final : public CShellFolderBase {
public:
    explicit CFileSystemFolder(std::string path);

    HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** enumerator) override;

    const std::string& Path() const { return path; }

protected:
    HRESULT ParseChildName(const std::string& name, std::string* records) override;
    HRESULT BindChild(const ItemRecord& record, CShellFolderBase** folder) override;
    SFGAOF AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                             AttributeQueryScope& query) override;
    HRESULT NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) override;
    ItemParent ParentOfChildren() const override;

private:
    std::string path;
    std::u16string widePath; // for the parsing names of every child
    ItemParent asParent;     // this folder as its children's parent, made once
    // The directory's writability, the share definitions and the open directory as of the last
    // enumeration, so that the attributes of the children it listed cost no look at either per
    // query. A file manager's view is as fresh; a folder object never enumerated looks up both
    // every time.
    std::optional<DirectoryFacts> facts;
};

// Shared with the Desktop, whose entries live in the desktop directory. `stream` (optional)
// receives the enumerator's open directory.
HRESULT EnumerateDirectory(const std::string& path, SHCONTF flags, std::vector<std::string> records,
                           IEnumIDList** enumerator, bool failWhenUnreadable,
                           std::weak_ptr<DirectoryStream>* stream = nullptr);
// The names of an entry: normal, in-folder parsing, or its full path.
HRESULT NameOfEntry(const ItemRecord& record, const std::string& directory, SHGDNF flags,
                    std::u16string* name);
// The same with the directory already in wide form (as FileNameText makes it).
HRESULT NameOfEntry(const ItemRecord& record, std::u16string_view wideDirectory, SHGDNF flags,
                    std::u16string* name);
