#include "platform/shellapi/commands/ItemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/trash/TrashWriter.h"

std::string FileUriOf(std::string_view path) {
    return "file://" + EncodeTrashInfoPath(path);
}

QString LocationsText(const std::vector<std::string>& paths) {
    std::u16string text;
    for (const std::string& path : paths) {
        if (!text.empty())
            text += u'\n';
        // Plain text cannot carry bytes that are not UTF-8: such a path goes as its URI, which
        // names it exactly, rather than with its odd bytes replaced.
        if (IsValidUtf8(path))
            AppendWideFromFileName(&text, path);
        else
            AppendWideFromFileName(&text, FileUriOf(path));
    }
    return QString::fromStdU16String(text);
}

QByteArray LocationsUriList(const std::vector<std::string>& paths) {
    QByteArray uris;
    for (const std::string& path : paths) {
        // RFC 2483: one URI a line, each line ended by CR LF.
        uris += QByteArray::fromStdString(FileUriOf(path));
        uris += "\r\n";
    }
    return uris;
}

void PutLocationsOnClipboard(const std::vector<std::string>& paths) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto* data = new QMimeData;
    data->setText(LocationsText(paths));
    data->setData(QStringLiteral("text/uri-list"), LocationsUriList(paths));
    clipboard->setMimeData(data, QClipboard::Clipboard);
}
