#pragma once
// A hook the Gerber reader offers the G04 comments its own handling leaves alone (the text after
// "G04", trimmed). Converted files that carry records of their own in comments install it while
// they are read. The hook answers false for a record it does not know (after reporting it): the
// reading of the file then ends with failure. Null: no hook. User-interface thread only.

#include <string>

using GERBER_COMMENT_HOOK = bool (*)(const std::string& text);
extern GERBER_COMMENT_HOOK g_gerber_comment_hook;

// Installs a hook for its lifetime and puts the previous one back.
class GERBER_COMMENT_HOOK_SCOPE {
public:
    explicit GERBER_COMMENT_HOOK_SCOPE(GERBER_COMMENT_HOOK hook) : saved_(g_gerber_comment_hook) {
        g_gerber_comment_hook = hook;
    }
    ~GERBER_COMMENT_HOOK_SCOPE() { g_gerber_comment_hook = saved_; }
    GERBER_COMMENT_HOOK_SCOPE(const GERBER_COMMENT_HOOK_SCOPE&) = delete;
    GERBER_COMMENT_HOOK_SCOPE& operator=(const GERBER_COMMENT_HOOK_SCOPE&) = delete;

private:
    GERBER_COMMENT_HOOK saved_;
};
