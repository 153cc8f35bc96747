#pragma once
// "Copy Location": items' paths on the clipboard, one a line, as text and as a text/uri-list.

#include <string>
#include <string_view>
#include <vector>

// `paths` are absolute file-system paths (bytes).
void PutLocationsOnClipboard(const std::vector<std::string>& paths);
// "file://" and the path with every byte but letters, digits, "-._~" and "/" percent-encoded,
// so that any name travels unchanged.
std::string FileUriOf(std::string_view path);
