// Where the desktop has a word for the same thing, it is used (GTK's "Größe", "Typ",
// "Letzte Änderung", "Schließen", "Abbrechen", "Benutzerdefiniert").
#include "app/Translations.h"

namespace {

constexpr TranslatedText german[] = {
    {u"Quillmere Controls Demo", u"Quillmere-Steuerelemente-Demo"},
    {u"Close", u"Schließen"},
    {u"Folders", u"Ordner"},
    {u"Project Files", u"Projektdateien"},
    {u"Other Files", u"Andere Dateien"},
    {u"Remove From Project Files", u"Aus Projektdateien entfernen"},
    {u"Add To Project Files", u"Zu Projektdateien hinzufügen"},
    {u"Root Folder:", u"Stammordner:"},
    {u"Default", u"Standard"},
    {u"Custom", u"Benutzerdefiniert"},
    {u"Select Root Folder", u"Stammordner wählen"},
    {u"OK", u"OK"},
    {u"Cancel", u"Abbrechen"},
    {u"Name", u"Name"},
    {u"Size", u"Größe"},
    {u"Type", u"Typ"},
    {u"Modified", u"Letzte Änderung"},
};

} // namespace

std::span<const TranslatedText> GermanTexts() {
    return german;
}
