#pragma once
// A NameStringSet of one CStringArray's strings, kept beside the array: made at the first lookup
// and again only when the array (by its revision) or the matching changed, so that every lookup
// of a fill, and every lookup between fills, takes one road in constant time.

#include <cstdint>

#include "platform/framework/NameStringSet.h"
#include "platform/framework/StringArray.h"

class StringArrayLookup {
public:
    // Whether some string of `strings` equals `name` as `matching` compares them.
    bool Contains(const CStringArray& strings, LPCWSTR name, NameMatching matching);

private:
    const CStringArray* array = nullptr;
    std::uint64_t revision = 0;
    NameStringSet set;
};
