#pragma once
// The sink of batch runs and tests: boxes and status texts go to a stream (stderr by default),
// each box is answered with its default button, and abort keys come from request_abort().
// It also records what it was shown so that tests can check the exact texts.

#include "platform/HeadlessProgressDialog.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <cstdio>
#include <vector>

class HeadlessMessageSink : public IMessageSink {
public:
    struct Box {
        CString caption;
        CString text;
        unsigned style;
    };

    explicit HeadlessMessageSink(FILE* out = stderr) : out_(out) {}

    void set_status_pane(int pane, const CString& text) override;
    int message_box(const CString& caption, const CString& text, unsigned style) override;
    void beep(unsigned type) override;
    bool poll_abort_key() override;
    // No keyboard here: answers next_key.
    int wait_for_key() override { return next_key; }
    void set_wait_cursor(bool on) override { wait_cursor = on; }
    std::unique_ptr<IProgressDialog> create_progress_dialog(const CString& title,
                                                            bool show) override;
    // Answers next_choice when it is one of the choices, else the first choice.
    CString choose(const CString& caption, const CString& prompt,
                   const std::vector<CString>& choices) override;

    // Simulates one press of an abort key; safe from any thread.
    void request_abort() { abort_requested_ = true; }
    // Echo status texts to the stream (batch runs); off by default.
    void set_echo_status(bool on) { echo_status_ = on; }
    void set_stream(FILE* out) { out_ = out; }

    // What was shown, for tests.
    std::vector<Box> boxes;
    std::vector<unsigned> beeps;
    CString panes[2];
    // The answer given to the next boxes; 0 means "the default button".
    int next_answer = 0;
    bool wait_cursor = false;
    int next_key = 13;
    CString next_choice;
    // The dialog created last (owned by its progress scope; null once that scope has ended).
    HeadlessProgressDialog* last_dialog = nullptr;

private:
    FILE* out_;
    bool echo_status_ = false;
    std::atomic<bool> abort_requested_{false};
};
