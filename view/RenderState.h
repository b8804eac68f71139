#pragma once
// The shared state every drawer of the view works against: the drawing record with its span and
// line writers, the clip window and pixel scale, the per-shape pixel sizes, and the mappings from
// database units (y up) to window pixels (y down). All process-wide, used on the UI thread only.
// Every conversion from a real to an integer rounds half away from zero.

#include "foundation/geometry_types.h"
#include "foundation/number_text.h"

#include <cstdint>

class MonoBitmap;
class RgbFrame;
class lPOLYGROUP_CHAIN;

// Span writer: fills pixels x1 .. x2 (inclusive) of one row. Line writer: draws the drawing
// segment g_draw_clip (geometry/orientation.h) after clipping it to the window.
using SpanWriter = void (*)(int32_t row, int32_t x1, int32_t x2);
using LineWriter = void (*)();

// Option bits of the drawing record.
constexpr uint8_t k_draw_zero_width = 1;
constexpr uint8_t k_draw_pads_outlined = 2;
constexpr uint8_t k_draw_pad_contrast = 4;
constexpr uint8_t k_draw_sr_boxes = 8;
constexpr uint8_t k_draw_scratch_contrast = 16;

struct DRAW_RECORD {
    RgbFrame* dc = nullptr; // not owned: the surface of the current drawing, if any
    uint32_t colour = 0;
    uint8_t on_screen = 0;
    uint8_t overlay = 0;
    uint8_t options = 0;
    uint32_t style = 0;
    SpanWriter span_a = nullptr; // current span writer (element drawers may switch it)
    SpanWriter span_b = nullptr; // base span writer
    LineWriter line_c = nullptr;
};
extern DRAW_RECORD g_draw_callbacks;

struct ClipSize {
    int32_t w = 0;
    int32_t h = 0;
};
struct WindowCentre {
    int32_t cx = 0;
    int32_t cy = 0;
};
struct ScaleXY {
    double sx = 1.0;
    double sy = 1.0;
};

// The clip window is [0, W] x [0, H] pixels.
extern ClipSize g_clip_size;
extern WindowCentre g_window_centre;
// Pixels per database unit, its halves, and the copy the scan converter uses for arc radii.
extern ScaleXY g_view_scale;
extern ScaleXY g_view_half_scale;
extern ScaleXY g_scan_scale;

// View display flags: bit 0 step-and-repeat blocks as boxes, bit 1 zero width (outlines),
// bit 2 scratch contrast. Display settings read by begin_drawing: pad outlines follow the trace
// setting, and pad-to-trace contrast (both kept by the settings store).
extern uint8_t g_view_display_flags;
constexpr uint8_t k_display_sr_boxes = 0x01;
constexpr uint8_t k_display_outlines = 0x02;
constexpr uint8_t k_display_scratch_contrast = 0x04;
extern bool g_pad_outlines_follow_traces;
extern bool g_pad_contrast_setting;
// Layer colours combine by XOR instead of OR; g_blit_rop is the mask transfer operation.
extern bool g_xor_layer_colours;
extern uint32_t g_blit_rop;

// Render flags of the pipeline: 0x100 drawing in progress, 0x01 selected pass, 0x02 colour check
// pending, 0x04 polarity check pending, 0x08 layer start pending, 0x10 scratch-contrast pass.
constexpr uint32_t k_render_drawing = 0x100;
constexpr uint32_t k_render_selected_pass = 0x01;
extern uint32_t g_render_flags;

// Size in pixels of the aperture or pen being drawn, with the even-size corrections.
struct PIXEL_SIZE {
    int32_t width = 0;
    int32_t height = 0;
    int32_t half_width = 0;
    int32_t half_height = 0;
    int32_t x_even = 0;
    int32_t y_even = 0;
};
extern PIXEL_SIZE g_pixel_size;
// When set, shapes of an even pixel count cover exactly width x height pixels.
extern uint32_t g_exact_even_sizes;

struct FlashPoint {
    int32_t x = 0;
    int32_t y = 0;
};
extern FlashPoint g_flash_point;

// Drawing record.
void begin_drawing(bool on, bool for_bitmap);
// Colour of palette entry 0 (the background); the palette lives with the layers.
extern uint32_t g_background_colour;
void use_background_colour();
void fill_client_background(RgbFrame& frame);
void set_colour(uint32_t rgb);

// Pixel sizes.
void set_pixel_size_from_db(int32_t sx, int32_t sy);
void set_pixel_size(int32_t w, int32_t h);
void set_pixel_radii(int32_t a, int32_t b);
// The size record of an ellipse of semi-axes a and b pixels (no even corrections).
PIXEL_SIZE pixel_radii(int32_t a, int32_t b);
void exact_even_sizes_on();
void exact_even_sizes_off();
// v read as an unsigned 32-bit value times half the scale.
int32_t half_pixels_x(int32_t v);
int32_t half_pixels_y(int32_t v);

// Window and scale.
void set_window_size(int32_t w, int32_t h);
void set_view_scale(double sx, double sy);
bool is_drawing();
// Pumps messages (with idle work) while a drawing is in progress; returns early once a quit has
// been posted.
void wait_for_drawing();
// Hands is_drawing and wait_for_drawing to the busy guard (foundation hooks); called once when
// the view starts.
void install_render_state_hooks();

// The view centre in database units (kept by the view window) and the visible database box.
extern lPOINT g_view_centre;
extern lRECT g_view_box;

// Database to window pixels: y flipped, each axis rounded before the window centre is added.
lPOINT db_to_screen(int32_t x, int32_t y);
// The mapped point lies in [0, W] x [0, H].
bool point_in_view(const lPOINT& p);
bool segment_in_view(const END_PTS& s);
// Pixel boxes: touches or lies inside the window.
bool box_touches_window(const lRECT& box);
bool box_inside_window(const lRECT& box);
// The same mapping in reals, without rounding, with the view's values as they are when made
// (for loops over many points: no value is read again after each point's store).
struct SCREEN_MAPPING {
    double view_x = g_view_centre.x, view_y = g_view_centre.y;
    double sx = g_view_scale.sx, sy = g_view_scale.sy;
    double window_x = g_window_centre.cx, window_y = g_window_centre.cy;
    void operator()(dPOINT& p) const {
        p.x = (p.x - view_x) * sx + window_x;
        p.y = (view_y - p.y) * sy + window_y;
    }
};
inline void db_to_screen_f(dPOINT& p) {
    SCREEN_MAPPING()(p);
}
// Vectors relative to an aperture's centre: scaled with y flipped, optionally moved to the flash
// point.
void scale_vector(lPOINT& v);
void scale_vector_f(dPOINT& v);
void to_flash_pixels(lPOINT& v);
void to_flash_pixels_f(dPOINT& v);
void segment_to_flash_pixels(END_PTS& s);
lPOINT pixels_to_db_vector(int32_t x, int32_t y);
// Maps shapes given relative to a point (cursor and overlay shapes) to pixel vectors: every
// polygon whose mapped box has no extent on one axis is dropped (and a group left without an
// outline with it), the others have their vertices mapped.
void scale_groups_to_pixels(lPOLYGROUP_CHAIN& chain);
lPOINT round_point(double x, double y);

// The view box from the view centre, window and scale; clamped to +/-1,000,000,000.
void update_view_box();
// The view box with its lower-left corner at (x, y), and the centre in its middle.
void set_view_origin(int32_t x, int32_t y);

struct VIEW_STATE {
    int32_t w = 0;
    int32_t h = 0;
    int32_t centre_x = 0;
    int32_t centre_y = 0;
    lRECT view_box;
    double sx = 1.0;
    double sy = 1.0;
};
VIEW_STATE save_view_state();
void apply_view_state(const VIEW_STATE& state);

// Sizes the element raster to the window (W + 1 by H + 1), picks the mask transfer operation
// and selects drawing style 0.
void size_element_raster_to_window();

// Render-scale set-ups of render jobs. Each takes a redraw suspension that the raster holds
// until it is released, so suspensions and resumptions always pair.
// setup_raster_for_box sizes the raster to the box at the current scale (within megabytes when
// not 0; a raster that would be larger is shrunk keeping its aspect and the scale reduced by
// the same factor, so that the whole box is still rendered) and centres the view on the box.
void setup_scale_for_box(MonoBitmap& raster, const lRECT& box, double sx, double sy,
                         uint32_t megabytes);
void setup_scale_for_size(MonoBitmap& raster, int32_t w, int32_t h, double s);
void setup_raster_for_box(MonoBitmap& raster, const lRECT& box, uint32_t megabytes);
void setup_raster_for_box_style0(MonoBitmap& raster, const lRECT& box);
