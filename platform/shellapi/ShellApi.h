#pragma once
// The shell namespace over Linux: the task allocator, the Desktop and its folders, file
// information, special folders, and the size, date and file-status helpers.

#include <string>

#include "platform/shellapi/NameMatching.h"
#include "platform/shellapi/ShellTypes.h"

// The process-wide task allocator; each call adds a reference.
HRESULT SHGetMalloc(IMalloc** allocator);
void* CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(void* block);

HRESULT SHGetDesktopFolder(IShellFolder** folder);
// An absolute list for a special folder; CSIDL_DESKTOP gives the empty list.
HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, PIDLIST_ABSOLUTE* list);
// The file-system path of an absolute list: FALSE (and an empty path) for items without one.
// The path is never cut: Linux paths reach 4,096 bytes.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, std::u16string* path);
// FolderNameMatching of the folder an absolute list names; Exact for one without a path.
NameMatching FolderNameMatchingOfList(PCIDLIST_ABSOLUTE list);
// With SHGFI_PIDL `path` is an absolute list. With SHGFI_SYSICONINDEX the result is the system
// image list (small or large); otherwise non-zero on success.
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize,
                         UINT flags);
// The directory that stands for the system's own folder; its icon query yields the image lists.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT bufferLength);

// Copies a STRRET into a buffer and frees its string; cuts to bufferLength - 1.
HRESULT StrRetToBufW(STRRET* name, PCUITEMID_CHILD list, LPWSTR buffer, UINT bufferLength);
// "12,345 KB": kilobytes rounded up, digits grouped by the user's locale.
LPWSTR StrFormatKBSizeW(std::int64_t bytes, LPWSTR buffer, UINT bufferLength);

// Dates. SystemTimeToVariantTime fails (0) outside the years 100 to 9999.
int SystemTimeToVariantTime(const SYSTEMTIME* systemTime, DATE* variantTime);
int VariantTimeToSystemTime(DATE variantTime, SYSTEMTIME* systemTime);
// The user's locale short date and time; "Invalid DateTime" is the caller's text for failures.
HRESULT VarBstrFromDate(DATE date, LCID locale, ULONG flags, BSTR* text);
BSTR SysAllocString(LPCWSTR text);
void SysFreeString(BSTR text);
unsigned SysStringLen(BSTR text);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localTime);

// The file status query: attributes, size and times of a path (symbolic links followed). Fails
// only where the system call fails.
inline constexpr int GetFileExInfoStandard = 0;
BOOL GetFileAttributesExW(LPCWSTR path, int infoLevel, WIN32_FILE_ATTRIBUTE_DATA* data);
// The C runtime's access test on a path of any length: 0 when `mode` (0 for existence, else
// R_OK, W_OK, X_OK) is allowed, -1 with errno set otherwise. A relative path starts from the
// current directory.
int WideAccess(LPCWSTR path, int mode);
// Whether two paths lead to the same file (links followed): the same device and inode. FALSE
// when either cannot be read.
BOOL PathsNameSameFile(LPCWSTR first, LPCWSTR second);
// SHGDFIL_FINDDATA: what GetFileAttributesExW gives for the child's path, as of the listing
// that made the child where it captured the status (times it did not keep are the last-write
// time), else read now. cFileName is the name cut to MAX_PATH - 1 characters: never a path.
// E_FAIL for items without a file-system path; E_INVALIDARG for other formats, a null argument
// or a buffer smaller than the structure.
HRESULT SHGetDataFromIDListW(IShellFolder* folder, PCUITEMID_CHILD child, int format, void* data,
                             int size);
