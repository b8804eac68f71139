/*
 * Reduces the medial axis of a polygon group to integer segments and derives a backbone, end
 * points and an angle from them. Collected segments are loaded into a graph that joins them by
 * exactly equal end points, so the snapping done while collecting decides what counts as
 * connected. Vertex degrees then steer the pruning walk, which uses up the graph as it goes. The
 * angle routine turns to this backbone only when a polygon has no straight edge long enough.
 */
#include "polyops/skeleton.h"

#include "foundation/int_rounding.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/point_lists.h"
#include "polyops/medial_axis.h"
#include "polyops/set_operations.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <set>

// The functions below never read these two settings; pruning is governed by the arguments complete
// and half_width.
uint8_t g_skeleton_type = 1;
VALUE_WITH_UNITS g_skeleton_brush_width{100.0, k_unit_mil};

namespace {

constexpr double k_pi = 3.14159265358979323846;
// Spokes of the medial axis must open by at least 5 degrees.
constexpr double k_axis_angle = 0.08726646259971647;
constexpr int32_t k_coordinate_bound = 1000000000;

// Rounded half away from zero, then made even by clearing the lowest bit.
int32_t even_coordinate(double v) {
    // Clearing the bit moves down for negatives too: 7 becomes 6 and -3 becomes -4.
    return round_to_int(v) & ~int32_t(1);
}

double segment_length_real(const END_PTS& s) {
    return std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
}

// The point must be one of the two ends; any other value yields p1.
lPOINT other_end(const END_PTS& s, const lPOINT& p) {
    return s.p1 == p ? s.p2 : s.p1;
}

// The point in the middle of a re-ordered list of isolated points.
lPOINT middle_isolated_point(const std::vector<lPOINT>& isolated) {
    // The list must not be empty, since the iterator is dereferenced below. With an even count the
    // later of the two middle points is taken: the third of four.
    std::list<lPOINT> chain(isolated.begin(), isolated.end());
    order_points_by_nearest(chain);
    auto it = chain.begin();
    std::advance(it, std::ptrdiff_t(chain.size() / 2));
    return *it;
}

// The point half way along a chain of segments walked from `start`.
lPOINT chain_middle(const std::vector<END_PTS>& chain, lPOINT start, double total) {
    double left = total / 2;
    lPOINT at = start;
    for (const END_PTS& s : chain) {
        const lPOINT to = other_end(s, at);
        const double len = segment_length_real(s);
        // Segments of 30 and 50 give a half length of 40: the first leaves 10, and the second is
        // cut at t = 0.2. The test for a positive length prevents a division by zero.
        if (len >= left && len > 0) {
            const double t = left / len;
            return {round_to_int(at.x + (double(to.x) - at.x) * t),
                    round_to_int(at.y + (double(to.y) - at.y) * t)};
        }
        left -= len;
        at = to;
    }
    return at;
}

// During pruning the three containers part ways: a walk removes its segments from the incidence
// sets and its passed vertices from the degrees, while the segment set loses only what is really
// pruned.
struct SKELETON_GRAPH {
    std::set<END_PTS> segments;
    std::map<lPOINT, std::set<END_PTS>> at;
    std::map<lPOINT, int> degree;
    std::vector<lPOINT> isolated;

    void add(const END_PTS& s) {
        // A duplicate must not raise the degrees, or a dead end would look like a vertex in
        // mid-chain.
        if (!segments.insert(s).second)
            return;
        at[s.p1].insert(s);
        at[s.p2].insert(s);
        ++degree[s.p1];
        ++degree[s.p2];
    }
};

} // namespace

std::vector<END_PTS> collect_skeleton_segments(const lPOLYGROUP& group) {
    std::vector<END_PTS> out;
    if (group.is_empty())
        return out;
    // Orienting and flattening change the group, so they work on a copy.
    lPOLYGROUP copy(group);
    copy.orient(true);
    CHORD_PARAMS chords;
    chords.mode = 3;
    // The lower limit of 1 keeps a small unit scale from rounding the sagitta to zero.
    chords.sagitta = std::max(1, round_to_int(0.5 * g_db_units_per_mil));
    chords.chord_length = round_to_int(4 * g_db_units_per_mil);
    chords.angle = 10;
    chords.length_bound = round_to_int(4 * g_db_units_per_mil);
    chords.bounded_angle = 10;
    copy.arcs_to_chords(chords);
    // The diagram needs rings that meet only at their ends: rings that touch or overlap
    // themselves are taken apart first, and each region gets its own axis.
    lPOLYGROUP_CHAIN clean;
    clean_group_positive(copy, clean);
    for (const lPOLYGROUP* g = clean.head; g; g = g->next) {
        lPOLYGROUP region(*g);
        region.next = nullptr;
        WMAT::PolygonToWMAT source(region);
        compute_medial_axis(source, k_axis_angle, 0,
                            [&](double x1, double y1, double x2, double y2) {
                                wmat_to_db(x1, y1);
                                wmat_to_db(x2, y2);
                                // Snapping precedes normalize because rounding can change which
                                // end comes first. It can also merge both ends into one point,
                                // which the graph step treats as isolated.
                                END_PTS s{even_coordinate(x1), even_coordinate(y1),
                                          even_coordinate(x2), even_coordinate(y2)};
                                s.normalize();
                                out.push_back(s);
                            });
    }
    return out;
}

std::vector<END_PTS> skeleton_segments(const lPOLYGROUP& group, bool complete, int half_width) {
    const lPOLY* outline = group.outline();
    if (!outline)
        return {};
    return skeleton_from_axis(collect_skeleton_segments(group), outline->box, complete, half_width);
}

std::vector<END_PTS> skeleton_from_axis(const std::vector<END_PTS>& axis, const lRECT& b,
                                        bool complete, int half_width) {
    std::vector<END_PTS> result;
    const double prune_length = 2.0 * half_width;
    // The sums are widened to 64 bits so that a box near the int32 limits cannot overflow when
    // grown.
    const auto in_box = [&](const lPOINT& p) {
        return int64_t(p.x) >= int64_t(b.xmin) - 100 && int64_t(p.x) <= int64_t(b.xmax) + 100 &&
               int64_t(p.y) >= int64_t(b.ymin) - 100 && int64_t(p.y) <= int64_t(b.ymax) + 100;
    };
    SKELETON_GRAPH graph;
    for (const END_PTS& s : axis) {
        if (!in_box(s.p1) || !in_box(s.p2))
            continue;
        if (s.p1 == s.p2) {
            if (std::abs(s.p1.x) <= k_coordinate_bound && std::abs(s.p1.y) <= k_coordinate_bound)
                graph.isolated.push_back(s.p1);
            continue;
        }
        graph.add(s);
    }
    if (graph.segments.empty()) {
        if (!graph.isolated.empty())
            result.push_back(END_PTS::from_point(middle_isolated_point(graph.isolated)));
        return result;
    }
    // The longest branch pruned, for a skeleton that pruning takes away whole.
    std::vector<END_PTS> pruned_chain;
    lPOINT pruned_start;
    double pruned_length = -1;
    if (!complete) {
        // One pass: junction degrees are not lowered, so a branch that becomes a dead end
        // through pruning stays.
        for (;;) {
            auto first = std::find_if(graph.degree.begin(), graph.degree.end(),
                                      [](const auto& d) { return d.second == 1; });
            if (first == graph.degree.end())
                break;
            const lPOINT start = first->first;
            // Removing the entry before the walk guarantees that the loop ends, as each pass uses
            // up one dead end.
            graph.degree.erase(first);
            std::set<END_PTS>& start_set = graph.at[start];
            if (start_set.empty())
                continue;
            std::vector<END_PTS> branch;
            double length = 0;
            lPOINT cur = start;
            // A copy is needed, because the set element it comes from is erased during the walk.
            END_PTS seg = *start_set.begin();
            for (;;) {
                branch.push_back(seg);
                length += segment_length_real(seg);
                const lPOINT next = other_end(seg, cur);
                graph.at[cur].erase(seg);
                std::set<END_PTS>& next_set = graph.at[next];
                next_set.erase(seg);
                const auto reached = graph.degree.find(next);
                // A vertex of degree 2 with a segment left continues the branch. A junction of 3
                // or more stops it and keeps its degree entry.
                if (reached != graph.degree.end() && reached->second == 2 && !next_set.empty()) {
                    graph.degree.erase(reached);
                    cur = next;
                    seg = *next_set.begin();
                    continue;
                }
                // The walk reached the chain's other dead end; dropping it avoids a second walk
                // from there.
                if (reached != graph.degree.end() && reached->second == 1)
                    graph.degree.erase(reached);
                break;
            }
            if (length <= prune_length) {
                for (const END_PTS& s : branch)
                    graph.segments.erase(s);
                // Among separate short chains the longest is remembered, and the first one walked
                // wins a tie.
                if (length > pruned_length) {
                    pruned_length = length;
                    pruned_chain = branch;
                    pruned_start = start;
                }
            }
        }
    }
    result.assign(graph.segments.begin(), graph.segments.end());
    if (result.empty()) {
        // Four arms of 80 meeting at one point with half_width 50 are all pruned, as 80 is at most
        // 100, and that point remains with degree 4. On equal degrees the lowest point in map
        // order wins.
        if (!graph.degree.empty()) {
            auto best = graph.degree.begin();
            for (auto it = graph.degree.begin(); it != graph.degree.end(); ++it)
                if (it->second > best->second)
                    best = it;
            result.push_back(END_PTS::from_point(best->first));
        } else if (!pruned_chain.empty()) {
            // A skeleton that was one short chain: its middle, never the job origin.
            result.push_back(
                END_PTS::from_point(chain_middle(pruned_chain, pruned_start, pruned_length)));
        }
    }
    return result;
}

std::vector<lPOINT> skeleton_endpoints(const lPOLYGROUP& group) {
    std::vector<lPOINT> result;
    SKELETON_GRAPH graph;
    for (const END_PTS& s : collect_skeleton_segments(group)) {
        if (s.p1 == s.p2)
            graph.isolated.push_back(s.p1);
        else
            graph.add(s);
    }
    if (graph.segments.empty()) {
        if (!graph.isolated.empty())
            result.push_back(middle_isolated_point(graph.isolated));
        return result;
    }
    // A skeleton that is a single closed loop has no vertex of degree 1 and yields an empty
    // result.
    for (const auto& [p, d] : graph.degree)
        if (d == 1)
            result.push_back(p);
    return result;
}

double polygon_orientation_angle(const lPOLY& poly) {
    // Serves as both threshold and running maximum: an edge of exactly 5 does not count, and the
    // first of equal edges wins.
    double best_length = 5.0;
    double angle = 0;
    bool found = false;
    poly.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        if (e.is_arc())
            return;
        const END_PTS s = e.end_points();
        const double len = segment_length_real(s);
        if (len > best_length) {
            best_length = len;
            angle = std::atan2(double(s.p2.y) - s.p1.y, double(s.p2.x) - s.p1.x) * 180.0 / k_pi;
            found = true;
        }
    });
    if (!found) {
        lPOLY copy(poly);
        copy.next = nullptr;
        const lRECT& b = copy.box;
        const int64_t w = int64_t(b.xmax) - b.xmin, h = int64_t(b.ymax) - b.ymin;
        const lPOINT mid{int32_t((int64_t(b.xmin) + b.xmax) / 2),
                         int32_t((int64_t(b.ymin) + b.ymax) / 2)};
        // Branches up to about the box's shorter side are pruned: a 200 by 60 box gives half_width
        // 30 and a limit of 60.
        const std::vector<END_PTS> backbone =
            skeleton_segments(lPOLYGROUP(copy), false, int(std::min(w, h) / 2));
        uint32_t nearest = NO_DISTANCE;
        for (const END_PTS& s : backbone) {
            const lPOINT c = closest_point_on_segment(s, mid.x, mid.y);
            const uint32_t d = hypot_rounded(int64_t(c.x) - mid.x, int64_t(c.y) - mid.y);
            // A zero-length segment stands for a point and has no direction, so a backbone of one
            // point leaves the angle at 0.
            if (d < nearest && s.p1 != s.p2) {
                nearest = d;
                angle = std::atan2(double(s.p2.y) - s.p1.y, double(s.p2.x) - s.p1.x) * 180.0 / k_pi;
            }
        }
    }
    // Opposite directions count as one, so 135 becomes -45 and -120 becomes 60. One step is enough
    // because atan2 stays within 180 degrees either way; 90 and -90 are both left as they are.
    if (angle > 90)
        angle -= 180;
    else if (angle < -90)
        angle += 180;
    return round_real_decimals(angle, 3);
}
