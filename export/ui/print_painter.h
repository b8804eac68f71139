#pragma once
// Drawing a print on a paint device (a printer, a PDF printer, the preview's pages): the page
// set-up of export/print_layout.h, the header and layer-info lines in the header font, and the
// layers of each page by the vector method (filled outlines and aperture pens through QPainter)
// or by the raster method (the layers rendered by our own renderer into a one-bit image at the
// printer's scale, put on the page; in screen colours, the view's colour drawing with the view
// set to the area at the page's scale, one picture pixel per printer pixel, drawn in bands of
// bounded memory). User-interface thread only.

#include "export/print_layout.h"

#include <QFont>

#include <cstdint>

class QPainter;
class QPainterPath;
class QPrinter;
class lPOLYGROUP;

// The largest band of a screen-colour page drawn at once, in pixels (8 Mi: 32 MB of colour
// words; a page at a printer's resolution is drawn band after band). Tests lower it to draw a
// page in many bands.
extern int64_t g_print_colour_band_pixels;

// The largest one-bit picture of a page by the raster method, in bytes (256 MB: a Letter page
// at some 4,800 dpi). A larger picture is refused ("Bitmap generation failed"), not shrunk,
// which would print at another scale than asked. Tests lower it.
extern int64_t g_print_raster_bytes;

// The header font for the run of the program (the printer's default when never chosen).
QFont& print_header_font();

// Adds the group's polygons (outline and holes; arcs as arcs) to the path in page pixels.
void draw_group_path(QPainterPath& path, const lPOLYGROUP& group, const PRINT_GEOMETRY& g,
                     lPOINT offset = {0, 0});

// What a print job did: the pages drawn, and the geometry of the last. failed: a page could
// not be drawn (or the printer refused a page) and the job stopped there, reported; pages
// counts the pages printed before it.
struct PRINT_RESULT {
    int pages = 0;
    bool failed = false;
    PRINT_GEOMETRY geometry;
};

// What the last print job did (for the commands' callers and tests).
const PRINT_RESULT& last_print_result();

// Prints the options' content on the printer, one page after another (newPage between them).
// The visible area and the job frame are the view's; current_layer picks the board layer of
// content 2. Returns the pages printed; 0 after a reported refusal ("Frame is outside screen",
// nothing to print). A page that cannot be drawn shows "Bitmap generation failed" with the
// page and the reason and ends the job (failed).
PRINT_RESULT paint_print_job(QPrinter& printer, const PRINT_OPTIONS& options,
                             const lRECT& visible_area, const lRECT& job_frame, int current_layer,
                             const char* job_path, bool preview);
