/*
 * Keeps and finds strings through a hash and an equality that both fold A to Z, so spellings that
 * differ only in that case count as one entry.
 */
#include "platform/framework/NoCaseStringSet.h"

#include "platform/framework/String.h"

namespace {

std::u16string_view ViewOf(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

std::size_t NoCaseStringSet::FoldedHash::operator()(std::u16string_view text) const noexcept {
    // FNV-1a over the folded code units.
    std::size_t hash = 14695981039346656037ull;
    for (const WCHAR character : text) {
        // Folding here must agree with FoldedEqual: "Ab" and "aB" both hash as "ab", and without
        // it equal strings could land in different buckets and be missed.
        hash ^= FoldNoCase(character);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool NoCaseStringSet::FoldedEqual::operator()(std::u16string_view left,
                                              std::u16string_view right) const noexcept {
    if (left.size() != right.size())
        return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (FoldNoCase(left[index]) != FoldNoCase(right[index]))
            return false;
    return true;
}

void NoCaseStringSet::Add(LPCWSTR text) {
    entries.emplace(ViewOf(text));
}

bool NoCaseStringSet::Contains(LPCWSTR text) const {
    return entries.find(ViewOf(text)) != entries.end();
}
