#pragma once
// Routines over hole trees (BOX_TREE entries {edge-tree root, polygon, box}).

#include "geometry/BOX_TREE.h"
#include "polysets/pkPOLY_PG.h"

#include <functional>
#include <list>

// The entry with the smallest box area whose polygon contains (x, y), boundary counting; a
// candidate with an equal area does not replace the best.
struct SMALLEST_CONTAINING {
    int32_t x = 0;
    int32_t y = 0;
    BOX_TREE_ENTRY* best = nullptr;

    void callback(BOX_TREE_ENTRY& candidate);
};

// True for a hole entry whose first vertex lies inside or on the outline.
struct CONTANINS_A_HOLE {
    const pkPOLY_PG* outline = nullptr;
    lRECT box; // the outline polygon's box

    bool callback(BOX_TREE_ENTRY& hole) const;
};

// Collects copies of the visited hole entries, growing the list's box.
struct MOVE_MARKED {
    std::list<BOX_TREE_ENTRY> entries;
    lRECT box;

    void callback(const BOX_TREE_ENTRY& entry);
};

// Searches the subtree for an entry meeting `box` for which fn is true: only the child whose
// quadrant holds the whole box when there is one, else children 3..0, then the node's own
// entries head to tail.
bool hole_tree_any(BOX_TREE::NODE* node, const lRECT& box,
                   const std::function<bool(BOX_TREE_ENTRY&)>& fn);
