/*
 * Formats texts and sends them through the message sink to boxes, beeps or one of two status
 * panes: pane 0 for prompts, pane 1 for status and progress. Everything for pane 1 meets in
 * set_status_text, while g_progress_active tells whether a progress text was put there, so that
 * clearing progress spares a later status text. Errors are recorded in globals before the choice
 * between box and status line, so quiet runs keep them too. The yes/no questions funnel into
 * ask_question_box, which answers by itself in quiet mode. The shared globals are used without
 * locking.
 */
#include "foundation/messages.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/error_count.h"
#include "foundation/progress.h"
#include "platform/MessageSink.h"

signed char g_verbosity = 1;
unsigned char g_progress_active = 0;
CString g_app_title = "Quillon";
CString g_status_text;
CString g_last_error_text;
int g_last_error_code = 0;
int g_last_warning_code = 0;
// Counts quiet errors as well as those shown in a box.
unsigned g_errors_shown = 0;

namespace {

void show_box(const CString& text, unsigned style) {
    message_sink().message_box(g_app_title, text, style);
}

bool ask_with_suffix(const CString& text, const char* suffix) {
    // Both No (0) and Cancel (-1) become false, and since No is the default, a quiet run also gets
    // false.
    return ask_question_box(text + suffix, true, false) == 1;
}

} // namespace

namespace {

// Indexed by level + 1, so the order must follow the levels: -1 is entry 0 and 2 is entry 3.
const char* const k_mode_names[] = {"Background", "Batch", "Interactive", "Detailed"};

} // namespace

void set_messages_mode(int level) {
    // Ignoring the current level keeps the redraw lock balanced: a second switch to -1 would
    // otherwise take a second lock that a single switch back doesn't release.
    if (level < -1 || level > 2 || level == g_verbosity)
        return;
    // Going from 1 to -1 takes the lock, -1 to 2 releases it, and 0 to 2 touches neither.
    if (level == -1)
        count_redraw_lock(true);
    else if (g_verbosity == -1)
        count_redraw_lock(false);
    g_verbosity = static_cast<signed char>(level);
}

const char* messages_mode_name(int level) {
    return level >= -1 && level <= 2 ? k_mode_names[level + 1] : nullptr;
}

int messages_mode_from_name(const char* name) {
    for (int level = -1; level <= 2; ++level)
        if (name && CString(name).CompareNoCase(k_mode_names[level + 1]) == 0)
            return level;
    // A null name ends here too. As -2 is out of range, set_messages_mode ignores it.
    return -2;
}

void set_status_text(const char* text) {
    if (!text || !*text) {
        // An already empty status needs no call to the sink.
        if (g_status_text.IsEmpty())
            return;
        g_status_text.Empty();
    } else {
        // The pane gets a single line: "a\r\nb" becomes "a b". Working on a copy also lets the
        // caller pass g_status_text itself.
        CString t(text);
        t.Remove('\r');
        t.Replace('\n', ' ');
        g_status_text = t;
    }
    message_sink().set_status_pane(1, g_status_text);
}

void show_status(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    show_status_text(text);
}

void show_status_text(const char* text) {
    // Marks the pane as holding a plain status, which clear_progress_text must leave alone.
    g_progress_active = 0;
    set_status_text(text);
}

void show_progress(const char* format, ...) {
    va_list args;
    va_start(args, format);
    show_progress_v(format, args);
    va_end(args);
}

void show_progress_v(const char* format, va_list args) {
    if (!format) {
        clear_progress_text();
        return;
    }
    CString text = format_string_v(format, args);
    // A context with a display of its own shows the text as its detail.
    if (progress_detail(text))
        return;
    // Set only when the text goes to the pane; a text taken by progress_detail leaves the flag as
    // it was.
    g_progress_active = 1;
    set_status_text(text + "...");
}

void clear_progress_text() {
    // The flag stays set after the clearing, so show_aborted_if_progress still reports an abort.
    if (g_progress_active)
        set_status_text("");
}

void show_working() {
    show_progress("Working");
}
void show_done() {
    show_status_text("Done");
}
void show_aborted() {
    show_status_text("Aborted");
}

void show_aborted_if_progress() {
    if (g_progress_active)
        show_aborted();
}

void clear_status() {
    show_status_text("");
}

void sound_warning_beep() {
    if (!messages_quiet())
        message_sink().beep(MB_ICONEXCLAMATION);
}

void sound_beep() {
    if (!messages_quiet())
        message_sink().beep(0xFFFFFFFFu);
}

void show_info(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    if (!messages_quiet())
        show_box(text, MB_OK | MB_ICONINFORMATION);
    // Comes after the box, so the text stays readable in the status line once the box is closed.
    show_status_text(text);
}

void show_info_or_status(bool as_box, const char* format, ...) {
    FORMAT_VARARGS(text, format);
    // Mode 2 takes the default branch of show_message, a box plus the status line; mode 0 is the
    // status line alone.
    show_message(as_box ? 2 : 0, text, MB_ICONINFORMATION);
}

void show_error(const char* format, ...) {
    if (!format)
        return;
    FORMAT_VARARGS(text, format);
    show_error_text(text);
}

void show_error_text(const char* text) {
    if (!text)
        return;
    // Recorded ahead of the quiet test, so the last error is known in either mode.
    g_last_error_text = text;
    ++g_errors_shown;
    if (messages_quiet()) {
        show_status_text(text);
        return;
    }
    message_sink().beep(MB_ICONSTOP);
    show_box(text, MB_OK | MB_ICONSTOP);
}

void show_message(int mode, const char* text, unsigned box_type) {
    switch (mode) {
    case -1:
        // The "%s" keeps percent signs in the text from being read as conversions. A null text
        // becomes an empty one here, whereas a null format would clear the progress text.
        show_progress("%s", text ? text : "");
        break;
    case 0:
        show_status_text(text);
        break;
    case 1:
        if (messages_quiet())
            show_status_text(text);
        else
            show_box(text, box_type);
        break;
    default:
        if (!messages_quiet())
            show_box(text, box_type);
        show_status_text(text);
        break;
    }
}

// Unlike show_error_text, this shows its box in quiet mode too and leaves g_last_error_text
// unchanged.
void show_error_box(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    ++g_errors_shown;
    message_sink().message_box(g_app_title, text, MB_OK | MB_ICONSTOP);
}

void message_box_main(const char* caption, const char* format, ...) {
    FORMAT_VARARGS(text, format);
    message_sink().message_box(caption ? caption : "", text, MB_OK);
}

int ask_question_box(const char* text, bool default_yes, bool with_cancel) {
    if (messages_quiet())
        return default_yes ? 1 : 0;
    // The first button, Yes, is the default without a flag; MB_DEFBUTTON2 moves the default to No.
    unsigned style = (with_cancel ? MB_YESNOCANCEL : MB_YESNO) | (default_yes ? 0u : MB_DEFBUTTON2);
    int answer = message_sink().message_box(g_app_title, text ? text : "", style);
    if (answer == IDYES)
        return 1;
    if (answer == IDNO)
        return 0;
    // Cancel, or any other result that is neither Yes nor No.
    return -1;
}

bool ask_yes_no(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    return ask_with_suffix(text, "?");
}

bool ask_ignore(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    return ask_with_suffix(text, ".\nIgnore?");
}

bool ask_continue(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    return ask_with_suffix(text, ".\nContinue?");
}

bool ask_are_you_sure(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    return ask_with_suffix(text, ".\nAre you sure?");
}

void show_prompt_text(const char* text) {
    message_sink().set_status_pane(0, text ? text : "");
}

namespace {

CString load_string(unsigned id) {
    auto& load = foundation_hooks().load_string_resource;
    // Without a loader hook the text is empty, so the prompt pane is emptied.
    return load ? load(id) : CString();
}

} // namespace

void show_command_prompt(unsigned id) {
    if (id == 0) {
        show_prompt_text("");
        return;
    }
    CString text = load_string(id);
    int newline = text.Find('\n');
    show_prompt_text(newline < 0 ? text : text.Left(newline));
}

bool show_tool_prompt(TOOL_PROMPT& tool) {
    // On false neither the pane nor tool.tip has been touched.
    if (!(tool.flags & 1) || tool.control_id == 0)
        return false;
    CString text = load_string(tool.control_id);
    int newline = text.Find('\n');
    show_prompt_text(newline < 0 ? text : text.Left(newline));
    // "Open\nOpens a file" gives the prompt "Open" and the tip "Opens a file". Without a newline
    // the tip is emptied, so no earlier one survives.
    tool.tip = newline < 0 ? CString() : text.Mid(newline + 1).Left(79);
    return true;
}

bool wait_for_key() {
    message_sink().pump_messages();
    return message_sink().wait_for_key() == 13;
}
