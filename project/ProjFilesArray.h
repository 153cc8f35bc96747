#pragma once
// The project sets of all folders: a map from a folder's file-system path, compared exactly, to
// that folder's set, a CStringArray of file display names made on the heap by the owner. The
// map owns the arrays: its destruction deletes each once (a null value is skipped), and nothing
// else removes an entry or deletes an array. It lives in memory only.

#include "platform/framework/MapStringToOb.h"

class CProjFilesArray : public CMapStringToOb {
public:
    // Entries are allocated `blockSize` at a time; the hash table has the map's default size.
    explicit CProjFilesArray(INT_PTR blockSize = 10);
    ~CProjFilesArray() override;
};
