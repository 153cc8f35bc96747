#pragma once
// A hash map from wide strings to object pointers. Keys compare exactly (case matters). The map
// never owns the objects: whoever stores them deletes them. Entries are allocated in blocks of
// blockSize and reused through a free list; the blocks are released when the map becomes empty.

#include <memory>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/Position.h"
#include "platform/framework/String.h"

class CMapStringToOb : public CObject {
public:
    explicit CMapStringToOb(INT_PTR blockSize = 10);
    ~CMapStringToOb() override;
    CMapStringToOb(const CMapStringToOb&) = delete;
    CMapStringToOb& operator=(const CMapStringToOb&) = delete;

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCMapStringToOb;

    INT_PTR GetCount() const { return count; }
    INT_PTR GetSize() const { return count; }
    bool IsEmpty() const { return count == 0; }

    // TRUE and the value when the key is present; FALSE leaves value unchanged.
    BOOL Lookup(LPCWSTR key, CObject*& value) const;
    // The stored key, so a caller can keep it without copying.
    BOOL LookupKey(LPCWSTR key, LPCWSTR& storedKey) const;
    // The value's slot, made with a null value when the key is new.
    CObject*& operator[](LPCWSTR key);
    void SetAt(LPCWSTR key, CObject* value) { (*this)[key] = value; }
    BOOL RemoveKey(LPCWSTR key);
    void RemoveAll();

    // Iteration in the map's own order (bucket by bucket). GetStartPosition is null for an empty
    // map; GetNextAssoc gives the entry at the position and moves on (null after the last).
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& position, CString& key, CObject*& value) const;

    UINT GetHashTableSize() const { return hashTableSize; }
    // Sets the bucket count (default 17); entries already present are redistributed.
    void InitHashTable(UINT size, BOOL allocateNow = TRUE);
    INT_PTR GetBlockSize() const { return blockSize; }
    // How many blocks of entries are allocated now.
    INT_PTR GetAllocatedBlockCount() const { return static_cast<INT_PTR>(blocks.size()); }

    static UINT HashKey(LPCWSTR key);

private:
    struct Association {
        Association* next = nullptr;
        UINT hashValue = 0;
        CString key;
        CObject* value = nullptr;
    };

    Association* Find(LPCWSTR key, UINT& bucket, UINT& hashValue) const;
    Association* NewAssociation();
    void FreeAssociation(Association* association);
    void AllocateBuckets();

    std::unique_ptr<Association*[]> hashTable;
    UINT hashTableSize = 17;
    INT_PTR count = 0;
    Association* freeList = nullptr;
    std::vector<std::unique_ptr<Association[]>> blocks;
    INT_PTR blockSize;
};
