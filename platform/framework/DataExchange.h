#pragma once
// One run of a dialog's data exchange: which dialog, and which way the data goes.

#include "platform/win/BaseTypes.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : dialog(dialog), saveAndValidate(saveAndValidate) {}

    CWnd* dialog;
    // TRUE: from the controls into the dialog's members; FALSE: the other way.
    BOOL saveAndValidate;
};

// Binds the dialog's control with this id to the control object: on the first exchange (the
// object has no window yet) the control's window is subclassed to the object, which runs its
// attach hook. No such control in the dialog throws CInvalidArgException.
void BindControl(CDataExchange* exchange, int id, CWnd& control);
