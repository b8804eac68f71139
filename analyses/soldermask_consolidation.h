#pragma once
// Soldermask consolidation: the openings of a soldermask layer become a smaller set of simple
// flashes. Every pad, trace and arc of the layer enters the consolidation tree (`BLOB_TREE`) as
// its box grown by half its aperture; boxes that touch or overlap merge into their common box
// (two round openings whose circles stay apart do not), until no two stored shapes meet. Each
// shape within the largest shape size then becomes one pad at the middle of its box on the
// destination layer: a pad that merged with nothing keeps its own D code; any other shape gets a
// rectangle (square) or, for full circles and straight round traces, an obround (circle) D code
// of the box's size, an existing one within the shape tolerance when there is one. "%d found"
// reports the number of shapes. One undo step. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

// Tags of the shapes: a D-code slot (0 or more) for a pad; these for the rest.
enum : int32_t {
    BLOB_FULL_CIRCLE = -1,   // a full-circle arc: round, its box width the diameter
    BLOB_BOX = -2,           // any other trace or arc, and every merged shape
    BLOB_STRAIGHT_ROUND = -3 // a round trace along x or y (or a dot): an obround when alone
};

struct BLOB {
    lRECT box;
    int32_t tag = BLOB_BOX;
    int32_t size = 0; // the diameter for the round test; 0 when not round
};

// The consolidation's quadtree of boxes over a root extent.
class BLOB_TREE {
public:
    explicit BLOB_TREE(const lRECT& extent);
    ~BLOB_TREE();
    BLOB_TREE(const BLOB_TREE&) = delete;
    BLOB_TREE& operator=(const BLOB_TREE&) = delete;

    // Merges a box (already grown to the element's copper) with the stored shapes it meets and
    // stores the result. `size` is its diameter when it is round, else 0. True when it merged.
    bool insert_blob(const lRECT& box, int32_t tag, int32_t size);
    // Every stored shape, in tree order.
    std::vector<BLOB> shapes() const;

private:
    struct NODE;
    NODE* root_;
    lRECT extent_;
};

// The round size of a tag: the X size of a circular pad aperture, the box width of a full circle;
// 0 otherwise.
int32_t blob_round_size(int32_t tag, const lRECT& box);

// The consolidation options (process globals, not in the settings file).
struct AUTOBLOB_OPTIONS {
    uint8_t flags = 0;         // 0x01 clear the destination first; 0x02 inside the job frame only
    int32_t tolerance = 0;     // database units; D codes within it are reused
    int32_t largest_shape = 0; // database units; 0 no limit
};
extern AUTOBLOB_OPTIONS g_autoblob;

// The pass over `source_layer` into `destination_layer` (0: the shapes are only counted). The
// number of shapes within the size limit, or -1 when a D code could not be had (error 94; nothing
// is added).
int autoblob_layer(int source_layer, int destination_layer);
