/*
 * Writes routing paths as Excellon or Sieb & Meyer records. The drill writer gathers paths with
 * collect_export_paths and passes them, one tool run at a time, to a group writer, which orders
 * them for short travel and tracks tool and pattern changes. write_routing_path turns a path into
 * a start, edges and an end and passes them to the language's callbacks. The callbacks share
 * g_rout, g_coord_writer and g_rout_compensation_code, so begin_rout_group must run before any
 * path is written.
 */
#include "export/nc_rout_writer.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/QT1P.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "export/COORD_WRITER.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/rout_precedence.h"
#include "geometry/lPOLY.h"
#include "geometry/polygon_as_circle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

// The G code still to be written for the current path: 40, 41 or 42, or -1 for none.
// write_routing_path sets it, and the start callback (Excellon) or the first written edge (Sieb &
// Meyer) takes it and puts -1 back.
int g_rout_compensation_code = -1;

namespace {

constexpr double k_pi = 3.14159265358979323846;

void write_line(const std::string& text) {
    const std::string line = text + "\r\n";
    text_stream_write(line.data(), line.size());
}

// `stack` holds the repeating blocks around the current list, outermost first, and each path gets
// a copy of it. The path itself is not copied: the entry points into the database, so the items
// must outlive the list.
void collect_paths(const REGION* first, std::vector<const SR_BLOCK*>& stack, int layer,
                   std::vector<EXPORT_PATH>& out) {
    for (const REGION* r = first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            const SR_BLOCK* b = r->sr_block();
            if (!b)
                continue;
            // A 1 x 1 block is walked but not pushed, so that it opens no pattern. The push and
            // the pop test the same value and stay paired.
            const bool repeats = int64_t(b->nx) * b->ny >= 2;
            if (repeats)
                stack.push_back(b);
            collect_paths(b->first, stack, layer, out);
            if (repeats)
                stack.pop_back();
        } else if (r->kind == KIND_PATH) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                auto* item = static_cast<PATH_ITEM*>(i);
                out.push_back({stack, r, &item->path, item->path.tool, layer});
            }
        }
    }
}

// The rout writer's state for one group.
struct ROUT_GROUP_STATE {
    const NC_EXPORT_OPTIONS* options = nullptr;
    int tool = 0;
    bool new_tool = false;
    bool stack_changed = false;
    size_t stack_levels = 0;
    // Negative while the tool's feed is still owed, positive once it has been asked for. Both
    // languages set it back to -1 at a tool change.
    double feed_written = -1.0;
    // Points to the caller's function object, which is valid only while the group is being
    // written.
    const std::function<std::string(int)>* feed_text = nullptr;
};

ROUT_GROUP_STATE g_rout;

bool all_g() {
    return (g_rout.options->rout_options & ROUT_ALL_G) != 0;
}

std::string rout_code_text(int code) {
    return g_coord_writer.code_text(code, all_g());
}

// The tool's feed once per tool, when table feed is on ("" otherwise).
std::string pending_feed() {
    if (!(g_rout.options->parameter_flags & NC_PARAM_TABLE_FEED) || g_rout.feed_written > 0)
        return std::string();
    // Marked as done before the text is known, so a tool without a feed is asked once and not
    // again at each edge.
    g_rout.feed_written = 1.0;
    const std::string feed = (*g_rout.feed_text)(g_rout.tool);
    return feed.empty() ? feed : "F" + feed;
}

// Retract on this path: mode 1 every path, mode 2 only the last path of the last group.
bool retract_for(uint8_t mode, bool last_group, bool last_path) {
    return mode == 1 || (mode == 2 && last_group && last_path);
}

// The end point's text, or empty when the move writes nothing (no coordinate changed).
std::string edge_point_text(const lPOLY_EDGE& edge) {
    const lPOINT p = edge.end_point();
    const std::string text = g_coord_writer.point_text(p.x, p.y, false);
    if (text.empty() || (g_coord_writer.delta_x == 0 && g_coord_writer.delta_y == 0))
        return std::string();
    return text;
}

const char* pattern_end_code(const NC_EXPORT_OPTIONS& o) {
    return o.format1 ? "M24" : "M01";
}
const char* pattern_offset_code(const NC_EXPORT_OPTIONS& o) {
    return o.format1 ? "M26" : "M02";
}

// Innermost level first, as its repeats become part of what the outer level repeats. For nx = 3,
// ny = 2: end code, R2 with (0, dy), end code, R3 with (dx, 0).
void close_excellon_repeats(const std::vector<const SR_BLOCK*>& stack) {
    const NC_EXPORT_OPTIONS& o = *g_rout.options;
    for (auto level = stack.rbegin(); level != stack.rend(); ++level) {
        const SR_BLOCK& b = **level;
        // Both coordinates are written: a bare "X" or "Y" is no number to many readers.
        if (b.ny > 1) {
            write_line(pattern_end_code(o));
            write_line("R" + std::to_string(b.ny) + pattern_offset_code(o) +
                       g_coord_writer.scaled_xy_text(0, b.dy));
        }
        if (b.nx > 1) {
            write_line(pattern_end_code(o));
            write_line("R" + std::to_string(b.nx) + pattern_offset_code(o) +
                       g_coord_writer.scaled_xy_text(b.dx, 0));
        }
    }
    // One closing code for all levels, because one M25 opened them together.
    if (!stack.empty())
        write_line(o.format1 ? "M27" : "M08");
}

// The copy offsets of one level, column by column in X, Y rising in the first column and
// falling in the next, and so on.
std::vector<lPOINT> serpentine_offsets(const SR_BLOCK& b) {
    // With nx = 2 and ny = 3: (0,0), (0,dy), (0,2dy), (dx,2dy), (dx,dy), (dx,0). Neighbouring
    // copies are one step apart, so the machine makes no long way back between columns.
    std::vector<lPOINT> out;
    for (int i = 0; i < b.nx; ++i)
        for (int k = 0; k < b.ny; ++k) {
            const int j = (i % 2 == 0) ? k : b.ny - 1 - k;
            out.push_back(lPOINT(i * b.dx, j * b.dy));
        }
    return out;
}

// One list of M50 lines per level, innermost first, each closed by M30 on its last copy. The start
// record carries one M31 for each level to match.
void close_sieb_meyer_repeats(const std::vector<const SR_BLOCK*>& stack) {
    for (auto level = stack.rbegin(); level != stack.rend(); ++level) {
        const std::vector<lPOINT> offsets = serpentine_offsets(**level);
        for (size_t k = 0; k < offsets.size(); ++k)
            write_line(g_coord_writer.scaled_xy_text(offsets[k].x, offsets[k].y) + "M50" +
                       (k + 1 == offsets.size() ? "M30" : ""));
    }
}

// The order matters: move to the point with the tool up, switch the compensation, set the feed,
// and only then lower the tool with M15.
void excellon_rout_start(lPOINT p) {
    write_line(rout_code_text(0) + g_coord_writer.point_text(p.x, p.y, true));
    if (g_rout_compensation_code >= 0) {
        write_line(rout_code_text(g_rout_compensation_code));
        g_rout_compensation_code = -1;
    }
    const std::string feed = pending_feed();
    if (!feed.empty())
        write_line(feed);
    write_line("M15");
}

// The retract flag is not used here: in Excellon it belongs to the end code. Nothing is written
// when the end point doesn't differ from the position already reached.
void excellon_rout_edge(const lPOLY_EDGE& edge, bool) {
    const std::string point = edge_point_text(edge);
    if (point.empty())
        return;
    // An arc of 100 units or less is a straight move to the machine.
    if (!edge.is_arc() || round_to_int(edge.length()) <= 100) {
        write_line(rout_code_text(1) + point);
        return;
    }
    // The direction picks G02 or G03; the radius goes into the A word.
    write_line(rout_code_text(edge.is_ccw() ? 3 : 2) + point +
               g_coord_writer.scaled_value_text('A', edge.radius));
}

void excellon_rout_end(lPOINT, bool retract) {
    write_line(retract ? "M16" : "M17");
}

// Serves as both start and end record of a path. The tool code and the M31 marks are owed once and
// go on the first record after a change, which is a start.
void sieb_meyer_rout_point(lPOINT p) {
    std::string text = g_coord_writer.point_text(p.x, p.y, true) + "T0";
    if (g_rout.new_tool) {
        g_rout.new_tool = false;
        // A new tool owes its feed again; the next edge written will carry it.
        g_rout.feed_written = -1.0;
        text += "T" + std::to_string(g_rout.tool);
    }
    if (g_rout.stack_changed) {
        g_rout.stack_changed = false;
        for (size_t k = 0; k < g_rout.stack_levels; ++k)
            text += "M31";
    }
    write_line(text);
}

void sieb_meyer_rout_edge(const lPOLY_EDGE& edge, bool retract) {
    const std::string point = edge_point_text(edge);
    // Returns before the compensation and feed are taken, so both stay pending for the next edge
    // that is really written.
    if (point.empty())
        return;
    std::string text;
    if (!edge.is_arc()) {
        text = rout_code_text(1) + point;
    } else {
        // A negative radius: the arc as travelled spans more than a half turn.
        const double r = edge.sweep_angle() > k_pi ? -double(edge.radius) : double(edge.radius);
        text = rout_code_text(edge.is_ccw() ? 3 : 2) + point +
               g_coord_writer.scaled_value_text('R', r);
    }
    if (g_rout_compensation_code >= 0) {
        // G41 and G42 are written in each case, G40 only for header codes from 3000 up. The code
        // counts as handled either way.
        if (g_rout_compensation_code != 40 || g_rout.options->sieb_meyer_code >= 3000)
            text += g_coord_writer.code_text(g_rout_compensation_code, true);
        g_rout_compensation_code = -1;
    }
    if (retract)
        text += "G11";
    write_line(text + pending_feed());
}

// The centre and radius of a closed path that is a circle within (resolution x 10) / 50: one
// whole-circle edge or its arcs, or a circle that came in as chords; false otherwise.
bool path_as_circle(const lPOLY& poly, lPOINT& centre, int32_t& radius) {
    if (poly.is_open())
        return false;
    const CIRCLE_FIT fit = polygon_as_circle(poly, uint32_t(std::max(0, RESOLUTION * 10 / 50)));
    // INVALID_COORD in x marks a failed fit, and a circle without size is refused too.
    if (fit.x == INVALID_COORD || fit.d <= 0)
        return false;
    centre = lPOINT(fit.x, fit.y);
    // The fit gives a diameter. Halves are rounded up: 1001 gives radius 501.
    radius = int32_t(std::llround(double(fit.d) / 2));
    return true;
}

// The edge of the chain nearest to p (the first within `tolerance`, else the nearest).
EDGE_CHAIN::node plunge_edge(EDGE_CHAIN& chain, lPOINT p, double tolerance) {
    auto best = chain.edges.end();
    double best_distance = std::numeric_limits<double>::max();
    for (auto e = chain.edges.begin(); e != chain.edges.end(); ++e) {
        if (e->is_near_point(p, tolerance))
            return e;
        // Distance by bisection of the tolerance: cheap enough for the rare miss.
        double lo = tolerance, hi = 1e9;
        if (!e->is_near_point(p, hi))
            continue;
        for (int k = 0; k < 40 && hi - lo > 0.5; ++k) {
            const double mid = (lo + hi) / 2;
            (e->is_near_point(p, mid) ? hi : lo) = mid;
        }
        if (hi < best_distance) {
            best_distance = hi;
            best = e;
        }
    }
    return best;
}

// Treats the list as a ring: after the last edge comes the first. Needs a chain that isn't empty
// and an `e` that isn't end().
EDGE_CHAIN::node next_cyclic(EDGE_CHAIN& chain, EDGE_CHAIN::node e) {
    ++e;
    return e == chain.edges.end() ? chain.edges.begin() : e;
}

} // namespace

void for_each_nc_sublayer(const std::vector<int>& layers,
                          const std::function<void(const SUBLAYER&)>& fn) {
    // Layer numbers outside 1 to 255 are skipped, as are tables that aren't shown. The layers come
    // in the caller's order, and within a layer table 0 comes before table 1.
    for (int layer : layers) {
        if (layer < 1 || layer > 255)
            continue;
        for (int t = 0; t < 2; ++t) {
            if (!is_table_shown(t))
                continue;
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                fn(*s);
        }
    }
}

std::vector<EXPORT_PATH> collect_export_paths(const std::vector<int>& layers) {
    std::vector<EXPORT_PATH> out;
    // One layer per call, because the callback sees just the sublayer and each path has to be
    // stored with its layer number.
    for (int layer : layers)
        for_each_nc_sublayer({layer}, [&](const SUBLAYER& s) {
            std::vector<const SR_BLOCK*> stack;
            collect_paths(s.first, stack, layer, out);
        });
    return out;
}

// Compares the block pointers: the same repeats in two different blocks don't count as one stack.
bool same_sr_stack(const EXPORT_PATH& a, const EXPORT_PATH& b) {
    return a.stack == b.stack;
}

// Orders by block ids from the outermost level inward, and a stack that is the start of a longer
// one comes first: {}, {3}, {3,5}, {4}. Ids rather than addresses give the same order in each run.
int compare_sr_paths(const EXPORT_PATH& a, const EXPORT_PATH& b) {
    const size_t n = std::min(a.stack.size(), b.stack.size());
    for (size_t k = 0; k < n; ++k) {
        const int32_t x = a.stack[k]->block_id, y = b.stack[k]->block_id;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.stack.size() < b.stack.size() ? -1 : a.stack.size() > b.stack.size() ? 1 : 0;
}

int32_t export_path_precedence(const EXPORT_PATH& p) {
    return p.path ? rout_precedence(*p.path) : 0;
}

// Keys in falling weight: tool, layer, repeat stack, precedence. A result of 0 means that the
// order of the two paths is free, and sort_export_paths then decides by distance.
int compare_rout_order_keys(const EXPORT_PATH& a, const EXPORT_PATH& b) {
    // Compared without sign, so a negative tool number sorts after all positive ones.
    const auto ta = static_cast<uint32_t>(a.tool), tb = static_cast<uint32_t>(b.tool);
    if (ta != tb)
        return ta < tb ? -1 : 1;
    if (a.layer != b.layer)
        return a.layer < b.layer ? -1 : 1;
    if (const int sr = compare_sr_paths(a, b))
        return sr;
    const int32_t pa = export_path_precedence(a), pb = export_path_precedence(b);
    if (pa == pb)
        return 0;
    // Paths without a precedence go first, then the others by rising number: 0, 1, 2.
    if (pa == 0 || pb == 0)
        return pa == 0 ? -1 : 1;
    return pa < pb ? -1 : 1;
}

lPOINT rout_entry_point(ROUTING_PATH& path) {
    return rout_plunge_point(path);
}

lPOINT rout_exit_point(ROUTING_PATH& path) {
    const lPOLY& comp = path.compensated_path();
    if (path.lead.mode != 0)
        return path.lead_out.end_point();
    if (comp.count == 0)
        return lPOINT{};
    // A closed path ends where it began, an open one at its last vertex.
    return path.is_closed() ? comp.vertex_point(0) : comp.vertex_point(comp.last_vertex_index());
}

namespace {

uint32_t rounded_distance(lPOINT a, lPOINT b) {
    return a.distance_rounded(b);
}

// Nearest-neighbour order of one group from `current` (left at the last path's exit point):
// each step takes the path whose entry point is nearest; of equally near ones the one earlier in
// the group.
void order_group_by_proximity(std::vector<EXPORT_PATH>& group, lPOINT& current) {
    const size_t n = group.size();
    std::vector<lPOINT> entry(n), exit(n);
    // Covers all entry points, because the tree's bounds are set before the points are inserted.
    lRECT box;
    for (size_t i = 0; i < n; ++i) {
        entry[i] = group[i].path ? rout_entry_point(*group[i].path) : lPOINT{};
        exit[i] = group[i].path ? rout_exit_point(*group[i].path) : lPOINT{};
        box.include_point(entry[i]);
    }
    QT1P<DBP> tree;
    tree.set_bounds(box);
    // Depth follows the number of points, since each level splits a cell in four: 100 paths give
    // log4(50) = 2.8, rounded to 3, plus 1, so 4. The cap is 7, and a single path avoids the
    // logarithm of a half.
    tree.set_depth(n < 2 ? 7 : std::min(int(std::lround(std::log(n / 2.0) / std::log(4.0))) + 1, 7));
    tree.set_ties_by_order(true);
    // `order` links the record back to its index in `group`, and also settles ties between equally
    // near points.
    for (size_t i = 0; i < n; ++i)
        tree.insert(DBP{}, entry[i].x, entry[i].y)->order = static_cast<uint32_t>(i);
    std::vector<EXPORT_PATH> ordered;
    ordered.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        tree.closest(current.x, current.y, UINT32_MAX);
        const QT1P<DBP>::RECORD* best = tree.best();
        if (!best)
            break; // cannot happen while records remain
        const size_t i = best->order;
        ordered.push_back(group[i]);
        current = exit[i];
        // A path that has been placed must leave the tree, or it would be found again.
        tree.remove(*best);
    }
    group.swap(ordered);
}

} // namespace

void sort_export_paths(std::vector<EXPORT_PATH>& paths) {
    if (paths.size() < 2)
        return;
    // Stable, so paths with equal keys keep the order in which they were collected until the
    // proximity step.
    std::stable_sort(paths.begin(), paths.end(), [](const EXPORT_PATH& a, const EXPORT_PATH& b) {
        return compare_rout_order_keys(a, b) < 0;
    });
    lPOINT current{0, 0};
    int previous_layer = -1;
    for (size_t first = 0; first < paths.size();) {
        size_t end = first + 1;
        while (end < paths.size() && compare_rout_order_keys(paths[first], paths[end]) == 0)
            ++end;
        // A run is a stretch of paths with equal keys, and a single path has nothing to reorder.
        // The search position carries over between runs of one layer and goes back to (0, 0) on a
        // new layer.
        if (end - first >= 2) {
            if (paths[first].layer != previous_layer)
                current = lPOINT{0, 0};
            previous_layer = paths[first].layer;
            std::vector<EXPORT_PATH> group(paths.begin() + long(first), paths.begin() + long(end));
            order_group_by_proximity(group, current);
            std::copy(group.begin(), group.end(), paths.begin() + long(first));
        }
        first = end;
    }
}

// Adds the moves between paths (exit to the next entry) and the lengths of the paths themselves.
// The order of `paths` therefore changes the result. Entries without a path are skipped.
double rout_travel_length(const std::vector<EXPORT_PATH>& paths, lPOINT start) {
    double total = 0;
    lPOINT current = start;
    for (const EXPORT_PATH& p : paths) {
        if (!p.path)
            continue;
        total += double(rounded_distance(current, rout_entry_point(*p.path)));
        total += p.path->length();
        current = rout_exit_point(*p.path);
    }
    return total;
}

int32_t rout_sagitta_db(const NC_EXPORT_OPTIONS& options) {
    const int v = options.sagitta.to_db();
    // Zero, a negative value or the largest int falls back to 2 mil.
    return v > 0 && v != 0x7FFFFFFF ? v : round_to_int(2.0 * g_db_units_per_mil);
}

// Sends one path to the callbacks as a start, its edges in travel order and an end. `retract` is
// passed with the lead-out and the end. Modal state is reset first, so the path doesn't lean on
// coordinates written before it.
void write_routing_path(ROUTING_PATH& path, bool retract, const ROUT_CALLBACKS& cb, uint8_t options,
                        int32_t sagitta) {
    g_coord_writer.reset_modal();
    const int side = path.compensation();
    // Two ways to write the cut. With compensated geometry the tool's own track goes out with G40.
    // Otherwise the drawn contour goes out, and the machine shifts the tool to the side given by
    // 40 + side, so 41 or 42.
    const bool compensated_geometry = side == 0 || (options & ROUT_G40);
    // A copy, so that turning arcs into chords below leaves the stored path alone.
    lPOLY poly = compensated_geometry ? path.compensated_path() : path.path;
    g_rout_compensation_code = compensated_geometry ? 40 : 40 + side;
    const int32_t diameter = path.tool_diameter();

    if (options & ROUT_ARCS_TO_CHORDS) {
        CHORD_PARAMS chords;
        chords.mode = 3;
        chords.sagitta = std::max<int32_t>(1, sagitta);
        // With ROUT_SMALL_ARCS_ONLY the limit is half the tool diameter; without it, the largest
        // value lets all arcs through.
        const uint32_t limit = (options & ROUT_SMALL_ARCS_ONLY)
                                   ? uint32_t(std::max(0, round_to_int(diameter * 0.5)))
                                   : 0xFFFFFFFFu;
        poly.arcs_to_chords(chords, limit);
    }

    const bool has_lead = path.lead.mode != 0;
    lPOLY_EDGE lead_in, lead_out;
    if (compensated_geometry) {
        lead_in = path.lead_in;
        lead_out = path.lead_out;
    } else {
        // Worked out from `poly` as it will be written, chords included, so that the leads meet
        // the contour that reaches the machine.
        const LEAD_EDGES leads = path.lead_edges_for(poly, diameter);
        lead_in = leads.lead_in;
        lead_out = leads.lead_out;
    }
    if (poly.count < 2)
        return;
    // The place where the lead-in meets the contour. It is used in the same way when the path has
    // no lead.
    lPOINT plunge = lead_in.end_point();

    // Plunge relocation: from a sharp vertex of a clockwise ring to the middle of the edge.
    if ((options & ROUT_RELOCATE_PLUNGE) && !compensated_geometry &&
        g_rout_compensation_code == 42 && !has_lead && !poly.is_open() && poly.is_clockwise()) {
        EDGE_CHAIN edges(poly, false);
        for (auto e = edges.edges.begin(); e != edges.edges.end(); ++e) {
            if (!e->is_near_point(plunge, 1.0))
                continue;
            const lPOINT s = e->start_point(), t = e->end_point();
            // Finds the nearer end of the edge. It counts as the plunge vertex only within 4 % of
            // the edge's length: 40 units on an edge of 1000.
            const bool at_end = std::hypot(double(t.x - plunge.x), double(t.y - plunge.y)) <
                                std::hypot(double(s.x - plunge.x), double(s.y - plunge.y));
            const lPOINT vertex = at_end ? t : s;
            const double distance =
                std::hypot(double(vertex.x - plunge.x), double(vertex.y - plunge.y));
            if (distance * 100 <= 4 * e->length()) {
                // The neighbour sharing that vertex: the next edge when the vertex is this edge's
                // end, else the previous one, with wrap-around at the start of the list.
                auto other = at_end ? next_cyclic(edges, e)
                                    : (e == edges.edges.begin() ? std::prev(edges.edges.end())
                                                                : std::prev(e));
                const lPOINT ta = at_end ? e->tangent_at(vertex) : other->tangent_at(vertex);
                const lPOINT tb = at_end ? other->tangent_at(vertex) : e->tangent_at(vertex);
                // The change of direction from the arriving to the leaving edge. std::remainder
                // folds it into half a turn either way, so 350 degrees count as 10. Below,
                // anything over 2 degrees is a corner.
                const double turn = std::fabs(std::remainder(
                    std::atan2(double(tb.y), double(tb.x)) - std::atan2(double(ta.y), double(ta.x)),
                    2 * k_pi));
                if (turn > 2.0 * k_pi / 180.0)
                    plunge = e->mid_point();
            }
            break;
        }
    }

    cb.start(has_lead ? lead_in.start_point() : plunge);

    EDGE_CHAIN chain(poly, (options & (ROUT_ARCS_TO_CHORDS | ROUT_WHOLE_ARCS)) != 0);
    // A whole circle ends where it starts, so edge_point_text would see no movement and the
    // callbacks would write nothing. Two halves have end points of their own.
    if (chain.size() == 1 && chain.edges.front().is_circle()) {
        // A whole circle as its two halves, split at the point opposite its start.
        const lPOLY_EDGE circle = chain.edges.front();
        const lPOINT s = circle.start_point();
        // Start mirrored through the centre: centre (100, 100) and start (150, 100) give (50,
        // 100). The points at a quarter and three quarters of the length keep each half on its own
        // side and in the same direction.
        const lPOINT m(2 * circle.centre.x - s.x, 2 * circle.centre.y - s.y);
        lPOLY_EDGE first = circle, second = circle;
        first.set_arc_3_points(s, circle.point_at_length(circle.length() / 4), m);
        second.set_arc_3_points(m, circle.point_at_length(circle.length() * 3 / 4), s);
        chain.edges.clear();
        chain.edges.push_back(first);
        chain.edges.push_back(second);
    }
    if (chain.empty())
        return;

    const double tolerance = 0.05 * g_db_units_per_mil;
    auto start = plunge_edge(chain, plunge, tolerance);
    if (start == chain.edges.end())
        return;
    // With the plunge at an edge's end, nothing of that edge is left to cut, so the ring starts
    // with the next one.
    if (!chain.open && !has_lead && start->end_point() == plunge)
        start = next_cyclic(chain, start);
    // The edge is kept whole for the closing piece. For an edge A to B and a plunge at P, `first`
    // runs from P to B, and the piece from A to P is written after the round.
    const lPOLY_EDGE original = *start;
    lPOLY_EDGE first = *start;
    first.move_end(0, plunge);

    lPOINT last = plunge;
    auto emit = [&](const lPOLY_EDGE& e, bool retract_flag) {
        cb.edge(e, retract_flag);
        last = e.end_point();
    };
    // Bounds the loops below, so that they end even when the starting edge or the lead-out is not
    // met again.
    const size_t limit = chain.size() + 4;
    if (has_lead)
        emit(lead_in, false);
    if (chain.open) {
        emit(first, false);
        for (auto e = std::next(start); e != chain.edges.end(); ++e)
            emit(*e, false);
    } else if (!has_lead) {
        emit(first, false);
        // Round the ring back to the plunge point.
        auto e = next_cyclic(chain, start);
        for (size_t n = 0; n < limit && e != start; ++n, e = next_cyclic(chain, e))
            emit(*e, false);
        // When the plunge lies at the edge's start, `first` was already the whole edge and the
        // ring is closed.
        if (original.start_point() != plunge) {
            lPOLY_EDGE closing = original;
            closing.move_end(1, plunge);
            emit(closing, false);
        }
    } else {
        // Once round, then on to the lead-out's start: the first edge holding it once the
        // travel has come within 1 unit of a whole turn.
        const lPOINT out = lead_out.start_point();
        const double total = chain.total_length();
        double written = 0.0;
        lPOLY_EDGE e = first;
        auto node = start;
        for (size_t n = 0; n < 2 * limit; ++n) {
            if (e.is_near_point(out, 1.0)) {
                lPOLY_EDGE cut = e;
                cut.move_end(1, out);
                // Example: perimeter 4000, plunge and lead-out both 500 before the end of an edge
                // 1000 long. The first edge touches `out` at once, but 0 + 0 is below 3999, so it
                // is written in full. After 500 + 3000 the same edge comes round whole, its cut is
                // 500, and 4000 ends the travel.
                if (written + cut.length() >= total - 1.0) {
                    emit(cut, false);
                    break;
                }
            }
            emit(e, false);
            written += e.length();
            // From the second edge on, the chain's full edges are used; only the first was
            // shortened to the plunge point.
            node = next_cyclic(chain, node);
            e = *node;
        }
    }
    if (has_lead)
        emit(lead_out, retract);
    cb.end(last, retract);
}

namespace {

// The state of a new rout group: paths in writing order, no tool yet, no copy offset, the
// language's G code width.
void begin_rout_group(std::vector<EXPORT_PATH>& paths, const NC_EXPORT_OPTIONS& options,
                      const std::function<std::string(int)>& feed_text, const char* code_format) {
    // Sorting comes first, as the group writers compare each path with the one before it. The
    // state then starts with tool 0, so any other tool number counts as new. The options and the
    // feed function are kept by address and must live as long as the group.
    sort_export_paths(paths);
    g_rout = ROUT_GROUP_STATE();
    g_rout.options = &options;
    g_rout.feed_text = &feed_text;
    g_coord_writer.sr_offset = lPOINT(0, 0);
    g_coord_writer.code_format = code_format;
}

} // namespace

void write_excellon_rout_group(std::vector<EXPORT_PATH> paths, const NC_EXPORT_OPTIONS& options,
                               bool last_group, const std::function<std::string(int)>& feed_text) {
    begin_rout_group(paths, options, feed_text, "%02d");
    std::vector<const SR_BLOCK*> stack;
    const ROUT_CALLBACKS callbacks{excellon_rout_start, excellon_rout_edge, excellon_rout_end};
    for (size_t k = 0; k < paths.size(); ++k) {
        const EXPORT_PATH& p = paths[k];
        const bool new_tool = p.tool != g_rout.tool;
        if (new_tool || p.stack != stack) {
            // Uses the old stack, so it has to run before `stack` is replaced. A tool change also
            // closes the pattern, which puts the T line between the closing code and the next M25.
            close_excellon_repeats(stack);
            if (new_tool) {
                g_rout.tool = p.tool;
                char buf[16];
                std::snprintf(buf, sizeof buf, "T%02d", p.tool);
                write_line(buf);
                g_rout.feed_written = -1.0;
            }
            stack = p.stack;
            if (!stack.empty())
                write_line("M25");
        }
        write_routing_path(*p.path,
                           retract_for(options.m16_mode, last_group, k + 1 == paths.size()),
                           callbacks, options.rout_options, rout_sagitta_db(options));
    }
    // Closes the pattern of the last paths, which no later change would do.
    close_excellon_repeats(stack);
}

void write_sieb_meyer_rout_group(std::vector<EXPORT_PATH> paths, const NC_EXPORT_OPTIONS& options,
                                 bool last_group,
                                 const std::function<std::string(int)>& feed_text) {
    begin_rout_group(paths, options, feed_text, "%d");
    std::vector<const SR_BLOCK*> stack;
    // The end callback writes the same kind of record as the start.
    const ROUT_CALLBACKS callbacks{sieb_meyer_rout_point, sieb_meyer_rout_edge,
                                   [](lPOINT p, bool) { sieb_meyer_rout_point(p); }};
    for (size_t k = 0; k < paths.size(); ++k) {
        const EXPORT_PATH& p = paths[k];
        g_rout.new_tool = p.tool != g_rout.tool;
        g_rout.tool = p.tool;
        if (g_rout.new_tool || p.stack != stack) {
            // The offsets come from the blocks of the paths just written, so they go out before
            // the stack changes.
            close_sieb_meyer_repeats(stack);
            g_rout.stack_changed = p.stack != stack;
            stack = p.stack;
            g_rout.stack_levels = stack.size();
        }
        const bool retract = retract_for(options.g11_mode, last_group, k + 1 == paths.size());
        ROUTING_PATH& path = *p.path;
        lPOINT centre;
        int32_t radius = 0;
        // Only for paths that the machine itself compensates and that have no lead; others are
        // written edge by edge, as circles with a lead need their lead edges.
        if (path.compensation() != 0 && path.lead.mode == 0 &&
            path_as_circle(path.path, centre, radius)) {
            // Circle cutting: G45 to G48 by the direction and the side of the cut.
            const bool clockwise = path.path.is_clockwise();
            // Clockwise with compensation 2 gives G46 and otherwise G48; counter-clockwise gives
            // G47 and G45.
            const int code = clockwise ? (path.compensation() == 2 ? 46 : 48)
                                       : (path.compensation() == 2 ? 47 : 45);
            // Three records at the centre: the start, which also carries any tool code and repeat
            // marks owed, the circle with its radius and feed, and the end.
            sieb_meyer_rout_point(centre);
            write_line(g_coord_writer.point_text(centre.x, centre.y, true) + "G" +
                       std::to_string(code) + g_coord_writer.scaled_value_text('R', radius) +
                       pending_feed());
            sieb_meyer_rout_point(centre);
            // The path after this one starts with complete coordinates, as it would after
            // write_routing_path.
            g_coord_writer.reset_modal();
            continue;
        }
        write_routing_path(path, retract, callbacks, options.rout_options,
                           rout_sagitta_db(options));
    }
    close_sieb_meyer_repeats(stack);
}
