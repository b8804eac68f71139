#pragma once
// The aperture section of an RS-274X or X2 file: the fixed macro REC when the file's apertures
// need it (diamonds; turned rectangles in X2), then one "%ADD" definition per D code in
// ascending order, custom shapes preceded by their own macro. A file never defines a D code or a
// macro twice, also when further layers are appended to it; a blanked aperture gets no definition
// at all.

#include <set>
#include <string>
#include <vector>

struct APERTURE;

// Forgets what the open file defined (called when a file is opened).
void reset_aperture_section();
// Writes the macros and definitions used by the elements of the layers (tables 0 and 1, nested
// blocks included) that the file does not hold yet, plus the format's fill D code.
void write_aperture_section(const std::vector<int>& layers);
// The D-code numbers the elements of the layers use (blanked apertures left out).
std::set<int> used_dcode_numbers(const std::vector<int>& layers);
// Whether the layers (tables 0 and 1, nested blocks included) hold a polygon.
bool layers_hold_polygons(const std::vector<int>& layers);
// One definition (and its own macro when it needs one) of an aperture as D code `dcode`.
void write_aperture_definition(int dcode, const APERTURE& aperture);
