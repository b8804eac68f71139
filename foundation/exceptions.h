#pragma once
// The program's exception family, its throw functions, the reporters that a command's entry
// calls by type, run_guarded, and the abort points of long loops.
//
// Errors that end an operation are thrown by value and caught by reference at the command's
// entry, which catches, in this order, KRV_EXC_BASE (report_caught_exception), CException*
// (report_mfc_exception) and std::exception (report_std_exception); run_guarded does exactly
// that. A declined prompt is the standard domain_error whose what() is "domain_error": it ends
// the operation like a user abort and is shown as "Aborted", never as an error.

#include "platform/CString.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class CException;

class KRV_EXC_BASE : public std::exception {
public:
    ~KRV_EXC_BASE() override = default;
    // The text to show; what() keeps the standard default text on purpose.
    virtual CString message() const { return CString(what()); }
};

class KRV_EXCEPTION : public KRV_EXC_BASE {
public:
    // A null text gives an empty text, which the reporter does not show.
    explicit KRV_EXCEPTION(const char* text) : text_(text) {}
    explicit KRV_EXCEPTION(const CString& text) : text_(text) {}
    // Reports error `code` of the error table at once (report_error) and carries an empty text,
    // so that the catch site does not report it a second time.
    explicit KRV_EXCEPTION(int code, ...);
    KRV_EXCEPTION(const KRV_EXCEPTION&) = default;
    CString message() const override { return text_; }

protected:
    KRV_EXCEPTION() = default;
    CString text_;
};

class USER_CANCEL_EXCEPTION : public KRV_EXC_BASE {
public:
    CString message() const override { return "Aborted by user"; }
};

// What a debugging report carries to be drawn: the thrower, which knows what the pieces are,
// makes it (the polygon groups of database/debug_group_drawing.h); it frees its pieces when
// destroyed.
class DEBUG_DRAWING {
public:
    virtual ~DEBUG_DRAWING() = default;
    // Draws the pieces; `step` is the report's code.
    virtual void draw(int step) const = 0;
};

// A debugging report: codes 0 and 1 carry a drawing that the reporter draws (polygon groups:
// code 0 all into layer 1, code 1 group n into layer n) and then frees; other codes (the
// hosted-form command interpreter) carry only a text.
class DEBUG_EXCEPTION : public KRV_EXC_BASE {
public:
    // `drawing` may be null; a null text is empty.
    DEBUG_EXCEPTION(uint32_t code, std::shared_ptr<const DEBUG_DRAWING> drawing, const char* text);
    CString message() const override { return text_; }
    uint32_t code() const { return code_; }
    // The drawing, or null once it was freed or when there was none.
    const DEBUG_DRAWING* drawing() const { return drawing_.get(); }
    // Frees the drawing (when no other copy of the report holds it).
    void free_drawing() const { drawing_.reset(); }

private:
    uint32_t code_;
    // Shared because exceptions are copied while thrown; the last copy frees the drawing.
    mutable std::shared_ptr<const DEBUG_DRAWING> drawing_;
    CString text_;
};

// Thrown by analyses whose violation collector has reached its limit; the analysis catches it,
// reports "Exceeded error limit" and keeps what it found.
class TOO_MANY_ERRORS {};

// The jump of an abort point: carries an error number (or -1) to the recovery point of the
// running operation (run_at_recovery_point). Frames in between are unwound as for any exception.
class ABORT_JUMP : public KRV_EXC_BASE {
public:
    explicit ABORT_JUMP(int code) : code_(code) {}
    int code() const { return code_; }
    CString message() const override { return CString(); }

private:
    int code_;
};

// Set whenever the element database changes or a failure may have left the view stale. Setting
// it is what asks for a repaint: the first set after the view last drew calls the view's repaint
// request (g_view_dirty_repaint), so no command has to remember to ask. A request the view could
// not take (no view yet, or the view is drawing) is asked again at the next set.
class VIEW_DIRTY_FLAG {
public:
    VIEW_DIRTY_FLAG& operator=(int value);
    operator unsigned char() const { return value_; }
    // The view's own paths (a paint under a locked interface, an abandoned drawing): dirty for
    // the next paint, without asking for one now.
    void set_quietly(unsigned char value) {
        value_ = value;
        requested_ = false;
    }

private:
    unsigned char value_ = 0;
    bool requested_ = false;
};
extern VIEW_DIRTY_FLAG g_view_dirty;
// Installed by the view while it exists: schedules a repaint; false when it could not.
extern bool (*g_view_dirty_repaint)();

[[noreturn]] void throw_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void throw_error_plain();
[[noreturn]] void throw_user_cancel();
// Throws the declined-prompt signal, std::domain_error("domain_error").
[[noreturn]] void throw_prompt_declined();
// Throws std::runtime_error with internal_error_text of the same arguments.
[[noreturn]] void throw_internal_error(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// "System error.\n", then the formatted text and "\n" when a format is given, then the request to
// report the problem to technical support.
CString internal_error_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString internal_error_text_v(const char* format, va_list args);

// True when `e` is the declined-prompt signal.
bool is_prompt_declined(const std::exception& e);

void report_caught_exception(const KRV_EXC_BASE& e);
// Shows "<context>: <message>" (or the message alone) as an error when the message is not empty.
void report_krv_exception(const KRV_EXC_BASE& e, const char* context);
void report_debug_exception(const DEBUG_EXCEPTION& e);
// Reports and deletes a framework exception.
void report_mfc_exception(CException* e);
void report_std_exception(const std::exception& e);
// Reports the exception being handled by the type-ordered reporters above; for use inside a
// catch (...) of an entry that cannot use run_guarded. Anything else is rethrown.
void report_current_exception();

// Runs `job` under the catch pattern of a command entry. True when it returned normally; false
// when it threw something that was caught and reported. `job` is destroyed before returning.
bool run_guarded(std::function<void()> job);

// Abort points. run_at_recovery_point runs `body` as an operation with a recovery point: it
// resets g_last_error_code (report_error of 0), runs the body, and when an abort point leaves it,
// passes the carried code to report_error (shown when above 0, only recorded when -1). Returns 0
// or the carried code. Other exceptions pass through to the command's entry.
int run_at_recovery_point(const std::function<void()>& body);
// Code 0 returns 0; any other code leaves the running operation for its recovery point.
int abort_operation(int code);
[[noreturn]] void abort_operation_now();
// Polls for a user abort; when one was requested, shows "Aborted" if a progress text was
// showing and leaves for the recovery point with -1. Otherwise returns false.
bool check_user_abort();
