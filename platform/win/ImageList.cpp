/*
 * Stores icons in a growing vector and hands out their indices, which stay valid because icons are
 * only ever appended. Overlays are kept as indices into the same vector, so an icon must be added
 * before it can be named as an overlay. Drawing looks up both indices, renders each icon at the
 * list's size and paints the overlay over the base. The caller owns the list from ImageList_Create
 * until ImageList_Destroy.
 */
#include <QPainter>
#include <QPixmap>

#include <array>
#include <vector>

#include "platform/win/ImageListQt.h"
#include "platform/win/QtHandles.h"

// An image list is a plain vector of icons; QIcon renders each at the list's size on demand, so
// adding a theme icon costs nothing until it is drawn.
struct HIMAGELIST__ {
    QSize iconSize;
    std::vector<QIcon> icons;
    // Slot n - 1 holds the icon index for overlay n; -1 marks an overlay that was not set.
    std::array<int, 4> overlays{-1, -1, -1, -1};
};

HIMAGELIST ImageList_Create(int width, int height, UINT /*flags*/, int initial, int /*grow*/) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* list = new HIMAGELIST__{QSize(width, height), {}, {-1, -1, -1, -1}};
    list->icons.reserve(initial > 0 ? static_cast<size_t>(initial) : 0);
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!list)
        return FALSE;
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    return list ? static_cast<int>(list->icons.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
    if (!list || !width || !height)
        return FALSE;
    *width = list->iconSize.width();
    *height = list->iconSize.height();
    return TRUE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay) {
    if (!list || overlay < 1 || overlay > 4 || image < 0 ||
        image >= static_cast<int>(list->icons.size()))
        return FALSE;
    // Overlay 2 with image 5 stores 5 in slot 1.
    list->overlays[static_cast<size_t>(overlay - 1)] = image;
    return TRUE;
}

int ImageList_GetOverlayImage(HIMAGELIST list, int overlay) {
    if (!list || overlay < 1 || overlay > 4)
        return -1;
    return list->overlays[static_cast<size_t>(overlay - 1)];
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    const QIcon* qicon = IconOfHandle(icon);
    return qicon ? ImageListAdd(list, *qicon) : -1;
}

int ImageListAdd(HIMAGELIST list, const QIcon& icon) {
    if (!list)
        return -1;
    list->icons.push_back(icon);
    return static_cast<int>(list->icons.size()) - 1;
}

QIcon ImageListIcon(HIMAGELIST list, int index) {
    if (!list || index < 0 || index >= static_cast<int>(list->icons.size()))
        return {};
    return list->icons[static_cast<size_t>(index)];
}

QSize ImageListIconSize(HIMAGELIST list) {
    return list ? list->iconSize : QSize();
}

QPixmap ImageListPixmap(HIMAGELIST list, int index, int overlay) {
    QIcon icon = ImageListIcon(list, index);
    // A null list also ends here, since ImageListIcon answers it with a null icon; the list can be
    // dereferenced below.
    if (icon.isNull())
        return {};
    QPixmap pixmap = icon.pixmap(list->iconSize);
    // Overlay 0 is outside 1 to 4, so it gives -1 and the base icon is returned undecorated.
    const int overlayImage = ImageList_GetOverlayImage(list, overlay);
    if (overlayImage >= 0) {
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, ImageListIcon(list, overlayImage).pixmap(list->iconSize));
    }
    return pixmap;
}
