/*
 * Pairs one begin call with one end call; Restore ends and begins again.
 */
#include "platform/framework/WaitCursor.h"

#include "platform/win/WindowApi.h"

CWaitCursor::CWaitCursor() {
    BeginWaitCursorOverride();
}

CWaitCursor::~CWaitCursor() {
    EndWaitCursorOverride();
}

void CWaitCursor::Restore() {
    EndWaitCursorOverride();
    BeginWaitCursorOverride();
}
