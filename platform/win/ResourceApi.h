#pragma once
// Program resources other than dialogs: icons and string tables. The program registers them at
// start-up from its own data; the platform looks them up by id.

#include <vector>

#include "platform/win/BaseTypes.h"

// An icon described as XPM rows (the classic "width height colours chars" header, then the
// colour lines, then the pixel rows).
void RegisterIconResource(WORD id, const char* const* xpmRows);
void RegisterStringResource(UINT id, LPCWSTR text);
// Copies the string into the buffer (cut to bufferLength - 1), returns its length; 0 when absent.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferLength);
// The string in the user's language (platform/win/LanguageTables.h), or null when absent.
LPCWSTR FindStringResource(UINT id);
// The registered ids, for the check that every language translates every string.
std::vector<UINT> StringResourceIds();
