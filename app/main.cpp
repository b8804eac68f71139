// Entry point. Options that need no window (--version, --help) are answered before any Qt
// object exists, so they run without a display and touch no settings.

#include "foundation/APP_SETTINGS.h"
#include "foundation/startup_tables.h"
#include "platform/ui/GuiSession.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "/version") == 0) {
            std::printf("Quillon %s\n", QUILLON_VERSION);
            return 0;
        }
    }
    run_startup_tables();
    QApplication app(argc, argv);
    GuiSession session;
    g_app_settings.persist(1, "quillon");
    QMainWindow window;
    window.setWindowTitle("Quillon");
    window.resize(1024, 768);
    session.attach_main_window(&window);
    window.show();
    const int result = app.exec();
    g_app_settings.persist(0, "quillon");
    return result;
}
