#include "app/CMainFrame.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/app_state.h"

#include "app/app_fake_job.h"
#include "platform/ui/test_application.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"

#include "foundation/BUSY_GUARD.h"
#include "platform/settings_folder.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string k_board = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/8bit-mixtape";

// Runs the application object in this process over the fake job, with the settings in a
// scratch folder.
class ApplicationTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        test_application();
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

    FakeJob job;
    TestFolder folder;
    bool started_ = false;

private:
    std::vector<std::string> args_;
    std::vector<char*> argv_;
    int argc_ = 0;
};

TEST_F(ApplicationTest, OpensABoardFolderSavesItAndReopensTheJob) {
    std::map<int, FakeLayer> imported;
    const std::string saved = folder.file("job.bin");
    {
        auto app = start({k_board});
        ASSERT_TRUE(started_);
        ASSERT_NE(app->main_frame(), nullptr);
        EXPECT_TRUE(app->document()->pending_file.IsEmpty());
        imported = job.layers;
        EXPECT_EQ(job.imported.size(), 10u) << "one layer per Gerber or drill file";
        EXPECT_EQ(imported.size(), job.imported.size());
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
    job.layers.clear();
    auto app = start({saved});
    ASSERT_TRUE(started_);
    EXPECT_EQ(job.layers, imported);
    EXPECT_STREQ(app->document()->GetPathName(), saved.c_str());
}

TEST_F(ApplicationTest, FailedOpenFromIdleTimeKeepsThePreviousJob) {
    auto app = start({});
    ASSERT_TRUE(started_);
    // Quiet, so that the error goes to the status line instead of a box waiting for a click.
    set_messages_mode(0);
    const std::map<int, FakeLayer> layers{{1, {1, 2, "kept"}}};
    job.layers = layers;
    EXPECT_FALSE(app->OpenDocumentFile(folder.file("nothing.bin").c_str()));
    EXPECT_EQ(job.layers, layers);
    EXPECT_EQ(g_last_error_code, 25);
}

TEST_F(ApplicationTest, BatchRenderSucceedsWithoutWindowOrSettings) {
    folder.write("p.txt", "G04 plot*\n");
    auto app = start_without_display({"/makebmp", folder.file("p.txt")});
    ASSERT_TRUE(started_);
    EXPECT_EQ(app->main_frame(), nullptr) << "a batch run makes no window";
    EXPECT_TRUE(g_app_mode.batch);
    EXPECT_EQ(g_verbosity, -1);
    ASSERT_EQ(job.rendered.size(), 1u);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("cfg/quillon.cfg")))
        << "a batch run never saves the settings";
}

TEST_F(ApplicationTest, BatchRunReportsFailureInItsExitStatus) {
    job.render_result = false;
    folder.write("p.txt", "G04 plot*\n");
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

TEST_F(ApplicationTest, SettingsFolderIsNotImportedAndFactoryDefaultsDeleteTheSettings) {
    auto app = start({});
    ASSERT_TRUE(started_);
    EXPECT_TRUE(job.imported.empty()) << "the /cfg folder is the settings folder, not CAM data";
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

TEST_F(ApplicationTest, HelpEndsTheRunWithoutSettings) {
    auto app = start_without_display({"--help"});
    EXPECT_FALSE(started_);
    EXPECT_EQ(app->exit_status(), 0);
    app->ExitInstance();
    EXPECT_FALSE(std::filesystem::exists(folder.file("cfg")));
}

} // namespace
