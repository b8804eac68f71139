// Entry point of `quillon`, the launcher (app/launcher.h): --version, --help without a display
// and /makebmp run here without Qt; every other command line goes to the window program.

#include "app/launcher.h"
#include "database/element_exit.h"
#include "foundation/paths.h"
#include "foundation/startup_tables.h"
#include "platform/AtomicOutputFile.h"

#include <cstdio>

int main(int argc, char** argv) {
    CAMCommandLineInfo line;
    line.ParseCommandLine(argc, argv);
    // The running executable's path (argv[0] only when /proc cannot tell).
    CString self = module_file_name(nullptr);
    if (self.IsEmpty())
        self = argv[0];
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
