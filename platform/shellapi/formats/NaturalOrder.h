#pragma once
// The order of names in every folder view: case-insensitive, digit runs compared as numbers
// ("file2" before "file10"), a dot before every other character, so that the stem decides before
// the extension ("report.txt" < "report (1).txt" < "report (2).txt"), and a deterministic
// tie-break so that no two different names compare equal. In a locale with a collation, ICU's
// collation of the locale decides (NameCollation.h). In the C and POSIX locales the order works
// on the raw bytes: UTF-8 is folded by code point, bytes that are not valid UTF-8 compare by
// their value, a difference in case breaks a folded tie (uppercase first), then the bytes.

#include <string>
#include <string_view>

// Negative, zero or positive; zero only for identical byte strings.
int CompareNaturalNames(std::string_view first, std::string_view second);

// Appends the name's key for this order, for a sort that compares each name many times: for two
// keyed names, memcmp of the keys, then the shorter key first, orders them as
// CompareNaturalNames does, and equal keys mean equal names. False, with `key` as it was, for a
// name the keys cannot order: one with a NUL byte (no file name has one).
bool AppendNaturalSortKey(std::string_view name, std::string* key);
