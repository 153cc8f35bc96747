#pragma once
// Keys for sorting a folder's items by name: built once per row before a sort, so that each of
// the sort's comparisons is a memcmp instead of a walk through CompareIDs and both names. The
// keys of items are the namespace's (namespace/ItemNameSortKey.h); here is how keys compare.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// -1, 0 or 1: memcmp order, then the shorter key first.
inline int CompareNameSortKeys(std::string_view first, std::string_view second) {
    const size_t common = first.size() < second.size() ? first.size() : second.size();
    if (const int bytes = std::memcmp(first.data(), second.data(), common))
        return bytes < 0 ? -1 : 1;
    return first.size() == second.size() ? 0 : (first.size() < second.size() ? -1 : 1);
}

// A key's first 16 bytes (zeros past its end) as two big-endian numbers. Where two keys' prefixes
// differ, so do the keys, in the same direction: no key byte goes below the zeros. Sorts keep it
// beside their rows and read the keys themselves only on a tie.
struct NameSortKeyPrefix {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

inline NameSortKeyPrefix PrefixOfNameSortKey(std::string_view key) {
    char bytes[16] = {};
    std::memcpy(bytes, key.data(), key.size() < sizeof bytes ? key.size() : sizeof bytes);
    const auto word = [&](size_t at) {
        std::uint64_t value;
        std::memcpy(&value, bytes + at, sizeof value);
        if constexpr (std::endian::native == std::endian::little)
            value = __builtin_bswap64(value);
        return value;
    };
    return NameSortKeyPrefix{word(0), word(8)};
}
