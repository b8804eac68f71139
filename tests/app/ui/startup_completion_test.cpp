// Start-up and the Help and Tools rows over the running program: the splash and the key it
// takes, the About dialog, the update check against a stand-in query program (its answers, its
// absence, the reminders and the fallback dialog), the separate programs started beside this
// one, the job-file association kept at start, a file handed to the running program by a second
// start, and the Favorites bar's picture names that stay inside their folder.
#include "app/CCmdCustomToolBar.h"
#include "app/CSplashWnd.h"
#include "app/CustomBarButtons.h"
#include "app/PRODUCT_INFO.h"
#include "app/ShellOpenChannel.h"
#include "app/app_environment.h"
#include "app/dialogs/CAboutDlg.h"
#include "app/dialogs/CExchangeDialog.h"
#include "app/dialogs/CUpdateDlg.h"
#include "app/job_file_association.h"
#include "app/main_menu.h"
#include "app/sibling_programs.h"
#include "app/startup_settings.h"
#include "app/update_check.h"
#include "support/checkout_paths.h"

#include "dialog_capture.h"
#include "real_app_env.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "foundation/MAIN_THREAD_QUEUE.h"
#include "foundation/paths.h"
#include "foundation/url_text.h"
#include "platform/CRegistry.h"
#include "view/RenderState.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Sets environment variables for the life of the object and puts the old values back.
class ScopedEnv {
public:
    void set(const char* name, const std::string& value) {
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        ::unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->present)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved {
        std::string name, value;
        bool present;
    };
    void remember(const char* name) {
        const char* value = std::getenv(name);
        saved_.push_back({name, value ? value : "", value != nullptr});
    }
    std::vector<Saved> saved_;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pumps events until the condition holds or about `ms` milliseconds passed.
bool wait_for(const std::function<bool()>& condition, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return condition();
}

// A file placed beside the test program, removed when the test ends however it ends.
struct RemoveOnExit {
    std::string path;
    ~RemoveOnExit() {
        std::error_code ec;
        fs::remove(path, ec);
    }
};

// Closes every message box as soon as it shows and keeps its text.
class BoxCloser {
public:
    BoxCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->close();
            }
        });
        timer_.start(10);
    }
    std::vector<std::string> texts;

private:
    QTimer timer_;
};

class StartupCompletionTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        // Nothing of the desktop's real data folder is touched.
        env.set("XDG_DATA_HOME", folder.file("data"));
        env.set("XDG_RUNTIME_DIR", folder.file("run"));
        fs::create_directories(folder.file("run"));
        fs::permissions(folder.file("run"), fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        set_update_query_program(nullptr);
        CSplashWnd::set_allowed(false);
        RealAppEnv::TearDown();
        while (MAIN_THREAD_QUEUE::instance().run_next()) {
        }
    }
    CMainFrame* frame() { return app->main_frame(); }
    // The stand-in program copied to `path` (made executable).
    static void place_probe(const std::string& path) {
        fs::copy_file(QUILLON_PROBE_PROGRAM, path, fs::copy_options::overwrite_existing);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
    }
    ScopedEnv env;
};

// ---------------------------------------------------------------------------------------------
// Update check

PRODUCT_INFO running_product() {
    PRODUCT_INFO product;
    product.short_name = "QPro";
    product.version = {2, 5, 3};
    product.product_code = 4711;
    return product;
}

struct QueryCase {
    const char* name;
    // The probe's answer; nullptr: no query program at all.
    const char* answer;
    int result;
};

class UpdateQueryTest : public StartupCompletionTest,
                        public ::testing::WithParamInterface<QueryCase> {};

TEST_P(UpdateQueryTest, TheAnswerDecidesNewerCurrentOrUnknown) {
    const QueryCase& c = GetParam();
    const std::string program = folder.file("tools/GetLatestVersion");
    fs::create_directories(folder.file("tools"));
    if (c.answer)
        place_probe(program);
    set_update_query_program(program.c_str());
    env.set("QUILLON_PROBE_ANSWER", c.answer ? c.answer : "");
    env.set("QUILLON_PROBE_RECORD", folder.file("record.txt"));
    EXPECT_EQ(check_latest_version(running_product()), c.result);
    if (c.answer)
        EXPECT_NE(read_file(folder.file("record.txt")).find("code:4711\n"), std::string::npos)
            << "the product code went to the program in its file";
    else
        EXPECT_EQ(query_latest_version(4711, program.c_str()).str(), "?");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateQueryTest,
    ::testing::Values(QueryCase{"Newer", "2.5.4\n", 1}, QueryCase{"NewerMajor", "3.0.0", 1},
                      QueryCase{"Equal", "2.5.3", 0}, QueryCase{"Older", "1.9.9", 0},
                      QueryCase{"Error", "Error: no connection", -1},
                      QueryCase{"Garbage", "<html>", -1}, QueryCase{"Empty", "", -1},
                      QueryCase{"NoProgram", nullptr, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct DueCase {
    const char* name;
    int reminder;
    int64_t last_day;
    int64_t today;
    bool due;
};

class UpdateDueTest : public ::testing::TestWithParam<DueCase> {};

TEST_P(UpdateDueTest, TheIntervalFollowsTheReminder) {
    const DueCase& c = GetParam();
    EXPECT_EQ(update_check_due(c.reminder, c.last_day, c.today), c.due);
}

INSTANTIATE_TEST_SUITE_P(Reminders, UpdateDueTest,
                         ::testing::Values(DueCase{"NeverChecked", 0, 0, 20000, true},
                                           DueCase{"WeeklySixDaysAgo", 1, 19994, 20000, false},
                                           DueCase{"WeeklySevenDaysAgo", 1, 19993, 20000, true},
                                           DueCase{"MonthlyTwentyNineDaysAgo", 0, 19971, 20000,
                                                   false},
                                           DueCase{"MonthlyThirtyDaysAgo", 0, 19970, 20000, true},
                                           DueCase{"LastCheckInTheFuture", 1, 20005, 20000, true},
                                           DueCase{"Today", 1, 20000, 20000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateQueryUrl, DecodesBackToNameAndVersion) {
    PRODUCT_INFO product = running_product();
    // Bytes whose base64 holds '+', '/' and '=', and a name long enough for a line break.
    product.short_name = CString("\xfb\xff ") + CString(std::string(70, 'n'));
    const QUrl url(QString::fromUtf8(update_query_url(product).GetString()));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme().toStdString(), "https");
    EXPECT_EQ(url.host().toStdString(), k_update_server);
    EXPECT_EQ(url.path().toStdString(), "/Updates/GetUpdates.aspx");
    const QUrlQuery query(url);
    CString p(query.queryItemValue("p", QUrl::FullyDecoded).toLatin1().constData());
    CString v(query.queryItemValue("v", QUrl::FullyDecoded).toLatin1().constData());
    EXPECT_NE(p.Find("\r\n"), -1) << "the line break travelled encoded";
    ASSERT_TRUE(base64_decode_in_place(p));
    ASSERT_TRUE(base64_decode_in_place(v));
    EXPECT_EQ(p.str(), product.short_name.str());
    EXPECT_EQ(v.str(), "2.5.3");
}

TEST_F(StartupCompletionTest, CheckForUpdatesFromTheHelpMenu) {
    start({});
    if (HasFatalFailure())
        return;
    const std::string program = folder.file("GetLatestVersion");
    set_update_query_program(program.c_str());
    const CString settings = PRODUCT_INFO().registry_key() + "\\Settings";

    // No query program: this build has no update service, and the command says what a check
    // would ask and which page it would open; nothing was asked, so no day is kept.
    uint32_t before = 0;
    const bool had_day = CRegistry().GetDword(settings, "CheckForUpdate", before);
    g_last_error_text.Empty();
    run_menu_item(33358);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    const std::string said = g_status_text.str();
    EXPECT_NE(said.find("has no update service"), std::string::npos) << said;
    EXPECT_NE(said.find(program), std::string::npos) << "names the missing query program";
    EXPECT_NE(said.find(PRODUCT_INFO().version.text().str()), std::string::npos) << said;
    EXPECT_NE(said.find("https://updates.quillon.example/Updates/GetUpdates.aspx?p="),
              std::string::npos)
        << said;
    uint32_t day = 0;
    EXPECT_EQ(CRegistry().GetDword(settings, "CheckForUpdate", day), had_day);
    EXPECT_EQ(day, before);
    EXPECT_TRUE(opened_urls.empty());

    // A query program that cannot tell: the error, and the day of the check is kept.
    place_probe(program);
    env.set("QUILLON_PROBE_ANSWER", "Error");
    run_menu_item(33358);
    EXPECT_EQ(g_last_error_text.str(), "Could not determine the latest version available.\n"
                                       "Please contact Korvath technical support");
    ASSERT_TRUE(CRegistry().GetDword(settings, "CheckForUpdate", day));
    EXPECT_EQ(int64_t(day), today_day_number());

    // The same version: the program is current.
    const CString own = PRODUCT_INFO().version.text();
    env.set("QUILLON_PROBE_ANSWER", own.str());
    g_last_error_text.Empty();
    run_menu_item(33358);
    EXPECT_NE(g_status_text.Find("You are running the latest version of the software."), -1)
        << g_status_text.GetString();
    EXPECT_TRUE(opened_urls.empty());

    // A newer one: the update page opens in the browser.
    env.set("QUILLON_PROBE_ANSWER", "98.0.0");
    run_menu_item(33358);
    ASSERT_TRUE(wait_for([&] { return !opened_urls.empty(); }));
    EXPECT_EQ(
        opened_urls.back().rfind("https://updates.quillon.example/Updates/GetUpdates.aspx?p=", 0),
        0u)
        << opened_urls.back();

    // Without a browser the page's address is shown in the dialog; its choice is kept.
    CMainFrame::set_url_opener([](const QString&) { return false; });
    bool shown = false;
    g_modal_driver = [&](QDialog& dialog) {
        auto* update = dynamic_cast<CUpdateDlg*>(&dialog);
        ASSERT_NE(update, nullptr);
        shown = true;
        EXPECT_EQ(update->windowTitle().toStdString(), "Software updates for " + g_app_title.str());
        EXPECT_TRUE(update->address_label()->text().contains("GetUpdates.aspx"));
        EXPECT_TRUE(update->choice(0)->isChecked()) << "Monthly, as the setting says";
        capture(dialog, "update_dialog");
        update->choice(1)->setChecked(true);
        dialog.reject();
    };
    ASSERT_TRUE(app->commands().dispatch(33759));
    EXPECT_TRUE(shown);
    EXPECT_EQ(g_app_settings.get(startup_field::update_reminder), 1) << "Cancel keeps it too";
}

TEST_F(StartupCompletionTest, UpdateReminderTogglesNeverAndNothingIsQueuedThen) {
    start({});
    if (HasFatalFailure())
        return;
    while (MAIN_THREAD_QUEUE::instance().run_next()) {
    }
    g_app_settings.set(startup_field::update_reminder, uint8_t(1));
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33984)->isChecked());
    run_menu_item(33984);
    EXPECT_EQ(g_app_settings.get(startup_field::update_reminder), 2);
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(33984)->isChecked());

    // Never: the next start queues no check.
    stop();
    start_program({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(MAIN_THREAD_QUEUE::instance().size(), 0u);
    ASSERT_TRUE(app->commands().dispatch(33984));
    EXPECT_EQ(g_app_settings.get(startup_field::update_reminder), 0) << "back to Monthly";
    EXPECT_EQ(MAIN_THREAD_QUEUE::instance().size(), 1u) << "and the check is queued";
}

TEST_F(StartupCompletionTest, TheAutomaticCheckRunsWhenDueAndOpensTheNewerPage) {
    const std::string program = folder.file("GetLatestVersion");
    place_probe(program);
    set_update_query_program(program.c_str());
    env.set("QUILLON_PROBE_ANSWER", "98.0.0");
    const CString settings = PRODUCT_INFO().registry_key() + "\\Settings";
    // Checked yesterday, weekly: not due; the page stays shut.
    start_program({});
    if (HasFatalFailure())
        return;
    g_app_settings.set(startup_field::update_reminder, uint8_t(1));
    ASSERT_TRUE(CRegistry().SetDword(settings, "CheckForUpdate", uint32_t(today_day_number() - 1)));
    while (MAIN_THREAD_QUEUE::instance().run_next()) {
    }
    QApplication::processEvents();
    EXPECT_TRUE(opened_urls.empty());
    // A last check in the future: due, today is stored and the newer version's page opens.
    ASSERT_TRUE(CRegistry().SetDword(settings, "CheckForUpdate", uint32_t(today_day_number() + 3)));
    schedule_update_check(PRODUCT_INFO(), PRODUCT_INFO().registry_key());
    while (MAIN_THREAD_QUEUE::instance().run_next()) {
    }
    EXPECT_TRUE(wait_for([&] { return !opened_urls.empty(); }));
    uint32_t day = 0;
    ASSERT_TRUE(CRegistry().GetDword(settings, "CheckForUpdate", day));
    EXPECT_EQ(int64_t(day), today_day_number());
}

// ---------------------------------------------------------------------------------------------
// Splash and About

TEST_F(StartupCompletionTest, AKeyDuringTheSplashClosesItAndGoesNoFurther) {
    CSplashWnd::set_allowed(true);
    start_program({});
    if (HasFatalFailure())
        return;
    CSplashWnd* splash = CSplashWnd::current();
    ASSERT_NE(splash, nullptr) << "the preference is on by default";
    EXPECT_EQ(splash->display_time_ms(), 2500);
    save_ui_capture(splash, "splash.png");

    // A key for the view: the splash takes it.
    struct KeyRecorder : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            keys += e->type() == QEvent::KeyPress;
            return false;
        }
    } recorder;
    QWidget* view = frame()->view_area();
    view->installEventFilter(&recorder);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
    QApplication::sendEvent(view, &key);
    EXPECT_EQ(recorder.keys, 0) << "the key was not passed on";
    EXPECT_TRUE(wait_for([] { return CSplashWnd::current() == nullptr; }, 1000));
    QKeyEvent second(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
    QApplication::sendEvent(view, &second);
    EXPECT_EQ(recorder.keys, 1) << "later keys reach the view";
    view->removeEventFilter(&recorder);

    // With the preference off no splash shows at the next start.
    g_app_settings.set(settings_field::select_flags,
                       uint8_t(g_app_settings.get(settings_field::select_flags) | 0x40));
    stop();
    start_program({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(CSplashWnd::current(), nullptr);
}

// Start-up runs no events of its own to show the splash (which would draw the main window before
// its bars are placed): the splash is there from the main window's creation and shows as the
// event loop starts, with the main window's first picture.
TEST_F(StartupCompletionTest, TheSplashShowsAsTheEventLoopStarts) {
    CSplashWnd::set_allowed(true);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    qApp->installEventFilter(&count);
    start_program({});
    qApp->removeEventFilter(&count);
    if (HasFatalFailure())
        return;
    CSplashWnd* splash = CSplashWnd::current();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->isVisible()) << "not before the event loop runs";
    EXPECT_EQ(count.paints, 0) << "start-up drew nothing of its own";
    struct ShowWatch : QObject {
        bool shown = false;
        bool eventFilter(QObject*, QEvent* e) override {
            shown |= e->type() == QEvent::Show;
            return false;
        }
    } watch;
    const QPointer<CSplashWnd> alive = splash;
    splash->installEventFilter(&watch);
    QApplication::processEvents();
    // The empty job's first picture may take it away in the same turn.
    EXPECT_TRUE(watch.shown);
    if (alive)
        alive->removeEventFilter(&watch);
}

TEST_F(StartupCompletionTest, TheSplashGoesByItselfAndOnlyOneShows) {
    CSplashWnd::set_allowed(true);
    start_program({});
    if (HasFatalFailure())
        return;
    ASSERT_NE(CSplashWnd::current(), nullptr);
    EXPECT_FALSE(CSplashWnd::show_splash(frame(), 1)) << "a second one does nothing";
    EXPECT_TRUE(wait_for([] { return CSplashWnd::current() == nullptr; }, 4000));
}

// A job named on the command line shows no splash: the window's first picture is the job's,
// drawn with every layer of the board in, and nothing stands over it. /nosplash shows none
// either; without a job the splash shows (the tests above).
TEST_F(StartupCompletionTest, AJobOnTheCommandLineShowsNoSplashOverItsFirstPicture) {
    CSplashWnd::set_allowed(true);
    start_program({k_real_app_board});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(CSplashWnd::current(), nullptr) << "no splash over the board";
    ASSERT_FALSE(app->document()->pending_file.IsEmpty()) << "idle time opens the board";
    // No splash is made while the board comes in and is drawn either.
    struct SplashWatch : QObject {
        bool seen = false;
        bool eventFilter(QObject* o, QEvent* e) override {
            seen |= e->type() == QEvent::Show && qobject_cast<CSplashWnd*>(o) != nullptr;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    frame()->show();
    ASSERT_TRUE(wait_for([this] { return app->document()->pending_file.IsEmpty(); }, 4000));
    frame()->view_area()->repaint();
    QApplication::processEvents();
    qApp->removeEventFilter(&watch);
    EXPECT_FALSE(watch.seen);
    EXPECT_EQ(CSplashWnd::current(), nullptr);
    EXPECT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board is open";
    stop();

    start_program({"/nosplash"});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(CSplashWnd::current(), nullptr);
}

// The bars are placed before the window shows; their buttons' states are those of the job the
// start made, not those before it: the window's first picture shows no button that the next
// look round of the states (a quarter of a second later) changes. Without a job and with one.
TEST_F(StartupCompletionTest, TheFirstPicturesButtonsShowTheStatesOfTheStartedJob) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{k_real_app_board}}) {
        start_program(args);
        if (HasFatalFailure())
            return;
        int buttons = 0;
        for (const BAR_DESC& bar : main_bars())
            for (unsigned id : bar.buttons) {
                QAction* item = frame()->action(id);
                ASSERT_NE(item, nullptr) << id;
                const CCmdUI ui = app->commands().update(id);
                EXPECT_EQ(item->isEnabled(), ui.enabled) << bar.title << " " << id;
                if (ui.checked >= 0)
                    EXPECT_EQ(item->isChecked(), ui.checked == 1) << bar.title << " " << id;
                ++buttons;
            }
        EXPECT_GT(buttons, 80);
        stop();
    }
}

TEST_F(StartupCompletionTest, AboutShowsTheVersionLinksAndComponents) {
    start({});
    if (HasFatalFailure())
        return;
    bool shown = false;
    g_modal_driver = [&](QDialog& dialog) {
        auto* about = dynamic_cast<CAboutDlg*>(&dialog);
        ASSERT_NE(about, nullptr);
        shown = true;
        EXPECT_EQ(about->windowTitle().toStdString(), "About " + g_app_title.str());
        EXPECT_EQ(about->control(1342)->text().toStdString(),
                  g_app_title.str() + "\nVersion " + PRODUCT_INFO().version.text().str() + "\n");
        capture(dialog, "about_dialog");
        emit about->control(1949)->linkActivated("https://quillon.example/");
        emit about->control(1951)->linkActivated("mailto:support@quillon.example");
        about->more_button()->click();
        dialog.accept();
    };
    run_menu_item(57664);
    EXPECT_TRUE(shown);
    ASSERT_EQ(opened_urls.size(), 2u);
    EXPECT_EQ(opened_urls[1], "mailto:support@quillon.example");
    EXPECT_NE(g_status_text.Find("Components:"), -1) << g_status_text.GetString();
    EXPECT_NE(g_status_text.Find("libQt6Core.......Version: "), -1) << g_status_text.GetString();
    EXPECT_NE(g_status_text.Find(module_file_name(nullptr)), -1);
}

// ---------------------------------------------------------------------------------------------
// Separate programs

TEST_F(StartupCompletionTest, ASiblingProgramStartsOnceAndIsNamedWhenMissing) {
    // Beside the test program, under a name no other test starts.
    const std::string name = "quillon probe sibling";
    const std::string beside = program_file_path(name.c_str()).str();
    place_probe(beside);
    const RemoveOnExit remove{beside};
    env.set("QUILLON_PROBE_RECORD", folder.file("sibling.txt"));
    env.set("QUILLON_PROBE_STOP", folder.file("stop"));
    start({});
    if (HasFatalFailure())
        return;
    BoxCloser boxes;
    ASSERT_TRUE(start_sibling_program(name.c_str(), "Ketterby"));
    ASSERT_TRUE(wait_for([&] { return is_program_running(name.c_str()); }));
    EXPECT_TRUE(wait_for([&] { return !read_file(folder.file("sibling.txt")).empty(); }));
    EXPECT_EQ(read_file(folder.file("sibling.txt")), "QuillonPro|Ketterby\n")
        << "one argument, the module after the separator";
    EXPECT_FALSE(start_sibling_program(name.c_str(), "Saltrem"));
    ASSERT_TRUE(wait_for([&] { return !boxes.texts.empty(); }));
    EXPECT_EQ(boxes.texts.back(), "The application is already running.");
    EXPECT_EQ(read_file(folder.file("sibling.txt")), "QuillonPro|Ketterby\n");
    std::ofstream(folder.file("stop")).put('x');
    ASSERT_TRUE(wait_for([&] { return !is_program_running(name.c_str()); }, 10000));

    fs::remove(beside);
    g_last_error_text.Empty();
    EXPECT_FALSE(start_sibling_program(name.c_str(), "Ketterby"));
    EXPECT_EQ(g_last_error_text.str(), "Can't find \"" + beside + "\"");
}

TEST_F(StartupCompletionTest, ToolsMenuStartsTheToolBesideTheProgram) {
    const std::string beside = program_file_path("Ormiston").str();
    start({});
    if (HasFatalFailure())
        return;
    // Not there: the item is disabled and its tooltip says what is missing.
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(33875)->isEnabled());
    EXPECT_EQ(frame()->action(33875)->toolTip().toStdString(),
              "Ormiston is not installed (looked for " + beside + ")");
    place_probe(beside);
    const RemoveOnExit remove{beside};
    // There: the item's own tooltip comes back.
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33875)->isEnabled());
    EXPECT_EQ(frame()->action(33875)->toolTip(), QAction(frame()->action(33875)->text()).toolTip());
    env.set("QUILLON_PROBE_RECORD", folder.file("tool.txt"));
    run_menu_item(33875);
    EXPECT_TRUE(wait_for([&] { return !read_file(folder.file("tool.txt")).empty(); }));
    EXPECT_EQ(read_file(folder.file("tool.txt")), "QuillonPro\n");
    // The layer organizer needs a job with elements.
    frame()->update_menu_states();
    EXPECT_FALSE(frame()->action(33883)->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// Job-file association kept at start

int run_tool(const QString& program, const QStringList& args, QString* out = nullptr) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(20000))
        return -1;
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return process.exitCode();
}

TEST_F(StartupCompletionTest, AStartRepairsTheAssociationOrTurnsTheSettingOn) {
    env.set("HOME", folder.file("home"));
    const CString exe = module_file_name(nullptr);
    start_program({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(g_app_settings.get(startup_field::register_bin_files), 0);
    EXPECT_FALSE(job_file_association_is_ours(exe)) << "off and absent: nothing is written";
    g_app_settings.set(startup_field::register_bin_files, uint8_t(1));
    stop();

    // On and absent: the start writes it, and the desktop's tools accept it.
    start_program({});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(job_file_association_is_ours(exe));
    QString out;
    EXPECT_EQ(run_tool("desktop-file-validate", {desktop_entry_path().GetString()}, &out), 0)
        << out.toStdString();
    const std::string job = folder.file("saved.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    EXPECT_EQ(run_tool("xdg-mime", {"query", "filetype", QString::fromStdString(job)}, &out), 0);
    EXPECT_EQ(out.toStdString(), k_job_mime_type);

    // Off and present: the setting turns on at the next start.
    g_app_settings.set(startup_field::register_bin_files, uint8_t(0));
    stop();
    start_program({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(g_app_settings.get(startup_field::register_bin_files), 1);

    // The menu item follows the setting: off removes the association.
    frame()->update_menu_states();
    EXPECT_TRUE(frame()->action(33825)->isChecked());
    run_menu_item(33825);
    EXPECT_EQ(g_app_settings.get(startup_field::register_bin_files), 0);
    EXPECT_FALSE(job_file_association_is_ours(exe));
}

// ---------------------------------------------------------------------------------------------
// A second start hands its file to the running program

TEST_F(StartupCompletionTest, ASecondStartHandsItsFileToTheRunningProgram) {
    start({});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(job_kind_counts(), "0 0 0 0 0 0 ");
    const std::string board = folder.file("board");
    fs::copy(k_real_app_board, board);
    const std::string top = board + "/arduino-uno.cmp";
    ASSERT_TRUE(fs::exists(top)) << top;

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QUILLON_PROGRAM,
                 {"/cfg", QString::fromStdString(folder.file("cfg")), QString::fromStdString(top)});
    ASSERT_TRUE(wait_for([&] { return second.state() == QProcess::NotRunning; }, 30000))
        << second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    // Idle time opens the handed file.
    EXPECT_TRUE(wait_for([] { return job_kind_counts() != "0 0 0 0 0 0 "; }))
        << "the handed file was imported";
    EXPECT_TRUE(app->document()->pending_file.IsEmpty());

    // Bytes that are no message change nothing and get no answer.
    std::string answer;
    ASSERT_TRUE(ShellOpenChannel::exchange(ShellOpenChannel::socket_path(g_settings_path),
                                           "quillon-open 1\nrelative/path\n", answer, 300));
    EXPECT_EQ(answer, "");
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(app->document()->pending_file.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Idle time: pads contrast gives way to a shown scratch part

TEST_F(StartupCompletionTest, PadsContrastStaysOnForAHiddenScratchLayerAndGoesOnceItShows) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    int layer = 1;
    while (layer <= 255 && !layer_has_data(layer))
        ++layer;
    ASSERT_LE(layer, 255);
    g_pad_contrast_setting = true;
    // Every layer is hidden; the chosen one's Scratch bit makes its paint parts scratch.
    for (int l = 1; l <= 255; ++l)
        layer_desc(l).state &= uint8_t(~LAYER_VISIBLE);
    layer_desc(layer).state |= LAYER_SCRATCH;
    const auto idle_rounds = [this](int n) {
        for (int i = 0; i < n && g_pad_contrast_setting; ++i)
            app->OnIdle();
    };
    idle_rounds(2000);
    EXPECT_TRUE(g_pad_contrast_setting) << "hidden scratch draws nothing";
    layer_desc(layer).state |= LAYER_VISIBLE;
    idle_rounds(2000);
    EXPECT_FALSE(g_pad_contrast_setting);
    EXPECT_EQ(g_status_text.str(),
              "Switched off pads contrasts, because of layer " + std::to_string(layer));
    layer_desc(layer).state &= uint8_t(~LAYER_SCRATCH);
}

// ---------------------------------------------------------------------------------------------
// Favorites bar pictures

struct PictureCase {
    const char* name;
    const char* item;
    const char* file;
};

class ButtonPictureName : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ButtonPictureName, StaysOneFileInsideBitmaps) {
    EXPECT_EQ(button_bitmap_file_name(GetParam().item).str(), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ButtonPictureName,
    ::testing::Values(PictureCase{"Plain", "Visibility and Display", "Visibility and Display.bmp"},
                      PictureCase{"Slash", "Holes/Pads", "Holes_Pads.bmp"},
                      PictureCase{"ParentFolders", "../../.bashrc", ".._.._.bashrc.bmp"},
                      PictureCase{"Backslash", "..\\x", ".._x.bmp"},
                      PictureCase{"DotDot", "..", ""}, PictureCase{"Dot", ".", ""},
                      PictureCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupCompletionTest, ChangeTextDeletesNoFileOutsideBitmaps) {
    start({});
    if (HasFatalFailure())
        return;
    // A file the menu path of an edited profile would name through "..".
    const std::string victim = application_data_folder().str() + "victim.bmp";
    fs::create_directories(application_data_folder().str());
    std::ofstream(victim) << "keep";
    CCmdCustomToolBar* bar = frame()->favorites_bar();
    ASSERT_NE(bar, nullptr);
    CString message;
    ASSERT_TRUE(bar->buttons().add("View | ../victim", message));
    ASSERT_TRUE(bar->buttons().add("View | ..", message));
    bar->build();
    for (int index : {1, 2}) {
        g_modal_driver = [](QDialog& dialog) {
            auto* prompt = dynamic_cast<CExchangeDialog*>(&dialog);
            ASSERT_NE(prompt, nullptr);
            prompt->edit(1299)->setText("Mine");
            dialog.accept();
        };
        bar->change_text(index);
    }
    EXPECT_TRUE(fs::exists(victim)) << "nothing outside Bitmaps was deleted";
    EXPECT_EQ(bar->buttons().display_text(1).str(), "Mine");
    EXPECT_EQ(bar->buttons().bitmap_path(2).str(), "") << "\"..\" names no picture";
}

} // namespace
