#pragma once
// Wide text between the platform's callers and its own strings: null-safe reading of a caller's
// text and copying into a caller's buffer as the platform's calls do. No Qt here.

#include <string>
#include <string_view>

#include "platform/win/BaseTypes.h"

// The text, or an empty string for a null pointer.
std::u16string WideString(LPCWSTR text);

// Copies text into a caller's buffer of bufferLength units, cut to fit and terminated; returns
// the units copied (0, writing nothing, without a buffer or room).
int CopyWideText(std::u16string_view text, LPWSTR buffer, int bufferLength);
