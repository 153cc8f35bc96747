#pragma once
// The order of names in every folder view: case-insensitive, digit runs compared as numbers
// ("file2" before "file10"), and a deterministic tie-break so that no two different names
// compare equal. In a locale with a collation, the text between numbers is compared by it and
// digits of every script count (NameCollation.h). In the C and POSIX locales the order works on
// the raw bytes: UTF-8 is folded by code point, bytes that are not valid UTF-8 compare by their
// value, a difference in case breaks a folded tie (uppercase first), then the bytes.

#include <string>
#include <string_view>

// Negative, zero or positive; zero only for identical byte strings.
int CompareNaturalNames(std::string_view first, std::string_view second);

// Appends the name's key for this order, for a sort that compares each name many times: for two
// keyed names, memcmp of the keys, then the shorter key first, orders them as
// CompareNaturalNames does, and equal keys mean equal names. False, with `key` as it was, for a
// name the keys cannot order: one with a NUL byte (no file name has one).
bool AppendNaturalSortKey(std::string_view name, std::string* key);

// Writes `value` (below 2^21) at `out` in the order-keeping form of UTF-8 and returns the end:
// a longer form always has a greater lead byte, so the bytes order as the values do and no form
// is another's prefix; no byte is zero unless `value` is. For the keys' code points and counts.
char* PutOrderedNumber(char* out, char32_t value);
