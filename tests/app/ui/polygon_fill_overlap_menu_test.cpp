// Edit > Edit Selection > Polygons > Replace With Fill..., Replace With Contour Fill... and
// Replace With Overlaps, and the
// automation members FillSolid and ReplaceSelectedPolygonsWithOverlaps, run in the program on
// the regions of a real Gerber file. The fill's D-code picker refuses a D code that cannot fill
// and opens again; the fill traces stay inside the polygons and cover their opening by the D
// code (shapely, tests/app/ui/polygon_fill_oracle.py); the overlaps of the copper converted to
// polygons (of the board's first lines) add up to shapely's pairwise intersections; each run is
// one undo step that gives
// back exactly the elements the job had.

#include "real_app_env.h"

#include "app/polygon_command_members.h"
#include "app/polygon_edit_commands.h"
#include "app/polygon_merge_commands.h"
#include "database/APERTURE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "editing/polygon_edit.h"
#include "job_elements.h"
#include "layers_dcodes/ui/CBrowseDCode.h"
#include "layers_dcodes/ui/DC_LIST.h"
#include "member_call.h"
#include "support/densified_ring.h"
#include "support/program_output.h"
#include "view/selection_state.h"

#include <QDialog>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int k_fill_dcode = 899;
constexpr int k_square_dcode = 898;

// The part of the board that the Replace With Overlaps and the FillSolid member run on from the
// menu and from the member take: its first lines (the pads of every D code and the first traces)
// and its last (from line 6033: the regions, the file's end). The command's run on the whole
// board, against GEOS, is PolygonFillOverlaps's OverlapsOfConvertedCopperMatchGeos; here it is
// the menu's and the member's path.
constexpr int k_part_head_lines = 1200;
constexpr int k_part_tail_from = 6033;

class PolygonFillOverlapMenuTest : public RealAppEnv {
protected:
    // The board, or its part (k_part_head_lines, k_part_tail_from).
    void open_artwork(bool part = false) {
        const std::string source =
            QUILLON_TESTDATA_DIR "/gerbv/example/Mentor-BoardStation/artwork_1.grb";
        const std::string copy = folder.file(part ? "artwork_1_part.grb" : "artwork_1.grb");
        if (!fs::exists(copy) && !part)
            fs::copy(source, copy);
        if (!fs::exists(copy) && part) {
            std::ifstream in(source);
            std::ofstream out(copy);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                if (n <= k_part_head_lines || n >= k_part_tail_from)
                    out << line << "\n";
        }
        start({copy});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 0);
        APERTURE round;
        round.reset(k_shape_circle);
        round.x = width();
        ASSERT_TRUE(define_dcode(round, k_fill_dcode));
        APERTURE square;
        square.reset(k_shape_rectangle);
        square.x = square.y = width();
        ASSERT_TRUE(define_dcode(square, k_square_dcode));
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        before_ = job_elements();
        install_polygon_command_members();
    }

    static int32_t width() { return int32_t(std::lround(4 * db_units_per(k_unit_mil))); }

    // Selects everything; Undo is to give back this state.
    void select_everything() {
        select_all(true);
        before_ = job_elements();
    }

    void undo_gives_the_job_back() {
        while (undo_available())
            run_menu_item(57643);
        EXPECT_EQ(job_elements(), before_);
    }

    std::string status() const { return g_status_text.GetString(); }

    // The selected polygons (by place) and the selected traces of the fill D code, for the
    // oracle.
    std::string write_oracle_input(const char* name) {
        const std::string path = folder.file(name);
        std::ofstream out(path);
        out.precision(12);
        const int slot = dcode_slot_of(k_fill_dcode);
        for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        if (r->kind == KIND_POLYGON) {
                            out << "G " << l << "." << s->number << "\n";
                            const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                            for (const lPOLY* p = g.polygons; p; p = p->next) {
                                out << "R";
                                for (const dPOINT& q : densified_ring(*p, 0.05))
                                    out << " " << q.x << " " << q.y;
                                out << "\n";
                            }
                        } else if (r->kind == KIND_TRACE && r->slot == slot) {
                            const END_PTS& t = static_cast<TRACE_ITEM*>(i)->seg;
                            out << "T " << t.p1.x << " " << t.p1.y << " " << t.p2.x << " "
                                << t.p2.y << " " << width() / 2.0 << "\n";
                        } else if (r->kind == KIND_ARC && r->slot == slot) {
                            out << "L " << width() / 2.0;
                            for (const dPOINT& q :
                                 densified_arc(static_cast<ARC_ITEM*>(i)->arc, 0.05))
                                out << " " << q.x << " " << q.y;
                            out << "\n";
                        }
                    }
        return path;
    }

    std::istringstream oracle(const char* mode, const std::string& path) {
        return std::istringstream(
            program_output(std::string("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                                       "/tests/app/ui/polygon_fill_oracle.py' ") +
                           mode + " '" + path + "'"));
    }

    // Answers the fill D-code pickers in turn with the D codes.
    void pick_dcodes(std::vector<int> numbers, int* shown = nullptr) {
        auto left = std::make_shared<std::vector<int>>(std::move(numbers));
        g_modal_driver = [left, shown](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Select D Code for fill (must be C)");
            auto* picker = dynamic_cast<CBrowseDCode*>(&d);
            ASSERT_NE(picker, nullptr);
            if (shown)
                ++*shown;
            if (left->empty()) {
                d.reject();
                return;
            }
            picker->list().make_dcode_current(left->front());
            left->erase(left->begin());
            d.accept();
        };
    }

    std::multiset<std::string> before_;
};

struct FillRow {
    const char* name;
    unsigned command;
    double covered; // the least share of the opening the fill covers
};

class FillRows : public PolygonFillOverlapMenuTest, public ::testing::WithParamInterface<FillRow> {};

TEST_P(FillRows, FromTheMenuInsideThePolygons) {
    const FillRow& row = GetParam();
    open_artwork();
    ASSERT_FALSE(HasFatalFailure());
    select_everything();
    const int polygons = count_selected_polygons();
    ASSERT_GT(polygons, 2);
    const std::string shapes = write_oracle_input("polygons.txt");
    // The square D code is refused and the picker opens again; then the round one fills.
    int shown = 0;
    pick_dcodes({k_square_dcode, k_fill_dcode}, &shown);
    run_menu_item(row.command);
    EXPECT_EQ(shown, 2);
    std::smatch m;
    const std::string text = status();
    ASSERT_TRUE(std::regex_match(text, m, std::regex("([0-9]+) polygons replaced with ([0-9]+) traces")))
        << text;
    EXPECT_EQ(std::stoi(m[1]) + count_selected_polygons(), polygons);
    EXPECT_EQ(g_app_settings.get(settings_field::replace_fill_dcode), k_fill_dcode);
    EXPECT_EQ(g_selection_state.dcode(), k_fill_dcode);
    save_ui_capture(app->main_frame(), (std::string("polygon_") + row.name + ".png").c_str());

    // The oracle reads the polygons as they were and the traces as they are.
    const std::string traces = write_oracle_input("traces.txt");
    std::ifstream in(traces);
    std::ofstream both(folder.file("fill.txt"));
    both << std::ifstream(shapes).rdbuf();
    std::string line;
    int trace_lines = 0;
    while (std::getline(in, line))
        if (line.rfind("T ", 0) == 0 || line.rfind("L ", 0) == 0) {
            both << line << "\n";
            ++trace_lines;
        }
    both.close();
    EXPECT_EQ(trace_lines, std::stoi(m[2]));
    double outside = 1, covered = 0;
    ASSERT_TRUE(oracle("fill", folder.file("fill.txt")) >> outside >> covered);
    EXPECT_LT(outside, 1e-4);
    EXPECT_GT(covered, row.covered);
    undo_gives_the_job_back();
}

INSTANTIATE_TEST_SUITE_P(
    Menus, FillRows,
    ::testing::Values(FillRow{"ReplaceWithFill", k_cmd_replace_with_fill, 0.97}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolygonFillOverlapMenuTest, ReplaceWithOverlapsFromTheMenu) {
    open_artwork(true);
    ASSERT_FALSE(HasFatalFailure());
    select_everything();
    run_menu_item(k_cmd_convert_to_polygons);
    select_all(true);
    std::istringstream want_text = oracle("overlaps", write_oracle_input("overlaps.txt"));
    double want = 0;
    int pairs = 0;
    ASSERT_TRUE(want_text >> want >> pairs);
    ASSERT_GT(pairs, 0);
    run_menu_item(k_cmd_replace_with_overlaps);
    EXPECT_TRUE(std::regex_match(status(),
                                 std::regex("[0-9]+ polygons replaced with [0-9]+ overlaps")))
        << status();
    double got = 0;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        got += std::fabs(static_cast<POLY_ITEM*>(i)->group.area());
    EXPECT_NEAR(got, want, want * 1e-3) << pairs << " overlapping pairs";
    save_ui_capture(app->main_frame(), "polygon_replace_with_overlaps.png");
    undo_gives_the_job_back();
}

// Replace With Contour Fill on one 30 by 20 mil polygon of the board's layer: rings of the
// 4 mil D code, one undo step.
TEST_F(PolygonFillOverlapMenuTest, ContourFillFromTheMenu) {
    open_artwork();
    ASSERT_FALSE(HasFatalFailure());
    select_all(false);
    const int32_t mil = int32_t(std::lround(db_units_per(k_unit_mil)));
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(lRECT(0, 0, 30 * mil, 20 * mil)))));
    refresh_highest_layers(3);
    before_ = job_elements();
    pick_dcodes({k_fill_dcode});
    run_menu_item(k_cmd_replace_with_contour_fill);
    EXPECT_TRUE(std::regex_match(status(), std::regex("One polygon replaced with [0-9]+ traces")))
        << status();
    EXPECT_EQ(count_selected_polygons(), 0);
    undo_gives_the_job_back();
}

// Without a selection both rows are disabled; a cancelled picker changes nothing.
TEST_F(PolygonFillOverlapMenuTest, RefusalsChangeNothing) {
    open_artwork();
    ASSERT_FALSE(HasFatalFailure());
    select_all(false);
    app->main_frame()->update_menu_states();
    for (const unsigned id : {k_cmd_replace_with_fill, k_cmd_replace_with_contour_fill,
                              k_cmd_replace_with_overlaps}) {
        QAction* item = app->main_frame()->action(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_FALSE(item->isEnabled()) << id;
    }
    select_everything();
    int shown = 0;
    pick_dcodes({}, &shown);
    run_menu_item(k_cmd_replace_with_fill);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(job_elements(), before_);
    EXPECT_FALSE(undo_available());
}

// FillSolid checks its D code first (error 18 for a bad number, the fill refusal for one that
// cannot fill) and answers the number of fill traces; ReplaceSelectedPolygonsWithOverlaps runs
// its row.
TEST_F(PolygonFillOverlapMenuTest, MembersRefuseThenRun) {
    open_artwork(true);
    ASSERT_FALSE(HasFatalFailure());
    select_everything();
    const auto selected = job_elements();
    struct Refusal {
        long dcode;
        int error; // the error number, 0 for the fill refusal
    };
    for (const Refusal& r : {Refusal{3, 18}, Refusal{100000, 18}, Refusal{-1, 18},
                             Refusal{k_square_dcode, 0}, Refusal{4000, 0}}) {
        g_last_error_code = 0;
        g_status_text = "";
        EXPECT_EQ(call_member("FillSolid", {r.dcode}), -1) << r.dcode;
        if (r.error)
            EXPECT_EQ(g_last_error_code, r.error) << r.dcode;
        else
            EXPECT_NE(std::string(g_last_error_text.GetString()).find("You must pick a D Code"),
                      std::string::npos)
                << r.dcode << ": " << g_last_error_text.GetString();
        EXPECT_EQ(job_elements(), selected) << r.dcode;
    }
    EXPECT_FALSE(undo_available());

    const long traces = call_member("FillSolid", {k_fill_dcode}).get<long>();
    EXPECT_GT(traces, 0);
    long made = 0;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer && l < 256; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE && r->slot == dcode_slot_of(k_fill_dcode))
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++made;
    EXPECT_EQ(made, traces);
    undo_gives_the_job_back();

    select_everything();
    call_member("ConvertSelectionToPolygons", {});
    select_all(true);
    call_member("ReplaceSelectedPolygonsWithOverlaps", {});
    EXPECT_TRUE(std::regex_match(status(),
                                 std::regex("[0-9]+ polygons replaced with [0-9]+ overlaps")))
        << status();
    undo_gives_the_job_back();
}

} // namespace
