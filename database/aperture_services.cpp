/*
 * Answers questions about D-code slots and tools from the global tables g_dcode_table and
 * g_tool_table: extents, use counters, shape codes and whether a segment meets an aperture. The
 * segment test walks the slot's rotated primitive list and passes its dark records to
 * record_meets, which reduces each one to a distance test for round forms or a polygon test for
 * straight-edged ones. The geometry runs in double, so products of 32-bit coordinate differences
 * cannot overflow and half units survive.
 */
#include "database/aperture_services.h"

#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "foundation/geometry_types.h"
#include "geometry/ROUTING_PATH.h"

#include <algorithm>
#include <cmath>
#include <vector>

void aperture_half_size(int slot, int32_t* hx, int32_t* hy) {
    *hx = *hy = 0;
    // Both outputs are already zero here, so a bad slot reads as an aperture without extent.
    if (slot < 0 || slot >= k_no_dcode_slot)
        return;
    const lPOINT s = g_dcode_table.entries[slot].aperture.get_size(true);
    const lPOINT h = half_extent(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y));
    *hx = h.x;
    *hy = h.y;
}

int32_t tool_half_diameter(int tool) {
    if (tool < 1 || tool > 255)
        return 0;
    // Adding 1 before halving rounds an odd diameter up: 5 gives 3, 4 gives 2.
    return (g_tool_table.diameters[tool] + 1) / 2;
}

namespace {

int32_t tool_diameter(int32_t tool) {
    if (tool < 1 || tool > 255)
        return 0;
    return g_tool_table.diameters[tool];
}

} // namespace

// The tables count in unsigned words; the store adds signed amounts (the two types may alias).
int32_t* use_counter(int kind, int slot) {
    // Kind 4 is tested first because slot is then a tool number with its own range: 0 is a usable
    // D-code slot but no tool.
    if (kind == 4)
        return slot >= 1 && slot <= 255 ? reinterpret_cast<int32_t*>(&g_tool_table.uses[slot])
                                        : nullptr;
    if (slot < 0 || slot >= k_no_dcode_slot)
        return nullptr;
    // The result points into the table entry itself, so what the caller adds changes the table
    // directly.
    DIX_DESC& e = g_dcode_table.entries[slot];
    switch (kind) {
    case 0:
        return reinterpret_cast<int32_t*>(&e.flashes);
    case 1:
        return reinterpret_cast<int32_t*>(&e.traces);
    case 2:
        return reinterpret_cast<int32_t*>(&e.arcs);
    default:
        return nullptr;
    }
}

namespace {

struct Pt {
    double x, y;
};

// Projects p onto the line through a and b and clamps the position t to the segment. For a (0,0)
// and b (10,0), p (5,3) gives t 0.5 and distance 3; p (13,4) gives t 1.3, clamped to 1, and
// distance 5. A segment of no length keeps t at 0, which avoids a division by zero and measures to
// a.
double point_segment_distance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Twice the signed area of the triangle o, a, b: the sign tells on which side of the line o-a the
// point b lies, and zero means all three are in line.
double cross(Pt o, Pt a, Pt b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A true crossing needs each segment's ends strictly on opposite sides of the other. Collinear
// overlaps make all four products zero and are caught by the end-point distances instead.
bool segments_cross(Pt a, Pt b, Pt c, Pt d) {
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Touching counts as meeting.
    return point_segment_distance(a, c, d) == 0 || point_segment_distance(b, c, d) == 0 ||
           point_segment_distance(c, a, b) == 0 || point_segment_distance(d, a, b) == 0;
}

// Two segments that do not meet are closest at an end point of one of them, so four point
// distances suffice.
double segment_distance(Pt a, Pt b, Pt c, Pt d) {
    if (segments_cross(a, b, c, d))
        return 0;
    return std::min({point_segment_distance(a, c, d), point_segment_distance(b, c, d),
                     point_segment_distance(c, a, b), point_segment_distance(d, a, b)});
}

// Even-odd rule: counts the edges crossed by a ray from p towards larger x. The strict comparison
// on both ends counts a shared vertex once and skips horizontal edges, so the division never has a
// zero divisor.
bool inside_polygon(Pt p, const std::vector<Pt>& v) {
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    return inside;
}

// A segment wholly inside crosses no edge, hence the test of its ends before the edges. Fewer than
// three vertices enclose nothing.
bool meets_polygon(Pt a, Pt b, const std::vector<Pt>& v) {
    if (v.size() < 3)
        return false;
    if (inside_polygon(a, v) || inside_polygon(b, v))
        return true;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        if (segments_cross(a, b, v[j], v[i]))
            return true;
    return false;
}

// Whether the segment meets the dark area of one record.
bool record_meets(const PRIM_TYPE* r, Pt a, Pt b) {
    const int32_t* w = r->body();
    switch (r->type) {
    case k_prim_circle:
        return point_segment_distance({double(w[1]), double(w[2])}, a, b) <= w[0] / 2.0;
    // The segment misses the ring if it stays outside the outer circle or wholly within the hole;
    // its farthest point from the centre is one of its ends. With outer 100 and inner 60, a
    // segment from the centre to 20 away has far 20, below 30, and misses; one reaching 40 away
    // meets.
    case k_prim_ring: {
        const Pt c{double(w[2]), double(w[3])};
        const double far =
            std::max(std::hypot(a.x - c.x, a.y - c.y), std::hypot(b.x - c.x, b.y - c.y));
        return point_segment_distance(c, a, b) <= w[0] / 2.0 && far >= w[1] / 2.0;
    }
    case k_prim_rect: {
        const double x1 = w[2] - w[0] / 2.0, x2 = x1 + w[0], y1 = w[3] - w[1] / 2.0, y2 = y1 + w[1];
        return meets_polygon(a, b, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    }
    case k_prim_line_round:
        return segment_distance(a, b, {double(w[1]), double(w[2])}, {double(w[3]), double(w[4])}) <=
               w[0] / 2.0;
    case k_prim_line_square: {
        const double dx = w[3] - w[1], dy = w[4] - w[2];
        const double len = std::hypot(dx, dy);
        const double h = w[0] / 2.0;
        // (nx, ny) is the half width at right angles to the line. From (0,0) to (10,0) with width
        // 4 it is (0,2), so the box ends flush at both end points. A line of no length has no
        // direction and becomes an upright square of side w[0].
        const double nx = len > 0 ? -dy / len * h : 0, ny = len > 0 ? dx / len * h : h;
        const Pt p1{double(w[1]), double(w[2])}, p2{double(w[3]), double(w[4])};
        if (len == 0)
            return meets_polygon(a, b,
                                 {{p1.x - h, p1.y - h},
                                  {p1.x + h, p1.y - h},
                                  {p1.x + h, p1.y + h},
                                  {p1.x - h, p1.y + h}});
        return meets_polygon(a, b,
                             {{p1.x + nx, p1.y + ny},
                              {p2.x + nx, p2.y + ny},
                              {p2.x - nx, p2.y - ny},
                              {p1.x - nx, p1.y - ny}});
    }
    case k_prim_outline:
    case k_prim_outline2: {
        std::vector<Pt> v;
        for (int i = 0; i < r->vertices; ++i)
            v.push_back({double(w[2 * i]), double(w[2 * i + 1])});
        return meets_polygon(a, b, v);
    }
    case k_prim_arc:
    case k_prim_arc2: {
        // The stroke's whole circle: a segment near the arc's radius band meets it.
        const Pt c{double(w[5]), double(w[6])};
        // With radius w[7] of 100 and width w[0] of 10, the band runs from 95 to 105: near must be
        // at most 105 and far at least 95.
        const double near = point_segment_distance(c, a, b);
        const double far =
            std::max(std::hypot(a.x - c.x, a.y - c.y), std::hypot(b.x - c.x, b.y - c.y));
        return near <= w[7] + w[0] / 2.0 && far >= w[7] - w[0] / 2.0;
    }
    default: {
        // Polygon sets and others: their box.
        lRECT box;
        primitive_bounding_box(r, box);
        return !box.is_inverted() && meets_polygon(a, b,
                                                   {{double(box.xmin), double(box.ymin)},
                                                    {double(box.xmax), double(box.ymin)},
                                                    {double(box.xmax), double(box.ymax)},
                                                    {double(box.xmin), double(box.ymax)}});
    }
    }
}

} // namespace

bool aperture_meets_segment(int slot, const END_PTS* segment) {
    if (slot < 0 || slot >= k_no_dcode_slot)
        return false;
    const PRIM_LIST_HEADER* list = g_dcode_table.entries[slot].aperture.rotated_primitive_list();
    if (!list || list->count == 0)
        return false;
    // A null segment is answered only after the empty-list test, so true means that the list holds
    // at least one record, dark or clear.
    if (!segment)
        return true;
    const Pt a{double(segment->p1.x), double(segment->p1.y)};
    const Pt b{double(segment->p2.x), double(segment->p2.y)};
    bool met = false;
    // Returning false ends the walk at the first dark record met. The walk's own result is also
    // false for a malformed record, so the answer is taken from met.
    for_each_primitive_fn(list, [&](const PRIM_TYPE* r) {
        met = r->polarity && record_meets(r, a, b);
        return !met;
    });
    return met;
}

uint8_t aperture_shape(int slot) {
    const APERTURE* a = aperture_of_slot(slot);
    return a ? a->shape : k_shape_undefined;
}

void install_tool_diameters() {
    // A function is installed, not a copy of the diameters, so later changes to the tool table are
    // seen without another call.
    g_routing_path_services.tool_diameter = tool_diameter;
}

void clear_aperture_tables() {
    clear_dcode_table();
    for (auto& uses : g_tool_table.uses)
        uses = 0;
    g_tool_table.reset();
    g_tool_table.rebuild_chains();
}
