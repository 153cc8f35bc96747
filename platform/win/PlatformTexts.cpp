// Where the desktop names the same thing, its words are used (GLib's and GTK's German
// catalogues: "Persönlicher Ordner", "Rechner", "Papierkorb", "Schreibtisch").
#include "platform/win/PlatformTexts.h"

namespace {

// Each text here is also the key of its translation, so a change of wording must be made in the
// german table too, down to the colon. Singular and plural are separate entries because the number
// replaces %1 in a finished phrase.
constexpr LPCWSTR english[] = {
    u"Desktop",       u"Home",          u"Computer",
    u"Trash",         u"File System",   u"Folder",
    u"System Folder", u"Drive",         u"Removable Drive",
    u"Open",          u"Copy Location", u"Move to Trash",
    u"Properties",    u"%1 Properties", u"Name:",
    u"Type:",         u"Location:",     u"Original Location:",
    u"Deleted:",      u"Size:",         u"Modified:",
    u"Permissions:",  u"Items:",        u"Total Size:",
    u"%1 byte",       u"%1 bytes",
};

// Pairs the English key with its translation. %1 must survive in the translation but may move: "%1
// Properties" becomes "Eigenschaften von %1".
constexpr TranslatedText german[] = {
    {u"Desktop", u"Schreibtisch"},
    {u"Home", u"Persönlicher Ordner"},
    {u"Computer", u"Rechner"},
    {u"Trash", u"Papierkorb"},
    {u"File System", u"Dateisystem"},
    {u"Folder", u"Ordner"},
    {u"System Folder", u"Systemordner"},
    {u"Drive", u"Laufwerk"},
    {u"Removable Drive", u"Wechseldatenträger"},
    {u"Open", u"Öffnen"},
    {u"Copy Location", u"Ort kopieren"},
    {u"Move to Trash", u"In den Papierkorb verschieben"},
    {u"Properties", u"Eigenschaften"},
    {u"%1 Properties", u"Eigenschaften von %1"},
    {u"Name:", u"Name:"},
    {u"Type:", u"Typ:"},
    {u"Location:", u"Ort:"},
    {u"Original Location:", u"Ursprünglicher Ort:"},
    {u"Deleted:", u"Gelöscht:"},
    {u"Size:", u"Größe:"},
    {u"Modified:", u"Geändert:"},
    {u"Permissions:", u"Zugriffsrechte:"},
    {u"Items:", u"Objekte:"},
    {u"Total Size:", u"Gesamtgröße:"},
    {u"%1 byte", u"%1 Byte"},
    {u"%1 bytes", u"%1 Bytes"},
};

// A further language needs its own array above and one row here, keyed by its language code.
constexpr PlatformLanguageTable tables[] = {
    {"de", german},
};

} // namespace

// The span views a constant array that lasts as long as the program, so callers may keep it.
std::span<const LPCWSTR> PlatformTexts() {
    return english;
}

std::span<const PlatformLanguageTable> PlatformLanguageTables() {
    return tables;
}
