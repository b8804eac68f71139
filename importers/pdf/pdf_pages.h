#pragma once
// The drawing of a PDF page as plain geometry: every filled and stroked path (text as the
// outlines of its glyphs), in millimetres of the page's own coordinates (origin at the page's
// lower left, y up), in painting order. Pages are read with MuPDF, which lives in its own shared
// library (quillon_pdf), loaded at the first PDF, so that the rest of the program neither
// carries it nor loads it at its start.
//
// Nothing here keeps state between calls; each call opens the file anew. Bad or damaged files
// are reported through `error` and never end the program.

#include <cstddef>
#include <string>
#include <vector>

struct PDF_PAINT {
    enum Kind { fill_nonzero, fill_even_odd, stroke };
    Kind kind = fill_nonzero;
    // Painted in white: it covers what lies beneath (clear polarity).
    bool clear = false;
    // Stroke width in millimetres (0: the thinnest line).
    double width = 0;
    // The stroke's dash pattern was left out (the line is drawn solid).
    bool dashed = false;
    // How a stroke ends and turns (the PDF's line cap and join styles) and its miter limit (the
    // longest miter, as a multiple of the width, before a miter join is drawn bevelled).
    enum Cap { cap_butt, cap_round, cap_square, cap_triangle };
    enum Join { join_miter, join_round, join_bevel };
    Cap start_cap = cap_round, end_cap = cap_round;
    Join join = join_round;
    double miter_limit = 10;
    // The clip in force when it was painted (an index into PDF_PAGE::clips; -1: none).
    int clip = -1;
    // Subpaths as point lists, curves flattened; `closed` per subpath (fills close every one).
    std::vector<std::vector<std::pair<double, double>>> paths;
    std::vector<bool> closed;
};

// A clip path: what is painted while it is in force shows only inside its shape (a fill rule's
// area or a stroke's outline) and inside every clip it was set within (`parent`). A clip this
// reader cannot follow (by stroked text, an image mask or a soft mask) has no shape and clips
// nothing of its own.
struct PDF_CLIP {
    PDF_PAINT shape;
    int parent = -1;
    bool followed = true;
};

struct PDF_PAGE {
    double width = 0, height = 0; // millimetres
    std::vector<PDF_PAINT> paints;
    std::vector<PDF_CLIP> clips;
    // What the page draws that is not geometry: images and shadings, glyphs without outlines
    // (bitmap fonts), stroked text.
    int images = 0;
    int shadings = 0;
    int glyphs_without_outline = 0;
    int stroked_text = 0;
    // Clips by stroked text, image masks and soft masks, which are left out (nothing is clipped
    // by them).
    int clips_not_followed = 0;
};

// The largest deviation of a flattened curve from the curve, in millimetres.
inline constexpr double k_pdf_curve_tolerance_mm = 0.001;

// The number of pages, or -1 with `error` set when the file cannot be opened as a PDF (or the
// PDF library cannot be loaded).
int quillon_pdf_page_count(const char* path, std::string* error);
// Page `page` (from 0) read into `out`; false with `error` set when it cannot be read.
bool quillon_pdf_read_page(const char* path, int page, PDF_PAGE* out, std::string* error);

// The PDF library (libquillon_pdf.so) is loaded when a PDF is first read, not at the start of
// every program that can read one: these two are its entry points (importers/pdf_library.cpp
// finds and loads it).
extern "C" int quillon_pdf_library_page_count(const char* path, std::string* error);
extern "C" bool quillon_pdf_library_read_page(const char* path, int page, PDF_PAGE* out,
                                              std::string* error);
