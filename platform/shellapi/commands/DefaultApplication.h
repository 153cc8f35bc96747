#pragma once
// Opening a file in its default application and a folder in the desktop's file manager, through
// xdg-open with the path as its one argument: the program is started directly, never through a
// shell, and the path's bytes reach it unchanged.

#include <string>

#include "platform/win/BaseTypes.h"

// S_OK when xdg-open reported success (or was still busy after a few seconds, as when it waits
// for the program it started); a failing code when it could not be started, found no handler or
// failed (its exit codes 1 to 4) or died.
HRESULT OpenWithDefaultApplication(const std::string& path);
