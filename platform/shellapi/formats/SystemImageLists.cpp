#include "platform/shellapi/formats/SystemImageLists.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>

#include <set>
#include <sstream>
#include <string>
#include <unordered_map>

#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/shellapi/formats/EmblemIconEngine.h"
#include "platform/win/ImageListQt.h"

namespace {

bool HasTheme(const QStringList& searchPaths, const QString& theme) {
    for (const QString& path : searchPaths)
        if (QFileInfo::exists(path + u'/' + theme + QStringLiteral("/index.theme")))
            return true;
    return false;
}

// The themes an index.theme names on its "Inherits=" line.
std::vector<std::string> InheritedThemes(const std::string& index) {
    std::istringstream lines(index);
    std::vector<std::string> themes;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Inherits=", 0) != 0)
            continue;
        std::istringstream names(line.substr(9));
        for (std::string name; std::getline(names, name, ',');) {
            name.erase(0, name.find_first_not_of(" \t\r"));
            name.erase(name.find_last_not_of(" \t\r") + 1);
            if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
                themes.push_back(name);
        }
    }
    return themes;
}

// Without a desktop session (and always on the offscreen platform) Qt knows no icon theme.
void SetUpIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    const auto add = [&paths](const QString& path) {
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    };
    add(QDir::homePath() + QStringLiteral("/.icons"));
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        add(data + QStringLiteral("/icons"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& data : dataDirs.split(u':', Qt::SkipEmptyParts))
        add(data + QStringLiteral("/icons"));
    add(QStringLiteral("/usr/share/pixmaps"));
    const QString desktopTheme = QIcon::themeName();
    std::vector<std::string> candidates;
    for (const QString& path : paths)
        candidates.push_back(path.toStdString());
    paths.clear();
    for (const std::string& path :
         IconSearchPathsSafeToRead(candidates, {desktopTheme.toStdString(), "Adwaita", "hicolor"}))
        paths.append(QString::fromStdString(path));
    QIcon::setThemeSearchPaths(paths);

    if (desktopTheme.isEmpty() || desktopTheme == QStringLiteral("hicolor") ||
        !HasTheme(paths, desktopTheme))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

// Where a theme has no icon of a name (nor of its "-symbolic" form), the style's icon of the
// nearest kind stands in.
QIcon StyleIconFor(std::string_view name) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return {};
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    if (name.starts_with("folder") || name == "inode-directory")
        pixmap = QStyle::SP_DirIcon;
    else if (name == "user-home")
        pixmap = QStyle::SP_DirHomeIcon;
    else if (name == "computer")
        pixmap = QStyle::SP_ComputerIcon;
    else if (name.starts_with("user-trash"))
        pixmap = QStyle::SP_TrashIcon;
    else if (name.starts_with("drive-removable"))
        pixmap = QStyle::SP_DriveFDIcon;
    else if (name.starts_with("drive-optical") || name.starts_with("media-optical"))
        pixmap = QStyle::SP_DriveCDIcon;
    else if (name.starts_with("drive"))
        pixmap = QStyle::SP_DriveHDIcon;
    return application->style()->standardIcon(pixmap);
}

QIcon ThemeIcon(std::string_view name) {
    const QString themeName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QIcon icon = QIcon::fromTheme(themeName);
    if (icon.isNull())
        icon = QIcon::fromTheme(themeName + QStringLiteral("-symbolic"));
    if (icon.isNull())
        icon = StyleIconFor(name);
    return icon;
}

// An emblem the theme lacks is better left out than drawn as a file icon.
QIcon ThemeEmblem(const char* name) {
    const QString themeName = QString::fromLatin1(name);
    QIcon icon = QIcon::fromTheme(themeName);
    return icon.isNull() ? QIcon::fromTheme(themeName + QStringLiteral("-symbolic")) : icon;
}

// The two lists live as long as the process: views and the system's own code hold the handles,
// and their icons must not be freed after the application object. They stay reachable from here
// (not a leak).
struct SystemLists {
    HIMAGELIST small = nullptr;
    HIMAGELIST large = nullptr;
    std::unordered_map<std::string, int> byName;
    std::unordered_map<int, int> withLinkEmblem;
    int styleFileIcon = -1;
};

int AddToBoth(SystemLists& lists, const QIcon& icon) {
    const int index = ImageListAdd(lists.small, icon);
    ImageListAdd(lists.large, icon);
    return index;
}

SystemLists& Lists() {
    static SystemLists* lists = [] {
        PrepareIconTheme();
        auto* made = new SystemLists;
        made->small = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 64, 16);
        made->large = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 64, 16);
        const QIcon share(new EmblemIconEngine(QIcon(), ThemeEmblem("emblem-shared"),
                                               EmblemIconEngine::Corner::BottomLeft));
        const int shareIndex = AddToBoth(*made, share);
        ImageList_SetOverlayImage(made->small, shareIndex, ShareOverlayNumber);
        ImageList_SetOverlayImage(made->large, shareIndex, ShareOverlayNumber);
        return made;
    }();
    return *lists;
}

} // namespace

std::vector<std::string> IconSearchPathsSafeToRead(const std::vector<std::string>& paths,
                                                   std::vector<std::string> themes) {
    std::vector<bool> safe(paths.size(), true);
    std::set<std::string> seen;
    // Breadth first over the inheritance, each theme once: a theme may name itself.
    for (size_t next = 0; next < themes.size() && next < 64; ++next) {
        const std::string theme = themes[next];
        if (theme.empty() || !seen.insert(theme).second)
            continue;
        for (size_t index = 0; index < paths.size(); ++index) {
            const std::string folder = paths[index] + "/" + theme;
            if (!AbsentOrRegularFile(folder + "/index.theme") ||
                !AbsentOrRegularFile(folder + "/icon-theme.cache")) {
                safe[index] = false;
                continue;
            }
            for (std::string& inherited : InheritedThemes(ReadSmallFile(folder + "/index.theme")))
                themes.push_back(std::move(inherited));
        }
    }
    std::vector<std::string> kept;
    for (size_t index = 0; index < paths.size(); ++index)
        if (safe[index])
            kept.push_back(paths[index]);
    return kept;
}

void PrepareIconTheme() {
    static const bool prepared = [] {
        SetUpIconTheme();
        return true;
    }();
    (void)prepared;
}

HIMAGELIST SystemImageList(bool small) {
    return small ? Lists().small : Lists().large;
}

int SystemIconIndex(const char* themeIconName) {
    if (!themeIconName || !*themeIconName)
        return -1;
    SystemLists& lists = Lists();
    const auto found = lists.byName.find(themeIconName);
    if (found != lists.byName.end())
        return found->second;
    // The icon is looked up in the theme now, but drawn only when a view first shows it.
    const int index = AddToBoth(lists, ThemeIcon(themeIconName));
    lists.byName.emplace(themeIconName, index);
    return index;
}

int SystemIconIndexWithLinkEmblem(int index) {
    SystemLists& lists = Lists();
    if (index < 0 || index >= ImageList_GetImageCount(lists.small))
        return index;
    const auto found = lists.withLinkEmblem.find(index);
    if (found != lists.withLinkEmblem.end())
        return found->second;
    const QIcon linked(new EmblemIconEngine(ImageListIcon(lists.small, index),
                                            ThemeEmblem("emblem-symbolic-link"),
                                            EmblemIconEngine::Corner::BottomRight));
    const int linkedIndex = AddToBoth(lists, linked);
    lists.withLinkEmblem.emplace(index, linkedIndex);
    return linkedIndex;
}

int SystemStyleFileIconIndex() {
    SystemLists& lists = Lists();
    if (lists.styleFileIcon < 0)
        lists.styleFileIcon = AddToBoth(lists, StyleIconFor("text-x-generic"));
    return lists.styleFileIcon;
}
