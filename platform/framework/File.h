#pragma once
// The file status query: what the file system says of one path (attributes, size, times),
// read in one call and never cut at any path length.

#include <cstdint>

#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/shellapi/ShellTypes.h"

struct CFileStatus {
    // Seconds since 1970-01-01 UTC, whole seconds (earlier times are negative).
    std::int64_t creationTime = 0;
    std::int64_t modificationTime = 0;
    std::int64_t accessTime = 0;
    // Bytes; 0 for folders and special files.
    std::uint64_t size = 0;
    // FILE_ATTRIBUTE_ bits, CFile::directory and the rest below.
    DWORD attribute = 0;
    // The path as asked for.
    CString fullName;
};

// Whole seconds since 1970-01-01 UTC of a file time, as CFileStatus keeps times.
std::int64_t SecondsSince1970(const FILETIME& time);

class CFile : public CObject {
public:
    enum Attribute : DWORD {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };

    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCFile;

    // FALSE only where the system's attribute query fails (a missing file, a folder on the way
    // that cannot be searched); `status` is then left as it was.
    static BOOL GetStatus(LPCWSTR path, CFileStatus& status);
};
