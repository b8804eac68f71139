#include "view/RenderState.h"

#include "geometry/orientation.h"
#include "view/RgbFrame.h"

#include <cmath>
#include <limits>

DRAW_RECORD g_draw_callbacks;
CLIP_SIZE g_clip_size;
WINDOW_CENTRE g_window_centre;
SCALE_XY g_view_scale;
SCALE_XY g_view_half_scale{0.5, 0.5};
SCALE_XY g_scan_scale;
uint8_t g_view_display_flags = 0;
bool g_pad_outlines_follow_traces = false;
bool g_pad_contrast_setting = false;
bool g_xor_layer_colours = false;
uint32_t g_blit_rop = SRCPAINT;
uint32_t g_render_flags = 0;
PIXEL_SIZE g_pixel_size;
uint32_t g_exact_even_sizes = 0;
FLASH_POINT g_flash_point;
uint32_t g_background_colour = 0;

int32_t round_to_i32(double v) {
    const double r = std::round(v);
    if (!(r > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (r > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

void begin_drawing(bool on, bool for_bitmap) {
    DRAW_RECORD& rec = g_draw_callbacks;
    rec.on_screen = on;
    uint8_t options = 0;
    const bool zero_width = g_view_display_flags & 2;
    if (zero_width)
        options |= DRAW_ZERO_WIDTH;
    if (zero_width && g_pad_outlines_follow_traces)
        options |= DRAW_PADS_OUTLINED;
    if (g_pad_contrast_setting)
        options |= DRAW_PAD_CONTRAST;
    if (g_view_display_flags & 1)
        options |= DRAW_SR_BOXES;
    if (g_view_display_flags & 4)
        options |= DRAW_SCRATCH_CONTRAST;
    if (!on)
        options &= uint8_t(~(DRAW_PAD_CONTRAST | DRAW_SCRATCH_CONTRAST));
    if (for_bitmap)
        options &= uint8_t(~(DRAW_ZERO_WIDTH | DRAW_PADS_OUTLINED | DRAW_SR_BOXES));
    rec.options = options;
    g_scan_scale = g_view_scale;
}

void use_background_colour() {
    g_draw_callbacks.colour = g_background_colour;
}

void fill_client_background(RgbFrame& frame) {
    frame.fill(g_draw_callbacks.colour);
}

void set_colour(uint32_t rgb) {
    g_draw_callbacks.colour = rgb;
    if (g_draw_callbacks.dc)
        g_draw_callbacks.dc->set_background_colour(rgb);
}

namespace {

void finish_pixel_size(int32_t w, int32_t h) {
    PIXEL_SIZE& p = g_pixel_size;
    p.width = w;
    p.height = h;
    p.half_width = w >> 1;
    p.half_height = h >> 1;
    if (g_exact_even_sizes) {
        p.x_even = (w & 1) == 0 ? 1 : 0;
        p.y_even = (h & 1) == 0 ? 1 : 0;
    } else {
        p.x_even = p.y_even = 0;
    }
}

} // namespace

void set_pixel_size_from_db(int32_t sx, int32_t sy) {
    finish_pixel_size(round_to_i32(sx * g_view_scale.sx), round_to_i32(sy * g_view_scale.sy));
}

void set_pixel_size(int32_t w, int32_t h) {
    finish_pixel_size(w, h);
}

void set_pixel_radii(int32_t a, int32_t b) {
    PIXEL_SIZE& p = g_pixel_size;
    p.width = 2 * a;
    p.height = 2 * b;
    p.half_width = a;
    p.half_height = b;
    p.x_even = p.y_even = 0;
}

void exact_even_sizes_on() {
    g_exact_even_sizes = 1;
}
void exact_even_sizes_off() {
    g_exact_even_sizes = 0;
}

int32_t half_pixels_x(int32_t v) {
    return round_to_i32(static_cast<uint32_t>(v) * g_view_half_scale.sx);
}

int32_t half_pixels_y(int32_t v) {
    return round_to_i32(static_cast<uint32_t>(v) * g_view_half_scale.sy);
}

void set_window_size(int32_t w, int32_t h) {
    g_clip_size = {w, h};
    // The segment clipper keeps its own copy of the window.
    g_draw_clip.width = w;
    g_draw_clip.height = h;
    g_window_centre = {w / 2, h / 2};
}

void set_view_scale(double sx, double sy) {
    g_view_scale = {sx, sy};
    g_view_half_scale = {sx / 2, sy / 2};
}

bool is_drawing() {
    return g_render_flags & RENDER_DRAWING;
}
