/*
 * Reads a folder's list of hidden names through its open descriptor and splits it into lines,
 * either to test one name or to keep the names for repeated look-ups.
 */
#include "platform/shellapi/filesystem/HiddenNames.h"

#include "platform/shellapi/filesystem/FileSystemAccess.h"

namespace {

// Calls `visit` with every line of a ".hidden" file's text that can name an entry.
template <typename Visit>
void ForEachHiddenListLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // On a last line without a newline `end` is npos, and substr then takes all that is left.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Lists with CRLF line ends must match too: "a\r" names "a".
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.find('/') == std::string_view::npos)
            visit(line);
    }
}

} // namespace

bool ListedInHiddenFile(int directoryFd, std::string_view name) {
    const std::string text = ReadSmallFileAt(directoryFd, hiddenNamesFileName);
    bool listed = false;
    ForEachHiddenListLine(text, [&](std::string_view line) { listed = listed || line == name; });
    return listed;
}

HiddenNameList::HiddenNameList(int directoryFd)
    : text(ReadSmallFileAt(directoryFd, hiddenNamesFileName)) {
    ForEachHiddenListLine(text, [&](std::string_view line) { names.insert(line); });
}
