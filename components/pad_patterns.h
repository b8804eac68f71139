#pragma once
// Pad patterns taken from the selection and found again across a layer, and the footprint
// operations built on them:
// - capture_selection: the selected pads of one layer become a normalised LANDING_PATTERN
//   (components/landing.h) with the board position of its first landing (the anchor), its reference
//   angle and its layer; refusals throw KRV_EXCEPTION with the user's text and leave the board
//   unchanged.
// - find_similar: every group of pads of the layer that repeats the pattern in one of four
//   quarter turns, within the landing tolerance (0.1 mil); each pad is matched at most once.
//   The matched pads are then selected, deleted (with undo) or left alone by the action code.
// - Find Similar Footprints (selects the repeats of the selected pads), Convert Footprints to
//   Components (each repeat becomes a placed component of a generated package, designators
//   numbered per prefix for the life of the process) and Pad Spacing Correction (scratch bars
//   between rectangular pads that are too close, or smaller round pads).
// User-interface thread only.

#include "components/landing.h"

#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

struct REGION;
struct ITEM_LINK;

// Where a captured pattern lies on the board.
struct PATTERN_ORIGIN {
    lPOINT anchor{0, 0};
    double angle = 0.0;
    int32_t layer = 0;
};

// What find_similar does with each batch of matched pads (and which tables it searches).
enum SIMILAR_ACTION : int {
    SIMILAR_DELETE_SELECTED = 0, // selected table; matched pads deleted
    SIMILAR_SELECT = 1,          // unselected table; matched pads selected
    SIMILAR_DELETE = 2,          // both tables; matched pads deleted
    SIMILAR_KEEP = 3,            // both tables; pads left as they are
    SIMILAR_REPLACE = 4,         // both tables; matched pads deleted
};

// The pad test of a pattern mode: 0 S/R, 1 S/R/O/Q, 2 C/S/R/O/Q; pads (kind 0) off scratch
// sublayers only. Empty for another mode.
std::function<bool(const REGION*)> pattern_region_filter(int mode);
bool is_pair_pad_region(const REGION* region);
bool is_component_pad_region(const REGION* region);
bool is_windows_pad_region(const REGION* region);
// The landing form of the region's D-code aperture.
APERTURE landing_aperture_of_region(const REGION* region);

// Fills the pattern from the selected pads (see the file comment).
PATTERN_ORIGIN capture_selection(LANDING_PATTERN& pattern);

// The candidates of a search, keyed by position (the landings are referred to, not copied: the
// vector must outlive the tree unchanged).
class CANDIDATE_TREE {
public:
    CANDIDATE_TREE(const std::vector<LANDING>& landings, int32_t radius);
    // The nearest landing within the radius that accept takes (ties: above, on the axis, below;
    // then right of q); null when none.
    const LANDING* nearest_match(lPOINT q, int32_t radius,
                                 const std::function<bool(const LANDING&, uint32_t)>& accept) const;
    // Takes the landing of the item out.
    void remove(const ITEM_LINK* item);
    bool empty() const { return alive_ == 0; }

private:
    int64_t key(int64_t cx, int64_t cy) const { return (cx << 32) ^ (cy & 0xFFFFFFFF); }
    int64_t cell_of(int32_t v) const;
    std::vector<const LANDING*> records_;
    std::vector<char> live_;
    std::vector<std::pair<int64_t, int>> index_; // sorted (cell key, record)
    std::unordered_multimap<const ITEM_LINK*, int> by_item_;
    int32_t cell_ = 1;
    int alive_ = 0;
};

using SIMILAR_MATCH_FN = std::function<void(lPOINT anchor, double angle)>;

// Matches the pattern among the candidates turned to `angle`; removes the matched landings from
// the candidates and returns their items.
std::set<const ITEM_LINK*> match_pattern(const LANDING_PATTERN& pattern,
                                         LANDING_PATTERN& candidates, double angle,
                                         const SIMILAR_MATCH_FN& on_match);
// The search (see the file comment); the number of pads the action selected or deleted (all
// matched pads for SIMILAR_KEEP).
int find_similar(const LANDING_PATTERN& pattern, int layer, const SIMILAR_MATCH_FN& on_match,
                 int action);

// Components > Find Similar Footprints: the number of groups selected (0 after a refusal, which
// is shown).
int find_similar_footprints();
// Convert Footprints to Components with a designator prefix (upper-cased; empty resets the
// prefix to "R" and converts nothing). The number of components made.
int convert_footprints_to_components(const char* prefix);
// The prefix the next conversion offers ("R" at first).
const CString& conversion_prefix();
// Pad Spacing Correction with the least spacing in database units: the number of corrections.
int correct_pad_spacing(int32_t spacing);
