#pragma once
// Polygon groups from the tree of contours that a raster polygon extraction returns. A node
// holds items and up to four child nodes; an item is one extracted shape: its outline contours
// and its hole contours; a contour is a closed list of points in database units.
//
// The union runs on the polygon sets' union (polysets/regroup_chain.h) and the Boolean engine,
// which must be installed (install_boolean_engine); without it the calls throw KRV_EXCEPTION.
// Results: outlines counter-clockwise, holes clockwise, arcs kept, tag -64. User-interface
// thread only. Throws std::bad_alloc when memory runs out.

#include "foundation/geometry_types.h"

#include <functional>
#include <memory>
#include <vector>

class lPOLY;
class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

struct EXTRACTED_CONTOUR {
    std::vector<lPOINT> points;
};

struct EXTRACTED_ITEM {
    std::vector<EXTRACTED_CONTOUR> outlines;
    std::vector<EXTRACTED_CONTOUR> holes;
};

struct EXTRACTION_NODE {
    std::vector<EXTRACTED_ITEM> items;
    std::unique_ptr<EXTRACTION_NODE> children[4];
};

// The contour as a cleaned polygon; null when it encloses nothing.
std::unique_ptr<lPOLY> polygon_from_chain(const EXTRACTED_CONTOUR& contour);

// Every contour that gives a polygon is read as it would be filled (a contour that touches or
// crosses itself is cleaned by the Boolean engine's self-clean) and its groups are added to
// result. With islands, the contours are holes: each area
// inside such a hole (an island) is pushed at the front of islands as a group of its own, and
// the hole itself becomes a hole of result's first group.
void groups_from_chains(const std::vector<EXTRACTED_CONTOUR>& contours, lPOLYGROUP_CHAIN& result,
                        lPOLYGROUP_CHAIN* islands);

// Each item of the node in order becomes the united groups of its outlines less its holes
// (with the islands inside the holes), handed one by one to consumer, which takes ownership;
// then the child nodes from the fourth to the first. Returns the number of groups handed over;
// 0 for a null node.
int groups_from_extraction_tree(const EXTRACTION_NODE* node,
                                const std::function<void(std::unique_ptr<lPOLYGROUP>)>& consumer);
