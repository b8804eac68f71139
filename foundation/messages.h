#pragma once
// The message functions: every user-visible text of the core goes through these. Boxes and
// beeps appear only when g_verbosity is 1 or more; below that ("quiet") texts go to the status
// line and questions take their default answer. The output reaches the installed IMessageSink.
// All printf-style functions take a program text as the format: outside text (file names,
// keys, library messages) is only ever passed as an argument, or through the *_text variants.

#include "platform/CString.h"

#include <cstdarg>

#define KRV_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

extern signed char g_verbosity; // -1 Background, 0 Batch, 1 Interactive (default), 2 Detailed
extern unsigned char g_progress_active;
extern CString g_app_title;
extern CString g_status_text;
extern CString g_last_error_text;
// 0 none; else the first error number reported since the last reset; -1 after a reported
// exception or abort.
extern int g_last_error_code;
// The last warning asked: a warning code plus 10000, or the error code of the last warn_once.
extern int g_last_warning_code;

inline bool messages_quiet() {
    return g_verbosity < 1;
}
// Switches the messages mode (-1 to 2; other values are ignored). Entering -1 suspends redrawing
// (count_redraw_lock) and leaving it resumes it.
void set_messages_mode(int level);
// "Background", "Batch", "Interactive" or "Detailed"; null for another level.
const char* messages_mode_name(int level);
// The level of a mode name (case-insensitive), or -2 when it names none.
int messages_mode_from_name(const char* name);

void set_status_text(const char* text);
void show_status(const char* format, ...) KRV_PRINTF(1, 2);
void show_status_text(const char* text);
void show_progress(const char* format, ...) KRV_PRINTF(1, 2);
void show_progress_v(const char* format, va_list args);
// What show_progress does with a null format: empties the status line while a progress text shows.
void clear_progress_text();
void show_working();
void show_done();
void show_aborted();
void show_aborted_if_progress();
void clear_status();

void sound_warning_beep();
void sound_beep();
void show_info(const char* format, ...) KRV_PRINTF(1, 2);
void show_info_or_status(bool as_box, const char* format, ...) KRV_PRINTF(2, 3);
void show_error(const char* format, ...) KRV_PRINTF(1, 2);
void show_error_text(const char* text);
void show_message(int mode, const char* text, unsigned box_type);
void show_error_box(const char* format, ...) KRV_PRINTF(1, 2);
void message_box_main(const char* caption, const char* format, ...) KRV_PRINTF(2, 3);

int ask_question_box(const char* text, bool default_yes, bool with_cancel);
bool ask_yes_no(const char* format, ...) KRV_PRINTF(1, 2);
bool ask_ignore(const char* format, ...) KRV_PRINTF(1, 2);
bool ask_continue(const char* format, ...) KRV_PRINTF(1, 2);
bool ask_are_you_sure(const char* format, ...) KRV_PRINTF(1, 2);

void show_prompt_text(const char* text);
// Pane 0 shows string resource `id` up to its first newline; 0 empties the pane.
void show_command_prompt(unsigned id);

// A tool (toolbar button) asking for its prompt and tooltip.
struct TOOL_PROMPT {
    unsigned flags = 0;      // bit 0: the control id is the string resource id
    unsigned control_id = 0; // the control's dialog id
    CString tip;             // out: the tooltip text (at most 79 bytes)
};
// With flags bit 0, the resource string of the control id: the part before the first newline goes
// to pane 0, the part after it becomes the tooltip. True when a control id was found.
bool show_tool_prompt(TOOL_PROMPT& tool);
// Lets pending events run, then waits for the next key press; true when it was Enter.
bool wait_for_key();

// Numbered errors and warnings. The format of each is the table text of its code (error codes
// 0 to 198, warning codes 0 to 89); the arguments fill it. Outside any MESSAGE_SCOPE every
// warning is asked each time; inside the registered scope answers are remembered per code.

// The formatted table text of `code` (error table when error_table, else warning table); an
// unknown code gives an empty text.
CString format_message(bool error_table, int code, ...);
CString format_message_v(bool error_table, int code, va_list args);
// The raw table text, or null for a code outside the table.
const char* error_table_text(int code);
const char* warning_table_text(int code);

// Code 0 resets g_last_error_code. Any other positive code shows "Error %d:\n" and the text as
// an error (show) or puts it on the status line and into g_last_error_text (not show); the first
// positive code stays in g_last_error_code until reset. -1 only records.
void report_error(int code, ...);
void report_error_v(bool show, int code, va_list args);
// report_error for a code that arrives without its arguments (the code carried by an abort
// point): the text's conversions are left empty instead of reading arguments that are not there.
void report_error_code(int code);
// Error 25, "Can't %s file '%s'", with the verb read, write or find.
void report_file_read_error(const char* path);
void report_file_write_error(const char* path);
void report_file_find_error(const char* path);

// Warning types: 0 a notice (OK), 1 Yes/No with Yes the default, 2 Yes/No with No the default,
// 3 like 1 but always asked (the answer is still remembered).
bool ask_warning(int code, int type, ...);
// ask_warning; No throws USER_CANCEL_EXCEPTION.
void ask_warning_or_abort(int code, int type, ...);
// 0 Yes, 1 No, 2 Cancel.
int ask_warning_3way(int code, int type, ...);
// An error-table text asked once per scope as a type-1 warning, with `extra` on a line of its
// own; a No records the error quietly and returns false. Quiet runs ask nothing and get true.
bool warn_once(const char* extra, int code, ...);
// Builds the text (formatting it only when is_format; otherwise `text` is taken literally) and
// asks it with show_warning_box.
bool show_warning_text(int type, bool is_format, const char* text, ...);
void ask_warning_text_or_abort(int type, const char* text);
bool show_warning_box(int type, const char* text);

#include "foundation/MESSAGE_SCOPE.h"
