#pragma once
// Renders a Gerber file with the gerbv program (black on white, no border, no antialiasing)
// over a fixed window and reads the picture back as dark/light pixels. The tests that use it
// fail when gerbv is not installed.

#include <cstdint>
#include <functional>
#include <span>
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
// Dark pixel counts of two images of one size, and the pixels of their differing blobs wider
// than 2 pixels (what is left of the difference after an erosion by a 3 x 3 square).
struct DARK_COMPARISON {
    int64_t ours = 0, theirs = 0, wide = 0;
};
// `ours` and `theirs` say whether pixel (x, y), counted from the top left, is dark.
DARK_COMPARISON compare_dark(const std::function<bool(int, int)>& ours,
                             const std::function<bool(int, int)>& theirs, int w, int h);
// Dark pixels with a light 4-neighbour (the image's border rows and columns left out): how many
// pixels a rasterizer's rule may move when each edge shifts by up to half a pixel.
int64_t edge_pixels(const std::function<bool(int, int)>& dark, int w, int h);
// A PNG of two images of one size (`ours` and `theirs` as for compare_dark): black where both
// are dark, red where only ours is, blue where only theirs is. False when it cannot be written.
bool write_dark_difference_png(const std::string& png_path,
                               const std::function<bool(int, int)>& ours,
                               const std::function<bool(int, int)>& theirs, int w, int h);
// Gray levels of a PNG file, one byte a pixel, rows from the top; false when it cannot be read.
bool read_png_gray(const std::string& path, std::vector<uint8_t>& gray, int& w, int& h);
// Red, green and blue bytes of a PNG file, three a pixel, as stored (no conversion to linear
// light, which the gray form above applies); false when it cannot be read.
bool read_png_rgb(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h);

// A file left out of a comparison with gerbv, with the reason. skip: not compared. shape: the
// dark counts are not compared, the blob rule still holds.
enum class GerbvExcluded { skip, shape };
struct GERBV_EXCLUSION {
    const char* file;
    GerbvExcluded how;
    const char* reason;
};
// The entry of `table` for `file` (a path relative to the test data), or null.
const GERBV_EXCLUSION* find_exclusion(std::span<const GERBV_EXCLUSION> table,
                                      const std::string& file);

// The path gerbv should render for the drill program at `path`: the program itself, or, when its
// header defines tool 0 with a size ("T0C0.006", which gerbv cannot read: "Undefined code 'C'",
// and then draws T0's holes at a default size of its own), a copy written to `copy_path` in
// which its tool 0 lines are T2, a number the program must not use (the test fails if it does).
std::string gerbv_readable_source(const std::string& path, const std::string& copy_path);
