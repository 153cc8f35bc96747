/*
 * Serves one directory on disk as a shell folder: it lists the directory, parses and binds names
 * below it, and reports names and attributes of its children. Listing goes through
 * EnumerateDirectory, which hands an open directory stream to an enumerator. A successful
 * EnumObjects also stores facts about the directory, and later attribute queries answer from them
 * until the next successful enumeration replaces them. The directory path is converted to wide
 * text once, at construction, and reused for each child's full name.
 */
#include "platform/shellapi/namespace/FileSystemFolder.h"

#include <unistd.h>

#include <cerrno>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/namespace/Enumerator.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/shellapi/namespace/PathParsing.h"

// The given records go to the enumerator along with the directory stream. The stream stays null
// when flags ask for neither folders nor files, or when opening fails and failWhenUnreadable is
// false, so the call then still succeeds.
HRESULT EnumerateDirectory(const std::string& path, SHCONTF flags, std::vector<std::string> records,
                           IEnumIDList** enumerator, bool failWhenUnreadable,
                           std::weak_ptr<DirectoryStream>* stream) {
    DIR* directory = nullptr;
    if (flags & (SHCONTF_FOLDERS | SHCONTF_NONFOLDERS)) {
        UniqueFd fd(OpenDirectory(path));
        if (!fd.Valid()) {
            if (failWhenUnreadable)
                return HresultFromErrno(errno, false);
        } else {
            // On success fdopendir takes over the descriptor, hence the Release below; without it
            // the descriptor would be closed under the live stream. On failure the UniqueFd still
            // owns it and closes it.
            directory = ::fdopendir(fd.Get());
            if (!directory) {
                if (failWhenUnreadable)
                    return HresultFromErrno(errno, false);
            } else {
                fd.Release();
            }
        }
    }
    auto* made = new CItemEnumerator(std::move(records), directory, flags);
    if (stream)
        *stream = made->Stream();
    *enumerator = made;
    return S_OK;
}

HRESULT NameOfEntry(const ItemRecord& record, const std::string& directory, SHGDNF flags,
                    std::u16string* name) {
    // The directory is converted only when a full path is asked for; the other forms never read
    // it.
    if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER))
        return NameOfEntry(record, WideFromFileName(directory), flags, name);
    return NameOfEntry(record, std::u16string_view(), flags, name);
}

// Converting the directory and the name apart gives the text of the joined path: the slash
// between them is ASCII, so no byte sequence spans it.
HRESULT NameOfEntry(const ItemRecord& record, std::u16string_view wideDirectory, SHGDNF flags,
                    std::u16string* name) {
    if (record.kind != ItemKind::Entry)
        return E_INVALIDARG;
    name->clear();
    if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)) {
        name->reserve(wideDirectory.size() + 1 + record.name.size());
        name->append(wideDirectory);
        // The root already ends in a slash, so "/" and "etc" give "/etc", while "/home" and "a"
        // give "/home/a".
        if (wideDirectory.empty() || wideDirectory.back() != u'/')
            name->push_back(u'/');
    }
    AppendWideFromFileName(name, record.name);
    return S_OK;
}

// Members initialize in declaration order, and the parameter is moved from first, so the later
// ones must read this->path.
CFileSystemFolder::CFileSystemFolder(std::string path)
    : CShellFolderBase(KindBit(ItemKind::Entry)), path(std::move(path)),
      widePath(WideFromFileName(this->path)), asParent{ParentKind::Directory, this->path} {}

HRESULT CFileSystemFolder::ParseChildName(const std::string& name, std::string* records) {
    return ParseRelativePath(path, name, records);
}

HRESULT CFileSystemFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** enumerator) {
    if (!enumerator)
        return E_INVALIDARG;
    *enumerator = nullptr;
    std::weak_ptr<DirectoryStream> open;
    const HRESULT result = EnumerateDirectory(path, flags, {}, enumerator, true, &open);
    // A failed enumeration leaves the earlier facts in place. The stream is held weakly, so the
    // facts do not keep the directory open once the enumerator is done with it.
    if (SUCCEEDED(result))
        facts = DirectoryFacts{path, PathAccessible(path, W_OK), CurrentSharedFolders(),
                               std::move(open)};
    return result;
}

HRESULT CFileSystemFolder::BindChild(const ItemRecord& record, CShellFolderBase** folder) {
    if (!record.IsFolder())
        return E_INVALIDARG;
    *folder = new CFileSystemFolder(JoinPath(path, record.name));
    return S_OK;
}

SFGAOF CFileSystemFolder::AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                                            AttributeQueryScope& query) {
    if (!facts)
        return AttributesOf(record, asParent, requested, &query);
    // Answers as of the last enumeration (see `facts`); the open directory, while the
    // enumeration lasts, spares each status call the walk down the path.
    query.UseFacts(&*facts);
    const SFGAOF bits = AttributesOf(record, asParent, requested, &query);
    // The query belongs to the caller, so the pointer into this folder's facts is taken out again
    // before returning.
    query.UseFacts(nullptr);
    return bits;
}

HRESULT CFileSystemFolder::NameOfChild(const ItemRecord& record, SHGDNF flags,
                                       std::u16string* name) {
    return NameOfEntry(record, std::u16string_view(widePath), flags, name);
}

ItemParent CFileSystemFolder::ParentOfChildren() const {
    return asParent;
}
