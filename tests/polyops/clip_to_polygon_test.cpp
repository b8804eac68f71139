// Clip to polygon: the three refusals before anything is copied, a margin that splits a
// dumbbell at its neck, pads inside and outside with either side kept, a trace along the
// boundary copied whole, a trace cut into polygon pieces at the margin line, and the count of
// selected copies; on gerbv's ekf2 l1.grb the copies inside and outside unite to the layer's
// area.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/clip_to_polygon.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/merged_layer_area.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Layer walk callback: the context is an int array indexed by element kind, and the element comes
// from the global cursor, not from an argument. There is no bounds check, so the array must have a
// counter for each kind the walk can meet.
bool count_item(void* context) {
    auto* c = static_cast<int*>(context);
    ++c[g_walk_cursor.kind()];
    return true;
}

// Elements per kind of a layer in one table.
std::vector<int> kinds(int table, int layer) {
    std::vector<int> n(8, 0);
    layer_walk_items(ELEMENT_TABLES[table].layers[layer], count_item, n.data());
    return n;
}

class ClipToPolygon : public NcImportEnv {
protected:
    // The base set-up runs first; the D code is then defined and its slot kept in round_, which
    // pad() and trace() pass to add_region.
    void SetUp() override {
        NcImportEnv::SetUp();
        round_ = define_test_dcode(10, k_shape_circle, 100, 0);
    }
    // Puts the group into table 0, the unselected elements. add_polygon_item takes no place, so
    // the add_region call just before it decides where the polygon lands. The group is not deleted
    // here; callers pass one fresh from new.
    void polygon(int layer, lPOLYGROUP* g) {
        g->orient(true);
        EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(g);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    void square(int layer, lRECT r, const lRECT* hole = nullptr) {
        auto* g = new lPOLYGROUP(lPOLY(r));
        if (hole)
            g->add_hole(new lPOLY(*hole));
        polygon(layer, g);
    }
    void pad(int layer, lPOINT p) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, round_);
        add_pad_item(p);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    void trace(int layer, END_PTS s) {
        EL_PLACE{0, layer, 1}.add_region(KIND_TRACE, round_);
        add_trace_item(s);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    // The clip's error text, or "" when it ran.
    std::string error_of(int32_t margin) {
        // Layer 9 holds the outline, layer 5 the input and layer 10 receives the copies. A call
        // that succeeds returns "" and leaves its copies in layer 10. Only KRV_EXCEPTION is turned
        // into text; another exception type would escape to the test.
        try {
            clip_to_polygon(true, margin, 9, 5, 10, 10);
        } catch (const KRV_EXCEPTION& e) {
            return e.message().GetString();
        }
        return "";
    }
    EngineGuard engine;
    int round_ = 0;
};

TEST_F(ClipToPolygon, RefusalsCopyNothing) {
    // With a pad in layer 5, the first refusal can't be put down to empty input.
    pad(5, {0, 0});
    EXPECT_EQ(error_of(0), "No polygons in layer 9");
    const lRECT hole(4000, 4000, 6000, 6000);
    square(9, lRECT(0, 0, 10000, 10000), &hole);
    EXPECT_EQ(error_of(0), "No holes allowed in polygon");
    // Removes the holed square, so that the margin is tested against an outline without holes.
    clear_database(true, true);
    pad(5, {0, 0});
    square(9, lRECT(0, 0, 10000, 10000));
    // A margin of 6000 from both sides needs 12000, more than the square's 10000, so nothing of it
    // would remain.
    EXPECT_EQ(error_of(6000), "Margin too large - breaks polygon");
    // Copies can land in either table, so both must be empty.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[10].count_elements(), 0);
    EXPECT_EQ(ELEMENT_TABLES[1].layers[10].count_elements(), 0);
}

TEST_F(ClipToPolygon, MarginSplittingADumbbellAtItsNeckIsRefused) {
    // Two 10000 squares joined by a neck 1000 wide: a margin of 600 cuts the neck.
    auto* g = new lPOLYGROUP;
    {
        lPOLYGROUP_CHAIN parts;
        parts.push_front(new lPOLYGROUP(lPOLY(lRECT(0, 0, 10000, 10000))));
        parts.push_front(new lPOLYGROUP(lPOLY(lRECT(20000, 0, 30000, 10000))));
        // The neck overlaps each square by 1000 (x 9000 to 10000 and 20000 to 21000), so the union
        // is one group and not three touching ones.
        parts.push_front(new lPOLYGROUP(lPOLY(lRECT(9000, 4500, 21000, 5500))));
        lPOLYGROUP* united = combine_groups(parts.head, nullptr, SET_CLEAN_OUTLINE);
        ASSERT_NE(united, nullptr);
        ASSERT_EQ(united->next, nullptr) << "the dumbbell is one group";
        // g gets its own copy, so it does not depend on united, which is handed to a chain local
        // to this block.
        g->assign_copy(*united);
        lPOLYGROUP_CHAIN drop(united);
    }
    polygon(9, g);
    pad(5, {5000, 5000});
    EXPECT_EQ(error_of(600), "Margin too large - breaks polygon");
    // 100 from each side leaves 800 of the 1000 wide neck, so the same outline is accepted after
    // the refusal.
    EXPECT_EQ(error_of(100), "");
}

TEST_F(ClipToPolygon, PadsGoToTheirSideAndTheCountIsTheSelectedCopies) {
    square(9, lRECT(0, 0, 10000, 10000));
    pad(5, {5000, 5000});
    pad(5, {20000, 5000});
    pad(5, {25000, 5000});
    // Copies on the requested side go to table 0, the others to table 1 as selected. One pad is
    // inside and two are outside, so the result is 2.
    EXPECT_EQ(clip_to_polygon(true, 0, 9, 5, 10, 10), 2);
    EXPECT_EQ(kinds(0, 10)[KIND_PAD], 1);
    EXPECT_EQ(kinds(1, 10)[KIND_PAD], 2);
    EXPECT_EQ(kinds(0, 5)[KIND_PAD] + kinds(1, 5)[KIND_PAD], 3) << "the input stays";
    clear_database(true, true);
    square(9, lRECT(0, 0, 10000, 10000));
    pad(5, {5000, 5000});
    // With the outside requested, the inside pad becomes the selected copy.
    EXPECT_EQ(clip_to_polygon(false, 0, 9, 5, 10, 10), 1);
    EXPECT_EQ(kinds(1, 10)[KIND_PAD], 1);
}

TEST_F(ClipToPolygon, TraceAlongTheBoundaryIsCopiedWholeAndACrossingOneIsCut) {
    square(9, lRECT(0, 0, 10000, 10000));
    trace(5, END_PTS(2000, 0, 8000, 0));
    // Crosses the square's right edge at x = 10000, unlike the first trace, whose centre line runs
    // on the bottom edge.
    trace(5, END_PTS(5000, 5000, 15000, 5000));
    clip_to_polygon(true, 100, 9, 5, 10, 10);
    const auto kept = kinds(0, 10), selected = kinds(1, 10);
    // The sum accepts the whole trace on either side; it must just be copied once.
    EXPECT_EQ(kept[KIND_TRACE] + selected[KIND_TRACE], 1) << "the boundary trace, whole";
    EXPECT_EQ(kept[KIND_POLYGON], 1) << "the inside piece";
    EXPECT_EQ(selected[KIND_POLYGON], 1) << "the outside piece";
}

TEST_F(ClipToPolygon, RealLayerCopiesUniteToTheLayersArea) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/ekf2/l1.grb", 5));
    const lRECT e = ELEMENT_TABLES[0].layers[5].extent(false, false, true);
    const int64_t w = e.width(), h = e.height();
    // A diamond over the layer's middle.
    const lPOINT c(int32_t(e.xmin + w / 2), int32_t(e.ymin + h / 2));
    // Reaching a third of the extent each way from the centre, the diamond stays within the layer
    // and leaves room outside it.
    const int32_t rx = int32_t(w / 3), ry = int32_t(h / 3);
    lPOLY diamond;
    lPOLY_COLLECTOR collector;
    collector.start();
    collector.add_point(c.x, c.y - ry);
    collector.add_point(c.x + rx, c.y);
    collector.add_point(c.x, c.y + ry);
    collector.add_point(c.x - rx, c.y);
    collector.make_polygon(diamond);
    polygon(9, new lPOLYGROUP(diamond));
    // The last argument is not a layer number, although the other tests pass 10 for both.
    const int selected = clip_to_polygon(true, 0, 9, 5, 10, RESOLUTION / 10);
    EXPECT_GT(selected, 0);
    EXPECT_EQ(kinds(1, 10)[KIND_PAD] + kinds(1, 10)[KIND_TRACE] + kinds(1, 10)[KIND_POLYGON],
              selected);
    // The whole layers, unselected, as area.
    select_all(false);
    EXPECT_GT(kinds(0, 10)[KIND_POLYGON] + kinds(1, 10)[KIND_POLYGON], 0) << "nothing was cut";
    // Measured after the deselection, so layer 10's inside and outside copies are together in
    // table 0.
    const double input = merged_layer_area(5), copies = merged_layer_area(10);
    // A zero area would make the tolerance zero too, and two empty layers would then compare as
    // equal.
    ASSERT_GT(input, 0);
    // The tolerance is relative: for an area of 1,000,000 the copies may differ by 100.
    EXPECT_NEAR(copies, input, input * 1e-4);
}

} // namespace
