// Undo that says what it cannot do, and undo of the layer-stack changes, in the running
// program over the arduino-uno board.
//
// An operation too large for the undo memory (StretchTraces over the whole board at the default
// limit of 500 K bytes) says so while it runs: the undo memory dialog in its exceeded form when
// "Prompt when operation exceeds limit" is on, else the status line of the window and error 142
// (LastErrorNumber); Edit > Undo has nothing to take back then.
//
// Combining, separating and making positive are undone to the byte: the job saved after Undo
// equals the job saved before the change.
#include "member_call.h"
#include "real_app_env.h"

#include "app/automation_shell_members.h"

#include "app/dialogs/CUndoMemoryDlg.h"
#include "database/selection_moves.h"

#include <QLabel>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

namespace {

namespace fs = std::filesystem;

const char k_too_large[] = "has been exceeded. Current operation will not be undoable.";

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UndoNotices : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        open_board_copy(k_real_app_board, "uno");
        if (app)
            install_shell_automation_members(*app);
        g_undo_prompt_when_exceeded = false;
    }
    void TearDown() override {
        g_undo_prompt_when_exceeded = false;
        RealAppEnv::TearDown();
    }
    // The text of the window's status line.
    std::string status_line() const {
        std::string all;
        for (QLabel* label : app->main_frame()->statusBar()->findChildren<QLabel*>())
            all += label->text().toStdString() + "\n";
        return all + app->main_frame()->statusBar()->currentMessage().toStdString();
    }
    // StretchTraces over the whole board (every trace end moves by one unit) at the default
    // undo memory.
    void stretch_whole_board() {
        call_member("MaxUndo", {500.0}, MemberAccess::Put);
        ASSERT_EQ(undo_memory_limit(), 512000u);
        report_error(0);
        call_member("StretchTraces", {-100.0, -100.0, 100.0, 100.0, 0.001, 0.0});
        app->main_frame()->RefreshStatusPane();
        QApplication::processEvents();
    }
};

TEST_F(UndoNotices, TooLargeToUndoSaysSoOnTheStatusLineAndToScripts) {
    if (HasFatalFailure())
        return;
    const std::string before = job_kind_counts();
    stretch_whole_board();
    EXPECT_EQ(job_kind_counts(), before) << "the stretch itself changes no count";
    EXPECT_NE(g_status_text.str().find(k_too_large), std::string::npos) << g_status_text.str();
    // What the command itself reported stays in front of it.
    EXPECT_NE(g_status_text.str().find("moved"), std::string::npos) << g_status_text.str();
    EXPECT_NE(status_line().find(k_too_large), std::string::npos) << status_line();
    EXPECT_EQ(call_member("LastErrorNumber", {}, MemberAccess::Get), 142);
    EXPECT_NE(call_member("StatusLineMessage", {}, MemberAccess::Get)
                  .get<std::string>()
                  .find(k_too_large),
              std::string::npos);
    EXPECT_FALSE(undo_available());
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(57643)->isEnabled()) << "Edit > Undo";
}

TEST_F(UndoNotices, TooLargeToUndoAsksWhenThePromptIsOn) {
    if (HasFatalFailure())
        return;
    g_undo_prompt_when_exceeded = true;
    int asked = 0;
    std::string note;
    g_modal_driver = [&](QDialog& dialog) {
        ++asked;
        ASSERT_NE(dynamic_cast<CUndoMemoryDlg*>(&dialog), nullptr);
        for (QLabel* label : dialog.findChildren<QLabel*>())
            note += label->text().toStdString() + "\n";
        dialog.reject();
    };
    stretch_whole_board();
    g_modal_driver = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_NE(note.find("Limit has been exceeded. Current operation will not be undoable."),
              std::string::npos)
        << note;
    EXPECT_FALSE(undo_available());
    EXPECT_NE(status_line().find(k_too_large), std::string::npos) << status_line();
}

// A step within the limit is kept and says nothing of the kind.
TEST_F(UndoNotices, AnOperationWithinTheLimitStaysUndoable) {
    if (HasFatalFailure())
        return;
    report_error(0);
    call_member("StretchTraces", {0.0, 0.0, 0.2, 0.2, 0.001, 0.0});
    EXPECT_EQ(g_status_text.str().find(k_too_large), std::string::npos) << g_status_text.str();
    EXPECT_EQ(g_last_error_code, 0);
}

struct LAYER_CHANGE {
    const char* name;
    // Puts the job into the state the change starts from (before the saved "before" job).
    std::function<void()> prepare;
    std::function<void()> change;
    // The steps the change makes at most (one that changes nothing leaves none).
    int undos;
    const char* report; // the undo's text ends with it
};

// Layers 1 and 2 as one board layer, layer 2 a scratch layer: combined they make one layer of
// a paint and a scratch part.
void layers_of_one_board_layer() {
    LAYER_DESCRIPTORS[2].bnum = LAYER_DESCRIPTORS[1].bnum;
    LAYER_DESCRIPTORS[2].state =
        uint8_t((LAYER_DESCRIPTORS[1].state & ~LAYER_SCRATCH) | LAYER_SCRATCH);
}

const LAYER_CHANGE k_changes[] = {
    {"combine", layers_of_one_board_layer, [] { call_member("PolarityCombineAtLayer", {1}); }, 1,
     " re-separated"},
    {"separate",
     [] {
         layers_of_one_board_layer();
         call_member("PolarityCombineAtLayer", {1});
         clear_undo();
     },
     [] { call_member("PolaritySeparateLayer", {1}); }, 1, " re-combined"},
    {"make_positive", [] { LAYER_DESCRIPTORS[1].state |= LAYER_NEGATIVE; },
     [] { call_member("ConvertNegativeToPositive", {"1"}); }, 2, " restored to negative"},
};

void PrintTo(const LAYER_CHANGE& c, std::ostream* os) {
    *os << c.name;
}

class LayerChangeUndo : public UndoNotices, public ::testing::WithParamInterface<LAYER_CHANGE> {};

TEST_P(LayerChangeUndo, UndoGivesTheJobBackByteForByte) {
    if (HasFatalFailure())
        return;
    const LAYER_CHANGE& c = GetParam();
    c.prepare();
    const std::string before = folder.file("before.bin");
    ASSERT_TRUE(call_member("SaveJob", {before}).get<bool>());
    const std::string saved = file_bytes(before);
    const std::vector<std::string> dcodes = layer_dcode_signature();

    c.change();
    const std::string changed = folder.file("changed.bin");
    ASSERT_TRUE(call_member("SaveJob", {changed}).get<bool>());
    ASSERT_NE(file_bytes(changed), saved) << "the change changed nothing";

    ASSERT_TRUE(undo_available());
    for (int i = 0; i < c.undos && undo_available(); ++i) {
        app->main_frame()->update_menu_states();
        run_menu_item(57643);
        if (i == 0) {
            const std::string text = g_status_text.str();
            EXPECT_NE(text.find(c.report), std::string::npos) << text;
            EXPECT_EQ(text.find("Undo failed"), std::string::npos) << text;
        }
    }
    // Undo gives the elements back selected; the saved job keeps no selection.
    deselect_all();
    EXPECT_EQ(layer_dcode_signature(), dcodes);
    const std::string after = folder.file("after.bin");
    ASSERT_TRUE(call_member("SaveJob", {after}).get<bool>());
    EXPECT_TRUE(file_bytes(after) == saved) << "the job after Undo differs from the job before";
}

INSTANTIATE_TEST_SUITE_P(Changes, LayerChangeUndo, ::testing::ValuesIn(k_changes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
