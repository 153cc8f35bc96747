#include "platform/shellapi/commands/ItemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/trash/TrashWriter.h"

std::string FileUriOf(std::string_view path) {
    return "file://" + EncodeTrashInfoPath(path);
}

void PutLocationsOnClipboard(const std::vector<std::string>& paths) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    std::u16string text;
    QByteArray uris;
    for (const std::string& path : paths) {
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
    clipboard->setMimeData(data, QClipboard::Clipboard);
}
