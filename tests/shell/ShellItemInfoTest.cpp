/*
 * Tests how ShellItemDisplayName turns a folder's answer into text, and how ShellItemInfo records
 * are allocated and freed. Most name tests use a stack-built folder whose public fields set the
 * returned kind, the two names and the failures, so a test edits a field and asks again. One test
 * instead goes through the real desktop folder to a file on disk, then hands the resulting lists
 * and a folder reference to a record. The fixture keeps one CShellManager alive during each test,
 * and the file system test joins and frees its lists through it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/framework/Exceptions.h"
#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/namespace/TaskAllocator.h"
#include "platform/win/MemoryApi.h"
#include "shell/ShellItemInfo.h"
#include "shell/ShellManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A folder that hands out names in whichever STRRET kind the test asks for.
class NamingFolder final : public IShellFolder {
public:
    // Picks which STRRET member GetDisplayNameOf fills in. The default kind carries its own text,
    // so tests that leave it alone can pass a null item list.
    UINT kind = STRRET_WSTR;
    std::u16string normalName = u"Normal";
    std::u16string parsingName = u"/parsing/name";
    // Either flag makes GetDisplayNameOf return E_FAIL before it touches the STRRET, and each one
    // affects only its own sort of name.
    bool failNormal = false;
    bool failParsing = false;
    // Starts at one for the test that owns the object. Release only counts down and never deletes,
    // so the folder can live on the stack.
    ULONG references = 1;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override {
        return E_NOTIMPL;
    }
    HRESULT BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override {
        return E_NOTIMPL;
    }
    HRESULT CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override {
        return E_NOTIMPL;
    }
    HRESULT CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override {
        return E_NOTIMPL;
    }
    HRESULT SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override {
        return E_NOTIMPL;
    }

    HRESULT GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF flags, STRRET* name) override {
        const bool parsing = flags & SHGDN_FORPARSING;
        if (parsing ? failParsing : failNormal)
            return E_FAIL;
        // Only the STRRET_CSTR case hands out this narrow form; the wide case copies the original
        // text and the offset case sends no text at all.
        const std::string text = FileNameFromWide(parsing ? parsingName : normalName);
        name->uType = kind;
        switch (kind) {
        case STRRET_WSTR: {
            const std::u16string wide = parsing ? parsingName : normalName;
            // Whoever receives a STRRET_WSTR name frees it through the task allocator, so the text
            // must be a fresh block and not a pointer into this object. The extra unit holds the
            // ending zero: "Normal" takes (6 + 1) * 2 = 14 bytes.
            auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
            std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
            name->pOleStr = copy;
            break;
        }
        case STRRET_OFFSET:
            // The test's record holds the name after its two count bytes.
            name->uOffset = 2;
            break;
        case STRRET_CSTR:
            std::strncpy(name->cStr, text.c_str(), sizeof(name->cStr) - 1);
            break;
        }
        return S_OK;
    }
};

class ShellItemInfoTest : public ReleasedResourcesTest {
protected:
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        manager = std::make_unique<CShellManager>();
    }
    void TearDown() override {
        // The manager goes before the base class tears down, the reverse of the order in SetUp.
        manager.reset();
        ReleasedResourcesTest::TearDown();
    }

    // A one-record list holding a narrow name, for names handed out by offset.
    std::vector<BYTE> RecordHolding(const std::string& text) {
        // Room for the count, the text, its ending zero and the two zero bytes that end the list.
        // For "abc" that is 2 + 3 + 1 + 2 = 8 bytes, while the count stored below is 6, because a
        // record's size covers its own count bytes but not the list's terminator.
        std::vector<BYTE> bytes(2 + text.size() + 1 + 2, 0);
        const USHORT size = static_cast<USHORT>(2 + text.size() + 1);
        bytes[0] = static_cast<BYTE>(size & 0xFF);
        bytes[1] = static_cast<BYTE>(size >> 8);
        // The ending zero is not copied; the vector was filled with zeros, so it is already in
        // place.
        std::memcpy(bytes.data() + 2, text.c_str(), text.size());
        return bytes;
    }

    std::unique_ptr<CShellManager> manager;
};

TEST_F(ShellItemInfoTest, ReadsEveryKindOfHandedOutName) {
    for (UINT kind : {STRRET_WSTR, STRRET_OFFSET, STRRET_CSTR}) {
        SCOPED_TRACE(kind);
        NamingFolder folder;
        folder.kind = kind;
        folder.normalName = u"caf\u00e9 \u65e5\u672c.txt";
        // The offset kind reads the name out of the item's own list.
        std::vector<BYTE> record = RecordHolding(FileNameFromWide(folder.normalName));
        // The list points into the vector's storage, so record has to outlive the call below.
        auto* list = reinterpret_cast<LPCITEMIDLIST>(record.data());

        EXPECT_EQ(std::u16string(ShellItemDisplayName(&folder, list, FALSE)), folder.normalName);
    }
}

TEST_F(ShellItemInfoTest, ParsingNamesFallBackToTheNormalName) {
    NamingFolder folder;
    EXPECT_EQ(std::u16string(ShellItemDisplayName(&folder, nullptr, TRUE)), u"/parsing/name");
    // An empty parsing name counts as missing even though the folder reports success.
    folder.parsingName.clear();
    EXPECT_EQ(std::u16string(ShellItemDisplayName(&folder, nullptr, TRUE)), u"Normal");
    // The parsing name is made non-empty again so that the failure alone, and not empty text,
    // causes the next fallback.
    folder.parsingName = u"/x";
    folder.failParsing = true;
    EXPECT_EQ(std::u16string(ShellItemDisplayName(&folder, nullptr, TRUE)), u"Normal");
    // With both names failing there is nothing left to fall back to, and the result is an empty
    // string, not an exception.
    folder.failNormal = true;
    EXPECT_TRUE(ShellItemDisplayName(&folder, nullptr, TRUE).IsEmpty());
    EXPECT_THROW(ShellItemDisplayName(nullptr, nullptr, FALSE), CInvalidArgException);
}

TEST_F(ShellItemInfoTest, NoAllocatorGivesAnEmptyName) {
    NamingFolder folder;
    SetTaskAllocatorUnavailable(true);
    // This check must stay non-fatal: an ASSERT would leave the test early and skip the line that
    // makes the allocator available again.
    EXPECT_TRUE(ShellItemDisplayName(&folder, nullptr, FALSE).IsEmpty());
    SetTaskAllocatorUnavailable(false);
}

TEST_F(ShellItemInfoTest, NamesAFileSystemItemByPathAndByDisplayName) {
    const std::string folderPath = MakeFixtureDirectory("names");
    const std::string fileName = "r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5.txt";
    // The folder's only file, so the first item the enumerator yields below has to be this one.
    WriteFixtureFile(folderPath + "/" + fileName, "x");

    LPITEMIDLIST folderList = nullptr;
    ASSERT_EQ(manager->IdListFromPath(WideFromFileName(folderPath).c_str(), folderList), S_OK);
    IShellFolder* desktop = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    IShellFolder* folder = nullptr;
    ASSERT_EQ(desktop->BindToObject(folderList, nullptr, IID_IShellFolder,
                                    reinterpret_cast<void**>(&folder)),
              S_OK);
    IEnumIDList* entries = nullptr;
    ASSERT_EQ(folder->EnumObjects(nullptr, SHCONTF_NONFOLDERS, &entries), S_OK);
    LPITEMIDLIST child = nullptr;
    ULONG fetched = 0;
    ASSERT_EQ(entries->Next(1, &child, &fetched), S_OK);
    entries->Release();

    EXPECT_EQ(FileNameFromWide(std::u16string(ShellItemDisplayName(folder, child, TRUE))),
              folderPath + "/" + fileName);
    const CString normal = ShellItemDisplayName(folder, child, FALSE);
    EXPECT_EQ(FileNameFromWide(std::u16string(normal)), fileName);

    // The child list is relative to its folder, but SHGetFileInfoW with SHGFI_PIDL expects a list
    // that starts at the desktop, so the two are joined first.
    LPITEMIDLIST full = manager->JoinIdLists(folderList, child);
    SHFILEINFOW info{};
    ASSERT_NE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(full), 0, &info, sizeof(info),
                             SHGFI_PIDL | SHGFI_DISPLAYNAME),
              0u);
    EXPECT_EQ(std::u16string(info.szDisplayName), std::u16string(normal));

    // A record owns both lists and one folder reference; freeing it gives all of them back.
    ShellItemInfo* record = AllocateShellItemInfo(BaseShellItemInfoSize);
    ASSERT_NE(record, nullptr);
    // The record gives back one reference when it is freed. This extra one is for the record, and
    // the test's own is released further down.
    folder->AddRef();
    record->parentFolder = folder;
    record->relativeIdList = child;
    record->fullIdList = full;
    FreeShellItemInfo(record);

    folder->Release();
    desktop->Release();
    // Only folderList is freed by hand; child and full went with the record, and freeing them here
    // would be a double free.
    manager->FreeIdList(folderList);
}

TEST_F(ShellItemInfoTest, RecordsStartZeroedInBothSizes) {
    for (SIZE_T size : {BaseShellItemInfoSize, ExtendedShellItemInfoSize}) {
        ShellItemInfo* record = AllocateShellItemInfo(size);
        ASSERT_NE(record, nullptr);
        const auto* bytes = reinterpret_cast<const BYTE*>(record);
        // Looks at raw bytes, so a field left unset is caught whatever its type.
        for (SIZE_T i = 0; i < size; ++i)
            EXPECT_EQ(bytes[i], 0);
        FreeShellItemInfo(record);
    }
    // The sizes are whole pointers, so in a 64-bit build they come to 24 and 32 bytes.
    EXPECT_EQ(BaseShellItemInfoSize, 3 * sizeof(void*));
    EXPECT_EQ(ExtendedShellItemInfoSize, 4 * sizeof(void*));
    FreeShellItemInfo(nullptr);
}

} // namespace
