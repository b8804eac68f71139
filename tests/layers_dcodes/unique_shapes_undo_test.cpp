// Undo of Unique Shapes gives back the job exactly: the job image saved after Undo equals the one
// saved before the merge byte for byte (every element in its table, group and place, every D
// code as it was), and running the merge again (the redo) gives the image of the first run. The
// cases cover groups that join the kept D code's group, groups that take the kept D code whole,
// several sublayers and both tables, step-and-repeat blocks, text blocks and polygons. Undo
// also finds the moved elements when the selection has moved them since.
#include "layers_dcodes/dcode_transcoding.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "database/undo_slot_moves.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "support/database_undo_env.h"
#include "support/job_image_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

class UniqueShapesUndo : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        g_transcode_report.begin("test");
        // D20 to D22 are equal circles, D23 an equal square pair with D24.
        for (int n : {20, 21, 22})
            define_dcode(circle(500), n);
        APERTURE square;
        square.reset(k_shape_square);
        square.x = 700;
        define_dcode(square, 23);
        define_dcode(square, 24);
    }
    static std::map<int, std::string> table_image() {
        std::map<int, std::string> out;
        for_each_dcode([&](DIX_DESC& e) {
            out[e.number] = e.aperture.describe().str() + " uses " +
                            std::to_string(e.flashes) + "/" + std::to_string(e.traces);
        });
        return out;
    }
};

// Elements of D-code numbers at a place of the tables.
void pad_at(int table, int layer, int sublayer, int number, int x, int y) {
    EL_PLACE{table, layer, sublayer}.add_region(KIND_PAD, dcode_slot_of(number));
    add_pad_item(lPOINT(x, y));
}

void trace_at(int table, int layer, int sublayer, int number, END_PTS segment) {
    EL_PLACE{table, layer, sublayer}.add_region(KIND_TRACE, dcode_slot_of(number));
    add_trace_item(segment);
}

void arc_at(int layer, int number, lPOINT centre, int radius) {
    EL_PLACE{0, layer, 1}.add_region(KIND_ARC, dcode_slot_of(number));
    add_arc_item(lARC::make_circle(centre, radius));
}

void polygon_at(int layer, lRECT box) {
    EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
    add_polygon_item(new_poly_group(new lPOLY(box)));
}

// A pad inside a block's list.
void pad_in(LIST_HOLDER* holder, int number, int x, int y) {
    LIST_HOLDER* saved = g_insert_list_override;
    g_insert_list_override = holder;
    pad_at(0, 1, 1, number, x, y);
    g_insert_list_override = saved;
}

// A text block of a D code at the head of layer 1's first sublayer.
void text_block_at(int number, const char* text) {
    SUBLAYER* s = find_sublayer_at(EL_PLACE{0, 1, 1});
    auto* r = new REGION(KIND_TEXT, dcode_slot_of(number));
    auto* t = new TEXT_BLOCK;
    t->font_name = "Arial";
    t->text = text;
    r->set_block(t);
    r->holder = s;
    r->next = s->first;
    s->first = r;
}

struct UndoCase {
    const char* name;
    std::function<void()> build;
};

// Several groups of each kind in one sublayer, other D codes between them: D21 and D22 join D20.
void joined_groups() {
    for (int i = 0; i < 3; ++i) {
        pad_at(0, 1, 1, 21, 100 * i, 0);
        pad_at(0, 1, 1, 10, 100 * i, 100);
        pad_at(0, 1, 1, 20, 100 * i, 200);
        trace_at(0, 1, 1, 22, END_PTS{{0, 300 * i}, {900, 300 * i}});
        pad_at(0, 1, 1, 22, 100 * i, 400);
        trace_at(0, 1, 1, 20, END_PTS{{5, 300 * i}, {905, 300 * i}});
        pad_at(0, 1, 1, 24, 100 * i, 500);
        pad_at(0, 1, 1, 23, 100 * i, 600);
    }
}

// No group of the kept D code where the merged ones are: the first takes D20 whole, the next
// joins it; on layer 3 the squares do the same.
void groups_taking_the_kept_dcode() {
    pad_at(0, 1, 1, 20, 0, 0);
    pad_at(0, 2, 1, 11, 0, 0);
    pad_at(0, 2, 1, 22, 50, 0);
    pad_at(0, 2, 1, 21, 0, 50);
    pad_at(0, 2, 1, 21, 50, 50);
    trace_at(0, 2, 1, 21, END_PTS{{0, 0}, {70, 70}});
    pad_at(0, 3, 1, 24, 0, 0);
    pad_at(0, 4, 1, 23, 0, 0);
}

// The same D codes in several sublayers of one layer and in the selected table.
void sublayers_and_both_tables() {
    for (int sub = 1; sub <= 3; ++sub) {
        pad_at(0, 1, sub, 21, sub, 0);
        pad_at(0, 1, sub, 20, sub, 10);
        pad_at(1, 1, sub, 22, sub, 20);
        pad_at(1, 1, sub, 21, sub, 30);
    }
    pad_at(1, 5, 1, 22, 0, 0);
}

// A step-and-repeat block holding the merged D codes beside loose pads of them.
void stepped_and_repeated() {
    pad_at(0, 1, 1, 21, 0, 0);
    SR_BLOCK* sr = create_sr_block(find_sublayer_at(EL_PLACE{0, 1, 1}), 3, 2, 1000, 1000, 7);
    pad_in(sr, 21, 10, 10);
    pad_in(sr, 20, 20, 20);
    pad_in(sr, 22, 30, 30);
    pad_at(0, 1, 1, 20, 40, 40);
    pad_at(0, 1, 1, 22, 50, 50);
}

// A text block on a merged D code (it stays, with a warning), polygons and arcs among the pads.
void text_and_polygons() {
    pad_at(0, 1, 1, 21, 0, 0);
    polygon_at(1, lRECT(0, 0, 400, 300));
    text_block_at(22, "merged");
    arc_at(1, 22, lPOINT(500, 500), 100);
    pad_at(0, 1, 1, 20, 100, 0);
    arc_at(1, 20, lPOINT(900, 500), 100);
    polygon_at(1, lRECT(1000, 0, 1400, 300));
    pad_at(0, 1, 1, 22, 200, 0);
}

// Many D codes of few shapes in one sublayer, in an order of their own.
void many_in_one_sublayer() {
    for (int i = 0; i < 300; ++i) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = 2000 + 10 * (i % 30);
        define_dcode(a, 100 + i);
    }
    for (int i = 0; i < 300; ++i) {
        const int n = 100 + (i * 77) % 300;
        pad_at(0, 1, 1, n, i, n);
        if (i % 4 == 0)
            trace_at(0, 1, 1, n, END_PTS{{i, 0}, {i, n}});
    }
}

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name;
}

class UniqueShapesUndoCases : public UniqueShapesUndo,
                              public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UniqueShapesUndoCases, UndoGivesBackTheJobAndRedoTheMergedOne) {
    GetParam().build();
    clear_undo();
    const std::vector<uint8_t> before = job_image_bytes();
    const auto table_before = table_image();
    const auto elements_before = job_signature();
    const int merged = merge_similar_dcodes(0, 3);
    ASSERT_GT(merged, 0);
    expect_layer_counts_match_recount();
    const std::vector<uint8_t> after = job_image_bytes();
    const auto table_after = table_image();
    ASSERT_NE(after, before);

    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_image_bytes(), before);
    EXPECT_EQ(table_image(), table_before);
    EXPECT_EQ(job_signature(), elements_before);
    expect_layer_counts_match_recount();
    EXPECT_FALSE(undo_available());

    // Again: the same merge, and Undo once more.
    EXPECT_EQ(merge_similar_dcodes(0, 3), merged);
    EXPECT_EQ(job_image_bytes(), after);
    EXPECT_EQ(table_image(), table_after);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_image_bytes(), before);
    EXPECT_EQ(table_image(), table_before);
}

const UndoCase k_undo_cases[] = {
    {"JoinedGroups", joined_groups},
    {"GroupsTakingTheKeptDcode", groups_taking_the_kept_dcode},
    {"SublayersAndBothTables", sublayers_and_both_tables},
    {"SteppedAndRepeated", stepped_and_repeated},
    {"TextAndPolygons", text_and_polygons},
    {"ManyInOneSublayer", many_in_one_sublayer},
};
INSTANTIATE_TEST_SUITE_P(Jobs, UniqueShapesUndoCases, ::testing::ValuesIn(k_undo_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The user selects part of the merged job before Undo: the elements are no longer where the
// merge left them, and Undo still gives each its D code back.
TEST_F(UniqueShapesUndo, UndoFindsElementsTheSelectionMovedSince) {
    joined_groups();
    groups_taking_the_kept_dcode();
    clear_undo();
    const auto elements_before = job_signature();
    const auto table_before = table_image();
    ASSERT_GT(merge_similar_dcodes(0, 3), 0);
    ASSERT_GT(select_all(true), 0);
    ASSERT_GT(deselect_layer(2), 0);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), elements_before);
    EXPECT_EQ(table_image(), table_before);
    expect_layer_counts_match_recount();
}

// Two D codes transcoded into a range one after the other: each walk of the sublayer is taken
// back in its own order.
TEST_F(UniqueShapesUndo, TranscodeIntoARangeIsUndoneExactly) {
    joined_groups();
    clear_undo();
    const std::vector<uint8_t> before = job_image_bytes();
    const auto table_before = table_image();
    TRANSCODE_TO_RANGE_PARAMS p;
    p.range = DC_RANGE(300, 310);
    DCODES_LIST list;
    list.from_numbers({21, 20, 22});
    ASSERT_EQ(transcode_dcodes_to_range(list, p, nullptr), 3);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_image_bytes(), before);
    EXPECT_EQ(table_image(), table_before);
}

// The fingerprint tells apart what a saved copy would: place, net word and properties.
TEST_F(UniqueShapesUndo, FingerprintsFollowTheElementsContents) {
    PAD_ITEM a, b;
    a.pos = b.pos = lPOINT(10, 20);
    EXPECT_EQ(undo_item_fingerprint(KIND_PAD, &a), undo_item_fingerprint(KIND_PAD, &b));
    b.net = 64;
    EXPECT_NE(undo_item_fingerprint(KIND_PAD, &a), undo_item_fingerprint(KIND_PAD, &b));
    b.net = a.net;
    b.pos = lPOINT(20, 10);
    EXPECT_NE(undo_item_fingerprint(KIND_PAD, &a), undo_item_fingerprint(KIND_PAD, &b));
    TRACE_ITEM t, u;
    t.seg = END_PTS{{0, 0}, {5, 5}};
    u.seg = END_PTS{{5, 5}, {0, 0}};
    EXPECT_NE(undo_item_fingerprint(KIND_TRACE, &t), undo_item_fingerprint(KIND_TRACE, &u));
}

} // namespace
