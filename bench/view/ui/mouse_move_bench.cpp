// A mouse move over the view of the whole hellboard job: the crosshair follows the pointer and
// the view repaints with the overlays XOR-ed onto its kept picture, without drawing the layers
// again. Target: well under 16 ms a move (one frame at 60 Hz). With the Insert Pad tool carrying
// its pad outline, a move must cost at most a twentieth of a full redraw of the same view. The
// program runs with its own settings folder, on Qt's offscreen platform, as a user would start
// it with (a copy of) the board folder.

#include "app/CMainFrame.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/app_state.h"
#include "database/ELEMENT_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/EDIT_TRACKER.h"
#include "view/tool_state.h"
#include "view/ui/CTarnView.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Program {
    std::string cfg;
    std::vector<std::string> args;
    std::vector<char*> argv;
    int argc = 0;
    std::unique_ptr<CTarnApp> app;

    Program() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        cfg = (std::filesystem::temp_directory_path() /
               ("quillon_bench_view_" + std::to_string(getpid())))
                  .string();
        std::filesystem::create_directories(cfg);
        // A copy of the board: opening a folder writes its transcode report beside the files.
        const std::string board = cfg + "/hellboard";
        std::filesystem::copy(QUILLON_TESTDATA_DIR "/gerbv/example/hellboard", board,
                              std::filesystem::copy_options::recursive);
        args = {"quillon", "/cfg", cfg, board};
        for (std::string& a : args)
            argv.push_back(a.data());
        argc = int(argv.size());
        app = std::make_unique<CTarnApp>(argc, argv.data());
        if (!app->InitInstance())
            return;
        set_messages_mode(0);
        app->main_frame()->resize(1400, 1000);
        app->main_frame()->show();
        QApplication::processEvents();
        app->OnIdle();
        QApplication::processEvents();
    }
    ~Program() {
        if (app) {
            app->document()->SetModifiedFlag(false);
            app->ExitInstance();
            app.reset();
        }
        std::filesystem::remove_all(cfg);
    }
};

void BM_MouseMoveRepaintsTheCrosshair(benchmark::State& state) {
    static Program program;
    CTarnView* view = CTarnView::current();
    if (!view || ELEMENT_TABLES[0].count_elements() < 1000) {
        state.SkipWithError("the hellboard job did not open");
        return;
    }
    view->repaint();
    if (g_view_dirty) {
        state.SkipWithError("the view did not draw");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const QPointF p(200 + (i % 600), 150 + (i * 7) % 500);
        ++i;
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        view->repaint();
    }
    // A move never draws the layers again.
    if (g_view_dirty)
        state.SkipWithError("a mouse move left the layers to be drawn");
    state.counters["elements"] = double(ELEMENT_TABLES[0].count_elements());
}
BENCHMARK(BM_MouseMoveRepaintsTheCrosshair)->Unit(benchmark::kMillisecond);

// The pad tool carries the current D code's outline at the cursor: a move repaints the overlay
// over the kept picture. "ratio" is the move's time over a full redraw's (target <= 0.05).
void BM_CarriedPadMoveAgainstFullRedraw(benchmark::State& state) {
    static Program program;
    CTarnView* view = CTarnView::current();
    if (!view || ELEMENT_TABLES[0].count_elements() < 1000) {
        state.SkipWithError("the hellboard job did not open");
        return;
    }
    select_tool(32818, 0);
    if (g_edit_tracker.mode != 1) {
        state.SkipWithError("the pad tool carries no shape");
        return;
    }
    using clock = std::chrono::steady_clock;
    double full = 0;
    for (int k = 0; k < 3; ++k) {
        g_view_dirty = 1;
        const auto t0 = clock::now();
        view->repaint();
        full += std::chrono::duration<double>(clock::now() - t0).count();
    }
    full /= 3;
    double moves = 0;
    int n = 0;
    for (auto _ : state) {
        const QPointF p(200 + (n % 600), 150 + (n * 7) % 500);
        ++n;
        const auto t0 = clock::now();
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        view->repaint();
        moves += std::chrono::duration<double>(clock::now() - t0).count();
    }
    if (g_view_dirty)
        state.SkipWithError("a mouse move left the layers to be drawn");
    select_tool(0, 0);
    state.counters["full_redraw_ms"] = full * 1000;
    state.counters["move_ms"] = n ? moves / n * 1000 : 0;
    state.counters["ratio"] = n && full > 0 ? moves / n / full : 0;
}
BENCHMARK(BM_CarriedPadMoveAgainstFullRedraw)->Unit(benchmark::kMillisecond);

} // namespace
