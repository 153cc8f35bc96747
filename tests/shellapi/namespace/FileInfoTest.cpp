// SHGetFileInfoW over the namespace's lists and paths: names, type names, icons (open, link
// emblem, share overlay) and image lists; and StrRetToBufW over every STRRET kind.

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/shellapi/formats/FileTypes.h"
#include "platform/shellapi/formats/SystemImageLists.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

// Builds small trees of files, folders, links and a FIFO, turns their paths into item lists and
// checks what SHGetFileInfoW answers for them. List queries go through Query, which keeps the
// return value beside the filled structure because the answer is spread over both. Expected icons
// and file types are asked of the type and image-list helpers, so those checks prove agreement,
// while fixed names such as "Folder" or "Drive" are spelled out. The last tests follow a name out
// of a STRRET into a caller's buffer.
class FileInfoTest : public NamespaceTest {};

// Fit for item lists only: a query by path has to leave SHGFI_PIDL out, or the string would be
// read as a list.
constexpr UINT nameAndType = SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_TYPENAME;

// With SHGFI_SYSICONINDEX the return value is the image list's handle, otherwise it only tells
// success from failure, so it is kept with the structure. Both start zeroed.
struct Info {
    DWORD_PTR result = 0;
    SHFILEINFOW info{};
};

// The list travels in the path parameter, hence the cast, and SHGFI_PIDL tells the call to read it
// as a list. The flag is added whatever the caller passes.
Info Query(const ITEMIDLIST* list, UINT flags) {
    Info answer;
    answer.result = SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &answer.info,
                                   sizeof answer.info, flags | SHGFI_PIDL);
    return answer;
}

TEST_F(FileInfoTest, NamesAndTypeNamesOfEveryKindOfItem) {
    const std::string root = Fixture("types");
    WriteFixtureFile(root + "/photo.png");
    MakeFixtureFolder(root + "/folder");
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("missing-target", root + "/broken");
    std::filesystem::create_symlink("photo.png", root + "/link.png");
    struct Case {
        std::u16string parsingName;
        std::u16string displayName;
        std::u16string typeName;
    };
    // Each name is parsed to a list first, so the rows cover entries on disk as well as places
    // that exist only in the namespace. The broken link has no target to take a type from and is
    // typed as a symlink itself.
    const Case cases[] = {
        {Wide(root + "/photo.png"), u"photo.png", FileTypeName("photo.png")},
        {Wide(root + "/link.png"), u"link.png", FileTypeName("link.png")},
        {Wide(root + "/folder"), u"folder", u"Folder"},
        {Wide(root + "/pipe"), u"pipe", MimeTypeName("inode/fifo")},
        {Wide(root + "/broken"), u"broken", MimeTypeName("inode/symlink")},
        {u"~", u"Home", u"Folder"},
        {u"computer:///", u"Computer", u"System Folder"},
        {u"trash:///", u"Trash", u"System Folder"},
        {u"/", u"File System", u"Drive"},
    };
    // Guards the table above: if FileTypeName gave an empty string, an empty szTypeName would
    // match it and the rows would prove nothing.
    EXPECT_FALSE(FileTypeName("photo.png").empty());
    for (const Case& item : cases) {
        SCOPED_TRACE(Bytes(item.parsingName));
        IdList list = Parse(item.parsingName);
        ASSERT_TRUE(list);
        const Info answer = Query(list.get(), nameAndType);
        EXPECT_NE(answer.result, 0u);
        EXPECT_EQ(std::u16string(answer.info.szDisplayName), item.displayName);
        EXPECT_EQ(std::u16string(answer.info.szTypeName), item.typeName);
        // The same answer from the path itself.
        SHFILEINFOW byPath{};
        EXPECT_NE(SHGetFileInfoW(item.parsingName.c_str(), 0, &byPath, sizeof byPath,
                                 SHGFI_DISPLAYNAME | SHGFI_TYPENAME),
                  0u);
        EXPECT_EQ(std::u16string(byPath.szDisplayName), item.displayName);
    }
    PIDLIST_ABSOLUTE desktop = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
    // The caller has to free the list that SHGetSpecialFolderLocation returns, so IdList takes it
    // over; the raw pointer stays usable while this lives.
    IdList owned(desktop);
    const Info answer = Query(desktop, nameAndType);
    EXPECT_EQ(std::u16string(answer.info.szDisplayName), u"Desktop");
    // Failures answer 0.
    SHFILEINFOW info{};
    EXPECT_EQ(
        SHGetFileInfoW(Wide(root + "/missing").c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME),
        0u);
    EXPECT_EQ(SHGetFileInfoW(nullptr, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME), 0u);
}

// Siblings share every record but the last; each list is still checked in full, so a damaged
// record anywhere fails the query whatever was asked before.
TEST_F(FileInfoTest, ListsSharingTheirParentAreEachReadInFull) {
    const std::string root = Fixture("siblings");
    MakeFixtureFolder(root + "/a/x");
    MakeFixtureFolder(root + "/a/y");
    IdList x = ParsePath(root + "/a/x");
    IdList y = ParsePath(root + "/a/y");
    ASSERT_TRUE(x && y);
    // The same flags for every query here, so that a damaged list differs from the good one before
    // it in nothing but its bytes.
    const UINT flags = SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
    EXPECT_EQ(std::u16string(Query(x.get(), flags).info.szDisplayName), u"x");
    EXPECT_EQ(std::u16string(Query(y.get(), flags).info.szDisplayName), u"y");
    // Records hold only their own size, so the one before can be found only by walking from the
    // front. The record must belong to this very list, as the walk stops on its address; for the
    // first record the answer is null.
    const auto recordBefore = [](ITEMIDLIST* list, const SHITEMID* record) {
        SHITEMID* previous = nullptr;
        for (SHITEMID* at = &list->mkid; at != record; at = const_cast<SHITEMID*>(NextRecord(at)))
            previous = at;
        return previous;
    };
    IdList badLast = Copy(y.get());
    // Byte 2 is the format tag, right behind the two size bytes. Flipping all its bits is sure to
    // change it, while the intact size still lets the list be walked to its end.
    reinterpret_cast<BYTE*>(const_cast<SHITEMID*>(LastRecord(badLast.get())))[2] ^= 0xFF;
    EXPECT_EQ(Query(badLast.get(), flags).result, 0u);
    IdList badParent = Copy(y.get());
    SHITEMID* parent = recordBefore(badParent.get(), LastRecord(badParent.get()));
    ASSERT_TRUE(parent);
    // Here the last record is still good, so a query that looked at the last one alone would
    // wrongly succeed.
    reinterpret_cast<BYTE*>(parent)[2] ^= 0xFF;
    EXPECT_EQ(Query(badParent.get(), flags).result, 0u);
    // The refused copies must not have spoiled the answer for the intact list.
    EXPECT_EQ(std::u16string(Query(y.get(), flags).info.szDisplayName), u"y");
    EXPECT_EQ(Query(y.get(), flags).info.iIcon, SystemIconIndex("folder"));
}

TEST_F(FileInfoTest, IconsComeFromTheSystemImageLists) {
    const std::string root = Fixture("icons");
    WriteFixtureFile(root + "/notes.txt");
    MakeFixtureFolder(root + "/folder");
    std::filesystem::create_directory_symlink("folder", root + "/folder-link");
    IdList file = ParsePath(root + "/notes.txt");
    IdList folder = ParsePath(root + "/folder");
    IdList link = ParsePath(root + "/folder-link");
    IdList home = Parse(u"~");
    IdList computer = Parse(u"computer:///");
    IdList drive = Parse(u"/");
    ASSERT_TRUE(file && folder && link && home && computer && drive);
    // Only the closed set asks for the link overlay. That is why the linked folder below has the
    // emblem with these flags and the plain open folder icon with the other set.
    const UINT closedFlags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_LINKOVERLAY;
    const UINT openFlags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON;

    const Info small = Query(file.get(), closedFlags);
    // The result is compared as a handle: SHGFI_SMALLICON selects the small list, and leaving it
    // out, as the next query does, selects the large one.
    EXPECT_EQ(small.result, reinterpret_cast<DWORD_PTR>(SystemImageList(true)));
    EXPECT_EQ(small.info.iIcon, FileTypeIconIndex("notes.txt"));
    const Info large = Query(file.get(), SHGFI_SYSICONINDEX);
    EXPECT_EQ(large.result, reinterpret_cast<DWORD_PTR>(SystemImageList(false)));
    // An icon has the same index in both lists, so an index obtained with one size can be used to
    // draw from the other.
    EXPECT_EQ(large.info.iIcon, small.info.iIcon);

    EXPECT_EQ(Query(folder.get(), closedFlags).info.iIcon, SystemIconIndex("folder"));
    EXPECT_EQ(Query(folder.get(), openFlags).info.iIcon, SystemIconIndex("folder-open"));
    EXPECT_EQ(Query(link.get(), closedFlags).info.iIcon,
              SystemIconIndexWithLinkEmblem(SystemIconIndex("folder")));
    EXPECT_EQ(Query(link.get(), openFlags).info.iIcon, SystemIconIndex("folder-open"));
    EXPECT_EQ(Query(home.get(), closedFlags).info.iIcon, SystemIconIndex("user-home"));
    EXPECT_EQ(Query(computer.get(), closedFlags).info.iIcon, SystemIconIndex("computer"));
    EXPECT_EQ(Query(drive.get(), closedFlags).info.iIcon, SystemIconIndex("drive-harddisk"));

    // The system directory's query hands out the lists themselves, as callers set them up.
    WCHAR windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    SHFILEINFOW info{};
    EXPECT_EQ(SHGetFileInfoW(windows, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON),
              reinterpret_cast<DWORD_PTR>(SystemImageList(true)));
}

TEST_F(FileInfoTest, SharedFoldersCarryOverlayOneAndAttributesAreReported) {
    const std::string root = Fixture("overlay");
    MakeFixtureFolder(root + "/public");
    // The folder becomes shared through this file, whose "path=" line names it; nothing on the
    // folder itself changes. It is written before the query that has to find it.
    WriteFixtureFile(sourcesRoot + "/usershares/public", "path=" + root + "/public\n");
    IdList shared = ParsePath(root + "/public");
    ASSERT_TRUE(shared);
    const Info answer =
        Query(shared.get(), SHGFI_ICON | SHGFI_OVERLAYINDEX | SHGFI_SMALLICON | SHGFI_ATTRIBUTES);
    // With SHGFI_OVERLAYINDEX the top eight bits of iIcon hold the overlay number and the lower 24
    // the icon index: overlay 1 on icon 5 would be 0x01000005. The two halves must be taken apart
    // before either is compared.
    EXPECT_EQ(answer.info.iIcon >> 24, ShareOverlayNumber);
    EXPECT_EQ(answer.info.iIcon & 0xFFFFFF, SystemIconIndex("folder"));
    EXPECT_TRUE(answer.info.dwAttributes & SFGAO_SHARE);
    EXPECT_TRUE(answer.info.dwAttributes & SFGAO_FOLDER);
}

TEST_F(FileInfoTest, FileAttributesAloneNameAnItemWithoutLookingAtIt) {
    SHFILEINFOW info{};
    // No such path exists, so success shows that SHGFI_USEFILEATTRIBUTES answers from the string
    // and the given attributes alone.
    EXPECT_NE(SHGetFileInfoW(u"/nowhere/at/all/photo.png", 0, &info, sizeof info,
                             SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_DISPLAYNAME),
              0u);
    EXPECT_EQ(std::u16string(info.szDisplayName), u"photo.png");
    EXPECT_EQ(std::u16string(info.szTypeName), FileTypeName("photo.png"));
    // The directory attribute is all that makes this a folder, as the name has nothing to tell it
    // by.
    EXPECT_NE(SHGetFileInfoW(u"/nowhere/dir", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                             SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
              0u);
    EXPECT_EQ(std::u16string(info.szTypeName), u"Folder");
    // Hidden by the name alone; no folder's ".hidden" is read.
    for (const auto& [path, ghosted] :
         {std::pair{u"/nowhere/.profile", true}, std::pair{u"/nowhere/notes.txt~", true},
          std::pair{u"/nowhere/a~b", false}}) {
        EXPECT_NE(
            SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_ATTRIBUTES),
            0u);
        EXPECT_EQ((info.dwAttributes & SFGAO_GHOSTED) != 0, ghosted) << Bytes(path);
    }
}

class StrRetTest : public NamespaceTest {};

TEST_F(StrRetTest, ReadsEveryKindAndFreesTheWideString) {
    // Room for seven characters and the terminator, which is what cuts the first name below.
    WCHAR buffer[8];
    STRRET wide{};
    wide.uType = STRRET_WSTR;
    // Twelve units are the eleven characters of the name and its terminator. The string must come
    // from the task allocator because StrRetToBufW frees it, so the test must not free it again.
    wide.pOleStr = static_cast<WCHAR*>(CoTaskMemAlloc(12 * sizeof(WCHAR)));
    std::memcpy(wide.pOleStr, u"long name!\u00e9", 12 * sizeof(WCHAR));
    EXPECT_EQ(StrRetToBufW(&wide, nullptr, buffer, 8), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"long na"); // cut to the buffer, terminated

    STRRET narrow{};
    narrow.uType = STRRET_CSTR;
    // The bytes C3 A9 are one UTF-8 character, but FF can never occur in UTF-8. It is kept as the
    // lone surrogate U+DCFF, that is 0xDC00 + 0xFF, instead of being dropped or replaced.
    std::strcpy(narrow.cStr, "caf\xc3\xa9\xff");
    EXPECT_EQ(StrRetToBufW(&narrow, nullptr, buffer, 8), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"caf\u00e9\xdcff");

    // A size of 9 covers two size bytes, "xy", "name" and its NUL; the zeros after that end the
    // list. Offset 4 counts from the start of the record, size bytes included, and so lands on the
    // "n".
    const char record[] = "\x09\x00xyname\0\0\0";
    STRRET offset{};
    offset.uType = STRRET_OFFSET;
    offset.uOffset = 4;
    EXPECT_EQ(StrRetToBufW(&offset, reinterpret_cast<PCUITEMID_CHILD>(record), buffer, 8), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"name");

    STRRET bad{};
    // The defined kinds are 0, 1 and 2, so this one has to be refused and not read as some member
    // of the union.
    bad.uType = 7;
    EXPECT_TRUE(FAILED(StrRetToBufW(&bad, nullptr, buffer, 8)));
}

TEST_F(StrRetTest, FolderNamesReadThroughStrRetToBuf) {
    const std::string root = Fixture("strret");
    WriteFixtureFile(root + "/name.txt");
    Folder folder = BindPath(root);
    ASSERT_TRUE(folder);
    IdList item = ParseIn(folder.get(), u"name.txt");
    ASSERT_TRUE(item);
    STRRET name{};
    ASSERT_EQ(folder->GetDisplayNameOf(item.get(), SHGDN_FORPARSING, &name), S_OK);
    std::u16string buffer(5000, u'\0');
    // The item goes along because a name of the STRRET_OFFSET kind lies inside the item's own
    // record and could not be read without it.
    EXPECT_EQ(StrRetToBufW(&name, item.get(), buffer.data(), 5000), S_OK);
    // Going through c_str() cuts at the first NUL; the buffer itself stays 5000 units long and
    // would never compare equal.
    EXPECT_EQ(std::u16string(buffer.c_str()), Wide(root + "/name.txt"));
}

} // namespace
