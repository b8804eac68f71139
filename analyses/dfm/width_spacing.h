#pragma once
// Width and spacing measurement on copper polygons: every place where a polygon group is
// narrower than a limit (width), and every place where the boundaries of two different groups of
// a set face each other across empty space closer than a limit (spacing). Near-duplicate findings
// are thinned out; each survivor reaches the caller's collector as a segment joining the two
// closest boundary points (first point the smaller).
//
// Distances are the exact closest points of the edges (arcs included), rounded half away from
// zero and compared unsigned; edges closer than 4 units touch and never make a finding. Squares
// and areas are formed in 64 bits. Process-wide state: the nearest-query record of the
// proximity searches; user-interface thread only. A user abort polled on the way throws; the
// findings gathered so far still reach the collector.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

class GRP_QT;
class lPOLY;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

// The receiver of width and spacing findings.
class DIM_VIOLATION_COLLECTOR {
public:
    virtual ~DIM_VIOLATION_COLLECTOR() = default;
    virtual void callback(const END_PTS& segment, uint32_t kind, const lPOLY* poly) = 0;
    // Whether a spacing finding (its segment, first point either way, and distance) is one the
    // receiver keeps: one it would refuse never enters the clean-up, so it drops no other.
    virtual bool admits(const END_PTS&, uint32_t) const { return true; }
};

// One finding as the filter keeps it.
struct GAP_VIOLATION {
    END_PTS segment;
    uint8_t kind = 1;
    const lPOLY* first = nullptr;
    const lPOLY* second = nullptr;
    // The groups the polygons belong to, when the finder knows them (spacing between groups).
    const lPOLYGROUP* first_group = nullptr;
    const lPOLYGROUP* second_group = nullptr;
    lRECT box;
};

// Which of two findings that cross each other the clean-up drops.
enum class CROSSING_FINDINGS {
    // The longer, whatever they join (the DFM spacing check: one mark where gaps cross).
    drop_longer,
    // The longer only when both join the same two groups: findings of different pairs of groups
    // all stand, so that every pair closer than the limit keeps a finding (the design-rule
    // check, which reports pairs of nets).
    drop_longer_of_one_pair,
};

// Collects findings (each key once), and when flushed or destroyed drops the longer of two
// findings that cross each other (as `crossing` says), or that join the same two polygons
// within the merge distance, then forwards the survivors in the order they came. A finding
// is dropped only for one that still stands, so a pair of groups whose findings are dropped
// only for findings of the same pair keeps one.
class FILTERED_DIM_VIOLATION_COLLECTOR {
public:
    FILTERED_DIM_VIOLATION_COLLECTOR(uint32_t merge_distance, DIM_VIOLATION_COLLECTOR* target,
                                     CROSSING_FINDINGS crossing = CROSSING_FINDINGS::drop_longer);
    ~FILTERED_DIM_VIOLATION_COLLECTOR();
    FILTERED_DIM_VIOLATION_COLLECTOR(const FILTERED_DIM_VIOLATION_COLLECTOR&) = delete;
    FILTERED_DIM_VIOLATION_COLLECTOR& operator=(const FILTERED_DIM_VIOLATION_COLLECTOR&) = delete;

    void add(const END_PTS& segment, uint32_t distance, const lPOLY* first, const lPOLY* second,
             const lPOLYGROUP* first_group = nullptr, const lPOLYGROUP* second_group = nullptr);
    // Clean-up and forwarding (once).
    void flush();
    size_t size() const { return findings_.size(); }

private:
    std::vector<GAP_VIOLATION> findings_;
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, const lPOLY*, const lPOLY*>> keys_;
    uint32_t merge_distance_;
    DIM_VIOLATION_COLLECTOR* target_;
    CROSSING_FINDINGS crossing_;
    bool flushed_ = false;
};

struct WIDTH_CHECK_PARAMS {
    uint32_t mode = 0; // 0 necks only, 1 slivers only, 2 both
    uint32_t feature_limit = 0;
    uint32_t sliver_limit = 0;
    int32_t groups_left = 0;
    DIM_VIOLATION_COLLECTOR* target = nullptr;
};

// The merge distance of a box: min(20 mil in database units, min(width, height) / 3).
uint32_t finding_merge_distance(const lRECT& box);

void check_width_of_chain(WIDTH_CHECK_PARAMS& params, const lPOLYGROUP_CHAIN& chain);
// The width check of one group (the group is not changed).
void check_width_of_group(WIDTH_CHECK_PARAMS& params, const lPOLYGROUP& group);
// Spacing between every two groups of the set (the set's tree is built); `crossing` chooses
// the clean-up of findings that cross.
void check_spacing_between_groups(GRP_QT& set, uint32_t limit, DIM_VIOLATION_COLLECTOR& target,
                                  CROSSING_FINDINGS crossing = CROSSING_FINDINGS::drop_longer);
