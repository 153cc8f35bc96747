#pragma once
// The Qt side of image lists, for the platform's own use: the shell fills the system lists with
// theme icons, and the views draw from them.

#include <QIcon>

#include "platform/win/ImageListApi.h"

// Adds an icon and returns its index, or -1 for a null list.
int ImageListAdd(HIMAGELIST list, const QIcon& icon);
// The icon at an index; a null icon for a bad list or index.
QIcon ImageListIcon(HIMAGELIST list, int index);
// The pixmap of an index at the list's size, with overlay 1 to 4 (0: none) drawn on top.
QPixmap ImageListPixmap(HIMAGELIST list, int index, int overlay = 0);
QSize ImageListIconSize(HIMAGELIST list);
