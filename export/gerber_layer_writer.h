#pragma once
// The body of a Gerber file: the elements of the file's layers (tables 0 and 1), sub-layer by
// sub-layer in the run's dialect: a polarity block when the polarity changes, polygons as
// regions, traces, arcs, flashes, then the step-and-repeat elements; and the end of the file.
// Reads g_gerber_format, g_export_run and g_coord_writer; writes through the text stream.
// Refused warnings throw USER_CANCEL_EXCEPTION, unwritable coordinates KRV_EXCEPTION.

#include <cstdint>
#include <vector>

struct LIST_HOLDER;
struct SUBLAYER;

void write_layer_body(const std::vector<int>& layers);
void write_gerber_layer(int layer);
// Polygons of one list: filled with traces (the format's fill D code), MDA outline and hole
// strokes, regions with their holes written clear right after their own outline, or regions cut
// into hole-free strips (the strips flag, formats without polarity, scratch sub-layers).
void write_polygons(const std::vector<const LIST_HOLDER*>& lists, const SUBLAYER* sublayer);
void write_end_of_file();

class lPOLYGROUP;
// Fill with traces: the row step of the horizontal strokes (0.9 of the fill aperture's size in
// output integers, rounded half away from zero, at least 1).
int32_t fill_row_step(int32_t aperture_size);
// Each group shrunk by half the fill aperture's size `shrink` (database units), its contours
// stroked with the fill aperture, then its inside covered by horizontal strokes `row_step`
// output integers apart.
void fill_polygons_with_traces(const std::vector<const lPOLYGROUP*>& groups, int32_t row_step,
                               int32_t shrink);
