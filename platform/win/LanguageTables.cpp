/*
 * Looks up translations by exact English text and picks the languages to try from the environment.
 * TranslateText gets the candidates from PreferredLanguages and asks FindTranslation for each in
 * turn, falling back to its own input. The shared state is a map from language to a list of text
 * maps, filled with the platform's tables on first use and extended by RegisterLanguageTable. The
 * text maps hold views and pointers into the registered tables, so the translations found are the
 * tables' own strings.
 */
#include "platform/win/LanguageTables.h"

#include <cstdlib>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/win/PlatformTexts.h"

namespace {

using TextMap = std::unordered_map<std::u16string_view, LPCWSTR>;

// When a table lists the same English text twice, emplace keeps the first translation.
TextMap MapOf(std::span<const TranslatedText> texts) {
    TextMap map;
    for (const TranslatedText& text : texts)
        map.emplace(text.english, text.translated);
    return map;
}

// Per language, the program's tables and then the platform's: the program may word a platform
// text its own way.
std::map<std::string, std::vector<TextMap>>& Tables() {
    // This runs once, whichever function asks first, so the platform's tables are already in place
    // when a program's table is put ahead of them.
    static std::map<std::string, std::vector<TextMap>> tables = [] {
        std::map<std::string, std::vector<TextMap>> made;
        for (const PlatformLanguageTable& table : PlatformLanguageTables())
            made[table.language].push_back(MapOf(table.texts));
        return made;
    }();
    return tables;
}

// "de_AT.UTF-8@euro" gives "de_AT" and "de"; English gives nothing and ends the search.
bool AppendCandidates(std::string_view name, std::vector<std::string>* candidates) {
    // The suffix goes first so that "C.UTF-8" is recognised as "C" below. An empty name, as
    // between two colons, adds nothing but lets the search go on.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty())
        return true;
    if (name == "C" || name == "POSIX" || name == "en" || name.starts_with("en_"))
        return false;
    // For "de_AT:de", "de" comes up twice, as the base of "de_AT" and by itself; only its first,
    // better place is kept.
    const auto add = [candidates](std::string_view candidate) {
        for (const std::string& known : *candidates)
            if (known == candidate)
                return;
        candidates->emplace_back(candidate);
    };
    add(name);
    if (const size_t country = name.find('_'); country != std::string_view::npos)
        add(name.substr(0, country));
    return true;
}

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

void RegisterLanguageTable(const char* language, std::span<const TranslatedText> texts) {
    auto& tables = Tables()[language];
    // Inserting at the front puts the newest table before the earlier ones, and FindTranslation
    // takes the first match.
    tables.insert(tables.begin(), MapOf(texts));
}

std::vector<std::string> PreferredLanguages(const char* language, const char* lcAll,
                                            const char* lcMessages, const char* lang) {
    std::vector<std::string> candidates;
    std::string_view list = language ? language : "";
    bool more = true;
    // "fr:en:de" gives only "fr": "en" clears `more`, which skips "de" and the locale variables
    // below as well.
    while (more && !list.empty()) {
        const size_t colon = list.find(':');
        more = AppendCandidates(list.substr(0, colon), &candidates);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (more) {
        // Only the first non-empty variable counts: with LC_ALL "C" and LANG "de_DE", the result
        // is empty and texts stay English.
        for (const char* locale : {lcAll, lcMessages, lang})
            if (locale && *locale) {
                AppendCandidates(locale, &candidates);
                break;
            }
    }
    return candidates;
}

LPCWSTR TranslateText(LPCWSTR english) {
    if (!english || !*english)
        return english;
    // The environment is read on every call, so a changed variable takes effect with the next
    // text.
    for (const std::string& language : PreferredLanguages(Setting("LANGUAGE"), Setting("LC_ALL"),
                                                          Setting("LC_MESSAGES"), Setting("LANG")))
        if (LPCWSTR found = FindTranslation(language, english))
            return found;
    return english;
}

std::u16string TranslateFormat(LPCWSTR english, std::u16string_view argument) {
    std::u16string text = TranslateText(english);
    if (const size_t place = text.find(u"%1"); place != std::u16string::npos)
        text.replace(place, 2, argument);
    return text;
}

std::vector<std::string> TranslatedLanguages() {
    std::vector<std::string> languages;
    for (const auto& [language, tables] : Tables())
        languages.push_back(language);
    return languages;
}

LPCWSTR FindTranslation(const std::string& language, LPCWSTR english) {
    const auto found = Tables().find(language);
    if (found == Tables().end() || !english)
        return nullptr;
    // A text missing from the first table is still looked for in the later ones, so a program's
    // table need not repeat the platform's texts.
    for (const TextMap& texts : found->second)
        if (const auto text = texts.find(english); text != texts.end())
            return text->second;
    return nullptr;
}

std::vector<LPCWSTR> TranslatedEnglishTexts(const std::string& language) {
    std::vector<LPCWSTR> texts;
    const auto found = Tables().find(language);
    if (found != Tables().end())
        for (const TextMap& table : found->second)
            for (const auto& [english, translated] : table)
                texts.push_back(english.data());
    // Each pointer is the one its key was made from, so it is null-terminated. A text translated
    // by two tables appears twice.
    return texts;
}

std::vector<LPCWSTR> PlatformEnglishTexts() {
    return std::vector<LPCWSTR>(PlatformTexts().begin(), PlatformTexts().end());
}
