/*
 * Splits the elements of one layer along a polygon taken from another and gathers the two sides on
 * the output layer, in pending tables 2 (the side to keep) and 3 (the other), until one commit at
 * the end. Elements clear of the boundary are copied whole, as are traces and arcs running along
 * it; what crosses it is intersected with an inside and an outside region, which must be built
 * before the first element is visited. Sources are read from tables 0 and 1 only, so results added
 * during the walk are not visited themselves.
 */
#include "polyops/clip_to_polygon.h"

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "geometry/POLY_OP_SCOPE.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "polysets/pkPOLY.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every leaf element of a layer in tables 0 and 1 (blocks not entered).
void for_each_layer_element(int layer, const std::function<void(const DBP&)>& fn) {
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                // Elements of the kinds skipped here reach neither pending table.
                if (r->kind > KIND_COMPONENT || r->kind == KIND_TEXT || r->kind == KIND_SR)
                    continue;
                for (ITEM_LINK* item = r->items.next; item; item = item->next)
                    fn(DBP{r, item});
            }
}

std::unique_ptr<pkPOLY> indexed(const lPOLYGROUP& g) {
    auto p = std::make_unique<pkPOLY>(std::make_unique<lPOLYGROUP>(g));
    p->ensure_index(true);
    return p;
}

class CLIP_PRIMITIVES {
public:
    CLIP_PRIMITIVES(bool keep_inside, int output_layer, int32_t tolerance)
        : keep_inside_(keep_inside), output_layer_(output_layer), tolerance_(tolerance) {}

    // Steps 2 to 5: the polygon, the cut line and the two regions.
    void prepare(int polygon_layer, int input_layer, int32_t margin) {
        const lPOLYGROUP* found = nullptr;
        // The first polygon met is used, table 0 before table 1; further ones on the layer are
        // ignored.
        for_each_layer_element(polygon_layer, [&](const DBP& e) {
            if (!found && e.kind() == KIND_POLYGON)
                found = &static_cast<const POLY_ITEM*>(e.item)->group;
        });
        if (!found)
            throw_error("No polygons in layer %d", polygon_layer);
        polygon_.assign(std::make_unique<lPOLYGROUP>(*found));
        if (!polygon_.group || polygon_.group->holes())
            throw_error("No holes allowed in polygon");
        // The inset must leave exactly one non-empty group: a large margin can split the polygon
        // at a narrow neck or make it vanish.
        lPOLYGROUP_CHAIN cut(offset_group(*polygon_.group, -2 * margin, false));
        if (!cut.head || cut.head->next || cut.head->is_empty())
            throw_error("Margin too large - breaks polygon");
        // The box takes in the input layer and the cut line with 50 units to spare, so that
        // cutting with the outside region removes only what lies within the cut line, nothing at
        // the box's own edge.
        lRECT box = extent_all_tables(false, false, true, input_layer);
        box.include(cut.head->outline()->box);
        box.inflate(50);
        inside_ = std::make_unique<lPOLYGROUP>(*cut.head->outline());
        outside_ = std::make_unique<lPOLYGROUP>(lPOLY(box));
        outside_->add_hole(new lPOLY(*cut.head->outline()));
        outside_->orient(true);
    }

    void visit(const DBP& e) {
        lPOLYGROUP_CHAIN outline;
        outliner_.add_item(*e.region, e.item, lPOINT(0, 0), outline);
        std::vector<std::unique_ptr<pkPOLY>> groups;
        for (lPOLYGROUP* g = outline.head; g; g = g->next)
            if (!g->is_empty())
                groups.push_back(indexed(*g));
        bool meets = false;
        // The test is made against the polygon itself, not the inset cut line, so the margin
        // affects only elements that meet the real boundary.
        for (auto& g : groups)
            meets = meets || (g->group && polygon_.boundaries_meet(*g));
        if (!meets) {
            // One point decides for the whole element. A first point outside with keep_inside_
            // false gives false == false, so the element is kept.
            const lPOINT p = e.first_point();
            copy_whole(e, polygon_.contains_point(p.x, p.y) == keep_inside_);
            return;
        }
        const int kind = e.kind();
        if ((kind == KIND_TRACE || kind == KIND_ARC) && !e.region->is_scratch() &&
            along_boundary(e)) {
            // An edge drawn along the boundary counts as outside on a positive layer and as inside
            // on a negative one: keeping the inside of a positive layer gives true == false, table
            // 3.
            const bool negative = EL_PLACE::of_region(e.region).layer_is_negative();
            copy_whole(e, keep_inside_ == negative);
            return;
        }
        if (groups.empty())
            return;
        if (kind == KIND_POLYGON) {
            const lPOLYGROUP& own = static_cast<const POLY_ITEM*>(e.item)->group;
            // A polygon that touches the boundary from within stays whole, whatever the margin.
            // Its holes are left out because they cannot change whether the outline fits.
            auto outline_only = indexed(lPOLYGROUP(*own.outline()));
            if (outline_only->group && polygon_.contains_group(*outline_only, 0) != 0) {
                copy_whole(e, keep_inside_);
                return;
            }
        }
        // Side 1 is the inside. Both sides are produced, so a crossing trace ends up as polygons
        // in both tables, no longer as a trace.
        for (int side = 1; side >= 0; --side) {
            const lPOLYGROUP* region = side == 1 ? inside_.get() : outside_.get();
            for (lPOLYGROUP* g = outline.head; g; g = g->next) {
                lPOLYGROUP* pieces = combine_groups(g, region, SET_INTERSECTION);
                if (!pieces)
                    continue;
                const CURRENT_ELEMENT_SAVER saver;
                // The region has to be opened first, as the pieces are then added without naming a
                // destination.
                EL_PLACE{(side == 1) == keep_inside_ ? 2 : 3, output_layer_,
                         e.region->sublayer_number()}
                    .add_region(KIND_POLYGON, NO_SLOT);
                add_polygon_chain_items(pieces);
            }
        }
    }

private:
    void copy_whole(const DBP& e, bool kept) { e.copy_to(kept ? 2 : 3, output_layer_); }

    bool along_boundary(const DBP& e) {
        const END_PTS ends = e.segment();
        lPOINT centre;
        if (e.kind() == KIND_TRACE)
            centre = segment_midpoint(ends);
        else
            centre = static_cast<const ARC_ITEM*>(e.item)->arc.mid_point();
        // The middle is tested too because a trace across a notch can have both ends on the
        // boundary: with tolerance 10 and distances 0, 0 and 40 it is not along it and gets cut.
        // The tolerance must not be negative, since the comparison is unsigned.
        for (const lPOINT& p : {ends.p1, ends.p2, centre})
            if (polygon_.distance_to_point(p.x, p.y) > uint32_t(tolerance_))
                return false;
        return true;
    }

    bool keep_inside_;
    int output_layer_;
    int32_t tolerance_;
    pkPOLY polygon_;
    std::unique_ptr<lPOLYGROUP> inside_, outside_;
    ELEMENT_OUTLINER outliner_;
};

} // namespace

int clip_to_polygon(bool keep_inside, int32_t margin, int polygon_layer, int input_layer,
                    int output_layer, int32_t tolerance) {
    // Checked first, as these numbers index the layer arrays directly.
    for (int layer : {polygon_layer, input_layer, output_layer})
        if (layer < 1 || layer > 255)
            throw_error("The layer %d does not exist", layer);
    const POLY_OP_SCOPE scope;
    CLIP_PRIMITIVES clip(keep_inside, output_layer, tolerance);
    clip.prepare(polygon_layer, input_layer, margin);
    // Done after prepare, so that an unusable polygon or margin is reported before the selection
    // is touched.
    select_all(false);
    try {
        for_each_layer_element(input_layer, [&](const DBP& e) { clip.visit(e); });
    } catch (...) {
        // A half-finished result is dropped rather than left pending for a later commit.
        clear_pending_tables();
        throw;
    }
    // Counted before the commit, while table 3 still holds the side not kept; this is the number
    // reported and returned.
    const int selected = ELEMENT_TABLES[3].layers[output_layer].count_elements();
    commit_pending_swapped(false, true, false);
    report_operation_count(selected, "element", "selected");
    return selected;
}
