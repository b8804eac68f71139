// Select > Special by sizes, lengths and polarity: the boundaries of each test (a larger extent
// must exceed the value, a smaller one be below it, ranges include both ends) and the selection
// through the filters.
#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "view/selection_aperture_env.h"
#include "view/selection_engine.h"
#include "view/selections_by_size.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SpecialSelectionTest : public SelectionApertureEnv {
protected:
    // Returns the aperture slot, not the D code number; the pad and trace helpers take the slot.
    static int rectangle(int number, int32_t x, int32_t y) {
        return dcode(number, k_shape_rectangle, x, y);
    }
};

struct SizeCase {
    const char* name;
    SPECIAL_SELECTION which;
    int kind;
    int32_t x, y;
    // Tests with a single limit read it from low and leave high at 0; only the range test needs
    // both.
    int32_t low, high;
    bool selected;
};
class SizeBoundaryTest : public SpecialSelectionTest,
                         public ::testing::WithParamInterface<SizeCase> {};

// Each case is checked twice, first by the acceptance test on one element and then by the whole
// selection run. The store holds just that element, so the run returns 1 or 0.
TEST_P(SizeBoundaryTest, Boundary) {
    const SizeCase& c = GetParam();
    const int slot = rectangle(10, c.x, c.y);
    if (c.kind == KIND_PAD)
        pad(0, 1, 1, slot, 0, 0);
    else
        trace(0, 1, 1, slot, END_PTS{{0, 0}, {100, 0}});
    // The cursor is not set here, so this relies on the helper above having left it on the element
    // just added.
    EXPECT_EQ(special_selection_accepts(c.which, g_walk_cursor, c.low, c.high), c.selected);
    EXPECT_EQ(select_special(c.which, c.low, c.high), c.selected ? 1 : 0);
}

using S = SPECIAL_SELECTION;
// One extent is enough for a pad to match: 10 by 41 is over 40 through its 41, 9 by 50 is below 10
// through its 9, and 20 by 30 lies in the range 20 to 20 through its 20. The trace is 100 long, so
// a limit of 101 selects it and 100 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeBoundaryTest,
    ::testing::Values(
        SizeCase{"LargePad10By41Over40", S::large_pads, KIND_PAD, 10, 41, 40, 0, true},
        SizeCase{"LargePad40By40NotOver40", S::large_pads, KIND_PAD, 40, 40, 40, 0, false},
        SizeCase{"SmallPadBelow", S::small_pads, KIND_PAD, 9, 50, 10, 0, true},
        SizeCase{"SmallPadEqualIsNotBelow", S::small_pads, KIND_PAD, 10, 50, 10, 0, false},
        SizeCase{"RangeLowEqualsHigh", S::pads_in_range, KIND_PAD, 20, 30, 20, 20, true},
        SizeCase{"RangeAboveHigh", S::pads_in_range, KIND_PAD, 21, 30, 10, 20, false},
        SizeCase{"WideTrace", S::wide_traces, KIND_TRACE, 12, 12, 11, 0, true},
        SizeCase{"WideIgnoresPads", S::wide_traces, KIND_PAD, 12, 12, 11, 0, false},
        SizeCase{"NarrowTrace", S::narrow_traces, KIND_TRACE, 12, 12, 13, 0, true},
        SizeCase{"ShortTraceBelow", S::short_traces, KIND_TRACE, 5, 5, 101, 0, true},
        SizeCase{"ShortTraceEqualIsNot", S::short_traces, KIND_TRACE, 5, 5, 100, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The pads have no aperture, which does not matter because this test goes by the sublayer: the two
// on sublayer 2 are selected, the one on sublayer 1 is not.
TEST_F(SpecialSelectionTest, ScratchSelectsTheClearSublayersOnly) {
    pad(0, 1, 1, NO_SLOT, 0, 0);
    pad(0, 1, 2, NO_SLOT, 10, 0);
    pad(0, 1, 2, NO_SLOT, 20, 0);
    EXPECT_EQ(select_special(S::scratch, 0, 0), 2);
    EXPECT_EQ(count_selected_elements(), 2);
}

TEST_F(SpecialSelectionTest, EverythingIsDeselectedFirstAndTheFilterApplies) {
    const int big = rectangle(10, 50, 50), small = rectangle(11, 5, 5);
    pad(0, 1, 1, big, 0, 0);
    pad(0, 2, 1, big, 0, 0);
    pad(0, 1, 1, small, 0, 0);
    // All three pads start selected, so any that the special selection fails to deselect shows up
    // in the last count.
    ASSERT_EQ(select_global(0), 3);
    // With the scope narrowed to layer 2, only one of the two big pads can be chosen, although
    // both exceed 40.
    g_selection_state.set_layer_scope(false);
    g_selection_state.layer = 2;
    EXPECT_EQ(select_special(S::large_pads, 40, 0), 1);
    // The scope is widened again before counting, so a pad still selected on layer 1 cannot stay
    // hidden behind the layer limit.
    g_selection_state.set_layer_scope(true);
    EXPECT_EQ(count_selected_elements(), 1);
}

} // namespace
