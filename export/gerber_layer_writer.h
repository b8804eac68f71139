#pragma once
// The body of a Gerber file: the elements of the file's layers (tables 0 and 1), sub-layer by
// sub-layer in the run's dialect: a polarity block when the polarity changes, polygons as
// regions, traces, arcs, flashes, then the step-and-repeat elements; and the end of the file.
// Reads g_gerber_format, g_export_run and g_coord_writer; writes through the text stream.
// Refused warnings throw USER_CANCEL_EXCEPTION, unwritable coordinates KRV_EXCEPTION.

#include <vector>

struct LIST_HOLDER;
struct SUBLAYER;

void write_layer_body(const std::vector<int>& layers);
void write_gerber_layer(int layer);
// Polygons of one list: regions; holes written clear right after their own outline.
void write_polygons(const std::vector<const LIST_HOLDER*>& lists, const SUBLAYER* sublayer);
void write_end_of_file();
