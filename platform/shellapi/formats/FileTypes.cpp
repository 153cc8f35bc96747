#include "platform/shellapi/formats/FileTypes.h"

#include <QIcon>
#include <QMimeDatabase>

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/formats/FileNameGlobs.h"
#include "platform/shellapi/formats/FormatSupport.h"
#include "platform/shellapi/formats/SystemImageLists.h"
#include "platform/win/LanguageTables.h"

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
    // The suffixes looked up last and their types, each packed into two words: the names of a
    // folder mostly share a handful of suffixes, and comparing two words costs less than hashing
    // the suffix. Entries are exactly what bySuffix holds (types are never removed or changed);
    // suffixes too long to pack take the map.
    struct RecentSuffix {
        std::uint64_t low = 0;
        std::uint64_t high = 0; // the bytes past the eighth, and the length in the top byte
        FileType* type = nullptr;
    };
    static constexpr size_t recentCount = 16;
    std::array<RecentSuffix, recentCount> recent;
    size_t recentUsed = 0;
    size_t recentNext = 0;
};

// The longest suffix that packs: the top byte of the second word holds the length.
constexpr size_t packedSuffixLimit = 15;

void PackSuffix(std::string_view suffix, std::uint64_t* low, std::uint64_t* high) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, suffix.data(), suffix.size());
    bytes[15] = static_cast<unsigned char>(suffix.size());
    std::memcpy(low, bytes, 8);
    std::memcpy(high, bytes + 8, 8);
}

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
    const bool bySuffix = FileNameGlobs::Instance().SuffixKey(fileName, &suffix);
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    const bool packed = bySuffix && suffix.size() <= packedSuffixLimit;
    if (packed) {
        PackSuffix(suffix, &low, &high);
        for (size_t at = 0; at < cache.recentUsed; ++at) {
            const FileTypeCache::RecentSuffix& entry = cache.recent[at];
            if (entry.low == low && entry.high == high)
                return *entry.type;
        }
    }
    StringMap<FileType*>& map = bySuffix ? cache.bySuffix : cache.byExactName;
    const std::string_view key = bySuffix ? suffix : fileName;
    FileType* type = nullptr;
    if (const auto found = map.find(key); found != map.end()) {
        type = found->second;
    } else {
        type = &TypeOfMime(MimeTypeOfName(fileName), {});
        if (bySuffix || map.size() < ExactNameLimit)
            map.emplace(std::string(key), type);
    }
    if (packed) {
        cache.recent[cache.recentNext] = {low, high, type};
        cache.recentNext = (cache.recentNext + 1) % FileTypeCache::recentCount;
        if (cache.recentUsed < FileTypeCache::recentCount)
            ++cache.recentUsed;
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

// The MIME data's untranslated comment for folders, which Qt answers for languages that have no
// translation (and for English ones, whose translations say the same); those show "Folder".
std::u16string FolderTypeNameOfMimeData() {
    const QMimeType mime = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"));
    const QString comment = mime.isValid() ? mime.comment() : QString();
    if (comment.isEmpty() || comment == mime.name() ||
        comment.compare(QLatin1String("folder"), Qt::CaseInsensitive) == 0)
        return TranslateText(u"Folder");
    return WideOf(comment);
}

} // namespace

const std::u16string& FolderTypeName() {
    // Made once, like every type name: names stay in the language of their first look-up.
    static const std::u16string* name = new std::u16string(FolderTypeNameOfMimeData());
    return *name;
}

std::u16string FolderTypeNameUncached() {
    return FolderTypeNameOfMimeData();
}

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
