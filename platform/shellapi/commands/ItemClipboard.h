#pragma once
// "Copy Location": items' paths on the clipboard, one a line, as text and as a text/uri-list. The
// text holds each path as it is where it is valid UTF-8, else its URI. A drag of items
// (ItemDragDrop.h) offers the same data.

#include <string>
#include <string_view>
#include <vector>

class QByteArray;
class QString;

// `paths` are absolute file-system paths (bytes).
void PutLocationsOnClipboard(const std::vector<std::string>& paths);
// The paths as text, one a line.
QString LocationsText(const std::vector<std::string>& paths);
// The paths as a text/uri-list (RFC 2483) of FileUriOf's URIs.
QByteArray LocationsUriList(const std::vector<std::string>& paths);
// "file://" and the path with every byte but letters, digits, "-._~" and "/" percent-encoded,
// so that any name travels unchanged.
std::string FileUriOf(std::string_view path);
