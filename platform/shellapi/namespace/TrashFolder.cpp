/*
 * Shows trashed items as the children of one flat folder, gathered from the trash directories.
 * Listing and parsing build their records with the same helper, so an item looks alike whichever
 * way it was reached. Items are looked up by trash directory and stored file name, while their
 * original names are carried along in the record.
 */
#include "platform/shellapi/namespace/TrashFolder.h"

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/namespace/Enumerator.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/shellapi/trash/Trash.h"
#include "platform/win/LanguageTables.h"

namespace {

std::string RecordOf(const TrashedItem& item) {
    return MakeTrashEntryRecord(item.trashDirectory, item.fileName, item.originalName, item.flags,
                                item.special);
}

} // namespace

// The name gives the trash directory, so only that one is listed. The match is on the stored file
// name because several items may share an original name. A name that does not parse and an item
// that is gone both give "", which ParseChildName reports as file not found.
std::string FindTrashedItemRecord(std::string_view inFolderName) {
    std::string trashDirectory;
    std::string fileName;
    if (!ParseTrashItemInFolderName(inFolderName, &trashDirectory, &fileName))
        return {};
    for (const TrashedItem& item : ListTrashedItemsIn(trashDirectory)) {
        if (item.fileName == fileName)
            return RecordOf(item);
    }
    return {};
}

HRESULT CTrashFolder::ParseChildName(const std::string& name, std::string* records) {
    const std::string record = FindTrashedItemRecord(name);
    if (record.empty())
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    records->append(record);
    return S_OK;
}

HRESULT CTrashFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** enumerator) {
    if (!enumerator)
        return E_INVALIDARG;
    std::vector<std::string> records;
    // Trashed directories count as non-folders too, so a request for folders alone succeeds with
    // an empty enumerator.
    if (flags & SHCONTF_NONFOLDERS) {
        for (const TrashedItem& item : ListTrashedItems()) {
            if ((item.flags & ItemFlag::Hidden) && !(flags & SHCONTF_INCLUDEHIDDEN))
                continue;
            std::string record = RecordOf(item);
            // An item for which no record can be made is left out rather than failing the whole
            // listing.
            if (!record.empty())
                records.push_back(std::move(record));
        }
    }
    *enumerator = new CItemEnumerator(std::move(records), nullptr, flags);
    return S_OK;
}

// Since this fails for every record, a list that continues below a trashed item is rejected by the
// base class's walk.
HRESULT CTrashFolder::BindChild(const ItemRecord&, CShellFolderBase**) {
    return E_INVALIDARG;
}

SFGAOF CTrashFolder::AttributesOfChild(const ItemRecord& record, SFGAOF requested,
                                       AttributeQueryScope& query) {
    return AttributesOf(record, ItemParent{ParentKind::Trash, {}}, requested, &query);
}

// SHGDN_INFOLDER matters only together with SHGDN_FORPARSING; alone it still gives the normal
// name.
HRESULT CTrashFolder::NameOfChild(const ItemRecord& record, SHGDNF flags, std::u16string* name) {
    if (flags & SHGDN_FORPARSING)
        *name = (flags & SHGDN_INFOLDER) ? InFolderParsingNameOf(record)
                                         : ParsingNameOf(record, ItemParent{ParentKind::Trash, {}});
    else
        *name = NormalNameOf(record);
    return S_OK;
}

// The parsing form stays the same in every language; only the other form is translated.
HRESULT CTrashFolder::NameOfSelf(SHGDNF flags, std::u16string* name) {
    *name = (flags & SHGDN_FORPARSING) ? u"trash:///" : TranslateText(u"Trash");
    return S_OK;
}

// The directory stays empty because the items come from different trash directories; each record
// is made with its own.
ItemParent CTrashFolder::ParentOfChildren() const {
    return ItemParent{ParentKind::Trash, {}};
}
