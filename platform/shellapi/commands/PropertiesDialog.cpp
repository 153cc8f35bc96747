/*
 * Formats sizes, dates and permission bits as text, and shows label and value lines in a modal Qt
 * dialog. The text functions do not depend on the dialog: their results reach it as the
 * PropertyLine values a caller passes in. ShowPropertiesDialog looks first at a hook held for the
 * whole process; when one is set it receives the lines and no widget is made. Otherwise the call
 * blocks in the dialog's own event loop until the user closes it.
 */
#include "platform/shellapi/commands/PropertiesDialog.h"

#include <sys/stat.h>

#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "platform/shellapi/ShellApi.h"
#include "platform/win/LanguageTables.h"
#include "platform/win/WindowWidgets.h"

namespace {

PropertiesDialogHook& DialogHook() {
    static PropertiesDialogHook hook;
    return hook;
}

// The dialog shows the normal pointer even when it opens from a command that runs under the
// wait cursor; the cursors stacked before come back when it closes.
class NormalPointerWhileShown {
public:
    NormalPointerWhileShown() {
        // Qt shows the top of a stack of override cursors, so a single restore would only uncover
        // the next one; all are popped. Each is copied first, because the pop destroys the cursor
        // pointed to.
        while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            saved.push_back(*cursor);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~NormalPointerWhileShown() {
        // Bottom first: with A under B, `saved` holds B, A, and setting A then B leaves B on top
        // again.
        for (auto cursor = saved.rbegin(); cursor != saved.rend(); ++cursor)
            QGuiApplication::setOverrideCursor(*cursor);
    }
    NormalPointerWhileShown(const NormalPointerWhileShown&) = delete;
    NormalPointerWhileShown& operator=(const NormalPointerWhileShown&) = delete;

private:
    std::vector<QCursor> saved;
};

std::u16string LocaleDateTime(const QDateTime& time) {
    return QLocale().toString(time, QLocale::LongFormat).toStdU16String();
}

} // namespace

std::u16string PropertySizeText(std::uint64_t bytes) {
    WCHAR kilobytes[256];
    kilobytes[0] = u'\0';
    StrFormatKBSizeW(static_cast<std::int64_t>(bytes), kilobytes, 255);
    return std::u16string(kilobytes) + u" (" +
           TranslateFormat(bytes == 1 ? u"%1 byte" : u"%1 bytes",
                           QLocale().toString(static_cast<qulonglong>(bytes)).toStdU16String()) +
           u")";
}

std::u16string PropertyDateText(std::int64_t seconds) {
    return LocaleDateTime(QDateTime::fromSecsSinceEpoch(seconds));
}

std::u16string PropertyDeletionDateText(const std::string& written) {
    const QString text = QString::fromStdString(written);
    // A date without an offset is read as local time, so it is shown with no shift.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return text.toStdU16String();
    return LocaleDateTime(time);
}

std::u16string PermissionText(unsigned mode) {
    // Position 0 stays '-' for a regular file, or for a type not tested below.
    std::u16string text(10, u'-');
    if (S_ISDIR(mode))
        text[0] = u'd';
    else if (S_ISLNK(mode))
        text[0] = u'l';
    else if (S_ISFIFO(mode))
        text[0] = u'p';
    else if (S_ISSOCK(mode))
        text[0] = u's';
    else if (S_ISCHR(mode))
        text[0] = u'c';
    else if (S_ISBLK(mode))
        text[0] = u'b';
    static constexpr char16_t letters[] = u"rwxrwxrwx";
    // Bit 0 tests 0400 for text[1], bit 8 tests 0001 for text[9]; 0644 gives "-rw-r--r--".
    for (int bit = 0; bit < 9; ++bit)
        if (mode & (0400u >> bit))
            text[static_cast<size_t>(bit) + 1] = letters[bit];
    // Shares the execute column, so it must run after the loop has filled it: 04755 gives
    // "-rwsr-xr-x", 04644 gives "-rwSr--r--".
    const auto special = [&](size_t at, unsigned flag, char16_t withExecute, char16_t without) {
        if (mode & flag)
            text[at] = text[at] == u'-' ? without : withExecute;
    };
    special(3, S_ISUID, u's', u'S');
    special(6, S_ISGID, u's', u'S');
    special(9, S_ISVTX, u't', u'T');
    return text;
}

void ShowPropertiesDialog(HWND owner, const std::u16string& title,
                          const std::vector<PropertyLine>& lines) {
    if (const PropertiesDialogHook& hook = DialogHook()) {
        hook(title, lines);
        return;
    }
    QWidget* ownerWidget = WidgetOfWindow(owner);
    QDialog dialog(ownerWidget ? ownerWidget->window() : nullptr);
    dialog.setWindowTitle(QString::fromStdU16String(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    for (const PropertyLine& line : lines) {
        auto* value = new QLabel(QString::fromStdU16String(line.value));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Left to detect the format itself, a label would render a value that looks like markup
        // instead of showing its characters.
        value->setTextFormat(Qt::PlainText);
        form->addRow(QString::fromStdU16String(line.label), value);
    }
    // The labels get their parent here: the dialog owns them from now on and deletes them.
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    const NormalPointerWhileShown pointer;
    dialog.exec();
}

PropertiesDialogHook SetPropertiesDialogHook(PropertiesDialogHook hook) {
    // A moved-from std::function has an unspecified state, so the slot is assigned again at once.
    PropertiesDialogHook previous = std::move(DialogHook());
    DialogHook() = std::move(hook);
    return previous;
}
