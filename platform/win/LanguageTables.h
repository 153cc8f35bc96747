#pragma once
// Texts in the user's language. The program's English texts (string resources, dialog
// templates) and the platform's own are the keys; a language's table gives their translations.
// The language comes from LANGUAGE (a colon-separated list), then the first set of LC_ALL,
// LC_MESSAGES and LANG; a text no chosen table has stays English.

#include <span>
#include <string>
#include <vector>

#include "platform/win/BaseTypes.h"

struct TranslatedText {
    LPCWSTR english;
    LPCWSTR translated;
};

// Registers the program's table for a language ("de", or "pt_BR" for one country's form); the
// table must outlive its use.
void RegisterLanguageTable(const char* language, std::span<const TranslatedText> texts);

// The text in the user's language, or `english` itself.
LPCWSTR TranslateText(LPCWSTR english);
// The same for a text with one place, "%1", for `argument` ("Properties of %1"), which each
// language puts where its words want it.
std::u16string TranslateFormat(LPCWSTR english, std::u16string_view argument);

// The languages to try, best first, for these values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// (null or empty when unset): "de_AT.UTF-8" gives "de_AT" and then "de". English ("en", "C",
// "POSIX") ends the list, as nothing after it is wanted.
std::vector<std::string> PreferredLanguages(const char* language, const char* lcAll,
                                            const char* lcMessages, const char* lang);

// For the check that every language is complete: the languages with a table (the program's or
// the platform's), a language's translation of one text (null when it has none), every text a
// language translates, and the platform's own English texts.
std::vector<std::string> TranslatedLanguages();
LPCWSTR FindTranslation(const std::string& language, LPCWSTR english);
std::vector<LPCWSTR> TranslatedEnglishTexts(const std::string& language);
std::vector<LPCWSTR> PlatformEnglishTexts();
