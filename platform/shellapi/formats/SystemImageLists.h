#pragma once
// The process-wide small and large system image lists, backed by the desktop's freedesktop icon
// theme (else Adwaita, then hicolor). An icon name gets one index, the same in both lists.

#include <string>
#include <vector>

#include "platform/win/BaseTypes.h"

HIMAGELIST SystemImageList(bool small);
// The index of a theme icon ("folder", "user-home", ...), registered on first use.
int SystemIconIndex(const char* themeIconName);
// The index of an icon with the link emblem drawn over it, registered on first use.
int SystemIconIndexWithLinkEmblem(int index);
// Overlay number 1 of both lists is the share emblem.
inline constexpr int ShareOverlayNumber = 1;

// Points Qt at the freedesktop icon themes (search paths from XDG_DATA_DIRS and ~/.icons, the
// desktop's theme else Adwaita, hicolor as fallback); once per process, before the first icon.
void PrepareIconTheme();
// The icon search paths of `paths` that Qt may read for `themes` and the themes they inherit
// without blocking: a path where a theme's index.theme or icon-theme.cache is a FIFO or another
// non-regular file is left out (Qt would open it and wait for ever).
std::vector<std::string> IconSearchPathsSafeToRead(const std::vector<std::string>& paths,
                                                   std::vector<std::string> themes);
// The index of the style's standard file icon, for types without a theme icon.
int SystemStyleFileIconIndex();
