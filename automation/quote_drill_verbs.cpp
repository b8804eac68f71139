// The quote form's drill, hole, board-edge and swollen-pad measurements: annular rings,
// clearances and copper voids of drill holes, hole spacing and overlap, copper against the board
// outline, and swollen pads against a layer's copper.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/database_units.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/region_apertures.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/distance.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/edge_connectivity.h"
#include "polysets/GRP_QT.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Measures drill holes, the board edge and swollen pads against copper and writes the results as
// answer lines. A verb reads its arguments in protocol order, gathers holes with
// collect_hole_lists or the board path with single_outline_path, then fetches copper layer by
// layer through layer_copper and compares indexed pkPOLY shapes. A distance call leaves its two
// closest points in the global g_closest_pair, so that has to be read before the next distance
// call. The checking verbs for drills, hole pairs and edges are held to the limits in quote; the
// Get verbs report extremes, and the swollen-pad verb writes its lines uncounted.
constexpr uint32_t k_none = 0xFFFFFFFFu;

// Guards the table index: a tool number outside 1 to 255 counts as unmapped.
int tool_type_of(int tool) {
    return tool >= 1 && tool <= 255 ? int(g_tool_table.types[tool]) : int(k_tool_unmapped);
}

// Half a mil in database units: the tolerance of the void test.
uint32_t half_mil() {
    return uint32_t(english_to_db_units_int(RESOLUTION * 5));
}

// Subtracts as doubles, so coordinates far apart can't overflow. The result is rounded to the
// nearest unit: offsets of 3 and 4 give 5, offsets of 1 and 1 give 1.
int64_t distance_rounded(const lPOINT& a, const lPOINT& b) {
    return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// An indexed one-circle group.
std::unique_ptr<pkPOLY> circle_at(const lPOINT& centre, int32_t diameter) {
    auto poly = std::make_unique<pkPOLY>(
        std::make_unique<lPOLYGROUP>(lPOLY(centre.x, centre.y, diameter)));
    // The index is built here because has_matching_hole reads outline_index and treats a missing
    // one as no match.
    poly->ensure_index();
    return poly;
}

lRECT box_around(const lPOINT& p, int64_t by) {
    // Works in 64 bits and cuts the result to the int32 range, less one at either end. A centre at
    // 100 with a reach of INT32_MAX gives an upper edge of 2147483646 rather than a wrapped one.
    // verb_GetHoleSpacing uses that reach to mean everywhere.
    const auto clamp = [](int64_t v) {
        return int32_t(std::max<int64_t>(INT32_MIN + 1, std::min<int64_t>(INT32_MAX - 1, v)));
    };
    lRECT r;
    r.xmin = clamp(p.x - by);
    r.ymin = clamp(p.y - by);
    r.xmax = clamp(p.x + by);
    r.ymax = clamp(p.y + by);
    return r;
}

// The groups of a set in its order (whether they sit in its chain or in its tree).
std::vector<lPOLYGROUP*> groups_of(GRP_QT& set) {
    // The pointers still belong to the set and are valid no longer than it is.
    std::vector<lPOLYGROUP*> groups;
    set.for_each_group([&](lPOLYGROUP* g) { groups.push_back(g); });
    return groups;
}

bool has_matching_hole(GRP_QT_ENTRY& copper, pkPOLY& circle) {
    // The cheap tests come first: copper without holes, or a circle without an index, can't match.
    // The search then compares the circle's outline with the holes of the copper group.
    return copper.group()->holes() && circle.outline_index &&
           copper.poly.find_matching_hole(*circle.outline_index, half_mil()) != nullptr;
}

} // namespace

// ---- Hole lists.

struct QUOTE_HOLE {
    // Points at the region and item in the database, so a hole list must not outlive a change to
    // the job.
    DBP element;
    // Holds the step-and-repeat offset already, so one database item can appear several times with
    // different centres.
    lPOINT centre;
    uint32_t order = 0; // the walk order over the layer: each pair is measured once
};

// All holes of one diameter found on a layer. The diameter alone is the key; tool is the number
// from the region that opened the list.
struct HOLE_LIST {
    int tool = 0;
    uint32_t diameter = 0;
    std::vector<QUOTE_HOLE> holes;
};

namespace {

struct HOLE_COLLECTION {
    std::vector<HOLE_LIST> lists; // chain order: a list for a new diameter goes in front
    uint32_t next_order = 0;
};

// Callback for the layer walk; context is the HOLE_COLLECTION being filled. Regions other than
// drill pads are passed over, and the answer is true in every case so that the walk goes on to the
// end.
bool collect_hole_group(REGION* region, void* context) {
    auto& c = *static_cast<HOLE_COLLECTION*>(context);
    if (region->kind != KIND_PAD || region_aperture(*region).shape != k_shape_drill)
        return true;
    const int tool = region_tool_number(*region);
    // The tool table gives the diameter for tools 1 to 255, the aperture's x size for other
    // numbers. A negative size becomes 0.
    const uint32_t diameter =
        uint32_t(std::max(0, tool >= 1 && tool <= 255 ? g_tool_table.diameters[tool]
                                                      : region_aperture_x(*region)));
    auto it = std::find_if(c.lists.begin(), c.lists.end(),
                           [&](const HOLE_LIST& l) { return l.diameter == diameter; });
    if (it == c.lists.end()) {
        HOLE_LIST list;
        list.tool = tool;
        list.diameter = diameter;
        // Inserting in front invalidates the iterator, so it is set to begin() again. Regions of
        // diameter 30, 40 and 30 give the lists 40, 30, the second holding the holes of both 30
        // regions.
        c.lists.insert(c.lists.begin(), std::move(list));
        it = c.lists.begin();
    }
    for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
        // The item's own point is the same for every repeat; CURRENT_SR_OFFSET moves it to the
        // copy being walked.
        const lPOINT at = item_reference_point(KIND_PAD, item);
        it->holes.push_back(QUOTE_HOLE{DBP{region, item},
                                       lPOINT(at.x + CURRENT_SR_OFFSET.x, at.y + CURRENT_SR_OFFSET.y),
                                       c.next_order++});
    }
    return true;
}

} // namespace

std::vector<HOLE_LIST> collect_hole_lists(int layer) {
    HOLE_COLLECTION c;
    // Both element tables go into one collection, so the order numbers run on from the first table
    // to the second and stay unique over the layer. The layer is used as an index without a check
    // here, so callers must pass a valid one.
    for (int table : {0, 1})
        walk_layer_data_safe(ELEMENT_TABLES[table].layers[layer], false, true, collect_hole_group,
                             &c);
    // The explicit move is needed: a member of a local object would otherwise be copied on return.
    return std::move(c.lists);
}

namespace {

// The holes of one list ordered by x for window queries.
class HOLE_TREE {
public:
    // Keeps pointers into list.holes, so the list must outlive this object and must not grow
    // meanwhile.
    explicit HOLE_TREE(const HOLE_LIST& list) {
        for (const QUOTE_HOLE& h : list.holes)
            holes_.push_back(&h);
        std::sort(holes_.begin(), holes_.end(), [](const QUOTE_HOLE* a, const QUOTE_HOLE* b) {
            return a->centre.x < b->centre.x;
        });
    }
    // Visits the holes whose centre lies in the box until fn answers true.
    template <class FN> bool query(const lRECT& box, FN fn) const {
        // Finds the first hole with x at or beyond the left edge by binary search, then steps
        // right until the right edge is passed, testing y on the way. The box edges count as
        // inside.
        auto it = std::lower_bound(holes_.begin(), holes_.end(), box.xmin,
                                   [](const QUOTE_HOLE* h, int32_t x) { return h->centre.x < x; });
        for (; it != holes_.end() && (*it)->centre.x <= box.xmax; ++it)
            if ((*it)->centre.y >= box.ymin && (*it)->centre.y <= box.ymax && fn(**it))
                return true;
        return false;
    }

private:
    std::vector<const QUOTE_HOLE*> holes_;
};

CString hole_pair_line(uint32_t d1, const lPOINT& p1, uint32_t d2, const lPOINT& p2) {
    return format_length(int32_t(d1)) + ", " + format_xy(p1.x, p1.y) + ", " +
           format_length(int32_t(d2)) + ", " + format_xy(p2.x, p2.y) + "\n";
}

// The pairs of holes of two lists whose centres lie within (d1 + 1 + d2) / 2 + spacing; at most
// the line limit's pairs in all (false when the limit was reached).
bool find_hole_pairs(const HOLE_LIST& l1, const HOLE_LIST& l2, uint32_t spacing) {
    const HOLE_TREE tree(l2);
    // The added 1 rounds half the sum of the diameters up. Diameters 10 and 15 with spacing 5 give
    // 26 / 2 + 5 = 18: centres 18 apart are a pair, 19 are not.
    const int64_t limit = (int64_t(l1.diameter) + 1 + l2.diameter) / 2 + spacing;
    for (const QUOTE_HOLE& h : l1.holes) {
        throw_if_user_abort();
        std::vector<const QUOTE_HOLE*> found;
        bool full = false;
        tree.query(box_around(h.centre, limit), [&](const QUOTE_HOLE& f) {
            // Taking just the holes with a lower order number leaves out the hole itself and the
            // same pair seen from its other end. The box is square, so the true distance has to be
            // tested too.
            if (f.order >= h.order || distance_rounded(h.centre, f.centre) > limit)
                return false;
            // The lines are counted here because append_answer doesn't count. At the limit the
            // search stops without TOO_MANY_ERRORS, and the pairs already found for this hole are
            // still written before false is returned.
            if (quote->line_count >= quote->line_limit) {
                full = true;
                return true;
            }
            ++quote->line_count;
            found.push_back(&f);
            return false;
        });
        for (const QUOTE_HOLE* f : found)
            append_answer("%s",
                          hole_pair_line(l1.diameter, h.centre, l2.diameter, f->centre).GetString());
        if (full)
            return false;
    }
    return true;
}

void hole_spacing(int layer, bool limit_diameter, uint32_t largest, uint32_t spacing) {
    const std::vector<HOLE_LIST> lists = collect_hole_lists(layer);
    for (const HOLE_LIST& l1 : lists) {
        // largest is an exclusive bound and applies to the first list alone; the partner hole may
        // have any diameter.
        if (limit_diameter && l1.diameter >= largest)
            continue;
        for (const HOLE_LIST& l2 : lists)
            if (!find_hole_pairs(l1, l2, spacing))
                return;
    }
}

// ---- Drill regions.

struct DRILL_STATE {
    // Tool, diameter and centre are overwritten for each hole, while clearance and ring hold the
    // verb's arguments throughout.
    int tool = 0;
    uint32_t diameter = 0;
    lPOINT centre;
    uint32_t clearance = 0;
    uint32_t ring = 0;
};

// The index is the finding's kind and also picks its counter in quote->line_budgets, so the order
// must match the calls to answer_drill_finding.
const char* const k_drill_words[3] = {"PD", "CVD", "CD"};

// Rounds to the nearest multiple of 5 database units: 12 gives 10, 13 gives 15.
int32_t round_to_5(uint32_t value) {
    return int32_t(std::llround(double(value) / 5.0) * 5);
}

void answer_drill_finding(const DRILL_STATE& s, int kind, uint32_t value, const END_PTS* place) {
    // Each kind has its own budget, so a flood of one kind doesn't crowd out the others. Once it
    // is used up, further findings of that kind are dropped without an error and the check goes
    // on.
    uint32_t& budget = quote->line_budgets[kind];
    if (budget == 0)
        return;
    --budget;
    CString line;
    line.Format("%d, %s, %d, %s, %s, %s", quote->current_layer, k_drill_words[kind], s.tool,
                format_length(round_to_5(value)).GetString(),
                format_length(int32_t(s.diameter)).GetString(),
                format_xy(s.centre.x, s.centre.y).GetString());
    if (place)
        line += ", " + place_text(*place);
    append_answer("%s\n", line.GetString());
}

// The first copper group in the box that answers a clearance finding.
void clearance_query(GRP_QT& copper, pkPOLY& circle, const lRECT& box, const DRILL_STATE& s) {
    const uint32_t tolerance = half_mil();
    // Returning true ends the search, so a hole gets at most one clearance finding on a layer: the
    // first group met that qualifies, which need not be the nearest.
    copper.root->find_first(
        [&](GRP_QT_ENTRY& g) {
            // Built on demand, so groups outside every search box cost nothing.
            g.ensure_index();
            const uint32_t d = g.poly.distance_to(circle);
            if (d == NO_DISTANCE || d > s.clearance)
                return false;
            // Copied at once, because later geometry calls may overwrite the global.
            const END_PTS place = g_closest_pair;
            if (d <= tolerance && has_matching_hole(g, circle)) {
                answer_drill_finding(s, 1, 0, nullptr);
                return true;
            }
            // A gap counts as too small when it falls short by more than 5 units: for a clearance
            // of 100, 94 is answered (99 < 100) but 95 is not. The distance is already known not
            // to exceed the clearance, so the sum stays small.
            if (d + 5 >= s.clearance)
                return false;
            if (circle.contains_group(g.poly, 0) == 1)
                return false;
            answer_drill_finding(s, 2, d, &place);
            return true;
        },
        box);
}

void check_drill_layer(int layer, std::vector<HOLE_LIST>& lists, DRILL_STATE& s) {
    // Must come before the findings: they print quote->current_layer, and when stopping silently
    // this call also refills the line budgets for the layer.
    quote->set_current_layer(layer);
    GRP_QT copper{uint32_t(layer)};
    layer_copper(copper, layer);
    progress_set_prefix("%s", "Checking drill violations");
    const bool outer = is_outer_copper_layer(layer);
    // The larger of the two limits, so that one search box serves both the touching test and the
    // clearance test. With clearance 8, ring 5 and diameter 25 the box reaches 8 + 1 + 13 = 22
    // from the centre.
    const int64_t margin = std::max(s.clearance, s.ring);
    for (const HOLE_LIST& list : lists) {
        const int type = tool_type_of(list.tool);
        const bool plated = type == k_tool_plated || type == k_tool_via;
        const int64_t grow = margin + 1 + (int64_t(list.diameter) + 1) / 2;
        for (const QUOTE_HOLE& h : list.holes) {
            throw_if_user_abort();
            s.tool = list.tool;
            s.diameter = list.diameter;
            s.centre = h.centre;
            std::unique_ptr<pkPOLY> circle = circle_at(h.centre, int32_t(list.diameter));
            const lRECT box = box_around(h.centre, grow);
            // The root is null when the layer has no copper, which is then handled like a hole
            // that touches nothing.
            GRP_QT_ENTRY* found = copper.root ? copper.root->find_first(
                                                    [&](GRP_QT_ENTRY& g) {
                                                        g.ensure_index();
                                                        return g.poly.interaction(*circle) !=
                                                               INTERACTION_APART;
                                                    },
                                                    box)
                                              : nullptr;
            if (!found) {
                // A plated hole that meets no copper on an outer layer has no ring at all and is
                // answered as PD with 0. Unplated holes, and plated ones on inner layers, are
                // measured for clearance instead.
                if (plated && outer)
                    answer_drill_finding(s, 0, 0, nullptr);
                else if (copper.root)
                    clearance_query(copper, *circle, box, s);
                continue;
            }
            // The rest measures the ring between the hole and the copper edge, which is done for
            // plated holes alone.
            if (!plated)
                continue;
            uint32_t d = found->poly.distance_to(*circle);
            END_PTS place = g_closest_pair;
            // Distance 0 means that the circle meets an edge of the copper. If that edge is a hole
            // of the copper matching the drill, the finding is CVD; otherwise the ring is measured
            // again.
            if (d == 0) {
                if (has_matching_hole(*found, *circle)) {
                    answer_drill_finding(s, 1, 0, nullptr);
                    continue;
                }
                // A copy of the outer outline without its holes, so the second measurement ignores
                // inner edges and gives the width out to the copper's rim. The place must be read
                // again, since this distance has its own closest points.
                pkPOLY outline(std::make_unique<lPOLYGROUP>(*found->group()->outline()));
                outline.ensure_index();
                d = outline.distance_to(*circle);
                place = g_closest_pair;
                if (d == 0 || d == NO_DISTANCE)
                    continue;
            }
            // The same slack of 5 units: with a ring of 50, a width of 44 is answered and 45 is
            // not.
            if (d != NO_DISTANCE && d + 5 < s.ring)
                answer_drill_finding(s, 0, d, &place);
        }
    }
}

LAYER_CHOOSER_BASE layers_without(int removed) {
    // Reads the layer list from the arguments, so the call has to stand at that argument's place
    // in the verb. The drill or outline layer is then taken out, so it isn't measured against
    // itself.
    LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    layers.set(removed, false);
    return layers;
}

} // namespace

// ---- Board outline.

std::vector<std::unique_ptr<lPOLY>> outline_paths_of_layer(int layer, bool* had_edges,
                                                           lPOINT* open_point) {
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    EDGE_CHAIN chain;
    collect_outline_edges(set, false, chain);
    std::vector<std::unique_ptr<lPOLY>> paths;
    if (had_edges)
        *had_edges = !chain.edges.empty();
    // Without edges the function returns here and leaves open_point as the caller had it;
    // had_edges is already written. Both pointers may be null.
    if (chain.edges.empty())
        return paths;
    // Ends closer than a quarter mil meet.
    const uint32_t tolerance = uint32_t(std::max(1, english_to_db_units_int(RESOLUTION / 4)));
    // Reset first, so that an open end left by an earlier trace isn't reported for this layer.
    g_trace_open_point = lPOINT::invalid();
    std::list<lPOLY*> found;
    connect_edge_chain(found, chain, tolerance, 0, 0);
    for (lPOLY* p : found) {
        // The list holds plain pointers. Each path is unlinked from its neighbour and then owned
        // by its unique_ptr.
        p->next = nullptr;
        paths.emplace_back(p);
    }
    if (open_point)
        *open_point = g_trace_open_point;
    return paths;
}

std::unique_ptr<lPOLY> single_outline_path(int layer) {
    std::vector<std::unique_ptr<lPOLY>> paths = outline_paths_of_layer(layer, nullptr, nullptr);
    if (paths.empty())
        return nullptr;
    // Paths inside the largest one are cut-outs of the board; two boards side by side (a path
    // outside another) have no one outline.
    size_t largest = 0;
    // The sign of an area can depend on the direction of the path, so sizes are compared without
    // it. On a tie the earlier path stays.
    for (size_t i = 1; i < paths.size(); ++i)
        if (std::fabs(paths[i]->area()) > std::fabs(paths[largest]->area()))
            largest = i;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i == largest)
            continue;
        // One corner stands for the whole path, which is enough as long as paths don't cross. A
        // corner lying on the largest path's edge doesn't count as inside, so the answer is then
        // null.
        const lPOINT p = paths[i]->vertex_point(0);
        if (!paths[largest]->strictly_contains_point(p.x, p.y))
            return nullptr;
    }
    // The cut-outs are dropped with the other paths; callers receive and measure against the outer
    // path alone.
    return std::move(paths[largest]);
}

void verb_MinimumDrillRegions() {
    DRILL_STATE s;
    const int drill = next_layer();
    s.clearance = uint32_t(next_nonneg_length());
    // A negative ring length counts as 0, whereas the clearance goes through the reader for
    // non-negative lengths.
    s.ring = uint32_t(std::max<int32_t>(0, next_length()));
    const LAYER_CHOOSER_BASE layers = layers_without(drill);
    VERB_PROGRESS progress(layers, 5000);
    std::vector<HOLE_LIST> lists = collect_hole_lists(drill);
    if (lists.empty())
        return;
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer))
            check_drill_layer(layer, lists, s);
}

void verb_GetMinimumDrillRegions() {
    const int drill = next_layer();
    const LAYER_CHOOSER_BASE layers = layers_without(drill);
    VERB_PROGRESS progress(layers, 2000);
    const std::vector<HOLE_LIST> lists = collect_hole_lists(drill);
    if (lists.empty())
        return;
    struct RECORD {
        const QUOTE_HOLE* hole = nullptr;
        int layer = 0;
        // Starts at the highest value, so the first measured distance replaces it. The hole
        // pointer refers into lists, which stays unchanged until the answers are written.
        uint32_t smallest = k_none;
    } pd, cd, cvd;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        GRP_QT copper{uint32_t(layer)};
        layer_copper(copper, layer);
        if (copper.is_empty() || !copper.root)
            continue;
        progress_set_prefix("Checking layer %s", layer_name_or_default(layer).GetString());
        for (const HOLE_LIST& list : lists) {
            if (list.diameter == 0)
                continue;
            for (const QUOTE_HOLE& h : list.holes) {
                throw_if_user_abort();
                std::unique_ptr<pkPOLY> circle = circle_at(h.centre, int32_t(list.diameter));
                // Searches without a distance limit, so the nearest group is found however far
                // away it lies.
                const GRP_QT_NEAREST nearest = copper.closest_to(*circle, NO_DISTANCE, false);
                if (!nearest.entry)
                    continue;
                GRP_QT_ENTRY& g = *nearest.entry;
                g.ensure_index();
                const uint32_t d = g.poly.distance_to(*circle);
                const bool inside = g.poly.contains_point(h.centre.x, h.centre.y);
                const int tool = region_tool_number(*h.element.region);
                // The hole's centre and the distance choose the record. Centre in the copper with
                // a distance left: a ring (PD), unless the tool is unplated. Centre outside,
                // distance 0 and a matching copper hole: CVD, where a later hole replaces an
                // earlier one. Centre outside with a gap: CD. For PD and CD the comparison is
                // strict, so the first of equal values stays.
                if (inside && d != 0 && d < pd.smallest && tool_type_of(tool) != k_tool_nonplated)
                    pd = RECORD{&h, layer, d};
                else if (!inside && d == 0 && has_matching_hole(g, *circle))
                    cvd = RECORD{&h, layer, 0};
                else if (!inside && d != 0 && d < cd.smallest)
                    cd = RECORD{&h, layer, d};
            }
        }
    }
    const auto answer = [](const char* word, const RECORD& r, bool zero) {
        // A kind that was not found on any layer gives no line.
        if (!r.hole)
            return;
        const lPOINT size = region_aperture(*r.hole->element.region).get_size(false);
        append_answer("%d, %s, %d, %s, %s, %s\n", r.layer, word,
                      region_tool_number(*r.hole->element.region),
                      zero ? "0" : format_length(int32_t(r.smallest)).GetString(),
                      format_length(std::min(size.x, size.y)).GetString(),
                      format_xy(r.hole->centre.x, r.hole->centre.y).GetString());
    };
    answer("PD", pd, false);
    answer("CD", cd, false);
    answer("CVD", cvd, true);
}

void verb_HoleSpacing() {
    WORKING_GUARD working;
    const int drill = next_layer();
    const int32_t largest = next_length();
    const uint32_t spacing = uint32_t(next_nonneg_length());
    // A negative bound becomes 0; no diameter lies below 0, so such a command answers nothing.
    hole_spacing(drill, true, uint32_t(std::max(0, largest)), spacing);
}

void verb_IntersectingHoles() {
    WORKING_GUARD working;
    // With spacing 0 the limit is half the sum of the diameters, so holes that just touch are
    // listed too: two of diameter 10 at a distance of 10 form a pair.
    hole_spacing(next_layer(), false, 0, 0);
}

void verb_GetHoleSpacing() {
    WORKING_GUARD working;
    const std::vector<HOLE_LIST> lists = collect_hole_lists(next_layer());
    // Compared by centre distance; the hole sizes appear in the answer but play no part in
    // choosing the pair.
    int64_t best = int64_t(k_none);
    const QUOTE_HOLE* first = nullptr;
    const QUOTE_HOLE* second = nullptr;
    for (const HOLE_LIST& l1 : lists)
        for (const HOLE_LIST& l2 : lists) {
            const HOLE_TREE tree(l2);
            for (const QUOTE_HOLE& h : l1.holes) {
                throw_if_user_abort();
                // Until a pair is known the box covers the whole plane. After that it shrinks to
                // the best distance, which keeps later searches short.
                const lRECT box = best == int64_t(k_none)
                                      ? box_around(h.centre, int64_t(INT32_MAX))
                                      : box_around(h.centre, best);
                tree.query(box, [&](const QUOTE_HOLE& f) {
                    if (f.order >= h.order)
                        return false;
                    const int64_t d = distance_rounded(h.centre, f.centre);
                    // Equal distances replace the earlier pair, so the last one found is answered.
                    if (d <= best) {
                        best = d;
                        first = &h;
                        second = &f;
                    }
                    return false;
                });
            }
        }
    // Fewer than two holes: no pair was ever found, and nothing is answered.
    if (!first || !second)
        return;
    const auto x_size = [](const QUOTE_HOLE& h) {
        return uint32_t(std::max(0, region_aperture(*h.element.region).get_size(false).x));
    };
    append_answer("%s", hole_pair_line(x_size(*first), first->centre, x_size(*second),
                                       second->centre)
                            .GetString());
}

void verb_MinimumEdgeClearance() {
    const int outline_layer = next_layer();
    const uint32_t clearance = uint32_t(next_nonneg_length());
    const LAYER_CHOOSER_BASE layers = layers_without(outline_layer);
    VERB_PROGRESS progress(layers, 5000);
    std::unique_ptr<lPOLY> path = single_outline_path(outline_layer);
    // Covers a layer without a closed path as well as one whose paths lie beside each other.
    if (!path) {
        append_answer("No path\n");
        return;
    }
    pkPOLY outline(std::make_unique<lPOLYGROUP>(*path));
    outline.ensure_index();
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        quote->set_current_layer(layer);
        GRP_QT copper{uint32_t(layer)};
        layer_copper(copper, layer);
        for (lPOLYGROUP* g : groups_of(copper)) {
            throw_if_user_abort();
            if (!g->outline())
                continue;
            pkPOLY group(std::make_unique<lPOLYGROUP>(*g));
            group.ensure_index();
            const uint32_t d = outline.distance_to(group);
            const END_PTS place = g_closest_pair;
            const lPOINT first = g->outline()->vertex_point(0);
            // The second test catches copper beyond the board edge, which may be farther from the
            // outline than the clearance. A distance equal to the clearance passes.
            if (d < clearance || !outline.contains_point(first.x, first.y))
                if (!append_counted_answer("%d, %s\n", layer, place_text(place).GetString()))
                    break;
        }
    }
}

void verb_GetMinimumEdgeClearance() {
    WORKING_GUARD working;
    const int outline_layer = next_layer();
    const LAYER_CHOOSER_BASE layers = layers_without(outline_layer);
    uint32_t best = k_none;
    int best_layer = 0;
    END_PTS best_place;
    if (std::unique_ptr<lPOLY> path = single_outline_path(outline_layer)) {
        pkPOLY outline(std::make_unique<lPOLYGROUP>(*path));
        outline.ensure_index();
        for (int layer = 1; layer <= 255; ++layer) {
            if (!layers.contains(layer))
                continue;
            GRP_QT copper{uint32_t(layer)};
            layer_copper(copper, layer);
            for (lPOLYGROUP* g : groups_of(copper)) {
                if (!g->outline())
                    continue;
                pkPOLY group(std::make_unique<lPOLYGROUP>(*g));
                group.ensure_index();
                const uint32_t d = outline.distance_to(group);
                // Strict, so the lowest layer keeps the answer when distances are equal. The place
                // is read straight after, while g_closest_pair still belongs to this measurement.
                if (d < best) {
                    best = d;
                    best_layer = layer;
                    best_place = g_closest_pair;
                }
            }
        }
    }
    // Nothing was measured: either there is no single outline or the listed layers hold no copper
    // groups. Both give the same answer.
    if (best == k_none)
        append_answer("No path\n");
    else
        append_answer("%d, %s\n", best_layer, place_text(best_place).GetString());
}

// ---- Swollen pads.

namespace {

struct SWOLLEN_PAD {
    lPOINT centre;
    int32_t diameter = 0;
};

struct SWOLLEN_PADS {
    int32_t swell = 0;
    std::vector<SWOLLEN_PAD> pads[2]; // flag false, flag true; each in front-first order
    bool ended = false;
};

bool read_swollen_pad(SWOLLEN_PADS& pads) {
    static const char* const k_kinds[] = {"Pad",     "Hole", "Straight", "Arc",
                                          "Polygon", "Path", "Units",    nullptr};
    // Pad is the first keyword; another kind gives false, which makes run_file_lines stop with an
    // error naming the line.
    if (next_keyword(k_kinds) != 0)
        return false;
    const bool flag = next_bool();
    const int32_t size = next_length();
    const lPOINT centre = next_point();
    // The swell is added on both sides, so size 20 with swell 3 gives 26. The sum is formed in 64
    // bits, and the bounds below ensure that it fits the int32 diameter.
    const int64_t diameter = int64_t(size) + 2 * int64_t(pads.swell);
    if (diameter <= 0 || diameter > 2000000000)
        return false;
    // Inserting in front reverses the file's order, so the findings for the last line of the file
    // come first.
    pads.pads[flag ? 1 : 0].insert(pads.pads[flag ? 1 : 0].begin(),
                                   SWOLLEN_PAD{centre, int32_t(diameter)});
    return true;
}

} // namespace

void verb_ValidateSwollenPads() {
    const int layer = next_layer_or_all();
    SWOLLEN_PADS pads;
    pads.swell = next_nonneg_length();
    run_file_lines([&] { return read_swollen_pad(pads); });
    LAYER_CHOOSER_BASE set;
    set.set(layer, layer > 0);
    VERB_PROGRESS progress(set, 5000);
    GRP_QT copper{uint32_t(layer)};
    // A layer value of 0 or less loads no copper. Pads with flag false then give no finding, and a
    // pad with flag true ends the command with the error below.
    if (layer > 0)
        layer_copper(copper, layer);
    const auto point_place = [](const lPOINT& c) { return place_text(END_PTS(c, c)); };
    for (const SWOLLEN_PAD& p : pads.pads[0]) {
        throw_if_user_abort();
        GRP_QT_ENTRY* g = copper.root ? copper.closest_to_point(p.centre.x, p.centre.y) : nullptr;
        if (!g)
            continue;
        g->ensure_index();
        // A pad in a clearance hole of the copper, farther from the copper's outline than its
        // own half size, is no blob.
        const lPOLY& outline = *g->group()->outline();
        // Inside the outer outline but not inside the copper itself means that the centre lies in
        // one of the group's holes.
        const bool in_hole = g->group()->holes() && outline.contains_point(p.centre.x, p.centre.y) &&
                             !g->poly.contains_point(p.centre.x, p.centre.y);
        // Half the diameter is a whole number here: 26 gives 13, so a pad 13 from the outline is
        // still answered and one at 14 is passed over.
        if (in_hole && outline.distance_to_point(p.centre.x, p.centre.y) > uint32_t(p.diameter / 2))
            continue;
        append_answer("%s, %s\n", "ToBlob", point_place(p.centre).GetString());
    }
    if (pads.pads[1].empty())
        return;
    // The copper group that each flagged pad sits on. own, circles and pads[1] share one index, so
    // none of them may be reordered alone.
    std::vector<GRP_QT_ENTRY*> own;
    for (const SWOLLEN_PAD& p : pads.pads[1]) {
        GRP_QT_ENTRY* g = copper.root ? copper.root->find_at_point(p.centre.x, p.centre.y) : nullptr;
        if (!g)
            throw_error("Pads don't match original data");
        own.push_back(g);
    }
    std::vector<std::unique_ptr<pkPOLY>> circles;
    for (const SWOLLEN_PAD& p : pads.pads[1])
        circles.push_back(circle_at(p.centre, p.diameter));
    for (size_t i = 0; i < circles.size(); ++i) {
        throw_if_user_abort();
        const lPOINT c = pads.pads[1][i].centre;
        // The root can't be null here: pads[1] isn't empty, and the loop above would have thrown
        // for its first pad.
        GRP_QT_ENTRY* other = copper.root->find_first(
            [&](GRP_QT_ENTRY& g) {
                // The pad's own copper is expected to touch it and is left out.
                if (&g == own[i])
                    return false;
                g.ensure_index();
                return g.poly.interaction(*circles[i]) != INTERACTION_APART;
            },
            box_around(c, pads.pads[1][i].diameter));
        if (other) {
            // The place runs from the pad's centre to the nearest point of the other group.
            const lPOINT near = other->poly.closest_point_to(c.x, c.y);
            append_answer("%s, %s\n", "ToBlob", place_text(END_PTS(c, near)).GetString());
        }
    }
    for (size_t i = 0; i < circles.size(); ++i) {
        throw_if_user_abort();
        for (size_t j = 0; j < circles.size(); ++j) {
            // Pads on the same copper group are joined already, so their overlap isn't a finding.
            if (i == j || own[i] == own[j])
                continue;
            if (circles[i]->interaction(*circles[j]) == INTERACTION_APART)
                continue;
            append_answer("%s, %s\n", "ToPad",
                          place_text(END_PTS(pads.pads[1][i].centre, pads.pads[1][j].centre))
                              .GetString());
            // At most one line for each pad i. As j runs over all pads rather than the later ones,
            // two overlapping pads on different copper can be answered twice, once from either
            // side.
            break;
        }
    }
}
