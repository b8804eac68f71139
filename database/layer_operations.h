#pragma once
// Operations on whole layers and tables beyond the LAYER_DATA and ELEMENT_TABLE members:
// translation of lists, extents over several tables, and the handler of memory exhaustion
// during database changes.

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"

#include <exception>

class CException;

// Moves every element of a list by an offset; a text block counts as one element.
int translate_list(LIST_HOLDER* holder, lPOINT offset);
// Applies the current coordinate transform to every element of a list (step-and-repeat steps are
// kept; text blocks move their origin and nested list); polygons that vanish are removed and
// each plain group's box is recomputed.
void transform_list(LIST_HOLDER* holder);
void transform_layer(LAYER_DATA& layer);

// Unlinks and frees the groups of a list that have no items; returns how many.
int remove_empty_regions(LIST_HOLDER* holder);
// Moves every group of the source list to the head of the destination (the order reverses);
// with recount the counts follow the new nesting. A SUBLAYER source is removed afterwards.
void move_region_list(LIST_HOLDER* destination, LIST_HOLDER* source, bool recount);
void remove_empty_sublayers_all();

lRECT extent_unselected_selected(bool grow, bool visible_only, bool include_scratch,
                                 const LAYER_CHOOSER_BASE* set);
lRECT layer_set_extent(const LAYER_CHOOSER_BASE& set, bool grow, bool selected_only,
                       bool skip_scratch_layers);
lRECT visible_extent();
// Tables 0 and 1: the whole tables (layer 0) or the one layer.
lRECT extent_all_tables(bool grow, bool visible_only, bool include_scratch, int layer);
// The job frame around the data of a layer set: layer_set_extent of both tables (grown by the
// apertures when asked, scratch layers skipped when asked), widened by dx and dy (clamped to the
// coordinate range), goes to the view's frame (g_db_services.set_frame_rect). False, and the
// frame unchanged, when the set holds no data or the view refuses the box.
bool selection_frame(const LAYER_CHOOSER_BASE& set, int32_t dx, int32_t dy, bool grow,
                     bool skip_scratch);

// An extent accumulator that grows by an aperture: each point, box, segment or arc included is
// widened by the aperture's half sizes.
struct APERTURE_BOX {
    lRECT box;
    int32_t half_x = 0, half_y = 0;
    uint8_t shape = 12;

    // Shape and half sizes ((w + 1) / 2, (h + 1) / 2 of the rotated size) of a slot's aperture.
    lPOINT set_from_slot(int slot);
    // Pads, traces, arcs and text blocks by their slot; routing paths by their tool (shape 15,
    // half the diameter); other kinds shape 12 with no size.
    void set_from_region(const REGION* region);
    void include_point(int32_t x, int32_t y);
    void include_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void include_segment(const END_PTS& segment);
    void include_arc(const lARC& arc);
};

// The aperture shape and half sizes that the drawing of outlines uses, set from a group by the
// rule of APERTURE_BOX::set_from_region.
extern uint8_t g_draw_shape;
extern lPOINT g_draw_half_size;
void set_draw_size_from_region(const REGION* region);

// Empties the chain and adds an edge for every trace and one arc edge (flags 17) per quadrant
// piece of every arc on the set's layers in tables 0 and 1, each moved by the step-and-repeat
// copy it belongs to. With fill_apertures_only, only groups whose aperture is shape 11 count.
void collect_outline_edges(const LAYER_CHOOSER_BASE& set, bool fill_apertures_only,
                           class EDGE_CHAIN& chain);

// Memory ran out during a database change: marks the view dirty, returns the pending elements to
// the unselected and selected tables (dropping them only when that fails too) and reports error 101
// with the failed size (size > 0), else 142 with the exception's text, else 43. The framework form
// deletes the exception.
void report_database_exception(const std::exception* e, size_t size);
void report_database_exception(CException* e, size_t size);
// "%u bytes", "%.2f KBytes", "%.2f MBytes", "%.2f GBytes".
CString byte_count_text(size_t size);
