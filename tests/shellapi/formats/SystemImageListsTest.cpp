/*
 * Checks the two system image lists, small and large, that share one set of icon indices. A theme
 * icon name is turned into an index, and that index is then used with either list to get an icon
 * or a rendered pixmap, whose pixels are counted or compared. Repeated requests must give the same
 * handles and indices, and a new icon must enter both lists, or an index valid in one would be
 * wrong in the other. The last test covers the path and the return values of GetWindowsDirectoryW.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <array>
#include <set>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/formats/SystemImageLists.h"
#include "platform/win/ImageListQt.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The opaque pixels of an image, counted per quarter: top left, top right, bottom left, bottom
// right.
std::array<int, 4> OpaqueByQuarter(const QPixmap& pixmap) {
    // A fixed format with an alpha channel lets the test below read transparency the same way
    // whatever format the pixmap had.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    std::array<int, 4> counts{};
    // The index is 2 for the lower half plus 1 for the right half: in a 16 by 16 image the pixel
    // at x 12, y 3 falls in quarter 1. Partly transparent pixels count as well; only alpha 0 is
    // left out.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++counts[(y >= image.height() / 2 ? 2 : 0) + (x >= image.width() / 2 ? 1 : 0)];
    return counts;
}

// An empty pixmap gives 0, because the loops over its pixels never run.
int Opaque(const QPixmap& pixmap) {
    const std::array<int, 4> counts = OpaqueByQuarter(pixmap);
    return counts[0] + counts[1] + counts[2] + counts[3];
}

class SystemImageListsTest : public ReleasedResourcesTest {};

TEST_F(SystemImageListsTest, TwoListsOfTheShellsSizes) {
    const HIMAGELIST small = SystemImageList(true);
    const HIMAGELIST large = SystemImageList(false);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(small, large);
    // A second request must return the handle already given out, not build another list.
    EXPECT_EQ(SystemImageList(true), small);
    EXPECT_EQ(ImageListIconSize(small), QSize(16, 16));
    EXPECT_EQ(ImageListIconSize(large), QSize(32, 32));
}

// The stock icons of the namespace resolve in the installed themes, also offscreen.
TEST_F(SystemImageListsTest, StockIconsComeFromTheTheme) {
    const HIMAGELIST small = SystemImageList(true);
    const HIMAGELIST large = SystemImageList(false);
    std::set<int> indices;
    for (const char* name : {"folder", "folder-open", "user-home", "computer", "user-trash",
                             "drive-harddisk", "drive-removable-media", "text-x-generic",
                             "image-x-generic", "emblem-shared", "emblem-symbolic-link"}) {
        const int index = SystemIconIndex(name);
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(SystemIconIndex(name), index) << name;
        // The set refuses an index it already holds, which would mean two names ended up on the
        // same icon.
        EXPECT_TRUE(indices.insert(index).second) << name << " shares an index";
        const QIcon icon = ImageListIcon(small, index);
        // An icon loaded from a theme reports the name it was loaded by, so a substitute picture
        // under another name, or with none, is noticed here.
        EXPECT_EQ(icon.name().toStdString(), name) << "not served by the theme";
        EXPECT_EQ(ImageListIcon(large, index).name().toStdString(), name);
        // Both limits are one sixteenth of the area, 16 of 256 pixels and 64 of 1024, enough to
        // tell a drawn icon from a blank or nearly blank one.
        EXPECT_GT(Opaque(ImageListPixmap(small, index)), 16) << name;
        EXPECT_GT(Opaque(ImageListPixmap(large, index)), 64) << name;
    }
    // Equal counts show that each icon was added to both lists, which keeps their indices in step.
    EXPECT_EQ(ImageList_GetImageCount(small), ImageList_GetImageCount(large));
}

TEST_F(SystemImageListsTest, NamesTheThemeLacksStillGetAnIcon) {
    const HIMAGELIST small = SystemImageList(true);
    // Qt drops the last part of a name it does not know ("drive-removable-media-usb").
    const int usb = SystemIconIndex("drive-removable-media-usb");
    EXPECT_FALSE(ImageListIcon(small, usb).isNull());
    const int unknown = SystemIconIndex("quillmere-no-such-icon");
    // An unknown name still gets a usable index with a visible picture; -1 is kept for a null or
    // empty name.
    ASSERT_GE(unknown, 0);
    EXPECT_FALSE(ImageListIcon(small, unknown).isNull());
    EXPECT_GT(Opaque(ImageListPixmap(small, unknown)), 0);
    EXPECT_EQ(SystemIconIndex(nullptr), -1);
    EXPECT_EQ(SystemIconIndex(""), -1);
}

TEST_F(SystemImageListsTest, OverlayOneIsTheShareEmblemInACorner) {
    for (bool smallList : {true, false}) {
        const HIMAGELIST list = SystemImageList(smallList);
        const int overlay = ImageList_GetOverlayImage(list, ShareOverlayNumber);
        ASSERT_GE(overlay, 0);
        // The other list is asked with the literal 1, so the test holds the overlay number as well
        // as the shared index.
        EXPECT_EQ(overlay, ImageList_GetOverlayImage(SystemImageList(!smallList), 1));
        const std::array<int, 4> quarters = OpaqueByQuarter(ImageListPixmap(list, overlay));
        // Quarter 2 is the bottom left, the only one the emblem may touch.
        EXPECT_GT(quarters[2], 0);
        EXPECT_EQ(quarters[0] + quarters[1] + quarters[3], 0) << "the overlay hides the icon";
        // Drawn over a folder, the folder still shows.
        const int folder = SystemIconIndex("folder");
        // If the emblem replaced the folder instead of being drawn over it, the count could not
        // exceed that of the emblem alone.
        EXPECT_GT(Opaque(ImageListPixmap(list, folder, ShareOverlayNumber)), quarters[2]);
    }
}

TEST_F(SystemImageListsTest, LinkEmblemMakesOneCachedIconPerBase) {
    const HIMAGELIST small = SystemImageList(true);
    const HIMAGELIST large = SystemImageList(false);
    const int folder = SystemIconIndex("folder");
    const int text = SystemIconIndex("text-x-generic");
    const int linkedFolder = SystemIconIndexWithLinkEmblem(folder);
    const int linkedText = SystemIconIndexWithLinkEmblem(text);
    EXPECT_NE(linkedFolder, folder);
    EXPECT_NE(linkedFolder, linkedText);
    // Counted after both linked icons exist, so asking again for the folder's must find the stored
    // one and leave both lists at this size.
    const int count = ImageList_GetImageCount(small);
    EXPECT_EQ(SystemIconIndexWithLinkEmblem(folder), linkedFolder);
    EXPECT_EQ(ImageList_GetImageCount(small), count);
    EXPECT_EQ(ImageList_GetImageCount(large), count);

    for (const HIMAGELIST list : {small, large}) {
        const QImage base = ImageListPixmap(list, folder).toImage();
        const QImage linked = ImageListPixmap(list, linkedFolder).toImage();
        ASSERT_EQ(linked.size(), ImageListIconSize(list));
        // The emblem changes the bottom right corner and leaves the top left as it was.
        EXPECT_NE(
            base.copy(base.width() / 2, base.height() / 2, base.width() / 2, base.height() / 2),
            linked.copy(base.width() / 2, base.height() / 2, base.width() / 2, base.height() / 2));
        // QImage treats images of different formats as unequal, so both corners are converted to
        // one format before their pixels are compared.
        EXPECT_EQ(base.copy(0, 0, base.width() / 2, base.height() / 2)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  linked.copy(0, 0, base.width() / 2, base.height() / 2)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // An index that names no icon comes back unchanged instead of producing a new entry, both for
    // -1 and for one far past the end.
    EXPECT_EQ(SystemIconIndexWithLinkEmblem(-1), -1);
    EXPECT_EQ(SystemIconIndexWithLinkEmblem(1 << 20), 1 << 20);
}

TEST_F(SystemImageListsTest, TheSystemFolderIsTheRoot) {
    WCHAR buffer[MAX_PATH] = {};
    // On success the result is the length without the terminator, 1 for "/". When the buffer is
    // too small it is the room needed with the terminator, 2, and the buffer is left as it was.
    EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 1u);
    EXPECT_EQ(std::u16string(buffer), u"/");
    WCHAR tiny[1] = {u'x'};
    EXPECT_EQ(GetWindowsDirectoryW(tiny, 1), 2u);
    EXPECT_EQ(tiny[0], u'x');
    // Asking with no buffer is the usual way to learn the size to allocate.
    EXPECT_EQ(GetWindowsDirectoryW(nullptr, 0), 2u);
}

} // namespace
