#pragma once
// Edge records of draw and arc elements, and box trees over edges and elements for the
// proximity work of the editing and fabrication tools.

#include "database/REGION.h"
#include "geometry/BOX_TREE.h"
#include "geometry/lARC.h"

#include <cstdint>
#include <vector>

inline constexpr uint32_t ELEMENT_EDGE_STRAIGHT = 0;
inline constexpr uint32_t ELEMENT_EDGE_ARC = 17; // an arc stored in clockwise form

struct ELEMENT_EDGE {
    lPOINT start;
    lPOINT end;
    lARC arc; // centre, radius and quadrant byte (ends relative) for arcs
    uint32_t flags = ELEMENT_EDGE_STRAIGHT;
    DBP element;
    void* data = nullptr;
    int32_t extra = 0;

    // A draw gives its straight edge, an arc its arc edge (absolute ends); any other kind an
    // edge whose coordinates are all 0x7FFFFFFF.
    explicit ELEMENT_EDGE(const DBP& element);
    bool is_arc() const { return flags == ELEMENT_EDGE_ARC; }
    lRECT bounding_box() const;
};

// The edges of a chain of elements, in chain order.
std::vector<ELEMENT_EDGE> make_element_edge_list(const std::vector<DBP>& elements);
// A box tree over the edges' union box, one entry per edge (entry item: the edge).
void build_edge_box_tree(BOX_TREE& tree, std::vector<ELEMENT_EDGE>& edges);
// A box tree over the elements' extents, one entry per element (entry item: the element).
void build_element_box_tree(BOX_TREE& tree, std::vector<DBP>& elements);
