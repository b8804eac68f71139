// Entry point of `quillon`, the launcher (app/launcher.h): --version, --help without a display
// and /makebmp run here without Qt; every other command line goes to the window program.

#include "app/launcher.h"
#include "database/element_exit.h"
#include "foundation/paths.h"
#include "foundation/startup_tables.h"
#include "platform/AtomicOutputFile.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The running executable's path (argv[0] only when /proc cannot tell).
CString running_program(char** argv) {
    CString self = module_file_name(nullptr);
    if (self.IsEmpty())
        self = argv[0];
    return self;
}

// A command line for the window program is handed over before the launcher sets anything up:
// this initialiser runs ahead of the program's static tables (its priority is the first one
// open to programs; the system loader passes every initialiser the program's arguments), which
// the window program builds for itself. It uses only the command-line parser and the path
// helpers, which need none of those tables.
__attribute__((constructor(101))) void hand_over_before_set_up(int argc, char** argv, char**) {
    CAMCommandLineInfo line;
    line.ParseCommandLine(argc, argv);
    if (launcher_runs_itself(line, display_reachable()))
        return;
    const int status = exec_gui_program(running_program(argv), argv);
    // Only when the window program could not be started; nothing of the launcher is set up to
    // be taken down.
    std::fflush(stderr);
    _exit(status);
}

} // namespace

int main(int argc, char** argv) {
    CAMCommandLineInfo line;
    line.ParseCommandLine(argc, argv);
    const CString self = running_program(argv);
    // Handed over by the initialiser above already, where the loader gives it the arguments.
    if (!launcher_runs_itself(line, display_reachable()))
        return exec_gui_program(self, argv);
    if (line.version) {
        std::printf("Quillon %s\n", QUILLON_VERSION);
        return 0;
    }
    if (line.help) {
        std::fputs(CAMCommandLineInfo::usage_text(), stdout);
        std::fflush(stdout);
        return 0;
    }
    // A run ended by SIGTERM or SIGINT while it writes leaves no temporary file behind.
    install_temporary_file_cleanup();
    run_startup_tables();
    const int status = run_unattended_render(line, self);
    // The bitmap and its report are written and closed: the process ends now, and the system
    // takes the job's memory back at once.
    leave_elements_to_exit();
    return status;
}
