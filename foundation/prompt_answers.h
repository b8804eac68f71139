#pragma once
// Answers given in advance to the prompts an operation may reach, for a run in which nobody can
// answer a window (the automation server): a member that takes such an answer from its
// arguments sets it for the length of its call with PROMPT_ANSWER_SCOPE, and the windowless
// message sink answers the prompt of that caption with it. The caption is compared ignoring
// case. Process-wide, user-interface thread only.

#include "platform/CString.h"

#include <optional>

// The answer given for the prompt of `caption`, if any.
std::optional<CString> prompt_answer(const CString& caption);

// Gives `answer` for the prompt of `caption` until the scope ends; the answer given before (for
// the same caption) comes back then.
class PROMPT_ANSWER_SCOPE {
public:
    PROMPT_ANSWER_SCOPE(const CString& caption, const CString& answer);
    ~PROMPT_ANSWER_SCOPE();
    PROMPT_ANSWER_SCOPE(const PROMPT_ANSWER_SCOPE&) = delete;
    PROMPT_ANSWER_SCOPE& operator=(const PROMPT_ANSWER_SCOPE&) = delete;

private:
    CString caption_;
    std::optional<CString> previous_;
};
