/*
 * Exercises the element database: tables hold layers, layers hold numbered sublayers, and
 * sublayers hold regions that group items of one kind and D-code slot or nest further regions as
 * blocks. The tests build content with small helpers such as pad and sr_block, change it, and
 * check the values that must follow: boxes, element counts per layer and the highest layer in use.
 * Much of this is global state, including the display mask, the step-and-repeat stack and the
 * current insertion target, so the order of calls inside a test matters.
 */
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "database/layer_operations.h"
#include "support/database_test_env.h"
#include "support/layer_states_scope.h"

#include <gtest/gtest.h>

#include <limits>

#include <vector>

namespace {

class ElementTables : public DatabaseTestEnv {
protected:
    static void make_sublayers(LAYER_DATA& l, std::vector<int> nums) {
        for (int n : nums)
            l.get_sublayer(n);
    }
};

TEST_F(ElementTables, GetSublayerCreatesByCode) {
    // A positive code finds that sublayer or inserts it in number order. Code 0 takes the last
    // one, or makes 1 on an empty layer. Codes -1 and -2 ask for an odd or an even sublayer on
    // top: the last one if its parity fits, else a new one. With {1, 2}, -1 therefore makes 3
    // while -2 returns 2.
    struct CASE {
        std::vector<int> existing;
        int code;
        int expected_number;
        std::vector<int> after;
    } cases[] = {
        {{}, 0, 1, {1}},
        {{}, -2, 2, {2}},
        {{}, -1, 1, {1}},
        {{1, 2}, -1, 3, {1, 2, 3}},
        {{1, 2}, -2, 2, {1, 2}},
        {{1, 3, 5}, 4, 4, {1, 3, 4, 5}},
        {{1, 3, 5}, 3, 3, {1, 3, 5}},
        {{2}, 0, 2, {2}},
    };
    for (const CASE& c : cases) {
        LAYER_DATA& l = layer(0, 7);
        l.clear();
        make_sublayers(l, c.existing);
        SUBLAYER* s = l.get_sublayer(c.code);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->number, c.expected_number) << "code " << c.code;
        EXPECT_EQ(numbers(l), c.after) << "code " << c.code;
        EXPECT_EQ(l.count, static_cast<int>(c.after.size()));
        EXPECT_EQ(l.tail->number, c.after.back());
        l.clear();
    }
}

TEST_F(ElementTables, FindSublayerAtNeverCreates) {
    make_sublayers(layer(0, 4), {1, 3, 5});
    EXPECT_EQ(find_sublayer_at(EL_PLACE{0, 4, 4}), nullptr);
    EXPECT_EQ(find_sublayer_at(EL_PLACE{0, 4, 3})->number, 3);
    EXPECT_EQ(find_sublayer_at(EL_PLACE{0, 4, -1})->number, 5);
    // Sublayer 5 is last and odd, so -1 finds it while -2 would need a new even one and gives
    // null.
    EXPECT_EQ(find_sublayer_at(EL_PLACE{0, 4, -2}), nullptr);
    EXPECT_EQ(numbers(layer(0, 4)), (std::vector<int>{1, 3, 5}));
    // With no even sublayer there is no number to give, and the code -2 itself comes back, which
    // still asks for an even one later.
    EXPECT_EQ(layer(0, 4).last_sublayer_number(true), -2);
    EXPECT_EQ(layer(0, 4).last_sublayer_number(false), 5);
    layer(0, 4).clear();
}

TEST_F(ElementTables, FindEmptyLayerRun) {
    EXPECT_EQ(ELEMENT_TABLES[0].find_empty_layer_run(1), 1);
    pad(0, 3, 0, 10, 0, 0);
    pad(1, 5, 0, 10, 0, 0);
    // Layers 1 and 2 are empty too, yet the answer is 6, just past layer 5 of table 1: the gap
    // below the layers in use is not taken. Once layer 7 is used, 6 is too short a run for two and
    // the answer moves to 8.
    EXPECT_EQ(ELEMENT_TABLES[0].find_empty_layer_run(2), 6);
    // A layer in use in a pending table breaks a run.
    pad(2, 7, 0, 10, 0, 0);
    EXPECT_EQ(ELEMENT_TABLES[0].find_empty_layer_run(2), 8);
    clear_database(true, true);
    for (int l = 1; l <= 254; ++l)
        pad(0, l, 0, 10, 0, 0);
    EXPECT_EQ(ELEMENT_TABLES[0].find_empty_layer_run(1), 0); // never 255
}

TEST_F(ElementTables, TableShownFollowsDisplayBits) {
    ELEMENT_DISPLAY_MASK = DISPLAY_UNSELECTED;
    // DISPLAY_UNSELECTED shows tables 0 and 2 and leaves 1 and 3 hidden, so a pending table
    // follows the same bit as its main table.
    EXPECT_TRUE(is_table_shown(0));
    EXPECT_TRUE(is_table_shown(2));
    EXPECT_FALSE(is_table_shown(1));
    EXPECT_FALSE(is_table_shown(3));
    ELEMENT_DISPLAY_MASK = DISPLAY_SELECTED;
    EXPECT_FALSE(is_table_shown(2));
    EXPECT_TRUE(is_table_shown(3));
}

// Blocks read from files may nest copy counts whose product passes any integer: the weight
// saturates at the counter range.
TEST_F(ElementTables, CopyWeightsOfHugeNestedBlocksSaturate) {
    SUBLAYER* s = layer(1, 9).get_sublayer(0);
    SR_BLOCK* a = sr_block(s, 50000, 50000, 10, 10);
    SR_BLOCK* b = sr_block(a, 50000, 50000, 10, 10);
    // One 50000 x 50000 block gives 2.5e9, already past the 32-bit limit of 2147483647. Two give
    // 6.25e18, which 64 bits still hold, and this third level passes those as well, so the product
    // has to be capped on the way and not just at the end.
    SR_BLOCK* c = sr_block(b, 89600, 89600, 10, 10);
    EXPECT_EQ(pad_in(a, 10, 1, 1)->copy_weight(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(pad_in(c, 10, 1, 1)->copy_weight(), std::numeric_limits<int32_t>::max());
    SR_BLOCK* small = sr_block(s, 3, 1000, 10, 10);
    EXPECT_EQ(pad_in(small, 10, 1, 1)->copy_weight(), 3000);
}

TEST_F(ElementTables, NestedRegionClimbsToOutermostLayer) {
    SUBLAYER* s = layer(1, 9).get_sublayer(0);
    SR_BLOCK* outer = sr_block(s, 2, 1, 10, 0);
    SR_BLOCK* inner = sr_block(outer, 1, 3, 0, 10);
    REGION* r = pad_in(inner, 10, 1, 1);
    EXPECT_EQ(region_layer(r), 9);
    EXPECT_EQ(region_table_id(r), 1);
    EXPECT_EQ(r->sublayer(), s);
    // The weight multiplies the copies of each enclosing block: 2 x 1 outside times 1 x 3 inside
    // is 6.
    EXPECT_EQ(r->copy_weight(), 6);
    EXPECT_EQ(r->enclosing_block(), inner);
    EXPECT_EQ(r->outermost_block(), outer);
    EXPECT_TRUE(s->first->is_sr_block(0));
    EXPECT_FALSE(s->first->is_sr_block(5));
    EXPECT_FALSE(r->is_top_level());
    // The place names the sublayer of the outermost block. It is 1 because code 0 on the empty
    // layer made sublayer 1.
    EXPECT_EQ(EL_PLACE::of_region(r), (EL_PLACE{1, 9, 1}));
}

TEST_F(ElementTables, InsertionGroupsByKindAndSlot) {
    REGION* a = pad(0, 5, 0, 10, 1, 1);
    REGION* b = pad(0, 5, 0, 10, 2, 2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->item_count(), 2);
    // The second pad is first in the list.
    EXPECT_EQ(static_cast<PAD_ITEM*>(a->first_item())->pos, lPOINT(2, 2));
    REGION* c = pad(0, 5, 0, 11, 3, 3);
    EXPECT_NE(c, a);
    EXPECT_EQ(layer(0, 5).head->first, c); // newest group first
    // A region's box spans the pad positions alone; the size of the aperture is not in it.
    EXPECT_EQ(a->box, lRECT(1, 1, 2, 2));
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 5);
    EXPECT_EQ(g_layer_element_counts[5].n[KIND_PAD], 3);
}

TEST_F(ElementTables, DegenerateTraceIsRefused) {
    // The region has to exist first, since items go into the current region. A refused trace
    // leaves that region empty, and deleting it also takes away the sublayer made for it and
    // lowers the highest layer to 0.
    EL_PLACE{0, 2, 0}.add_region(KIND_TRACE, 10);
    EXPECT_FALSE(add_trace_item(END_PTS(1, 1, 1, 1)));
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_TRACE], 0);
    EXPECT_TRUE(delete_current_region());
    EXPECT_EQ(layer(0, 2).count, 0);
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
}

TEST_F(ElementTables, SublayerResolutionOverSelectedAndUnselected) {
    make_sublayers(layer(0, 5), {1, 2});
    make_sublayers(layer(1, 5), {3});
    // Tables 0 and 1 are looked at together: the last sublayer is 2 in one and 3 in the other, so
    // the top is 3. That is odd, so -1 resolves to 3 and -2 to the next even number, 4.
    EXPECT_EQ(resolve_sublayer_number(0, 5, -1), 3);
    EXPECT_EQ(resolve_sublayer_number(0, 5, -2), 4);
    EXPECT_EQ(resolve_sublayer_number(0, 6, -1), 1);
    EXPECT_EQ(resolve_sublayer_number(0, 6, -2), 2);
    // For table 2 the code is handed back unresolved.
    EXPECT_EQ(resolve_sublayer_number(2, 6, -2), -2);
    layer(0, 5).clear();
    layer(1, 5).clear();
}

TEST_F(ElementTables, StepAndRepeatPathCountsEveryCopy) {
    SR_BLOCK block;
    block.nx = 3;
    block.ny = 2;
    block.block_id = 77;
    // While a block is on the stack, new items go inside it. Both pads land in the same block, and
    // each counts 3 x 2 = 6 times, which makes 12.
    SR_STACK_ARRAY.push_block(block);
    pad(0, 4, 0, 10, 0, 0);
    pad(0, 4, 0, 10, 5, 0);
    SR_STACK_ARRAY.pop();
    EXPECT_EQ(g_layer_element_counts[4].n[KIND_PAD], 12);
    REGION* top = layer(0, 4).head->first;
    ASSERT_EQ(top->kind, KIND_SR);
    EXPECT_EQ(top->sr_block()->block_id, 77);
    EXPECT_EQ(top->block_first()->item_count(), 2);
    EXPECT_EQ(count_list_elements(layer(0, 4).head), 12);
    // Deleting the whole block takes its counts away.
    delete_region_whole(top);
    EXPECT_EQ(g_layer_element_counts[4].n[KIND_PAD], 0);
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
}

TEST_F(ElementTables, DeleteRegionLowersHighestLayer) {
    pad(0, 3, 0, 10, 0, 0);
    REGION* r = pad(0, 8, 2, 10, 0, 0);
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 8);
    // The return value of free_item is the link that follows the freed one. It must be stored, or
    // the region would still point at the freed pad when it is deleted.
    r->items.next = free_item(KIND_PAD, r->items.next);
    delete_region(r, 1);
    // The highest layer drops from 8 straight to 3, the next layer with content, and not to 7.
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 3);
    EXPECT_EQ(g_layer_element_counts[8].n[KIND_PAD], 0);
}

TEST_F(ElementTables, RegionConstructorAndMatching) {
    EXPECT_EQ(REGION(3, 25).slot, NO_SLOT);
    EXPECT_EQ(REGION(7, 25).slot, 25);
    EXPECT_EQ(REGION(4, 3).slot, 3);
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    text_block(s)->font_name = "x";
    // Even with a matching slot a text block is not offered for reuse, so separate texts are not
    // merged into one region.
    s->first->slot = 10;
    EXPECT_EQ(find_region(s, KIND_TEXT, 10), nullptr);
    layer(0, 1).clear();
}

TEST_F(ElementTables, VisibilityByLayerKindAndBlanking) {
    ASSERT_TRUE(define_dcode(simple_aperture(k_shape_circle, 10, 0), 20));
    REGION* p = pad(0, 2, 0, dcode_slot_of(20), 0, 0);
    EXPECT_TRUE(p->is_visible());
    // Table 0 stays on, but of the element kinds just traces are shown, so the pad is hidden. The
    // aperture's blank flag and the layer's state, tried next, can each hide it as well.
    ELEMENT_DISPLAY_MASK = DISPLAY_UNSELECTED | DISPLAY_TRACES;
    EXPECT_FALSE(p->is_visible());
    ELEMENT_DISPLAY_MASK = 0x1F;
    find_dcode(20)->aperture.toggle_blank();
    EXPECT_FALSE(p->is_visible());
    find_dcode(20)->aperture.toggle_blank();
    EXPECT_TRUE(p->is_visible());
    const LayerStatesScope states([](int l) { return l == 2 ? 0u : LAYER_VISIBLE; });
    EXPECT_FALSE(p->is_visible());
    EXPECT_FALSE(layer(0, 2).is_shown());
}

TEST_F(ElementTables, ScratchPolarityFollowsLayerBit) {
    REGION* paint = pad(0, 6, 1, 10, 0, 0);
    REGION* scratch = pad(0, 6, 2, 10, 0, 0);
    EXPECT_FALSE(paint->is_scratch());
    EXPECT_TRUE(scratch->is_scratch());
    // The layer bit swaps the roles: normally odd sublayers paint and even ones are scratch, and
    // with LAYER_SCRATCH set it is the other way round.
    const LayerStatesScope states([](int) { return LAYER_VISIBLE | LAYER_SCRATCH; });
    EXPECT_TRUE(paint->is_scratch());
    EXPECT_FALSE(scratch->is_scratch());
}

TEST_F(ElementTables, StepAndRepeatExtentCoversCopies) {
    SR_BLOCK* sr = sr_block(layer(0, 1).get_sublayer(0), 3, 1, -100, 0);
    REGION* inner = pad_in(sr, 10, 0, 0);
    pad_in(sr, 10, 10, 0);
    EXPECT_EQ(inner->box, lRECT(0, 0, 10, 0));
    // Three copies at steps of -100 lie at 0, -100 and -200. The content runs from 0 to 10, so the
    // whole covers -200 to 10, while the inner region's box describes a single copy.
    lRECT e = layer(0, 1).head->first->extent(false, false);
    EXPECT_EQ(e.xmin, -200);
    EXPECT_EQ(e.xmax, 10);
}

TEST_F(ElementTables, RenumberFrom) {
    struct CASE {
        std::vector<int> before, after;
        bool changed;
    } cases[] = {{{3, 5, 6, 9}, {1, 1, 2, 3}, true},
                 {{2, 4, 7}, {2, 2, 3}, true},
                 {{1, 2, 3}, {1, 2, 3}, false}};
    for (const CASE& c : cases) {
        LAYER_DATA& l = layer(2, 1);
        make_sublayers(l, c.before);
        // Numbers are packed from 1 but keep their parity, because parity carries the polarity.
        // Neighbours of the same parity end with the same number: 3 and 5 both become 1, 6 becomes
        // 2 and 9 becomes 3. A leading even sublayer starts at 2.
        EXPECT_EQ(l.renumber_from(1), c.changed);
        EXPECT_EQ(numbers(l), c.after);
        l.clear();
    }
}

TEST_F(ElementTables, TranslateCountsTextBlockAsOne) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    TEXT_BLOCK* t = text_block(s);
    for (int k = 0; k < 10; ++k)
        pad_in(t, 10, k, 0);
    pad(0, 1, 0, 11, 0, 0);
    pad(0, 1, 0, 11, 1, 0);
    EXPECT_EQ(layer(0, 1).translate(lPOINT(5, 5)), 3);
    EXPECT_EQ(t->origin, lPOINT(5, 5));
}

TEST_F(ElementTables, MoveFromByPolarityJoinsTopmostParts) {
    make_sublayers(layer(0, 3), {1, 2, 5});
    pad(0, 3, 5, 10, 0, 0);
    pad(2, 3, 1, 10, 1, 1);
    pad(2, 3, 2, 10, 2, 2);
    // Drops the empty sublayers 1 and 2, so that just sublayer 5 with its pad is left to join.
    layer(0, 3).remove_empty_sublayers();
    // The incoming odd sublayer joins sublayer 5, which then holds two pads. The even one has no
    // even sublayer on top to join and becomes 6. The source layer ends up empty.
    int n = layer(0, 3).move_from(layer(2, 3), false, true);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(numbers(layer(0, 3)), (std::vector<int>{5, 6}));
    EXPECT_EQ(layer(0, 3).tail->first->item_count(), 1);
    EXPECT_EQ(layer(0, 3).head->first->item_count(), 2);
    EXPECT_EQ(layer(2, 3).count, 0);
    EXPECT_EQ(ELEMENT_TABLES[2].highest_layer, 0);
}

TEST_F(ElementTables, CountTexts) {
    struct CASE {
        int count;
        const char* noun;
        const char* verb;
        bool es;
        const char* expected;
    } cases[] = {{0, nullptr, nullptr, false, "No elements found"},
                 {1, "pad", "deleted", false, "One pad deleted"},
                 {3, "box", "moved", true, "3 boxes moved"},
                 {2, "selected", "found", false, "2 selected found"},
                 {2, "", "found", false, "2  found"}};
    // The last flag picks the plural in es, as in boxes. The noun selected takes no plural ending,
    // and an empty noun still leaves both of its spaces.
    for (const CASE& c : cases)
        EXPECT_EQ(count_found_text(c.count, c.noun, c.verb, c.es), c.expected);
}

TEST_F(ElementTables, StrokeFontTextCountsOne) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    TEXT_BLOCK* t = text_block(s, "Stroke");
    for (int k = 0; k < 4; ++k)
        pad_in(t, 10, k, 0);
    // A font outside the catalogue counts the strokes, a catalogue font the text once.
    EXPECT_EQ(layer(0, 1).count_elements(), 4);
    // Changing the name alone changes the result, so the count is worked out from the font at each
    // call and not stored with the block.
    t->font_name = "Roman (Hershey)";
    EXPECT_EQ(layer(0, 1).count_elements(), 1);
}

} // namespace

namespace {

class PolygonItems : public DatabaseTestEnv {};

TEST_F(PolygonItems, AddCopyTranslateAndFree) {
    REGION* r = EL_PLACE{0, 3, 0}.add_region(KIND_POLYGON, 25);
    EXPECT_EQ(r->slot, NO_SLOT);
    EXPECT_TRUE(add_polygon_item(new_poly_group(new lPOLY(lRECT(0, 0, 10, 20)))));
    // An empty group is refused, and the region keeps its one item.
    EXPECT_FALSE(add_polygon_item(new lPOLYGROUP()));
    EXPECT_EQ(r->item_count(), 1);
    EXPECT_EQ(r->box, lRECT(0, 0, 10, 20));
    EXPECT_EQ(*item_net_word(KIND_POLYGON, r->first_item()), NET_NONE);
    EXPECT_EQ(g_shape_use_count, 1);
    // The copy belongs to no region, so the test frees it itself. Moving it must leave the
    // original alone, which the failed comparison below shows.
    ITEM_LINK* copy = copy_item(KIND_POLYGON, r->first_item());
    EXPECT_TRUE(items_equal(KIND_POLYGON, copy, r->first_item()));
    translate_item(KIND_POLYGON, copy, lPOINT(5, 5));
    EXPECT_EQ(item_extent(KIND_POLYGON, copy), lRECT(5, 5, 15, 25));
    EXPECT_FALSE(items_equal(KIND_POLYGON, copy, r->first_item()));
    free_item(KIND_POLYGON, copy);
    EXPECT_EQ(layer(0, 3).translate(lPOINT(1, 1)), 1);
    r->recompute_extent();
    EXPECT_EQ(r->box, lRECT(1, 1, 11, 21));
}

} // namespace

#include "geometry/transform.h"

namespace {

class LayerTransform : public DatabaseTestEnv {};

TEST_F(LayerTransform, MirrorKeepsArcsClockwiseAndBoxesRight) {
    REGION* p = pad(0, 1, 0, 10, 5, 7);
    lARC a;
    a.centre = lPOINT(100, 0);
    a.start = lPOINT(0, 10); // clockwise from the top to the right
    a.end = lPOINT(10, 0);
    a.complete(false);
    REGION* r = EL_PLACE{0, 1, 0}.add_region(KIND_ARC, 10);
    ASSERT_TRUE(add_arc_item(a));
    EL_PLACE{0, 1, 0}.add_region(KIND_POLYGON, 0);
    add_polygon_item(new_poly_group(new lPOLY(lRECT(0, 0, 10, 20))));
    {
        TRANSFORM_STATE state;
        state.save_and_set(mirror_dpoint_x);
        transform_layer(layer(0, 1));
    }
    EXPECT_EQ(static_cast<PAD_ITEM*>(p->first_item())->pos, lPOINT(-5, 7));
    EXPECT_EQ(p->box, lRECT(-5, 7, -5, 7));
    const lARC& m = static_cast<ARC_ITEM*>(r->first_item())->arc;
    // Mirrored in x the quarter lies upper left: clockwise from (-110, 0) up to (-100, 10).
    EXPECT_EQ(m.centre, lPOINT(-100, 0));
    // Mirroring in x reverses the turning direction, so the ends must change places to keep the
    // arc clockwise. The old end (110, 0) becomes the start (-110, 0), and the old start (100, 10)
    // becomes the end (-100, 10).
    EXPECT_EQ(m.start_abs(), lPOINT(-110, 0));
    EXPECT_EQ(m.end_abs(), lPOINT(-100, 10));
    EXPECT_EQ(r->box, m.bounding_box());
    // The polygon region was added last, and new regions go to the front of the list.
    REGION* poly = layer(0, 1).head->first;
    ASSERT_EQ(poly->kind, KIND_POLYGON);
    EXPECT_EQ(poly->box, lRECT(-10, 0, 0, 20));
}

} // namespace

#include "database/layer_operations.h"

namespace {

class ApertureExtents : public DatabaseTestEnv {};

TEST_F(ApertureExtents, GrowByHalfTheApertureSize) {
    install_tool_diameters();
    ASSERT_TRUE(define_dcode(simple_aperture(k_shape_rectangle, 10, 6), 20)); // half 5 x 3
    REGION* t = trace(0, 1, 0, dcode_slot_of(20), END_PTS(0, 0, 100, 0));
    EXPECT_EQ(t->extent(true, false), lRECT(-5, -3, 105, 3));
    EXPECT_EQ(t->extent(false, false), lRECT(0, 0, 100, 0));
    APERTURE_BOX box;
    // Takes the aperture from the region but not its extent: the final right edge is 55, from the
    // point at 50 plus half the width, and not the trace's 105.
    box.set_from_region(t);
    box.include_segment(END_PTS(10, 10, 0, 0));
    box.include_point(50, 50);
    EXPECT_EQ(box.box, lRECT(-5, -3, 55, 53));
    EXPECT_EQ(box.shape, k_shape_rectangle);
    // Scratch layers and even sublayers stay out of the visible extent.
    pad(0, 2, 2, 11, 1000, 1000);
    EXPECT_EQ(visible_extent(), lRECT(-5, -3, 105, 3));
}

} // namespace

#include "geometry/EDGE_CHAIN.h"

namespace {

class OutlineEdges : public DatabaseTestEnv {};

TEST_F(OutlineEdges, TracesAndArcPiecesPerPlacedCopy) {
    SR_BLOCK* sr = sr_block(layer(0, 4).get_sublayer(0), 2, 1, 1000, 0);
    LIST_HOLDER* saved = g_insert_list_override;
    // Sends the next region into the block instead of straight into the sublayer. The old target
    // has to be put back before the arc is added, or the arc would be copied with the block too.
    g_insert_list_override = sr;
    ASSERT_TRUE(define_dcode(simple_aperture(k_shape_square, 10, 0), 20));
    ASSERT_TRUE(define_dcode(simple_aperture(k_shape_fill, 10, 0), 21));
    EL_PLACE{0, 4, 1}.add_region(KIND_TRACE, dcode_slot_of(20));
    add_trace_item(END_PTS(0, 0, 10, 0));
    g_insert_list_override = saved;
    lARC half; // clockwise from the top over the right to the bottom: two quadrants
    half.centre = lPOINT(0, 0);
    half.start = lPOINT(0, 50);
    half.end = lPOINT(0, -50);
    half.complete(false);
    EL_PLACE{1, 4, 0}.add_region(KIND_ARC, dcode_slot_of(21));
    ASSERT_TRUE(add_arc_item(half));
    EDGE_CHAIN chain;
    collect_outline_edges(LAYER_CHOOSER_BASE::range_of(4, 4), false, chain);
    // The trace gives one edge for each of the two copies, and the half circle is split into two
    // quadrant arcs. The farther copy, at 1000, comes first.
    ASSERT_EQ(chain.size(), 4u);
    std::vector<int> xs;
    for (const lPOLY_EDGE& e : chain.edges)
        if (!e.is_arc())
            xs.push_back(e.start.x);
    EXPECT_EQ(xs, (std::vector<int>{1000, 0}));
    // The size of 2 also shows that the chain is emptied before it is filled again.
    collect_outline_edges(LAYER_CHOOSER_BASE::range_of(4, 4), true, chain);
    EXPECT_EQ(chain.size(), 2u); // only the fill-aperture arc
}

} // namespace
