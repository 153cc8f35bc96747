#include "platform/shellapi/FileTypes.h"

#include <QIcon>
#include <QMimeDatabase>

#include <unordered_map>

#include "platform/shellapi/FileNameGlobs.h"
#include "platform/shellapi/FileNameText.h"
#include "platform/shellapi/FormatSupport.h"
#include "platform/shellapi/SystemImageLists.h"

namespace {

struct FileType {
    std::string mimeName;
    std::u16string name;
    int iconIndex = -1;
    bool iconKnown = false;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

// Names matched by whole-name patterns ("README*", "*~") are remembered up to this many; beyond
// it they are looked up each time, so that a folder of many such names cannot grow the cache
// without bound.
constexpr size_t ExactNameLimit = 4096;

// The shell's calls come from the user-interface thread only; nothing here is locked. The maps
// are node-based, so the names handed out keep their addresses. Kept to the end of the process.
struct FileTypeCache {
    StringMap<FileType> byMimeName;
    StringMap<FileType*> byRequestedMime; // the names callers use, aliases included
    StringMap<FileType*> bySuffix;
    StringMap<FileType*> byExactName;
    // The last suffix looked up and its type: the names of a folder mostly share a few suffixes,
    // and comparing a few bytes costs less than hashing them. Types are never removed.
    std::string lastSuffix;
    FileType* lastSuffixType = nullptr;
};

FileTypeCache& Cache() {
    static FileTypeCache* cache = new FileTypeCache;
    return *cache;
}

QMimeType MimeTypeOfName(std::string_view fileName) {
    const std::u16string wide = WideFromFileName(fileName);
    return QMimeDatabase().mimeTypeForFile(
        QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())),
        QMimeDatabase::MatchExtension);
}

std::u16string WideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

FileType& TypeOfMime(const QMimeType& mime, std::string_view requestedName) {
    StringMap<FileType>& types = Cache().byMimeName;
    const std::string key = mime.isValid() ? mime.name().toStdString() : std::string(requestedName);
    auto found = types.find(key);
    if (found == types.end()) {
        FileType type{key, mime.isValid() ? WideOf(mime.comment()) : std::u16string(), -1, false};
        found = types.emplace(key, std::move(type)).first;
    }
    return found->second;
}

FileType& TypeOfFileName(std::string_view fileName) {
    FileTypeCache& cache = Cache();
    std::string_view suffix;
    StringMap<FileType*>& map =
        FileNameGlobs::Instance().SuffixKey(fileName, &suffix) ? cache.bySuffix : cache.byExactName;
    const bool bySuffix = &map == &cache.bySuffix;
    if (bySuffix && cache.lastSuffixType && suffix == cache.lastSuffix)
        return *cache.lastSuffixType;
    const std::string_view key = bySuffix ? suffix : fileName;
    FileType* type = nullptr;
    if (const auto found = map.find(key); found != map.end()) {
        type = found->second;
    } else {
        type = &TypeOfMime(MimeTypeOfName(fileName), {});
        if (bySuffix || map.size() < ExactNameLimit)
            map.emplace(std::string(key), type);
    }
    if (bySuffix) {
        cache.lastSuffix.assign(suffix);
        cache.lastSuffixType = type;
    }
    return *type;
}

FileType& TypeOfMimeName(std::string_view mimeType) {
    StringMap<FileType*>& requested = Cache().byRequestedMime;
    if (const auto found = requested.find(mimeType); found != requested.end())
        return *found->second;
    const QMimeType mime = QMimeDatabase().mimeTypeForName(
        QString::fromUtf8(mimeType.data(), static_cast<qsizetype>(mimeType.size())));
    FileType& type = TypeOfMime(mime, mimeType);
    requested.emplace(std::string(mimeType), &type);
    return type;
}

// The type's own icon, else its generic one ("image-x-generic"), else the style's file icon.
int IconIndexOf(FileType& type) {
    if (type.iconKnown)
        return type.iconIndex;
    PrepareIconTheme();
    const QMimeType mime = QMimeDatabase().mimeTypeForName(QString::fromStdString(type.mimeName));
    int index = -1;
    if (mime.isValid()) {
        for (const QString& iconName : {mime.iconName(), mime.genericIconName()}) {
            if (!iconName.isEmpty() && !QIcon::fromTheme(iconName).isNull()) {
                index = SystemIconIndex(iconName.toUtf8().constData());
                break;
            }
        }
    }
    if (index < 0)
        index = SystemStyleFileIconIndex();
    type.iconIndex = index;
    type.iconKnown = true;
    return index;
}

} // namespace

const std::u16string& FileTypeName(std::string_view fileName) {
    return TypeOfFileName(fileName).name;
}

int FileTypeIconIndex(std::string_view fileName) {
    return IconIndexOf(TypeOfFileName(fileName));
}

const std::u16string& FileTypeNameAndIconIndex(std::string_view fileName, int* iconIndex) {
    FileType& type = TypeOfFileName(fileName);
    *iconIndex = IconIndexOf(type);
    return type.name;
}

// Names that are no MIME type have an empty type name and the style's file icon.
const std::u16string& MimeTypeName(std::string_view mimeType) {
    return TypeOfMimeName(mimeType).name;
}

int MimeTypeIconIndex(std::string_view mimeType) {
    return IconIndexOf(TypeOfMimeName(mimeType));
}

std::u16string FileTypeNameUncached(std::string_view fileName) {
    const QMimeType mime = MimeTypeOfName(fileName);
    return mime.isValid() ? WideOf(mime.comment()) : std::u16string();
}

bool FileTypeSuffixKey(std::string_view fileName, std::string_view* key) {
    return FileNameGlobs::Instance().SuffixKey(fileName, key);
}
