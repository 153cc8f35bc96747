#pragma once
// The header control class (WC_HEADERW).

// Registers the class; the window layer and InitCommonControlsEx call it once.
void RegisterHeaderClass();
