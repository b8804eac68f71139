#pragma once
// A point quadtree whose points are tagged with the element they belong to: finds the element
// nearest to a position, and elements at the same position, quickly. Nodes split their box into
// quadrants (0 upper right, 1 lower right, 2 lower left, 3 upper left, around the box's
// midpoint, which belongs to the lower-left side) down to the tree's depth; leaves hold the
// records. The tree owns its nodes and records; records stay valid until removed.

#include "database/REGION.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

template <class T> class QT1P;

template <> class QT1P<DBP> {
public:
    struct RECORD {
        DBP element;
        int32_t x = 0, y = 0;
        RECORD* next = nullptr;
        RECORD* prev = nullptr;
        uint32_t order = 0; // the caller's sequence number (ties by order, see below)
    };
    using FILTER = std::function<bool(const RECORD&, uint32_t distance)>;

    QT1P();
    ~QT1P();
    QT1P(const QT1P&) = delete;
    QT1P& operator=(const QT1P&) = delete;

    // The world box that the tree divides; set before the first insertion.
    void set_bounds(const lRECT& bounds) { bounds_ = bounds; }
    // 1 to 7.
    void set_depth(int depth) { depth_ = depth < 1 ? 1 : depth > 7 ? 7 : depth; }
    int depth() const { return depth_; }
    // Distances as max(|dx|, |dy|) instead of the rounded straight-line distance.
    void set_max_metric(bool on) { max_metric_ = on; }
    // Equal distances go to the record with the smaller `order` (instead of the angle rule), so
    // that the result does not depend on the tree's shape.
    void set_ties_by_order(bool on) { ties_by_order_ = on; }

    RECORD* insert(const DBP& element, int32_t x, int32_t y);
    // Removes the first record with the same point, element and order; false when there is none.
    bool remove(const RECORD& record);
    // The nearest record the filter accepts within max_distance (unsigned; -1 unlimited).
    // best() is the record found (null when none); the result is its distance, or max_distance.
    uint32_t closest(int32_t x, int32_t y, uint32_t max_distance, const FILTER& filter = nullptr);
    RECORD* best() const { return best_; }
    uint32_t best_distance() const { return best_distance_; }

private:
    struct NODE {
        std::unique_ptr<std::array<std::unique_ptr<NODE>, 4>> children;
        RECORD* first = nullptr; // leaf records, owned
        RECORD* last = nullptr;
        int32_t count = 0;
        lRECT box;
        ~NODE();
    };

    bool search(NODE* node, const FILTER& filter);
    bool remove_from(NODE* node, const RECORD& record, int level);

    int depth_ = 7;
    bool max_metric_ = false;
    bool ties_by_order_ = false;
    lRECT bounds_;
    uint32_t best_distance_ = UINT32_MAX;
    std::unique_ptr<NODE> root_;
    int32_t query_x_ = 0, query_y_ = 0;
    RECORD* best_ = nullptr;
};
