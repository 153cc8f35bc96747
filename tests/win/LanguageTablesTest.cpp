// The choice of language from the environment, and the texts that follow it: string resources,
// dialog templates and the platform's own names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/DialogApi.h"
#include "platform/win/LanguageTables.h"
#include "platform/win/ResourceApi.h"
#include "platform/win/WindowApi.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Languages = std::vector<std::string>;

// One row of inputs and the result they must give. A null pointer stands for a variable that is
// not set, and an empty `expected` means that the English texts are used as they are.
struct ChoiceCase {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Languages expected;
};

// The four values are passed as arguments, so this test never touches the process's environment. A
// name with a territory is followed by its bare language, and a repeated language keeps its first
// place: "de_CH:de_AT" gives de_CH, de, de_AT. Codeset and modifier are cut off, so
// "de_DE.UTF-8@euro" gives de_DE, de.
TEST(PreferredLanguagesTest, FollowTheListThenTheFirstLocaleSetAndStopAtEnglish) {
    // The locale is added after the LANGUAGE list: "fr" with LANG "de_DE.UTF-8" gives fr, de_DE,
    // de. An English entry in the list cuts off the locale too, so "de:en" with LANG "fr_FR" gives
    // de alone. An empty value counts as not set, whereas "C" counts as set and hides the
    // variables ranked below it.
    const ChoiceCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}},
        {"de", nullptr, nullptr, nullptr, {"de"}},
        {"fr:de_AT", nullptr, nullptr, nullptr, {"fr", "de_AT", "de"}},
        {"de::fr", nullptr, nullptr, nullptr, {"de", "fr"}},
        {"", nullptr, nullptr, "de_DE.UTF-8", {"de_DE", "de"}},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8@euro", {"de_DE", "de"}},
        {nullptr, nullptr, nullptr, "de@euro", {"de"}},
        // LC_ALL over LC_MESSAGES over LANG; only the first that is set counts.
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", {"fr_FR", "fr"}},
        {nullptr, "", "de_DE.UTF-8", "it_IT.UTF-8", {"de_DE", "de"}},
        {nullptr, "C", "de_DE.UTF-8", nullptr, {}},
        // LANGUAGE comes first even in the C locale.
        {"de", "C", nullptr, nullptr, {"de"}},
        {"de_CH:de_AT", nullptr, nullptr, nullptr, {"de_CH", "de", "de_AT"}},
        // English wherever it stands ends the search: nothing after it is wanted.
        {"en:de", nullptr, nullptr, "de_DE", {}},
        {"fr:en_GB:de", nullptr, nullptr, nullptr, {"fr"}},
        {"de:en", nullptr, nullptr, "fr_FR", {"de"}},
        {"fr", nullptr, nullptr, "de_DE.UTF-8", {"fr", "de_DE", "de"}},
        {nullptr, "C.UTF-8", nullptr, "de_DE", {}},
        {nullptr, nullptr, "POSIX", nullptr, {}},
        {"en@quot:de", nullptr, nullptr, nullptr, {}},
    };
    for (const ChoiceCase& choice : cases) {
        // Prints null as "(unset)", so that a failing row with an empty value can be told from one
        // without the variable.
        SCOPED_TRACE(testing::Message()
                     << "LANGUAGE=" << (choice.language ? choice.language : "(unset)")
                     << " LC_ALL=" << (choice.lcAll ? choice.lcAll : "(unset)")
                     << " LC_MESSAGES=" << (choice.lcMessages ? choice.lcMessages : "(unset)")
                     << " LANG=" << (choice.lang ? choice.lang : "(unset)"));
        EXPECT_EQ(PreferredLanguages(choice.language, choice.lcAll, choice.lcMessages, choice.lang),
                  choice.expected);
    }
}

// Sets the language variables for one test and puts the process's back after it.
class LanguageTest : public ReleasedResourcesTest {
protected:
    // SetUp saves in this order and TearDown finds each saved value by the same index.
    static constexpr const char* variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Leaves all four variables unset, so that results do not depend on the locale of the machine
    // running the tests.
    void SetUp() override {
        ReleasedResourcesTest::SetUp();
        for (const char* name : variables) {
            const char* value = std::getenv(name);
            // The text is copied before unsetenv, since the pointer from getenv need not survive a
            // change to the environment. The flag keeps "not set" apart from "set but empty".
            saved.emplace_back(value != nullptr, value ? value : "");
            unsetenv(name);
        }
    }
    // Runs even when a fatal assertion ends the test body early. A variable that was missing at
    // the start is removed, not set to an empty string.
    void TearDown() override {
        for (size_t at = 0; at < std::size(variables); ++at) {
            if (saved[at].first)
                setenv(variables[at], saved[at].second.c_str(), 1);
            else
                unsetenv(variables[at]);
        }
        ReleasedResourcesTest::TearDown();
    }
    std::vector<std::pair<bool, std::string>> saved;
};

// A language of the test's own: it words one platform text and leaves the rest to German.
constexpr TranslatedText testLanguage[] = {
    {u"Home", u"Heimat"},
    {u"Spare", u"Übrig"},
};

// With "qq" alone, "Trash" stays English because that table lacks it; with "de" alone, "Spare"
// does, because only the table of "qq" has it.
TEST_F(LanguageTest, TheFirstLanguageWithATextGivesItAndEnglishIsTheFallback) {
    RegisterLanguageTable("qq", testLanguage);
    const struct {
        const char* language;
        const char* lang;
        LPCWSTR english;
        std::u16string expected;
    } cases[] = {
        {"de", nullptr, u"Trash", u"Papierkorb"},
        {nullptr, "de_AT.UTF-8", u"Computer", u"Rechner"},
        {"xx", "xx_YY", u"Trash", u"Trash"},
        {nullptr, nullptr, u"Trash", u"Trash"},
        // The program's table words a platform text its own way.
        {"qq:de", nullptr, u"Home", u"Heimat"},
        // A text the first language lacks comes from the next one.
        {"qq:de", nullptr, u"Trash", u"Papierkorb"},
        {"qq", nullptr, u"Trash", u"Trash"},
        {"de", nullptr, u"Spare", u"Spare"},
        {"de", nullptr, u"", u""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "LANGUAGE=" << (test.language ? test.language : "")
                                        << " LANG=" << (test.lang ? test.lang : ""));
        // A null member means unset, so the values of the previous row must go first. The rows
        // share one process, so each lookup has to follow the environment as it is at that moment.
        for (const char* name : variables)
            unsetenv(name);
        if (test.language)
            setenv("LANGUAGE", test.language, 1);
        if (test.lang)
            setenv("LANG", test.lang, 1);
        EXPECT_EQ(std::u16string(TranslateText(test.english)), test.expected);
    }
}

// The resource is registered once and the template is constant, both in English. Since the
// language changes between passes, the translation must happen when a string is loaded or a dialog
// is created.
TEST_F(LanguageTest, StringResourcesAndDialogTemplatesShowTheUsersLanguage) {
    constexpr UINT id = 61000;
    RegisterStringResource(id, u"Properties");
    const DialogTemplate dialogTemplate = {
        WS_POPUP | WS_CAPTION,
        0,
        0,
        0,
        100,
        50,
        u"Properties",
        u"MS Shell Dlg",
        8,
        400,
        {{u"Button", u"Open", IDOK, 5, 5, 40, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0}},
    };
    for (const auto& [language, properties, open] : {std::tuple{"de", u"Eigenschaften", u"Öffnen"},
                                                     std::tuple{"xx", u"Properties", u"Open"}}) {
        SCOPED_TRACE(language);
        setenv("LANGUAGE", language, 1);
        WCHAR text[64] = {};
        // The returned length excludes the terminating null: 13 for "Eigenschaften", 10 for
        // "Properties".
        EXPECT_EQ(LoadStringW(nullptr, id, text, 64),
                  static_cast<int>(std::u16string_view(properties).size()));
        EXPECT_EQ(std::u16string(text), properties);

        const HWND dialog =
            CreateDialogIndirectParamW(nullptr, &dialogTemplate, nullptr, nullptr, 0);
        // Fatal, because the calls below need a real window.
        ASSERT_NE(dialog, nullptr);
        GetWindowTextW(dialog, text, 64);
        EXPECT_EQ(std::u16string(text), properties);
        GetWindowTextW(GetDlgItem(dialog, IDOK), text, 64);
        EXPECT_EQ(std::u16string(text), open);
        DestroyWindow(dialog);
    }
    RegisterStringResource(id, nullptr);
}

} // namespace
