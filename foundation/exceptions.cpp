/*
 * Turns exceptions that end an operation into messages and shared state. run_guarded runs a job
 * and, on a throw, report_current_exception rethrows it to pick a reporter by type. Those
 * reporters settle the pending results before they show anything. Abort points travel as
 * ABORT_JUMP and normally stop at run_at_recovery_point, which turns them back into a return code;
 * without one they reach the same reporters.
 */
#include "foundation/exceptions.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/CException.h"

#include <cstdarg>
#include <cstring>
#include <stdexcept>

VIEW_DIRTY_FLAG g_view_dirty;
bool (*g_view_dirty_repaint)() = nullptr;

VIEW_DIRTY_FLAG& VIEW_DIRTY_FLAG::operator=(int value) {
    value_ = static_cast<unsigned char>(value);
    if (value_ == 0)
        requested_ = false;
    else if (!requested_)
        requested_ = g_view_dirty_repaint && g_view_dirty_repaint();
    return *this;
}

namespace {

const char k_declined_prompt[] = "domain_error";

// Pending results of an operation whose WORKING_GUARD ended by an exception are kept until the
// entry's reporter has run: a user abort commits them, every other outcome discards them.
void discard_deferred_pending() {
    if (!g_pending_discard_deferred)
        return;
    g_pending_discard_deferred = false;
    if (foundation_hooks().clear_pending)
        foundation_hooks().clear_pending();
}

} // namespace

KRV_EXCEPTION::KRV_EXCEPTION(int code, ...) {
    va_list args;
    va_start(args, code);
    report_error_v(true, code, args);
    va_end(args);
}

DEBUG_EXCEPTION::DEBUG_EXCEPTION(uint32_t code, std::shared_ptr<const DEBUG_DRAWING> drawing,
                                 const char* text)
    : code_(code), drawing_(std::move(drawing)), text_(text) {}

void throw_error(const char* format, ...) {
    FORMAT_VARARGS(text, format);
    throw KRV_EXCEPTION(text);
}

void throw_error_plain() {
    throw KRV_EXCEPTION("");
}

void throw_user_cancel() {
    throw USER_CANCEL_EXCEPTION();
}

void throw_prompt_declined() {
    throw std::domain_error(k_declined_prompt);
}

CString internal_error_text_v(const char* format, va_list args) {
    CString text = "System error.\n";
    if (format) {
        text += format_string_v(format, args);
        text += "\n";
    }
    text += "Please report this problem to technical support,\n"
            "with the steps that led to it: support@quillon.example\n";
    return text;
}

CString internal_error_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CString text = internal_error_text_v(format, args);
    va_end(args);
    return text;
}

void throw_internal_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The text is built and va_end called before the throw, since nothing after a throw runs;
    // runtime_error keeps its own copy of the string.
    CString text = internal_error_text_v(format, args);
    va_end(args);
    throw std::runtime_error(text.str());
}

bool is_prompt_declined(const std::exception& e) {
    return std::strcmp(e.what(), k_declined_prompt) == 0;
}

void report_caught_exception(const KRV_EXC_BASE& e) {
    if (dynamic_cast<const USER_CANCEL_EXCEPTION*>(&e)) {
        // Dropping the flag first cancels the deferred discard, so the pending results can be
        // committed; the clear comes only after the commit.
        g_pending_discard_deferred = false;
        FoundationHooks& hooks = foundation_hooks();
        if (hooks.commit_pending)
            hooks.commit_pending(true, true);
        if (hooks.clear_pending)
            hooks.clear_pending();
        g_last_error_code = -1;
        show_aborted();
        return;
    }
    discard_deferred_pending();
    if (auto* jump = dynamic_cast<const ABORT_JUMP*>(&e)) {
        // An abort point outside any recovery point: report at the entry instead.
        report_error_code(jump->code());
        return;
    }
    if (dynamic_cast<const KRV_EXCEPTION*>(&e)) {
        CString text = e.message();
        // An empty text shows nothing and leaves g_last_error_code alone, so a number reported by
        // the KRV_EXCEPTION(int, ...) constructor is not overwritten with -1.
        if (!text.IsEmpty()) {
            g_last_error_code = -1;
            show_error_text(text);
        }
        return;
    }
    // Any other KRV_EXC_BASE type ends here without a message.
    if (auto* debug = dynamic_cast<const DEBUG_EXCEPTION*>(&e))
        report_debug_exception(*debug);
}

void report_krv_exception(const KRV_EXC_BASE& e, const char* context) {
    CString text = e.message();
    // Unlike report_caught_exception, this leaves pending results alone and goes by the message
    // only: a user cancel is shown as an error, an ABORT_JUMP shows nothing.
    if (text.IsEmpty())
        return;
    g_last_error_code = -1;
    if (context && *context)
        text = CString(context) + ": " + text;
    show_error_text(text);
}

void report_debug_exception(const DEBUG_EXCEPTION& e) {
    if (e.code() <= 1 && e.drawing()) {
        e.drawing()->draw(static_cast<int>(e.code()));
        e.free_drawing();
    }
    CString text = e.message();
    if (!text.IsEmpty())
        show_error_text(text);
}

void report_mfc_exception(CException* e) {
    if (!e)
        return;
    if (dynamic_cast<CMemoryException*>(e)) {
        g_pending_discard_deferred = false;
        if (foundation_hooks().report_database_exception) {
            foundation_hooks().report_database_exception(e, 0);
        } else {
            // No database in this run: nothing pending to discard, only the report remains.
            e->Delete();
            report_error(43);
        }
        return;
    }
    discard_deferred_pending();
    g_view_dirty = 1;
    g_last_error_code = -1;
    char buffer[201];
    // The message must be copied out before Delete, after which e is gone.
    e->GetErrorMessage(buffer, sizeof buffer);
    e->Delete();
    show_error_text(buffer);
}

void report_std_exception(const std::exception& e) {
    discard_deferred_pending();
    g_view_dirty = 1;
    // A declined prompt has its deferred results discarded, where a user cancel commits them, and
    // it leaves g_last_error_code as it was.
    if (is_prompt_declined(e)) {
        show_aborted();
        return;
    }
    g_last_error_code = -1;
    show_error_text(e.what());
}

void report_current_exception() {
    try {
        // Needs an exception being handled: a bare throw without one ends the program. The
        // KRV_EXC_BASE handler must stay ahead of the one for std::exception, its base, or it
        // would never be reached.
        throw;
    } catch (const KRV_EXC_BASE& e) {
        report_caught_exception(e);
    } catch (CException* e) {
        report_mfc_exception(e);
    } catch (const std::exception& e) {
        report_std_exception(e);
    }
}

bool run_guarded(std::function<void()> job) {
    bool ok = false;
    try {
        job();
        ok = true;
    } catch (...) {
        // Destroys what the job captured before a message is shown, and also when the exception is
        // of a type that report_current_exception lets through.
        job = nullptr;
        report_current_exception();
    }
    job = nullptr;
    return ok;
}

int run_at_recovery_point(const std::function<void()>& body) {
    report_error(0);
    try {
        body();
    } catch (const ABORT_JUMP& jump) {
        report_error_code(jump.code());
        return jump.code();
    }
    return 0;
}

int abort_operation(int code) {
    // Code 0 is never thrown from here, which leaves 0 free to mean a normal end in
    // run_at_recovery_point.
    if (code != 0)
        throw ABORT_JUMP(code);
    return 0;
}

void abort_operation_now() {
    throw ABORT_JUMP(-1);
}

bool check_user_abort() {
    if (!poll_user_abort())
        return false;
    // Shown here because the recovery point only records -1.
    show_aborted_if_progress();
    throw ABORT_JUMP(-1);
}
