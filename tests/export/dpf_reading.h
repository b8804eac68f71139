#pragma once
// Our DPF output read back in the export tests: the contours of a COMPLEX definition, and a DPF
// file drawn by the test-only interpreter of the format (tests/export/dpf_interpreter.py)
// compared with gerbv's picture of the same data.

#include "gerbv_render.h"

#include <cstdint>
#include <string>

// The contours of a COMPLEX text: each M starts one; D and C end its edges. The area enclosed
// (arcs as their circular segments), each contour counted positive. With `rings` each contour's
// points are added as "x y ..." lines, arcs in steps of half a degree.
double complex_area(const std::string& text, int* contours, std::string* rings = nullptr);

// The contours of a COMPLEX text (as complex_area gives `rings`) checked by shapely
// (tests/export/simple_polygons.py, the rings written to `path` first): `contours` rings, every
// one simple, none overlapping the others, their areas summing to `expected` within 0.1 %.
// Failures name `context`.
void expect_simple_contours(const std::string& rings, int contours, double expected,
                            const std::string& path, const std::string& context);

// The DPF file at `dpf_path` drawn by the interpreter into `png_path` over the window of
// `w` x `h` inches whose lower left corner is (x0, y0), at `dpi`, against `reference` (gerbv's
// picture of that window). `edge` counts the reference's edge pixels (edge_pixels).
struct INTERPRETED_DPF {
    bool ok = false;
    std::string why; // what failed when not ok
    DARK_COMPARISON c;
    int64_t edge = 0;
};
INTERPRETED_DPF compare_interpreted_dpf(const std::string& dpf_path, const std::string& png_path,
                                        int dpi, double x0, double y0, double w, double h,
                                        const RENDERED_IMAGE& reference);
