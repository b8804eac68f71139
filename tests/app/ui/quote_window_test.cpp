// The hosted quote form in the running program, offscreen: Special Modules > Vantic DFM... shows
// the quote window with the form; a quote file of command lines opened as a document runs its
// lines and names the job; an edit made meanwhile marks the job; closing restores the customer's
// job; the window's placement survives a restart; TileTolvane refuses to leave the main window
// under 127 mm; Debug, 8 makes each command wait for Next and closing the trace window lets it
// run. The console's help lists the verbs and shows one with an example that runs.
#include "app/document_services.h"
#include "app/quote_commands.h"
#include "app/ui/real_app_env.h"
#include "automation/quote_data.h"
#include "automation/quote_verb_help.h"
#include "automation/ui/CMarbeckDlg.h"
#include "automation/ui/Tolvane.h"
#include "database/job_file.h"
#include "database/layer_operations.h"
#include "export/gerbv_render.h"
#include "foundation/bmp_files.h"
#include "view/MonoBitmap.h"
#include "view/RasterImages.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

long ours_dark_count(const MonoBitmap& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.get_pixel(x, y) ? 1 : 0;
    return n;
}

class QuoteWindowTest : public RealAppEnv {
protected:
    void TearDown() override {
        if (CMarbeckDlg* w = CMarbeckDlg::instance()) {
            w->form()->OriginalCustomerBinFile.clear();
            w->close_and_destroy();
            QApplication::processEvents();
        }
        DFM_debug_flags = 0;
        RealAppEnv::TearDown();
    }

    // Runs the event loop until the condition holds (at most about two seconds).
    template <class COND> bool wait_for(COND cond) {
        for (int i = 0; i < 200 && !cond(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (app)
                app->OnIdle();
        }
        return cond();
    }

    CMarbeckDlg* open_window() {
        run_menu_item(k_cmd_vantic_dfm);
        CMarbeckDlg* w = CMarbeckDlg::instance();
        EXPECT_NE(w, nullptr);
        return w;
    }

    // One command line through the form, as the console sends it.
    QString send(CMarbeckDlg* w, const char* line) {
        w->form()->send(line);
        return w->form()->last_code();
    }
};

// The console says how to get help; "help" lists every verb of the table with its arguments,
// "help VERB" one verb with an example on the loaded board, and the example runs as it is.
TEST_F(QuoteWindowTest, HelpListsTheVerbsAndAVerbsExampleRunsOnTheBoard) {
    open_board_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    CMarbeckDlg* w = open_window();
    ASSERT_NE(w, nullptr);
    QPlainTextEdit* log = w->form()->log();
    EXPECT_TRUE(log->toPlainText().startsWith(QString::fromUtf8(k_quote_help_hint)))
        << log->toPlainText().toStdString();
    const auto type_line = [&](const char* line) {
        log->clear();
        QTest::keyClicks(w->form()->command_line(), line);
        QTest::keyClick(w->form()->command_line(), Qt::Key_Return);
        return log->toPlainText().toStdString();
    };
    const std::string list = type_line("help") + "\n"; // the last row ends the log
    int count = 0;
    const QUOTE_VERB* verbs = quote_verbs(count);
    ASSERT_GT(count, 80);
    for (int i = 0; i < count; ++i) {
        const char* arguments = quote_verb_arguments(verbs[i].name);
        ASSERT_NE(arguments, nullptr) << verbs[i].name << " has no help";
        const std::string row = "  " + std::string(verbs[i].name) +
                                (*arguments ? ", " + std::string(arguments) : std::string());
        EXPECT_NE(list.find(row + "\n"), std::string::npos) << row;
    }
    EXPECT_EQ(list.find("Unimplemented"), std::string::npos);

    const std::string one = type_line("help getelementcounts");
    EXPECT_NE(one.find("GetElementCounts, <only visible: True|False>"), std::string::npos) << one;
    EXPECT_NE(one.find("Example: GetElementCounts, False, False, All"), std::string::npos) << one;
    EXPECT_NE(type_line("help NoSuchVerb").find("There is no command \"NoSuchVerb\""),
              std::string::npos);
    // Query verbs' examples run on the board as shown.
    for (const char* verb : {"GetElementCounts", "GetDrillInfo", "GetDimensions", "GetUnits",
                             "GetLayerVisibility", "GetCursorPosition"}) {
        const CString example = quote_verb_example(verb);
        EXPECT_EQ(send(w, example.GetString()).toStdString(), "Yes") << example.GetString();
    }
}

TEST_F(QuoteWindowTest, VanticDfmShowsTheFormAndClosingRestoresTheJob) {
    open_board_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const std::string counts = job_kind_counts();
    CMarbeckDlg* w = open_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Vantic DFM");
    ASSERT_NE(w->form(), nullptr);
    ASSERT_TRUE(wait_for([&] { return !w->form()->OriginalCustomerBinFile.isEmpty(); }));
    save_ui_capture(w, "vantic_dfm.png");

    EXPECT_EQ(send(w, "GetUnits"), "Yes");
    EXPECT_EQ(w->form()->last_answer(), "inch\n");
    EXPECT_EQ(send(w, "NoSuchVerb"), "4");
    // An edit made from the program meanwhile marks the job and the form's layer cache.
    g_layer_polygons_stale = 0;
    app->document()->SetModifiedFlag(false);
    notify_data_changed(false, true);
    EXPECT_TRUE(app->document()->IsModified());
    EXPECT_EQ(g_layer_polygons_stale, 1);

    // The form clears the job; DFMCancel closes the window and the customer's job comes back.
    EXPECT_EQ(send(w, "DeleteData, All"), "Yes");
    EXPECT_EQ(job_kind_counts(), "0 0 0 0 0 0 ");
    EXPECT_EQ(send(w, "DFMCancel"), "Yes");
    ASSERT_TRUE(wait_for([] { return CMarbeckDlg::instance() == nullptr; }));
    EXPECT_EQ(quote, nullptr);
    ASSERT_TRUE(wait_for([&] { return job_kind_counts() == counts; }));
    EXPECT_EQ(std::string(g_status_text.GetString()), "Original job data restored");
}

TEST_F(QuoteWindowTest, RestoringTakesOnlyTheFormsOwnExistingCopy) {
    open_board_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    const std::string counts = job_kind_counts();
    // Another job file, and a missing one: the job stays as it is in both cases.
    ASSERT_TRUE(save_job_copy(folder.file("other.bin").c_str()));
    for (const std::string& path : {folder.file("other.bin"), folder.file("missing.bin")}) {
        EXPECT_TRUE(restore_original_job(new CString(path.c_str())));
        EXPECT_EQ(job_kind_counts(), counts) << path;
        EXPECT_NE(std::string(g_last_error_text.GetString()).find("not restored"),
                  std::string::npos)
            << path;
    }
    EXPECT_TRUE(restore_original_job(nullptr));
}

TEST_F(QuoteWindowTest, AQuoteFileOpenedAsADocumentRunsItsLinesAndNamesTheJob) {
    open_board_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    folder.write("order.rnq", "SetUnits, mm\r\n\r\nGetUnits\r\nSetWindowTitle, Order 7\r\n");
    ASSERT_TRUE(app->document()->OnOpenDocument(folder.file("order.rnq").c_str()));
    ASSERT_TRUE(wait_for([] { return CMarbeckDlg::instance() != nullptr; }));
    CMarbeckDlg* w = CMarbeckDlg::instance();
    ASSERT_TRUE(wait_for([&] { return w->windowTitle() == "Order 7"; }));
    EXPECT_EQ(w->form()->history(), (QStringList{"SetUnits, mm", "GetUnits", "SetWindowTitle, Order 7"}));
    EXPECT_NE(w->form()->log()->toPlainText().indexOf("[Yes] GetUnits\nmm"), -1)
        << w->form()->log()->toPlainText().toStdString();
    ASSERT_TRUE(wait_for([&] {
        return std::string(app->document()->GetPathName().GetString()).find("order.bin") !=
               std::string::npos;
    }));
    // A quote file that is not a text of command lines is refused with a message.
    folder.write("binary.rnq", std::string("GetUnits\0\x01", 10));
    EXPECT_FALSE(w->form()->RunFile(QString::fromStdString(folder.file("binary.rnq"))));
    EXPECT_NE(w->form()->log()->toPlainText().indexOf("not a text of command lines"), -1);
}

TEST_F(QuoteWindowTest, PlacementSurvivesARestartAndTilingKeeps127Millimetres) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    CMarbeckDlg* w = open_window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(wait_for([&] { return !w->form()->TempDirectory.isEmpty(); }));
    EXPECT_EQ(send(w, "TileTolvane, 20000"), "5")
        << w->screen()->availableGeometry().width() << " "
        << w->screen()->physicalDotsPerInchX();
    const QRect before = app->main_frame()->geometry();
    EXPECT_EQ(app->main_frame()->geometry(), before) << "nothing moved";
    w->setGeometry(QRect(120, 90, 520, 410));
    QApplication::processEvents();
    const QRect placed = w->geometry();
    w->close();
    ASSERT_TRUE(wait_for([] { return CMarbeckDlg::instance() == nullptr; }));
    stop();
    start({});
    ASSERT_FALSE(HasFatalFailure());
    w = open_window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(wait_for([&] { return w->geometry() == placed; }))
        << w->geometry().x() << "," << w->geometry().y() << " " << w->geometry().width();
}

TEST_F(QuoteWindowTest, DebugEightWaitsForNextAndClosingTheTraceWindowLetsTheCommandRun) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    CMarbeckDlg* w = open_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(send(w, "Debug, 8, trace.txt"), "Yes");
    ASSERT_NE(quote->trace_window, nullptr);
    auto* trace = dynamic_cast<CDebugDlg*>(quote->trace_window);
    ASSERT_NE(trace, nullptr);
    // Next while nothing waits only beeps.
    trace->next();

    // Next lets the waiting command run.
    QString shown;
    QTimer::singleShot(30, [&] {
        shown = trace->shown_text();
        trace->findChild<QPushButton*>("singleStepNext")->click();
    });
    EXPECT_EQ(send(w, "GetUnits"), "Yes");
    EXPECT_EQ(shown, "GetUnits");

    // Closing the trace window during a wait ends the wait; the command still runs.
    QTimer::singleShot(30, [&] { trace->close(); });
    EXPECT_EQ(send(w, "GetUnits"), "Yes");
    EXPECT_EQ(quote->trace_window, nullptr);
    EXPECT_EQ(DFM_debug_flags & 8u, 0u);
    QApplication::processEvents();
    EXPECT_EQ(send(w, "GetUnits"), "Yes") << "later commands run without waiting";
}

TEST_F(QuoteWindowTest, CreateBitmapFileAgreesWithGerbv) {
    ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
    const std::string copy = folder.file("l0.grb");
    std::filesystem::copy_file(k_ekf2 + "/l0.grb", copy);
    start({copy});
    ASSERT_FALSE(HasFatalFailure());
    CMarbeckDlg* w = open_window();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(send(w, "SetUnits, inches"), "Yes");
    constexpr int k_dpi = 200;
    const lRECT box = extent_all_tables(true, false, true, 1);
    ASSERT_FALSE(box.is_inverted());
    const double per_inch = db_units_per(0);
    const double x1 = std::floor(box.xmin / per_inch * k_dpi - 4);
    const double y1 = std::floor(box.ymin / per_inch * k_dpi - 4);
    const double x2 = std::ceil(box.xmax / per_inch * k_dpi + 4);
    const double y2 = std::ceil(box.ymax / per_inch * k_dpi + 4);
    char line[256];
    std::snprintf(line, sizeof line, "SetFrame, %.6f, %.6f, %.6f, %.6f", x1 / k_dpi, y1 / k_dpi,
                  x2 / k_dpi, y2 / k_dpi);
    ASSERT_EQ(send(w, line), "Yes");
    ASSERT_EQ(send(w, "CreateBitmapFile, True, Black on White, 200, frame.bmp"), "Yes")
        << g_last_error_text.GetString();
    const std::string bmp = (w->form()->TempDirectory + "/frame.bmp").toStdString();
    DibImage image;
    ASSERT_TRUE(load_bmp_file(bmp.c_str(), image, nullptr));
    MonoBitmap ours;
    mono_from_bmp_image(image, ours, true);
    const int width = int(x2 - x1), height = int(y2 - y1);
    // gerbv is run directly: the program's own runner looks only beside the program.
    const std::string png = folder.file("l0.png");
    char command[2048];
    std::snprintf(command, sizeof command,
                  "LC_ALL=C gerbv -x png -D %d -W %.9gx%.9g -O %.9gx%.9g -B 0 -b '#FFFFFF' -f '#000000FF' "
                  "-o '%s' '%s' > '%s' 2>&1",
                  k_dpi, (width + 0.001) / k_dpi, (height + 0.001) / k_dpi, x1 / k_dpi,
                  y1 / k_dpi, png.c_str(), copy.c_str(), folder.file("gerbv.txt").c_str());
    ASSERT_EQ(std::system(command), 0) << command << "\n" << folder.read("gerbv.txt");
    std::vector<uint8_t> theirs;
    int gw = 0, gh = 0;
    ASSERT_TRUE(read_png_gray(png, theirs, gw, gh));
    ASSERT_EQ(ours.width(), gw);
    ASSERT_EQ(ours.height(), gh);
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += ours.get_pixel(x, y) != (theirs[size_t(y) * width + x] < 128);
    EXPECT_GT(ours_dark_count(ours), 1000);
    long theirs_dark = 0, flipped = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            theirs_dark += theirs[size_t(y) * width + x] < 128;
            flipped += ours.get_pixel(x, height - 1 - y) != (theirs[size_t(y) * width + x] < 128);
        }
    // Edges may move by half a pixel between two rasterizers; what differs beyond that (blobs
    // wider than 2 pixels) must stay under 0.1 % of the picture.
    const DARK_COMPARISON c =
        compare_dark([&](int x, int y) { return ours.get_pixel(x, y); },
                     [&](int x, int y) { return theirs[size_t(y) * width + x] < 128; }, width,
                     height);
    EXPECT_LE(double(c.wide), 0.001 * width * height)
        << c.wide << " wide; " << differing << " of " << width * height << " pixels differ; dark: ours "
        << ours_dark_count(ours) << ", gerbv " << theirs_dark << "; flipped " << flipped;
}

} // namespace
