// The stencil checks without a window: the ratios of a 1.0 x 0.5 mm pad and their refusal
// without a positive wall thickness; every case of the sanity check on hand-made pad and opening
// layers, its timestamp and the mixtape paste layer against its own copy with one opening moved;
// Store Check Markers with three groups; the checkplot file's lines, quoting (read back by
// Python's csv module), decimals and write failure; the shapes the checkplot classifies.
#include "stencil/checkplot.h"
#include "stencil/sanity_check.h"
#include "stencil/stencil_ratios.h"

#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/undo_recording.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "platform/MessageSink.h"
#include "polyops/DBP_outlines.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"
#include "support/program_output.h"
#include "support/stencil_pad_moves.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class StencilChecksTest : public ImportedBoardEnv {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        clear_dcode_table();
        g_marker_list.clear();
        g_verbosity = 1;
    }
    void TearDown() override {
        g_marker_list.clear();
        g_app_settings.reset_to_defaults();
        ImportedBoardEnv::TearDown();
    }

    double mil() const { return g_db_units_per_mil; }
    int32_t mils(double v) const { return int32_t(std::lround(v * mil())); }

    // A rectangle D code of w x h mil.
    int rect_slot(double w, double h) {
        APERTURE a;
        a.reset(k_shape_rectangle);
        a.x = mils(w);
        a.y = mils(h);
        const int number = 10 + next_dcode_++;
        define_dcode(a, number);
        return dcode_slot_of(number);
    }
    // Pads of one slot at points (mil) on a layer of table 0.
    void pads(int layer, int slot, std::initializer_list<std::pair<double, double>> at) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        for (const auto& p : at)
            add_pad_item(lPOINT(mils(p.first), mils(p.second)));
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    std::vector<std::pair<double, double>> marker_points() const {
        std::vector<std::pair<double, double>> out;
        for (const GX_MARKER& m : g_marker_list.markers)
            out.emplace_back(m.box[0] / mil(), m.box[1] / mil());
        std::sort(out.begin(), out.end());
        return out;
    }

    int next_dcode_ = 0;
};

// ---- ratios

TEST_F(StencilChecksTest, RatiosOfAOneByHalfMillimetrePad) {
    const double mm = db_units_per(k_unit_mm);
    EXPECT_EQ(stencil_ratio_value_text(stencil_area_ratio(1.0 * mm, 0.5 * mm, 0.125 * mm)),
              CString("1.33333"));
    EXPECT_EQ(stencil_ratio_value_text(stencil_aspect_ratio(1.0 * mm, 0.5 * mm, 0.125 * mm)),
              CString("4.00000"));
    // No box: 0; the surface ratio of a 1 x 0.5 rectangle: area / (T x circumference).
    EXPECT_EQ(stencil_area_ratio(0, 0, 10), 0.0);
    EXPECT_EQ(stencil_aspect_ratio(-1, 5, 10), 0.0);
    EXPECT_NEAR(stencil_surface_area_ratio(0.5, 3.0, 0.125), 0.5 / (0.125 * 3.0), 1e-12);
    EXPECT_EQ(stencil_surface_area_ratio(1, 0, 1), 0.0);
}

TEST_F(StencilChecksTest, SelectedPadGivesTheRatiosAndNoThicknessIsRefused) {
    // A metric database, where the pad's half sizes are whole units.
    UnitsSnapshot keep;
    set_display_unit(k_unit_mm);
    const double mm = db_units_per(k_unit_mm);
    APERTURE a;
    a.reset(k_shape_rectangle);
    a.x = int32_t(std::lround(1.0 * mm));
    a.y = int32_t(std::lround(0.5 * mm));
    define_dcode(a, 10);
    EL_PLACE{1, 1, 1}.add_region(KIND_PAD, dcode_slot_of(10));
    add_pad_item(lPOINT(0, 0));
    ELEMENT_TABLES[1].raise_highest(1);
    g_app_settings.set(settings_field::stencil_wall_thickness, VALUE_WITH_UNITS(0.125, k_unit_mm));
    EXPECT_EQ(stencil_ratio_value_text(selection_stencil_ratio(STENCIL_RATIO::area)),
              CString("1.33333"));
    EXPECT_EQ(stencil_ratio_value_text(selection_stencil_ratio(STENCIL_RATIO::aspect)),
              CString("4.00000"));
    // The thickness in the display unit goes without its unit's name.
    EXPECT_EQ(stencil_ratio_label(), CString("For thickness 0.125"));
    for (const VALUE_WITH_UNITS& bad :
         {VALUE_WITH_UNITS(0, k_unit_mm), VALUE_WITH_UNITS(-0.1, k_unit_mm), VALUE_WITH_UNITS(1, -1)}) {
        g_app_settings.set(settings_field::stencil_wall_thickness, bad);
        try {
            selection_stencil_ratio(STENCIL_RATIO::area);
            ADD_FAILURE() << "a thickness of " << bad.value << " was taken";
        } catch (const KRV_EXCEPTION& e) {
            EXPECT_EQ(e.message(), CString("The stencil wall thickness must be greater than 0"));
        }
    }
}

// ---- sanity check

struct SANITY_CASE {
    const char* name;
    // Openings (layer 2): size and centre, mil.
    std::vector<std::array<double, 4>> openings;
    // Marker points expected (mil).
    std::vector<std::pair<double, double>> markers;
};

class SanityCaseTest : public StencilChecksTest,
                       public ::testing::WithParamInterface<SANITY_CASE> {};

// Pads on layer 1: one 100 x 60 mil pad at (0, 0), and four 20 x 20 mil pads at
// (1000 +- 30, +-30) beside a lone 50 x 50 pad at (3000, 0) for the cases that need them.
TEST_P(SanityCaseTest, MarksExactlyTheProblems) {
    const SANITY_CASE& c = GetParam();
    pads(1, rect_slot(100, 60), {{0, 0}});
    pads(1, rect_slot(20, 20), {{970, -30}, {1030, -30}, {970, 30}, {1030, 30}});
    for (const auto& o : c.openings)
        pads(2, rect_slot(o[0], o[1]), {{o[2], o[3]}});
    sink.next_answer = IDNO;
    const int found = check_stencil_against_pads(25);
    EXPECT_EQ(found, int(c.markers.size()));
    EXPECT_EQ(marker_points(), c.markers);
    if (!c.markers.empty()) {
        EXPECT_TRUE(stencil_check_markers_present());
        EXPECT_EQ(g_marker_list.markers.front().layer, 1);
        EXPECT_EQ(g_marker_list.markers.front().second_layer, 2);
        EXPECT_EQ(g_marker_list.markers.front().kind, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SanityCaseTest,
    ::testing::Values(
        // Centred on its pad, and one opening over the four small pads: nothing wrong.
        SANITY_CASE{"Centred", {{90, 50, 0, 0}, {100, 100, 1000, 0}}, {}},
        // Moved by 30 % of the pad's width with the boxes overlapping partly: its centre.
        SANITY_CASE{"OffCentre", {{90, 50, 30, 0}, {100, 100, 1000, 0}}, {{30, 0}}},
        // Within 25 %: passes.
        SANITY_CASE{"WithinTolerance", {{90, 50, 20, 0}, {100, 100, 1000, 0}}, {}},
        // Wholly inside the pad however far off centre.
        SANITY_CASE{"InsideThePad", {{20, 20, 35, 15}, {100, 100, 1000, 0}}, {}},
        // One of the four small pads sticks out of the opening.
        SANITY_CASE{"OnePadSticksOut", {{90, 50, 0, 0}, {70, 100, 990, 0}}, {{990, 0}}},
        // An opening touching no pad (first pass) and a pad without opening (second pass).
        SANITY_CASE{"Strays",
                    {{90, 50, 0, 0}, {20, 20, 2000, 0}},
                    {{970, -30}, {970, 30}, {1030, -30}, {1030, 30}, {2000, 0}}},
        // Two failing openings with the same centre: one marker.
        SANITY_CASE{"SameCentreOnce",
                    {{90, 50, 0, 0}, {100, 100, 1000, 0}, {20, 10, 2000, 0}, {10, 20, 2000, 0}},
                    {{2000, 0}}}),
    [](const ::testing::TestParamInfo<SANITY_CASE>& info) { return std::string(info.param.name); });

TEST_F(StencilChecksTest, SanityCheckNeedsExactlyTwoVisibleLayers) {
    pads(1, rect_slot(100, 60), {{0, 0}});
    EXPECT_EQ(check_stencil_against_pads(25), -1);
    EXPECT_EQ(box_texts().back(), "Make only two layers visible (the layers to check)");
    pads(2, rect_slot(100, 60), {{0, 0}});
    pads(3, rect_slot(100, 60), {{0, 0}});
    EXPECT_EQ(check_stencil_against_pads(25), -1);
    layer_desc(3).state &= uint8_t(~LAYER_VISIBLE);
    sink.next_answer = IDNO;
    EXPECT_EQ(check_stencil_against_pads(25), 0);
    EXPECT_FALSE(stencil_check_markers_present());
    EXPECT_EQ(box_texts().back(), "No problems were found.\nStore timestamp in empty layer?");
}

TEST_F(StencilChecksTest, NoProblemsStampsTheDateCentredOnTheOriginOfTheNextLayer) {
    pads(1, rect_slot(100, 60), {{500, 500}});
    pads(2, rect_slot(90, 50), {{500, 500}});
    pads(7, rect_slot(10, 10), {{0, 0}});
    layer_desc(7).state &= uint8_t(~LAYER_VISIBLE);
    sink.next_answer = IDYES;
    clear_undo();
    EXPECT_EQ(check_stencil_against_pads(0), 0);
    ASSERT_NE(ELEMENT_TABLES[0].layers[8].head, nullptr) << "the stamp goes above layer 7";
    const REGION* block = ELEMENT_TABLES[0].layers[8].head->first;
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->kind, KIND_TEXT);
    const TEXT_BLOCK* text = block->text_block();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.str().rfind("NO PROBLEMS WERE FOUND - ", 0), 0u) << text->text.str();
    EXPECT_EQ(text->text.GetLength(), int(strlen("NO PROBLEMS WERE FOUND - ")) + 24);
    EXPECT_EQ(text->style.height, mils(350));
    const lRECT& box = block->box;
    EXPECT_NEAR((double(box.xmin) + box.xmax) / 2, 0, mils(20));
    EXPECT_NEAR((double(box.ymin) + box.ymax) / 2, 0, mils(20));
    // The compared layers stay as they were.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].head->first->first_item() != nullptr, true);
}

TEST_F(StencilChecksTest, ShapesWithHolesAreLeftOutAndNoLayerLeftIsRefused) {
    APERTURE ring;
    ring.reset(k_shape_circle);
    ring.x = mils(100);
    ring.y = mils(40);
    define_dcode(ring, 30);
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(30));
    add_pad_item(lPOINT(0, 0));
    ELEMENT_TABLES[0].raise_highest(1);
    EL_PLACE{0, 255, 1}.add_region(KIND_PAD, dcode_slot_of(30));
    add_pad_item(lPOINT(mils(5000), 0));
    ELEMENT_TABLES[0].raise_highest(255);
    sink.next_answer = IDYES;
    EXPECT_EQ(check_stencil_against_pads(25), 0);
    EXPECT_EQ(box_texts().back(), "Can't find an empty layer");
}

TEST_F(StencilChecksTest, MixtapePasteAgainstItsCopyWithOneOpeningMoved) {
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "tracespace/boards/8bit-mixtape/mixtape.gtp", 1));
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "tracespace/boards/8bit-mixtape/mixtape.gtp", 2));
    sink.next_answer = IDNO;
    EXPECT_EQ(check_stencil_against_pads(25), 0);
    // The pad of the copy nearest the board's middle (clear of the paste frame round the board,
    // a shape with a hole that takes no part) moved right by 30 % of its width.
    const PAD_AT moved = nearest_pad_to_middle(2);
    ASSERT_NE(moved.pad, nullptr);
    ASSERT_GT(move_pad_right_by_share(moved, 0.3), 0);
    PAD_ITEM* pad = moved.pad;
    const int found = check_stencil_against_pads(25);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(g_marker_list.markers.size(), 1u);
    const lPOINT at = g_marker_list.markers.front().location();
    EXPECT_NEAR(at.x, pad->pos.x, 2);
    EXPECT_NEAR(at.y, pad->pos.y, 2);
}

TEST_F(StencilChecksTest, StoreCheckMarkersPutsThreeGroupsOnTheFirstEmptyRun) {
    const int slot = rect_slot(10, 10);
    for (int l = 1; l <= 39; ++l)
        pads(l, slot, {{0, 0}});
    for (int group : {5, 9, 5, 12}) {
        GX_MARKER m;
        m.kind = 1;
        m.layer = group;
        m.box[0] = m.box[2] = mils(group * 100);
        m.box[1] = m.box[3] = mils(50);
        add_marker(g_marker_list, m);
    }
    g_marker_list.kind = k_stencil_check_marker_kind;
    clear_undo();
    EXPECT_EQ(store_check_markers_in_empty_layers(), 40);
    EXPECT_EQ(box_texts().back(), "Markers stored in layer(s) 40-42");
    const auto count = [](int layer) {
        int n = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ++n;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ++n;
        return n;
    };
    EXPECT_EQ(count(40), 2);
    EXPECT_EQ(count(41), 1);
    EXPECT_EQ(count(42), 1);
    EXPECT_EQ(count(43), 0);
    // One group reports one layer.
    g_marker_list.clear();
    GX_MARKER m;
    m.kind = 1;
    m.layer = 3;
    add_marker(g_marker_list, m);
    EXPECT_EQ(store_check_markers_in_empty_layers(), 43);
    EXPECT_EQ(box_texts().back(), "Markers stored in layer(s) 43");
}

// ---- checkplot file

CHECKPLOT_RECORD record_of(double first_mm, double second_mm, double t_mm, char letter = 'R') {
    const double mm = db_units_per(k_unit_mm);
    SHAPE_ENTRY e;
    e.first = int32_t(std::lround(first_mm * mm));
    e.second = int32_t(std::lround(second_mm * mm));
    e.letter = uint8_t(letter);
    const VALUE_WITH_UNITS t(t_mm, k_unit_mm);
    CHECKPLOT_RECORD r;
    r.name = "U1";
    r.pitch = "0.5";
    r.paste = checkplot_group(e, t_mm * mm, t);
    r.stencil = r.paste;
    r.copper.thickness = t;
    return r;
}

TEST_F(StencilChecksTest, CheckplotLineOfASixByThreeTenthsRectangle) {
    set_display_unit(k_unit_mm);
    const CHECKPLOT_RECORD r = record_of(0.3, 0.6, 0.12);
    // The ratios as the record carries them: area 0.3 x 0.6 / (2 x 0.9 x 0.12), aspect 0.3 / 0.12.
    EXPECT_NEAR(r.paste.area_ratio, 0.18 / (2 * 0.9 * 0.12), 1e-9);
    EXPECT_NEAR(r.paste.aspect_ratio, 2.5, 1e-9);
    EXPECT_EQ(checkplot_line(r, false, 3),
              CString("U1, 0.5, 0.6, 0.3, RE, 0.833, 2.5, 0.6, 0.3, RE, 0.833, 2.5, THK 0.12 mm"));
    // With a copper layer but no pad under the paste: five empty fields between.
    EXPECT_EQ(checkplot_line(r, true, 3),
              CString("U1, 0.5, 0.6, 0.3, RE, 0.833, 2.5, , , , , , 0.6, 0.3, RE, 0.833, 2.5, "
                      "THK 0.12 mm"));
    set_display_unit(k_unit_mil);
}

TEST_F(StencilChecksTest, NoDecimalsPrintsWholeMils) {
    set_display_unit(k_unit_mil);
    SHAPE_ENTRY e{mils(20), mils(20), 'S'};
    CHECKPLOT_RECORD r;
    r.name = "A";
    r.pitch = " ";
    r.paste = checkplot_group(e, mils(5), VALUE_WITH_UNITS(5, k_unit_mil));
    r.stencil = r.paste;
    EXPECT_EQ(checkplot_line(r, false, 0), CString("A,  , 20, 20, SQ, 1, 4, 20, 20, SQ, 1, 4, THK 5 mils"));
}

TEST_F(StencilChecksTest, FieldsAreQuotedOnlyWhereTheyMustBe) {
    const std::pair<const char*, const char*> cases[] = {
        {"U1", "U1"},
        {" ", " "},
        {"", ""},
        {"R1, R2", "\"R1, R2\""},
        {"5\" reel", "\"5\"\" reel\""},
        {"a\nb", "\"a\nb\""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(checkplot_csv_field(in), CString(out)) << in;
    const std::pair<char, const char*> codes[] = {{'C', "CI"}, {'L', "BS"}, {'O', "OB"},
                                                  {'Q', "RR"}, {'R', "RE"}, {'S', "SQ"},
                                                  {'U', "US"}, {'V', "HS"}, {'X', "XX"},
                                                  {'H', "H"}};
    for (const auto& [letter, code] : codes)
        EXPECT_EQ(checkplot_shape_code(uint8_t(letter)), CString(code)) << letter;
}

TEST_F(StencilChecksTest, SavedFileReadsBackThroughPythonsCsvModule) {
    set_display_unit(k_unit_mm);
    std::vector<CHECKPLOT_RECORD> records = {record_of(0.3, 0.6, 0.12), record_of(0.2, 0.2, 0.12, 'C')};
    records[0].name = "U1, \"left\" side";
    records[1].name = " ";
    records[1].pitch = " ";
    const CString path = folder.file("plot.csv").c_str();
    ASSERT_TRUE(save_checkplot_file(checkplot_file_text(records, false, 3), path));
    EXPECT_EQ(box_texts().back(), "Checkplot data saved to " + path.str());
    const std::string script = folder.file("read.py");
    std::ofstream(script) << "import csv,sys\n"
                             "rows=list(csv.reader(open(sys.argv[1],newline=''),skipinitialspace=True))\n"
                             "print(len(rows))\n"
                             "for r in rows: print(len(r), '|'.join(r))\n";
    const std::string command = "/usr/bin/python3 " + script + " " + path.str();
    const std::string out = program_output(command);
    EXPECT_EQ(out, "2\n"
                   "13 U1, \"left\" side|0.5|0.6|0.3|RE|0.833|2.5|0.6|0.3|RE|0.833|2.5|THK 0.12 mm\n"
                   "13 ||0.2|0.2|CI|0.417|1.667|0.2|0.2|CI|0.417|1.667|THK 0.12 mm\n");
    // Line ends are carriage return and line feed, none after the last line.
    std::ifstream in(path.str(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NE(bytes.str().find("mm\r\n"), std::string::npos);
    EXPECT_NE(bytes.str().back(), '\n');
    set_display_unit(k_unit_mil);
}

TEST_F(StencilChecksTest, AnUnwritableFolderIsReported) {
    const CString path = folder.file("no/such/folder/plot.csv").c_str();
    EXPECT_FALSE(save_checkplot_file("x", path));
    EXPECT_EQ(box_texts().back(), "Failed to save file " + path.str());
    EXPECT_FALSE(std::filesystem::exists(path.str()));
}

// ---- shapes

TEST_F(StencilChecksTest, ClassifiedShapesKeepOneEntryPerShape) {
    std::vector<SHAPE_ENTRY> table;
    const auto rect = [&](double w, double h, double x) {
        const lPOINT c[4] = {{mils(x), 0}, {mils(x + w), 0}, {mils(x + w), mils(h)}, {mils(x), mils(h)}};
        return lPOLYGROUP(lPOLY(c, 4));
    };
    const int a = classify_shape(rect(60, 30, 0), table, true);
    const int b = classify_shape(rect(60, 30, 500), table, true);
    EXPECT_EQ(a, b);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].letter, 'R');
    // Twice as long as wide: the smaller size first.
    EXPECT_EQ(table[0].first, mils(30));
    EXPECT_EQ(table[0].second, mils(60));
    // Less than twice as long, with the box orientation flag: as it lies.
    const int c = classify_shape(rect(40, 30, 0), table, true);
    EXPECT_EQ(table[size_t(c)].first, mils(40));
    EXPECT_EQ(table[size_t(c)].second, mils(30));
    // An L shape is no flash shape and not convex.
    const lPOINT l[6] = {{0, 0}, {mils(40), 0}, {mils(40), mils(10)}, {mils(10), mils(10)}, {mils(10), mils(40)}, {0, mils(40)}};
    const int u = classify_shape(lPOLYGROUP(lPOLY(l, 6)), table, false);
    EXPECT_EQ(table[size_t(u)].letter, 'U');
}

} // namespace
