#pragma once
// Qt opens files of the user's and the system's data folders by itself: the MIME database
// (mime.cache, the types' XML files), icon themes (index.theme, icon-theme.cache, the icons),
// its own settings. Any of them may be a FIFO or a device in a hostile home folder, and a plain
// open of a FIFO waits for a writer for ever. The guard stands in front of every file Qt opens
// by name: one that is neither a regular file nor a folder (links followed) is refused, as if it
// were missing. The platform's own readers never use Qt's files (ReadSmallFile).
//
// Qt's fonts come through fontconfig, which opens its files itself: the user's font settings,
// fonts and font caches. Where any of them is neither a regular file nor a folder, fontconfig is
// told to leave the home folder out (the system's fonts and settings stay).

// Installs the guard for the rest of the process and vets the user's font files; before the
// QApplication exists, so that nothing Qt reads at its start slips past. Further calls do
// nothing.
void GuardQtFileOpens();

// Whether every file below the user's font folders (settings, fonts, caches) is a regular file or
// a folder, links followed, within a bounded walk. The folders come from HOME and the XDG
// variables.
bool UserFontFilesSafeToRead();
