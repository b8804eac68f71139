/*
 * Builds the copper areas of each board layer and measures them against the spacing and ring
 * rules, appending what falls short to one caller-owned list. A run gathers the drill holes once,
 * then for each board layer unites its member layers' copper, builds the pad outlines, measures
 * the gaps and lastly the rings. Gaps are found by the shared group spacing check, which calls
 * back into a collector that classifies each place by whether its ends lie on pads. The pad
 * outlines are borrowed pointers, so the sets owning them must live until the gap check returns.
 */
#include "analyses/engines/contour_drc.h"

#include "analyses/dfm/width_spacing.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "foundation/exceptions.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/GRP_QT.h"
#include "polysets/POLARITY_STACK.h"
#include "view/RENDER_JOB.h"
#include "view/element_outline_sets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

namespace {

// The smallest distance from the point to the group's boundary (every ring).
uint32_t distance_to_boundary(const lPOINT& p, const lPOLYGROUP& g) {
    // A group without polygons leaves this at UINT32_MAX, which reads as infinitely far away.
    uint32_t best = UINT32_MAX;
    for (const lPOLY* poly = g.polygons; poly; poly = poly->next) {
        // k follows next_vertex_index while n only counts, so each ring is walked once from vertex
        // 0 and its closing edge is included.
        int32_t k = 0;
        for (int32_t n = 0; n < poly->count; ++n, k = poly->next_vertex_index(k))
            best = std::min(best, distance_to_edge(p, poly->get_edge(k)));
    }
    return best;
}

// The point lies in the group's area (inside its outline, in none of its holes).
bool group_contains(const lPOLYGROUP& g, const lPOINT& p) {
    // The first polygon is the outline and those after it are its holes.
    const lPOLY* outline = g.polygons;
    if (!outline || !outline->contains_point(p.x, p.y))
        return false;
    // The strict test leaves a point exactly on a hole's edge inside the copper.
    for (const lPOLY* hole = outline->next; hole; hole = hole->next)
        if (hole->strictly_contains_point(p.x, p.y))
            return false;
    return true;
}

// Cheap rejection before the exact tests. The bounds are widened to 64 bits so that a box near the
// coordinate limits cannot overflow when the margin is applied.
bool box_near(const lRECT& b, const lPOINT& p, int64_t margin) {
    return p.x >= int64_t(b.xmin) - margin && p.x <= int64_t(b.xmax) + margin &&
           p.y >= int64_t(b.ymin) - margin && p.y <= int64_t(b.ymax) + margin;
}

// Tells whether a gap end lies on a pad's outline, within 2 units to absorb rounding between the
// merged copper and the separately built pad. The box margin of 3 must stay at least as large as
// that tolerance, or the box test would reject ends the distance test accepts.
bool on_a_pad(const lPOINT& p, const std::vector<const lPOLYGROUP*>& pads) {
    for (const lPOLYGROUP* pad : pads) {
        const lPOLY* o = pad->polygons;
        if (!o || !box_near(o->box, p, 3))
            continue;
        if (distance_to_boundary(p, *pad) <= 2)
            return true;
    }
    return false;
}

} // namespace

// A result of 0 means no check, both for a kind whose option bit is off and for an unknown code,
// so callers must treat 0 as off and not as a distance.
int32_t drc_spacing_rule(const DRC_PARAMETERS& rules, int32_t code) {
    struct KIND {
        int32_t code, rule;
        uint32_t bit;
    };
    const KIND kinds[] = {{k_drc_trace_trace, rules.trace_trace, k_drc_opt_trace_trace},
                          {k_drc_pad_pad, rules.pad_pad, k_drc_opt_pad_pad},
                          {k_drc_trace_pad, rules.trace_pad, k_drc_opt_trace_pad}};
    for (const KIND& k : kinds)
        if (k.code == code)
            return (rules.options & k.bit) ? k.rule : 0;
    return 0;
}

CDRCViolation drc_gap_violation(const END_PTS& points, int32_t distance, int board_layer,
                                int32_t code) {
    CDRCViolation v;
    v.x1 = points.p1.x;
    v.y1 = points.p1.y;
    v.x2 = points.p2.x;
    v.y2 = points.p2.y;
    v.distance = distance;
    v.board_layer = board_layer;
    v.code = code;
    return v;
}

int32_t drc_largest_spacing_rule(const DRC_PARAMETERS& rules) {
    // Starting at 0 keeps negative rules from giving a negative search distance.
    int32_t limit = 0;
    for (const int32_t code : {k_drc_trace_trace, k_drc_pad_pad, k_drc_trace_pad})
        limit = std::max(limit, drc_spacing_rule(rules, code));
    return limit;
}

namespace {

// Receives the places found by the spacing check and turns those that break the rule of their own
// kind into violations. Both admits and callback decide through violation, so what is kept in the
// search and what is reported cannot disagree.
class GAP_COLLECTOR : public DIM_VIOLATION_COLLECTOR {
public:
    GAP_COLLECTOR(const DRC_PARAMETERS& rules, int board_layer,
                  const std::vector<const lPOLYGROUP*>& pads, std::vector<CDRCViolation>& out)
        : rules_(rules), board_layer_(board_layer), pads_(pads), out_(out) {
        const int32_t limit = drc_largest_spacing_rule(rules);
        // Set as soon as one kind's rule differs from the largest, a switched-off kind counting as
        // 0. With rules 100, 100 and 80 it is true; with three equal rules that are on, the kind
        // cannot change the verdict and admits can skip the pad lookups.
        for (const int32_t code : {k_drc_trace_trace, k_drc_pad_pad, k_drc_trace_pad})
            per_kind_ |= drc_spacing_rule(rules, code) != limit;
    }
    void callback(const END_PTS& s, uint32_t, const lPOLY*) override {
        int32_t code = 0, d = 0;
        if (!violation(s, code, d))
            return;
        out_.push_back(drc_gap_violation(s, d, board_layer_, code));
        ++added;
    }
    // With rules per kind of gap, a place of a pair that breaks none (a trace's gap above the
    // trace rule beside the pads' gap below theirs) must not drop the places that do.
    bool admits(const END_PTS& s, uint32_t) const override {
        int32_t code = 0, d = 0;
        return !per_kind_ || violation(s, code, d);
    }
    int added = 0;

private:
    // Classifies the gap first, since the rule depends on the kind. The comparison is strict: with
    // a rule of 100, ends 60 and 80 units apart in x and y give d = 100, which passes, while 60
    // and 79 give 99, which is a violation. The subtraction is done in double so that far
    // coordinates do not overflow.
    bool violation(const END_PTS& s, int32_t& code, int32_t& d) const {
        const bool a = on_a_pad(s.p1, pads_), b = on_a_pad(s.p2, pads_);
        code = a && b ? k_drc_pad_pad : a || b ? k_drc_trace_pad : k_drc_trace_trace;
        const int32_t rule = drc_spacing_rule(rules_, code);
        if (rule <= 0)
            return false;
        const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
        d = round_to_int(std::sqrt(dx * dx + dy * dy));
        return d < rule;
    }
    bool per_kind_ = false;

    // The rules, pads and output list are held by reference and must outlive the collector.
    const DRC_PARAMETERS& rules_;
    int board_layer_;
    const std::vector<const lPOLYGROUP*>& pads_;
    std::vector<CDRCViolation>& out_;
};

lPOLYGROUP_CHAIN merged_copper(int layer) {
    return drc_layer_copper(layer);
}

using HOLE = DRC_HOLE;

// Works in two passes, because whether a plane area is a thermal depends on how many holes it
// holds, and that is known only after every hole has been placed. Each area must have at least one
// polygon, as its box is read unchecked.
void check_rings(const DRC_PARAMETERS& rules, int board_layer, int type,
                 const std::vector<const lPOLYGROUP*>& areas, const std::vector<HOLE>& holes,
                 std::vector<CDRCViolation>& out) {
    const bool outer = type == k_lt_cpu || type == k_lt_cpl;
    const bool plane = is_in_type_family(k_lt_pw1, type) || is_in_type_family(k_lt_gd1, type);
    std::map<const lPOLYGROUP*, int> holes_per_area;
    std::vector<std::pair<const HOLE*, const lPOLYGROUP*>> found;
    for (const HOLE& h : holes) {
        const lPOLYGROUP* area = nullptr;
        for (const lPOLYGROUP* g : areas)
            if (box_near(g->polygons->box, h.centre, 0) && group_contains(*g, h.centre)) {
                area = g;
                break;
            }
        // Holes without copper are kept with a null area, since the second pass reports them on
        // outer layers.
        found.emplace_back(&h, area);
        if (area)
            ++holes_per_area[area];
    }
    for (const auto& [h, area] : found) {
        CDRCViolation v;
        v.board_layer = board_layer;
        v.x1 = v.x2 = h->centre.x;
        v.y1 = v.y2 = h->centre.y;
        if (!area) {
            // A hole on an inner layer may pass through a clearance; on an outer layer it
            // needs a pad.
            if (!outer)
                continue;
            v.code = k_drc_ring_no_pad;
            // The second point sits on the hole's edge, so the marker spans the radius instead of
            // shrinking to a point.
            v.x2 = h->centre.x + h->radius;
            out.push_back(v);
            continue;
        }
        int32_t rule = rules.drill_other;
        int32_t code = k_drc_ring;
        if (outer) {
            rule = rules.drill_outer;
            code = k_drc_ring_outer;
        } else if (plane) {
            // The count belongs to the area, so in a plane area with two holes both are measured
            // against the thermal rule, and a lone hole against the plane rule.
            const bool thermal = holes_per_area[area] > 1;
            rule = thermal ? rules.drill_thermal : rules.drill_plane;
            code = thermal ? k_drc_ring_thermal : k_drc_ring_plane;
        }
        // Signed 64-bit, because the ring is negative when the hole breaks out of the copper.
        // Distance 300 and radius 250 give a ring of 50, a violation under a rule of 80. Distance
        // 200 gives -50, which is stored as 0 and is reported even under a rule of 0.
        const int64_t ring = int64_t(distance_to_boundary(h->centre, *area)) - h->radius;
        if (ring >= rule)
            continue;
        v.code = code;
        v.distance = int32_t(std::max<int64_t>(ring, 0));
        out.push_back(v);
    }
}

} // namespace

std::vector<DRC_HOLE> drc_drill_holes(const LAYER_CHOOSER_BASE& layers) {
    std::vector<DRC_HOLE> holes;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer) || !is_layer_active_with_data(layer) ||
            !is_drill_or_pad_type(layer_desc(layer).type) || layer_desc(layer).type == k_lt_pad)
            continue;
        GRP_QT set(uint32_t(layer), 1);
        // The selector returns 0 for pad elements and -1 for other kinds, so the groups read below
        // stand for flashes.
        build_layer_set(set, layer, 3, nullptr, -1, [](const OUTLINE_ELEMENT& e) {
            return e.element.kind() == KIND_PAD ? int32_t(0) : int32_t(-1);
        });
        for (const lPOLYGROUP* g = set.groups.head; g; g = g->next) {
            const lRECT& b = g->polygons->box;
            DRC_HOLE h;
            // The sum is formed in 64 bits to avoid overflow. A box from x 100 to 140 gives centre
            // 120 and radius 20; the radius comes from the width alone.
            h.centre = {int32_t((int64_t(b.xmin) + b.xmax) / 2),
                        int32_t((int64_t(b.ymin) + b.ymax) / 2)};
            h.radius = int32_t((int64_t(b.xmax) - b.xmin) / 2);
            holes.push_back(h);
        }
    }
    return holes;
}

lPOLYGROUP_CHAIN drc_layer_copper(int layer) {
    POLARITY_STACK stack;
    // A false return is treated as the user cancelling and leaves by exception, so an empty chain
    // always means no copper.
    if (!layer_polarity_stack_all(stack, layer))
        throw_user_cancel();
    if (!is_layer_negative(layer))
        return merge_polarity_stack(stack);
    // A negative layer: its drawn data, each run's polarity turned over, cut from and painted
    // on a plane over its extent (a mil beyond it), bottom to top, as the view shows it.
    const lRECT extent = layers_extent({layer});
    if (extent.is_inverted())
        return lPOLYGROUP_CHAIN();
    // At least one unit, so the plane extends past the drawn data even when a mil is less than a
    // unit.
    const int32_t margin = int32_t(std::max(1.0, std::round(g_db_units_per_mil)));
    POLARITY_STACK turned;
    lPOLYGROUP_CHAIN plane;
    plane.push_back(new lPOLYGROUP(lPOLY(lRECT(extent.xmin - margin, extent.ymin - margin,
                                               extent.xmax + margin, extent.ymax + margin))));
    // The plane must go in first as dark, because later runs cut from or paint over what lies
    // beneath them.
    turned.add_groups(plane, true);
    for (std::unique_ptr<GRP_QT>& set : stack.layers) {
        // The lowest bit of the set's layer word carries the run's polarity. A dark run is added
        // as clear and cuts the plane; a clear run is added as dark and restores copper.
        const bool dark = (set->layer & 1u) != 0;
        lPOLYGROUP_CHAIN chain = set->take_chain();
        turned.add_groups(chain, !dark);
    }
    return merge_polarity_stack(turned);
}

bool is_contour_copper_layer(int layer) {
    if (!is_layer_active_with_data(layer))
        return false;
    return is_copper_type(layer_desc(layer).type);
}

std::map<int, std::vector<int>> drc_board_layers(const LAYER_CHOOSER_BASE& layers) {
    std::map<int, std::vector<int>> board_layers;
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer) && is_contour_copper_layer(layer))
            board_layers[layer_desc(layer).bnum].push_back(layer);
    return board_layers;
}

int check_area_gaps(const DRC_PARAMETERS& rules, int board_layer, const lPOLYGROUP_CHAIN& areas,
                    const std::vector<const lPOLYGROUP*>& pads, std::vector<CDRCViolation>& out) {
    // The largest rule regardless of option bits, so the search may reach further than needed; the
    // collector drops places whose kind is off. The 0 in the list keeps a negative rule from
    // becoming a huge unsigned limit.
    const uint32_t limit = uint32_t(std::max({rules.trace_trace, rules.trace_pad, rules.pad_pad, 0}));
    if (limit == 0)
        return 0;
    GRP_QT set(0, 1);
    // The set owns its groups, so it gets copies and the caller's areas stay usable for the ring
    // check.
    for (const lPOLYGROUP* g = areas.head; g; g = g->next)
        set.push_group(new lPOLYGROUP(*g));
    set.recompute_from_chain();
    GAP_COLLECTOR collector(rules, board_layer, pads, out);
    // Every pair of areas closer than the rule is a violation of its own: findings of other
    // pairs that cross do not hide it.
    check_spacing_between_groups(set, limit, collector, CROSSING_FINDINGS::drop_longer_of_one_pair);
    return collector.added;
}

// A group that crosses the frame is dropped whole, not clipped, while one touching the frame from
// inside stays. The order of the kept groups is preserved.
void keep_groups_inside(lPOLYGROUP_CHAIN& chain, const lRECT& frame) {
    lPOLYGROUP_CHAIN kept;
    while (lPOLYGROUP* g = chain.pop_front()) {
        const lRECT& b = g->polygons->box;
        if (b.xmin >= frame.xmin && b.xmax <= frame.xmax && b.ymin >= frame.ymin &&
            b.ymax <= frame.ymax)
            kept.push_back(g);
        else
            delete g;
    }
    chain = std::move(kept);
}

int run_contour_engine(const DRC_PARAMETERS& rules, const LAYER_CHOOSER_BASE& layers,
                       std::vector<CDRCViolation>& out, const lRECT* frame) {
    // The list may already hold violations, so the error limit and the result count only what this
    // run adds.
    const size_t before = out.size();
    const bool rings = (rules.options & k_drc_opt_annular_ring) != 0;
    const std::vector<HOLE> holes = rings ? drc_drill_holes(layers) : std::vector<HOLE>();
    const std::map<int, std::vector<int>> board_layers = drc_board_layers(layers);
    for (const auto& [board_layer, members] : board_layers) {
        progress_set_prefix("Checking board layer %d", board_layer);
        // The board layer's copper: its layers' areas united.
        GRP_QT united(0, 1);
        std::vector<const lPOLYGROUP*> pads;
        // Owns the groups that pads points into; it must stay in scope until check_area_gaps has
        // returned.
        std::vector<std::unique_ptr<GRP_QT>> pad_sets;
        for (int layer : members) {
            lPOLYGROUP_CHAIN chain = merged_copper(layer);
            // A single layer's copper is already merged and is moved in directly; several layers
            // have to be united so that copper touching across them forms one area and is not
            // reported as a gap.
            if (members.size() == 1)
                united.groups = std::move(chain);
            else
                united.add_chain(chain);
            auto pad_set = std::make_unique<GRP_QT>(uint32_t(layer), 1);
            build_layer_set(*pad_set, layer, 3, frame, -1, [](const OUTLINE_ELEMENT& e) {
                return e.element.kind() == KIND_PAD ? int32_t(0) : int32_t(-1);
            });
            for (const lPOLYGROUP* g = pad_set->groups.head; g; g = g->next)
                pads.push_back(g);
            pad_sets.push_back(std::move(pad_set));
        }
        lPOLYGROUP_CHAIN areas = united.take_chain();
        // Filtering comes after uniting, so an area is judged by its full extent over all member
        // layers.
        if (frame)
            keep_groups_inside(areas, *frame);
        check_area_gaps(rules, board_layer, areas, pads, out);
        throw_if_user_abort();
        if (rings && !holes.empty()) {
            std::vector<const lPOLYGROUP*> list;
            for (const lPOLYGROUP* g = areas.head; g; g = g->next)
                list.push_back(g);
            // The first member's layer type selects the ring rules for the whole board layer.
            check_rings(rules, board_layer, layer_desc(members.front()).type, list, holes, out);
        }
        // Tested only between board layers, so the limit can be exceeded: with a limit of 100, a
        // first layer yielding 130 keeps all 130 and the next is not checked. Zero or less means
        // no limit.
        if (rules.max_errors > 0 && out.size() - before >= size_t(rules.max_errors))
            break;
    }
    progress_set_prefix("%s", "");
    return int(out.size() - before);
}
