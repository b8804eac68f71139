#pragma once
// Writing the job as Windows bitmap files: the area of the view, or the job frame at a chosen
// resolution, as one file or as one file per board layer ("<base>(L<n>).bmp"). The state of the
// output (mode, colours, resolution, board layers) lasts for the process and serves every later
// print. Rendering goes through a render job (view/RENDER_JOB.h); nothing here needs a display.
// User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

// Flag bits of BMP_OUTPUT_STATE.
constexpr uint8_t k_bmp_black_on_white = 1;
constexpr uint8_t k_bmp_black_and_white = 2; // else screen colours (view mode only)
constexpr uint8_t k_bmp_frame_mode = 4;      // else view mode
constexpr uint8_t k_bmp_by_board_layer = 8;

// Resolution bounds of the options and the batch parameters.
constexpr double k_bmp_min_resolution = 1.0;
constexpr double k_bmp_max_resolution = 200000.0;

// The largest raster a bitmap file is rendered into (512 MiB, about 4.3 billion pixels): the
// rendering keeps at most a few rasters of this size, which bounds its memory whatever the
// data's extent and the resolution.
constexpr uint64_t k_bmp_max_raster_bytes = uint64_t(512) << 20;
// The drawing work one bitmap may take, counted as g_raster_work (view/DrawStyles.h: bytes
// written plus 64 per span): 32 GiB, some seconds of drawing. Real boards stay far below (each
// pixel written a few times); beyond it the bitmap fails, naming the work done.
constexpr uint64_t k_bmp_max_work = uint64_t(32) << 30;

struct BMP_OUTPUT_STATE {
    LAYER_CHOOSER_BASE board_layers; // the board-layer numbers of the by-board-layer modes
    double resolution = 300.0;       // dots per inch, or per centimetre with per_centimetre
    uint8_t per_centimetre = 0;
    uint8_t flags = k_bmp_black_on_white | k_bmp_black_and_white;

    // Modes 0 view, 1 view by board layer, 2 frame, 3 frame by board layer.
    void set_bmp_mode(int mode);
    int bmp_mode() const;
    // Colour choice: 0 "White on Black", 1 "Black on White", 2 "Screen colors".
    int colour_choice() const;
    void set_colour_choice(int choice);
    // The resolution in dots per inch.
    double dots_per_inch() const;
};

extern BMP_OUTPUT_STATE g_bmp_output_state;

// Texts of the automation method and the colour list: mode texts "View", "ViewBL", "Frame",
// "FrameBL" and colour texts "White on Black", "Black on White", "Screen colors" (both compared
// ignoring case); -1 when the text is not in the list.
int bmp_mode_from_text(const char* text);
int bmp_colours_from_text(const char* text);
// The colour text of a choice 0 to 2; null for another number.
const char* bmp_colour_text(int choice);

// Writes the view's own screen image to a file (view mode with screen colours, one file); set by
// a run with a window. Unset, screen colours fall back to white on black.
extern bool (*g_bmp_screen_writer)(const char* path);

// Database units per pixel for a resolution in dots per inch.
double bmp_pixel_size(double dots_per_inch);

// The raster size of an area (database units) at a resolution (dots per inch): w x h pixels and
// the bytes its raster needs. 0 bytes for an empty area or an unusable resolution.
uint64_t bmp_raster_bytes(const lRECT& area, double dots_per_inch, int64_t* w = nullptr,
                          int64_t* h = nullptr);
// Empty when the area at the resolution fits k_bmp_max_raster_bytes; else the refusal naming
// the size needed: "A bitmap of 81000 x 63000 pixels needs 638 MB; the limit is 512 MB".
CString bmp_size_problem(const lRECT& area, double dots_per_inch);

// The layers 1 .. 255 that would be drawn: with data (and Visible with visible_only); with
// board_layer > 0 only those of that board layer.
std::vector<int> bmp_layers(int board_layer, bool visible_only = true);

// Renders one file. Frame mode: the frame box (the extent of the layers when frame is null or
// empty) at the state's resolution, the file carrying that resolution. View mode: the view's
// box at the view's scale, written without a resolution (screen colours are the view's own
// image, which only the window has: here they fall back to white on black). Black on white
// inverts the image. The layers drawn are `layers`. On any failure, including a file that
// cannot be written, shows "Bitmap generation failed" followed by the reason on a second line
// when one is known (nothing to draw, the size limit, memory, the file), and returns false.
bool render_one_bmp(const char* path, const BMP_OUTPUT_STATE& state, const lRECT* frame,
                    const std::vector<int>& layers);

// The whole print: one file, or one per chosen board layer in ascending order (the first failure
// stops), with the status texts "%s rendered to %s" or "%d file(s) generated: %s...bmp".
// Exceptions on the way are reported, and give false. visible_only: see bmp_layers.
bool render_to_bmp(const BMP_OUTPUT_STATE& state, const char* path, const lRECT* frame,
                   bool visible_only = true);
