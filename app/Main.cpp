// The program's entry point is the framework's; this unit only makes sure that the one
// application object is linked into the executable.
#include "app/QuillmereApp.h"

CQuillmereApp& programApplication = theApp;
