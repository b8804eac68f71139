#include "view/aperture_recognition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/db_lengths.h"
#include "foundation/round_to_int.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
#include "geometry/outline_simplification.h"
#include "geometry/polygon_as_circle.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "polysets/aperture_outlines.h"

namespace {

// The most primitives plus outline vertices a macro may have to be compared with the standard
// shapes by its outline.
constexpr uint32_t k_most_recognised_vertices = 2000;

bool near(int64_t a, int64_t b, int32_t tol) {
    return std::llabs(a - b) <= tol;
}

// The standard shape that the primitives describe, or false.
bool direct_shape(const S_HEADER& h, int32_t tol, bool any_angle, APERTURE& out) {
    const PRIM_LIST_HEADER& list = h.list;
    const PRIM_TYPE* r = first_primitive(&list);
    const int32_t* b = r->body();
    if (list.count == 2 && r->type == k_prim_circle && r->polarity == 1) {
        const PRIM_TYPE* r2 = r;
        next_primitive(r2);
        const int32_t* c = r2->body();
        if (r2->type == k_prim_circle && r2->polarity == 0 && near(b[1], 0, tol) &&
            near(b[2], 0, tol) && near(c[1], 0, tol) && near(c[2], 0, tol) && c[0] < b[0]) {
            out.shape = k_shape_circle;
            out.x = b[0];
            out.y = c[0];
            return true;
        }
        return false;
    }
    if (list.count != 1 || r->polarity != 1)
        return false;
    switch (r->type) {
    case k_prim_circle:
        if (!near(b[1], 0, tol) || !near(b[2], 0, tol))
            return false;
        out.shape = k_shape_circle;
        out.x = b[0];
        out.y = 0;
        return true;
    case k_prim_rect:
        if (!near(b[2], 0, tol) || !near(b[3], 0, tol))
            return false;
        out.x = b[0];
        out.y = b[1];
        out.make_rectangle();
        return true;
    case k_prim_line_square:
    case k_prim_line_round: {
        if (!near(int64_t(b[1]) + b[3], 0, 2 * tol) || !near(int64_t(b[2]) + b[4], 0, 2 * tol))
            return false;
        const double dx = b[3] - b[1], dy = b[4] - b[2];
        const double len = std::hypot(dx, dy);
        double angle = len > 0 ? std::atan2(dy, dx) * 180.0 / M_PI : 0.0;
        const bool square = r->type == k_prim_line_square;
        const int32_t along = round_to_int(square ? len : len + b[0]);
        const double quarter = std::fmod(std::fabs(angle), 90.0);
        if (!any_angle && quarter > 1e-9 && std::fabs(quarter - 90.0) > 1e-9)
            return false;
        out.x = along;
        out.y = b[0];
        if (square) {
            out.make_rectangle();
        } else {
            out.shape = k_shape_obround;
            out.make_obround();
        }
        out.set_rotation(std::round(angle * 100.0) / 100.0);
        return true;
    }
    default:
        return false;
    }
}

bool direct_conversion(APERTURE& a, int32_t tol, int flag) {
    const S_HEADER* h = a.macro_header();
    if (!h || h->list.count == 0 || !primitive_list_well_formed(&h->list, h->list.bytes))
        return false;
    APERTURE result;
    result.reset(k_shape_circle);
    if (!direct_shape(*h, tol, flag != 0, result) || !result.check_sizes(true))
        return false;
    a = result;
    return true;
}

// The aperture's outline groups about the origin (rotated by its angle), empty ones removed.
lPOLYGROUP_CHAIN aperture_outline_chain(const APERTURE& a) {
    lPOLYGROUP_CHAIN chain;
    group_chain_from_aperture(chain, a, true);
    chain.remove_empty();
    return chain;
}

// 0.1 mil (or any mil count) in database units, at least one unit.
int32_t mils_in_units(double mils) {
    return std::max<int32_t>(1, to_db_units(mils));
}

// The inner polygon lies within the outer one: what is left of it outside has no more area than
// a sliver of one unit along its boundary (the rounding of two integer outlines).
bool lies_within(const lPOLY& inner, const lPOLY& outer) {
    if (inner.is_degenerate() || outer.is_degenerate() || !inner.box.is_inside(outer.box))
        return false;
    lPOLYGROUP a(inner), b(outer);
    a.orient(true);
    b.orient(true);
    lPOLYGROUP_CHAIN left(combine_groups(&a, &b, SET_DIFFERENCE));
    return std::fabs(left.area()) <= std::max(1.0, a.perimeter());
}

// The outline inside the polygon (mode 1) or the polygon inside the outline (mode 0).
bool outline_vs_polygon(const lPOLYGROUP_CHAIN& outline, int mode, const lPOLY& polygon) {
    if (outline.count() != 1 || !outline.head->outline())
        return false;
    const lPOLY& own = *outline.head->outline();
    return mode == 1 ? lies_within(own, polygon) : lies_within(polygon, own);
}

// The middle of a box, rounded toward minus infinity in halves.
lPOINT box_middle(const lRECT& box) {
    return lPOINT(int32_t((int64_t(box.xmin) + box.xmax) / 2),
                  int32_t((int64_t(box.ymin) + box.ymax) / 2));
}

// A candidate of the shape with sizes x, y (and a rotation) in the band of the group.
bool candidate_fits(int shape, int32_t x, int32_t y, double rotation, const lPOLYGROUP& group,
                    lPOINT centre, int32_t tolerance, APERTURE& out) {
    APERTURE c;
    c.reset(shape);
    c.x = x;
    c.y = y;
    if (shape == k_shape_circle || shape == k_shape_octagon || shape == k_shape_diamond)
        c.y = 0;
    if (shape == k_shape_rectangle)
        c.make_rectangle();
    if (shape == k_shape_obround)
        c.make_obround();
    if (rotation != 0)
        c.set_rotation(rotation);
    if (!c.check_sizes(true))
        return false;
    lPOLYGROUP_CHAIN outline = aperture_outline_chain(c);
    if (outline.count() != 1)
        return false;
    outline.translate(centre);
    if (!outline_in_band(group, *outline.head, tolerance))
        return false;
    out = c;
    return true;
}

// The angle of a group's outline that brings it to its axis-parallel position: the direction
// of a rectangle's long side, else of the longest straight edge, folded into [0, 90) degrees.
double outline_angle(const lPOLY& outline) {
    int32_t sides[2];
    double radians = 0;
    double degrees = 0;
    if (outline.is_rectangle(sides, &radians))
        degrees = radians * 180.0 / M_PI;
    else if ((degrees = outline.longest_edge_angle()) == 180.0)
        return 0.0; // no straight edge to go by
    degrees = std::fmod(degrees, 90.0);
    if (degrees < 0)
        degrees += 90.0;
    if (degrees < 0.05 || 90.0 - degrees < 0.05)
        return 0.0; // integer corners: as good as the axis
    return std::round(degrees * 1000.0) / 1000.0;
}

void recognize_in_place(RECOGNITION_REQUEST& rq, lPOLYGROUP& group) {
    APERTURE& out = rq.result;
    const int32_t tol = std::max<int32_t>(rq.tolerance, 1);
    // Holes no wider than the tolerance are dust.
    group.remove_holes_if([tol](lPOLY* hole) {
        return std::min(hole->box.width(), hole->box.height()) <= tol;
    });
    const lPOLY* outline = group.outline();
    if (!outline || outline->is_degenerate())
        return;
    const lRECT box = outline->box;
    const int64_t w64 = box.width(), h64 = box.height();
    if (w64 <= 0 || h64 <= 0 || w64 > INT32_MAX || h64 > INT32_MAX)
        return;
    const int32_t X = int32_t(w64), Y = int32_t(h64);
    const lPOINT centre = box_middle(box);
    rq.centre = centre;
    const lPOLY* hole = group.holes();
    if (hole && hole->next)
        return;
    if (hole) {
        // A ring: outline and hole both circles about one centre.
        const CIRCLE_FIT a = polygon_as_circle(*outline, uint32_t(tol));
        const CIRCLE_FIT b = polygon_as_circle(*hole, uint32_t(tol));
        if (a.x == INVALID_COORD || b.x == INVALID_COORD ||
            std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y)) > tol)
            return;
        APERTURE c;
        c.reset(k_shape_circle);
        if (a.d > INT32_MAX)
            return;
        c.x = int32_t(a.d);
        c.y = int32_t(b.d);
        if (c.y <= 0 || c.y >= c.x || !c.check_sizes(true))
            return;
        out = c;
        rq.centre = lPOINT(a.x, a.y);
        return;
    }
    if (!group.contains_point(centre.x, centre.y))
        return;
    if (outline->is_axis_rectangle()) {
        out.reset(k_shape_rectangle);
        out.x = X;
        out.y = Y;
        out.make_rectangle();
        return;
    }
    const bool flag = rq.flag != 0;
    APERTURE found;
    if (std::llabs(int64_t(X) - Y) <= tol) {
        for (int shape : {int(k_shape_circle), int(k_shape_octagon), int(k_shape_diamond)}) {
            if (shape == k_shape_diamond && flag)
                continue;
            if (candidate_fits(shape, X, Y, 0, group, centre, tol, found)) {
                out = found;
                return;
            }
        }
    } else {
        for (int shape : {int(k_shape_rectangle), int(k_shape_obround)})
            if (candidate_fits(shape, X, Y, 0, group, centre, tol, found)) {
                out = found;
                return;
            }
        if (X > Y && outline->has_arcs()) {
            if (candidate_fits(k_shape_bullet, X, Y, 0, group, centre, tol, found) ||
                (!flag && candidate_fits(k_shape_bullet, X, Y, 180, group, centre, tol, found))) {
                out = found;
                return;
            }
        }
    }
    lPOLY moved(*outline);
    moved.translate(-centre);
    APERTURE q = recognize_rounded_rectangle(moved, tol, false);
    if (q.shape == k_shape_rounded_rect)
        out = q;
}

} // namespace

RECOGNITION_REQUEST::RECOGNITION_REQUEST(const lPOLYGROUP& g, int32_t t, int m, int f)
    : group(new lPOLYGROUP(g)), tolerance(t), mode(m), flag(f) {}

RECOGNITION_REQUEST::~RECOGNITION_REQUEST() {
    delete group;
}

void recognize_aperture_shape(RECOGNITION_REQUEST& rq) {
    rq.result.reset(k_shape_none);
    rq.result.x = 0;
    rq.result.y = 10000;
    std::unique_ptr<lPOLYGROUP> group(rq.group);
    rq.group = nullptr;
    if (!group || group->is_empty())
        return;
    group->orient(true);
    const lRECT box = group->outline()->box;
    const lPOINT origin = box_middle(box);
    double angle = 0;
    if (rq.flag != 0) {
        // A shape that matches as it lies keeps rotation 0 (an octagon or a square whose sides
        // run at 45 degrees is no turned shape).
        lPOLYGROUP as_is(*group);
        recognize_in_place(rq, as_is);
        if (rq.result.shape != k_shape_none)
            return;
        // A turned shape is recognised in its axis-parallel position.
        angle = outline_angle(*group->outline());
        if (angle != 0) {
            group->translate(-origin);
            group->rotate(-angle);
            group->translate(origin);
        }
    }
    recognize_in_place(rq, *group);
    if (rq.result.shape != k_shape_none && angle != 0) {
        // Back to where the shape lies: the centre turns about the group's box middle.
        const double r = angle * M_PI / 180.0;
        const double dx = double(rq.centre.x) - origin.x, dy = double(rq.centre.y) - origin.y;
        rq.centre = lPOINT(round_to_int(origin.x + dx * std::cos(r) - dy * std::sin(r)),
                           round_to_int(origin.y + dx * std::sin(r) + dy * std::cos(r)));
        // Turns the shape's symmetry maps onto itself are no rotation.
        const int shape = rq.result.shape;
        const double period = shape == k_shape_circle                                    ? 0.0
                              : shape == k_shape_octagon                                 ? 45.0
                              : shape == k_shape_square || shape == k_shape_diamond      ? 90.0
                              : shape == k_shape_bullet                                  ? 360.0
                                                                                         : 180.0;
        double turned = period > 0 ? std::fmod(rq.result.rotation + angle, period) : 0.0;
        if (turned < 0)
            turned += period;
        if (period - turned < 1e-6)
            turned = 0;
        rq.result.set_rotation(turned);
    }
    if (rq.result.shape == k_shape_none && (rq.mode & k_recognize_custom_result)) {
        if (angle != 0) {
            group->translate(-origin);
            group->rotate(angle);
            group->translate(origin);
        }
        make_drawn_aperture(rq.result, *group);
    }
}

APERTURE recognize_rounded_rectangle(const lPOLY& polygon, int32_t tolerance, bool any_angle) {
    APERTURE none;
    none.reset(k_shape_undefined);
    const int32_t t = std::max(tolerance, mils_in_units(0.1));
    lPOLY copy(polygon);
    copy.orient(false);
    simplify_outline(copy, t);
    if (copy.is_degenerate())
        return none;
    // The sides and corners: straight edges no longer than t are steps between two pieces, and
    // arcs about one centre (within t) that follow each other are one corner.
    struct PIECE {
        bool arc;
        lPOLY_EDGE edge;
        double length;
    };
    std::vector<PIECE> pieces;
    int32_t index = 0;
    int guard = 0;
    do {
        lPOLY_EDGE e;
        copy.next_merged_edge(e, &index);
        if (++guard > copy.count + 1)
            break;
        const double len = e.is_arc() ? 0.0 : std::round(e.length());
        if (!e.is_arc() && len <= t)
            continue;
        if (e.is_arc() && !pieces.empty() && pieces.back().arc &&
            std::max(std::llabs(int64_t(pieces.back().edge.centre.x) - e.centre.x),
                     std::llabs(int64_t(pieces.back().edge.centre.y) - e.centre.y)) <= t)
            continue; // the same corner
        pieces.push_back({e.is_arc(), e, len});
        if (pieces.size() > 9)
            return none;
    } while (index != 0);
    if (pieces.size() > 1 && pieces.front().arc && pieces.back().arc &&
        std::max(std::llabs(int64_t(pieces.back().edge.centre.x) - pieces.front().edge.centre.x),
                 std::llabs(int64_t(pieces.back().edge.centre.y) - pieces.front().edge.centre.y)) <=
            t)
        pieces.pop_back(); // the corner the walk began inside
    int straight = 0, arcs = 0;
    double radii = 0;
    double longest = -1;
    lPOLY_EDGE longest_edge;
    for (const PIECE& p : pieces) {
        if (p.arc) {
            ++arcs;
            radii += p.edge.radius;
        } else {
            ++straight;
            if (p.length > longest) {
                longest = p.length;
                longest_edge = p.edge;
            }
        }
    }
    if (straight != 4 || arcs != 4)
        return none;
    const END_PTS ends = longest_edge.end_points();
    double angle = std::atan2(double(ends.p2.y) - ends.p1.y, double(ends.p2.x) - ends.p1.x) *
                   180.0 / M_PI;
    angle = std::fmod(angle, 90.0);
    if (angle < 0)
        angle += 90.0;
    // A side whose ends are within the tolerance of the axis is the axis (integer corners of a
    // turned shape do not lie exactly on it).
    const double slack = std::atan2(double(t), std::max(longest, 1.0)) * 180.0 / M_PI;
    if (angle > slack && 90.0 - angle > slack) {
        if (!any_angle)
            return none;
        angle = std::round(angle * 1000.0) / 1000.0;
        copy.rotate(-angle);
    } else {
        angle = 0;
    }
    const int32_t r = round_to_int(radii / 4);
    const int64_t W = copy.box.width(), H = copy.box.height();
    if (2 * int64_t(r) >= std::min(W, H) || W > INT32_MAX || H > INT32_MAX)
        return none;
    const int32_t R = r & ~3;
    const int32_t d = std::min(R / 10, t);
    copy.translate(-box_middle(copy.box));
    const int32_t w = int32_t(W), h = int32_t(H);
    APERTURE inner;
    inner.reset(k_shape_rounded_rect);
    inner.x = w - d;
    inner.y = h - d;
    inner.data = uintptr_t(uint32_t(std::max(R - d, 0)));
    if (inner.x > d && inner.y > d && R - d > 0 && !outline_matches(inner, 1, copy, 0, 0))
        return none;
    APERTURE outer;
    outer.reset(k_shape_rounded_rect);
    outer.x = w + d;
    outer.y = h + d;
    outer.data = uintptr_t(uint32_t(R + d));
    if (!outline_matches(outer, 0, copy, 0, 0))
        return none;
    APERTURE q;
    q.reset(k_shape_rounded_rect);
    q.x = w;
    q.y = h;
    q.data = uintptr_t(uint32_t(R));
    if (angle != 0)
        q.set_rotation(angle);
    return q;
}

bool outline_matches(const APERTURE& aperture, int mode, const lPOLY& polygon, int32_t x,
                     int32_t y) {
    lPOLYGROUP_CHAIN outline = aperture_outline_chain(aperture);
    outline.translate(lPOINT(x, y));
    return outline_vs_polygon(outline, mode, polygon);
}

bool outline_matches(const APERTURE& aperture, int mode, const lPOLYGROUP& group, int32_t x,
                     int32_t y) {
    return group.outline() && outline_matches(aperture, mode, *group.outline(), x, y);
}

bool outline_in_band(const lPOLYGROUP& group, const lPOLYGROUP& candidate, int32_t t) {
    if (group.is_empty() || group.holes() || !candidate.outline())
        return false;
    const int32_t band = std::max<int32_t>(t, 1);
    const lPOLYGROUP outline(*group.outline());
    lPOLYGROUP_CHAIN grown(offset_group(outline, 2 * band, false));
    grown.remove_empty();
    if (grown.count() != 1 || !lies_within(*candidate.outline(), *grown.head->outline()))
        return false;
    lPOLYGROUP_CHAIN shrunk(offset_group(outline, -2 * band, false));
    shrunk.remove_empty();
    for (const lPOLYGROUP* g = shrunk.head; g; g = g->next)
        if (!lies_within(*g->outline(), *candidate.outline()))
            return false;
    return true;
}

bool make_drawn_aperture(APERTURE& aperture, const lPOLYGROUP& group) {
    if (group.is_empty()) {
        aperture.reset(k_shape_none);
        return false;
    }
    PrimListBuffer records;
    records.append_polyset(1, group);
    MACRO_BUILDER builder("<Drawn>");
    builder.add_list(records.header());
    APERTURE built;
    if (!builder.assign_to(built) || built.shape != k_shape_custom) {
        aperture.reset(k_shape_none);
        return false;
    }
    aperture = built;
    return true;
}

bool make_drawn_aperture(APERTURE& aperture, const lPOLYGROUP_CHAIN& chain, bool centre) {
    lPOINT shift(0, 0);
    if (centre) {
        const lRECT box = chain.get_bbox();
        if (!box.is_inverted())
            shift = mid_point(lPOINT(box.xmin, box.ymin), lPOINT(box.xmax, box.ymax));
    }
    PrimListBuffer records;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        if (g->is_empty())
            continue;
        lPOLYGROUP moved(*g);
        moved.translate_back(shift);
        records.append_polyset(1, moved);
    }
    APERTURE built;
    if (records.count() > 0) {
        MACRO_BUILDER builder("<Drawn>");
        builder.add_list(records.header());
        if (!builder.assign_to(built) || built.shape != k_shape_custom)
            built.reset(k_shape_none);
    } else {
        built.reset(k_shape_none);
    }
    aperture = built;
    return aperture.shape == k_shape_custom;
}

void make_rounded_rectangle(APERTURE& aperture, int32_t x, int32_t y, int32_t r) {
    aperture.reset(k_shape_rounded_rect);
    aperture.x = x;
    aperture.y = y;
    aperture.data = uintptr_t(uint32_t(std::max<int32_t>(0, std::min(std::min(x, y) / 3, r))));
}

namespace {

// What simplifying found for one outline and request (see simplify_custom_aperture).
struct SIMPLIFIED_SHAPE {
    bool found = false;
    APERTURE result; // the standard shape, when found
};

// Everything the recognition of a simplifying request reads: the group's polygons word for word
// (with their flags, but for the marks and ownership that change no geometry), the tolerance,
// the flag and the database unit (a step's floor is 0.1 mil in units).
std::string recognition_key(const lPOLYGROUP& group, int32_t tol, int flag) {
    std::string key;
    const auto add = [&key](const void* data, size_t bytes) {
        key.append(static_cast<const char*>(data), bytes);
    };
    const int32_t head[4] = {tol, flag, to_db_units(1000.0), group.tag};
    add(head, sizeof head);
    for (const lPOLY* p = group.outline(); p; p = p->next) {
        const uint32_t flags = p->flags & ~uint32_t(POLY_MARK | POLY_NOT_OWNED);
        const int32_t sizes[2] = {p->used, p->count};
        add(&flags, sizeof flags);
        add(sizes, sizeof sizes);
        if (p->used > 0)
            add(p->coords, size_t(p->used) * sizeof(int32_t));
    }
    return key;
}

// Bounded: a file of thousands of distinct macros (hostile, or a generated panel) starts the
// table again rather than growing it, and an outline of more than a few hundred vertices (no
// standard shape has them) is not kept: at most 1,024 entries of 4 KB each.
constexpr size_t k_most_kept_shapes = 1024;
constexpr size_t k_longest_kept_key = 4096;

std::mutex g_simplified_mutex;
std::unordered_map<std::string, SIMPLIFIED_SHAPE>& simplified_shapes() {
    static std::unordered_map<std::string, SIMPLIFIED_SHAPE> table;
    return table;
}

std::optional<SIMPLIFIED_SHAPE> find_simplified_shape(const std::string& key) {
    const std::lock_guard<std::mutex> lock(g_simplified_mutex);
    const auto it = simplified_shapes().find(key);
    if (it == simplified_shapes().end())
        return std::nullopt;
    return it->second;
}

void keep_simplified_shape(const std::string& key, bool found, const APERTURE& result) {
    if (key.size() > k_longest_kept_key)
        return;
    const std::lock_guard<std::mutex> lock(g_simplified_mutex);
    auto& table = simplified_shapes();
    if (table.size() >= k_most_kept_shapes)
        table.clear();
    SIMPLIFIED_SHAPE& kept = table[key];
    kept.found = found;
    if (found)
        kept.result = result;
}

} // namespace

bool simplify_custom_aperture(APERTURE& a, int32_t tolerance, bool exact, int flag) {
    if (a.shape != k_shape_custom || !a.macro_header())
        return false;
    int32_t tol = tolerance < 0 ? 0 : tolerance;
    if (!exact)
        tol = std::min<int32_t>(tol, std::min(a.x, a.y) / 80);
    if (direct_conversion(a, tol, flag))
        return true;
    // A standard shape is a handful of primitives; a heavy macro is not one and is not worth
    // the outline work (hostile files define thousands of them).
    uint32_t weight = 0;
    for_each_primitive_fn(&a.macro_header()->list, [&weight](const PRIM_TYPE* r) {
        weight += 1 + r->vertices;
        return weight <= k_most_recognised_vertices;
    });
    if (weight > k_most_recognised_vertices)
        return false;
    lPOLYGROUP_CHAIN outline;
    try {
        outline = aperture_outline_chain(a);
    } catch (const std::exception&) {
        return false; // an outline the polygon kit cannot build stays custom
    }
    if (outline.count() != 1)
        return false;
    if (!outline.head->holes() && !exact)
        tol = std::min<int32_t>(tol, std::min(a.x, a.y) / 80);
    // A board's layers define the same macro apertures again and again (the octagon pads of
    // both copper sides and both masks): the outline work, most of the time of reading such a
    // file, is done once per outline and request.
    const std::string key = recognition_key(*outline.head, tol, flag);
    if (const std::optional<SIMPLIFIED_SHAPE> known = find_simplified_shape(key)) {
        if (!known->found)
            return false;
        a = known->result;
        return true;
    }
    RECOGNITION_REQUEST rq(*outline.head, tol, k_recognize_simplify, flag);
    try {
        recognize_aperture_shape(rq);
    } catch (const std::exception&) {
        return false; // not kept: a failure of the polygon kit is no answer
    }
    // The shape must sit on the aperture's own origin, or every flash would move.
    const bool found =
        rq.result.shape != k_shape_none && rq.result.shape != k_shape_custom &&
        std::max(std::abs(rq.centre.x), std::abs(rq.centre.y)) <= std::max<int32_t>(tol, 1);
    keep_simplified_shape(key, found, rq.result);
    if (!found)
        return false;
    aperture_move(a, rq.result);
    return true;
}

bool simplify_custom_aperture_auto(APERTURE& a) {
    if (a.shape != k_shape_custom)
        return false;
    const int32_t tol = std::min<int32_t>(std::min(a.x, a.y) / 80, to_db_units(0.05));
    return simplify_custom_aperture(a, tol, true, 1);
}

void aperture_move(APERTURE& target, APERTURE& source) {
    target = source;
    source.reset(k_shape_undefined);
}
