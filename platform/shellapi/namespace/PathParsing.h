#pragma once
// Parsing names into records: one record per path component, each looked up with fstatat
// relative to the folder before it (so records know folder from non-folder, and paths of any
// length work), and absolute paths through the computer item and the drive whose mount point
// is the longest prefix.

#include <string>
#include <string_view>

#include "platform/shellapi/ShellTypes.h"

// Records for `relative` (one or more components) inside `directory`. A missing component
// fails with "file not found" (the last) or "path not found" (one on the way).
HRESULT ParseRelativePath(const std::string& directory, std::string_view relative,
                          std::string* records);
// The computer record, the drive's, then the components below the drive's mount point.
HRESULT ParseAbsolutePath(std::string_view path, std::string* records);
