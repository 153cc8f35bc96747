#pragma once
// The tree-view control class (WC_TREEVIEWW).

// Registers the class; the window layer and InitCommonControlsEx call it once.
void RegisterTreeViewClass();
