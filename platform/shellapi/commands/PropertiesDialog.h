#pragma once
// The "Properties" dialog of the shell's context menu: a small modal dialog of label and value
// lines, closed with OK or Escape.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/BaseTypes.h"

struct PropertyLine {
    std::u16string label;
    std::u16string value;
};

// Shows the dialog over the owner's window (none: on its own) and returns when it is closed.
void ShowPropertiesDialog(HWND owner, const std::u16string& title,
                          const std::vector<PropertyLine>& lines);

// Texts for the lines: a size as the lists show it with the byte count grouped as the user's
// locale groups it ("1,465 KB (1,500,000 bytes)"); a time (seconds since 1970, UTC) in the
// user's locale, long form; a .trashinfo DeletionDate ("2024-03-01T10:20:30", local time) the
// same way, or as written when it is no such date; "-rw-r--r--" permission bits.
std::u16string PropertySizeText(std::uint64_t bytes);
std::u16string PropertyDateText(std::int64_t seconds);
std::u16string PropertyDeletionDateText(const std::string& written);
std::u16string PermissionText(unsigned mode);

// Test support: while set, the dialog is not shown and the hook receives what it would show.
// Returns the hook it replaces; an empty hook shows the real dialog again.
using PropertiesDialogHook =
    std::function<void(const std::u16string& title, const std::vector<PropertyLine>& lines)>;
PropertiesDialogHook SetPropertiesDialogHook(PropertiesDialogHook hook);
