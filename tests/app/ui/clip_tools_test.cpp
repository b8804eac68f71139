// The clipping tools of the view on a copy of a real board opened through the program: Break
// Traces And Clip Polygons (Ctrl+B) and Clip And Replace (its "D Code For Pad" prompt answered)
// clip at a frame dragged with the mouse as the headless operation clips at the same rectangle
// on the job reopened from before; the clipped job is saved and reopens as it was; one Undo
// and Select > Clear give the job back as it was saved before, byte for byte.
// (The click of Break Traces And Clip Polygons: view_edit_tools_test.)

#include "tests/app/ui/job_element_texts.h"
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "app/frame_requests.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "view/EDIT_TRACKER.h"
#include "view/clip_tools.h"
#include "view/element_clipping.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CTarnView.h"
#include "view/view_keys.h"
#include "view/view_window_ops.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ClipToolsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        const std::string board = folder.file("board");
        fs::copy(k_real_app_board, board, fs::copy_options::recursive);
        start({board});
        if (HasFatalFailure())
            return;
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
        ASSERT_GT(ELEMENT_TABLES[0].count_elements(), 100);
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        g_last_clip_frame = CLIP_FRAME_RECORD();
        g_last_clip_frame.clipped = -2;
    }
    void TearDown() override {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_edit_tracker = EDIT_TRACKER();
        g_clip_pad_dcode = 0;
        RealAppEnv::TearDown();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(view, &release);
        QApplication::processEvents();
    }

    std::string save(const char* name) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(app->save_document_as(path.c_str())) << path;
        return file_bytes(path);
    }

    // Undo gives the job's elements back (selected, as Undo does): after Select > Clear the job
    // holds what it held before, element for element, each in its place in its group, so that
    // with the crosshair (which moved with the drag) put back, it saves as the file saved before
    // the drag, byte for byte.
    void undo_restores(const std::vector<std::string>& before, const std::string& before_bytes,
                       lPOINT crosshair) {
        run_menu_item(57643); // Edit > Undo
        EXPECT_GT(ELEMENT_TABLES[1].count_elements(), 0) << "Undo gives the elements selected";
        run_menu_item(1232); // Select > Clear
        EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0);
        EXPECT_TRUE(same_elements(job_element_texts(), before)) << "one Undo restores the job";
        g_view_window.previous_centre = crosshair;
        const std::string undone = save("undone.bin");
        EXPECT_EQ(undone.size(), before_bytes.size());
        EXPECT_TRUE(undone == before_bytes) << "the job saved after Undo is the one saved before";
    }

    // Drags the frame, then checks: something was clipped, one Undo restores the job, and the
    // headless clip of the same rectangle on the job reopened from the file saved before gives
    // the same elements (with their selection) as the tool; the saved result reopens as it was.
    void drag_and_compare(bool replace) {
        const std::vector<std::string> before = job_element_texts();
        const std::string before_bytes = save("before.bin");
        ASSERT_GT(before_bytes.size(), 1000u);
        const lPOINT crosshair = g_view_window.previous_centre;
        send_drag(view, QPoint(380, 250), QPoint(560, 420));
        ASSERT_GT(g_last_clip_frame.clipped, 0) << "nothing was clipped in the frame";
        const std::vector<std::string> by_tool = job_element_texts();
        EXPECT_NE(by_tool, before);
        save("by_tool.bin");
        undo_restores(before, before_bytes, crosshair);

        app->document()->SetModifiedFlag(false);
        ASSERT_TRUE(app->OpenDocumentFile(folder.file("by_tool.bin").c_str()));
        QApplication::processEvents();
        EXPECT_TRUE(same_elements(job_element_texts(), by_tool))
            << "the clipped job reopens as saved";

        app->document()->SetModifiedFlag(false);
        ASSERT_TRUE(app->OpenDocumentFile(folder.file("before.bin").c_str()));
        QApplication::processEvents();
        EXPECT_TRUE(same_elements(job_element_texts(), before));
        const int n =
            replace ? clip_elements_to_box(true, true, g_last_clip_frame.corners, g_clip_pad_dcode)
                    : clip_elements_to_box_side(true, g_last_clip_frame.inside,
                                                g_last_clip_frame.corners);
        EXPECT_EQ(n, g_last_clip_frame.clipped);
        EXPECT_TRUE(same_elements(job_element_texts(), by_tool))
            << "the tool clips as the operation does";
    }

    CTarnView* view = nullptr;
};

TEST_F(ClipToolsTest, BreakTracesFrameClipsTheInside) {
    key(Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(g_active_tool.command, uint32_t(tool_id::break_traces)) << "Ctrl+B starts the tool";
    drag_and_compare(false);
    EXPECT_TRUE(g_last_clip_frame.inside);
}

TEST_F(ClipToolsTest, BreakTracesFrameWithShiftClipsTheOutside) {
    key(Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(g_active_tool.command, uint32_t(tool_id::break_traces));
    g_modifier_state = 1; // Shift held through the drag
    const std::vector<std::string> before = job_element_texts();
    const std::string before_bytes = save("before.bin");
    const lPOINT crosshair = g_view_window.previous_centre;
    send_drag(view, QPoint(380, 250), QPoint(560, 420), Qt::ShiftModifier);
    g_modifier_state = 0;
    EXPECT_FALSE(g_last_clip_frame.inside);
    EXPECT_GT(g_last_clip_frame.clipped, 0) << "the frame did not reach the clipping";
    undo_restores(before, before_bytes, crosshair);
}

TEST_F(ClipToolsTest, ClipAndReplaceAsksTheDcodeAndPlacesThePad) {
    int asked = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++asked;
        EXPECT_EQ(dialog.windowTitle().toStdString(), "D Code For Pad");
        auto* number = dialog.findChild<QLineEdit*>();
        EXPECT_NE(number, nullptr);
        if (number)
            number->setText("777");
        dialog.accept();
    };
    send_frame_command(33191);
    ASSERT_EQ(asked, 1);
    ASSERT_EQ(g_active_tool.command, uint32_t(tool_id::clip_replace));
    EXPECT_EQ(g_clip_pad_dcode, 777);
    drag_and_compare(true);
}

TEST_F(ClipToolsTest, ClipAndReplaceCancelledEndsTheTool) {
    g_modal_driver = [](QDialog& dialog) { dialog.reject(); };
    send_frame_command(33191);
    EXPECT_EQ(g_active_tool.command, 0u);
}

} // namespace
