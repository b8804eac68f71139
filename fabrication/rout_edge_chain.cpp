/*
 * Loads every trace and arc into a box tree of unused edges, then takes one chain at a time out of
 * it until the tree is empty or the callback returns false. Each chain grows forward from a start
 * edge; if it does not close, it is reversed and grown from the start edge's other end. Every step
 * first removes the current edge and its twins from the tree, so a search meets only unused edges
 * and the run must end. The current edge stays outside the finished part of the chain until its
 * successor is known, because the search may still trim it.
 */
#include "fabrication/rout_edge_chain.h"

#include "database/REGION.h"
#include "database/element_items.h"
#include "database/region_apertures.h"
#include "foundation/round_to_int.h"
#include "geometry/BOX_TREE.h"
#include "geometry/edge_builders.h"
#include "geometry/edge_queries.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace {

// Applied to each axis separately and inclusive: offsets of (4, -4) still meet, (5, 0) does not.
constexpr int32_t k_end_tolerance = 4;

// Built once per element and left unchanged afterwards; reversing and trimming work on the copy in
// CHAIN_EDGE, so the full shape stays available for finding twins.
struct ROUT_EDGE {
    lPOLY_EDGE edge; // traversal form
    DBP element;
    lRECT box;
    int32_t half_width = 0;
};

// One edge of a chain in the direction it is cut, with the element it came from.
struct CHAIN_EDGE {
    // May be reversed or trimmed, so it can differ from source->edge.
    lPOLY_EDGE edge;
    const ROUT_EDGE* source = nullptr;
};

int32_t rounded_length(const lPOLY_EDGE& e) {
    return edge_length_rounded(e);
}

// The differences are taken in 64 bits, so coordinates far apart cannot overflow.
bool near_point(lPOINT a, lPOINT b, int32_t d) {
    return std::llabs(int64_t(a.x) - b.x) <= d && std::llabs(int64_t(a.y) - b.y) <= d;
}

uint32_t distance_rounded(lPOINT a, lPOINT b) {
    return a.distance_rounded(b);
}

lRECT probe_box(lPOINT p, int32_t d) {
    return lRECT{p.x - d, p.y - d, p.x + d, p.y + d};
}

// Ordered ends make the comparison of two edges independent of the direction in which they were
// drawn.
END_PTS normalized_ends(const lPOLY_EDGE& e) {
    END_PTS ends = e.end_points();
    ends.normalize();
    return ends;
}

// The edge turned so that it starts at its end nearer p (the first end on a tie).
lPOLY_EDGE turned_to_start_near(const lPOLY_EDGE& e, lPOINT p) {
    lPOLY_EDGE out = e;
    if (distance_rounded(e.end_point(), p) < distance_rounded(e.start_point(), p))
        out.reverse();
    return out;
}

// The crossing points of two edges that are not an end point of both.
std::vector<lPOINT> crossings(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    std::vector<lPOINT> out;
    const END_PTS hits = intersect_edges(a, b);
    for (const lPOINT& p : {hits.p1, hits.p2}) {
        if (p.is_invalid())
            continue;
        // A point that ends both edges is a joint, not a crossing, and would trim nothing.
        if (a.has_end_point(p) && b.has_end_point(p))
            continue;
        // Both hits can be the same point; it is returned once.
        bool seen = false;
        for (const lPOINT& q : out)
            seen = seen || q == p;
        if (!seen)
            out.push_back(p);
    }
    return out;
}

// State of one run. chain_, members_, current_ and the start points belong to the chain being
// built and are set anew by extract_chain; the tree carries over from chain to chain and only
// shrinks.
class CHAINER {
public:
    CHAINER(const DBP_LIST& elements, bool accept_open, const ROUT_CHAIN_CALLBACK& callback)
        : accept_open_(accept_open), callback_(callback) {
        for (const DBP& e : elements.items) {
            const int kind = e.kind();
            if (kind != KIND_TRACE && kind != KIND_ARC)
                continue;
            auto edge = std::make_unique<ROUT_EDGE>();
            edge->element = e;
            if (kind == KIND_TRACE) {
                END_PTS s = static_cast<const TRACE_ITEM*>(e.item)->seg;
                s.normalize();
                edge->edge = straight_edge(s.p1, s.p2);
            } else {
                const lARC& arc = static_cast<const ARC_ITEM*>(e.item)->arc;
                // The assignment fills only the arc part of the edge, so the flags have to be set
                // separately.
                static_cast<lARC&>(edge->edge) = arc;
                edge->edge.flags = EDGE_ARC | EDGE_CW_FORM;
            }
            edge->box = edge->edge.bounding_box();
            const int32_t x = region_aperture_x(*e.region);
            // Half the width rounded up: 5 gives 3, 4 gives 2. A negative width counts as 0.
            edge->half_width = x < 0 ? 0 : (x + 1) / 2;
            edges_.push_back(std::move(edge));
        }
        // The tree needs the extent and the number of entries before the first insert, hence the
        // separate pass over the boxes.
        lRECT all;
        for (const auto& e : edges_)
            all.include(e->box);
        tree_.init(all, uint32_t(edges_.size()));
        for (const auto& e : edges_)
            tree_.insert(BOX_TREE_ENTRY{nullptr, e.get(), e->box});
    }

    // An open chain that is not accepted is dropped without a call, but its edges are used up all
    // the same.
    bool run() {
        while (tree_.count() > 0 && any_left()) {
            extract_chain();
            if (closed_ || accept_open_) {
                std::list<DBP> members;
                for (const auto& [item, region] : members_)
                    members.push_back(DBP{region, item});
                lPOLY_COLLECTOR line;
                line.start();
                for (const CHAIN_EDGE& c : chain_)
                    line.add_edge(c.edge);
                // The callback takes the flag by reference; the copy keeps its changes out of the
                // run's state.
                bool closed = closed_;
                if (!callback_(closed, start_->element, members, line))
                    return false;
            }
        }
        return true;
    }

private:
    bool any_left() {
        bool found = false;
        // The visitor returns true at the first entry it is given, which ends the walk.
        tree_.walk_until([&](BOX_TREE_ENTRY&) { return found = true; });
        return found;
    }

    // Removes the edge and every item of its shape from the tree.
    void remove_with_twins(const lPOLY_EDGE& edge, const ROUT_EDGE* source) {
        const lRECT box = edge.bounding_box();
        // The current edge may have been trimmed, so the search covers both the trimmed and the
        // full box, and twins of either shape go. Twins are not added to the members.
        lRECT probe = source ? source->box : box;
        probe.include(box);
        tree_.remove_if(
            [&](BOX_TREE_ENTRY& entry) {
                const auto* e = static_cast<const ROUT_EDGE*>(entry.item);
                return e == source || e->edge.same_shape(edge) ||
                       (source && e->edge.same_shape(source->edge));
            },
            probe);
    }

    void add_member(const ROUT_EDGE* e) {
        // Keyed by item, so an element that supplies two edges of the chain, such as its own and a
        // closing edge, is listed once.
        members_[e->element.item] = e->element.region;
    }

    // Needs at least one edge in the tree, which run checks first; otherwise start_ would stay
    // null.
    void extract_chain() {
        chain_.clear();
        members_.clear();
        closed_ = false;
        junction_valid_ = false;
        start_ = nullptr;
        largest_half_width_ = 0;
        tree_.visit_all([&](BOX_TREE_ENTRY& entry) {
            const auto* e = static_cast<const ROUT_EDGE*>(entry.item);
            largest_half_width_ = std::max(largest_half_width_, e->half_width);
            // The start is the unused edge with the smallest ordered end points; of equal ones the
            // first visited stays.
            if (!start_ || compare_end_pts(normalized_ends(e->edge), normalized_ends(start_->edge)) < 0)
                start_ = e;
        });
        current_ = CHAIN_EDGE{start_->edge, start_};
        chain_start_ = current_.edge.start_point();
        start_end_ = current_.edge.end_point();
        if (extend(true)) {
            closed_ = true;
            // A ring that met a branch may have a tail left over. When open chains are accepted,
            // ring and tail are joined into one chain.
            if (accept_open_ && junction_valid_)
                restart_at_junction();
            return;
        }
        // Back from the start edge's other end: the chain reversed, its last edge current.
        std::deque<CHAIN_EDGE> reversed;
        for (CHAIN_EDGE c : chain_) {
            c.edge.reverse();
            reversed.push_front(c);
        }
        chain_ = std::move(reversed);
        if (chain_.empty())
            return;
        // After the reversal the last edge is the original start edge, now ending at the chain's
        // first point. It is taken out because extend appends it again.
        current_ = chain_.back();
        chain_.pop_back();
        extend(false);
        // The second pass has no closing target, so the result of extend is not used.
        closed_ = false;
    }

    // Turns the ring so that it begins and ends at the last junction met, then runs on into an
    // unused edge there. A ring a-b-c with the junction between a and b becomes b-c-a followed by
    // the tail. If no edge starts exactly at the junction, or nothing continues from it, the chain
    // stays closed.
    void restart_at_junction() {
        const lPOINT junction = junction_.p2;
        size_t k = 0;
        while (k < chain_.size() && chain_[k].edge.start_point() != junction)
            ++k;
        if (k == chain_.size())
            return;
        std::rotate(chain_.begin(), chain_.begin() + long(k), chain_.end());
        current_ = chain_.back();
        chain_.pop_back();
        // Without this, an end lying on the old chain start would stop the search early.
        chain_start_ = lPOINT::invalid();
        CHAIN_EDGE next;
        if (!search_next(next, false)) {
            chain_.push_back(current_);
            return;
        }
        chain_.push_back(current_);
        current_ = next;
        extend(false);
        closed_ = false;
    }

    // Extends from the current edge; true when the chain closed.
    bool extend(bool with_target) {
        for (;;) {
            remove_with_twins(current_.edge, current_.source);
            CHAIN_EDGE next;
            if (!search_next(next, with_target))
                break;
            // Stored only after the search, since extend_to_crossing may have shortened current_.
            add_member(current_.source);
            chain_.push_back(current_);
            current_ = next;
        }
        if (with_target && try_close())
            return true;
        add_member(current_.source);
        chain_.push_back(current_);
        // A full circle is closed by itself, although try_close refuses a chain of one edge.
        return current_.edge.is_circle();
    }

    // Tries the joins from strictest to loosest: meeting ends, a crossing, then touching widths.
    // Only the crossing step changes current_.
    bool search_next(CHAIN_EDGE& next, bool with_target) {
        const lPOINT end = current_.edge.end_point();
        std::vector<const ROUT_EDGE*> candidates;
        tree_.query(probe_box(end, k_end_tolerance), [&](BOX_TREE_ENTRY& entry) {
            const auto* e = static_cast<const ROUT_EDGE*>(entry.item);
            if (near_point(e->edge.start_point(), end, k_end_tolerance) ||
                near_point(e->edge.end_point(), end, k_end_tolerance))
                candidates.push_back(e);
        });
        // The box tree offers children before a node's own entries; the candidates in input
        // order make the choice independent of the tree's shape.
        std::sort(candidates.begin(), candidates.end());
        if (candidates.size() == 1) {
            next = CHAIN_EDGE{turned_to_start_near(candidates[0]->edge, end), candidates[0]};
            return true;
        }
        if (candidates.size() > 1) {
            junction_ = current_.edge.end_points();
            junction_valid_ = true;
            // Directions are measured from the joint, one back along the current edge and one
            // along each candidate, so the largest difference is the straightest way on. Arcs
            // count by their chord.
            const lPOINT back = current_.edge.start_point() - end;
            const uint32_t reference = pseudo_angle(back.x, back.y);
            const ROUT_EDGE* best = nullptr;
            lPOLY_EDGE best_edge;
            uint32_t best_turn = 0;
            for (const ROUT_EDGE* c : candidates) {
                const lPOLY_EDGE turned = turned_to_start_near(c->edge, end);
                const lPOINT d = turned.end_point() - turned.start_point();
                // The unsigned difference wraps and is read as signed, so values on both sides of
                // zero compare correctly: 10 - 4294967290 gives 16. Widening before abs keeps the
                // smallest 32-bit value from overflowing.
                const auto turn = static_cast<uint32_t>(
                    std::abs(int64_t(int32_t(reference - pseudo_angle(d.x, d.y)))));
                if (!best || turn > best_turn ||
                    (turn == best_turn && rounded_length(turned) > rounded_length(best_edge))) {
                    best = c;
                    best_edge = turned;
                    best_turn = turn;
                }
            }
            next = CHAIN_EDGE{best_edge, best};
            return true;
        }
        // The chain is back at its start and no unused end is near, so the search stops and
        // try_close can close it. An unused end here would have been followed first.
        if (end == chain_start_)
            return false;
        if (extend_to_crossing(next))
            return true;
        // An unused element at the chain's start should continue the chain there. Giving up the
        // looser width search leaves it, if the chain does not close, to the backward pass, which
        // looks at that point first.
        if (with_target) {
            bool blocked = false;
            tree_.query(probe_box(chain_start_, k_end_tolerance), [&](BOX_TREE_ENTRY& entry) {
                const auto* e = static_cast<const ROUT_EDGE*>(entry.item);
                blocked = blocked ||
                          near_point(e->edge.start_point(), chain_start_, k_end_tolerance) ||
                          near_point(e->edge.end_point(), chain_start_, k_end_tolerance);
            });
            if (blocked)
                return false;
        }
        return width_search(next);
    }

    // Picks the crossing that keeps the most of the current edge. On success it trims current_ and
    // sets next to the crossing element from that point on.
    bool extend_to_crossing(CHAIN_EDGE& next) {
        std::vector<std::pair<const ROUT_EDGE*, lPOINT>> crossing;
        tree_.query(current_.edge.bounding_box(), [&](BOX_TREE_ENTRY& entry) {
            const auto* e = static_cast<const ROUT_EDGE*>(entry.item);
            for (const lPOINT& p : crossings(current_.edge, e->edge))
                crossing.emplace_back(e, p);
        });
        std::sort(crossing.begin(), crossing.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : compare_points(a.second, b.second) < 0;
        });
        const lPOLY_EDGE before = current_.edge;
        // For a length of 1000 the limit is 875: a crossing that leaves 875 is passed over, one
        // that leaves 876 is taken and becomes the new limit.
        int64_t threshold = (int64_t(rounded_length(before)) * 7) >> 3;
        bool taken = false;
        for (const auto& [item, at] : crossing) {
            // Each trial starts from the untrimmed edge, so an earlier hit does not affect a later
            // one.
            lPOLY_EDGE trimmed = before;
            trimmed.move_end(1, at);
            const int32_t length = rounded_length(trimmed);
            if (length <= threshold)
                continue;
            current_.edge = trimmed;
            threshold = length;
            // Starting at the end nearer the crossing makes move_end cut off the shorter overhang
            // and keep the longer part.
            lPOLY_EDGE continued = turned_to_start_near(item->edge, at);
            continued.move_end(0, at);
            next = CHAIN_EDGE{continued, item};
            taken = true;
        }
        // The trimmed edge is the chain's first, so the end points that try_close compares with
        // must follow it.
        if (taken && chain_.empty()) {
            chain_start_ = current_.edge.start_point();
            start_end_ = current_.edge.end_point();
        }
        return taken;
    }

    bool width_search(CHAIN_EDGE& next) {
        const lPOINT end = current_.edge.end_point();
        const int32_t r1 = current_.source->half_width;
        const ROUT_EDGE* best = nullptr;
        uint32_t best_d = 0;
        lPOINT best_end;
        tree_.query(probe_box(end, largest_half_width_), [&](BOX_TREE_ENTRY& entry) {
            const auto* e = static_cast<const ROUT_EDGE*>(entry.item);
            const auto limit = static_cast<uint32_t>(std::lround(double(r1) + e->half_width));
            for (const lPOINT& p : {e->edge.start_point(), e->edge.end_point()}) {
                const uint32_t d = distance_rounded(p, end);
                if (d > limit)
                    continue;
                // The nearest end within the two half widths wins.
                if (!best || d < best_d || (d == best_d && e < best)) {
                    best = e;
                    best_d = d;
                    best_end = p;
                }
            }
        });
        if (!best)
            return false;
        // The found edge is not moved: it starts at its own end, which may lie apart from the
        // current end.
        next = CHAIN_EDGE{turned_to_start_near(best->edge, best_end), best};
        return true;
    }

    // On success the current edge has been added to the chain; on failure nothing has changed and
    // extend adds it.
    bool try_close() {
        if (chain_.empty())
            return false;
        const lPOINT end = current_.edge.end_point();
        if (end == chain_start_) {
            add_member(current_.source);
            chain_.push_back(current_);
            return true;
        }
        const lPOLY_EDGE& first = chain_.front().edge;
        // An edge that starts at the first edge's far end directly follows it and must not be
        // closed back onto it.
        if (current_.edge.start_point() != start_end_) {
            for (const lPOINT& p : crossings(current_.edge, first)) {
                if (p == current_.edge.start_point())
                    continue;
                // Both overhangs go. With a first edge from (0, 0) to (100, 0) and a last one from
                // (10, 50) to (10, -5), the ring closes at (10, 0).
                current_.edge.move_end(1, p);
                add_member(current_.source);
                chain_.push_back(current_);
                chain_.front().edge.move_end(0, p);
                return true;
            }
        }
        const int32_t r = current_.source->half_width;
        const auto touch = static_cast<uint32_t>(2 * int64_t(r));
        // The last edge must also start outside this distance, or a short edge lying wholly near
        // the start would close the ring.
        if (distance_rounded(chain_start_, end) <= touch &&
            distance_rounded(chain_start_, current_.edge.start_point()) > touch) {
            add_member(current_.source);
            chain_.push_back(current_);
            // Bridges the remaining gap with a straight edge credited to the last element.
            chain_.push_back(CHAIN_EDGE{straight_edge(end, chain_start_), current_.source});
            return true;
        }
        return false;
    }

    bool accept_open_;
    // Held by reference, so the callback must outlive this object.
    const ROUT_CHAIN_CALLBACK& callback_;
    // Owns the edges for the whole run. The tree and the chains hold plain pointers to them, which
    // stay valid after an edge leaves the tree.
    std::vector<std::unique_ptr<ROUT_EDGE>> edges_;
    BOX_TREE tree_;

    std::deque<CHAIN_EDGE> chain_;
    std::map<ITEM_LINK*, REGION*> members_;
    const ROUT_EDGE* start_ = nullptr;
    // The edge being extended; already out of the tree, not yet in chain_.
    CHAIN_EDGE current_;
    lPOINT chain_start_, start_end_;
    // The ends of the edge that last had several continuations; p2 is the junction itself.
    // Meaningful only while junction_valid_ is set.
    END_PTS junction_;
    bool junction_valid_ = false;
    bool closed_ = false;
    int32_t largest_half_width_ = 0;
};

} // namespace

bool chain_rout_edges(const DBP_LIST& elements, bool accept_open,
                      const ROUT_CHAIN_CALLBACK& callback) {
    // A list without traces or arcs gives true without a call to the callback.
    CHAINER chainer(elements, accept_open, callback);
    return chainer.run();
}
