#pragma once
// The message functions: every user-visible text of the core goes through these. Boxes and
// beeps appear only when g_verbosity is 1 or more; below that ("quiet") texts go to the status
// line and questions take their default answer. The output reaches the installed IMessageSink.
// All printf-style functions take a program text as the format: outside text (file names,
// keys, library messages) is only ever passed as an argument, or through the *_text variants.

#include "platform/CString.h"

#include <cstdarg>

#define KRV_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

extern signed char g_verbosity;  // -1 Background, 0 Batch, 1 Interactive (default), 2 Detailed
extern unsigned char g_progress_active;
extern CString g_app_title;
extern CString g_status_text;
extern CString g_last_error_text;

inline bool messages_quiet() { return g_verbosity < 1; }

void set_status_text(const char* text);
void show_status(const char* format, ...) KRV_PRINTF(1, 2);
void show_status_text(const char* text);
void show_progress(const char* format, ...) KRV_PRINTF(1, 2);
void show_progress_v(const char* format, va_list args);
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
