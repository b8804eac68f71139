#include "platform/HeadlessMessageSink.h"

namespace {

HeadlessMessageSink& default_sink() {
    static HeadlessMessageSink sink;
    return sink;
}

IMessageSink* g_sink = nullptr;
thread_local IMessageSink* t_thread_sink = nullptr;

} // namespace

IMessageSink& message_sink() {
    if (t_thread_sink)
        return *t_thread_sink;
    return g_sink ? *g_sink : default_sink();
}

void set_thread_message_sink(IMessageSink* sink) {
    t_thread_sink = sink;
}

IMessageSink* set_message_sink(IMessageSink* sink) {
    IMessageSink* previous = g_sink ? g_sink : &default_sink();
    g_sink = sink;
    return previous;
}

void HeadlessMessageSink::set_status_pane(int pane, const CString& text) {
    if (pane == 0 || pane == 1)
        panes[pane] = text;
    if (echo_status_ && out_ && pane == 1 && !text.IsEmpty())
        std::fprintf(out_, "%s\n", text.GetString());
}

int HeadlessMessageSink::message_box(const CString& caption, const CString& text, unsigned style) {
    boxes.push_back({caption, text, style});
    if (out_)
        std::fprintf(out_, "%s: %s\n", caption.GetString(), text.GetString());
    if (next_answer)
        return next_answer;
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        if ((style & MB_DEFMASK) == MB_DEFBUTTON3)
            return IDCANCEL;
        return (style & MB_DEFMASK) == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_OKCANCEL:
        return (style & MB_DEFMASK) == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
    default:
        return IDOK;
    }
}

void HeadlessMessageSink::beep(unsigned type) {
    beeps.push_back(type);
}

bool HeadlessMessageSink::poll_abort_key() {
    return abort_requested_.exchange(false);
}

namespace {

// Forgets the sink's pointer to a dialog when the dialog goes.
class TrackedProgressDialog : public HeadlessProgressDialog {
public:
    TrackedProgressDialog(const CString& title, bool show, HeadlessProgressDialog** tracker)
        : HeadlessProgressDialog(title, show), tracker_(tracker) {
        *tracker_ = this;
    }
    ~TrackedProgressDialog() override {
        if (*tracker_ == this)
            *tracker_ = nullptr;
    }

private:
    HeadlessProgressDialog** tracker_;
};

} // namespace

std::unique_ptr<IProgressDialog> HeadlessMessageSink::create_progress_dialog(const CString& title,
                                                                             bool show) {
    return std::make_unique<TrackedProgressDialog>(title, show, &last_dialog);
}

CString HeadlessMessageSink::choose(const CString&, const CString&,
                                    const std::vector<CString>& choices) {
    for (const CString& choice : choices)
        if (choice == next_choice)
            return choice;
    return choices.empty() ? CString() : choices.front();
}
