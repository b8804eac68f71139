// A window start with a file or folder on its command line reads it while the window system
// comes up: the job, its names, counts, caption and status line are those of the ordinary open
// of the same file, and a file whose reader asks something is opened the ordinary way, its box
// shown once.
#include "real_app_env.h"

#include "platform/input_files.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

namespace fs = std::filesystem;

// What the user sees of an open job, and what it holds.
struct JOB_LOOK {
    std::vector<std::string> groups;
    std::string counts;
    std::vector<std::string> layers;
    std::vector<std::string> inputs;
    std::string caption;
    bool modified = false;
    std::string status;
    std::string path;

    bool operator==(const JOB_LOOK&) const = default;
};

void PrintTo(const JOB_LOOK& look, std::ostream* out) {
    *out << look.caption << (look.modified ? " (modified)" : "") << " | " << look.path << " | "
         << look.counts << " | " << look.status << " | " << ::testing::PrintToString(look.layers)
         << " " << look.groups.size() << " groups, " << look.inputs.size() << " inputs";
}

class StartReadAheadTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        // A box in its own event loop is noted and answered Yes (a warning's Continue?).
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes.push_back(box->text().toStdString());
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        });
        closer_.start(5);
    }
    void TearDown() override {
        closer_.stop();
        RealAppEnv::TearDown();
    }

    JOB_LOOK look() {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        JOB_LOOK out;
        out.groups = layer_dcode_signature();
        out.counts = job_kind_counts();
        for (int layer = 1; layer <= 255; ++layer) {
            const LYDESC& desc = layer_desc(layer);
            if (layer_has_data(layer) || !desc.name.IsEmpty())
                out.layers.push_back(std::to_string(layer) + " " + desc.name.str() + " " +
                                     std::to_string(desc.state) + " " +
                                     std::to_string(desc.colour) + " " + std::to_string(desc.type) +
                                     " " + std::to_string(desc.bnum));
        }
        for (const CString& input : input_files())
            out.inputs.push_back(input.str());
        CMainFrame* frame = app->main_frame();
        out.caption = frame->windowTitle().toStdString();
        out.modified = frame->isWindowModified();
        if (QLabel* pane = frame->statusBar()->findChild<QLabel*>("statusPane"))
            out.status = pane->text().toStdString();
        out.path = app->document()->GetPathName().str();
        return out;
    }

    // A start with `path` on the command line, boxes shown (not turned into status lines) while
    // idle time opens it.
    JOB_LOOK start_with(const std::string& path) {
        start_program({path});
        if (HasFatalFailure())
            return {};
        set_messages_mode(1);
        QApplication::processEvents();
        app->OnIdle();
        return look();
    }

    // The ordinary open of `path` by a program started without a file.
    JOB_LOOK open_ordinarily(const std::string& path) {
        start_program({});
        if (HasFatalFailure())
            return {};
        set_messages_mode(1);
        QApplication::processEvents();
        app->OnIdle();
        EXPECT_TRUE(app->OpenDocumentFile(path.c_str())) << path;
        EXPECT_FALSE(app->document()->opened_read_ahead());
        return look();
    }

    std::vector<std::string> boxes;

private:
    QTimer closer_;
};

TEST_F(StartReadAheadTest, TheJobIsTheOrdinaryOpensOne) {
    const fs::path board = folder.path() / "arduino-uno";
    fs::create_directories(board);
    for (const auto& entry : fs::directory_iterator(k_real_app_board))
        fs::copy_file(entry.path(), board / entry.path().filename());
    const std::string gerber = (board / "arduino-uno.cmp").string();
    struct ROW {
        const char* what;
        std::string path;
        size_t layers;
    };
    const ROW rows[] = {{"a board folder", board.string(), 7}, {"one Gerber file", gerber, 1}};
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(fs::exists(row.path)) << row.path;
        const JOB_LOOK ahead = start_with(row.path);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(app->document()->opened_read_ahead()) << "read while the window came up";
        EXPECT_TRUE(app->document()->pending_file.IsEmpty());
        EXPECT_EQ(ahead.inputs.size(), row.layers);
        EXPECT_NE(ahead.caption.find(".bin[*]"), std::string::npos) << ahead.caption;
        EXPECT_TRUE(ahead.modified);
        EXPECT_FALSE(ahead.status.empty());
        stop();
        const JOB_LOOK ordinary = open_ordinarily(row.path);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(ahead, ordinary);
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        stop();
    }
}

// A file of the folder whose reader warns (a spoilt aperture: "Continue?"): the read made while
// the window came up gives way, and the ordinary open shows the box once; the job is that of
// an ordinary open answered the same way.
TEST_F(StartReadAheadTest, AReaderThatAsksGivesWayToTheOrdinaryOpen) {
    const fs::path board = folder.path() / "board";
    fs::create_directories(board);
    for (const char* file : {"arduino-uno.cmp", "arduino-uno.sol"})
        fs::copy_file(fs::path(k_real_app_board) / file, board / file);
    std::ofstream(board / "spoilt.gbr")
        << "%FSLAX24Y24*%\n%MOIN*%\n%ADD125R,0.03260.326*%\n%ADD10C,0.01*%\nD10*\nX0Y0D03*\n"
           "M02*\n";
    const JOB_LOOK fallen_back = start_with(board.string());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(app->document()->opened_read_ahead());
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes.front().find("D125: error in shape"), std::string::npos) << boxes.front();
    EXPECT_EQ(fallen_back.inputs.size(), 3u);
    stop();
    boxes.clear();
    const JOB_LOOK ordinary = open_ordinarily(board.string());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(fallen_back, ordinary);
    stop();
}

} // namespace
