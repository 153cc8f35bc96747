#pragma once
// Type names and icons of files, found from the name alone: a file's content is never read.
// Results are cached by suffix, so a folder of many files of few kinds costs few look-ups.

#include <string>
#include <string_view>

// "PNG image" for "photo.png"; the generic type's name for names without a known suffix.
const std::u16string& FileTypeName(std::string_view fileName);
// The system image lists' index of the type's icon.
int FileTypeIconIndex(std::string_view fileName);
// Both at once, with one look-up of the name, for callers that want the two.
const std::u16string& FileTypeNameAndIconIndex(std::string_view fileName, int* iconIndex);
// The same for a MIME type named directly ("inode/directory", "inode/fifo", ...).
const std::u16string& MimeTypeName(std::string_view mimeType);
int MimeTypeIconIndex(std::string_view mimeType);
// The type name of folders: shared-mime-info's comment for inode/directory in the user's
// language ("Ordner" in German), "Folder" where the MIME data has no translation for it.
const std::u16string& FolderTypeName();
