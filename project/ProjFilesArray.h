#pragma once
// The project sets of all folders: a map from a folder's file-system path, compared exactly, to
// that folder's set, a CStringArray of file display names made on the heap by the owner. The
// map owns the arrays: its destruction deletes each once (a null value is skipped), and nothing
// else removes an entry or deletes an array. It lives in memory only.

#include <unordered_map>

#include "platform/framework/MapStringToOb.h"
#include "platform/framework/StringArrayLookup.h"

class CProjFilesArray : public CMapStringToOb {
public:
    // Entries are allocated `blockSize` at a time; the hash table has the map's default size.
    explicit CProjFilesArray(INT_PTR blockSize = 10);
    ~CProjFilesArray() override;

    enum class NameStanding {
        NoFolder, // the folder has no entry
        InSet,
        NotInSet, // also for a null (or foreign) value: an empty set
    };
    // Where `name` stands to the set of the folder at `folderPath`, names compared as `matching`
    // says. Each array's strings are kept beside it as a set, so a lookup takes constant time
    // whether or not a fill is running, and sees every change of the array.
    NameStanding FindName(const CString& folderPath, LPCWSTR name, NameMatching matching) const;

private:
    mutable std::unordered_map<const CStringArray*, StringArrayLookup> lookups;
};
