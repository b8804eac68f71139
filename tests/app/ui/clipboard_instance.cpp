// A running program for the clipboard tests between two programs: the application itself on
// the display named by DISPLAY, driven through its menu.
//
//   clipboard_instance copy <cfg folder> <board> <out folder>
//       opens the board, selects everything, Edit > Copy at (0, 0); writes the block it put on
//       the clipboard to <out>/block and the number of elements copied to <out>/copied, then
//       keeps the clipboard until <out>/stop exists (at most 120 s).
//   clipboard_instance paste <cfg folder> <out folder>
//       an empty job, Edit > Paste at (0, 0); writes the number of elements pasted to
//       <out>/pasted.
#include "app/CMainFrame.h"
#include "app/CSplashWnd.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "database/ELEMENT_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_clipboard.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool trigger(CTarnApp& app, unsigned id) {
    app.main_frame()->update_menu_states();
    QAction* action = app.main_frame()->action(id);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    QApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const std::string mode = argv[1];
    std::vector<std::string> args = {"clipboard_instance", "/cfg", argv[2]};
    if (mode == "copy" && argc >= 5)
        args.push_back(argv[3]);
    else if (mode != "paste")
        return 2;
    const std::string out = argv[argc - 1];
    std::vector<char*> argv_app;
    for (std::string& a : args)
        argv_app.push_back(a.data());
    int argc_app = static_cast<int>(argv_app.size());
    CSplashWnd::set_allowed(false);
    CTarnApp app(argc_app, argv_app.data());
    if (!app.InitInstance() || !app.main_frame())
        return 3;
    set_messages_mode(0);
    QApplication::processEvents();
    app.OnIdle();
    QApplication::processEvents();
    g_view_window.previous_centre = lPOINT(0, 0);
    int status = 0;
    if (mode == "copy") {
        select_all(true);
        const int copied = ELEMENT_TABLES[1].count_elements();
        std::vector<uint8_t> block;
        if (copied == 0 || !trigger(app, 57634) || !clipboard_access().get_elements ||
            !clipboard_access().get_elements(block)) {
            status = 4;
        } else {
            std::ofstream(out + "/block", std::ios::binary)
                .write(reinterpret_cast<const char*>(block.data()),
                       static_cast<std::streamsize>(block.size()));
            std::ofstream(out + "/copied") << copied << "\n";
            // The clipboard's data stay with the program that put them there: serve them.
            QElapsedTimer timer;
            timer.start();
            while (!std::filesystem::exists(out + "/stop") && timer.elapsed() < 120000) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
        }
    } else {
        const int pasted = trigger(app, 57637) ? ELEMENT_TABLES[1].count_elements() : -1;
        std::ofstream(out + "/pasted") << pasted << "\n";
    }
    app.document()->SetModifiedFlag(false);
    app.ExitInstance();
    return status;
}
