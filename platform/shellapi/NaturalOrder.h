#pragma once
// The order of names in every folder view: case-insensitive, digit runs compared as numbers
// ("file2" before "file10"), and a deterministic tie-break (case, then bytes) so that no two
// different names compare equal. Works on the raw bytes: UTF-8 is folded by code point, bytes
// that are not valid UTF-8 compare by their value. QCollator cannot do this: it ignores its
// numeric mode in the C locales.

#include <string_view>

// Negative, zero or positive; zero only for identical byte strings.
int CompareNaturalNames(std::string_view first, std::string_view second);
