#include "project/ProjFilesArray.h"

#include <unordered_set>

CProjFilesArray::CProjFilesArray(INT_PTR blockSize) : CMapStringToOb(blockSize) {}

CProjFilesArray::~CProjFilesArray() {
    // One array stored under two paths is still deleted only once.
    std::unordered_set<CObject*> deleted;
    CString key;
    CObject* value = nullptr;
    for (POSITION position = GetStartPosition(); position;) {
        GetNextAssoc(position, key, value);
        if (value && deleted.insert(value).second)
            delete value;
    }
}

CProjFilesArray::NameStanding CProjFilesArray::FindName(const CString& folderPath, LPCWSTR name,
                                                        NameMatching matching) const {
    CObject* value = nullptr;
    if (!Lookup(folderPath, value))
        return NameStanding::NoFolder;
    const auto* set = dynamic_cast<const CStringArray*>(value);
    if (!set)
        return NameStanding::NotInSet;
    // An array's lookup is made again when its revision changed, which a new array at the
    // address of a deleted one never matches.
    return lookups[set].Contains(*set, name, matching) ? NameStanding::InSet
                                                       : NameStanding::NotInSet;
}
