/*
 * Turns window size, scale and view centre, all held in globals, into the mappings and pixel sizes
 * that the drawers read. Absolute points go through db_to_screen, while shapes relative to an
 * aperture go through scale_vector and are then moved to the flash point. The view box is derived
 * from the other values and does not follow them by itself, so update_view_box has to run after a
 * change of window, scale or centre. Render jobs change the same globals through the setup
 * functions; save_view_state and apply_view_state carry the view across such a change.
 */
#include "view/RenderState.h"

#include "foundation/FoundationHooks.h"
#include "foundation/programs.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/orientation.h"
#include "geometry/transform.h"
#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RgbFrame.h"
#include "view/region_list_drawing.h"

#include <algorithm>
#include <cmath>

DRAW_RECORD g_draw_callbacks;
ClipSize g_clip_size;
WindowCentre g_window_centre;
ScaleXY g_view_scale;
ScaleXY g_view_half_scale{0.5, 0.5};
ScaleXY g_scan_scale;
uint8_t g_view_display_flags = 0;
bool g_pad_outlines_follow_traces = false;
bool g_pad_contrast_setting = false;
bool g_xor_layer_colours = false;
uint32_t g_blit_rop = SRCPAINT;
uint32_t g_render_flags = 0;
PIXEL_SIZE g_pixel_size;
uint32_t g_exact_even_sizes = 0;
FlashPoint g_flash_point;
uint32_t g_background_colour = 0;
lPOINT g_view_centre;
lRECT g_view_box;

// Builds the option byte from zero, so nothing carries over from the previous drawing. The
// settings are gathered first and the ones that do not apply are masked out afterwards. With
// display flags 3 and both pad settings off, the result is 1 | 8 = 9 on screen, and 0 for a
// bitmap.
void begin_drawing(bool on, bool for_bitmap) {
    DRAW_RECORD& rec = g_draw_callbacks;
    rec.on_screen = on;
    uint8_t options = 0;
    const bool zero_width = g_view_display_flags & 2;
    if (zero_width)
        options |= k_draw_zero_width;
    if (zero_width && g_pad_outlines_follow_traces)
        options |= k_draw_pads_outlined;
    if (g_pad_contrast_setting)
        options |= k_draw_pad_contrast;
    if (g_view_display_flags & 1)
        options |= k_draw_sr_boxes;
    if (g_view_display_flags & 4)
        options |= k_draw_scratch_contrast;
    if (!on)
        options &= uint8_t(~(k_draw_pad_contrast | k_draw_scratch_contrast));
    if (for_bitmap)
        options &= uint8_t(~(k_draw_zero_width | k_draw_pads_outlined | k_draw_sr_boxes));
    rec.options = options;
    // The region walk draws each block's contents once while the copies are framed.
    if (options & k_draw_sr_boxes)
        g_render_options |= k_render_option_sr_frames;
    else
        g_render_options &= ~k_render_option_sr_frames;
    // A snapshot: a later set_view_scale leaves the arc radii at the old scale until the next
    // begin_drawing.
    g_scan_scale = g_view_scale;
}

void use_background_colour() {
    g_draw_callbacks.colour = g_background_colour;
}

// Uses the record's current colour, so use_background_colour has to come first if the palette
// background is wanted.
void fill_client_background(RgbFrame& frame) {
    frame.fill(g_draw_callbacks.colour);
}

// The frame's background colour is what blit_mono gives to set mask bits, so it has to change
// together with the record's colour.
void set_colour(uint32_t rgb) {
    g_draw_callbacks.colour = rgb;
    if (g_draw_callbacks.dc)
        g_draw_callbacks.dc->set_background_colour(rgb);
}

namespace {

// Halves are rounded down: width 5 gives half 2, width 6 gives half 3. Only the even flag tells a
// drawer that 6 must cover exactly six pixels, since a centre pixel with 3 on both sides would
// cover seven.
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
    finish_pixel_size(round_to_int_saturating(sx * g_view_scale.sx),
                      round_to_int_saturating(sy * g_view_scale.sy));
}

void set_pixel_size(int32_t w, int32_t h) {
    finish_pixel_size(w, h);
}

// Bypasses finish_pixel_size, so the even flags stay 0 even while exact even sizes are on.
PIXEL_SIZE pixel_radii(int32_t a, int32_t b) {
    PIXEL_SIZE p;
    p.width = 2 * a;
    p.height = 2 * b;
    p.half_width = a;
    p.half_height = b;
    return p;
}

void set_pixel_radii(int32_t a, int32_t b) {
    g_pixel_size = pixel_radii(a, b);
}

void exact_even_sizes_on() {
    g_exact_even_sizes = 1;
}
void exact_even_sizes_off() {
    g_exact_even_sizes = 0;
}

// Scales and halves before the single rounding, so the result can differ from half_width: 5 units
// at scale 1 give 2.5, rounded to 3, where finish_pixel_size gives 2.
int32_t half_pixels_x(int32_t v) {
    return round_to_int_saturating(static_cast<uint32_t>(v) * g_view_half_scale.sx);
}

int32_t half_pixels_y(int32_t v) {
    return round_to_int_saturating(static_cast<uint32_t>(v) * g_view_half_scale.sy);
}

// Takes the last valid pixel coordinates, not pixel counts: an 800-pixel-wide raster has w = 799
// and centre column 399.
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
    return g_render_flags & k_render_drawing;
}

void wait_for_drawing() {
    while (is_drawing())
        if (!pump_messages(true))
            break;
}

void install_render_state_hooks() {
    foundation_hooks().is_drawing = is_drawing;
    foundation_hooks().wait_for_drawing = wait_for_drawing;
}

// Differences are taken in doubles, so distant points cannot overflow. With the centre at 100,
// scale 0.5 and window centre 400, x = 105 gives 2.5, then 3, then 403, and x = 95 gives 397,
// symmetric about the centre.
lPOINT db_to_screen(int32_t x, int32_t y) {
    const double dx = (double(x) - g_view_centre.x) * g_view_scale.sx;
    const double dy = (double(g_view_centre.y) - y) * g_view_scale.sy;
    return {round_to_int_saturating(round_to_int_saturating(dx) + double(g_window_centre.cx)),
            round_to_int_saturating(round_to_int_saturating(dy) + double(g_window_centre.cy))};
}

// The unsigned comparison tests both bounds at once: -1 becomes 4294967295 and fails. This relies
// on a window size that is not negative.
bool point_in_view(const lPOINT& p) {
    const lPOINT s = db_to_screen(p.x, p.y);
    return static_cast<uint32_t>(s.x) <= static_cast<uint32_t>(g_clip_size.w) &&
           static_cast<uint32_t>(s.y) <= static_cast<uint32_t>(g_clip_size.h);
}

// Both ends inside means the whole segment is inside, as the window is convex. A segment that
// crosses the window with an end outside answers false.
bool segment_in_view(const END_PTS& s) {
    return point_in_view(s.p1) && point_in_view(s.p2);
}

bool box_touches_window(const lRECT& box) {
    return box.xmax >= 0 && box.ymax >= 0 && box.xmin <= g_clip_size.w && box.ymin <= g_clip_size.h;
}

bool box_inside_window(const lRECT& box) {
    return box.xmin >= 0 && box.ymin >= 0 && box.xmax <= g_clip_size.w && box.ymax <= g_clip_size.h;
}

void scale_vector(lPOINT& v) {
    v = {round_to_int_saturating(v.x * g_view_scale.sx),
         round_to_int_saturating(-(v.y * g_view_scale.sy))};
}

void scale_vector_f(dPOINT& v) {
    v = {v.x * g_view_scale.sx, -(v.y * g_view_scale.sy)};
}

// The vector is rounded before the flash point is added, so an aperture keeps the same pixel shape
// at every flash.
void to_flash_pixels(lPOINT& v) {
    scale_vector(v);
    v = {round_to_int_saturating(double(v.x) + g_flash_point.x),
         round_to_int_saturating(double(v.y) + g_flash_point.y)};
}

void to_flash_pixels_f(dPOINT& v) {
    scale_vector_f(v);
    v.x += g_flash_point.x;
    v.y += g_flash_point.y;
}

void segment_to_flash_pixels(END_PTS& s) {
    to_flash_pixels(s.p1);
    to_flash_pixels(s.p2);
}

// Scales lengths only: y keeps its sign, unlike in scale_vector.
lPOINT pixels_to_db_vector(int32_t x, int32_t y) {
    return {round_to_int_saturating(x / g_view_scale.sx),
            round_to_int_saturating(y / g_view_scale.sy)};
}

void scale_groups_to_pixels(lPOLYGROUP_CHAIN& chain) {
    TRANSFORM_STATE saved;
    set_transform_function([](dPOINT* p) { scale_vector_f(*p); });
    bool cleared = false;
    for (lPOLYGROUP* g = chain.head; g; g = g->next) {
        for (lPOLY* p = g->polygons; p; p = p->next) {
            lPOINT a = p->box.min_corner();
            lPOINT b = p->box.max_corner();
            a.transform();
            b.transform();
            // The y flip swaps the corners' order, hence min and max on both axes.
            if (std::min(a.x, b.x) >= std::max(a.x, b.x) ||
                std::min(a.y, b.y) >= std::max(a.y, b.y)) {
                // The emptied polygon stays linked so that the walk can go on; the removal pass
                // below runs only if something was cleared.
                p->release_coords();
                p->box = lRECT(0, 0, 0, 0);
                cleared = true;
                continue;
            }
            // The y flip mirrors: arcs change their sense.
            p->transform(false);
        }
    }
    if (!cleared)
        return;
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        g->remove_degenerate_holes();
    chain.remove_empty();
}

lPOINT round_point(double x, double y) {
    return {round_to_int_saturating(x), round_to_int_saturating(y)};
}

namespace {

int32_t clamp_coord(double v) {
    return int32_t(std::clamp(v, -double(MAX_VALID_COORD), double(MAX_VALID_COORD)));
}

void clamp_view_box() {
    g_view_box = {clamp_coord(g_view_box.xmin), clamp_coord(g_view_box.ymin),
                  clamp_coord(g_view_box.xmax), clamp_coord(g_view_box.ymax)};
}

} // namespace

// Measures from the window centre, which is truncated for odd sizes: W = 801 at scale 1 reaches
// 400 units left and 401 right. Screen y runs down, so the bottom edge comes from cy - H.
void update_view_box() {
    const double sx = g_view_scale.sx;
    const double sy = g_view_scale.sy;
    const double cx = g_window_centre.cx;
    const double cy = g_window_centre.cy;
    const double W = g_clip_size.w;
    const double H = g_clip_size.h;
    g_view_box.xmin =
        round_to_int_saturating(g_view_centre.x + double(round_to_int_saturating(-cx / sx)));
    g_view_box.ymin =
        round_to_int_saturating(g_view_centre.y + double(round_to_int_saturating((cy - H) / sy)));
    g_view_box.xmax =
        round_to_int_saturating(g_view_centre.x + double(round_to_int_saturating((W - cx) / sx)));
    g_view_box.ymax =
        round_to_int_saturating(g_view_centre.y + double(round_to_int_saturating(cy / sy)));
    clamp_view_box();
}

void set_view_origin(int32_t x, int32_t y) {
    g_view_box.xmin = x;
    g_view_box.ymin = y;
    g_view_box.xmax = round_to_int_saturating(
        x + double(round_to_int_saturating((g_clip_size.w + 1.0) / g_view_scale.sx)));
    g_view_box.ymax = round_to_int_saturating(
        y + double(round_to_int_saturating((g_clip_size.h + 1.0) / g_view_scale.sy)));
    // Taken before clamping, so the centre stays in the middle of the full extent even when the
    // box is cut at the coordinate limit.
    g_view_centre = mid_point(g_view_box.min_corner(), g_view_box.max_corner());
    clamp_view_box();
}

VIEW_STATE save_view_state() {
    VIEW_STATE s;
    s.w = g_clip_size.w;
    s.h = g_clip_size.h;
    s.centre_x = g_view_centre.x;
    s.centre_y = g_view_centre.y;
    s.view_box = g_view_box;
    s.sx = g_view_scale.sx;
    s.sy = g_view_scale.sy;
    return s;
}

// The box is restored as saved, not recomputed, because set_view_origin spans W + 1 pixels and
// update_view_box only W.
void apply_view_state(const VIEW_STATE& s) {
    set_window_size(s.w, s.h);
    g_view_centre = {s.centre_x, s.centre_y};
    g_view_box = s.view_box;
    set_view_scale(s.sx, s.sy);
}

void size_element_raster_to_window() {
    g_blit_rop = g_xor_layer_colours ? SRCINVERT : SRCPAINT;
    set_draw_style(g_draw_callbacks, 0);
    const ClipSize size = g_clip_size;
    g_element_raster.set_size(size.w + 1, size.h + 1);
    // Set again from the copy, so the window keeps its size whatever sizing the raster did to it.
    set_window_size(size.w, size.h);
}

void setup_scale_for_box(MonoBitmap& raster, const lRECT& box, double sx, double sy,
                         uint32_t megabytes) {
    raster.hold_redraw_suspension();
    // Must precede the raster set-up, which computes the pixel size from this scale and may reduce
    // it.
    set_view_scale(sx, sy);
    setup_raster_for_box(raster, box, megabytes);
}

void setup_scale_for_size(MonoBitmap& raster, int32_t w, int32_t h, double s) {
    raster.hold_redraw_suspension();
    set_view_scale(s, s);
    raster.set_size(w, h);
    set_window_size(w - 1, h - 1);
}

// A 10000 x 4000 box at scale 0.5 asks for 5000 x 2000 pixels; if the limit returns factor 0.5,
// the scale drops to 0.25. The view box is computed last because it depends on the final scale and
// centre.
void setup_raster_for_box(MonoBitmap& raster, const lRECT& box, uint32_t megabytes) {
    const int32_t h = round_to_int_saturating(double(box.height()) * g_view_scale.sy);
    const int32_t w = round_to_int_saturating(double(box.width()) * g_view_scale.sx);
    const double factor = raster.set_size_limited(w, h, megabytes);
    if (factor < 1.0)
        set_view_scale(g_view_scale.sx * factor, g_view_scale.sy * factor);
    g_view_centre = mid_point(box.min_corner(), box.max_corner());
    update_view_box();
}

void setup_raster_for_box_style0(MonoBitmap& raster, const lRECT& box) {
    setup_raster_for_box(raster, box, 0);
    set_draw_style(g_draw_callbacks, 0);
}
