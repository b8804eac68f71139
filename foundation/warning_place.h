#pragma once
#include "platform/CString.h"

// While a reader reads a file, the place it is at ("File 'board.gbr', line 98"): every warning
// asked meanwhile (a box or, in quiet runs, the status line) names it on its first line, so that
// a warning of one file of a folder says which file and where. Scopes nest; the innermost one
// names the place. `where` is called with `context` when a warning is shown; an empty answer adds
// nothing. One thread's scopes never name another thread's warnings.
class WARNING_PLACE_SCOPE {
public:
    WARNING_PLACE_SCOPE(CString (*where)(const void* context), const void* context);
    ~WARNING_PLACE_SCOPE();
    WARNING_PLACE_SCOPE(const WARNING_PLACE_SCOPE&) = delete;
    WARNING_PLACE_SCOPE& operator=(const WARNING_PLACE_SCOPE&) = delete;
    // The text with the innermost scope's place on a line before it.
    static CString placed(const CString& text);

private:
    CString (*where_)(const void*);
    const void* context_;
    WARNING_PLACE_SCOPE* outer_;
};
