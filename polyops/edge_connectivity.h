#pragma once
// Edge connectivity: loose edges (board outlines drawn as separate lines and arcs, DXF
// drawings, a repair's edges after overlap removal), in any order and direction, linked into
// closed polygons. Every edge end is filed in a point quadtree (`QT1P<lPOLY_EDGE>`, beside the
// element point tree of database/QT1P.h); a trace walks from end point to end point, leaving
// each junction by the exit that turns most to the left (the longer chord on equal turns),
// reverses once or bridges a gap up to the tolerance at a dead end, and backtracks when nothing
// helps. Closed traces become polygons (optionally repaired into groups); edges of a trace
// that cannot close are used up, and the dead end of the best failed trace is published in
// `g_trace_open_point`.
//
// Process-wide state: `g_connected_tree` (the tree in use during connect_edge_chain),
// `g_trace_direction` and `g_trace_open_point`; one trace at a time, user-interface thread
// only. The input chain is never changed; allocation failure throws std::bad_alloc, and the
// out list then holds nothing (its polygons are freed).

#include "database/QT1P.h"
#include "geometry/QTMAIN.h"
#include "geometry/lPOLY_EDGE.h"

#include <cstdint>
#include <functional>
#include <list>

class EDGE_CHAIN;
class lPOLY;

// An edge filed under one of its ends (`key`). Bit EDGE_GAP_MARKER of the edge's flags marks a
// path record that stands for a straight jump to its key point.
struct EDGE_AT_POINT {
    lPOLY_EDGE edge;
    lPOINT key;

    // The end of the edge that is not the key.
    lPOINT other_end() const;
};

constexpr uint32_t EDGE_GAP_MARKER = 0x10000;

// The point tree of edge ends: every edge filed twice, under its start and under its end.
template <> class QT1P<lPOLY_EDGE> {
public:
    struct ITEM {
        EDGE_AT_POINT record;
        ITEM* next = nullptr;
        ITEM* prev = nullptr;
    };
    using PREDICATE = std::function<bool(const EDGE_AT_POINT&)>;

    QT1P() = default;
    ~QT1P();
    QT1P(const QT1P&) = delete;
    QT1P& operator=(const QT1P&) = delete;

    // Bounds and depth, before the first insertion.
    void init(const lRECT& bounds, uint32_t expected_count);
    void insert_record(const EDGE_AT_POINT& record);
    // Every edge of the chain (degenerate ones left out) filed by its start and by its end.
    void insert_chain(const EDGE_CHAIN& chain);
    // The records keyed exactly at p, in leaf order.
    std::list<EDGE_AT_POINT> collect_at(lPOINT p) const;
    // The first record keyed exactly at p (kept as found), or null.
    const EDGE_AT_POINT* find_at(lPOINT p);
    // Removes the record of that edge under that key; false when there is none.
    bool remove_record(const lPOLY_EDGE& edge, lPOINT key);
    // Removes both records of an edge.
    void remove_edge(const EDGE_AT_POINT& record);
    // Depth-first, children 3, 2, 1, 0, leaf lists from the head: the first record the
    // predicate accepts (kept as found), or null.
    const EDGE_AT_POINT* first_record(const PREDICATE& accept);
    // The nearest accepted record within the limit: its distance (the limit when none; the
    // record is `found()`). At equal distance a key above the point wins over one level or
    // below, and of two level keys the one not further left.
    uint32_t nearest(lPOINT p, uint32_t limit, const PREDICATE& accept);
    // Records whose key lies in the box until the callback returns true (then kept as found).
    bool find_in_box(const lRECT& box, const PREDICATE& callback);
    // Every record until the callback returns true.
    bool for_each_until(const PREDICATE& callback);
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    const EDGE_AT_POINT* found() const { return found_; }

protected:
    struct NODE {
        std::unique_ptr<std::array<std::unique_ptr<NODE>, 4>> children;
        ITEM* first = nullptr; // owned
        ITEM* last = nullptr;
        lRECT box;
        ~NODE();
        bool is_empty() const;
    };
    NODE* leaf_of(lPOINT p) const;
    bool remove_from(NODE* node, const lPOLY_EDGE& edge, lPOINT key);
    bool walk(NODE* node, const lRECT* box, const PREDICATE& accept);
    void nearest_in(NODE* node, const PREDICATE& accept);

    QTMAIN header_;
    std::unique_ptr<NODE> root_;
    size_t count_ = 0;
    const EDGE_AT_POINT* found_ = nullptr;
    lPOINT probe_;
    uint32_t best_distance_ = UINT32_MAX;
};

// The tree of one connect_edge_chain run, with the trace in progress.
class CONNECTED_lPOLY_EDGES_TREE : public QT1P<lPOLY_EDGE> {
public:
    using FILTER = std::function<bool(const std::list<EDGE_AT_POINT>& path, const lPOLY& poly)>;

    CONNECTED_lPOLY_EDGES_TREE(const EDGE_CHAIN& chain, uint32_t tolerance, uint8_t repair);
    ~CONNECTED_lPOLY_EDGES_TREE();

    // The operations under the names of the edge end-point tree.
    void add_chain(const EDGE_CHAIN& chain) { insert_chain(chain); }
    bool find_at_query_point(lPOINT p) { return find_at(p) != nullptr; }
    bool remove_item(const EDGE_AT_POINT& record) { return remove_record(record.edge, record.key); }

    // Traces one polygon: false when no edge is left. Closed traces go to `out` (outlines; with
    // mode 1 also the holes of repaired groups, each a polygon of its own). A trace that cannot
    // close uses its edges up and, when its best dead-end gap is below gap_bound, publishes its
    // dead end in g_trace_open_point and lowers gap_bound to that gap.
    bool trace_next(uint32_t& gap_bound, int mode, std::list<lPOLY*>& out);
    // The polygon of a closed path from the start point.
    void add_path(const std::list<EDGE_AT_POINT>& path, EDGE_CHAIN& out) const;

    FILTER filter;
    uint8_t repair = 0;
    lPOINT start_point;
    uint32_t tolerance = 0;

private:
    CONNECTED_lPOLY_EDGES_TREE* saved_;
};

extern CONNECTED_lPOLY_EDGES_TREE* g_connected_tree;
extern lPOINT g_trace_direction;
extern lPOINT g_trace_open_point;

// Left turn positive, right turn negative, straight on 0 and a full reversal -180 (degrees),
// from the direction v to the direction d.
double signed_turn_angle(lPOINT v, lPOINT d);

// Links the chain's edges into closed polygons, appended to `out` (cleared first; the caller
// owns the polygons). Gaps up to the tolerance are bridged by straight edges; mode 0 keeps only
// outlines, mode 1 also the holes of repaired groups; with repair, every traced polygon passes
// through the group repair. g_trace_open_point is the dead end of the failed trace with the
// smallest gap (left alone when every trace closed).
std::list<lPOLY*>& connect_edge_chain(std::list<lPOLY*>& out, const EDGE_CHAIN& chain,
                                      uint32_t tolerance, int32_t mode, uint8_t repair);
