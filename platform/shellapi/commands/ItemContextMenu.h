#pragma once
// The shell's context menu for one or more items of one folder, as GetUIObjectOf hands it out
// for IID_IContextMenu and IID_IContextMenu2. Its commands, at fixed offsets from the first
// command identifier:
//
//   offset  text             verb            shown
//   0       "Open"           "open"          always; the default item
//   1       "Copy Location"  "copylocation"  when every item has a file-system path
//   2       "Move to Trash"  "trash"         when every item is a file or folder (no Desktop,
//                                            Home, Computer, drive, Trash or trashed item)
//   3       "Properties"     "properties"    always
//
// Open runs xdg-open on each item's path and fails for items without one; Copy Location puts the
// paths on the clipboard; Move to Trash moves each item into its volume's trash (TrashWriter.h);
// Properties shows the Properties dialog. A command that fails for any item fails as a whole.
// The menu draws nothing itself, so HandleMenuMsg has nothing to do.

#include <string>
#include <vector>

#include "platform/shellapi/ShellTypes.h"
#include "platform/shellapi/namespace/ItemProperties.h"
#include "platform/shellapi/namespace/ShellDiagnostics.h"

class CItemContextMenu final : public IContextMenu2, public CountedShellObject {
public:
    CItemContextMenu(std::vector<MenuSubject> subjects, HWND owner);
    CItemContextMenu(const CItemContextMenu&) = delete;
    CItemContextMenu& operator=(const CItemContextMenu&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                             UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR command, UINT type, UINT* reserved, LPSTR name,
                             UINT nameLength) override;
    HRESULT HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) override;

    enum Verb : UINT { Open = 0, CopyLocation = 1, MoveToTrash = 2, Properties = 3, VerbCount = 4 };
    bool Applies(Verb verb) const;

private:
    ~CItemContextMenu() = default;

    HRESULT RunOpen() const;
    HRESULT RunCopyLocation() const;
    HRESULT RunMoveToTrash() const;
    HRESULT RunProperties(HWND owner) const;

    std::vector<MenuSubject> subjects;
    HWND owner;
    ULONG references = 1;
};

// The file-system path of a menu's item, if it has one.
std::optional<std::string> PathOfSubject(const ResolvedItem& item);
