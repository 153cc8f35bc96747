#include "platform/shellapi/formats/NameCollation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/NamespaceTestHooks.h"
#include "platform/shellapi/formats/NameSortKey.h"

namespace {

// ICU's sort keys use 0 to end a key and 1 to end a level; no weight is below 3.
constexpr char levelEnd = '\x01';
constexpr char pieceEnd = '\x02';

// What one thread needs to build keys: its copy of the collator and the buffers of a key.
struct KeyBuilder {
    const NameCollation* owner = nullptr;
    UCollator* collator = nullptr;
    std::u16string text;
    std::vector<std::uint8_t> pieceKey = std::vector<std::uint8_t>(256);
    std::vector<std::string> levels;

    KeyBuilder() = default;
    KeyBuilder(const KeyBuilder&) = delete;
    KeyBuilder& operator=(const KeyBuilder&) = delete;
    ~KeyBuilder() {
        if (collator)
            ucol_close(collator);
    }
};

thread_local KeyBuilder builder;

// ICU's key of text[from, end), without its closing zero, in builder.pieceKey; false on failure.
bool PieceKey(size_t from, size_t end, size_t* keyLength) {
    const auto* text = reinterpret_cast<const UChar*>(builder.text.data() + from);
    const auto length = static_cast<int32_t>(end - from);
    for (;;) {
        const int32_t needed =
            ucol_getSortKey(builder.collator, text, length, builder.pieceKey.data(),
                            static_cast<int32_t>(builder.pieceKey.size()));
        if (needed <= 0)
            return false;
        if (static_cast<size_t>(needed) <= builder.pieceKey.size()) {
            *keyLength = static_cast<size_t>(needed) - 1;
            return true;
        }
        builder.pieceKey.resize(static_cast<size_t>(needed));
    }
}

} // namespace

UCollator* NameCollation::ThreadCollator() const {
    if (builder.owner != this) {
        if (builder.collator)
            ucol_close(builder.collator);
        UErrorCode status = U_ZERO_ERROR;
        builder.collator = ucol_clone(collator, &status);
        if (U_FAILURE(status)) {
            if (builder.collator)
                ucol_close(builder.collator);
            builder.collator = nullptr;
        }
        builder.owner = builder.collator ? this : nullptr;
    }
    return builder.collator;
}

NameCollation* NameCollation::Open(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return new NameCollation(collator);
}

NameCollation::NameCollation(UCollator* collator) : collator(collator) {}

NameCollation::~NameCollation() {
    ucol_close(collator);
}

bool NameCollation::AppendKey(std::string_view name, std::string* key) const {
    if (name.find('\0') != std::string_view::npos || !ThreadCollator())
        return false;
    builder.text.clear();
    AppendWideFromFileName(&builder.text, name);
    const std::u16string& text = builder.text;
    std::vector<std::string>& levels = builder.levels;
    for (std::string& level : levels)
        level.clear();
    size_t levelCount = 0;
    // Each level holds that level of every piece between dots, in order, each piece after the
    // first behind a byte below every weight: a dot sorts first on every level.
    for (size_t from = 0, piece = 0;; ++piece) {
        size_t end = text.find(u'.', from);
        if (end == std::u16string::npos)
            end = text.size();
        size_t length;
        if (!PieceKey(from, end, &length))
            return false;
        size_t level = 0;
        if (levels.empty())
            levels.emplace_back();
        if (piece > 0)
            levels[0].push_back(pieceEnd);
        for (size_t at = 0; at < length; ++at) {
            const char byte = static_cast<char>(builder.pieceKey[at]);
            if (byte != levelEnd) {
                levels[level].push_back(byte);
                continue;
            }
            if (++level == levels.size())
                levels.emplace_back();
            if (piece > 0)
                levels[level].push_back(pieceEnd);
        }
        levelCount = std::max(levelCount, level + 1);
        if (end == text.size())
            break;
        from = end + 1;
    }
    for (size_t level = 0; level < levelCount; ++level) {
        if (level > 0)
            key->push_back(levelEnd);
        key->append(levels[level]);
    }
    key->push_back('\0');
    key->append(name);
    return true;
}

bool NameCollation::Compare(std::string_view first, std::string_view second, int* result) const {
    thread_local std::string firstKey;
    thread_local std::string secondKey;
    firstKey.clear();
    secondKey.clear();
    if (!AppendKey(first, &firstKey) || !AppendKey(second, &secondKey))
        return false;
    *result = CompareNameSortKeys(firstKey, secondKey);
    return true;
}

namespace {

std::mutex choiceLock;
std::atomic<const NameCollation*> activeCollation{nullptr};

// The collation named by the environment, as the C library reads LC_COLLATE.
std::string EnvironmentCollationLocale() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}

// The ICU id of a POSIX locale name ("de_DE.UTF-8@euro" is "de_DE"); empty for C and POSIX.
std::string IcuLocaleOf(const std::string& posix) {
    const std::string language = posix.substr(0, posix.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX")
        return {};
    return language;
}

} // namespace

void NameCollation::Choose(const std::string& locale) {
    // Every collation opened stays until the process ends: a thread may still build a key in it.
    static std::map<std::string, std::unique_ptr<NameCollation>> opened;
    const std::lock_guard<std::mutex> hold(choiceLock);
    const NameCollation* chosen = nullptr;
    if (!locale.empty()) {
        auto found = opened.find(locale);
        if (found == opened.end())
            found = opened.emplace(locale, std::unique_ptr<NameCollation>(Open(locale))).first;
        chosen = found->second.get();
    }
    activeCollation.store(chosen, std::memory_order_release);
}

const NameCollation* NameCollation::Active() {
    static const bool chosen = (Choose(IcuLocaleOf(EnvironmentCollationLocale())), true);
    (void)chosen;
    return activeCollation.load(std::memory_order_acquire);
}

void SetNameCollationLocale(const std::string& locale) {
    NameCollation::Active();
    NameCollation::Choose(IcuLocaleOf(locale.empty() ? EnvironmentCollationLocale() : locale));
}
