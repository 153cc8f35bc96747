#pragma once
// The namespace tests' fixture: a ReleasedResourcesTest whose mount table, fstab, sysfs, disk
// labels and share definitions are fixture files (so only "/" is a drive unless a test adds
// mounts), with its environment restored afterwards, and small owning wrappers for lists and
// folders so that a failed assertion leaks nothing.

#include <memory>
#include <string>
#include <vector>

#include "platform/shellapi/ShellApi.h"
#include "platform/shellapi/namespace/ItemIdFormat.h"
#include "platform/shellapi/namespace/ShellDiagnostics.h"
#include "platform/shellapi/namespace/TaskAllocator.h"
#include "tests/support/TestEnvironment.h"

struct TaskMemoryFree {
    void operator()(void* block) const { CoTaskMemFree(block); }
};
using IdList = std::unique_ptr<ITEMIDLIST, TaskMemoryFree>;

struct InterfaceRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
using Folder = std::unique_ptr<IShellFolder, InterfaceRelease>;

struct EnumeratedItem {
    std::u16string name; // SHGDN_NORMAL
    IdList list;
};

class NamespaceTest : public ReleasedResourcesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh fixture folder for this test.
    std::string Fixture(const std::string& name);
    // Writes the mount table (mountinfo lines) that the namespace reads.
    void SetMountInfo(const std::string& lines);
    void SetFstab(const std::string& lines);
    void SetEnvironment(const char* name, const std::string& value);

    std::string sourcesRoot;

private:
    std::vector<std::pair<std::string, std::string>> savedEnvironment;
};

Folder DesktopFolder();
// ParseDisplayName on the Desktop; null when it fails (the code in `result`).
IdList Parse(const std::u16string& name, HRESULT* result = nullptr);
IdList ParsePath(const std::string& path, HRESULT* result = nullptr);
IdList ParseIn(IShellFolder* folder, const std::u16string& name, HRESULT* result = nullptr);
Folder Bind(IShellFolder* folder, PCUIDLIST_RELATIVE list, HRESULT* result = nullptr);
// The folder of an absolute path, bound from the Desktop.
Folder BindPath(const std::string& path);
// Everything the folder enumerates, in enumeration order.
std::vector<EnumeratedItem> Enumerate(IShellFolder* folder, SHCONTF flags,
                                      HRESULT* result = nullptr);
std::vector<std::u16string> Names(const std::vector<EnumeratedItem>& items);
std::u16string NameOf(IShellFolder* folder, PCUIDLIST_RELATIVE list, SHGDNF flags);
SFGAOF AttributesOf(IShellFolder* folder, PCUIDLIST_RELATIVE list, SFGAOF requested);
// CompareIDs column 0 as a signed number.
int Compare(IShellFolder* folder, PCUIDLIST_RELATIVE first, PCUIDLIST_RELATIVE second);
IdList Copy(PCUIDLIST_RELATIVE list);
std::u16string Wide(const std::string& bytes);
std::string Bytes(const std::u16string& text);

inline constexpr SHCONTF allItems = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
