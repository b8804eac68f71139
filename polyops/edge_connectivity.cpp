// Edge connectivity: the point tree of edge ends and the trace that links loose edges into
// closed polygons.

#include "polyops/edge_connectivity.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/edge_overlaps.h"
#include "polyops/group_chain_repair.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The tree constructed last among those alive; each tree puts its predecessor back when destroyed,
// so trees must end in the reverse order of their construction.
CONNECTED_lPOLY_EDGES_TREE* g_connected_tree = nullptr;
lPOINT g_trace_direction;
// Written only when a failed trace lowers the caller's gap bound; otherwise it keeps its earlier
// value.
lPOINT g_trace_open_point;

namespace {

// Works in double because coordinate differences can exceed int32_t, and the diagonal of the full
// range (about 6.07e9) exceeds uint32_t, hence the clamp. Distinct points are at least 1 apart, so
// 0 means the same point; (0,0) to (1,1) is 1.41 and gives 1.
uint32_t rounded_distance(lPOINT a, lPOINT b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    const double d = std::floor(std::sqrt(dx * dx + dy * dy) + 0.5);
    return d >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(d);
}

bool same_record(const EDGE_AT_POINT& r, const lPOLY_EDGE& edge, lPOINT key) {
    return r.key == key && r.edge.same_shape(edge);
}

// -1 the key lies below the point, 0 level, 1 above.
int side_of(lPOINT key, lPOINT p) {
    return key.y > p.y ? 1 : key.y < p.y ? -1 : 0;
}

} // namespace

// The key must be one of the edge's ends. For an edge whose ends coincide the result is the key
// itself.
lPOINT EDGE_AT_POINT::other_end() const {
    const lPOINT s = edge.start_point(), e = edge.end_point();
    return s == key ? e : s;
}

// The list is freed in a loop; the children go with their unique_ptrs.
QT1P<lPOLY_EDGE>::NODE::~NODE() {
    for (ITEM* r = first; r;) {
        ITEM* next = r->next;
        delete r;
        r = next;
    }
}

// Looks through the children too, so a node with nothing but empty descendants counts as empty.
bool QT1P<lPOLY_EDGE>::NODE::is_empty() const {
    if (first)
        return false;
    if (children)
        for (const auto& c : *children)
            if (c && !c->is_empty())
                return false;
    return true;
}

QT1P<lPOLY_EDGE>::~QT1P() = default;

void QT1P<lPOLY_EDGE>::init(const lRECT& bounds, uint32_t expected_count) {
    header_.init(bounds, expected_count);
    root_.reset();
    count_ = 0;
    found_ = nullptr;
}

// Splits down to a fixed depth, or until the box is a single point, whatever the number of
// records. Records therefore sit only in leaves, and records with equal keys share one leaf, which
// lets collect_at and find_at look at a single list.
void QT1P<lPOLY_EDGE>::insert_record(const EDGE_AT_POINT& record) {
    if (!root_) {
        root_ = std::make_unique<NODE>();
        root_->box = header_.bounds;
    }
    NODE* node = root_.get();
    lRECT box = header_.bounds;
    for (int level = 0; level < header_.depth && (box.xmin < box.xmax || box.ymin < box.ymax);
         ++level) {
        const int q = quadrant_of_point_in_rect(record.key.x, record.key.y, box);
        box = quadrant_box_of_rect(box, q);
        if (!node->children)
            node->children = std::make_unique<std::array<std::unique_ptr<NODE>, 4>>();
        std::unique_ptr<NODE>& child = (*node->children)[size_t(q)];
        if (!child) {
            child = std::make_unique<NODE>();
            child->box = box;
        }
        node = child.get();
    }
    // New records go in at the head, so lookups meet the latest one first; in an empty list the
    // record becomes the tail as well.
    auto* item = new ITEM{record, node->first, nullptr};
    (node->first ? node->first->prev : node->last) = item;
    node->first = item;
    ++count_;
}

// Each edge is stored twice, once under each end, so that it can be entered from either side; the
// record count is thus twice the number of edges.
void QT1P<lPOLY_EDGE>::insert_chain(const EDGE_CHAIN& chain) {
    for (const lPOLY_EDGE& e : chain.edges) {
        if (e.is_degenerate())
            continue;
        insert_record({e, e.start_point()});
        insert_record({e, e.end_point()});
    }
}

// Gives null when the point's quadrant has never been filled or has been pruned.
QT1P<lPOLY_EDGE>::NODE* QT1P<lPOLY_EDGE>::leaf_of(lPOINT p) const {
    NODE* node = root_.get();
    while (node && node->children) {
        const int q = quadrant_of_point_in_rect(p.x, p.y, node->box);
        node = (*node->children)[size_t(q)].get();
    }
    return node;
}

std::list<EDGE_AT_POINT> QT1P<lPOLY_EDGE>::collect_at(lPOINT p) const {
    std::list<EDGE_AT_POINT> out;
    if (const NODE* leaf = leaf_of(p))
        for (const ITEM* r = leaf->first; r; r = r->next)
            if (r->record.key == p)
                out.push_back(r->record);
    return out;
}

// The result points into the tree and is valid until that record is removed; copy it before
// calling remove_edge.
const EDGE_AT_POINT* QT1P<lPOLY_EDGE>::find_at(lPOINT p) {
    found_ = nullptr;
    if (const NODE* leaf = leaf_of(p))
        for (const ITEM* r = leaf->first; r; r = r->next)
            if (r->record.key == p)
                return found_ = &r->record;
    return nullptr;
}

// Takes out one matching record only, so a duplicate edge stays available. On the way back up,
// emptied children are freed, and a node left without any becomes a leaf again.
bool QT1P<lPOLY_EDGE>::remove_from(NODE* node, const lPOLY_EDGE& edge, lPOINT key) {
    if (node->children) {
        const int q = quadrant_of_point_in_rect(key.x, key.y, node->box);
        std::unique_ptr<NODE>& child = (*node->children)[size_t(q)];
        if (!child || !remove_from(child.get(), edge, key))
            return false;
        if (child->is_empty())
            child.reset();
        bool any = false;
        for (const auto& c : *node->children)
            any |= c != nullptr;
        if (!any)
            node->children.reset();
        return true;
    }
    for (ITEM* r = node->first; r; r = r->next) {
        if (!same_record(r->record, edge, key))
            continue;
        (r->prev ? r->prev->next : node->first) = r->next;
        (r->next ? r->next->prev : node->last) = r->prev;
        // The remembered hit must not outlive its record.
        if (found_ == &r->record)
            found_ = nullptr;
        delete r;
        --count_;
        return true;
    }
    return false;
}

bool QT1P<lPOLY_EDGE>::remove_record(const lPOLY_EDGE& edge, lPOINT key) {
    if (!root_)
        return false;
    const lPOLY_EDGE e = edge; // the record passed in may be the one freed
    const bool removed = remove_from(root_.get(), e, key);
    if (root_->is_empty())
        root_.reset();
    return removed;
}

// Both records of the edge have to go, or a trace could enter it again from the far end. The copy
// is needed because the first removal may free the record passed in, while the second still needs
// its edge. If the ends coincide, the second call removes the twin record under the same key.
void QT1P<lPOLY_EDGE>::remove_edge(const EDGE_AT_POINT& record) {
    const EDGE_AT_POINT copy = record;
    remove_record(copy.edge, copy.key);
    remove_record(copy.edge, copy.other_end());
}

// Children are visited from 3 down to 0, which also decides where first_record lets a trace begin.
// The callback must not remove records: the walk reads r->next after a refusal and keeps the
// address of an accepted record.
bool QT1P<lPOLY_EDGE>::walk(NODE* node, const lRECT* box, const PREDICATE& accept) {
    if (!node || (box && node->box.is_disjoint(*box)))
        return false;
    if (node->children)
        for (int q = 3; q >= 0; --q)
            if (walk((*node->children)[size_t(q)].get(), box, accept))
                return true;
    for (ITEM* r = node->first; r; r = r->next) {
        if (box && !box->contains(r->record.key))
            continue;
        if (accept(r->record)) {
            found_ = &r->record;
            return true;
        }
    }
    return false;
}

const EDGE_AT_POINT* QT1P<lPOLY_EDGE>::first_record(const PREDICATE& accept) {
    found_ = nullptr;
    walk(root_.get(), nullptr, accept);
    return found_;
}

bool QT1P<lPOLY_EDGE>::find_in_box(const lRECT& box, const PREDICATE& callback) {
    found_ = nullptr;
    return walk(root_.get(), &box, callback);
}

bool QT1P<lPOLY_EDGE>::for_each_until(const PREDICATE& callback) {
    found_ = nullptr;
    return walk(root_.get(), nullptr, callback);
}

void QT1P<lPOLY_EDGE>::nearest_in(NODE* node, const PREDICATE& accept) {
    if (!node || best_distance_ == 0)
        return;
    // Boxes at exactly the best distance are still searched, because a tie may yield a better
    // record.
    if (node->box.distance_to_point(probe_.x, probe_.y) > best_distance_)
        return;
    if (node->children) {
        // Starting in the probe's own quadrant tends to shrink the best distance early, so more of
        // the other boxes are skipped.
        const int q = quadrant_of_point_in_rect(probe_.x, probe_.y, node->box);
        for (int k = 0; k < 4; ++k)
            nearest_in((*node->children)[size_t((q + k) % 4)].get(), accept);
        return;
    }
    for (ITEM* r = node->first; r; r = r->next) {
        const uint32_t d = rounded_distance(r->record.key, probe_);
        if (d > best_distance_ || (accept && !accept(r->record)))
            continue;
        if (found_ && d == best_distance_) {
            // Among equal distances a key above the probe beats one that is level or below, and of
            // two level keys the one with the smaller x wins; otherwise the first found stays. For
            // probe (0,0), key (0,5) beats (5,0) in whichever order they come.
            const int s_new = side_of(r->record.key, probe_), s_best = side_of(found_->key, probe_);
            const bool better = (s_new > 0 && s_best <= 0) ||
                                (s_new == 0 && s_best == 0 && r->record.key.x <= found_->key.x);
            if (!better)
                continue;
        }
        found_ = &r->record;
        best_distance_ = d;
        if (d == 0)
            return;
    }
}

// Returns the limit itself when nothing was found, so found() has to be asked as well. A limit of
// 0 finds nothing, not even an exact hit, since nearest_in stops at distance 0 before it looks.
uint32_t QT1P<lPOLY_EDGE>::nearest(lPOINT p, uint32_t limit, const PREDICATE& accept) {
    probe_ = p;
    best_distance_ = limit;
    found_ = nullptr;
    nearest_in(root_.get(), accept);
    return best_distance_;
}

// Degrees from direction v to d, positive for a left turn (y up). The unsigned differences wrap
// around the full turn of 2^32, so no case is needed for crossing zero. From (1,0), the direction
// (0,1) gives 90 and (0,-1) gives -90; straight ahead gives 0. An exact reversal has cross product
// 0 and gives -180, the lowest value, so the trace takes it last.
double signed_turn_angle(lPOINT v, lPOINT d) {
    const uint32_t a = pseudo_angle(v.x, v.y), b = pseudo_angle(d.x, d.y);
    const int64_t c = int64_t(v.x) * d.y - int64_t(v.y) * d.x;
    constexpr double full = 4294967296.0;
    if (c > 0)
        return double(uint32_t(b - a)) * 360.0 / full;
    return -double(uint32_t(a - b)) * 360.0 / full;
}

// The bounds must cover every edge end before init, since insert_record divides them into
// quadrants. The default filter accepts every closed ring.
CONNECTED_lPOLY_EDGES_TREE::CONNECTED_lPOLY_EDGES_TREE(const EDGE_CHAIN& chain, uint32_t tolerance_,
                                                       uint8_t repair_)
    : repair(repair_), tolerance(tolerance_), saved_(g_connected_tree) {
    lRECT bounds = lRECT::empty();
    for (const lPOLY_EDGE& e : chain.edges)
        bounds.include(e.bounding_box());
    init(bounds, uint32_t(chain.edges.size()));
    insert_chain(chain);
    filter = [](const std::list<EDGE_AT_POINT>&, const lPOLY&) { return true; };
    g_connected_tree = this;
}

CONNECTED_lPOLY_EDGES_TREE::~CONNECTED_lPOLY_EDGES_TREE() {
    g_connected_tree = saved_;
}

void CONNECTED_lPOLY_EDGES_TREE::add_path(const std::list<EDGE_AT_POINT>& path,
                                          EDGE_CHAIN& out) const {
    // A path record was entered at its key: it runs from the key to its other end. A gap
    // marker is a straight jump to its key; the ring closes with a straight jump to the start.
    lPOINT pen = start_point;
    auto jump_to = [&](lPOINT p) {
        if (p != pen) {
            lPOLY_EDGE jump;
            jump.start = pen;
            jump.end = p;
            out.push_back(jump);
        }
        pen = p;
    };
    for (const EDGE_AT_POINT& r : path) {
        if (r.edge.flags & EDGE_GAP_MARKER) {
            jump_to(r.key);
            continue;
        }
        jump_to(r.key);
        lPOLY_EDGE e = r.edge;
        // The edge is turned where needed so that the ring runs on from the key to the other end.
        if (e.start_point() != r.key)
            e.reverse();
        out.push_back(e);
        pen = e.end_point();
    }
    jump_to(start_point);
}

namespace {

bool straight_overlap(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    if (a.is_arc() || b.is_arc())
        return false;
    std::vector<END_PTS> pieces;
    return overlap_pieces(a.end_points(), b.end_points(), pieces) >= 0;
}

} // namespace

// Runs one trace and returns false only when the tree is empty; true does not mean that a polygon
// came out. Each call uses up at least one edge, so calling until false ends. gap_bound is only
// ever lowered.
bool CONNECTED_lPOLY_EDGES_TREE::trace_next(uint32_t& gap_bound, int mode, std::list<lPOLY*>& out) {
    const EDGE_AT_POINT* first = first_record([](const EDGE_AT_POINT&) { return true; });
    if (!first)
        return false;
    std::vector<EDGE_AT_POINT> path;
    EDGE_CHAIN discard;
    uint32_t best_gap = UINT32_MAX;
    lPOINT best_point;
    size_t longest = 0;
    bool reversed = false;
    start_point = first->key;
    // Copied because remove_edge frees the record `first` points to.
    EDGE_AT_POINT e = *first;
    bool closed = false;
    // Each step enters an edge (taking it out of the tree) or pops one off the path, so the
    // walk ends; the guard only protects against a tree that disagrees with itself.
    for (size_t guard = 4 * size() + 16; guard > 0 && !closed; --guard) {
        // Enter e.
        path.push_back(e);
        longest = std::max(longest, path.size());
        // Taken out before the search at its far end, so the edge is not its own candidate and
        // cannot be entered twice in one trace.
        remove_edge(e);
        lPOINT p = e.other_end();
        if (p == start_point) {
            closed = true;
            break;
        }
        bool entered = false;
        while (!entered && !closed) {
            g_trace_direction = e.key;
            std::list<EDGE_AT_POINT> candidates = collect_at(p);
            if (!candidates.empty()) {
                std::vector<EDGE_AT_POINT> c(candidates.begin(), candidates.end());
                if (c.size() > 1) {
                    const lPOINT travel = p - e.key;
                    g_trace_direction = travel;
                    // Sorted from the sharpest right turn to the sharpest left, equal turns by
                    // length, and the last is taken: travelling east with branches north (90),
                    // east (0) and south (-90), the trace goes north. Arcs count by their chord,
                    // not their tangent.
                    std::stable_sort(
                        c.begin(), c.end(), [&](const EDGE_AT_POINT& a, const EDGE_AT_POINT& b) {
                            const double ta = signed_turn_angle(travel, a.other_end() - a.key);
                            const double tb = signed_turn_angle(travel, b.other_end() - b.key);
                            if (ta != tb)
                                return ta < tb;
                            return rounded_distance(a.key, a.other_end()) <
                                   rounded_distance(b.key, b.other_end());
                        });
                }
                const EDGE_AT_POINT chosen = c.back();
                // A straight edge lying on the one just walked would give a spike without area. It
                // is set aside for later traces and the choice at p is made again.
                if (!(e.edge.flags & EDGE_GAP_MARKER) && straight_overlap(e.edge, chosen.edge)) {
                    remove_edge(chosen);
                    discard.push_back(chosen.edge);
                    continue;
                }
                e = chosen;
                entered = true;
                break;
            }
            // Dead end at p.
            const uint32_t d = nearest(p, UINT32_MAX, nullptr);
            // Edges still wait at the trace's start, so the path is turned round once and grown
            // from there; the dead end p becomes the new start.
            if (d <= tolerance && !reversed && find_at(start_point)) {
                std::vector<EDGE_AT_POINT> back;
                for (auto it = path.rbegin(); it != path.rend(); ++it) {
                    EDGE_AT_POINT r = *it;
                    // An edge is now entered from its former far end. Gap markers keep their key;
                    // add_path then draws the jump when it reaches the edge that follows.
                    if (!(r.edge.flags & EDGE_GAP_MARKER))
                        r.key = r.other_end();
                    back.push_back(r);
                }
                path.swap(back);
                reversed = true;
                start_point = p;
                e = path.back();
                p = e.other_end();
                continue;
            }
            if (tolerance != 0) {
                const lPOINT came_from = e.key, start = start_point;
                // The start is left out because closing on it is tried only after no other edge is
                // in reach; the near end of the current edge is left out so the trace does not
                // jump back along a short edge.
                nearest(p, tolerance, [came_from, start](const EDGE_AT_POINT& r) {
                    return r.key != came_from && r.key != start;
                });
                if (found()) {
                    EDGE_AT_POINT gap = *found();
                    EDGE_AT_POINT next = gap;
                    // The marker goes on the path just before the edge it leads to, with the same
                    // key. With tolerance 10, a dead end at (100,0) and a key at (104,3) are 5
                    // apart and get bridged.
                    gap.edge.flags |= EDGE_GAP_MARKER;
                    path.push_back(gap);
                    e = next;
                    entered = true;
                    break;
                }
                if (rounded_distance(p, start_point) <= tolerance) {
                    closed = true;
                    break;
                }
            }
            // Backtrack. Only the trace's farthest point is a real open end (the points
            // backtracking passes are not); with nothing left in the tree, the trace's own
            // start is the far side of its gap.
            const uint32_t gap = std::min(d, rounded_distance(p, start_point));
            if (path.size() == longest && gap < best_gap) {
                best_gap = gap;
                best_point = p;
            }
            const EDGE_AT_POINT popped = path.back();
            path.pop_back();
            // Edges backed out of return to the tree only if the trace goes on to close. A lone
            // edge that leads nowhere is not kept.
            if (longest > 1 && !(popped.edge.flags & EDGE_GAP_MARKER))
                discard.push_back(popped.edge);
            while (!path.empty() && (path.back().edge.flags & EDGE_GAP_MARKER))
                path.pop_back();
            if (path.empty()) {
                if (longest > 1 && best_gap < gap_bound) {
                    g_trace_open_point = best_point;
                    gap_bound = best_gap;
                }
                // The edges of the failed trace are used up.
                return true;
            }
            e = path.back();
            p = e.other_end();
        }
        if (!entered)
            break;
    }
    if (closed) {
        std::list<EDGE_AT_POINT> full(path.begin(), path.end());
        EDGE_CHAIN edges;
        add_path(full, edges);
        lPOLY* poly = new lPOLY;
        poly->load_edge_chain(edges, false);
        // A ring that is degenerate or refused by the filter is dropped, and its edges stay used
        // up.
        if (poly->is_degenerate() || !filter(full, *poly)) {
            delete poly;
        } else {
            lPOLYGROUP_CHAIN groups;
            groups.push_front(new_poly_group(poly));
            if (repair)
                repair_groups(groups, 0, 0, 0, 10);
            while (lPOLYGROUP* g = groups.pop_front()) {
                std::unique_ptr<lPOLYGROUP> group(g);
                // In mode 1 holes come out as polygons of their own, ahead of their outline; in
                // other modes they are freed below.
                if (mode == 1)
                    while (lPOLY* h = group->take_first_hole())
                        out.push_back(h);
                lPOLY* outline = group->polygons;
                if (outline) {
                    group->free_holes();
                    // Detached so that the group's destructor does not delete the outline now
                    // handed to `out`.
                    group->polygons = nullptr;
                    outline->next = nullptr;
                    out.push_back(outline);
                }
            }
        }
    }
    // Set-aside edges go back for later traces.
    insert_chain(discard);
    return true;
}

// `out` owns its polygons: those it holds on entry are deleted, and the caller must delete the new
// ones. If anything throws, the results so far are deleted as well and the list is left empty.
std::list<lPOLY*>& connect_edge_chain(std::list<lPOLY*>& out, const EDGE_CHAIN& chain,
                                      uint32_t tolerance, int32_t mode, uint8_t repair) {
    for (lPOLY* p : out)
        delete p;
    out.clear();
    try {
        CONNECTED_lPOLY_EDGES_TREE tree(chain, tolerance, repair);
        // The bound starts unlimited so that the smallest open gap of all failed traces is
        // published, however wide it is.
        uint32_t gap_bound = UINT32_MAX;
        while (tree.trace_next(gap_bound, mode, out)) {
        }
    } catch (...) {
        for (lPOLY* p : out)
            delete p;
        out.clear();
        throw;
    }
    return out;
}
