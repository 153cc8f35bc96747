#pragma once
// What the formatting helpers offer beyond the shell's own calls: a counted string allocation,
// and test support (live automation strings, uncached type look-ups).

#include <string>
#include <string_view>

#include "platform/shellapi/ShellTypes.h"

// A BSTR of `length` units copied from `text` (which may be null: the string is then zeroed).
BSTR SysAllocStringLen(LPCWSTR text, unsigned length);
// The number of BSTRs not yet freed.
long LiveAutomationStrings();

// The type name as the MIME database gives it, bypassing every cache.
std::u16string FileTypeNameUncached(std::string_view fileName);
// The folders' type name in the current default locale, bypassing the cache.
std::u16string FolderTypeNameUncached();
// Whether the name's answer may be shared by all names of the same suffix (the cache's key), and
// that key; names that an exact-name or prefix pattern may match have no such key.
bool FileTypeSuffixKey(std::string_view fileName, std::string_view* key);
