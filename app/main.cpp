// Entry point: the application object runs the program. Options that need no window
// (--version, --help) are answered before any Qt object exists, so they run without a display
// and touch no settings.

#include "app/CTarnApp.h"
#include "foundation/startup_tables.h"
#include "platform/AtomicOutputFile.h"

int main(int argc, char** argv) {
    // A run ended by SIGTERM or SIGINT while it writes leaves no temporary file behind.
    install_temporary_file_cleanup();
    run_startup_tables();
    CTarnApp app(argc, argv);
    app.serve_automation_in_window(true);
    int status = app.exit_status();
    if (app.InitInstance())
        status = app.Run();
    else
        status = app.exit_status();
    const int exit_status = app.ExitInstance();
    return status != 0 ? status : exit_status;
}
