/*
 * Maps string keys to CObject pointers through a table of buckets, each heading a linked chain.
 * The associations live in blocks that the map owns; buckets, chains, the free list and positions
 * all point into those blocks. Find serves the lookups and operator[], which adds a key it does
 * not find. The bucket table is created by the first insertion, or earlier by InitHashTable. The
 * objects stored as values are never deleted here.
 */
#include "platform/framework/MapStringToOb.h"

#include "platform/framework/Exceptions.h"

namespace {
CObject* CreateMapStringToOb() {
    return new CMapStringToOb;
}

// A position is the address of an association in disguise; GetNextAssoc casts it back.
POSITION ToPosition(const void* association) {
    return reinterpret_cast<POSITION>(const_cast<void*>(association));
}
} // namespace

const CRuntimeClass CMapStringToOb::classCMapStringToOb = {"CMapStringToOb", &CObject::classCObject,
                                                           CreateMapStringToOb};

CMapStringToOb::CMapStringToOb(INT_PTR blockSize) : blockSize(blockSize > 0 ? blockSize : 10) {}

CMapStringToOb::~CMapStringToOb() {
    RemoveAll();
}

const CRuntimeClass* CMapStringToOb::GetRuntimeClass() const {
    return &classCMapStringToOb;
}

// Multiplies by 33 and adds each unit, wrapping on overflow: "AB" gives 65 * 33 + 66 = 2211, which
// falls in bucket 1 of a table of 10. A null key hashes to 0, like the empty string.
UINT CMapStringToOb::HashKey(LPCWSTR key) {
    UINT hash = 0;
    if (key)
        for (; *key; ++key)
            hash = (hash << 5) + hash + *key;
    return hash;
}

void CMapStringToOb::AllocateBuckets() {
    hashTable = std::make_unique<Association*[]>(hashTableSize);
    for (UINT bucket = 0; bucket < hashTableSize; ++bucket)
        hashTable[bucket] = nullptr;
}

void CMapStringToOb::InitHashTable(UINT size, BOOL allocateNow) {
    // Every bucket is found modulo the size, so zero is refused before anything changes.
    if (size == 0)
        ThrowInvalidArgException();
    // The associations must be collected while the old table still leads to them; they stay in
    // their blocks, so pointers to them survive the change of size.
    std::vector<Association*> present;
    if (hashTable)
        for (UINT bucket = 0; bucket < hashTableSize; ++bucket)
            for (Association* association = hashTable[bucket]; association;
                 association = association->next)
                present.push_back(association);
    hashTableSize = size;
    hashTable.reset();
    // Existing entries need a table at once, even when the caller asked to put it off.
    if (allocateNow || !present.empty())
        AllocateBuckets();
    for (Association* association : present) {
        // The stored hash saves hashing the key again; only the remainder depends on the new size.
        const UINT bucket = association->hashValue % hashTableSize;
        association->next = hashTable[bucket];
        hashTable[bucket] = association;
    }
}

CMapStringToOb::Association* CMapStringToOb::Find(LPCWSTR key, UINT& bucket,
                                                  UINT& hashValue) const {
    // Hash and bucket are set even when nothing is found, because operator[] links its new
    // association with them.
    hashValue = HashKey(key);
    bucket = hashValue % hashTableSize;
    if (!hashTable)
        return nullptr;
    for (Association* association = hashTable[bucket]; association; association = association->next)
        if (association->hashValue == hashValue && association->key == (key ? key : u""))
            return association;
    return nullptr;
}

CMapStringToOb::Association* CMapStringToOb::NewAssociation() {
    if (!freeList) {
        auto block = std::make_unique<Association[]>(static_cast<std::size_t>(blockSize));
        // Runs backwards so that the free list hands out the block's elements from index 0
        // upwards.
        for (INT_PTR index = blockSize - 1; index >= 0; --index) {
            block[index].next = freeList;
            freeList = &block[index];
        }
        blocks.push_back(std::move(block));
    }
    Association* association = freeList;
    freeList = association->next;
    association->next = nullptr;
    ++count;
    return association;
}

// The association must already be out of its chain, because its next pointer is reused for the
// free list.
void CMapStringToOb::FreeAssociation(Association* association) {
    association->key.Empty();
    association->value = nullptr;
    association->next = freeList;
    freeList = association;
    // Removing the last entry also releases the blocks, which would otherwise be kept for reuse.
    if (--count == 0)
        RemoveAll();
}

BOOL CMapStringToOb::Lookup(LPCWSTR key, CObject*& value) const {
    UINT bucket = 0;
    UINT hashValue = 0;
    const Association* association = Find(key, bucket, hashValue);
    if (!association)
        return FALSE;
    value = association->value;
    return TRUE;
}

BOOL CMapStringToOb::LookupKey(LPCWSTR key, LPCWSTR& storedKey) const {
    UINT bucket = 0;
    UINT hashValue = 0;
    const Association* association = Find(key, bucket, hashValue);
    if (!association)
        return FALSE;
    // Points into the map's own string, so it is good only while the entry stays in the map.
    storedKey = association->key;
    return TRUE;
}

// The reference leads into a block, so adding keys or resizing the table does not move it;
// removing the key or emptying the map ends its use.
CObject*& CMapStringToOb::operator[](LPCWSTR key) {
    UINT bucket = 0;
    UINT hashValue = 0;
    Association* association = Find(key, bucket, hashValue);
    if (association)
        return association->value;
    CString storedKey(key); // copied before the map changes: the key may be one of ours
    if (!hashTable)
        AllocateBuckets();
    association = NewAssociation();
    association->hashValue = hashValue;
    association->key = std::move(storedKey);
    association->next = hashTable[bucket];
    hashTable[bucket] = association;
    return association->value;
}

BOOL CMapStringToOb::RemoveKey(LPCWSTR key) {
    if (!hashTable)
        return FALSE;
    const UINT hashValue = HashKey(key);
    const CString wanted(key);
    // Walks the links rather than the associations, so the bucket's head and a next pointer inside
    // the chain are unlinked in the same way.
    for (Association** link = &hashTable[hashValue % hashTableSize]; *link; link = &(*link)->next) {
        Association* association = *link;
        if (association->hashValue == hashValue && association->key == wanted) {
            *link = association->next;
            FreeAssociation(association);
            return TRUE;
        }
    }
    return FALSE;
}

void CMapStringToOb::RemoveAll() {
    // Buckets and free list point into the blocks, so all go together. The table size stays, and
    // the next insertion allocates that many buckets again.
    hashTable.reset();
    blocks.clear();
    freeList = nullptr;
    count = 0;
}

POSITION CMapStringToOb::GetStartPosition() const {
    if (!hashTable || count == 0)
        return nullptr;
    // Entries come in bucket order, not in the order of insertion.
    for (UINT bucket = 0; bucket < hashTableSize; ++bucket)
        if (hashTable[bucket])
            return ToPosition(hashTable[bucket]);
    return nullptr;
}

void CMapStringToOb::GetNextAssoc(POSITION& position, CString& key, CObject*& value) const {
    if (!position || !hashTable)
        ThrowInvalidArgException();
    const Association* association = reinterpret_cast<const Association*>(position);
    // The successor is found before returning, first in the same chain, then in later buckets:
    // from hash 2211 in a table of 10 the search goes on at bucket 2. The caller may therefore
    // remove the entry just returned and continue. After the last entry position becomes null, and
    // passing that in again throws.
    const Association* next = association->next;
    for (UINT bucket = association->hashValue % hashTableSize + 1; !next && bucket < hashTableSize;
         ++bucket)
        next = hashTable[bucket];
    key = association->key;
    value = association->value;
    position = ToPosition(next);
}
