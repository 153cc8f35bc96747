#pragma once
// The list-view control class (WC_LISTVIEWW): rows with sub-item texts, icons, state bits and
// item data, in report view with a header (SysHeader32, child id 0) or in the icon views.

// Registers the class; the window layer and InitCommonControlsEx call it once.
void RegisterListViewClass();
