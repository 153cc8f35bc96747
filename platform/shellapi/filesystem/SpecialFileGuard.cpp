#include "platform/shellapi/filesystem/SpecialFileGuard.h"

#include <dirent.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/private/qabstractfileengine_p.h>

#include <cstdlib>
#include <string>

#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/filesystem/UserDirectories.h"

namespace {

// Opens nothing and reports the file as absent.
class RefusedFileEngine final : public QAbstractFileEngine {
public:
    explicit RefusedFileEngine(const QString& name) : name(name) {}

    bool open(QIODevice::OpenMode, std::optional<QFile::Permissions>) override {
        setError(QFile::OpenError, QStringLiteral("Not a regular file"));
        return false;
    }
    QString fileName(FileName) const override { return name; }

private:
    QString name;
};

// Called by Qt from any thread, for every file name it is about to look at or open.
class SpecialFileHandler final : public QAbstractFileEngineHandler {
public:
    QAbstractFileEngine* create(const QString& fileName) const override {
        // Resources (":/...") and empty names are Qt's own.
        if (fileName.isEmpty() || fileName.front() == u':')
            return nullptr;
        struct stat status;
        if (::stat(QFile::encodeName(fileName).constData(), &status) != 0 ||
            S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
            return nullptr;
        return new RefusedFileEngine(fileName);
    }
};

// Font folders hold few files; a walk past this many entries (or this deep) is given up, and
// the folders count as unsafe.
constexpr int fontEntryLimit = 100'000;
constexpr int fontDepthLimit = 16;

// False when an entry below the open folder is neither a regular file nor a folder.
bool FolderSafeToRead(int directoryFd, int depth, int* budget) {
    if (depth > fontDepthLimit)
        return false;
    DIR* stream = ::fdopendir(directoryFd);
    if (!stream) {
        ::close(directoryFd);
        return true; // unreadable: fontconfig cannot read it either
    }
    bool safe = true;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (--*budget < 0) {
            safe = false;
            break;
        }
        struct stat status;
        if (::fstatat(::dirfd(stream), entry->d_name, &status, 0) != 0)
            continue; // a broken link leads nowhere
        if (S_ISDIR(status.st_mode)) {
            const int child =
                ::openat(::dirfd(stream), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0 && !FolderSafeToRead(child, depth + 1, budget)) {
                safe = false;
                break;
            }
        } else if (!S_ISREG(status.st_mode)) {
            safe = false;
            break;
        }
    }
    ::closedir(stream);
    return safe;
}

// A file or a folder (walked) at `path`; nothing there is safe too.
bool PathSafeToRead(const std::string& path, int* budget) {
    struct stat status;
    if (!StatPath(path, &status))
        return true;
    if (S_ISREG(status.st_mode))
        return true;
    if (!S_ISDIR(status.st_mode))
        return false;
    const int fd = OpenDirectory(path);
    return fd < 0 || FolderSafeToRead(fd, 0, budget);
}

// An XDG base folder as fontconfig takes it: the variable, else the default below HOME.
std::string BaseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : JoinPath(HomeDirectory(), fallback);
}

} // namespace

bool UserFontFilesSafeToRead() {
    const std::string home = HomeDirectory();
    const std::string config = BaseFolder("XDG_CONFIG_HOME", ".config") + "/fontconfig";
    const std::string paths[] = {
        config + "/fonts.conf",
        config + "/conf.d",
        JoinPath(home, ".fonts.conf"),
        JoinPath(home, ".fonts.conf.d"),
        BaseFolder("XDG_DATA_HOME", ".local/share") + "/fonts",
        JoinPath(home, ".fonts"),
        BaseFolder("XDG_CACHE_HOME", ".cache") + "/fontconfig",
        JoinPath(home, ".fontconfig"),
    };
    int budget = fontEntryLimit;
    for (const std::string& path : paths)
        if (!PathSafeToRead(path, &budget))
            return false;
    return true;
}

void GuardQtFileOpens() {
    // Registered for the process's lifetime: Qt may look at files until its very end.
    static SpecialFileHandler* handler = [] {
        // Only before fontconfig's first use: Qt's font database starts it later.
        if (!UserFontFilesSafeToRead())
            FcConfigEnableHome(FcFalse);
        return new SpecialFileHandler;
    }();
    static_cast<void>(handler);
}
