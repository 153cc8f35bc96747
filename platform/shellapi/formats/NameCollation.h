#pragma once
// The order of names in the user's language: ICU's collation of the locale, with numeric
// collation (digit runs of any script as numbers) and names compared in NFC. A dot sorts before
// every other character, on every level, so that a name's stem decides before its extension
// ("report.txt" < "report (1).txt"). Names that collate equal (the two forms of "é", "01" and
// "1") are told apart by their bytes. The C and POSIX locales have no collation: names keep the
// code-point order of NaturalOrder.h there.

#include <string>
#include <string_view>

struct UCollator;

class NameCollation {
public:
    // The collation of the first of LC_ALL, LC_COLLATE and LANG that is set, or of the locale
    // that SetNameCollationLocale chose; null for the C and POSIX locales. Lives to the end of the
    // process.
    static const NameCollation* Active();

    // As AppendNaturalSortKey, in this collation: ICU's sort key of each piece between dots, level
    // by level, the pieces of a level apart by a byte below every weight; a zero byte, then the
    // name itself.
    bool AppendKey(std::string_view name, std::string* key) const;
    // The order of the names' keys, -1, 0 (only for equal names) or 1, in `result`; false where
    // a name has no key.
    bool Compare(std::string_view first, std::string_view second, int* result) const;

    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

private:
    explicit NameCollation(UCollator* collator);
    // Null where ICU cannot open a collator for `locale` (an ICU locale id).
    static NameCollation* Open(const std::string& locale);
    // Makes `locale`'s collation the active one; "" for none (the C locale).
    static void Choose(const std::string& locale);
    friend void SetNameCollationLocale(const std::string& locale);

    // This thread's copy of the collator: ICU's collators are not shared between threads.
    UCollator* ThreadCollator() const;

    UCollator* collator;
};
