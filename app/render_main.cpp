// Entry point of `quillon-render`, the unattended render the launcher hands /makebmp to
// (app/launcher.h): the window program's batch render without Qt. Started directly it runs any
// command line the launcher would give it; every other one goes to the window program beside
// it.

#include "app/launcher.h"
#include "database/element_exit.h"
#include "foundation/startup_tables.h"
#include "platform/AtomicOutputFile.h"

int main(int argc, char** argv) {
    CAMCommandLineInfo line;
    line.ParseCommandLine(argc, argv);
    const CString self = running_program_path(argv[0]);
    if (!launcher_renders(line))
        return exec_gui_program(self, argv);
    // A run ended by SIGTERM or SIGINT while it writes leaves no temporary file behind.
    install_temporary_file_cleanup();
    run_startup_tables();
    // The job-file association names the launcher beside this program.
    const int status = run_unattended_render(line, program_for_file_association(self));
    // The bitmap and its report are written and closed: the process ends now, and the system
    // takes the job's memory back at once.
    leave_elements_to_exit();
    return status;
}
