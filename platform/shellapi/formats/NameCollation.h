#pragma once
// The natural order of names in the user's language: the text between digit runs compared by the
// collation of the locale (ICU's rules: "Ärger" beside "arger", "ß" as "ss" in German, "é" with
// "e"), digit runs of any script read as numbers ("file２" before "file10"). Three levels, each
// deciding only where the earlier ones tie: base letters and numbers, then accents, then case
// (as the locale orders it, lowercase first in most); the name's bytes break the rest, so that no
// two different names compare equal. The C and POSIX locales have no collation: names keep the
// code-point order of NaturalOrder.h there.
//
// Keys are built code point by code point from each code point's collation elements, cached per
// thread; a text run in which two code points may form a contraction of the locale ("ch" in
// Czech, "aa" in Danish, a letter and a combining mark in Swedish) is run through ICU whole.

#include <memory>
#include <string>
#include <string_view>

struct UCollator;

class NameCollation {
public:
    // The collation of the first of LC_ALL, LC_COLLATE and LANG that is set, or of the locale
    // that SetNameCollationLocale chose; null for the C and POSIX locales. Lives to the end of the
    // process.
    static const NameCollation* Active();

    // As AppendNaturalSortKey, in this collation: for two keyed names, CompareNameSortKeys of
    // their keys is their order. The key has three levels, each ended by a zero byte that no
    // weight uses, and then the name itself.
    bool AppendKey(std::string_view name, std::string* key) const;
    // The order of the names' keys, -1, 0 (only for equal names) or 1, in `result`; false where
    // a name has no key.
    bool Compare(std::string_view first, std::string_view second, int* result) const;

    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

    struct Tables; // what the key builder reads, fixed once the collation is open

private:
    NameCollation(UCollator* collator, std::unique_ptr<Tables> tables);
    // Null where ICU cannot open a collator for `locale` (an ICU locale id).
    static NameCollation* Open(const std::string& locale);
    // Makes `locale`'s collation the active one; "" for none (the C locale).
    static void Choose(const std::string& locale);
    friend void SetNameCollationLocale(const std::string& locale);

    UCollator* collator;
    std::unique_ptr<const Tables> tables;
};
