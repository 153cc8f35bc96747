/*
 * Plain data layouts with no behaviour of their own. Each notification record has an NMHDR at its
 * start, directly or through nmcd, so its address can travel as an NMHDR pointer in WM_NOTIFY's
 * lParam and be cast back once the code tells its type. The field order is therefore part of the
 * contract between sender and handler.
 */
#pragma once
// The records that travel with the list view, tree view and header messages and notifications.
// Their codes and flags are in platform/win/ControlCodes.h.

#include "platform/win/ControlCodes.h"
#include "platform/win/MessageCodes.h"

// Tree items are opaque handles; the four special values name positions, not items.
struct TREEITEM__;
using HTREEITEM = TREEITEM__*;

// The signed value is sign-extended before it becomes a pointer: with 64-bit pointers -0x10000
// gives 0xFFFFFFFFFFFF0000. The results may only be compared, not dereferenced.
inline HTREEITEM SpecialTreeItem(LONG_PTR value) {
    return reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(value));
}
inline const HTREEITEM TVI_ROOT = SpecialTreeItem(-0x10000);
inline const HTREEITEM TVI_FIRST = SpecialTreeItem(-0x0FFFF);
inline const HTREEITEM TVI_LAST = SpecialTreeItem(-0x0FFFE);
inline const HTREEITEM TVI_SORT = SpecialTreeItem(-0x0FFFD);

// An all-ones pointer that marks text to be asked for on demand. Compare pszText with it before
// reading any characters.
inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1));
inline constexpr int I_IMAGECALLBACK = -1;
inline constexpr int I_CHILDRENCALLBACK = -1;

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
};

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};

struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct TVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};

using PFNTVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);

// lParam is passed through to lpfnCompare as its sortData argument.
struct TVSORTCB {
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;
    LPARAM lParam;
};

struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// Repeats the fields of NMLISTVIEW in the same order and appends uKeyFlags; keep the two in step.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// The union is 0x000E and leaves LVHT_NOWHERE out, so a nonzero AND with it means that some part
// of an item was hit.
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};

using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);

// Custom draw: the view asks its parent before painting, then per item and per sub-item.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};

// nmcd stays first, so that one address serves as this record, as NMCUSTOMDRAW and as NMHDR.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};

struct HDITEMW {
    UINT mask;
    int cxy;
    LPWSTR pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};

struct NMHEADERW {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMW* pitem;
};
