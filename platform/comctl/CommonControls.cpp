/*
 * Accepts a correctly sized request and registers the standard classes, whatever dwICC says.
 */
#include "platform/comctl/CommonControls.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    if (!controls || controls->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    EnsureStandardControlClasses();
    return TRUE;
}
