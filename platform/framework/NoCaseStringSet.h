#pragma once
// A set of wide strings in which two strings are one when WideCompareNoCase finds them equal:
// they differ at most in the case of the letters A to Z. A lookup answers what comparing the
// string with every entry in turn would answer, in time that does not grow with the entries.
// Strings are taken up to their first NUL, as the comparison reads them.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/win/BaseTypes.h"

class NoCaseStringSet {
public:
    void Reserve(std::size_t count) { entries.reserve(count); }
    // A null pointer is the empty string.
    void Add(LPCWSTR text);
    bool Contains(LPCWSTR text) const;
    std::size_t Size() const { return entries.size(); }
    void Clear() { entries.clear(); }

private:
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const noexcept;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view left, std::u16string_view right) const noexcept;
    };
    std::unordered_set<std::u16string, FoldedHash, FoldedEqual> entries;
};
