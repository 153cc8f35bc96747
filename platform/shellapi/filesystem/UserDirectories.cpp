/*
 * Resolves the home, desktop and data folders and the user name from environment variables, with
 * the password database or a path below home as fallback. DesktopDirectory chains the helpers: it
 * takes the home folder, finds the configuration folder, parses user-dirs.dirs there and checks
 * that the result exists. Nothing is cached, so a caller that needs one consistent answer should
 * keep the returned string.
 */
#include "platform/shellapi/filesystem/UserDirectories.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/shellapi/filesystem/FileSystemAccess.h"

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    // Stopping at one character keeps the root: "/a//" becomes "/a", but "//" becomes "/" and not
    // an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string EnvironmentValue(const char* name) {
    // A std::string must not be built from null, which getenv returns for an unset variable. Unset
    // and empty look the same to the callers, and both lead to the fallback.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsDirectory(const std::string& path) {
    struct stat status;
    // stat follows symbolic links, so a link to a directory counts as one.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// One value of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop". The file is written in shell
// syntax: a double-quoted value, "$HOME" at its start, backslash escapes.
std::string ValueFromUserDirs(const std::string& configHome, const std::string& key,
                              const std::string& home) {
    std::istringstream file(ReadSmallFile(configHome + "/user-dirs.dirs"));
    std::string line;
    std::string found;
    while (std::getline(file, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] == '#')
            continue;
        // This matches a prefix only; the test for '=' below rejects longer names that begin with
        // the key.
        if (line.compare(at, key.size(), key) != 0)
            continue;
        at += key.size();
        if (at >= line.size() || line[at] != '=')
            continue;
        ++at;
        if (at >= line.size() || line[at] != '"')
            continue;
        ++at;
        std::string value;
        if (line.compare(at, 5, "$HOME") == 0) {
            value = home;
            at += 5;
        } else if (at >= line.size() || line[at] != '/') {
            continue; // only absolute or $HOME-relative values count
        }
        // A backslash is dropped and the character after it is taken as it is, so \" does not end
        // the value: a\"b gives a"b.
        for (; at < line.size() && line[at] != '"'; ++at) {
            if (line[at] == '\\' && at + 1 < line.size())
                ++at;
            value += line[at];
        }
        found = value; // the last assignment wins, as in the shell
    }
    return found;
}

} // namespace

std::string HomeDirectory() {
    std::string home = EnvironmentValue("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()))
            home = entry->pw_dir ? entry->pw_dir : "";
    }
    if (home.empty())
        home.assign(1, '/'); // not a literal: GCC 12 warns falsely on -O3 here
    return WithoutTrailingSlashes(home);
}

std::string DesktopDirectory() {
    const std::string home = HomeDirectory();
    std::string configHome = EnvironmentValue("XDG_CONFIG_HOME");
    // A relative path is ignored like an unset one, since it would depend on the current
    // directory.
    if (configHome.empty() || configHome[0] != '/')
        configHome = home + "/.config";
    std::string desktop = ValueFromUserDirs(configHome, "XDG_DESKTOP_DIR", home);
    if (desktop.empty())
        desktop = home + "/Desktop";
    desktop = WithoutTrailingSlashes(desktop);
    return IsDirectory(desktop) ? desktop : home;
}

std::string DataHomeDirectory() {
    std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
    if (dataHome.empty() || dataHome[0] != '/')
        dataHome = HomeDirectory() + "/.local/share";
    return WithoutTrailingSlashes(dataHome);
}

std::string UserName() {
    std::string name = EnvironmentValue("USER");
    if (name.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()))
            name = entry->pw_name ? entry->pw_name : "";
    }
    return name;
}
