// Edit > Set M Shape Center To Cursor on a real board opened through the program's window: the
// custom shape of the one selected macro pad moves so that the point under the crosshair becomes
// its centre, every pad of that D code with it; the shape survives a save and a reopen, and
// Edit > Undo gives the old one back.
#include "board_copy_env.h"
#include "board_pads.h"

#include "app/edit_commands.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/undo_recording.h"
#include "foundation/coord_text.h"
#include "foundation/point_text.h"
#include "view/selection_engine.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The first unselected pad of the job whose aperture is a custom shape.
DBP first_macro_pad() {
    return first_unselected_pad([](const APERTURE& a) { return a.shape == k_shape_custom; });
}

// The box of the dark parts of a D code's custom shape.
lRECT shape_box(int number) {
    const APERTURE* a = aperture_of_slot(dcode_slot_of(number));
    lRECT box;
    if (a && a->macro_header())
        dark_bounding_box(&a->macro_header()->list, box);
    return box;
}

class MacroCenterTest : public BoardCopyEnv {
protected:
    // Only this pad selected, through the selection engine.
    static void select_only(const DBP& pad) {
        const ITEM_LINK* item = pad.item;
        ASSERT_EQ(select_by_predicates(
                      0, [](const REGION* r) { return r->kind == KIND_PAD; },
                      [item](const DBP& e) { return e.item == item; }),
                  1);
    }

    bool item_enabled(unsigned id) {
        app->main_frame()->update_menu_states();
        QAction* action = app->main_frame()->action(id);
        return action && action->isEnabled();
    }
};

TEST_F(MacroCenterTest, ThePointUnderTheCursorBecomesTheShapesCenterUntilUndo) {
    open_board(true);
    ASSERT_FALSE(HasFatalFailure());
    const DBP pad = first_macro_pad();
    ASSERT_FALSE(pad.empty()) << "the board has a pad of a custom shape";
    const int number = g_dcode_table.entries[pad.region->slot].number;
    const lRECT before = shape_box(number);
    ASSERT_FALSE(before.is_inverted());
    const lPOINT centre = pad.center();

    // Nothing selected: the command waits for one macro pad.
    EXPECT_FALSE(item_enabled(34026));
    select_only(pad);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(item_enabled(34026));

    // The crosshair on the centre already: nothing to move.
    g_view_window.previous_centre = centre;
    app->document()->SetModifiedFlag(false);
    run_menu_item(34026);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Cursor is at pad center");
    EXPECT_EQ(shape_box(number), before);
    EXPECT_FALSE(app->document()->IsModified());

    // 0.2 mm right of and 0.1 mm below the centre: the shape moves by the opposite amount.
    const lPOINT cursor(centre.x + parse_length("0.2mm"), centre.y - parse_length("0.1mm"));
    const lPOINT shift(centre.x - cursor.x, centre.y - cursor.y);
    g_view_window.previous_centre = cursor;
    run_menu_item(34026);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "D Code " + std::to_string(number) + " center moved by " +
                  std::string(point_paren_text(shift).GetString()));
    const lRECT moved = before.offset_by(shift);
    EXPECT_EQ(shape_box(number), moved);
    EXPECT_TRUE(app->document()->IsModified());

    // The moved shape is the job's: saved and reopened, the D code keeps it.
    const std::string job = folder.file("moved.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(shape_box(number), before);
    stop();
    start({job});
    ASSERT_FALSE(HasFatalFailure());
    bool found = false;
    for_each_dcode([&](DIX_DESC& d) {
        if (d.aperture.shape == k_shape_custom && shape_box(d.number) == moved)
            found = true;
    });
    EXPECT_TRUE(found) << "no D code of the reopened job has the moved shape";
}

TEST_F(MacroCenterTest, TwoSelectedPadsOrARoundPadLeaveTheCommandDisabled) {
    open_board(true);
    ASSERT_FALSE(HasFatalFailure());
    const DBP pad = first_macro_pad();
    ASSERT_FALSE(pad.empty());
    // Every pad of that group selected: more than one.
    const REGION* group = pad.region;
    select_by_predicates(
        0, [group](const REGION* r) { return r == group; }, [](const DBP&) { return true; });
    ASSERT_GT(count_selected_elements(), 1) << "the board has several pads of that shape";
    EXPECT_FALSE(item_enabled(34026));
    // One pad of a standard shape.
    const DBP plain =
        first_unselected_pad([](const APERTURE& a) { return a.shape != k_shape_custom; });
    ASSERT_FALSE(plain.empty());
    select_only(plain);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(item_enabled(34026));
    EXPECT_FALSE(single_selected_macro_flash().has_value());
}

} // namespace
