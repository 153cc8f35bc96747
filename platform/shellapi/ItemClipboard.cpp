/*
 * Offers item paths to other programs through the clipboard, in one data object that carries both
 * plain text and a URI list.
 */
#include "platform/shellapi/ItemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/shellapi/FileNameText.h"
#include "platform/shellapi/TrashWriter.h"

std::string FileUriOf(std::string_view path) {
    return "file://" + EncodeTrashInfoPath(path);
}

QMimeData* NewLocationsMimeData(const std::vector<std::string>& paths) {
    std::u16string text;
    QByteArray uris;
    for (const std::string& path : paths) {
        // The newline goes between paths only, so a single path pastes without a trailing line
        // break.
        if (!text.empty())
            text += u'\n';
        AppendWideFromFileName(&text, path);
        // RFC 2483: one URI a line, each line ended by CR LF.
        uris += QByteArray::fromStdString(FileUriOf(path));
        uris += "\r\n";
    }
    auto* data = new QMimeData;
    data->setText(QString::fromStdU16String(text));
    data->setData(QStringLiteral("text/uri-list"), uris);
    return data;
}

void PutLocationsOnClipboard(const std::vector<std::string>& paths) {
    // Qt's clipboard takes ownership of the data, so it is created only once a clipboard exists.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(NewLocationsMimeData(paths), QClipboard::Clipboard);
}
