#pragma once
// The list-view control class (WC_LISTVIEWW).

// Registers the class; the window layer and InitCommonControlsEx call it once.
void RegisterListViewClass();
