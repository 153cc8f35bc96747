#pragma once
// What the list view and the tree view share.

#include "platform/win/WindowApi.h"

// Sends a notification to the control's parent with WM_NOTIFY, after filling the header's
// sender, id and code. Returns the parent's answer (0 without a parent).
LRESULT SendNotification(HWND control, UINT code, NMHDR* header);
