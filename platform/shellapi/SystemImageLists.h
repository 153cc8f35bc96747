#pragma once
// The process-wide small and large system image lists, backed by the desktop's freedesktop icon
// theme (else Adwaita, then hicolor). An icon name gets one index, the same in both lists.

#include "platform/win/BaseTypes.h"

HIMAGELIST SystemImageList(bool small);
// The index of a theme icon ("folder", "user-home", ...), registered on first use.
int SystemIconIndex(const char* themeIconName);
// The index of an icon with the link emblem drawn over it, registered on first use.
int SystemIconIndexWithLinkEmblem(int index);
// Overlay number 1 of both lists is the share emblem.
inline constexpr int ShareOverlayNumber = 1;
