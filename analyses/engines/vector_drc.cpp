#include "analyses/engines/vector_drc.h"

#include "analyses/engines/contour_drc.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "foundation/UNION_FIND.h"
#include "foundation/exceptions.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/group_narrowest.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/GRP_QT.h"
#include "polysets/POLARITY_STACK.h"
#include "view/element_outline_sets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace {

// A layer's merged copper (drc_layer_copper), only its groups inside the frame when one is given.
lPOLYGROUP_CHAIN framed_copper(int layer, const lRECT* frame) {
    lPOLYGROUP_CHAIN chain = drc_layer_copper(layer);
    if (frame)
        keep_groups_inside(chain, *frame);
    return chain;
}

enum : int { k_pad_shape = 1, k_trace_shape = 2, k_pad_region = 3, k_trace_region = 4 };

struct EDGE {
    lPOLY_EDGE edge;
    lRECT box;
};

// One element's outline: its edges with their boxes (arcs' bulges included), its box, whether
// it is a pad, and the group for point tests.
struct SHAPE {
    const lPOLYGROUP* group = nullptr;
    std::vector<EDGE> edges;
    lRECT box = lRECT::empty();
    bool pad = false;
    double grown = 0; // how far the outline lies outside the element (a region's swell)
};

SHAPE make_shape(const lPOLYGROUP* g, bool pad) {
    SHAPE s;
    s.group = g;
    s.pad = pad;
    for (const lPOLY* poly = g->polygons; poly; poly = poly->next)
        poly->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            EDGE edge{e, e.bounding_box()};
            s.box = s.box.is_inverted() ? edge.box : s.box.union_with(edge.box);
            s.edges.push_back(edge);
        });
    return s;
}

int64_t box_gap(const lRECT& a, const lRECT& b) {
    const int64_t dx = std::max<int64_t>({0, int64_t(b.xmin) - a.xmax, int64_t(a.xmin) - b.xmax});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.ymin) - a.ymax, int64_t(a.ymin) - b.ymax});
    return std::max(dx, dy);
}

bool near_box(const lRECT& a, const lRECT& b, int64_t limit) {
    return box_gap(a, b) < limit;
}

// The point lies in the group's area (inside its outline, in none of its holes).
bool area_contains(const lPOLYGROUP& g, const lPOINT& p) {
    const lPOLY* outline = g.polygons;
    if (!outline || !outline->contains_point(p.x, p.y))
        return false;
    for (const lPOLY* hole = outline->next; hole; hole = hole->next)
        if (hole->strictly_contains_point(p.x, p.y))
            return false;
    return true;
}

struct PAIR_DISTANCE {
    double distance = -1; // below 0: farther than the limit
    END_PTS points;
};

double exact_length(const END_PTS& s) {
    return std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
}

// The smallest edge distance of the two shapes below the limit; 0 when they overlap (an edge
// crossing, or one inside the other).
PAIR_DISTANCE shape_distance(const SHAPE& a, const SHAPE& b, int64_t limit) {
    PAIR_DISTANCE best;
    std::vector<const EDGE*> near_a, near_b;
    for (const EDGE& e : a.edges)
        if (near_box(e.box, b.box, limit))
            near_a.push_back(&e);
    for (const EDGE& e : b.edges)
        if (near_box(e.box, a.box, limit))
            near_b.push_back(&e);
    double d_best = double(limit);
    for (const EDGE* ea : near_a)
        for (const EDGE* eb : near_b) {
            if (!near_box(ea->box, eb->box, int64_t(std::ceil(d_best)) + 1))
                continue;
            END_PTS pts = closest_points_of_edges(ea->edge, eb->edge);
            // The straight edge's point comes first when A is the arc: A's point first here.
            if (ea->edge.is_arc() && !eb->edge.is_arc())
                std::swap(pts.p1, pts.p2);
            const double d = exact_length(pts);
            if (d >= d_best)
                continue;
            d_best = d;
            best.distance = d;
            best.points = pts;
            if (d == 0)
                return best;
        }
    // No edges near each other: one may lie inside the other.
    if (best.distance < 0 || best.distance > 1) {
        const lPOINT pa = a.group->polygons->vertex_point(0),
                     pb = b.group->polygons->vertex_point(0);
        if (area_contains(*b.group, pa) || area_contains(*a.group, pb)) {
            best.distance = 0;
            best.points = END_PTS{pa, pa};
        }
    }
    return best;
}

// The point lies strictly inside the group's area (off its boundary).
bool area_strictly_contains(const lPOLYGROUP& g, const lPOINT& p) {
    const lPOLY* outline = g.polygons;
    if (!outline || !outline->strictly_contains_point(p.x, p.y))
        return false;
    for (const lPOLY* hole = outline->next; hole; hole = hole->next)
        if (hole->contains_point(p.x, p.y))
            return false;
    return true;
}

// The shapes by the cells of a uniform grid over their boxes, for point queries.
class SHAPE_GRID {
public:
    SHAPE_GRID(const std::vector<SHAPE>& shapes, int64_t cell) : shapes_(shapes), cell_(cell) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            const lRECT& b = shapes[i].box;
            for (int64_t x = b.xmin / cell_; x <= b.xmax / cell_; ++x)
                for (int64_t y = b.ymin / cell_; y <= b.ymax / cell_; ++y)
                    cells_[key(x, y)].push_back(int(i));
        }
    }
    // Some shape of the area other than `self` holds the point strictly inside.
    template <class AREA_OF>
    bool covered(const lPOINT& p, int self, int area, AREA_OF area_of) const {
        const auto it = cells_.find(key(p.x / cell_, p.y / cell_));
        if (it == cells_.end())
            return false;
        for (int i : it->second) {
            if (i == self || area_of(i) != area)
                continue;
            const lRECT& b = shapes_[size_t(i)].box;
            if (p.x <= b.xmin || p.x >= b.xmax || p.y <= b.ymin || p.y >= b.ymax)
                continue;
            // Deeper than the rounding of the place's ends: a point on a shared boundary stays.
            const lPOLYGROUP& g = *shapes_[size_t(i)].group;
            if (!area_strictly_contains(g, p))
                continue;
            uint32_t depth = UINT32_MAX;
            for (const lPOLY* poly = g.polygons; poly; poly = poly->next)
                depth = std::min(depth, poly->distance_to_point(p.x, p.y));
            if (depth > 2)
                return true;
        }
        return false;
    }

private:
    static uint64_t key(int64_t x, int64_t y) {
        return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y));
    }
    const std::vector<SHAPE>& shapes_;
    int64_t cell_;
    std::unordered_map<uint64_t, std::vector<int>> cells_;
};

// The ends of a gap measured on grown outlines moved back onto the elements: each end away
// from the other by its outline's growth.
END_PTS pulled_back(const END_PTS& s, double length, double grown1, double grown2) {
    if (length <= 0 || (grown1 == 0 && grown2 == 0))
        return s;
    const double ux = (double(s.p2.x) - s.p1.x) / length, uy = (double(s.p2.y) - s.p1.y) / length;
    END_PTS out;
    out.p1 = lPOINT(round_to_int(s.p1.x - ux * grown1), round_to_int(s.p1.y - uy * grown1));
    out.p2 = lPOINT(round_to_int(s.p2.x + ux * grown2), round_to_int(s.p2.y + uy * grown2));
    return out;
}

bool layer_has_clear_data(int layer) {
    if (layer_desc(layer).state & LAYER_NEGATIVE)
        return true;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            if (s->is_scratch())
                return true;
    return false;
}

struct CANDIDATE {
    int a = 0, b = 0; // shapes
    double distance = 0;
    END_PTS points;
};

// The gaps of one board layer below the limit, between its areas (numbered 1, 2, ... in the
// order of their first element).
void board_layer_gaps(int board_layer, const std::vector<int>& members, int32_t limit,
                      bool polygons_as_pads, bool all_places, const lRECT* frame,
                      std::vector<VECTOR_GAP>& out, CString* note, const DRC_PARAMETERS* rules) {
    // The swell of the element sets' regions (view/element_outline_sets.h).
    const double swell = std::max(1.0, std::round(0.01 * g_db_units_per_mil));
    std::vector<std::unique_ptr<GRP_QT>> sets;
    lPOLYGROUP_CHAIN merged_all;
    std::vector<SHAPE> shapes;
    for (int layer : members) {
        if (layer_has_clear_data(layer)) {
            // No exact union: the merged copper's areas stand as the layer's shapes.
            lPOLYGROUP_CHAIN chain = framed_copper(layer, frame);
            for (const lPOLYGROUP* g = chain.head; g; g = g->next)
                if (g->polygons)
                    shapes.push_back(make_shape(g, false));
            merged_all.splice_front(chain.head);
            chain.head = nullptr;
            if (note)
                *note += format_cstring("%slayer %d measured on its merged copper (clear data)",
                                        note->IsEmpty() ? "" : "; ", layer);
            continue;
        }
        auto set = std::make_unique<GRP_QT>(uint32_t(layer), 1);
        // Regions come cleaned (a region drawn with cut-in lines has them removed) and grown
        // by the set's swell, as the merged copper has them; the swell is added back to
        // their gaps.
        build_layer_set(*set, layer, 3, frame, -1, [polygons_as_pads](const OUTLINE_ELEMENT& e) {
            const int kind = e.element.kind();
            if (kind == KIND_POLYGON)
                return int32_t(polygons_as_pads ? k_pad_region : k_trace_region);
            return int32_t(kind == KIND_PAD ? k_pad_shape : k_trace_shape);
        });
        for (const lPOLYGROUP* g = set->groups.head; g; g = g->next)
            if (g->polygons && g->polygons->count > 0) {
                const int tag = g->tag >> 6;
                shapes.push_back(make_shape(g, tag == k_pad_shape || tag == k_pad_region));
                if (tag == k_pad_region || tag == k_trace_region)
                    shapes.back().grown = swell;
            }
        sets.push_back(std::move(set));
    }
    throw_if_user_abort();
    if (shapes.size() < 2)
        return;
    // Candidate pairs by a sweep over the boxes' left sides.
    std::vector<int> order(shapes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int i, int j) {
        return shapes[size_t(i)].box.xmin < shapes[size_t(j)].box.xmin;
    });
    UNION_FIND areas(shapes.size());
    std::vector<CANDIDATE> candidates;
    // Touching within a unit joins (the merged copper's polygons meet within their swell).
    constexpr double k_touch = 1.0;
    for (size_t oi = 0; oi < order.size(); ++oi) {
        const SHAPE& a = shapes[size_t(order[oi])];
        for (size_t oj = oi + 1; oj < order.size(); ++oj) {
            const SHAPE& b = shapes[size_t(order[oj])];
            if (int64_t(b.box.xmin) - a.box.xmax >= limit)
                break;
            if (!near_box(a.box, b.box, limit))
                continue;
            const PAIR_DISTANCE d = shape_distance(a, b, limit);
            if (d.distance < 0)
                continue;
            if (d.distance <= k_touch)
                areas.join(order[oi], order[oj]);
            else
                candidates.push_back({order[oi], order[oj], d.distance + a.grown + b.grown,
                                      pulled_back(d.points, d.distance, a.grown, b.grown)});
        }
        if ((oi & 255) == 0)
            throw_if_user_abort();
    }
    // Area numbers by first element.
    std::map<int, int> number;
    for (size_t i = 0; i < shapes.size(); ++i)
        number.try_emplace(areas.find(int(i)), int(number.size()) + 1);
    std::sort(candidates.begin(), candidates.end(),
              [](const CANDIDATE& x, const CANDIDATE& y) { return x.distance < y.distance; });
    const double merge = 20.0 * g_db_units_per_mil;
    std::map<std::pair<int, int>, std::vector<size_t>> kept; // per pair of areas, into out
    // A grid cell of a few rules: most shapes fall in a few cells.
    const SHAPE_GRID grid(shapes, std::max<int64_t>(int64_t(limit) * 4, 1000));
    auto area_of = [&](int i) { return areas.find(i); };
    for (const CANDIDATE& c : candidates) {
        int p = number[areas.find(c.a)], q = number[areas.find(c.b)];
        if (p == q)
            continue;
        if (all_places) {
            // A place whose end lies inside other copper of its own area is not on the area's
            // boundary: a closer place of the same pair stands in front of it.
            if (grid.covered(c.points.p1, c.a, areas.find(c.a), area_of) ||
                grid.covered(c.points.p2, c.b, areas.find(c.b), area_of))
                continue;
        }
        const bool pa = shapes[size_t(c.a)].pad, pb = shapes[size_t(c.b)].pad;
        const int32_t code = pa && pb     ? k_drc_pad_pad
                             : (pa || pb) ? k_drc_trace_pad
                                          : k_drc_trace_trace;
        if (rules) {
            const int32_t rule = drc_spacing_rule(*rules, code);
            if (rule <= 0 || round_to_int(c.distance) >= rule)
                continue;
        }
        if (p > q)
            std::swap(p, q);
        std::vector<size_t>& places = kept[{p, q}];
        if (!places.empty() && !all_places)
            continue;
        const double mx = (double(c.points.p1.x) + c.points.p2.x) / 2,
                     my = (double(c.points.p1.y) + c.points.p2.y) / 2;
        bool close = false;
        for (size_t k : places) {
            const END_PTS& s = out[k].points;
            if (std::hypot((double(s.p1.x) + s.p2.x) / 2 - mx, (double(s.p1.y) + s.p2.y) / 2 - my) <
                merge) {
                close = true;
                break;
            }
        }
        if (close)
            continue;
        VECTOR_GAP gap;
        gap.board_layer = board_layer;
        gap.area1 = p;
        gap.area2 = q;
        gap.code = code;
        gap.distance = c.distance;
        gap.points = c.points;
        places.push_back(out.size());
        out.push_back(gap);
    }
}

// The widths of one board layer's elements below the limit: each element's outline measured
// by its narrowest place (arcs as arcs); a grown region gives its growth back.
void board_layer_widths(int board_layer, const std::vector<int>& members, int32_t limit,
                        const lRECT* frame, std::vector<VECTOR_WIDTH>& out) {
    const double swell = std::max(1.0, std::round(0.01 * g_db_units_per_mil));
    auto measure = [&](const lPOLYGROUP& g, double grown) {
        const uint32_t narrowest = group_narrowest(g, false);
        if (narrowest == NO_DISTANCE)
            return;
        const END_PTS pair = g_closest_pair;
        const double width = double(narrowest) - 2 * grown;
        if (width >= limit)
            return;
        const double length = exact_length(pair);
        VECTOR_WIDTH found;
        found.board_layer = board_layer;
        found.distance = std::max(0.0, width);
        // The ends moved in by the growth, each toward the other.
        found.points = length > 2 * grown ? pulled_back(pair, length, -grown, -grown) : pair;
        out.push_back(found);
    };
    for (int layer : members) {
        if (layer_has_clear_data(layer)) {
            lPOLYGROUP_CHAIN chain = framed_copper(layer, frame);
            for (const lPOLYGROUP* g = chain.head; g; g = g->next)
                if (g->polygons)
                    measure(*g, 0);
            continue;
        }
        // Strokes of a round aperture and round or rectangular flashes have their width in
        // their aperture; the other elements are measured on their outlines.
        GRP_QT set(uint32_t(layer), 1);
        build_layer_set(set, layer, 3, frame, -1, [&](const OUTLINE_ELEMENT& e) -> int32_t {
            const int kind = e.element.kind();
            if (kind == KIND_POLYGON)
                return k_trace_region;
            const REGION* r = e.element.region;
            if (!r || r->slot < 0 || r->slot >= k_no_dcode_slot)
                return k_trace_shape;
            const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
            const bool round = a.shape == k_shape_circle && a.x > 0;
            const bool rectangle = a.shape == k_shape_rectangle && a.x > 0 && a.y > 0;
            if (!(round && (kind == KIND_TRACE || kind == KIND_ARC || kind == KIND_PAD)) &&
                !(rectangle && kind == KIND_PAD))
                return k_trace_shape;
            const double width = round ? a.x : std::min(a.x, a.y);
            if (width >= limit)
                return -1;
            // The place: across the element's middle.
            dPOINT at, across(1, 0);
            if (kind == KIND_PAD) {
                const lPOINT p = static_cast<const PAD_ITEM*>(e.element.item)->pos + e.offset;
                at = dPOINT(p.x, p.y);
                if (rectangle && a.y < a.x)
                    across = dPOINT(0, 1);
            } else if (kind == KIND_TRACE) {
                const END_PTS& seg = static_cast<const TRACE_ITEM*>(e.element.item)->seg;
                at = dPOINT((double(seg.p1.x) + seg.p2.x) / 2 + e.offset.x,
                            (double(seg.p1.y) + seg.p2.y) / 2 + e.offset.y);
                const double len = exact_length(seg);
                if (len > 0)
                    across = dPOINT(-(double(seg.p2.y) - seg.p1.y) / len,
                                    (double(seg.p2.x) - seg.p1.x) / len);
            } else {
                const lARC& arc = static_cast<const ARC_ITEM*>(e.element.item)->arc;
                const lPOINT m = arc.mid_point() + e.offset;
                const lPOINT c = arc.centre + e.offset;
                at = dPOINT(m.x, m.y);
                const double len = std::hypot(double(m.x) - c.x, double(m.y) - c.y);
                if (len > 0)
                    across = dPOINT((double(m.x) - c.x) / len, (double(m.y) - c.y) / len);
            }
            VECTOR_WIDTH found;
            found.board_layer = board_layer;
            found.distance = width;
            found.points.p1 = lPOINT(round_to_int(at.x - across.x * width / 2),
                                     round_to_int(at.y - across.y * width / 2));
            found.points.p2 = lPOINT(round_to_int(at.x + across.x * width / 2),
                                     round_to_int(at.y + across.y * width / 2));
            if (!frame || (found.points.p1.x >= frame->xmin && found.points.p1.x <= frame->xmax &&
                           found.points.p1.y >= frame->ymin && found.points.p1.y <= frame->ymax))
                out.push_back(found);
            return -1;
        });
        int n = 0;
        for (const lPOLYGROUP* g = set.groups.head; g; g = g->next) {
            if (g->polygons && g->polygons->count > 0)
                measure(*g, (g->tag >> 6) == k_trace_region ? swell : 0);
            if ((++n & 255) == 0)
                throw_if_user_abort();
        }
    }
}

} // namespace

std::vector<VECTOR_GAP> vector_area_gaps(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                         bool polygons_as_pads, bool all_places, const lRECT* frame,
                                         CString* note, const DRC_PARAMETERS* rules) {
    std::vector<VECTOR_GAP> out;
    if (limit <= 0)
        return out;
    const std::map<int, std::vector<int>> board_layers = drc_board_layers(layers);
    for (const auto& [board_layer, members] : board_layers) {
        progress_set_prefix("Checking board layer %d", board_layer);
        board_layer_gaps(board_layer, members, limit, polygons_as_pads, all_places, frame, out,
                         note, rules);
    }
    progress_set_prefix("%s", "");
    return out;
}

std::vector<VECTOR_WIDTH> vector_element_widths(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                                const lRECT* frame) {
    std::vector<VECTOR_WIDTH> out;
    if (limit <= 0)
        return out;
    const std::map<int, std::vector<int>> board_layers = drc_board_layers(layers);
    for (const auto& [board_layer, members] : board_layers) {
        progress_set_prefix("Checking widths in board layer %d", board_layer);
        board_layer_widths(board_layer, members, limit, frame, out);
    }
    progress_set_prefix("%s", "");
    return out;
}

int run_vector_engine(const DRC_PARAMETERS& rules, const LAYER_CHOOSER_BASE& layers,
                      std::vector<CDRCViolation>& out, const lRECT* frame, CString* note) {
    const int32_t limit = drc_largest_spacing_rule(rules);
    if (note && (rules.options & k_drc_opt_annular_ring))
        *note += "annular rings are measured by the contour and raster checks";
    const bool as_pads = (g_app_settings.get(drc_settings::flags) & 1) != 0;
    const std::vector<VECTOR_GAP> gaps =
        vector_area_gaps(layers, limit, as_pads, true, frame, note, &rules);
    int added = 0;
    for (const VECTOR_GAP& g : gaps) {
        // Compared as the contour engine compares: the distance rounded to a whole unit.
        const int32_t rule = drc_spacing_rule(rules, g.code);
        if (rule <= 0 || round_to_int(g.distance) >= rule)
            continue;
        out.push_back(drc_gap_violation(g.points, round_to_int(g.distance), g.board_layer, g.code));
        ++added;
        if (rules.max_errors > 0 && added >= rules.max_errors)
            break;
    }
    return added;
}
