// Align: the reference point of each mode, mode 3 (left) moving pads of different sizes so that
// their outlines' left edges meet the picked pad's while y stays, an element already in place
// not counted, error 31 without a pick, and the selected pads of a real solder-mask layer
// aligned to one of them.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/selection_align.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One align mode and the point expected from it for the single box that the test uses.
struct REFERENCE_CASE {
    const char* name;
    uint8_t mode;
    lPOINT expected;
};

class AlignReference : public ::testing::TestWithParam<REFERENCE_CASE> {};

// The axis a mode does not use is 0 in each result, so subtracting two reference points gives a
// move along one axis only. EXPECT_EQ does not leave the test on failure, so the saved mode is put
// back either way.
TEST_P(AlignReference, OneAxisOnly) {
    const uint8_t saved = g_align_mode;
    g_align_mode = GetParam().mode;
    EXPECT_EQ(align_reference(lRECT(-10, 20, 31, 41)), GetParam().expected);
    g_align_mode = saved;
}

// The box has odd coordinate sums to fix the rounding of centres: (20 + 41) / 2 gives 30 and (-10
// + 31) / 2 gives 10. Mode 9 shows that a value above 5 acts as Right.
INSTANTIATE_TEST_SUITE_P(Cases, AlignReference,
                         ::testing::Values(REFERENCE_CASE{"Top", 0, {0, 41}},
                                           REFERENCE_CASE{"VerticalCentre", 1, {0, 30}},
                                           REFERENCE_CASE{"Bottom", 2, {0, 20}},
                                           REFERENCE_CASE{"Left", 3, {-10, 0}},
                                           REFERENCE_CASE{"HorizontalCentre", 4, {10, 0}},
                                           REFERENCE_CASE{"Right", 5, {31, 0}},
                                           REFERENCE_CASE{"AboveRight", 9, {31, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

class SelectionAlign : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        small_ = define_test_dcode(10, k_shape_square, 1000, 0);
        large_ = define_test_dcode(11, k_shape_square, 3000, 0);
        // Left is the mode for these tests unless one sets its own; TearDown puts 0 back because
        // the mode is global.
        g_align_mode = 3;
    }
    void TearDown() override {
        g_align_mode = 0;
        clear_undo();
        NcImportEnv::TearDown();
    }
    // Puts a pad straight into table 1, the selection, on layer 1. The result is a copy of the
    // global cursor, which the insertion leaves on the new pad, so a test can use it as the picked
    // element after adding more.
    DBP pad(int slot, lPOINT p) {
        EL_PLACE{1, 1, 1}.add_region(KIND_PAD, slot);
        add_pad_item(p);
        ELEMENT_TABLES[1].raise_highest(1);
        return g_walk_cursor;
    }
    EngineGuard engine;
    int small_ = 0, large_ = 0;
};

// Callback for layer_walk_items, with the output vector as its context. It copies the cursor
// because the walk moves the global one on, and returns true to keep the walk going past items of
// other kinds.
bool collect_pad(void* context) {
    if (g_walk_cursor.kind() == KIND_PAD)
        static_cast<std::vector<DBP>*>(context)->push_back(g_walk_cursor);
    return true;
}

// Copies the segment itself rather than the cursor, so the tests can compare coordinates directly.
bool collect_trace(void* context) {
    if (g_walk_cursor.kind() == KIND_TRACE)
        static_cast<std::vector<END_PTS>*>(context)->push_back(
            static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg);
    return true;
}

std::vector<DBP> pads(int table, int layer) {
    std::vector<DBP> out;
    layer_walk_items(ELEMENT_TABLES[table].layers[layer], collect_pad, &out);
    return out;
}

TEST_F(SelectionAlign, LeftEdgesMeetAndYStays) {
    const DBP picked = pad(large_, {0, 0}); // left edge at -1500
    // The left edge is at 5000 - 500 = 4500 and must reach -1500, a move of -6000 that puts the
    // centre at x -1000.
    pad(small_, {5000, 700});
    pad(small_, {-1000, 900}); // already in place: left edge -1500
    ASSERT_TRUE(align_selection_to(picked));
    // Neither the picked pad nor the one already in place is counted.
    EXPECT_EQ(std::string(g_status_text.GetString()), "One element aligned");
    std::vector<lPOINT> positions;
    for (const DBP& p : pads(1, 1))
        positions.push_back(static_cast<PAD_ITEM*>(p.item)->pos);
    // Sorting keeps the comparison independent of the order in which the walk meets the pads.
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (std::vector<lPOINT>{{-1000, 700}, {-1000, 900}, {0, 0}}));
}

TEST_F(SelectionAlign, TracesAreAlignedByTheirStrokedOutlines) {
    const int round = define_test_dcode(12, k_shape_circle, 1000, 0);
    EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, round);
    add_trace_item(END_PTS{lPOINT(0, 0), lPOINT(4000, 0)}); // left edge at -500
    const DBP picked = g_walk_cursor;
    EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, round);
    // The 1000 wide aperture reaches 500 beyond the end point, so the left edge is at 2500.
    // Meeting -500 takes a move of -3000, which brings the ends to x 0 and 3000.
    add_trace_item(END_PTS{lPOINT(3000, 2000), lPOINT(6000, 5000)});
    ELEMENT_TABLES[1].raise_highest(1);
    const lRECT box = align_outline_box(picked);
    ASSERT_FALSE(box.is_inverted());
    EXPECT_NEAR(box.xmin, -500, 1);
    EXPECT_NEAR(box.xmax, 4500, 1);
    ASSERT_TRUE(align_selection_to(picked));
    EXPECT_EQ(std::string(g_status_text.GetString()), "One element aligned");
    std::vector<END_PTS> segments;
    layer_walk_items(ELEMENT_TABLES[1].layers[1], collect_trace, &segments);
    ASSERT_EQ(segments.size(), 2u);
    // Left alignment leaves y alone, so y 2000 still identifies the trace that moved.
    const END_PTS& seg = segments[0].p1.y == 2000 ? segments[0] : segments[1];
    EXPECT_NEAR(seg.p1.x, 0, 1);
    EXPECT_EQ(seg.p1.y, 2000);
    EXPECT_NEAR(seg.p2.x, 3000, 1);
}

// A trace of an aperture with no area (a zero-width outline) is aligned by its own line, as a
// picked element and as a selected one.
TEST_F(SelectionAlign, ZeroWidthTracesAreAlignedByTheirLines) {
    const int zero = define_test_dcode(13, k_shape_circle, 0, 0);
    EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, zero);
    add_trace_item(END_PTS{lPOINT(100, 0), lPOINT(4000, 0)});
    const DBP picked = g_walk_cursor;
    EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, zero);
    add_trace_item(END_PTS{lPOINT(3000, 2000), lPOINT(6000, 5000)});
    ELEMENT_TABLES[1].raise_highest(1);
    const lRECT box = align_outline_box(picked);
    ASSERT_FALSE(box.is_inverted());
    EXPECT_EQ(box, lRECT(100, 0, 4000, 0));
    ASSERT_TRUE(align_selection_to(picked));
    EXPECT_EQ(std::string(g_status_text.GetString()), "One element aligned");
    std::vector<END_PTS> segments;
    layer_walk_items(ELEMENT_TABLES[1].layers[1], collect_trace, &segments);
    ASSERT_EQ(segments.size(), 2u);
    const END_PTS& seg = segments[0].p1.y == 2000 ? segments[0] : segments[1];
    // The move is 100 - 3000 = -2900, applied to both ends: 6000 becomes 3100.
    EXPECT_EQ(seg, END_PTS(lPOINT(100, 2000), lPOINT(3100, 5000)));
}

TEST_F(SelectionAlign, NothingPickedIsError31) {
    EXPECT_FALSE(align_selection_to_picked());
    EXPECT_EQ(g_last_error_code, 31);
}

TEST_F(SelectionAlign, RealPadsMeetThePickedPadsEdge) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.smt", 1));
    ASSERT_GT(select_all(true), 20);
    const std::vector<DBP> selected = pads(1, 1);
    ASSERT_GT(selected.size(), 20u);
    // Top moves the pads in y, the other two in x. The modes run one after another on the same
    // pads, each starting from the result of the one before.
    for (uint8_t mode : {uint8_t(0), uint8_t(3), uint8_t(4)}) {
        g_align_mode = mode;
        // The pads are collected afresh for each mode and again after aligning, so that no cursor
        // from before an alignment is used. The index from the first collection stays valid as
        // long as the number of pads does not change.
        const DBP picked = pads(1, 1)[selected.size() / 2];
        const lPOINT target = align_reference(align_outline_box(picked));
        ASSERT_TRUE(align_selection_to(picked));
        for (const DBP& p : pads(1, 1)) {
            const lPOINT at = align_reference(align_outline_box(p));
            // One unit is allowed because a centre is halved to a whole number; the unused axis
            // adds nothing, being 0 in both points.
            EXPECT_LE(std::abs(at.x - target.x) + std::abs(at.y - target.y), 1)
                << "mode " << int(mode);
        }
    }
}

} // namespace
