#pragma once
// Image lists: numbered icons of one size, and up to four overlay images (numbered 1 to 4) that
// name icons of the same list. Views draw an item's icon from its index and its overlay from the
// overlay bits of its state.

#include "platform/win/BaseTypes.h"

inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr UINT ILC_MASK = 0x0001;

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay);
// The image that stands for overlay 1 to 4, or -1.
int ImageList_GetOverlayImage(HIMAGELIST list, int overlay);
// Adds a copy of an icon; returns its index or -1.
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
