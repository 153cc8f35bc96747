#include "platform/comctl/CommonControls.h"

#include "platform/win/WindowWidgets.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    if (!controls || controls->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    EnsureStandardControlClasses();
    return TRUE;
}
