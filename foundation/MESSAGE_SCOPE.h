#pragma once
// A scope around a run of messages (an import, a command, the start-up). The first scope created
// while none is registered becomes the registered one (g_message_scope): it resets the last
// error and warning codes, remembers the answers to warnings, the errors already asked through
// warn_once, and owns the error-message object handed to library-style code. Nested scopes
// register nothing, so answers live as long as the outermost scope. User-interface thread only.

#include <bitset>
#include <map>
#include <memory>

class CamErrorMessages;

class MESSAGE_SCOPE {
public:
    MESSAGE_SCOPE();
    ~MESSAGE_SCOPE();
    MESSAGE_SCOPE(const MESSAGE_SCOPE&) = delete;
    MESSAGE_SCOPE& operator=(const MESSAGE_SCOPE&) = delete;

    // answer: 0 Yes, 1 No; for the three-way question 0, 1 or 2. Overwrites an earlier answer.
    void remember_answer(int code, int answer);
    // The remembered answer, or -1.
    int find_answer(int code) const;
    // Sets the show-once bit of an error code; true when it was already set. Only the registered
    // scope has the bits (others answer false).
    bool test_and_set_shown(int code);
    // The registered scope's error-message object; null in nested scopes.
    CamErrorMessages* error_messages() const { return error_messages_.get(); }

private:
    std::unique_ptr<std::bitset<199>> shown_once_;
    std::map<int, int> answers_;
    std::unique_ptr<CamErrorMessages> error_messages_;
};

// The registered scope, or null.
extern MESSAGE_SCOPE* g_message_scope;
