#pragma once
// Showing files in the user's own programs, starting companion programs and keeping the window
// alive during long loops. Programs are always started with an argument list: no shell sees a
// file name, so blanks, quotes and ';' in names reach the program verbatim.

#include "platform/CString.h"

#include <functional>
#include <vector>

// The desktop's opener ("xdg-open" unless changed, for instance by tests).
extern CString g_desktop_opener;

// Hands the file (and params, split at blanks, when given) to the desktop's opener without
// waiting for it; true when the opener was started.
bool shell_open(const char* file, const char* params);
// shell_open; there is no separate "open with" chooser on this platform.
bool open_file_or_choose(const char* file);
// Runs the command registered for the type (HKEY_CLASSES_ROOT\<prog_id>\SHELL\OPEN\COMMAND,
// e.g. "editor --new \"%1\""): the command text is split into arguments (double quotes group),
// %VAR% is replaced from the environment, an argument holding "%1" gets the file in its place,
// and without "%1" the file is added as the last argument. Otherwise the desktop's opener.
// When nothing works and error_text is given, it is shown in an error box.
bool open_with_registered_program(const char* prog_id, const char* file, const char* error_text);
// Starts the program with the arguments and waits for it to end; its exit code, or -1 when it
// could not be started (128 + the signal number when a signal ended it). hidden sends its
// output to /dev/null.
int run_and_wait(const char* program, const std::vector<CString>& args, bool hidden);
// Starts a program without waiting; true when it started.
bool run_detached(const char* program, const std::vector<CString>& args);
// printf-formatted text and a line end ("\r\n" for text modes, "\n" with 'b') written with
// fopen (path, mode); false when the file cannot be opened.
bool append_formatted_to_file(const char* path, const char* mode, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The application's idle work: called with 0, 1, 2 ... until it returns false.
void set_idle_handler(std::function<bool(long count)> handler);
// Runs idle work (when asked), lets the window system handle what is waiting, runs idle work
// again; false once a quit has been posted (the quit stays pending for the main loop).
bool pump_messages(bool run_idle);
// Asks the main loop to end; pump_messages returns false from then on.
void post_quit_to_main_window();
bool quit_posted();
// Forgets a posted quit: called once the run it ended is over.
void clear_posted_quit();
void set_quit_handler(std::function<void()> handler);
