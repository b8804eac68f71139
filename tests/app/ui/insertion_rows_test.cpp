// The Insert menu's frame-sized rows and insertion modes on a copy of a real board, each run as
// the user runs it: the contour by Shift+B on the view, the pad and the polygon from their menu
// items (the pad's D code asked first), each one undo step that Undo takes back element for
// element; a frame without area is refused with nothing inserted; Insert As Paint and Scratch
// and the toolbar's Insert As Scratch set the polarity new elements take; Clockwise Arc Mode
// flips the arc direction of the arc tools.
#include "tests/app/ui/job_element_texts.h"
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "app/insertion_rows.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/db_services.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/ui/CChooseDCode.h"
#include "view/EDIT_TRACKER.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"
#include "view/ui/CTarnView.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

namespace {

// One element of a layer as the test reads it.
struct FOUND {
    // The kind tells which of seg, pos and box was filled in; the other two keep their default
    // values and mean nothing for that element.
    int kind = KIND_NONE;
    bool scratch = false;
    END_PTS seg;          // traces
    lPOINT pos;           // pads
    lRECT box;            // polygons
    APERTURE aperture;    // pads and traces
    int dcode_number = 0; // pads and traces
};

// Walks both element tables down the chain of sublayer, region and item, and copies what the tests
// compare. The result follows the order of those lists, so a caller expecting several elements has
// to match them in any order.
std::vector<FOUND> layer_elements(int layer) {
    std::vector<FOUND> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->items.next; r->is_leaf() && i; i = i->next) {
                    FOUND f;
                    f.kind = r->kind;
                    f.scratch = s->is_scratch();
                    // An element without an aperture gives null here and keeps the default
                    // aperture and D code number 0.
                    if (const APERTURE* a = DBP{r, i}.aperture()) {
                        f.aperture = *a;
                        // The region holds a slot, an index into the D code table; the number the
                        // user types and sees is stored in that entry.
                        f.dcode_number = g_dcode_table.entries[r->slot].number;
                    }
                    // The region's kind decides the concrete type of its items, so each cast is
                    // valid only under its own kind test.
                    if (r->kind == KIND_TRACE)
                        f.seg = static_cast<TRACE_ITEM*>(i)->seg;
                    else if (r->kind == KIND_PAD)
                        f.pos = static_cast<PAD_ITEM*>(i)->pos;
                    else if (r->kind == KIND_POLYGON)
                        f.box = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                    out.push_back(f);
                }
    return out;
}

// Gives each test an open board, an empty current layer and a known frame. A test runs a command,
// reads the layer back with layer_elements, then lets undo_restores compare the whole job with the
// list taken before the command.
class InsertionRowsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        // A fatal assertion inside a called function returns only from that function, so SetUp has
        // to look for the failure itself before it goes on.
        if (HasFatalFailure())
            return;
        open_board_copy(k_real_app_board, "board");
        if (HasFatalFailure())
            return;
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
        // Read before the scope is changed below, because TearDown writes this value back. If
        // SetUp stops earlier, TearDown uses the member's initial true.
        saved_scope = g_selection_state.all_layers();
        g_selection_state.set_layer_scope(false); // insertions go to the current layer
        g_insert_layers.enabled = false;
        g_dcode_override = 0;
        set_insert_as_scratch(false);
        // An empty layer of its own, so that what is inserted is all there is on it.
        layer = ELEMENT_TABLES[0].highest_layer + 1;
        g_selection_state.set_current_layer(layer, false);
        ASSERT_TRUE(layer_is_visible(layer));
        ASSERT_TRUE(set_frame_rect(frame));
        // Reads the frame back, since the tests compare inserted coordinates with it exactly; a
        // rounded or adjusted frame would make those comparisons meaningless.
        ASSERT_EQ(job_frame(), frame);
    }
    void TearDown() override {
        // The drivers capture locals of the test by reference. A test left early by a fatal
        // assertion may not have cleared its driver, so it is dropped here before those dead
        // locals can be used.
        g_modal_driver = nullptr;
        g_selection_state.set_layer_scope(saved_scope);
        // Polarity and arc direction are globals that outlive the fixture; without this reset one
        // test's mode would carry over into the next.
        set_insert_as_scratch(false);
        g_edit_tracker.clockwise_arc = false;
        RealAppEnv::TearDown();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(view, &release);
        // The key posts its command to the frame.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    bool checked(unsigned id) {
        // The check marks are brought up to date first, so that the answer reflects the current
        // state and not the last refresh. An id with no action counts as unchecked.
        app->main_frame()->update_menu_states();
        QAction* a = app->main_frame()->action(id);
        return a && a->isChecked();
    }

    // One Edit > Undo gives the job back element for element.
    void undo_restores(const std::vector<std::string>& before) {
        // Expects an empty undo history before the insertion: one step must be there now, and none
        // may be left after a single Undo. Together the two checks prove that the command recorded
        // exactly one step.
        ASSERT_TRUE(undo_available()) << "the insertion left no undo step";
        run_menu_item(57643);
        EXPECT_TRUE(same_elements(job_element_texts(), before));
        EXPECT_FALSE(undo_available()) << "more than one undo step";
    }

    // The sides differ, 600000 wide and 300000 high, so a pad or polygon with width and height
    // swapped would be noticed.
    const lRECT frame{100000, 150000, 700000, 450000};
    CTarnView* view = nullptr;
    int layer = 0;
    bool saved_scope = true;
};

TEST_F(InsertionRowsTest, ShiftBDrawsTheFrameAsAClosedContour) {
    const std::vector<std::string> before = job_element_texts();
    key(Qt::Key_B, Qt::ShiftModifier);
    const std::vector<FOUND> found = layer_elements(layer);
    ASSERT_EQ(found.size(), 4u) << g_status_text.GetString() << " / "
                                << g_last_error_text.GetString();
    // The corners go round the rectangle, so neighbours in the array share a side. The modulo
    // below closes the loop: for i = 3 the side runs from corner 3 back to corner 0.
    const lPOINT corners[4] = {{frame.xmin, frame.ymin},
                               {frame.xmax, frame.ymin},
                               {frame.xmax, frame.ymax},
                               {frame.xmin, frame.ymax}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(found[0].kind, KIND_TRACE);
        const END_PTS side(corners[i], corners[(i + 1) % 4]);
        // A trace may run either way along its side, so both directions count. With four elements
        // in total and one match for each of the four different sides, there can be no duplicate,
        // gap or extra trace.
        int matches = 0;
        for (const FOUND& f : found)
            matches += (f.seg.p1 == side.p1 && f.seg.p2 == side.p2) ||
                       (f.seg.p1 == side.p2 && f.seg.p2 == side.p1);
        EXPECT_EQ(matches, 1) << "side " << i;
    }
    EXPECT_EQ(std::string(g_status_text.GetString()), "4 elements inserted");
    undo_restores(before);
}

TEST_F(InsertionRowsTest, PolygonRowInsertsTheFramesRectangle) {
    const std::vector<std::string> before = job_element_texts();
    run_menu_item(k_cmd_frame_sized_polygon);
    const std::vector<FOUND> found = layer_elements(layer);
    ASSERT_EQ(found.size(), 1u) << g_last_error_text.GetString();
    EXPECT_EQ(found[0].kind, KIND_POLYGON);
    // Compares the bounding box of the polygon's outline with the frame.
    EXPECT_EQ(found[0].box, frame);
    undo_restores(before);
}

TEST_F(InsertionRowsTest, PadRowAsksTheDCodeAndPutsAFrameSizedPadInTheMiddle) {
    // Serves both halves of the test: the cancelled run must leave the job untouched, so the list
    // still holds when the second run is undone.
    const std::vector<std::string> before = job_element_texts();
    // Cancel: nothing is inserted.
    int dialogs = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++dialogs;
        EXPECT_NE(dynamic_cast<CChooseDCode*>(&dialog), nullptr);
        dialog.reject();
    };
    run_menu_item(k_cmd_frame_sized_pad);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(layer_elements(layer).empty());
    EXPECT_FALSE(undo_available());

    // OK with a typed number: the new rectangle takes the first unused number from it.
    g_modal_driver = [&](QDialog& dialog) {
        ++dialogs;
        auto* field = dialog.findChild<QLineEdit*>();
        // A failure here returns from the driver only, leaving the dialog without an accept; the
        // checks after the command then report the missing pad.
        ASSERT_NE(field, nullptr);
        field->setText("700");
        dialog.accept();
    };
    run_menu_item(k_cmd_frame_sized_pad);
    g_modal_driver = nullptr;
    // The count runs on from the cancelled attempt, so 2 means one dialog for each run.
    EXPECT_EQ(dialogs, 2);
    const std::vector<FOUND> found = layer_elements(layer);
    ASSERT_EQ(found.size(), 1u) << g_last_error_text.GetString();
    const FOUND& pad = found[0];
    EXPECT_EQ(pad.kind, KIND_PAD);
    // The middle of the frame: (100000 + 700000) / 2 = 400000 and (150000 + 450000) / 2 = 300000.
    EXPECT_EQ(pad.pos, lPOINT(400000, 300000));
    EXPECT_EQ(pad.aperture.shape, k_shape_rectangle);
    EXPECT_EQ(pad.aperture.x, frame.width());
    EXPECT_EQ(pad.aperture.y, frame.height());
    // Only a lower bound, because the board may already use 700 and the pad then gets a higher
    // number. The stored default checked below is still the typed 700.
    EXPECT_GE(pad.dcode_number, 700);
    EXPECT_EQ(g_selection_state.dcode(), pad.dcode_number) << "the pad's D code becomes current";
    EXPECT_EQ(g_app_settings.get(settings_field::default_dcode), 700)
        << "the number is offered next time";
    undo_restores(before);
}

TEST_F(InsertionRowsTest, AFrameWithoutAreaIsRefusedAndNothingIsInserted) {
    // Both x limits are 100000, so the width is 0 while the height stays 300000: one zero side is
    // enough for the refusal.
    ASSERT_TRUE(set_frame_rect(lRECT(100000, 150000, 100000, 450000)));
    const std::vector<std::string> before = job_element_texts();
    for (unsigned id : {k_cmd_frame_sized_contour, k_cmd_frame_sized_polygon}) {
        // Cleared on each pass, so the message left by the first command cannot satisfy the check
        // for the second.
        g_last_error_text.Empty();
        run_menu_item(id);
        EXPECT_EQ(std::string(g_last_error_text.GetString()),
                  "Frame is null. Please create a non-null frame around elements")
            << id;
    }
    EXPECT_EQ(job_element_texts(), before);
    EXPECT_FALSE(undo_available());
}

// Two radio rows and one toggle button show the same polarity, so after each command their check
// marks must agree. The radio rows set a fixed polarity, while the button flips whatever is
// current.
TEST_F(InsertionRowsTest, InsertAsPaintOrScratchSetsThePolarityOfNewElements) {
    EXPECT_TRUE(checked(k_cmd_insert_as_paint));
    EXPECT_FALSE(checked(k_cmd_insert_as_scratch_radio));
    EXPECT_FALSE(checked(k_cmd_insert_as_scratch_toggle));

    run_menu_item(k_cmd_insert_as_scratch_radio);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Elements will be inserted as scratch");
    EXPECT_TRUE(checked(k_cmd_insert_as_scratch_radio));
    EXPECT_FALSE(checked(k_cmd_insert_as_paint));
    EXPECT_TRUE(checked(k_cmd_insert_as_scratch_toggle));
    run_menu_item(k_cmd_frame_sized_polygon);
    std::vector<FOUND> found = layer_elements(layer);
    ASSERT_EQ(found.size(), 1u);
    // The polarity is read from the sublayer holding the polygon, which shows that the mode
    // reached the inserted element and not just the menu.
    EXPECT_TRUE(found[0].scratch) << "inserted as scratch";

    // The toolbar's button flips it back.
    run_menu_item(k_cmd_insert_as_scratch_toggle);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Elements will be inserted as paint");
    EXPECT_TRUE(checked(k_cmd_insert_as_paint));
    run_menu_item(k_cmd_insert_as_scratch_toggle);
    EXPECT_TRUE(checked(k_cmd_insert_as_scratch_radio));
    // The mode is scratch again after the second flip, so this row has a real change to make.
    run_menu_item(k_cmd_insert_as_paint);
    EXPECT_FALSE(checked(k_cmd_insert_as_scratch_toggle));
    EXPECT_EQ(g_insert_as_scratch, 0);
}

TEST_F(InsertionRowsTest, ClockwiseArcModeFlipsTheArcToolsDirection) {
    EXPECT_FALSE(checked(k_cmd_clockwise_arc_mode));
    run_menu_item(k_cmd_clockwise_arc_mode);
    EXPECT_TRUE(g_edit_tracker.clockwise_arc);
    EXPECT_TRUE(checked(k_cmd_clockwise_arc_mode));
    run_menu_item(k_cmd_clockwise_arc_mode);
    EXPECT_FALSE(g_edit_tracker.clockwise_arc);
    EXPECT_FALSE(checked(k_cmd_clockwise_arc_mode));
    // The helper flips the flag in place and returns the new value: false becomes true on the
    // first call, and true becomes false on the second.
    bool flag = false;
    EXPECT_TRUE(toggle_flag(flag));
    EXPECT_FALSE(toggle_flag(flag));
}

} // namespace
