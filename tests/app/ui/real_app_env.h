#pragma once
// The running program over the real element database, importers and layer pipeline, for tests that
// drive it through its window: `start` builds the application from a command line (with its own
// settings folder), shows the main window at 1000 x 720 and puts back every global it touched when
// the test ends. The imported job is never saved: it goes without a question.
#include "app/CMainFrame.h"
#include "app/CSplashWnd.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/app_state.h"
#include "app/modal_dialogs.h"

#include "platform/ui/test_application.h"

#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"
#include "support/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QWidget>

#include "components/PackageStore.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_counts.h"
#include "database/layer_operations.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "platform/settings_folder.h"
#include "view/LayerPipeline.h"
#include "view/RenderState.h"
#include "view/view_rendering.h"
#include "view/view_window_seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A real board folder of the shared test data.
inline const std::string k_real_app_board = QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno";

// The element counts per kind over every layer of the job, "pads traces arcs ... " in one text.
inline std::string job_kind_counts() {
    int64_t n[6] = {0, 0, 0, 0, 0, 0};
    for (int layer = 1; layer <= 255; ++layer) {
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        for (int k = 0; k < 6; ++k)
            n[k] += c.n[k];
    }
    std::string text;
    for (int64_t v : n)
        text += std::to_string(v) + " ";
    return text;
}

// Every leaf group of tables 0 and 1 as "layer name sublayer kind D-code items", sorted (selected
// or not): layer names and each file's own D codes must come through every step unchanged.
inline std::vector<std::string> layer_dcode_signature() {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (!r->is_leaf())
                        continue;
                    int items = 0;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++items;
                    const int dcode =
                        r->slot < k_no_dcode_slot ? g_dcode_table.entries[r->slot].number : -1;
                    out.push_back("L" + std::to_string(l) + " " + layer_desc(l).name.str() + " ." +
                                  std::to_string(s->number) + " k" + std::to_string(r->kind) +
                                  " D" + std::to_string(dcode) + " x" + std::to_string(items));
                }
    std::sort(out.begin(), out.end());
    return out;
}

// Layer by layer names each file after its layer: the active layers with data that have no name
// get "layer<n>.gbr", as the user would give them in Setup > Layers.
// A picture of a window part (a dialog, a bar) under build/tests/ui_captures, for review.
inline void save_ui_capture(QWidget* widget, const char* name) {
    const std::filesystem::path shots =
        std::filesystem::path(test_binary_dir()) / "ui_captures";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(widget->grab().save(QString::fromStdString((shots / name).string()))) << name;
}

// The first layer whose name ends with `suffix`, or 0.
inline int layer_named_with_suffix(const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    for (int l = 1; l <= 255; ++l) {
        const std::string name = layer_desc(l).name.str();
        if (name.size() >= n && name.compare(name.size() - n, std::string::npos, suffix) == 0)
            return l;
    }
    return 0;
}

inline void name_unnamed_layers() {
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer) && layer_desc(layer).name.IsEmpty())
            layer_desc(layer).name.Format("layer%d.gbr", layer);
}

class RealAppEnv : public ShellHooksEnv {
protected:
    RealAppEnv() : ShellHooksEnv(true) {}
    void SetUp() override {
        test_application();
        // A splash would take the first key or click of a test; its own test allows it.
        CSplashWnd::set_allowed(false);
        ShellHooksEnv::SetUp();
        saved_draw_view_ = g_view_window_seam.draw_view;
        saved_data_extent_ = g_view_window_seam.data_extent;
        g_view_window_seam.draw_view = nullptr;
        g_view_window_seam.data_extent = nullptr;
        reset_globals();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        // The job's packages are not cleared with its elements: a test that adds some (a
        // placement import, say) would leave them to the tests after it in the same process.
        KRV::g_packages.clear();
        // Links and help files are recorded, never handed to a desktop program.
        CMainFrame::set_url_opener([this](const QString& url) {
            opened_urls.push_back(url.toStdString());
            return true;
        });
        ASSERT_TRUE(std::filesystem::is_directory(k_real_app_board)) << k_real_app_board;
    }
    void TearDown() override {
        if (app) {
            app->document()->SetModifiedFlag(false);
            app->ExitInstance();
            app.reset();
        }
        g_modal_driver = nullptr;
        CMainFrame::set_url_opener(nullptr);
        g_view_window_seam.draw_view = saved_draw_view_;
        g_view_window_seam.data_extent = saved_data_extent_;
        clear_database(true, false);
        KRV::g_packages.clear();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_view_window = VIEW_WINDOW();
        g_ui_lock = 1;
        reset_globals();
        ShellHooksEnv::TearDown();
    }
    static void reset_globals() {
        // The view's switches start off in each run of the program; a test that walks every
        // menu item leaves some on for the tests after it in the same process.
        g_drill_as_scratch = false;
        g_view_display_flags = 0;
        g_app_state = 0;
        g_app_mode = APP_MODE();
        g_batch_exit_status = 0;
        g_restore_defaults = 0;
        g_cfg_folder.Empty();
    }

    // Starts the program with the arguments as its command line; messages go to the status line
    // so that no box waits for a click. The window is not shown to the event loop yet.
    void start_program(std::vector<std::string> args) {
        args_ = {"quillon", "/cfg", folder.file("cfg")};
        args_.insert(args_.end(), args.begin(), args.end());
        argv_.clear();
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argc_ = int(argv_.size());
        app = std::make_unique<CTarnApp>(argc_, argv_.data());
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(app->main_frame(), nullptr);
        set_messages_mode(0);
        app->main_frame()->resize(1000, 720);
    }

    // start_program, then the window's first events and one idle pass (a file named on the
    // command line is open when it returns).
    void start(std::vector<std::string> args) {
        start_program(std::move(args));
        if (::testing::Test::HasFatalFailure())
            return;
        QApplication::processEvents();
        app->OnIdle();
        QApplication::processEvents();
    }

    // Ends the program as at exit (the job unsaved, without a question) and forgets its globals;
    // start() builds it again as at the next start.
    void stop() {
        app->document()->SetModifiedFlag(false);
        app->ExitInstance();
        app.reset();
        reset_globals();
    }

    // Opens a copy of a shared board folder (the shared one is never written beside), named
    // `name` in the test's folder, with an empty undo stack at its ceiling; the copy's path.
    std::string open_board_copy(const std::string& source, const char* name) {
        const std::string board = folder.file(name);
        std::filesystem::copy(source, board);
        start({board});
        if (::testing::Test::HasFatalFailure())
            return board;
        EXPECT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        return board;
    }

    // Triggers a menu item as the menu does, after the menu's update; it must be enabled.
    void run_menu_item(unsigned id) {
        app->main_frame()->update_menu_states();
        QAction* item = app->main_frame()->action(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        QApplication::processEvents();
    }

    // A menu command whose dialogs are answered in turn by `drives`; a further dialog fails the
    // test and is cancelled. from_layer_bar: a command of the layer bar's menu (for the current
    // layer), not of the main menu.
    void menu(unsigned id, std::vector<std::function<void(QDialog&)>> drives = {},
              bool from_layer_bar = false) {
        size_t n = 0;
        g_modal_driver = [&](QDialog& dialog) {
            if (n < drives.size()) {
                drives[n++](dialog);
            } else {
                ADD_FAILURE() << "command " << id << ": unexpected dialog "
                              << dialog.windowTitle().toStdString();
                dialog.reject();
            }
        };
        if (from_layer_bar) {
            EXPECT_TRUE(app->commands().dispatch(id)) << id;
            QApplication::processEvents();
        } else {
            run_menu_item(id);
        }
        g_modal_driver = nullptr;
        EXPECT_EQ(n, drives.size()) << "dialogs of command " << id;
    }

    TestFolder folder;
    std::unique_ptr<CTarnApp> app;
    // The addresses and files the program asked the desktop to open.
    std::vector<std::string> opened_urls;

private:
    std::function<bool(RgbFrame&)> saved_draw_view_;
    std::function<lRECT()> saved_data_extent_;
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int argc_ = 0;
};
