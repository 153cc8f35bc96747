#include "shelllist/ShellRowFacts.h"

#include "platform/shellapi/ShellApi.h"

void ShellRowFacts::Read(const std::vector<ShellItemInfo*>& batch) {
    records.assign(batch.begin(), batch.end());
    rows.assign(batch.size(), ShellRowFact{});
    // Names, types and icons are read here while the status queries run.
    ReadItemStatuses(records.data(), records.size(), statuses, [this] { Describe(); });
    current = 0;
}

void ShellRowFacts::Describe() {
    for (size_t index = 0; index < records.size(); ++index) {
        const ShellItemInfo* record = records[index];
        if (!record)
            continue;
        SHFILEINFOW info{};
        // The same flags as the name, type and icon queries of the row, in one call; the image
        // list it answers with is not needed.
        if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(record->fullIdList), 0, &info, sizeof info,
                            SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_SYSICONINDEX |
                                SHGFI_SMALLICON | SHGFI_LINKOVERLAY))
            continue;
        ShellRowFact& row = rows[index];
        row.described = true;
        row.displayName = info.szDisplayName;
        row.typeName = info.szTypeName;
        row.iconIndex = info.iIcon;
    }
}

const ShellRowFact* ShellRowFacts::DescriptionOf(const ShellItemInfo* record) const {
    if (!IsCurrent(record) || !rows[current].described)
        return nullptr;
    return &rows[current];
}

const ItemStatus* ShellRowFacts::StatusOf(const ShellItemInfo* record) const {
    return IsCurrent(record) ? &statuses[current] : nullptr;
}
