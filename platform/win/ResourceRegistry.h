#pragma once
// Internal to platform/win: lookup of the program's registered icon resources.

#include "platform/win/BaseTypes.h"

// The XPM rows registered under an icon id, or null.
const char* const* FindIconResource(WORD id);
