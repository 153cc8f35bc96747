#pragma once
// The shell's object interfaces, records and flags. Objects are reference counted: whoever
// receives an interface pointer owns one reference and gives it back with Release.

#include <cstring>

#include "platform/win/BaseTypes.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

inline bool operator==(const GUID& left, const GUID& right) {
    return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IShellFolder = {
    0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IAdmissionEnumIDList = {
    0x51A7C0DE, 0x0024, 0x4E5A, {0x9B, 0x21, 0x6D, 0x0F, 0x3C, 0x44, 0x8A, 0x17}};
inline constexpr IID IID_IContextMenu = {
    0x000214E4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IContextMenu2 = {
    0x000214F4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IMalloc : public IUnknown {
public:
    virtual void* Alloc(SIZE_T bytes) = 0;
    virtual void* Realloc(void* block, SIZE_T bytes) = 0;
    virtual void Free(void* block) = 0;
    virtual SIZE_T GetSize(void* block) = 0;
    virtual int DidAlloc(void* block) = 0;
    virtual void HeapMinimize() = 0;

protected:
    ~IMalloc() = default;
};

class IBindCtx;

// Item identifier lists: records of a 16-bit byte count (which counts itself) and data that only
// the owning folder reads, ended by a zero count. Packed, so that a record may start at any byte.
#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PIDLIST_RELATIVE = ITEMIDLIST*;
using PCUIDLIST_RELATIVE = const ITEMIDLIST*;
using PITEMID_CHILD = ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;
using PCUITEMID_CHILD_ARRAY = const PCUITEMID_CHILD*;

// STRRET: how a folder hands out a name.
inline constexpr UINT STRRET_WSTR = 0;
inline constexpr UINT STRRET_OFFSET = 1;
inline constexpr UINT STRRET_CSTR = 2;
struct STRRET {
    UINT uType;
    union {
        LPWSTR pOleStr; // allocated by the task allocator; the receiver frees it
        UINT uOffset;   // of a narrow string inside the item's list
        char cStr[MAX_PATH];
    };
};

using SHCONTF = DWORD;
inline constexpr SHCONTF SHCONTF_FOLDERS = 0x0020;
inline constexpr SHCONTF SHCONTF_NONFOLDERS = 0x0040;
inline constexpr SHCONTF SHCONTF_INCLUDEHIDDEN = 0x0080;

// What a drag's items became where they were dropped.
inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;

using SFGAOF = ULONG;
inline constexpr SFGAOF SFGAO_CANCOPY = 0x00000001;
inline constexpr SFGAOF SFGAO_CANMOVE = 0x00000002;
inline constexpr SFGAOF SFGAO_CANLINK = 0x00000004;
inline constexpr SFGAOF SFGAO_CANRENAME = 0x00000010;
inline constexpr SFGAOF SFGAO_CANDELETE = 0x00000020;
inline constexpr SFGAOF SFGAO_HASPROPSHEET = 0x00000040;
inline constexpr SFGAOF SFGAO_LINK = 0x00010000;
inline constexpr SFGAOF SFGAO_SHARE = 0x00020000;
inline constexpr SFGAOF SFGAO_READONLY = 0x00040000;
inline constexpr SFGAOF SFGAO_GHOSTED = 0x00008000;
inline constexpr SFGAOF SFGAO_HIDDEN = 0x00080000;
inline constexpr SFGAOF SFGAO_DISPLAYATTRMASK = 0x000FC000;
inline constexpr SFGAOF SFGAO_REMOVABLE = 0x02000000;
inline constexpr SFGAOF SFGAO_FILESYSANCESTOR = 0x10000000;
inline constexpr SFGAOF SFGAO_FOLDER = 0x20000000;
inline constexpr SFGAOF SFGAO_FILESYSTEM = 0x40000000;
inline constexpr SFGAOF SFGAO_HASSUBFOLDER = 0x80000000;

using SHGDNF = DWORD;
inline constexpr SHGDNF SHGDN_NORMAL = 0x0000;
inline constexpr SHGDNF SHGDN_INFOLDER = 0x0001;
inline constexpr SHGDNF SHGDN_FOREDITING = 0x1000;
inline constexpr SHGDNF SHGDN_FORADDRESSBAR = 0x4000;
inline constexpr SHGDNF SHGDN_FORPARSING = 0x8000;

class IEnumIDList : public IUnknown {
public:
    // Hands out up to `count` new relative lists, owned by the caller. S_FALSE when fewer came.
    virtual HRESULT Next(ULONG count, PITEMID_CHILD* lists, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumIDList** copy) = 0;

protected:
    ~IEnumIDList() = default;
};

// The same enumeration with the items offered before their status is read, so that a caller
// that keeps only some of them pays the status only for those (every enumerator of the
// namespace answers QueryInterface for it). The contract:
//   1. NextCandidate hands out each item once, in the order Next would, as a list that lacks
//      only the captured status (its display name, attributes and kind are those of the item);
//      S_FALSE at the end, a failure code where Next would fail (the enumeration ends there).
//   2. Each candidate gets its verdict through DecideCandidate before the next is asked for;
//      one asked for without a verdict counts as refused. The status of an admitted item may be
//      read at once, on other threads, while later candidates are offered; a refused one's never.
//   3. Once NextCandidate has reported its end, NextAdmitted hands out each admitted item once,
//      in candidate order, as the full list Next would have given (status included); S_FALSE
//      when all are out. An item removed before its status was read is left out. Before the end
//      it answers E_UNEXPECTED.
//   4. One enumeration goes one road until Reset: Next fails with E_UNEXPECTED once
//      NextCandidate has been called, and the three calls here once Next has.
class IAdmissionEnumIDList : public IUnknown {
public:
    virtual HRESULT NextCandidate(PITEMID_CHILD* list) = 0;
    virtual HRESULT DecideCandidate(BOOL admitted) = 0;
    virtual HRESULT NextAdmitted(PITEMID_CHILD* list) = 0;

protected:
    ~IAdmissionEnumIDList() = default;
};

class IShellFolder : public IUnknown {
public:
    virtual HRESULT ParseDisplayName(HWND owner, IBindCtx* bindContext, LPWSTR displayName,
                                     ULONG* eaten, PIDLIST_RELATIVE* list, ULONG* attributes) = 0;
    // The order of a fill: a file-system folder (FolderEnumeratesInNameOrder) hands its items
    // out in its CompareIDs(0) order, folders first, then names in natural order. The shell list
    // inserts every fetched item at row 0, so after a fill its rows stand in exactly the reverse
    // of that order, as one run in front of the rows it already held; it knows this, and the
    // Name sort that follows checks each row against its neighbour and turns the run round
    // (StableSort) without making any sort keys. Other folders promise no order.
    virtual HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** enumerator) = 0;
    virtual HRESULT BindToObject(PCUIDLIST_RELATIVE list, IBindCtx* bindContext, REFIID iid,
                                 void** object) = 0;
    virtual HRESULT BindToStorage(PCUIDLIST_RELATIVE list, IBindCtx* bindContext, REFIID iid,
                                  void** object) = 0;
    // The order of two items: the low 16 bits of a success code, read as a signed number.
    virtual HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE first,
                               PCUIDLIST_RELATIVE second) = 0;
    virtual HRESULT CreateViewObject(HWND owner, REFIID iid, void** object) = 0;
    virtual HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY lists,
                                    SFGAOF* attributes) = 0;
    virtual HRESULT GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY lists, REFIID iid,
                                  UINT* reserved, void** object) = 0;
    virtual HRESULT GetDisplayNameOf(PCUITEMID_CHILD list, SHGDNF flags, STRRET* name) = 0;
    virtual HRESULT SetNameOf(HWND owner, PCUITEMID_CHILD list, LPCWSTR name, SHGDNF flags,
                              PITEMID_CHILD* newList) = 0;

protected:
    ~IShellFolder() = default;
};

// Context menus.
inline constexpr UINT CMF_NORMAL = 0x0000;
inline constexpr UINT CMF_DEFAULTONLY = 0x0001;
inline constexpr UINT CMF_VERBSONLY = 0x0002;
inline constexpr UINT CMF_EXPLORE = 0x0004;
inline constexpr UINT CMF_NOVERBS = 0x0008;
inline constexpr UINT CMF_CANRENAME = 0x0010;

// GetCommandString.
inline constexpr UINT GCS_VERBA = 0x0000;
inline constexpr UINT GCS_HELPTEXTA = 0x0001;
inline constexpr UINT GCS_VALIDATEA = 0x0002;
inline constexpr UINT GCS_VERBW = 0x0004;
inline constexpr UINT GCS_HELPTEXTW = 0x0005;
inline constexpr UINT GCS_VALIDATEW = 0x0006;

struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCSTR lpVerb; // a verb name, or a command offset in its low word
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    DWORD dwHotKey;
    void* hIcon;
};

class IContextMenu : public IUnknown {
public:
    // Adds the menu's commands from idCmdFirst on; returns the count of ids used in its code.
    virtual HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                     UINT flags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    virtual HRESULT GetCommandString(UINT_PTR command, UINT type, UINT* reserved, LPSTR name,
                                     UINT nameLength) = 0;

protected:
    ~IContextMenu() = default;
};

class IContextMenu2 : public IContextMenu {
public:
    virtual HRESULT HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IContextMenu2() = default;
};

// SHGetFileInfoW.
struct SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

inline constexpr UINT SHGFI_ICON = 0x000000100;
inline constexpr UINT SHGFI_DISPLAYNAME = 0x000000200;
inline constexpr UINT SHGFI_TYPENAME = 0x000000400;
inline constexpr UINT SHGFI_ATTRIBUTES = 0x000000800;
inline constexpr UINT SHGFI_ICONLOCATION = 0x000001000;
inline constexpr UINT SHGFI_EXETYPE = 0x000002000;
inline constexpr UINT SHGFI_SYSICONINDEX = 0x000004000;
inline constexpr UINT SHGFI_LINKOVERLAY = 0x000008000;
inline constexpr UINT SHGFI_SELECTED = 0x000010000;
inline constexpr UINT SHGFI_LARGEICON = 0x000000000;
inline constexpr UINT SHGFI_SMALLICON = 0x000000001;
inline constexpr UINT SHGFI_OPENICON = 0x000000002;
inline constexpr UINT SHGFI_SHELLICONSIZE = 0x000000004;
inline constexpr UINT SHGFI_PIDL = 0x000000008;
inline constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000000010;
inline constexpr UINT SHGFI_ADDOVERLAYS = 0x000000020;
inline constexpr UINT SHGFI_OVERLAYINDEX = 0x000000040;

// Special folders.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_BITBUCKET = 0x000A;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_DRIVES = 0x0011;
inline constexpr int CSIDL_PROFILE = 0x0028;

// File attributes and times.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// 100-nanosecond intervals since 1601-01-01.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

// SHGetDataFromIDListW formats.
inline constexpr int SHGDFIL_FINDDATA = 1;
inline constexpr int SHGDFIL_NETRESOURCE = 2;
inline constexpr int SHGDFIL_DESCRIPTIONID = 3;

// Automation dates: days since 1899-12-30, the fraction being the time of day.
using DATE = double;
// Automation strings: wide text from the task allocator's sibling heap, freed with SysFreeString.
using BSTR = WCHAR*;
using LCID = DWORD;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
