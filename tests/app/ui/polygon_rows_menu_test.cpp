// The rows of Edit > Edit Selection > Polygons (Make Well Formed, Separate Holes, Group Holes,
// Offset..., Remove Dents..., F To Polygons...), Special > Merge Collinear Traces and Convert
// O-type Pads to Traces, and Special
// Modules > Convert Drawn Pads > Flash Contours in Selection, run from the menus on the regions
// of a real Gerber file opened by the program: the prompts are driven, each reports its
// result, and Edit > Undo gives back exactly the elements the job had.

#include "real_app_env.h"

#include "app/contour_commands.h"
#include "app/polygon_edit_commands.h"
#include "app/polygon_merge_commands.h"
#include "database/selection_moves.h"
#include "editing/polygon_edit.h"
#include "job_elements.h"

#include <QDialog>
#include <QLineEdit>

#include <regex>

namespace {

namespace fs = std::filesystem;

const std::string k_artwork =
    QUILLON_TESTDATA_DIR "/gerbv/example/Mentor-BoardStation/artwork_1.grb";

class PolygonRowsMenuTest : public RealAppEnv {
protected:
    void open_artwork() {
        const std::string copy = folder.file("artwork_1.grb");
        if (!fs::exists(copy))
            fs::copy(k_artwork, copy);
        start({copy});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 0);
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        before_ = elements_any_table();
        polygons_ = count_selected_polygons();
        select_all(true);
        polygons_ = count_selected_polygons();
        ASSERT_GT(polygons_, 2);
    }

    void undo_gives_the_job_back() {
        if (!undo_available())
            return;
        run_menu_item(57643);
        EXPECT_EQ(elements_any_table(), before_);
    }

    std::string status() const { return g_status_text.GetString(); }

    // Answers the next prompt with the text.
    void answer_prompt(const char* caption, const char* text) {
        g_modal_driver = [caption, text](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), caption);
            QLineEdit* edit = d.findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(text);
            d.accept();
        };
    }

    std::multiset<std::string> before_;
    int polygons_ = 0;
};

struct Row {
    const char* name;
    unsigned command;
    const char* caption; // the prompt, or null
    const char* answer;
    const char* pattern; // the status line
};

class PolygonRows : public PolygonRowsMenuTest, public ::testing::WithParamInterface<Row> {};

TEST_P(PolygonRows, RunFromTheMenuAndUndo) {
    const Row& r = GetParam();
    open_artwork();
    ASSERT_FALSE(HasFatalFailure());
    if (r.caption)
        answer_prompt(r.caption, r.answer);
    run_menu_item(r.command);
    EXPECT_TRUE(std::regex_match(status(), std::regex(r.pattern))) << status();
    save_ui_capture(app->main_frame(), (std::string("polygon_row_") + r.name + ".png").c_str());
    undo_gives_the_job_back();
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PolygonRows,
    ::testing::Values(
        Row{"Offset", k_cmd_polygon_offset, "Offset", "2 mil", "[0-9]+ polygons offset"},
        Row{"Shrink", k_cmd_polygon_offset, "Offset", "-2 mil", "[0-9]+ polygons offset"},
        Row{"RemoveDents", k_cmd_remove_dents, "Depth", "1 mil",
            "(No|One|[0-9]+) polygons? changed.*"},
        Row{"MakeWellFormed", k_cmd_make_well_formed, nullptr, nullptr,
            "(All selected polygons were already well-formed|.* changed.*)"},
        Row{"SeparateHoles", k_cmd_separate_holes, nullptr, nullptr,
            "(No holes in selection|.* separated into [0-9]+)"},
        Row{"GroupHoles", k_cmd_group_holes, nullptr, nullptr,
            "(No|One|[0-9]+) polygons? grouped, [0-9]+ resulting"},
        Row{"FToPolygons", k_cmd_f_to_polygons, nullptr, nullptr,
            "There are no F-type traces in the selection"},
        Row{"MergeCollinear", k_cmd_merge_collinear_traces, nullptr, nullptr,
            "(There were no collinear, extending traces in the selection|[0-9]+ traces replaced "
            "with [0-9]+)"},
        Row{"FlashContours", k_cmd_flash_contours, nullptr, nullptr,
            "(No|One|[0-9]+) traces? converted to (no|one|[0-9]+) pads?"},
        Row{"OTypePads", k_cmd_o_pads_to_traces, nullptr, nullptr,
            "(No|One|[0-9]+) pads? converted to traces"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolygonRowsMenuTest, OffsetKeepsItsAnswerAndZeroChangesNothing) {
    open_artwork();
    ASSERT_FALSE(HasFatalFailure());
    answer_prompt("Offset", "0");
    run_menu_item(k_cmd_polygon_offset);
    EXPECT_EQ(status(), "No polygons offset");
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(g_app_settings.get(settings_field::polygon_offset_amount), 0);
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(k_cmd_polygon_offset);
    EXPECT_EQ(elements_any_table(), before_);
}

} // namespace
