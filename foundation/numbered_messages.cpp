// Numbered errors and warnings over the two message tables, and the warning box.

#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/warning_place.h"
#include "platform/MessageSink.h"
#include "platform/input_files.h"

#include <cstdarg>
#include <cstring>

namespace {

// Heads the boxes only; quiet runs put "WARNING: " in front of the text on the status line
// instead.
const char k_warning_banner[] = "---WARNING---\n";

bool ends_with_question(const CString& text) {
    return !text.IsEmpty() && text[text.GetLength() - 1] == '?';
}

// The table text is a program text, so it is safe as a format; an unknown code has none.
CString format_table_text(const char* format, va_list args) {
    if (!format || !*format)
        return CString();
    return format_string_v(format, args);
}

} // namespace

CString format_message_v(bool error_table, int code, va_list args) {
    return format_table_text(error_table ? error_table_text(code) : warning_table_text(code), args);
}

CString format_message(bool error_table, int code, ...) {
    va_list args;
    va_start(args, code);
    CString text = format_message_v(error_table, code, args);
    va_end(args);
    return text;
}

namespace {

void report_error_body(bool show, int code, const CString& body) {
    if (code == 0) {
        g_last_error_code = 0;
        return;
    }
    // The element engine keeps g_current_block on the group it is visiting; a visitor walk
    // outside the engine only moves its cursor, so the marker is brought to that group here.
    if (foundation_hooks().update_current_block)
        foundation_hooks().update_current_block();
    if (code > 0) {
        // The status line turns the line break into a blank, so there code 25 starts with "Error
        // 25: ".
        CString text = format_string("Error %d:\n", code) + body;
        if (show) {
            show_error_text(text);
            // After the box, a leftover progress text is removed. In a quiet run show_error_text
            // has already reset the progress flag, so this does nothing and the error stays on the
            // status line.
            clear_progress_text();
        } else {
            // This path bypasses show_error_text, so it records the text itself and doesn't raise
            // g_errors_shown.
            g_last_error_text = text;
            show_status_text(text);
        }
    }
    // The first positive code wins: 25 followed by 142 or -1 stays 25. A recorded -1 gives way to
    // a later positive code.
    if (g_last_error_code < 1)
        g_last_error_code = code;
}

} // namespace

void report_error_v(bool show, int code, va_list args) {
    // For codes of 0 and below the arguments aren't read.
    report_error_body(show, code, code > 0 ? format_message_v(true, code, args) : CString());
}

void report_error(int code, ...) {
    va_list args;
    va_start(args, code);
    report_error_v(true, code, args);
    va_end(args);
}

namespace {

// The table text with "%%" made "%" and every other conversion dropped.
CString text_without_arguments(const char* format) {
    // "Can't %s file '%s'" becomes "Can't  file ''".
    CString text;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            text += *p;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            ++p;
            continue;
        }
        // Skips flags, width, precision and length up to the conversion letter, so "%-5.2lf" goes
        // as a whole.
        while (p[1] && !std::strchr("diouxXeEfFgGaAcspn", p[1]))
            ++p;
        // If the text ends inside a conversion, p stays on the last character; one more step would
        // let the loop run past the terminator.
        if (p[1])
            ++p;
    }
    return text;
}

} // namespace

void report_error_code(int code) {
    report_error_body(true, code,
                      code > 0 ? text_without_arguments(error_table_text(code)) : CString());
}

void report_file_read_error(const char* path) {
    report_error(25, "read", path ? path : "");
}
void report_file_write_error(const char* path) {
    // A write the input-file guard refused says why, under the code its refusal recorded.
    const CString refusal = last_input_file_refusal_of(path);
    if (!refusal.IsEmpty()) {
        report_error(142, refusal.GetString());
        return;
    }
    report_error(25, "write", path ? path : "");
}

namespace {

void report_error_quietly(int code, ...) {
    va_list args;
    va_start(args, code);
    report_error_v(false, code, args);
    va_end(args);
}

// The guard records its refusal as error 142 on the status line; the writer then shows it.
const bool g_input_file_refusal_hook = [] {
    set_input_file_refusal_hook([](const char* output, const char* input) {
        report_error_quietly(142, input_file_refusal_text(output, input).GetString());
    });
    return true;
}();

} // namespace
void report_file_find_error(const char* path) {
    report_error(25, "find", path ? path : "");
}

namespace {
// Innermost live scope of this thread; outer_ links each scope to the one it replaced.
thread_local WARNING_PLACE_SCOPE* t_warning_place = nullptr;
} // namespace

WARNING_PLACE_SCOPE::WARNING_PLACE_SCOPE(CString (*where)(const void*), const void* context)
    : where_(where), context_(context), outer_(t_warning_place) {
    // Scopes have to end in reverse order on the thread that created them, as the destructor
    // simply puts outer_ back. Only the pointers are kept, so the context must stay valid as long
    // as warnings can ask for the place.
    t_warning_place = this;
}

WARNING_PLACE_SCOPE::~WARNING_PLACE_SCOPE() {
    t_warning_place = outer_;
}

CString WARNING_PLACE_SCOPE::placed(const CString& text) {
    // Only the innermost scope is asked. One without a function gives no place, even when an outer
    // scope has one.
    if (!t_warning_place || !t_warning_place->where_)
        return text;
    const CString place = t_warning_place->where_(t_warning_place->context_);
    return place.IsEmpty() ? text : place + ":\n" + text;
}

bool show_warning_box(int type, const char* text) {
    CString body = WARNING_PLACE_SCOPE::placed(text);
    if (messages_quiet()) {
        show_status_text("WARNING: " + body);
        // The default answer: No for type 2, Yes for the others.
        return type != 2;
    }
    body = k_warning_banner + body;
    if (type == 0) {
        body += ".";
        message_sink().message_box(g_app_title, body, MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    // "Disk is full" is shown as "Disk is full.\nContinue?", while a text that already ends in a
    // question mark is left as it is.
    if (!ends_with_question(body))
        body += ".\nContinue?";
    unsigned style = MB_YESNO | MB_ICONEXCLAMATION | (type == 2 ? MB_DEFBUTTON2 : 0u);
    // Any result other than Yes counts as No.
    return message_sink().message_box(g_app_title, body, style) == IDYES;
}

bool show_warning_text(int type, bool is_format, const char* text, ...) {
    if (!is_format)
        return show_warning_box(type, text);
    FORMAT_VARARGS(body, text);
    return show_warning_box(type, body);
}

void ask_warning_text_or_abort(int type, const char* text) {
    if (!show_warning_box(type, text))
        throw_user_cancel();
}

namespace {

bool ask_warning_v(int code, int type, va_list args) {
    // Set before the lookup, so a warning answered from memory is recorded as well: code 12 gives
    // 10012.
    g_last_warning_code = code + 10000;
    if (g_message_scope && type < 3) {
        int answer = g_message_scope->find_answer(code);
        // Negative means nothing is remembered. Answers share the numbering of ask_warning_3way, 0
        // Yes, 1 No, 2 Cancel, so a Cancel remembered there counts as No here.
        if (answer >= 0)
            return answer == 0;
    }
    bool yes = show_warning_box(type, format_message_v(false, code, args));
    // The default answer of a quiet run is remembered too, and stands if the mode changes within
    // the scope.
    if (g_message_scope)
        g_message_scope->remember_answer(code, yes ? 0 : 1);
    return yes;
}

} // namespace

bool ask_warning(int code, int type, ...) {
    va_list args;
    va_start(args, type);
    bool yes = ask_warning_v(code, type, args);
    va_end(args);
    return yes;
}

void ask_warning_or_abort(int code, int type, ...) {
    va_list args;
    va_start(args, type);
    bool yes = ask_warning_v(code, type, args);
    // Must come before the throw, which would otherwise skip it.
    va_end(args);
    if (!yes)
        throw_user_cancel();
}

int ask_warning_3way(int code, int type, ...) {
    g_last_warning_code = code + 10000;
    if (g_message_scope) {
        int answer = g_message_scope->find_answer(code);
        // A remembered answer is used for every type here, including 3, unlike in ask_warning_v.
        if (answer >= 0)
            return answer;
    }
    va_list args;
    va_start(args, type);
    const CString text = WARNING_PLACE_SCOPE::placed(format_message_v(false, code, args));
    va_end(args);
    int result;
    if (messages_quiet()) {
        show_status_text("WARNING: " + text);
        // Type 1 defaults to Yes, type 2 to No and any other type to Cancel, matching the default
        // buttons below.
        result = type == 1 ? 0 : type == 2 ? 1 : 2;
    } else {
        unsigned default_button = type == 1 ? 0u : type == 2 ? MB_DEFBUTTON2 : MB_DEFBUTTON3;
        int box = message_sink().message_box(g_app_title, k_warning_banner + text,
                                             MB_YESNOCANCEL | MB_ICONEXCLAMATION | default_button);
        result = box == IDYES ? 0 : box == IDNO ? 1 : 2;
    }
    if (g_message_scope)
        g_message_scope->remember_answer(code, result);
    return result;
}

bool warn_once(const char* extra, int code, ...) {
    // The code is marked before anything is asked, so later calls in the same scope return true
    // whatever the first answer was. Without a scope each call asks again.
    if (g_message_scope && g_message_scope->test_and_set_shown(code))
        return true;
    if (!messages_quiet()) {
        va_list args;
        va_start(args, code);
        CString text = format_message_v(true, code, args);
        va_end(args);
        if (extra) {
            text += "\n";
            text += extra;
        }
        if (!show_warning_box(1, text)) {
            // Formatting has used up args, so the list is started afresh before the same arguments
            // are read again.
            va_start(args, code);
            report_error_v(false, code, args);
            va_end(args);
            return false;
        }
    }
    // Stored without the 10000 because the code belongs to the error table. Quiet runs get here
    // too; a No has already returned.
    g_last_warning_code = code;
    return true;
}
