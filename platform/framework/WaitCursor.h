#pragma once
// Shows the application's wait cursor for the object's lifetime, also when an exception ends the
// scope. Nested wait cursors stack.

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait cursor again after something (a dialog, a menu) may have changed the cursor.
    void Restore();
};
