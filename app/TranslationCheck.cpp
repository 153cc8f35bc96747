// Run by the build: every language the program or the platform ships translates every English
// text of the string table, the dialog templates and the platform, and nothing else (a table's
// text that no longer exists in English is a slip of the pen).
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/win/DialogApi.h"
#include "platform/win/LanguageTables.h"
#include "platform/win/ResourceApi.h"

namespace {

std::string Printable(std::u16string_view text) {
    std::string printed;
    for (const char16_t unit : text)
        printed += unit < 0x80 ? static_cast<char>(unit) : '?';
    return printed;
}

std::set<std::u16string> EnglishTexts() {
    std::set<std::u16string> texts;
    const auto add = [&texts](LPCWSTR text) {
        if (text && *text)
            texts.insert(text);
    };
    for (const UINT id : StringResourceIds())
        add(FindStringResource(id));
    for (const WORD id : DialogResourceIds()) {
        const DialogTemplate* dialog = FindDialogResource(nullptr, MAKEINTRESOURCEW(id));
        add(dialog->caption);
        for (const DialogItemTemplate& item : dialog->items)
            add(item.text);
    }
    for (const LPCWSTR text : PlatformEnglishTexts())
        add(text);
    return texts;
}

} // namespace

int main() {
    // The string table in English: the keys of every translation.
    setenv("LANGUAGE", "en", 1);
    const std::set<std::u16string> english = EnglishTexts();
    int faults = 0;
    for (const std::string& language : TranslatedLanguages()) {
        for (const std::u16string& text : english)
            if (!FindTranslation(language, text.c_str())) {
                std::fprintf(stderr, "%s: no translation of \"%s\"\n", language.c_str(),
                             Printable(text).c_str());
                ++faults;
            }
        for (const LPCWSTR text : TranslatedEnglishTexts(language))
            if (!english.contains(text)) {
                std::fprintf(stderr, "%s: \"%s\" is no English text of the program's\n",
                             language.c_str(), Printable(text).c_str());
                ++faults;
            }
    }
    return faults ? EXIT_FAILURE : EXIT_SUCCESS;
}
