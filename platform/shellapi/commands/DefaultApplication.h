#pragma once
// Opening a file in its default application and a folder in the desktop's file manager, through
// xdg-open with the path as its one argument: the program is started directly, never through a
// shell, and the path's bytes reach it unchanged.

#include <string>

#include "platform/win/BaseTypes.h"

// Starts xdg-open and returns at once: S_OK once it runs, a failing code when it could not be
// started. It may wait for the program it starts, or hang, so its verdict is not waited for: a
// thread of its own reaps it and reports a failure (its exit codes 1 to 4, or a signal) on
// stderr with the path.
HRESULT OpenWithDefaultApplication(const std::string& path);
