#pragma once
// Qt objects behind the icon handles, for the platform's own use.

#include <QIcon>

#include "platform/win/BaseTypes.h"

// A new handle owning a copy of the icon; DestroyIcon frees it.
HICON HandleOfIcon(const QIcon& icon);
// The icon behind a handle, or null for a handle that is not (or no longer) an icon.
const QIcon* IconOfHandle(HICON icon);
