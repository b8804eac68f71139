#include "app/CMainFrame.h"
#include "app/CSplashWnd.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"

#include "app/app_test_job.h"
#include "platform/ui/test_application.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/own_temp_root.h"

#include "analyses/result_windows.h"
#include "automation/quote_data.h"
#include "database/DCODE_TABLE.h"
#include "database/DCODE_TRANSCODER.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/job_component_records.h"
#include "database/selection_moves.h"
#include "export/three_d_data.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/CFolderUtils.h"
#include "foundation/FoundationHooks.h"
#include "foundation/owned_work_folders.h"
#include "foundation/programs.h"
#include "foundation/seam_check.h"
#include "geometry/ROUTING_PATH.h"
#include "platform/input_files.h"
#include "platform/settings_folder.h"
#include "polysets/boolean_engine.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_seam.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

const std::string k_board = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/8bit-mixtape";

// A seam of the test: its entry "answer" is unfilled for the programs named while this is set.
std::vector<SeamProgram> g_test_seam_unfilled;
std::vector<const char*> unfilled_test_seam(SeamProgram program) {
    for (SeamProgram p : g_test_seam_unfilled)
        if (p == program)
            return {"answer"};
    return {};
}
const SeamRegistration g_test_seam("TEST_SEAM", unfilled_test_seam);

// Runs the window's events, timers too, until `done` holds (at most three seconds).
bool run_events_until(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 3000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs the application object in this process over the test job, with the settings in a
// scratch folder.
class ApplicationTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        test_application();
        CSplashWnd::set_allowed(false);
        FoundationTestEnv::SetUp();
        job.install_foundation_hooks();
        reset_globals();
        ASSERT_TRUE(std::filesystem::is_directory(k_board)) << k_board;
    }
    void TearDown() override {
        reset_globals();
        FoundationTestEnv::TearDown();
    }
    void reset_globals() {
        set_messages_mode(1);
        g_app_state = 0;
        g_app_mode = APP_MODE();
        g_batch_exit_status = 0;
        g_restore_defaults = 0;
        g_cfg_folder.Empty();
    }
    // Starts the application with the arguments, lets idle time open a pending file, and
    // returns it running.
    std::unique_ptr<CTarnApp> start(std::vector<std::string> args) {
        args_ = {"quillon", "/cfg", folder.file("cfg")};
        args_.insert(args_.end(), args.begin(), args.end());
        argv_.clear();
        for (std::string& a : args_)
            argv_.push_back(a.data());
        argc_ = int(argv_.size());
        auto app = std::make_unique<CTarnApp>(argc_, argv_.data());
        started_ = app->InitInstance();
        if (started_)
            app->OnIdle();
        return app;
    }
    // A parameter file p.txt of the unattended render: two flashes of board.gbr drawn into
    // board.bmp at 100 dpi.
    void write_render_job() {
        folder.write(
            "board.gbr",
            "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0500*%\nD10*\nX0Y0D03*\nX10000Y5000D03*\nM02*\n");
        folder.write("p.txt", "Gerber=board.gbr\noutput=board.bmp\ndpi=100\n");
    }
    // Runs a start with no display reachable: a batch run.
    std::unique_ptr<CTarnApp> start_without_display(std::vector<std::string> args) {
        std::vector<std::pair<std::string, std::string>> saved;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
            unsetenv(name);
        }
        auto app = start(std::move(args));
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
        return app;
    }

    TestJob job;
    TestFolder folder;
    bool started_ = false;

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int argc_ = 0;
};

TEST_F(ApplicationTest, OpensABoardFolderSavesItAndReopensTheJob) {
    std::map<int, TestLayer> imported;
    const std::string saved = folder.file("job.bin");
    {
        auto app = start({k_board});
        ASSERT_TRUE(started_);
        ASSERT_NE(app->main_frame(), nullptr);
        EXPECT_TRUE(app->document()->pending_file.IsEmpty());
        imported = TestJob::layers();
        EXPECT_EQ(input_files().size(), 10u) << "every Gerber and drill file is read";
        EXPECT_EQ(imported.size(), 10u) << "one layer per Gerber or drill file";
        ASSERT_TRUE(app->save_document_as(saved.c_str()));
        EXPECT_STREQ(app->document()->GetPathName(), saved.c_str());

        // The main window as the user first sees it, kept for the record of this build.
        CMainFrame* frame = app->main_frame();
        frame->resize(1024, 700);
        QApplication::processEvents();
        const std::filesystem::path shots =
            std::filesystem::path(QUILLON_TEST_BINARY_DIR) / "app_screenshots";
        std::filesystem::create_directories(shots);
        const QPixmap shot = frame->grab();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QString::fromStdString((shots / "main_window.png").string())));
        EXPECT_EQ(app->ExitInstance(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(folder.file("cfg/quillon.cfg")))
        << "an interactive run saves its settings";
    clear_database(true, false);
    auto app = start({saved});
    ASSERT_TRUE(started_);
    EXPECT_EQ(TestJob::layers(), imported);
    EXPECT_STREQ(app->document()->GetPathName(), saved.c_str());
}

// The elements of the job when the main window is shown and at every paint of it or of a
// widget in it.
class MainWindowPaints : public QObject {
public:
    MainWindowPaints() { QApplication::instance()->installEventFilter(this); }
    ~MainWindowPaints() override { QApplication::instance()->removeEventFilter(this); }
    static int elements() {
        int n = 0;
        for (const auto& [layer, data] : TestJob::layers())
            n += data.elements;
        return n;
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !qobject_cast<CMainFrame*>(widget->window()))
            return false;
        if (event->type() == QEvent::Show && widget->isWindow())
            at_show.push_back(elements());
        else if (event->type() == QEvent::Paint)
            at_paint.push_back(elements());
        return false;
    }
    std::vector<int> at_show;
    std::vector<int> at_paint;
};

// A start with a board folder: the window paints nothing while the folder comes in (no empty
// window, then the board), and paints itself, the view's whole picture with it, once it is in.
TEST_F(ApplicationTest, AStartWithABoardFolderPaintsTheWindowOnceTheFolderIsIn) {
    MainWindowPaints paints;
    bool drawn = false;
    g_view_frame_drawn = [&drawn] { drawn = true; };
    auto app = start({k_board});
    ASSERT_TRUE(started_);
    EXPECT_EQ(TestJob::layers().size(), 10u) << "one layer per Gerber or drill file";
    const int board = MainWindowPaints::elements();
    ASSERT_GT(board, 0);
    // The folder is read while the window system comes up: the window is shown with it whole.
    EXPECT_TRUE(app->document()->opened_read_ahead());
    EXPECT_EQ(paints.at_show, std::vector<int>{board}) << "shown with the board";
    EXPECT_TRUE(app->main_frame()->updatesEnabled());
    for (int round = 0; round < 50 && !drawn; ++round)
        QApplication::processEvents();
    EXPECT_TRUE(drawn) << "the window paints the job once the folder is in";
    ASSERT_FALSE(paints.at_paint.empty());
    EXPECT_EQ(paints.at_paint, std::vector<int>(paints.at_paint.size(), board))
        << "no paint of a job still coming in";
    g_view_frame_drawn = nullptr;
    EXPECT_EQ(app->ExitInstance(), 0);
}

// The 3-D viewer's data a run left behind (its owner's process id now given to another
// process) is swept by a window start once its first picture is through, with a board folder on
// the command line and without.
TEST_F(ApplicationTest, AWindowStartSweepsAbandonedViewerDataAfterItsFirstPicture) {
    // A root of this process's own: another test's start would sweep the shared one.
    ASSERT_TRUE(use_own_temp_root("quillon-start-sweep"));
    const std::filesystem::path root = CFolderUtils::TempRoot();
    ASSERT_FALSE(root.empty());
    PROCESS_IDENTITY ended = current_process_identity();
    ++ended.start_time;
    for (const bool with_board : {true, false}) {
        SCOPED_TRACE(with_board ? "a board folder" : "no file");
        const std::filesystem::path left =
            root / (std::string(k_3d_data_folder_prefix) + "-" + std::to_string(ended.pid) + "-" +
                    std::to_string(ended.start_time) + "-start-sweep");
        std::filesystem::create_directories(left / "inner");
        auto app =
            start(with_board ? std::vector<std::string>{k_board} : std::vector<std::string>{});
        ASSERT_TRUE(started_);
        EXPECT_TRUE(std::filesystem::exists(left)) << "not on the way to the first picture";
        EXPECT_TRUE(run_events_until([&left] { return !std::filesystem::exists(left); }));
        EXPECT_EQ(app->ExitInstance(), 0);
        std::filesystem::remove_all(left);
    }
}

// The import report of a start's board folder is written once the job is on the screen (the
// replacing of a report file may wait on the disk), and by the end of a run whose window never
// drew it.
TEST_F(ApplicationTest, AStartWritesItsImportReportAfterItsFirstPicture) {
    // A copy of the board, whose files define their D codes each in their own way, so that the
    // folder's import renumbers some of them and reports it beside the files.
    const std::filesystem::path board = std::filesystem::path(folder.path()) / "board";
    std::filesystem::copy(k_board, board, std::filesystem::copy_options::recursive);
    const uint8_t mode = g_app_settings.get(settings_field::transcode_report_mode);
    const std::string report = (board / k_transcode_report_file).string();
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "ended before its first picture");
        g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
        bool pictured = false;
        g_view_frame_drawn = [&pictured] { pictured = true; };
        auto app = start({board.string()});
        ASSERT_TRUE(started_);
        EXPECT_FALSE(std::filesystem::exists(report)) << "not on the way to the first picture";
        if (drawn) {
            EXPECT_TRUE(run_events_until([&] { return pictured; }));
            EXPECT_FALSE(std::filesystem::exists(report)) << "not before the picture is shown";
            EXPECT_TRUE(run_events_until([&report] { return std::filesystem::exists(report); }));
        }
        EXPECT_EQ(app->ExitInstance(), 0);
        ASSERT_TRUE(std::filesystem::exists(report));
        EXPECT_NE(
            folder.read("board/" + std::string(k_transcode_report_file)).find("---- Transcoding '"),
            std::string::npos);
        EXPECT_EQ(held_import_reports(), 0);
        std::filesystem::remove(report);
    }
    g_view_frame_drawn = nullptr;
    g_app_settings.set(settings_field::transcode_report_mode, mode);
}

// A run that ends before its idle time opened the start's board folder (read while the window
// system came up) writes no report of it and leaves no job behind.
TEST_F(ApplicationTest, AStartEndedBeforeItsFileOpenedWritesNoReportOfIt) {
    const std::filesystem::path board = std::filesystem::path(folder.path()) / "board";
    std::filesystem::copy(k_board, board, std::filesystem::copy_options::recursive);
    const uint8_t mode = g_app_settings.get(settings_field::transcode_report_mode);
    g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
    std::vector<std::string> args = {"quillon", "/cfg", folder.file("cfg"), board.string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    int argc = int(argv.size());
    {
        CTarnApp app(argc, argv.data());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_FALSE(app.document()->pending_file.IsEmpty()) << "not opened yet";
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(board / k_transcode_report_file));
    EXPECT_EQ(held_import_reports(), 0);
    EXPECT_TRUE(TestJob::layers().empty()) << "the job read ahead is undone";
    g_app_settings.set(settings_field::transcode_report_mode, mode);
}

TEST_F(ApplicationTest, FailedOpenFromIdleTimeKeepsThePreviousJob) {
    auto app = start({});
    ASSERT_TRUE(started_);
    // Quiet, so that the error goes to the status line instead of a box waiting for a click.
    set_messages_mode(0);
    const std::map<int, TestLayer> layers{{1, {1, 2, "kept"}}};
    TestJob::set_layers(layers);
    EXPECT_FALSE(app->OpenDocumentFile(folder.file("nothing.bin").c_str()));
    EXPECT_EQ(TestJob::layers(), layers);
    EXPECT_EQ(g_last_error_code, 25);
}

TEST_F(ApplicationTest, BatchRenderSucceedsWithoutWindowOrSettings) {
    write_render_job();
    auto app = start_without_display({"/makebmp", folder.file("p.txt")});
    ASSERT_TRUE(started_);
    EXPECT_EQ(app->main_frame(), nullptr) << "a batch run makes no window";
    EXPECT_TRUE(g_app_mode.batch);
    EXPECT_EQ(g_verbosity, -1);
    EXPECT_TRUE(std::filesystem::exists(folder.file("board.bmp")));
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("cfg/quillon.cfg")))
        << "a batch run never saves the settings";
}

TEST_F(ApplicationTest, BatchRunReportsFailureInItsExitStatus) {
    // Without an output the parameter file renders nothing.
    write_render_job();
    folder.write("p.txt", "Gerber=board.gbr\n");
    auto render = start_without_display({"/makebmp", folder.file("p.txt")});
    EXPECT_NE(render->Run(), 0) << "a failed render must not look like success";
    render->ExitInstance();
    reset_globals();

    auto open = start_without_display({folder.file("missing.gbr")});
    EXPECT_NE(open->Run(), 0);
    EXPECT_NE(std::string(g_last_error_text).find("missing.gbr"), std::string::npos);
    open->ExitInstance();
    EXPECT_FALSE(std::filesystem::exists(folder.file("cfg/quillon.cfg")));
}

// A render posts its quit before any event loop runs. Once the run is over, a modal dialog
// still waits for its answer and pumping messages goes on.
TEST_F(ApplicationTest, AfterABatchRunDialogsStillWaitForTheirAnswer) {
    write_render_job();
    {
        auto app = start_without_display({"/makebmp", folder.file("p.txt")});
        ASSERT_TRUE(started_);
        EXPECT_TRUE(quit_posted()) << "the render ends the run";
        EXPECT_EQ(app->Run(), 0);
        app->ExitInstance();
    }
    EXPECT_FALSE(quit_posted());
    EXPECT_TRUE(pump_messages(false));

    QDialog dialog;
    QTimer answer;
    answer.setSingleShot(true);
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, &dialog, &QDialog::accept);
    answer.start();
    EXPECT_EQ(dialog.exec(), QDialog::Accepted) << "the dialog's loop ended before its answer";
}

TEST_F(ApplicationTest, SettingsFolderIsNotImportedAndFactoryDefaultsDeleteTheSettings) {
    auto app = start({});
    ASSERT_TRUE(started_);
    EXPECT_TRUE(input_files().empty()) << "the /cfg folder is the settings folder, not CAM data";
    EXPECT_TRUE(TestJob::layers().empty());
    EXPECT_EQ(std::string(g_settings_path), folder.file("cfg/quillon.cfg"));
    app->ExitInstance();
    ASSERT_TRUE(std::filesystem::exists(folder.file("cfg/quillon.cfg")));

    reset_globals();
    auto again = start({});
    set_messages_mode(0);
    ASSERT_TRUE(again->commands().dispatch(33090));
    EXPECT_EQ(g_restore_defaults, 3u);
    again->ExitInstance();
    EXPECT_FALSE(std::filesystem::exists(folder.file("cfg/quillon.cfg")))
        << "after Restore Factory Defaults the settings file is deleted instead of saved";
}

// The database's services live in a static library: only start-up's call links and runs them.
TEST_F(ApplicationTest, StartUpInstallsTheDatabaseServicesInBothRunModes) {
    write_render_job();
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch run" : "window run");
        reset_globals();
        reset_db_services();
        g_boolean_engine = {};
        auto app = batch ? start_without_display({"/makebmp", folder.file("p.txt")}) : start({});
        ASSERT_TRUE(started_);
        EXPECT_EQ(app->main_frame() == nullptr, batch);
        // The polygon sets reach the Boolean engine.
        EXPECT_TRUE(g_boolean_engine.merge && g_boolean_engine.subtract &&
                    g_boolean_engine.intersect && g_boolean_engine.repair);

        // The descriptors' state bits are the element store's layer state.
        LAYER_DESCRIPTORS[3].state = 0;
        EXPECT_FALSE(layer_is_visible(3));
        // Clearing starts a fresh job: default descriptors, an empty D-code table.
        LAYER_DESCRIPTORS[7].assign_name("old");
        ASSERT_TRUE(define_dcode(APERTURE(), 22));
        clear_database(true, false);
        EXPECT_TRUE(LAYER_DESCRIPTORS[7].is_default(7));
        EXPECT_TRUE(layer_is_visible(3));
        EXPECT_EQ(find_dcode(22), nullptr);
        app->ExitInstance();
    }
}

// Every seam a program needs is filled by its own start, and the check names an emptied entry;
// an unfilled entry fails the start of either program with the seam and entry named.
TEST_F(ApplicationTest, AnUnfilledSeamEntryFailsTheStartNamingTheSeamAndEntry) {
    write_render_job();
    struct Row {
        bool batch;
        const char* seam;
        const char* entry;
        std::function<std::function<void()>()> empty; // empties the entry, answers its restore
    };
    const auto empty_fn = [](auto& entry) {
        auto kept = entry;
        entry = nullptr;
        return std::function<void()>([&entry, kept] { entry = kept; });
    };
    const Row rows[] = {
        {false, "RESULT_WINDOWS", "open_markers",
         [&] { return empty_fn(result_windows().open_markers); }},
        {false, "QUOTE_HOOKS", "show_quote_window",
         [&] { return empty_fn(g_quote_hooks.show_quote_window); }},
        {false, "ShellHooks", "view_request", [&] { return empty_fn(shell_hooks().view_request); }},
        {false, "BOOLEAN_ENGINE_HOOKS", "merge", [&] { return empty_fn(g_boolean_engine.merge); }},
        {false, "FoundationHooks", "load_string_resource",
         [&] { return empty_fn(foundation_hooks().load_string_resource); }},
        {true, "ShellHooks", "is_frame_ready",
         [&] { return empty_fn(shell_hooks().is_frame_ready); }},
        {false, "DB_SERVICES", "refill_net_picker",
         [&] { return empty_fn(g_db_services.refill_net_picker); }},
        {true, "DB_SERVICES", "current_layer",
         [&] { return empty_fn(g_db_services.current_layer); }},
        {true, "BOOLEAN_ENGINE_HOOKS", "slice", [&] { return empty_fn(g_boolean_engine.slice); }},
        {false, "VIEW_WINDOW_SEAM", "set_view_cursor",
         [&] { return empty_fn(g_view_window_seam.set_view_cursor); }},
        {true, "VIEW_WINDOW_SEAM", "draw_view",
         [&] { return empty_fn(g_view_window_seam.draw_view); }},
        {false, "ROUTING_PATH_SERVICES", "offset",
         [&] { return empty_fn(g_routing_path_services.offset); }},
        {true, "ROUTING_PATH_SERVICES", "ring_crosses_itself",
         [&] { return empty_fn(g_routing_path_services.ring_crosses_itself); }},
        {false, "ROUTING_PATH_SERVICES", "tool_diameter",
         [&] { return empty_fn(g_routing_path_services.tool_diameter); }},
        {true, "JOB_COMPONENT_RECORDS", "read_packages",
         [&] {
             const JOB_COMPONENT_RECORDS kept = job_component_records();
             JOB_COMPONENT_RECORDS emptied = kept;
             emptied.read_packages = nullptr;
             fill_job_component_records(emptied);
             return std::function<void()>([kept] { fill_job_component_records(kept); });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.seam) + "." + row.entry);
        reset_globals();
        auto app =
            row.batch ? start_without_display({"/makebmp", folder.file("p.txt")}) : start({});
        ASSERT_TRUE(started_);
        const SeamProgram program = row.batch ? SeamProgram::batch : SeamProgram::window;
        EXPECT_EQ(unfilled_seam_entries(program), std::vector<CString>());
        const std::function<void()> restore = row.empty();
        EXPECT_EQ(seam_check_failure(program).str(),
                  std::string("The program cannot start: the seam ") + row.seam + " has no entry " +
                      row.entry);
        restore();
        EXPECT_TRUE(seam_check_failure(program).IsEmpty());
        app->ExitInstance();
    }

    const CString expected("The program cannot start: the seam TEST_SEAM has no entry answer");
    // A run without a window: the failure is an error and the exit status, nothing is read.
    reset_globals();
    g_test_seam_unfilled = {SeamProgram::batch};
    std::filesystem::remove(folder.file("board.bmp"));
    auto batch = start_without_display({"/makebmp", folder.file("p.txt")});
    EXPECT_FALSE(started_);
    EXPECT_EQ(batch->exit_status(), 1);
    EXPECT_EQ(g_last_error_text, expected);
    EXPECT_FALSE(std::filesystem::exists(folder.file("board.bmp")));
    batch->ExitInstance();

    // The window program: the error box names it, and no main window stays.
    reset_globals();
    g_test_seam_unfilled = {SeamProgram::window};
    CString box_text;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                box_text = CString(box->text().toUtf8().constData());
                box->accept();
            }
    });
    answer.start();
    auto window = start({});
    answer.stop();
    g_test_seam_unfilled.clear();
    EXPECT_FALSE(started_);
    EXPECT_EQ(window->exit_status(), 1);
    EXPECT_EQ(window->main_frame(), nullptr);
    EXPECT_EQ(box_text, expected);
    window->ExitInstance();
}

TEST_F(ApplicationTest, HelpEndsTheRunWithoutSettings) {
    auto app = start_without_display({"--help"});
    EXPECT_FALSE(started_);
    EXPECT_EQ(app->exit_status(), 0);
    app->ExitInstance();
    EXPECT_FALSE(std::filesystem::exists(folder.file("cfg")));
}

} // namespace
