#pragma once
// Which entries of a folder are hidden, as the desktop's file managers decide: dot names, backup
// names ending in "~", and the names listed in the folder's ".hidden" file. That file holds one
// whole name a line (no patterns); a trailing "\r" and empty lines are ignored, and a line with
// "/" names no entry. It is read through ReadSmallFileAt, so a missing, unreadable, oversized or
// special ".hidden" (a FIFO) hides nothing more and blocks nothing.

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/shellapi/FileSystemAccess.h"

inline constexpr char hiddenNamesFileName[] = ".hidden";

// Hidden by the name alone: a dot name or a backup name.
inline bool IsHiddenByName(std::string_view name) {
    return !name.empty() && (name.front() == '.' || name.back() == '~');
}

// Calls `visit` with every line of a ".hidden" file's text that can name an entry.
template <typename Visit>
void ForEachHiddenListLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.find('/') == std::string_view::npos)
            visit(line);
    }
}

// Whether the ".hidden" file of the open directory `directoryFd` lists `name`: one read and
// one pass over the file, for a single look-up.
inline bool ListedInHiddenFile(int directoryFd, std::string_view name) {
    const std::string text = ReadSmallFileAt(directoryFd, hiddenNamesFileName);
    bool listed = false;
    ForEachHiddenListLine(text, [&](std::string_view line) { listed = listed || line == name; });
    return listed;
}

// The names listed in a folder's ".hidden" file, read once, for many look-ups in constant time.
class HiddenNameList {
public:
    explicit HiddenNameList(int directoryFd)
        : text(ReadSmallFileAt(directoryFd, hiddenNamesFileName)) {
        if (text.empty())
            return;
        ForEachHiddenListLine(text, [&](std::string_view line) { names.insert(line); });
    }
    HiddenNameList(const HiddenNameList&) = delete;
    HiddenNameList& operator=(const HiddenNameList&) = delete;

    bool Empty() const { return names.empty(); }
    bool Contains(std::string_view name) const { return names.count(name) != 0; }

private:
    std::string text; // the file's bytes, which `names` views
    std::unordered_set<std::string_view> names;
};
