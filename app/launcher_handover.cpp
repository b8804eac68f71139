#include "app/launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The launcher's own choices and hand-overs: plain C and the command-line parser only, so that
// the launcher executable is this file, the parser and the text class, and starts in a
// millisecond on its way to the window program.

namespace {

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool display_reachable() {
    return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM");
}

bool launcher_runs_itself(const CAMCommandLineInfo& line, bool display) {
    if (line.version)
        return true;
    // The usage is printed and the program ends, with or without a display: a box of the window
    // program would wait for a click that a script or an offscreen run never gives.
    if (line.help)
        return true;
    (void)display;
    return launcher_renders(line);
}

bool launcher_renders(const CAMCommandLineInfo& line) {
    return line.make_bitmap && line.shell_command == CAMCommandLineInfo::FileOpen;
}

CString program_beside(const char* launcher, const char* name) {
    const char* slash = std::strrchr(launcher, '/');
    const char* backslash = std::strrchr(launcher, '\\');
    if (backslash && (!slash || backslash > slash))
        slash = backslash;
    const CString folder = slash ? CString(std::string(launcher, slash + 1)) : CString();
    return folder + name;
}

CString gui_program_beside(const char* launcher) {
    return program_beside(launcher, k_gui_program_name);
}

CString running_program_path(const char* argv0) {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return CString(argv0 ? argv0 : "");
    buffer[n] = 0;
    return CString(buffer);
}

namespace {

int exec_beside(const char* launcher, const char* name, const char* kind, char** argv) {
    const CString program = program_beside(launcher, name);
    ::execv(program, argv);
    const int error = errno;
    std::fprintf(stderr, "Can't start the %s '%s': %s\n", kind, program.GetString(),
                 std::strerror(error));
    return error == ENOENT ? 127 : 126;
}

} // namespace

int exec_program_beside(const char* launcher, const char* name, char** argv) {
    return exec_beside(launcher, name, "program", argv);
}

int exec_gui_program(const char* launcher, char** argv) {
    return exec_beside(launcher, k_gui_program_name, "window program", argv);
}
