#pragma once
// The data exchange of a dialog, without a window system: the direction (saving = the user
// pressed OK and the typed texts are read back; otherwise the dialog is being filled) and the
// first failed check (the control it names and the message). Checks record a failure with
// fail() and the dialog, when it has windows, shows the message, selects the control and stays
// open (fail_dlg_field). Later checks of the same exchange see ok() false and do nothing, so the
// caller's values are written only when every check passed. Plain value; one exchange per OK.

#include "platform/CString.h"

struct DATA_EXCHANGE {
    bool saving = true;
    bool failed = false;
    int failed_id = 0; // the control of the first failure; 0 when none is named
    CString message;   // the first failure's text

    explicit DATA_EXCHANGE(bool saving_ = true) : saving(saving_) {}
    // Records the first failure; always false, so a check can end with `return dx.fail(...)`.
    bool fail(int id, const CString& text);
    bool ok() const { return !failed; }
};
