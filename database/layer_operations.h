#pragma once
// Operations on whole layers and tables beyond the LAYER_DATA and ELEMENT_TABLE members:
// translation of lists, extents over several tables, and the handler of memory exhaustion
// during database changes.

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"

#include <exception>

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

// Memory ran out during a database change: marks the view dirty, clears the pending tables and
// reports error 101 with the failed size (size > 0), else 142 with the text, else 43.
void report_database_exception(const std::exception* e, size_t size);
// "%u bytes", "%.2f KBytes", "%.2f MBytes", "%.2f GBytes".
CString byte_count_text(size_t size);
