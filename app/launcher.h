#pragma once
// The program is three executables side by side: `quillon`, the launcher that people and
// scripts start, `quillon-gui`, the window program, and `quillon-render`, the unattended render.
// The launcher is only the command-line parser and links no library of its own (it starts in a
// millisecond): it answers --version and --help itself, hands the unattended render (/makebmp
// with /cfg) to `quillon-render`, which links no Qt, so those runs never load the window
// system's libraries, and every other command line to the window program, each by exec (same
// arguments, same process: nothing is started twice). The window program still runs every
// command line itself, /makebmp included, when started directly.
//
// The job-file association names the launcher: a file manager starts `quillon`, which hands the
// file on. Plain C++, no window system; user-interface thread only.

#include "app/CAMCommandLineInfo.h"
#include "platform/CString.h"

inline constexpr const char k_launcher_program_name[] = "quillon";
inline constexpr const char k_gui_program_name[] = "quillon-gui";
inline constexpr const char k_render_program_name[] = "quillon-render";

// True when a display is reachable (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set and
// non-empty).
bool display_reachable();

// True for the command lines the launcher runs itself: --version; --help (the usage printed,
// with or without a display); /makebmp with a file (not with /Register or /Unregister).
bool launcher_runs_itself(const CAMCommandLineInfo& line, bool display);

// True for the command lines of the unattended render: /makebmp with a file (not with /Register
// or /Unregister).
bool launcher_renders(const CAMCommandLineInfo& line);

// The program `name` in the folder of `launcher` (a path; just `name` when it has no folder).
CString program_beside(const char* launcher, const char* name);

// The window program beside the launcher at `launcher` (a full path).
CString gui_program_beside(const char* launcher);

// The running executable's path (/proc/self/exe; `argv0` when that cannot tell).
CString running_program_path(const char* argv0);

// The program a file manager should start for the job files: the launcher beside the running
// window program or render program when there is one (an executable regular file), else
// `executable` itself.
CString program_for_file_association(const char* executable);

// The /cfg folder of the command line as the settings folder (g_cfg_folder, ending with '/'),
// or the error "cfg without folder argument" when none followed the switch.
void apply_settings_folder_switch(const CAMCommandLineInfo& line);

// The unattended render of line.file_name (a /makebmp parameter file) as the window program's
// batch run does it: messages to stderr, the settings file read (never written), the
// job-file association kept for `program`, the render's report beside its output. Returns the
// exit status (0 when the bitmap was written).
int run_unattended_render(const CAMCommandLineInfo& line, const char* program);

// Replaces this process by the window program beside `launcher` with the same arguments.
// Returns only when that failed, after an error on stderr naming the program and the reason;
// the result is then the exit status to end with (127 when it is missing, else 126).
int exec_gui_program(const char* launcher, char** argv);

// Replaces this process by the program `name` beside `launcher` with the same arguments; as
// exec_gui_program when that fails (the error names the program).
int exec_program_beside(const char* launcher, const char* name, char** argv);
