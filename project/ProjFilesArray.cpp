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
