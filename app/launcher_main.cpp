// Entry point of `quillon`, the launcher (app/launcher.h): --version and --help are answered
// here; the unattended render goes to `quillon-render` and every other command line to the
// window program, each by exec. The launcher is the command-line parser alone: it loads no
// library of the program's, so that the window program's start is not held up by it.

#include "app/launcher.h"

#include <cstdio>

int main(int argc, char** argv) {
    CAMCommandLineInfo line;
    line.ParseCommandLine(argc, argv);
    const CString self = running_program_path(argv[0]);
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
    return exec_program_beside(self, k_render_program_name, argv);
}
