#include "platform/framework/File.h"

#include "platform/shellapi/ShellApi.h"

const CRuntimeClass CFile::classCFile = {"CFile", &CObject::classCObject, nullptr};

const CRuntimeClass* CFile::GetRuntimeClass() const {
    return &classCFile;
}

namespace {

// A file time counts steps of 100 nanoseconds.
constexpr std::int64_t ticksPerSecond = 10'000'000;
// Seconds from 1601-01-01, where file times count from, to 1970-01-01.
constexpr std::int64_t secondsFrom1601To1970 = 11'644'473'600;

} // namespace

std::int64_t SecondsSince1970(const FILETIME& time) {
    // Signed: a file time with its top bit set is no date and stands before every one.
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return ticks / ticksPerSecond - secondsFrom1601To1970;
}

BOOL CFile::GetStatus(LPCWSTR path, CFileStatus& status) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return FALSE;
    status.creationTime = SecondsSince1970(data.ftCreationTime);
    status.modificationTime = SecondsSince1970(data.ftLastWriteTime);
    status.accessTime = SecondsSince1970(data.ftLastAccessTime);
    // The high half is widened before the shift, which would otherwise lose it: high 1 and low 0
    // make 4294967296 bytes.
    status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.attribute = data.dwFileAttributes;
    status.fullName = path;
    return TRUE;
}
