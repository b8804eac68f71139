#pragma once
// The maker's separate programs that the AddOns bar starts: they sit beside
// this program (executables carry no extension on this platform) and are started with an
// argument list, never through a shell. User-interface thread only; no window system here.

#include "platform/CString.h"

// The program's own folder followed by the name.
CString program_file_path(const char* name);
// Starts the module program with the argument "QuillonPro|<module>". When a running process's
// executable has exactly that name, the box "The application is already running." (whatever the
// verbosity) and nothing else; a program that is not there gives "Can't find "<path>"". True
// when it was started.
bool start_sibling_program(const char* file_name, const char* module);
// Starts the tool program beside this one with the argument "QuillonPro"; a program that is not
// there gives "Can't find "<path>"". True when it was started.
bool start_tool(const char* file_name);
// Whether the program beside this one is there and may be run.
bool is_program_installed(const char* file_name);
// Disables the item with the tooltip "<name> is not installed (looked for <path>)" while the
// program is not there; true when it is.
struct CCmdUI;
bool enable_if_installed(CCmdUI& ui, const char* file_name);
// Whether a running process's executable file has exactly this name.
bool is_program_running(const char* file_name);

// A command that starts a program: the AddOns bar's buttons name the module program's module,
// the Tools menu's rows the program itself.
struct PROGRAM_COMMAND {
    unsigned id;
    const char* name;
};

// The AddOns bar's buttons: the module program started with its analysis, pick-and-place and
// single-panel modules.
constexpr const char* k_module_program = "ZOV Thornbury";
inline constexpr PROGRAM_COMMAND k_addon_buttons[] = {
    {33852, "Ketterby"},
    {33853, "Brindor_Single"},
    {33854, "Saltrem"},
};

// The Tools menu's programs: Communicator, Ormiston and the Wenlow layer organizer.
inline constexpr PROGRAM_COMMAND k_tool_programs[] = {
    {33842, "Palmeroy"},
    {33875, "Ormiston"},
    {33883, "Wenlow"},
};
