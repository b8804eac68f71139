#pragma once
// The modeless progress dialog of a progress scope: a caption, a read-only text of several lines
// and a Cancel button. Pressing Cancel only sets the cancelled flag and shows "Aborting..."; the
// running operation sees the flag at its next poll (nothing is thrown out of the dialog's own
// event handling). set_text may be called from any thread; the rest on the user-interface thread.

#include "platform/CString.h"

class IProgressDialog {
public:
    virtual ~IProgressDialog() = default;
    virtual void set_text(const CString& text) = 0;
    virtual CString text() const = 0;
    virtual void show() = 0;
    virtual bool visible() const = 0;
    virtual bool cancelled() const = 0;
    // Closes the window; the object stays valid until its owner destroys it.
    virtual void close() = 0;
};
