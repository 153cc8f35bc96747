#pragma once
// Which entries of a folder are hidden, as the desktop's file managers decide: dot names, backup
// names ending in "~", and the names listed in the folder's ".hidden" file. That file holds one
// whole name a line (no patterns); a trailing "\r" and empty lines are ignored, and a line with
// "/" names no entry. It is read through ReadSmallFileAt, so a missing, unreadable, oversized or
// special ".hidden" (a FIFO) hides nothing more and blocks nothing.

#include <string>
#include <string_view>
#include <unordered_set>

inline constexpr char hiddenNamesFileName[] = ".hidden";

// Hidden by the name alone: a dot name or a backup name.
inline bool IsHiddenByName(std::string_view name) {
    return !name.empty() && (name.front() == '.' || name.back() == '~');
}

// Whether the ".hidden" file of the open directory `directoryFd` lists `name`: one read and
// one pass over the file, for a single look-up.
bool ListedInHiddenFile(int directoryFd, std::string_view name);

// The names listed in a folder's ".hidden" file, read once, for many look-ups in constant time.
class HiddenNameList {
public:
    explicit HiddenNameList(int directoryFd);
    HiddenNameList(const HiddenNameList&) = delete;
    HiddenNameList& operator=(const HiddenNameList&) = delete;

    bool Empty() const { return names.empty(); }
    bool Contains(std::string_view name) const { return names.count(name) != 0; }

private:
    std::string text; // the file's bytes, which `names` views
    std::unordered_set<std::string_view> names;
};
