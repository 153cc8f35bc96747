#include "platform/shellapi/formats/NameCollation.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/NamespaceTestHooks.h"
#include "platform/shellapi/formats/NameSortKey.h"
#include "platform/shellapi/formats/NaturalOrder.h"

// Collation elements are ICU's 32-bit form: primary weight in the upper 16 bits, secondary in the
// next 8, tertiary in the lowest 8 with the case in its top two bits (0 lower, 1 mixed, 2 upper).
// A longer primary goes on in a continuation element, whose lowest 8 bits are 0xC0 plus the rest
// of the tertiary.
struct NameCollation::Tables {
    // The elements of ASCII code point c: asciiElements[asciiStart[c] .. asciiStart[c + 1]).
    std::uint16_t asciiStart[129] = {};
    std::vector<std::uint32_t> asciiElements;
    // The weights of the ASCII code points that have one element of a primary weight that counts
    // (most): a stretch of plain ones, the most common text in names, writes only its primary
    // weights.
    struct AsciiWeights {
        std::uint8_t primaryLength = 0; // 0: not such a code point
        char primary[2] = {};
        std::uint8_t secondary = 0;
        std::uint8_t tertiary = 0;
        // Common secondary and tertiary weights, and no contraction begins with it: a lowercase
        // letter or a mark in most languages, which only writes its primary weight.
        bool plain = false;
    };
    AsciiWeights asciiWeights[128];
    // The code points that begin a contraction (or a context of a following one) and the first
    // two code points of each such contraction.
    std::vector<std::uint64_t> bmpStarts = std::vector<std::uint64_t>(0x10000 / 64);
    std::unordered_set<char32_t> supplementaryStarts;
    std::unordered_set<std::uint64_t> contractionPairs;
    std::string digitMarker; // the primary weight of "0": where numbers go among the letters
    unsigned commonSecondary = 0;
    unsigned commonTertiary = 0;
    // Where the locale puts scripts in another order (Cyrillic first in Russian, Kana and Han
    // first in Japanese), the lead byte of each primary weight after that reordering, by the
    // weight's upper 16 bits (0: not seen, then by its lead byte alone); the collation elements
    // ICU hands out are not reordered. Empty where the locale keeps the common order.
    std::vector<std::uint8_t> reorderedLead;
    std::uint8_t reorderedLeadByte[256] = {};
    // Where spaces and punctuation are ignorable (Thai), the largest primary weight that is.
    std::uint32_t variableTop = 0;
    bool backwardSecondary = false;          // accents compared from the end (Canadian French)
    UColAttributeValue caseFirst = UCOL_OFF; // off: the case bits do not count

    bool StartsContraction(char32_t code) const {
        if (code < 0x10000)
            return (bmpStarts[code / 64] >> (code % 64)) & 1;
        return supplementaryStarts.count(code) != 0;
    }
    // Whether `code` after `previous` may take part in a contraction with it: a listed pair, or
    // a combining mark, which a contraction of a letter and a mark reaches past other marks.
    bool MayContract(char32_t previous, char32_t code) const {
        if (!StartsContraction(previous))
            return false;
        return contractionPairs.count((std::uint64_t{previous} << 32) | code) != 0 ||
               (code >= 0x80 && u_getCombiningClass(static_cast<UChar32>(code)) != 0);
    }
    unsigned Lead(std::uint32_t element) const {
        const unsigned lead = element >> 24;
        if (reorderedLead.empty() || (element & 0xC0) == 0xC0 || lead == 0)
            return lead;
        if (const unsigned mapped = reorderedLead[element >> 16])
            return mapped;
        return reorderedLeadByte[lead];
    }
    unsigned Tertiary(std::uint32_t element) const {
        const unsigned tertiary = element & 0xFF;
        if ((element & 0xC0) == 0xC0 || caseFirst == UCOL_OFF || tertiary == 0)
            return tertiary & 0x3F;
        if (caseFirst == UCOL_UPPER_FIRST)
            return ((2 - (tertiary >> 6)) << 6) | (tertiary & 0x3F);
        return tertiary;
    }
    // Whether no weight of the level sorts below its common weight, so that common weights at
    // its end can be left out. Upper-first puts uppercase below the common lowercase.
    bool TertiaryCommonIsLowest() const { return caseFirst != UCOL_UPPER_FIRST; }
};

namespace {

void AppendUtf16(std::u16string* text, char32_t code) {
    if (code < 0x10000) {
        text->push_back(static_cast<char16_t>(code));
    } else {
        text->push_back(static_cast<char16_t>(U16_LEAD(code)));
        text->push_back(static_cast<char16_t>(U16_TRAIL(code)));
    }
}

// Appends the collation elements of `text` to `elements`.
void AppendElements(UCollationElements* iterator, const std::u16string& text,
                    std::vector<std::uint32_t>* elements) {
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(iterator, text.data(), static_cast<int32_t>(text.size()), &status);
    while (U_SUCCESS(status)) {
        const int32_t element = ucol_next(iterator, &status);
        if (element == UCOL_NULLORDER || U_FAILURE(status))
            break;
        if (element != 0)
            elements->push_back(static_cast<std::uint32_t>(element));
    }
}

// A key's three levels while it is built: primary weights go straight into the key, the others
// wait behind it. A common weight is counted, not written, until another weight follows it on
// its level: common weights at a level's end order nothing, so that a name of lowercase letters
// writes no secondary or tertiary weight at all.
struct Levels {
    std::string* primary = nullptr;
    std::string secondary;
    std::string tertiary;
    size_t commonSecondaries = 0;
    size_t commonTertiaries = 0;

    bool skipping = false; // behind an ignorable space or mark, with the marks that follow it

    struct Mark {
        size_t primary, secondary, tertiary, commonSecondaries, commonTertiaries;
        bool skipping;
    };
    Mark Here() const {
        return {primary->size(),   secondary.size(), tertiary.size(),
                commonSecondaries, commonTertiaries, skipping};
    }
    void BackTo(const Mark& mark) {
        primary->resize(mark.primary);
        secondary.resize(mark.secondary);
        tertiary.resize(mark.tertiary);
        commonSecondaries = mark.commonSecondaries;
        commonTertiaries = mark.commonTertiaries;
        skipping = mark.skipping;
    }
};

void PutWeight(std::string* level, size_t* commons, unsigned weight, unsigned common) {
    if (weight == 0)
        return;
    if (weight == common) {
        ++*commons;
        return;
    }
    if (*commons) {
        level->append(*commons, static_cast<char>(common));
        *commons = 0;
    }
    level->push_back(static_cast<char>(weight));
}

// What each thread keeps for building keys in one collation: its element iterator, the elements
// of the code points it met (BMP only), and the buffers of a key's levels.
struct ThreadCache {
    const NameCollation* owner = nullptr;
    UCollationElements* iterator = nullptr;
    // Per BMP code point: 1 + the offset in `cached` of its element count, followed by the
    // elements; 0 while not looked up.
    std::vector<std::uint32_t> bmpEntry;
    std::vector<std::uint32_t> cached;
    std::vector<std::uint32_t> scratch;
    std::u16string text;
    std::string digits;
    Levels levels;

    ThreadCache() = default;
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
    ~ThreadCache() {
        if (iterator)
            ucol_closeElements(iterator);
    }
};

constexpr size_t largestKeyedRun = 0x1FFFFF - 1;

// ICU tells the reordering only through sort keys: the lead byte of a code point's sort key is
// its first primary weight's lead byte, reordered. One code point of every primary weight that
// begins some BMP code point's elements stands for all code points with that weight's top.
void FindReorderedLeads(UCollator* collator, UCollationElements* iterator,
                        NameCollation::Tables* tables) {
    std::vector<char16_t> standIn(0x10000, 0);
    std::u16string text;
    std::vector<std::uint32_t> elements;
    for (char32_t code = 1; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        text.assign(1, static_cast<char16_t>(code));
        elements.clear();
        AppendElements(iterator, text, &elements);
        if (!elements.empty() && (elements[0] >> 16) != 0 && !standIn[elements[0] >> 16])
            standIn[elements[0] >> 16] = static_cast<char16_t>(code);
    }
    tables->reorderedLead.assign(0x10000, 0);
    for (unsigned lead = 0; lead < 256; ++lead)
        tables->reorderedLeadByte[lead] = static_cast<std::uint8_t>(lead);
    bool leadSeen[256] = {};
    for (size_t top = 0; top < standIn.size(); ++top) {
        if (!standIn[top])
            continue;
        uint8_t key[8];
        if (ucol_getSortKey(collator, reinterpret_cast<const UChar*>(&standIn[top]), 1, key,
                            sizeof key) == 0)
            continue;
        tables->reorderedLead[top] = key[0];
        if (!leadSeen[top >> 8]) {
            leadSeen[top >> 8] = true;
            tables->reorderedLeadByte[top >> 8] = key[0];
        }
    }
}

} // namespace

namespace {

void ReadAsciiWeights(UCollationElements* iterator, NameCollation::Tables* tables) {
    std::u16string text;
    for (char32_t code = 0; code < 0x80; ++code) {
        text.assign(1, static_cast<char16_t>(code));
        AppendElements(iterator, text, &tables->asciiElements);
        tables->asciiStart[code + 1] = static_cast<std::uint16_t>(tables->asciiElements.size());
    }
    const auto primaryBytes = [&](std::uint32_t element, std::string* out) {
        for (const unsigned byte : {tables->Lead(element), (element >> 16) & 0xFF})
            if (byte)
                out->push_back(static_cast<char>(byte));
    };
    const std::uint32_t letter = tables->asciiElements[tables->asciiStart['a']];
    tables->commonSecondary = (letter >> 8) & 0xFF;
    tables->commonTertiary = tables->Tertiary(letter);
    for (size_t at = tables->asciiStart['0']; at < tables->asciiStart['0' + 1]; ++at)
        primaryBytes(tables->asciiElements[at], &tables->digitMarker);
    for (char32_t code = 0; code < 0x80; ++code) {
        if (tables->asciiStart[code + 1] - tables->asciiStart[code] != 1)
            continue;
        const std::uint32_t element = tables->asciiElements[tables->asciiStart[code]];
        const std::uint32_t primary = element & 0xFFFF0000;
        if ((element & 0xC0) == 0xC0 || primary == 0 ||
            (tables->variableTop && primary <= tables->variableTop))
            continue;
        std::string bytes;
        primaryBytes(element, &bytes);
        NameCollation::Tables::AsciiWeights& weights = tables->asciiWeights[code];
        weights.primaryLength = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), weights.primary);
        weights.secondary = static_cast<std::uint8_t>((element >> 8) & 0xFF);
        weights.tertiary = static_cast<std::uint8_t>(tables->Tertiary(element));
        weights.plain =
            !(code >= '0' && code <= '9') && weights.secondary == tables->commonSecondary &&
            weights.tertiary == tables->commonTertiary && !tables->StartsContraction(code);
    }
}

void ReadContractions(UCollator* collator, NameCollation::Tables* tables, UErrorCode* status) {
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, status);
    UChar item[256];
    for (int32_t index = 0, count = uset_getItemCount(contractions);
         U_SUCCESS(*status) && index < count; ++index) {
        UChar32 first;
        UChar32 last;
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length =
            uset_getItem(contractions, index, &first, &last, item, 256, &itemStatus);
        if (U_FAILURE(itemStatus) || length < 2)
            continue; // a range of single code points
        int32_t at = 0;
        UChar32 start;
        UChar32 next;
        U16_NEXT(item, at, length, start);
        if (at >= length)
            continue;
        U16_NEXT(item, at, length, next);
        if (start < 0x10000)
            tables->bmpStarts[start / 64] |= std::uint64_t{1} << (start % 64);
        else
            tables->supplementaryStarts.insert(static_cast<char32_t>(start));
        tables->contractionPairs.insert((std::uint64_t(start) << 32) |
                                        static_cast<std::uint32_t>(next));
    }
    uset_close(contractions);
}

} // namespace

NameCollation* NameCollation::Open(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status))
        return nullptr;
    auto tables = std::make_unique<Tables>();
    tables->backwardSecondary =
        ucol_getAttribute(collator, UCOL_FRENCH_COLLATION, &status) == UCOL_ON;
    tables->caseFirst = ucol_getAttribute(collator, UCOL_CASE_FIRST, &status);
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_SHIFTED)
        tables->variableTop = ucol_getVariableTop(collator, &status);
    UCollationElements* iterator = ucol_openElements(collator, nullptr, 0, &status);
    ReadContractions(collator, tables.get(), &status);
    if (U_SUCCESS(status)) {
        // A preflight: the count of reorder codes, with an overflow when there are some.
        UErrorCode reorderStatus = U_ZERO_ERROR;
        if (ucol_getReorderCodes(collator, nullptr, 0, &reorderStatus) > 0)
            FindReorderedLeads(collator, iterator, tables.get());
        ReadAsciiWeights(iterator, tables.get());
    }
    if (iterator)
        ucol_closeElements(iterator);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return new NameCollation(collator, std::move(tables));
}

NameCollation::NameCollation(UCollator* collator, std::unique_ptr<Tables> tables)
    : collator(collator), tables(std::move(tables)) {}

NameCollation::~NameCollation() {
    ucol_close(collator);
}

bool NameCollation::AppendKey(std::string_view name, std::string* key) const {
    thread_local ThreadCache cache;
    if (cache.owner != this) {
        if (cache.iterator)
            ucol_closeElements(cache.iterator);
        UErrorCode status = U_ZERO_ERROR;
        cache.iterator = ucol_openElements(collator, nullptr, 0, &status);
        if (U_FAILURE(status)) {
            cache.iterator = nullptr;
            cache.owner = nullptr;
            return false;
        }
        cache.owner = this;
        cache.bmpEntry.clear();
        cache.cached.clear();
    }
    const Tables& table = *tables;
    const size_t start = key->size();
    Levels& levels = cache.levels;
    levels.primary = key;
    levels.secondary.clear();
    levels.tertiary.clear();
    levels.commonSecondaries = 0;
    levels.commonTertiaries = 0;
    levels.skipping = false;
    const auto put = [&](std::uint32_t element) {
        if (table.variableTop) {
            // Ignorable spaces and punctuation, and the marks and continuations that belong to
            // them, leave no weight on these levels.
            const std::uint32_t primary = element & 0xFFFF0000;
            if ((element & 0xC0) == 0xC0 || primary == 0) {
                if (levels.skipping)
                    return;
            } else {
                levels.skipping = primary <= table.variableTop;
                if (levels.skipping)
                    return;
            }
        }
        if (const unsigned high = table.Lead(element))
            key->push_back(static_cast<char>(high));
        if (const unsigned low = (element >> 16) & 0xFF)
            key->push_back(static_cast<char>(low));
        PutWeight(&levels.secondary, &levels.commonSecondaries, (element >> 8) & 0xFF,
                  table.commonSecondary);
        PutWeight(&levels.tertiary, &levels.commonTertiaries, table.Tertiary(element),
                  table.commonTertiary);
    };
    const auto putCode = [&](char32_t code) {
        if (code >= 0x10000) {
            cache.text.clear();
            AppendUtf16(&cache.text, code);
            cache.scratch.clear();
            AppendElements(cache.iterator, cache.text, &cache.scratch);
            for (const std::uint32_t element : cache.scratch)
                put(element);
            return;
        }
        if (cache.bmpEntry.empty())
            cache.bmpEntry.assign(0x10000, 0);
        std::uint32_t entry = cache.bmpEntry[code];
        if (entry == 0) {
            cache.text.assign(1, static_cast<char16_t>(code));
            cache.scratch.clear();
            AppendElements(cache.iterator, cache.text, &cache.scratch);
            entry = static_cast<std::uint32_t>(cache.cached.size()) + 1;
            cache.cached.push_back(static_cast<std::uint32_t>(cache.scratch.size()));
            cache.cached.insert(cache.cached.end(), cache.scratch.begin(), cache.scratch.end());
            cache.bmpEntry[code] = entry;
        }
        const std::uint32_t count = cache.cached[entry - 1];
        const std::uint32_t* elements = cache.cached.data() + entry;
        for (std::uint32_t k = 0; k < count; ++k)
            put(elements[k]);
    };
    // The decimal digit value at `at`, or -1; `length` is the code point's length.
    const auto digitAt = [&](size_t at, size_t* length) -> int {
        const auto byte = static_cast<unsigned char>(name[at]);
        *length = 1;
        if (byte < 0x80)
            return byte >= '0' && byte <= '9' ? byte - '0' : -1;
        const char32_t code = DecodeFileNameAt(name, at, length);
        if (u_charType(static_cast<UChar32>(code)) != U_DECIMAL_DIGIT_NUMBER)
            return -1;
        return u_charDigitValue(static_cast<UChar32>(code));
    };
    const auto fail = [&] {
        key->resize(start);
        return false;
    };

    const size_t size = name.size();
    for (size_t at = 0; at < size;) {
        size_t length;
        if (digitAt(at, &length) >= 0) {
            // A number: its significant digits' count, then the digits, so that a longer number
            // is the larger one whatever its digits' script.
            cache.digits.clear();
            for (int value; at < size && (value = digitAt(at, &length)) >= 0; at += length)
                if (value != 0 || !cache.digits.empty())
                    cache.digits.push_back(static_cast<char>('0' + value));
            if (cache.digits.size() > largestKeyedRun)
                return fail();
            key->append(table.digitMarker);
            char count[4];
            const char* const countEnd =
                PutOrderedNumber(count, static_cast<char32_t>(cache.digits.size() + 1));
            key->append(count, static_cast<size_t>(countEnd - count));
            key->append(cache.digits);
            levels.skipping = false;
            continue;
        }
        // A text run: up to the next digit. Each code point's own elements, unless two of them
        // may contract; then the whole run goes through the collator.
        const Levels::Mark runStart = levels.Here();
        const size_t runFrom = at;
        bool contracts = false;
        char32_t previous = 0;
        while (at < size) {
            const auto byte = static_cast<unsigned char>(name[at]);
            if (byte < 0x80 && table.asciiWeights[byte].plain &&
                !(previous && table.StartsContraction(previous))) {
                // A stretch of plain ASCII: primary weights only, common weights counted.
                const size_t from = at;
                do {
                    const Tables::AsciiWeights& weights =
                        table.asciiWeights[static_cast<unsigned char>(name[at])];
                    key->push_back(weights.primary[0]);
                    if (weights.primaryLength == 2)
                        key->push_back(weights.primary[1]);
                    ++at;
                } while (at < size && static_cast<unsigned char>(name[at]) < 0x80 &&
                         table.asciiWeights[static_cast<unsigned char>(name[at])].plain);
                levels.commonSecondaries += at - from;
                levels.commonTertiaries += at - from;
                levels.skipping = false;
                previous = static_cast<unsigned char>(name[at - 1]);
                continue;
            }
            char32_t code;
            if (byte < 0x80) {
                if (byte >= '0' && byte <= '9')
                    break;
                if (byte == 0)
                    return fail();
                code = byte;
                length = 1;
                for (size_t k = table.asciiStart[byte]; k < table.asciiStart[byte + 1]; ++k)
                    put(table.asciiElements[k]);
            } else {
                code = DecodeFileNameAt(name, at, &length);
                if (u_charType(static_cast<UChar32>(code)) == U_DECIMAL_DIGIT_NUMBER)
                    break;
                putCode(code);
            }
            if (previous && !contracts && table.MayContract(previous, code))
                contracts = true;
            previous = code;
            at += length;
        }
        if (contracts) {
            levels.BackTo(runStart);
            cache.text.clear();
            for (size_t k = runFrom, codeLength; k < at; k += codeLength)
                AppendUtf16(&cache.text, DecodeFileNameAt(name, k, &codeLength));
            cache.scratch.clear();
            AppendElements(cache.iterator, cache.text, &cache.scratch);
            for (const std::uint32_t element : cache.scratch)
                put(element);
        }
    }
    if (table.backwardSecondary) {
        levels.secondary.append(levels.commonSecondaries, static_cast<char>(table.commonSecondary));
        std::reverse(levels.secondary.begin(), levels.secondary.end());
        while (!levels.secondary.empty() &&
               static_cast<unsigned char>(levels.secondary.back()) == table.commonSecondary)
            levels.secondary.pop_back();
    }
    if (!table.TertiaryCommonIsLowest())
        levels.tertiary.append(levels.commonTertiaries, static_cast<char>(table.commonTertiary));
    key->push_back('\0');
    key->append(levels.secondary);
    key->push_back('\0');
    key->append(levels.tertiary);
    key->push_back('\0');
    key->append(name);
    levels.primary = nullptr;
    return true;
}

// Siblings share a stem, and the keys of a shared stretch of plain ASCII are the same primary
// bytes and as many common weights on both sides: the keys of what follows order the names as
// the whole keys do. The stretch ends before any code point that is not plain, so no number,
// contraction or ignorable run reaches into it.
bool NameCollation::Compare(std::string_view first, std::string_view second, int* result) const {
    const size_t limit = std::min(first.size(), second.size());
    size_t shared = 0;
    while (shared < limit && first[shared] == second[shared])
        ++shared;
    while (shared > 0) {
        const auto byte = static_cast<unsigned char>(first[shared - 1]);
        if (byte < 0x80 && tables->asciiWeights[byte].plain)
            break;
        --shared;
    }
    if (std::memchr(first.data(), 0, shared))
        shared = 0; // a name with a NUL byte has no key
    thread_local std::string firstKey;
    thread_local std::string secondKey;
    firstKey.clear();
    secondKey.clear();
    if (!AppendKey(first.substr(shared), &firstKey) ||
        !AppendKey(second.substr(shared), &secondKey))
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
