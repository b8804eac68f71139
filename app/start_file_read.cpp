/*
 * Reads a file on a worker thread whose messages go to a recorder. start() launches run(), which
 * prepares the thread's locale, rounding and sink and calls the supplied reader; join() waits and
 * judges the outcome, and replay() passes the recorded items to the caller's sink. No lock guards
 * the results, so they may be read only after join().
 */
#include "app/start_file_read.h"

#include "app/start_thread.h"

#include "platform/MessageSink.h"

#include <cfenv>
#include <clocale>
#include <locale.h>
#include <sched.h>

namespace {

// The quiet progress dialog of the worker: it shows nothing and is cancelled once a question
// was asked.
class QUIET_PROGRESS : public IProgressDialog {
public:
    // Keeps a reference, not a copy, so a question asked after the dialog was made still cancels
    // it. The recorder must therefore outlive the dialog.
    explicit QUIET_PROGRESS(const bool& asked) : asked_(asked) {}
    void set_text(const CString& text) override { text_ = text; }
    CString text() const override { return text_; }
    void show() override {}
    bool visible() const override { return false; }
    bool cancelled() const override { return asked_; }
    void close() override {}

private:
    const bool& asked_;
    CString text_;
};

} // namespace

// What the worker showed, and whether it asked anything. Written by the worker only, read by
// the caller after the join.
struct START_FILE_READ::RECORDER : IMessageSink {
    struct SHOWN {
        bool is_beep;
        int pane;
        CString text;
        unsigned type;
    };
    std::vector<SHOWN> shown;
    bool asked = false;

    void set_status_pane(int pane, const CString& text) override {
        shown.push_back({false, pane, text, 0});
    }
    // Yes/No boxes get IDNO and other types IDCANCEL, a plain OK notice included. Either way the
    // read counts as asked, so join() returns false.
    int message_box(const CString&, const CString&, unsigned style) override {
        asked = true;
        switch (style & MB_TYPEMASK) {
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
        }
    }
    void beep(unsigned type) override { shown.push_back({true, 0, CString(), type}); }
    // A read that asked stops at its next poll.
    bool poll_abort_key() override { return asked; }
    int wait_for_key() override {
        asked = true;
        return 27;
    }
    std::unique_ptr<IProgressDialog> create_progress_dialog(const CString&, bool) override {
        return std::make_unique<QUIET_PROGRESS>(asked);
    }
    CString choose(const CString&, const CString&, const std::vector<CString>&) override {
        asked = true;
        return CString();
    }
    bool refuse_window(const CString&) override {
        asked = true;
        return true;
    }
};

START_FILE_READ::START_FILE_READ(const CString& path, std::function<bool(const CString&)> read)
    : path_(path), read_(std::move(read)), recorder_(std::make_unique<RECORDER>()) {}

START_FILE_READ::~START_FILE_READ() {
    join();
}

void START_FILE_READ::start() {
    if (started_)
        return;
    started_ = true;
    // Begun off this processor (app/start_thread.h).
    const auto body = [](void* self) -> void* {
        static_cast<START_FILE_READ*>(self)->run();
        return nullptr;
    };
    // If no thread starts, running_ stays false and join() returns false without waiting.
    running_ = start_thread_off_this_processor(worker_, body, this, placement_);
    if (!running_)
        threw_ = true;
}

void START_FILE_READ::run() {
    begun_on_ = sched_getcpu();
    take_back_processors(placement_);
    // The locale the ordinary open reads under: the environment's, numbers as in C.
    locale_t own = newlocale(LC_ALL_MASK, "", locale_t(0));
    if (!own)
        own = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (own)
        if (const locale_t numeric = newlocale(LC_NUMERIC_MASK, "C", own))
            own = numeric;
    const locale_t previous = own ? uselocale(own) : locale_t(0);
    std::fesetround(FE_TONEAREST);
    set_thread_message_sink(recorder_.get());
    try {
        ok_ = read_(path_);
    } catch (...) {
        // An exception leaving the thread's body would end the whole program, so it becomes a flag
        // that join() reads as failure.
        threw_ = true;
    }
    set_thread_message_sink(nullptr);
    if (own) {
        // The thread must leave this locale before it is freed.
        uselocale(previous);
        freelocale(own);
    }
}

bool START_FILE_READ::join() {
    // Joining a thread twice is undefined, and the destructor calls this again after an explicit
    // join(), hence the flag.
    if (!joined_) {
        joined_ = true;
        if (running_)
            pthread_join(worker_, nullptr);
        running_ = false;
    }
    return started_ && ok_ && !threw_ && !recorder_->asked;
}

bool START_FILE_READ::asked() const {
    return recorder_->asked;
}

size_t START_FILE_READ::recorded() const {
    return recorder_->shown.size();
}

void START_FILE_READ::replay() const {
    IMessageSink& sink = message_sink();
    for (const RECORDER::SHOWN& s : recorder_->shown) {
        if (s.is_beep)
            sink.beep(s.type);
        else
            sink.set_status_pane(s.pane, s.text);
    }
}
