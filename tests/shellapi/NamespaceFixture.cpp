/*
 * Points the shell namespace at fixture files and wraps its COM-style calls for the tests. SetUp
 * saves the environment, writes the source files under one folder and redirects the readers to
 * them; TearDown undoes both. The free helpers build on each other: BindPath parses a path from
 * the Desktop and binds the list, and Parse and ParsePath both end in ParseIn. Results come back
 * in owning pointers, null on failure, and the helpers check with EXPECT, so a broken call is
 * reported while the test goes on.
 */
#include "tests/shellapi/NamespaceFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/NamespaceTestHooks.h"

void NamespaceTest::SetUp() {
    ReleasedResourcesTest::SetUp();
    // Just these variables are put back by TearDown. SetEnvironment saves nothing itself, so a
    // test that changes another one has to add it here.
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "USER", "LANGUAGE", "LANG"}) {
        const char* value = std::getenv(name);
        // The marker keeps an unset variable apart from an empty one; without it TearDown would
        // leave LANG="" where there had been no LANG.
        savedEnvironment.emplace_back(name, value ? value : std::string("\x01unset"));
    }
    sourcesRoot = MakeFixtureDirectory("sources");
    for (const char* folder : {"/sys", "/by-label", "/usershares"})
        MakeFixtureFolder(sourcesRoot + folder);
    // The source setters write below sourcesRoot, so that folder has to be made first.
    SetMountInfo("");
    SetFstab("");
    SetSysfsRoot(sourcesRoot + "/sys");
    SetDiskByLabelRoot(sourcesRoot + "/by-label");
    SetUserSharesRoot(sourcesRoot + "/usershares");
}

void NamespaceTest::TearDown() {
    for (const auto& [name, value] : savedEnvironment) {
        if (value == "\x01unset")
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    ResetNamespaceSources();
    ReleasedResourcesTest::TearDown();
}

std::string NamespaceTest::Fixture(const std::string& name) {
    return MakeFixtureDirectory(name);
}

void NamespaceTest::SetMountInfo(const std::string& lines) {
    // The root mount has ID 22, the parent that lines added by a test name in their second field,
    // as in "60 22 8:70 / ...".
    const std::string root = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    WriteFixtureFile(sourcesRoot + "/mountinfo", root + lines);
    SetMountTableSource(sourcesRoot + "/mountinfo");
}

void NamespaceTest::SetFstab(const std::string& lines) {
    WriteFixtureFile(sourcesRoot + "/fstab", lines);
    SetFstabSource(sourcesRoot + "/fstab");
}

void NamespaceTest::SetEnvironment(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

Folder DesktopFolder() {
    IShellFolder* desktop = nullptr;
    EXPECT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    return Folder(desktop);
}

IdList ParseIn(IShellFolder* folder, const std::u16string& name, HRESULT* result) {
    // ParseDisplayName takes a writable string, so it gets a copy of the constant name.
    std::u16string buffer = name;
    PIDLIST_RELATIVE list = nullptr;
    ULONG eaten = 0;
    const HRESULT code =
        folder->ParseDisplayName(nullptr, nullptr, buffer.data(), &eaten, &list, nullptr);
    if (result)
        *result = code;
    if (FAILED(code)) {
        // A failed parse must leave the output null; a list set here would have no owner.
        EXPECT_EQ(list, nullptr);
        return nullptr;
    }
    return IdList(list);
}

IdList Parse(const std::u16string& name, HRESULT* result) {
    Folder desktop = DesktopFolder();
    return ParseIn(desktop.get(), name, result);
}

IdList ParsePath(const std::string& path, HRESULT* result) {
    return Parse(Wide(path), result);
}

Folder Bind(IShellFolder* folder, PCUIDLIST_RELATIVE list, HRESULT* result) {
    void* object = nullptr;
    // The void pointer holds the interface that was asked for, so the cast below is valid just for
    // IID_IShellFolder.
    const HRESULT code = folder->BindToObject(list, nullptr, IID_IShellFolder, &object);
    if (result)
        *result = code;
    return Folder(SUCCEEDED(code) ? static_cast<IShellFolder*>(object) : nullptr);
}

Folder BindPath(const std::string& path) {
    IdList list = ParsePath(path);
    if (!list)
        return nullptr;
    Folder desktop = DesktopFolder();
    // A list parsed on the Desktop is relative to the Desktop, so it is bound from there.
    return Bind(desktop.get(), list.get());
}

std::vector<EnumeratedItem> Enumerate(IShellFolder* folder, SHCONTF flags, HRESULT* result) {
    std::vector<EnumeratedItem> items;
    IEnumIDList* enumerator = nullptr;
    const HRESULT code = folder->EnumObjects(nullptr, flags, &enumerator);
    if (result)
        *result = code;
    if (FAILED(code)) {
        EXPECT_EQ(enumerator, nullptr);
        // An empty result may mean failure or an empty folder; `result` tells them apart.
        return items;
    }
    PITEMID_CHILD list = nullptr;
    ULONG fetched = 0;
    while (enumerator->Next(1, &list, &fetched) == S_OK && fetched == 1) {
        EnumeratedItem item;
        // The item owns the list before anything else happens to it. The raw pointer stays usable
        // for NameOf because ownership does not move the memory.
        item.list.reset(list);
        item.name = NameOf(folder, list, SHGDN_NORMAL);
        items.push_back(std::move(item));
    }
    enumerator->Release();
    return items;
}

std::vector<std::u16string> Names(const std::vector<EnumeratedItem>& items) {
    std::vector<std::u16string> names;
    for (const EnumeratedItem& item : items)
        names.push_back(item.name);
    return names;
}

std::u16string NameOf(IShellFolder* folder, PCUIDLIST_RELATIVE list, SHGDNF flags) {
    STRRET name{};
    // The placeholder turns a failure into a visible mismatch in the caller's comparison.
    if (FAILED(folder->GetDisplayNameOf(list, flags, &name)))
        return u"<failed>";
    // The text is read through pOleStr, which is the member in use for STRRET_WSTR alone. It is
    // copied before the block is freed.
    EXPECT_EQ(name.uType, STRRET_WSTR);
    std::u16string text(name.pOleStr);
    CoTaskMemFree(name.pOleStr);
    return text;
}

SFGAOF AttributesOf(IShellFolder* folder, PCUIDLIST_RELATIVE list, SFGAOF requested) {
    // The argument works both ways: it carries the mask asked for in and the attributes found out.
    SFGAOF attributes = requested;
    EXPECT_EQ(folder->GetAttributesOf(1, &list, &attributes), S_OK);
    return attributes;
}

int Compare(IShellFolder* folder, PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second) {
    const HRESULT result = folder->CompareIDs(0, first, second);
    EXPECT_TRUE(SUCCEEDED(result));
    // The order is a signed 16-bit number in the low word: 0xFFFF has to become -1, which the cast
    // to short does and a plain int would not.
    return static_cast<short>(result & 0xFFFF);
}

IdList Copy(PCUIDLIST_RELATIVE list) {
    // Starts at 2 for the terminating zero size. Each item's leading size counts itself, so one
    // item of 10 bytes gives 12 in all. The size is read with memcpy because items need not be
    // aligned.
    size_t size = 2;
    for (auto* at = reinterpret_cast<const BYTE*>(list);;) {
        USHORT cb;
        std::memcpy(&cb, at, 2);
        if (cb == 0)
            break;
        size += cb;
        at += cb;
    }
    void* copy = CoTaskMemAlloc(size);
    std::memcpy(copy, list, size);
    return IdList(static_cast<ITEMIDLIST*>(copy));
}

std::u16string Wide(const std::string& bytes) {
    return WideFromFileName(bytes);
}
std::string Bytes(const std::u16string& text) {
    return FileNameFromWide(text);
}
