/*
 * Finds the places where the centre lines of traces and arcs cross into and out of pads, and turns
 * them into trace pieces or marks at the pad edge. classify_pad_zone() fixes the zone form first;
 * find_trace_pad_contacts() then walks the chosen layers, sizes the zone for each trace group and
 * collects INT_P records through add_segment_contacts(). close_contacts() ends and indexes the
 * list, after which emit_contact_pieces() and the run functions read it. The steps share their
 * state through globals, so one search must be done with its contacts before the next starts.
 */
#include "fabrication/trace_pad_contacts.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/aperture_services.h"
#include "database/db_lengths.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"

#include <algorithm>
#include <cmath>
#include <optional>

// 0 is a circle, 1 a box, 2 an oblong lying along x, 3 one along y, and 9 a shape without a zone,
// in which no point counts as inside.
uint8_t g_pad_zone_class = 0;
lPOINT g_pad_half_extent{0, 0};
int32_t g_trace_slot = 0;
int32_t g_trace_half_width = 0;
int32_t g_zone_margin = 0;
int32_t g_contact_offset = 0;
// [0] is the plain zone and [1] the one grown by g_zone_margin. The sizes hold for one trace
// aperture; the centre is moved from pad to pad during the tests.
PAD_ZONE g_pad_zones[2];
// Records of one element lie next to each other in walk order; after close_contacts() a
// terminating record ends the list, and readers test for it instead of the size.
std::vector<INT_P> g_contacts;
std::vector<CONTACT_INDEX_ENTRY> g_contact_index;
uint32_t g_traces_with_contacts = 0;
uint32_t g_contact_emissions = 0;
uint32_t g_item_count = 0;

namespace {

int g_segment_order = 0; // 0: x then y; 1: y then x

int compare_in_order(lPOINT a, lPOINT b) {
    const int32_t a1 = g_segment_order ? a.y : a.x, b1 = g_segment_order ? b.y : b.x;
    if (a1 != b1)
        return a1 < b1 ? -1 : 1;
    const int32_t a2 = g_segment_order ? a.x : a.y, b2 = g_segment_order ? b.x : b.y;
    return a2 < b2 ? -1 : (a2 > b2 ? 1 : 0);
}

int64_t rounded_length(int64_t dx, int64_t dy) {
    // Doubles keep the squares from overflowing. The length is rounded before the comparison, so a
    // point 100.4 away counts as inside a radius of 100.
    return static_cast<int64_t>(std::floor(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)) + 0.5));
}

bool inside_zone(const PAD_ZONE& z, lPOINT p) {
    const int64_t dx = std::llabs(int64_t(p.x) - z.centre.x);
    const int64_t dy = std::llabs(int64_t(p.y) - z.centre.y);
    switch (g_pad_zone_class) {
    case 0:
        return rounded_length(dx, dy) <= z.radius;
    case 1:
        return dx <= z.hx && dy <= z.hy;
    case 2:
        // Within the straight middle the box decides; beyond it the distance from the end circle's
        // centre does. With hx 50, hy 20, core_x 30 and radius 20, an offset of (45, 15) lies in
        // the box, but its length of 21 from (30, 0) puts it outside.
        return dx <= z.hx && dy <= z.hy &&
               (dx - z.core_x < 1 || rounded_length(dx - z.core_x, dy) <= z.radius);
    case 3:
        return dx <= z.hx && dy <= z.hy &&
               (dy - z.core_y < 1 || rounded_length(dx, dy - z.core_y) <= z.radius);
    default:
        return false;
    }
}

struct SPAN {
    double t0, t1;
};

// The parameters along a + t (b - a) inside a circle.
std::optional<SPAN> circle_span(double ax, double ay, double dx, double dy, double cx, double cy,
                                double r) {
    // Solves |a + t d - c| = r for t, where 0 is the segment start and 1 its end; the result isn't
    // limited to that range. From (0, 0) to (100, 0) with a circle of radius 10 at (50, 0) it
    // gives 0.4 and 0.6.
    const double fx = ax - cx, fy = ay - cy;
    const double A = dx * dx + dy * dy;
    // A segment of zero length lies inside as a whole or not at all, and must not reach the
    // division by A.
    if (A == 0)
        return fx * fx + fy * fy <= r * r ? std::optional<SPAN>(SPAN{0, 1}) : std::nullopt;
    const double B = 2 * (fx * dx + fy * dy);
    const double C = fx * fx + fy * fy - r * r;
    const double disc = B * B - 4 * A * C;
    if (disc < 0)
        return std::nullopt;
    const double s = std::sqrt(disc);
    return SPAN{(-B - s) / (2 * A), (-B + s) / (2 * A)};
}

// The parameters inside the box |x - cx| <= hx, |y - cy| <= hy.
std::optional<SPAN> box_span(double ax, double ay, double dx, double dy, double cx, double cy,
                             double hx, double hy) {
    double t0 = -1e300, t1 = 1e300;
    auto clip = [&](double a, double d, double lo, double hi) {
        if (d == 0)
            return a >= lo && a <= hi;
        double u = (lo - a) / d, v = (hi - a) / d;
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        return t0 <= t1;
    };
    if (!clip(ax, dx, cx - hx, cx + hx) || !clip(ay, dy, cy - hy, cy + hy))
        return std::nullopt;
    // Neither axis narrowed the interval, so it still holds the huge start values; a point inside
    // gets the whole segment instead.
    if (dx == 0 && dy == 0)
        return SPAN{0, 1};
    return SPAN{t0, t1};
}

std::optional<SPAN> merge(std::optional<SPAN> a, std::optional<SPAN> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    // Joining the outer limits is right only because the parts of an oblong touch or overlap and
    // together are convex, so a line has no gap between them.
    return SPAN{std::min(a->t0, b->t0), std::max(a->t1, b->t1)};
}

// The interval of the segment's line inside the zone (parameters along p1 -> p2).
std::optional<SPAN> zone_span(const PAD_ZONE& z, lPOINT p1, lPOINT p2) {
    const double ax = p1.x, ay = p1.y, dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double cx = z.centre.x, cy = z.centre.y;
    switch (g_pad_zone_class) {
    case 0:
        return circle_span(ax, ay, dx, dy, cx, cy, z.radius);
    case 1:
        return box_span(ax, ay, dx, dy, cx, cy, z.hx, z.hy);
    case 2:
        return merge(box_span(ax, ay, dx, dy, cx, cy, z.core_x, z.radius),
                     merge(circle_span(ax, ay, dx, dy, cx - z.core_x, cy, z.radius),
                           circle_span(ax, ay, dx, dy, cx + z.core_x, cy, z.radius)));
    case 3:
        return merge(box_span(ax, ay, dx, dy, cx, cy, z.radius, z.core_y),
                     merge(circle_span(ax, ay, dx, dy, cx, cy - z.core_y, z.radius),
                           circle_span(ax, ay, dx, dy, cx, cy + z.core_y, z.radius)));
    default:
        return std::nullopt;
    }
}

lPOINT point_at(lPOINT p1, lPOINT p2, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {round_to_int(p1.x + t * (double(p2.x) - p1.x)),
            round_to_int(p1.y + t * (double(p2.y) - p1.y))};
}

int compare_contacts(const INT_P& a, const INT_P& b) {
    if (int c = compare_in_order(a.at, b.at))
        return c;
    // At one point an entry sorts before an exit, so where one pad zone ends exactly where the
    // next begins, the depth count doesn't drop to 0 between them.
    return a.kind < b.kind ? -1 : (a.kind > b.kind ? 1 : 0);
}

INT_P terminating_record() {
    INT_P t;
    // The x value marks the end of the list, so no real contact may have it.
    t.at = {0x7FFFFFFF, 0};
    return t;
}

bool is_terminator(const INT_P* r) {
    return r->at.x == 0x7FFFFFFF;
}

} // namespace

bool classify_pad_zone(bool strict) {
    const APERTURE* aperture = aperture_of_slot(g_current_slot[0]);
    return classify_pad_zone(strict, aperture ? int(aperture->shape) : int(k_shape_undefined));
}

bool classify_pad_zone(bool strict, int shape) {
    int32_t hx = 0, hy = 0;
    aperture_half_size(g_current_slot[0], &hx, &hy);
    g_pad_half_extent = {hx, hy};
    const char letter = shape_letter(shape);
    switch (letter) {
    case 'C':
    case 'H':
    case '?':
    case 'N':
        g_pad_zone_class = 0;
        break;
    case 'S':
    case 'R':
    case 'E':
    case 'Q':
        g_pad_zone_class = 1;
        break;
    case 'O':
    case 'X':
        // The longer side decides the direction; equal sides give class 2 with a core of zero
        // length, which is a circle.
        g_pad_zone_class = hx >= hy ? 2 : 3;
        break;
    case 'T':
        g_pad_zone_class = 9;
        break;
    default:
        // Macros and other shapes stand in as their box unless the caller wants exact shapes.
        g_pad_zone_class = strict ? 9 : 1;
        break;
    }
    return g_pad_zone_class != 9;
}

bool prepare_trace_zone(const REGION& group) {
    const APERTURE* aperture = aperture_of_slot(group.slot);
    int32_t hx = 0, hy = 0;
    aperture_half_size(group.slot, &hx, &hy);
    if (!aperture || hx == 0 || hy == 0)
        return false;
    if (aperture->shape == k_shape_rectangle)
        abort_shape_operation(80);
    if (aperture->shape == k_shape_undefined) {
        report_error(50, g_dcode_table.entries[group.slot].number);
        abort_operation(-1);
    }
    return set_trace_zone(group.slot, hx);
}

bool set_trace_zone(int32_t slot, int32_t half_width) {
    g_trace_slot = slot;
    g_trace_half_width = half_width;
    PAD_ZONE z;
    // Adding the trace half width to the pad lets the centre line stand for the whole trace: a
    // round pad of half width 30 and a trace of half width 5 give a radius of 35.
    // classify_pad_zone() must have set the extent and class before.
    z.hx = g_pad_half_extent.x + g_trace_half_width;
    z.hy = g_pad_half_extent.y + g_trace_half_width;
    g_zone_margin = 0;
    g_contact_offset = 0;
    if (z.hx < 0 || z.hy < 0)
        return false;
    switch (g_pad_zone_class) {
    case 1:
        z.core_x = z.hx - g_trace_half_width;
        z.core_y = z.hy - g_trace_half_width;
        z.radius = g_trace_half_width;
        break;
    case 2:
        // The end circles take the full short half side, and the core is what remains: 55 by 25
        // gives core_x 30 and radius 25.
        z.core_x = z.hx - z.hy;
        z.radius = z.hy;
        break;
    case 3:
        z.core_y = z.hy - z.hx;
        z.radius = z.hx;
        break;
    default:
        z.radius = z.hx;
        break;
    }
    z.radius_squared = double(z.radius) * z.radius;
    g_pad_zones[0] = z;
    PAD_ZONE g = z;
    if (g_zone_margin != 0) {
        auto grow = [](int32_t& v) { v = std::max<int32_t>(0, v + g_zone_margin); };
        grow(g.hx);
        grow(g.hy);
        grow(g.radius);
        if (g_pad_zone_class != 2)
            grow(g.core_x);
        if (g_pad_zone_class != 3)
            grow(g.core_y);
        g.radius_squared = double(g.radius) * g.radius;
    }
    g_pad_zones[1] = g;
    return true;
}

bool point_in_pad_zone(lPOINT point, bool grown) {
    return inside_zone(g_pad_zones[grown ? 1 : 0], point);
}

bool point_in_pad_zone_at(lPOINT point, int32_t centre_x, int32_t centre_y) {
    g_pad_zones[0].centre = g_pad_zones[1].centre = {centre_x, centre_y};
    return point_in_pad_zone(point, false);
}

void order_segment(END_PTS& segment) {
    // The axis with the longer run orders the points, which keeps steep segments sortable: (0, 0)
    // to (10, 50) is ordered by y. After the swap p1 has the lower value on that axis.
    g_segment_order = std::llabs(int64_t(segment.p2.x) - segment.p1.x) >=
                              std::llabs(int64_t(segment.p2.y) - segment.p1.y)
                          ? 0
                          : 1;
    if (compare_in_order(segment.p1, segment.p2) > 0)
        segment.swap_ends();
}

void add_segment_contacts(END_PTS segment, const DBP& element, uint32_t piece) {
    // Ordering comes first because the kinds refer to the way from p1 to p2: 0 enters a pad zone,
    // 1 leaves it, and 2 marks a contact or segment that lies inside pads and gives no edge.
    order_segment(segment);
    const size_t start = g_contacts.size();
    const bool margin = g_zone_margin != 0;
    const PAD_ZONE& plain = g_pad_zones[0];
    const PAD_ZONE& grown = g_pad_zones[1];
    const int32_t reach_x = std::max(plain.hx, grown.hx), reach_y = std::max(plain.hy, grown.hy);
    const int32_t lo_x = std::min(segment.p1.x, segment.p2.x), hi_x = std::max(segment.p1.x, segment.p2.x);
    const int32_t lo_y = std::min(segment.p1.y, segment.p2.y), hi_y = std::max(segment.p1.y, segment.p2.y);
    int starting_depth = 0;
    bool covered = false;
    auto push = [&](lPOINT at, SHAPE_REC& pad, int kind) {
        INT_P c;
        c.at = at;
        c.seg_p1 = segment.p1;
        c.seg_p2 = segment.p2;
        c.element = element;
        c.pad = pad.link;
        c.pad_at = pad.p1;
        c.dcode_slot = g_trace_slot;
        c.kind = kind;
        c.piece = piece;
        g_contacts.push_back(c);
    };
    // The sums are made in 64 bits and limited so that they fit int32_t again. The search narrows
    // by x alone; the loop below tests y, and takes the records strictly between the two returned
    // ones.
    auto [before, after] = candidates_in_x_range(int32_t(std::max<int64_t>(int64_t(lo_x) - reach_x, -1000000000)),
                                                 int32_t(std::min<int64_t>(int64_t(hi_x) + reach_x, 1000000000)));
    for (SHAPE_REC* pad = before + 1; pad < after; ++pad) {
        if (int64_t(pad->p1.y) + reach_y < lo_y || int64_t(pad->p1.y) - reach_y > hi_y)
            continue;
        g_pad_zones[0].centre = g_pad_zones[1].centre = pad->p1;
        const bool start_in = inside_zone(plain, segment.p1);
        const bool end_in = inside_zone(plain, segment.p2);
        if (start_in) {
            if (margin ? inside_zone(grown, segment.p2) : end_in) {
                // A zone is convex, so with both ends inside one pad the whole segment is inside.
                covered = true;
            } else {
                // inside_zone() rounds lengths and zone_span() doesn't, so a point can count as
                // inside while the line has no span; the contact then falls on the segment start.
                const auto span = zone_span(grown, segment.p1, segment.p2);
                push(point_at(segment.p1, segment.p2, span ? span->t1 : 0.0), *pad, 1);
            }
            // Counts the zones that already hold p1, which is where the depth count below begins.
            ++starting_depth;
            pad->state = 8;
        } else if (end_in) {
            if (margin && inside_zone(grown, segment.p1)) {
                covered = true;
            } else {
                const auto span = zone_span(grown, segment.p1, segment.p2);
                push(point_at(segment.p1, segment.p2, span ? span->t0 : 1.0), *pad, 0);
            }
            pad->state = 8;
        } else if (!margin) {
            const auto span = zone_span(plain, segment.p1, segment.p2);
            // Both limits must lie strictly within the segment; with a span such as 1.2 to 1.4 the
            // line meets the pad only after the segment has ended.
            if (span && span->t0 > 0 && span->t1 < 1 && span->t0 <= span->t1) {
                push(point_at(segment.p1, segment.p2, span->t0), *pad, 0);
                push(point_at(segment.p1, segment.p2, span->t1), *pad, 1);
                pad->state = 8;
            }
        } else {
            const bool gs = inside_zone(grown, segment.p1), ge = inside_zone(grown, segment.p2);
            const auto span = zone_span(grown, segment.p1, segment.p2);
            if (!gs && !ge) {
                if (span && span->t0 > 0 && span->t1 < 1 && span->t0 <= span->t1) {
                    push(point_at(segment.p1, segment.p2, span->t0), *pad, 0);
                    push(point_at(segment.p1, segment.p2, span->t1), *pad, 1);
                    pad->state = 8;
                }
            } else if (ge && !gs) {
                push(point_at(segment.p1, segment.p2, span ? span->t0 : 1.0), *pad, 0);
                pad->state = 8;
            } else if (gs && !ge) {
                push(point_at(segment.p1, segment.p2, span ? span->t1 : 0.0), *pad, 1);
                ++starting_depth;
                pad->state = 8;
            } else {
                covered = true;
                ++starting_depth;
                pad->state = 8;
            }
        }
    }
    const bool produced = g_contacts.size() > start;
    // A wholly covered segment still leaves a record, so its element can be found and told from
    // one that met no pad. Contacts with other pads along it are no longer edges and become kind
    // 2.
    if (covered) {
        if (!produced) {
            INT_P marker;
            marker.at = segment.p1;
            marker.seg_p1 = segment.p1;
            marker.seg_p2 = segment.p2;
            marker.element = element;
            marker.dcode_slot = g_trace_slot;
            marker.kind = 2;
            marker.piece = piece;
            g_contacts.push_back(marker);
        } else {
            for (size_t i = start; i < g_contacts.size(); ++i)
                g_contacts[i].kind = 2;
        }
    } else if (produced) {
        std::sort(g_contacts.begin() + static_cast<std::ptrdiff_t>(start), g_contacts.end(),
                  [](const INT_P& a, const INT_P& b) { return compare_contacts(a, b) < 0; });
        // The depth counts the pads covering the current point, and only the outer edges of
        // overlapping pads keep their kind. With pads over 20 to 60 and 50 to 90, the entry at 50
        // and the exit at 60 become kind 2, leaving one entry at 20 and one exit at 90.
        int depth = starting_depth;
        for (size_t i = start; i < g_contacts.size(); ++i) {
            INT_P& c = g_contacts[i];
            if (c.kind == 0) {
                if (depth > 0)
                    c.kind = 2;
                ++depth;
            } else if (c.kind == 1) {
                --depth;
                if (depth > 0)
                    c.kind = 2;
            }
        }
    }
    if (produced || covered)
        ++g_traces_with_contacts;
}

void free_contacts() {
    std::vector<INT_P>().swap(g_contacts);
    std::vector<CONTACT_INDEX_ENTRY>().swap(g_contact_index);
    g_traces_with_contacts = 0;
}

namespace {

struct WALK_CONTEXT {
    bool allow_arcs;
};

bool walk_trace_group(REGION* region, void* context) {
    const auto* walk = static_cast<const WALK_CONTEXT*>(context);
    if (region->kind != KIND_TRACE && region->kind != KIND_ARC)
        return true;
    if (region->kind == KIND_ARC && !walk->allow_arcs) {
        if (region->first_item())
            abort_shape_operation(81);
        return true;
    }
    if (!prepare_trace_zone(*region))
        return true;
    const lPOINT offset{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    for (ITEM_LINK* i = region->first_item(); i; i = i->next) {
        const DBP element{region, i};
        if (region->kind == KIND_TRACE) {
            END_PTS s = static_cast<TRACE_ITEM*>(i)->seg;
            // The offset goes into a copy, so the stored element stays as it is while the contacts
            // get the shifted place.
            s.p1 = s.p1 + offset;
            s.p2 = s.p2 + offset;
            add_segment_contacts(s, element);
        } else {
            lARC arc = static_cast<ARC_ITEM*>(i)->arc;
            arc.centre = arc.centre + offset;
            CHORD_PARAMS chords;
            chords.mode = 3;
            chords.sagitta = to_db_units(1.0);
            chords.chord_length = to_db_units(4.0);
            chords.length_bound = to_db_units(4.0);
            chords.angle = chords.bounded_angle = 10.0;
            // All chords carry the same element and piece, so they end up in one run;
            // emit_contact_pieces() separates them again by their end points.
            chords.arc_to_chords(arc, true, [&](const END_PTS& chord) {
                add_segment_contacts(chord, element);
            });
        }
    }
    return true;
}

} // namespace

bool close_contacts(bool build_index) {
    if (g_contacts.empty())
        return false;
    g_contacts.push_back(terminating_record());
    if (build_index) {
        for (size_t i = 0; i + 1 < g_contacts.size(); ++i)
            if (i == 0 || !(g_contacts[i].element == g_contacts[i - 1].element))
                g_contact_index.push_back({g_contacts[i].element, i});
        // Sorted by item address for the binary search in first_contact_of_element(). std::less
        // gives a total order for pointers, which plain < does not promise for unrelated objects.
        std::sort(g_contact_index.begin(), g_contact_index.end(),
                  [](const CONTACT_INDEX_ENTRY& a, const CONTACT_INDEX_ENTRY& b) {
                      return std::less<const void*>()(a.element.item, b.element.item);
                  });
    }
    return true;
}

bool find_trace_pad_contacts(const std::function<int(int)>& next_layer, bool build_index,
                             bool allow_arcs) {
    if (!next_layer) {
        const bool had = !g_contacts.empty();
        free_contacts();
        return had;
    }
    bool had = false;
    WALK_CONTEXT context{allow_arcs};
    // A layer's contacts are ready when next_layer is called with its number, and are freed once
    // it returns another layer, so the callback has to use them inside that call. Those of the
    // last layer remain, and the result speaks for that layer alone.
    for (int layer = next_layer(-1); layer >= 0; layer = next_layer(layer)) {
        free_contacts();
        if (layer >= 1 && layer <= 255)
            for (int t = 0; t < 2; ++t)
                if (!walk_layer_data_safe(ELEMENT_TABLES[t].layers[layer], false, true,
                                          walk_trace_group, &context))
                    abort_operation(g_last_error_code ? g_last_error_code : -1);
        had = close_contacts(build_index);
    }
    return had;
}

const INT_P* first_contact_of_element(const DBP& element) {
    auto it = std::lower_bound(g_contact_index.begin(), g_contact_index.end(), element.item,
                               [](const CONTACT_INDEX_ENTRY& e, const ITEM_LINK* item) {
                                   return std::less<const void*>()(e.element.item, item);
                               });
    if (it == g_contact_index.end() || it->element.item != element.item)
        return nullptr;
    return &g_contacts[it->first];
}

const INT_P* next_contact_run(const INT_P* record) {
    const INT_P* r = record;
    while (!is_terminator(r) && r->element == record->element && r->piece == record->piece)
        ++r;
    return r;
}

void for_each_contact_run(const std::function<const INT_P*(const INT_P*)>& function) {
    if (g_contacts.empty())
        return;
    const INT_P* r = g_contacts.data();
    // The function returns the record to go on with, such as the one from next_contact_run(), and
    // null ends the loop early; returning the record it was given would repeat it.
    while (r && !is_terminator(r))
        r = function(r);
}

namespace {

lPOINT towards(lPOINT from, lPOINT to, double distance) {
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return from;
    return {round_to_int(from.x + dx / len * distance), round_to_int(from.y + dy / len * distance)};
}

// The offset vector turned to the trace direction (x along the trace, y to its left).
lPOINT turned(lPOINT offset, lPOINT p1, lPOINT p2) {
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return offset;
    const double ux = dx / len, uy = dy / len;
    // Rotates by the unit direction: the offset (10, 0) on a trace running straight up becomes (0,
    // 10).
    return {round_to_int(offset.x * ux - offset.y * uy), round_to_int(offset.x * uy + offset.y * ux)};
}

int64_t axis_distance(lPOINT a, lPOINT b) {
    return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}

} // namespace

const INT_P* emit_trace_pieces(const INT_P* run, const lPOINT* offsets, int mode,
                               const std::function<void(const END_PTS&)>& function) {
    return emit_contact_pieces(run, offsets, mode,
                               [&](const END_PTS& e, const INT_P&) { function(e); });
}

bool process_current_trace_contacts(const std::function<void(const END_PTS&)>& function) {
    CURRENT_ELEMENT_SAVER saver;
    const DBP element = g_walk_cursor;
    const INT_P* run = first_contact_of_element(element);
    bool emitted = false;
    while (run && !is_terminator(run) && run->element == element) {
        const INT_P* end = emit_trace_pieces(run, nullptr, 0, function);
        emitted |= end != nullptr;
        run = next_contact_run(run);
    }
    return emitted;
}

const INT_P* emit_contact_pieces(const INT_P* run, const lPOINT* offsets, int mode,
                                 const std::function<void(const END_PTS&, const INT_P&)>& function) {
    // Mode 0 hands out the parts of the segments that lie outside the pads, mode 1 a mark of zero
    // length at an uncovered contact, and other modes a line between the two offset points. Null
    // means the run gave nothing.
    const INT_P* end = next_contact_run(run);
    int counted = 0;
    bool all_covered = true;
    for (const INT_P* c = run; c < end; ++c)
        all_covered &= c->kind == 2;
    if (mode == 0) {
        const int64_t near = 4 * int64_t(RESOLUTION);
        // The run's contacts can come from several segments (chords): pieces per segment.
        const INT_P* c = run;
        while (c < end) {
            const lPOINT s1 = c->seg_p1, s2 = c->seg_p2;
            const INT_P* seg_end = c;
            while (seg_end < end && seg_end->seg_p1 == s1 && seg_end->seg_p2 == s2)
                ++seg_end;
            std::vector<const INT_P*> marks;
            for (const INT_P* k = c; k < seg_end; ++k)
                if (k->kind != 2)
                    marks.push_back(k);
            // An entry at the very point of the following exit does not end a piece.
            std::vector<const INT_P*> kept;
            for (size_t i = 0; i < marks.size(); ++i) {
                // Such a pair only touches a pad zone at one point, and cutting there would split
                // the trace for nothing.
                if (marks[i]->kind == 0 && i + 1 < marks.size() && marks[i + 1]->kind == 1 &&
                    marks[i]->at == marks[i + 1]->at) {
                    ++i;
                    continue;
                }
                kept.push_back(marks[i]);
            }
            auto candidate = [&](lPOINT a, lPOINT b) {
                // A piece that reaches nearly from end to end is the whole segment, so nothing was
                // cut off and it doesn't count.
                if (axis_distance(a, s1) <= near && axis_distance(b, s2) <= near)
                    return;
                ++counted;
                if (!(a == b))
                    function(END_PTS{a, b}, *c);
            };
            if (!kept.empty()) {
                // With a segment from 0 to 100 and a pad zone from 40 to 60, the pieces are 0 to
                // 40 and 60 to 100.
                if (kept.front()->kind == 0)
                    candidate(s1, kept.front()->at);
                for (size_t i = 0; i + 1 < kept.size(); ++i)
                    if (kept[i]->kind == 1 && kept[i + 1]->kind == 0)
                        candidate(kept[i]->at, kept[i + 1]->at);
                if (kept.back()->kind == 1)
                    candidate(kept.back()->at, s2);
            }
            c = seg_end;
        }
        // A run that is covered throughout returns its end even without a piece, so a caller can
        // tell it from a run with nothing to cut.
        if (counted == 0 && !all_covered)
            return nullptr;
    } else {
        const lPOINT first = offsets ? offsets[0] : lPOINT{0, 0};
        const lPOINT second = offsets ? offsets[1] : lPOINT{0, 0};
        for (const INT_P* c = run; c < end; ++c) {
            if (c->kind == 2)
                continue;
            if (c->kind == 1 && !offsets && c->at == c->seg_p1)
                continue;
            // A contact lies one trace half width outside the pad, so the step towards the pad
            // centre brings it to the edge: for a round pad of radius 30 and half width 5, from 35
            // to 30.
            const lPOINT base = towards(c->at, c->pad_at, g_trace_half_width + g_contact_offset);
            // At an exit the pad lies behind, against the trace direction, so the offset is
            // mirrored.
            const int sign = c->kind == 0 ? 1 : -1;
            const lPOINT o1 = turned(first, c->seg_p1, c->seg_p2);
            const lPOINT a{base.x + sign * o1.x, base.y + sign * o1.y};
            if (mode == 1) {
                ++counted;
                function(END_PTS{a, a}, *c);
            } else {
                const lPOINT o2 = turned(second, c->seg_p1, c->seg_p2);
                const lPOINT b{base.x + sign * o2.x, base.y + sign * o2.y};
                ++counted;
                if (!(a == b))
                    function(END_PTS{a, b}, *c);
            }
        }
        if (counted == 0)
            return nullptr;
    }
    g_contact_emissions += static_cast<uint32_t>(counted);
    ++g_item_count;
    return end;
}
