#pragma once
// The user's folders as the desktop names them: home, the XDG desktop directory and the data
// folder that holds the home trash. Read from the environment and user-dirs.dirs on every call,
// so a changed setting shows at once.

#include <string>

// $HOME (else the password database's entry), without a trailing slash ("/" stays "/").
std::string HomeDirectory();
// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Desktop; the home folder
// when that is not an existing directory.
std::string DesktopDirectory();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string DataHomeDirectory();
// $USER, else the password database's name for the real user id.
std::string UserName();
