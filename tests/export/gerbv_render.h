#pragma once
// Renders a Gerber file with the gerbv program (black on white, no border, no antialiasing)
// over a fixed window and reads the picture back as dark/light pixels. The tests that use it
// fail when gerbv is not installed.

#include <cstdint>
#include <string>
#include <vector>

struct RENDERED_IMAGE {
    int width = 0, height = 0;
    std::vector<bool> dark; // row by row
    long dark_count() const;
};

// Renders `gerber_path` at `dpi` over the window of `w_inch` x `h_inch` whose lower left corner
// is (x0, y0) inches. Fails the current test (and returns an empty image) when rendering fails.
RENDERED_IMAGE render_with_gerbv(const std::string& gerber_path, const std::string& png_path,
                                 int dpi, double w_inch, double h_inch, double x0 = 0,
                                 double y0 = 0);
// Pixels dark in one image and light in the other.
long differing_pixels(const RENDERED_IMAGE& a, const RENDERED_IMAGE& b);
// Gray levels of a PNG file, one byte a pixel, rows from the top; false when it cannot be read.
bool read_png_gray(const std::string& path, std::vector<uint8_t>& gray, int& w, int& h);
