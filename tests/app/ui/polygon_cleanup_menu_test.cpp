// The polygon and polarity rows of issue 62 run from the menus of the program on real boards:
// Edit > Edit Selection > Polygons > Polygons To F..., Arcs To Chords..., Decompose Into Strips
// and Add Round Chamfers... (their dialogs accepted as shown); Edit Selection > Paint And
// Scratch > Optimize and Raise To Top; Edit > Paint And Scratch > Scratch Holes To Polygons...;
// the layer bar's Paint And Scratch > Optimize; Special Modules > Generate Polygon Outlines...
// (the "Outlines" sheet). Each reports its result, and Edit > Undo gives back exactly the
// elements the job had.

#include "real_app_env.h"

#include "app/outline_generation_commands.h"
#include "app/polarity_cleanup_commands.h"
#include "app/polygon_command_members.h"
#include "app/polygon_edit_commands.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "editing/outline_generation.h"
#include "editing/polarity_optimize.h"
#include "foundation/messages.h"
#include "editing/polygon_edit.h"
#include "job_elements.h"
#include "member_call.h"

#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>

#include <regex>

namespace {

namespace fs = std::filesystem;

// Shared steps of these tests: open a copied board, remember its elements, run a command, then
// check that one Undo brings the remembered elements back.
class PolygonCleanupMenuTest : public RealAppEnv {
protected:
    // A fatal ASSERT in here leaves just this helper, not the test that called it. Callers
    // therefore check HasFatalFailure() straight after open().
    void open(const char* relative) {
        const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + relative;
        const std::string copy = folder.file(fs::path(relative).filename().string());
        // fs::copy throws when the target already exists, so a board already in the folder is
        // reused.
        if (!fs::exists(copy))
            fs::copy(source, copy);
        start({copy});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 0);
        // The limit goes up to its ceiling to leave room for the command's undo data. Clearing the
        // list afterwards means that a step found later was recorded after the board was opened.
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        // Taken last, as the state Undo has to return to. The comparison does not depend on
        // whether elements are selected: tests call select_all(true) and still compare against
        // this value.
        before_ = elements_any_table();
    }

    // Issues Undo (57643) once, so a command has to record its whole change as one step. Call it
    // only after a change, since it fails when there is nothing to undo.
    void undo_gives_the_job_back() {
        ASSERT_TRUE(undo_available());
        run_menu_item(57643);
        EXPECT_EQ(elements_any_table(), before_);
    }

    // Accepts the next dialog as shown, after checking its title.
    void accept_next(const char* title) {
        // The title pointer is captured, not the text, so pass a literal or a string that outlives
        // the dialog. A wrong title is a non-fatal failure, and the dialog is still accepted so
        // that the modal loop ends.
        g_modal_driver = [title](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), title);
            d.accept();
        };
    }

    std::string status() const { return g_status_text.GetString(); }

    // A multiset ignores the order of the elements but counts duplicates, so losing one of two
    // identical elements is noticed.
    std::multiset<std::string> before_;
};

// One menu command with the outcome expected of it. The pattern must match the entire status text,
// because regex_match does not accept a partial match.
struct Row {
    const char* name;
    unsigned command;
    const char* dialog; // the dialog accepted as shown, or null
    const char* pattern;
};

class PolygonCleanupRows : public PolygonCleanupMenuTest,
                           public ::testing::WithParamInterface<Row> {};

// Runs each row on the same board with everything selected. The patterns allow for a command that
// finds nothing to do, such as "No holes in selection", so Undo is checked only if the elements
// differ from the snapshot.
TEST_P(PolygonCleanupRows, RunFromTheMenuAndUndo) {
    const Row& r = GetParam();
    open("gerbv/example/Mentor-BoardStation/artwork_1.grb");
    ASSERT_FALSE(HasFatalFailure());
    select_all(true);
    // Makes sure the polygon commands have something to work on; an empty selection would prove
    // little.
    ASSERT_GT(count_selected_polygons(), 2);
    if (r.dialog)
        accept_next(r.dialog);
    run_menu_item(r.command);
    EXPECT_TRUE(std::regex_match(status(), std::regex(r.pattern))) << status();
    if (elements_any_table() != before_)
        undo_gives_the_job_back();
}

// The patterns cover the singular and plural forms of the messages: "No polygons changed", "One
// polygon changed" and "12 polygons changed" all match. Strips has a null dialog, so no driver is
// installed for it.
INSTANTIATE_TEST_SUITE_P(
    Menus, PolygonCleanupRows,
    ::testing::Values(
        Row{"PolygonsToF", k_cmd_polygons_to_f, "D Code for F traces",
            "[0-9]+ polygons converted into [0-9]+ traces"},
        Row{"ArcsToChords", k_cmd_arcs_to_chords, "Convert Arcs To Chords Method",
            "(No|One|[0-9]+) polygons? changed"},
        Row{"Strips", k_cmd_decompose_into_strips, nullptr,
            "(No holes in selection|.* split into [0-9]+ strips)"},
        Row{"RoundChamfers", k_cmd_add_round_chamfers, "Round Chamfer for Polygons",
            "(No|One|[0-9]+) polygons? changed"}),
    [](const auto& info) { return std::string(info.param.name); });

class PolarityMenuTest : public PolygonCleanupMenuTest {
protected:
    void open_polarity_board() { open("gerbv/example/polarity/6_vbat.gbr"); }
};

TEST_F(PolarityMenuTest, OptimizeSelectionFromTheMenu) {
    open_polarity_board();
    ASSERT_FALSE(HasFatalFailure());
    select_all(true);
    // The selection must hold at least one polarity switch, otherwise the optimizer would have
    // nothing to remove.
    ASSERT_GT(count_selected_switches(1), 0);
    run_menu_item(k_cmd_optimize_polarity);
    // Three outcomes pass: switches eliminated, for example "One polarity switch eliminated",
    // elements deleted or merged, or nothing left to improve. The last one leaves no change, hence
    // the condition on the Undo check below.
    EXPECT_TRUE(std::regex_match(
        status(), std::regex("((One|[0-9]+) polarity switch(es)? eliminated|(One|[0-9]+) "
                             "elements? deleted/merged|Already at optimum)")))
        << status();
    if (elements_any_table() != before_)
        undo_gives_the_job_back();
}

TEST_F(PolarityMenuTest, LayerBarOptimizeOfTheCurrentLayer) {
    open_polarity_board();
    ASSERT_FALSE(HasFatalFailure());
    // Dispatched by command id instead of through run_menu_item. Nothing is selected beforehand,
    // as this command works on the current layer.
    ASSERT_TRUE(app->commands().dispatch(k_cmd_layer_optimize_polarity));
    QApplication::processEvents();
    EXPECT_FALSE(status().empty());
    // Table 1 holds the selected elements and table 0 the unselected ones. A count of 0 shows that
    // nothing stays selected on the layer after the command.
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].count, 0) << "the selection goes back";
    if (elements_any_table() != before_)
        undo_gives_the_job_back();
}

TEST_F(PolarityMenuTest, RaiseToTopLiftsTheSelectedPaint) {
    open_polarity_board();
    ASSERT_FALSE(HasFatalFailure());
    // The paint part selected, the scratch part above it unselected.
    LAYER_DATA& unselected = ELEMENT_TABLES[0].layers[1];
    // The pointer must be used before remove_empty_sublayers() below, which may drop the sublayer
    // once its regions have moved out.
    SUBLAYER* paint = unselected.find_sublayer(1);
    ASSERT_NE(paint, nullptr);
    // Selects by moving the regions between tables directly, keeping sublayer number 1. The
    // emptied sublayer and the highest-layer values then have to be brought up to date by hand.
    move_region_list(ELEMENT_TABLES[1].layers[1].get_sublayer(1), paint, true);
    unselected.remove_empty_sublayers();
    refresh_highest_layers(3);
    // Leaves the command as the step to undo, apart from the hand-made selection.
    clear_undo();
    ASSERT_TRUE(can_raise_selection());
    run_menu_item(k_cmd_raise_to_top);
    EXPECT_EQ(status(), "Done");
    ASSERT_NE(ELEMENT_TABLES[1].layers[1].head, nullptr);
    // The paint started on sublayer 1 and is now on sublayer 3, which puts it above the scratch
    // part.
    EXPECT_EQ(ELEMENT_TABLES[1].layers[1].head->number, 3);
    undo_gives_the_job_back();
}

TEST_F(PolarityMenuTest, ScratchHolesToPolygonsFromTheMenu) {
    open_polarity_board();
    ASSERT_FALSE(HasFatalFailure());
    accept_next("Scratch Hole Layers");
    run_menu_item(k_cmd_scratch_holes_to_polygons);
    EXPECT_EQ(status(), "One layer changed");
    // The paint and scratch parts have become a single element on layer 1.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count, 1);
    save_ui_capture(app->main_frame(), "scratch_holes_to_polygons.png");
    undo_gives_the_job_back();
}

TEST_F(PolarityMenuTest, GeneratePolygonOutlinesThroughTheOutlinesSheet) {
    open("gerbv/example/ekf2/l1.grb");
    ASSERT_FALSE(HasFatalFailure());
    // Checks that the sheet has its three tabs and accepts the settings as shown.
    g_modal_driver = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Outlines");
        QTabWidget* tabs = d.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 3);
        d.accept();
    };
    run_menu_item(k_cmd_generate_polygon_outlines);
    EXPECT_TRUE(std::regex_match(status(), std::regex("[0-9]+ polygons generated"))) << status();
    undo_gives_the_job_back();
}

TEST_F(PolygonCleanupMenuTest, ExpandClosedTraceContourFromTheMenu) {
    open("gerbv/example/ekf2/l1.grb");
    ASSERT_FALSE(HasFatalFailure());
    // A closed square of four selected traces on an empty layer, drawn with the board's first
    // trace D code.
    int slot = NO_SLOT;
    // Both loops also test slot, so the search ends at the first trace found and keeps its D code.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s && slot == NO_SLOT; s = s->next)
        for (REGION* r = s->first; r && slot == NO_SLOT; r = r->next)
            if (r->kind == KIND_TRACE)
                slot = r->slot;
    ASSERT_NE(slot, NO_SLOT);
    // Corners of the square in order. The modulo closes it: for i = 3 the trace runs from (0,
    // 200000) back to c[0] at (0, 0).
    const lPOINT c[] = {{0, 0}, {200000, 0}, {200000, 200000}, {0, 200000}};
    for (int i = 0; i < 4; ++i) {
        // Table 1 makes the traces selected, on layer 9, sublayer 1. add_trace_item() is given no
        // place of its own, so the region has to be added before it.
        EL_PLACE{1, 9, 1}.add_region(KIND_TRACE, slot);
        ASSERT_TRUE(add_trace_item(END_PTS(c[i], c[(i + 1) % 4])));
    }
    refresh_highest_layers(3);
    // The snapshot from open() lacks the four new traces, so it is taken again. Undo must return
    // to the square, not to the board as opened.
    before_ = elements_any_table();
    clear_undo();
    g_modal_driver = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Expand/Contract By");
        QLineEdit* edit = d.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The prompt opens with 1%; a different value is typed to show that an edited answer is
        // accepted as well.
        EXPECT_EQ(edit->text().toStdString(), "1%");
        edit->setText("10%");
        d.accept();
    };
    run_menu_item(k_cmd_expand_closed_trace_contour);
    EXPECT_EQ(status(), "One contour expanded");
    undo_gives_the_job_back();
}

// The automation members check their arguments first: a negative offset is error 136 and
// changes nothing; the conversions run as their menu rows; the outline settings read back.
class PolygonMembersTest : public PolygonCleanupMenuTest {
protected:
    nlohmann::json call(const char* name, std::vector<nlohmann::json> args,
                        MemberAccess access = MemberAccess::Call) {
        return call_member(name, std::move(args), access);
    }
};

// Goes through the members in turn, refused arguments before valid ones. A refused call leaves the
// elements alone, so the selection made at the start still serves the first valid offset.
TEST_F(PolygonMembersTest, MembersCheckTheirArgumentsAndRunTheCommands) {
    open("gerbv/example/Mentor-BoardStation/artwork_1.grb");
    ASSERT_FALSE(HasFatalFailure());
    // The members must be registered before they can be called by name.
    install_polygon_command_members();
    select_all(true);
    // Cleared first so that 136 can only come from the call that follows.
    g_last_error_code = 0;
    call("OffsetSelectedPolygons", {-2.0});
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(elements_any_table(), before_);
    EXPECT_EQ(call("PolygonsToF", {3}), -1);
    EXPECT_EQ(elements_any_table(), before_);
    call("OffsetSelectedPolygons", {0.002});
    EXPECT_TRUE(std::regex_match(status(), std::regex("[0-9]+ polygons offset"))) << status();
    undo_gives_the_job_back();
    // The comparison after Undo says nothing about what is selected, so everything is selected
    // anew before the next member.
    select_all(true);
    // A count of 0 strips is allowed, as polygons without holes need no splitting; -1 would fail.
    EXPECT_GT(call("PolygonsToStrips", {}).get<long>(), -1);
    if (elements_any_table() != before_)
        undo_gives_the_job_back();
    select_all(true);
    call("ReplaceSelectionWithOutlines", {0});
    EXPECT_NE(elements_any_table(), before_);
    undo_gives_the_job_back();
    select_all(true);
    call("ConvertSelectionToPolygons", {});
    undo_gives_the_job_back();
    call("OutlinesSettings", {"TracesAlso=True, F=False, MinSize=0.01, XMargin=0.002"},
         MemberAccess::Put);
    const std::string text = call("OutlinesSettings", {}, MemberAccess::Get).get<std::string>();
    // rfind with position 0 tests for a prefix. It stops before the MinSize number, so the way
    // that number is written does not matter here.
    EXPECT_EQ(text.rfind("TracesAlso=True, F=False, MinSize=", 0), 0u) << text;
    g_last_error_code = 0;
    // An unknown key is refused with 136, and reading the settings again must give the same text
    // as before.
    call("OutlinesSettings", {"Colour=blue"}, MemberAccess::Put);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(call("OutlinesSettings", {}, MemberAccess::Get).get<std::string>(), text);
    // The outline settings are global and were changed above, so they go back to their defaults
    // for the tests that follow.
    g_outline_params = OUTLINE_PARAMS();
}

} // namespace
