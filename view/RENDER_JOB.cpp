/*
 * Renders layers, layer lists or a single flash into the shared g_element_raster at a chosen pixel
 * size, and packs board layers into a caller's buffer. A RENDER_JOB saves the view when made, sets
 * scale and position from an area or a raster size, and puts the view back when it ends. Each
 * render call checks ready_, sizes the raster, calls begin_drawing and ends in finish_drawing,
 * unless an exception other than ABORT_DRAWING passes through. The free functions at the end set
 * g_op_board_layer and the layer states around a job, because render_board_layer takes its layers
 * from them.
 */
#include "view/RENDER_JOB.h"

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/DrawStyles.h"
#include "view/ElementDrawing.h"
#include "view/LayerPipeline.h"
#include "view/MonoBitmap.h"
#include "view/layer_activation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Not owned: both constructors set it, even when the job ends up not ready, and the destructor
// sets it to null.
RENDER_JOB* g_render_job = nullptr;

namespace {

// Two clamped coordinates differ by at most 2e9, which still fits in an int32_t (2147483647).
constexpr double k_coordinate_limit = 1e9;

// Pixels per database unit for a pixel size in mils.
double scale_for_pixel_size(double mils) {
    // A size of 0 gives infinity, which the constructors reject with isfinite; a negative size
    // fails their s > 0 test.
    return 1.0 / (g_db_units_per_mil * mils);
}

int32_t clamp_coordinate(double v) {
    return static_cast<int32_t>(std::clamp(v, -k_coordinate_limit, k_coordinate_limit));
}

// Places the view so that pixel (i, j) covers [x1 + i p, x1 + (i + 1) p] by
// [y2 - (j + 1) p, y2 - j p], p the pixel size: the image's first and last rows and columns lie
// wholly inside the area.
void align_view_to_area(const lRECT& area) {
    const double p = 1.0 / g_view_scale.sx;
    // The half pixel makes the centre that of a pixel. With p = 100, xmin = 0 and cx = 50 the
    // centre is 5050, so pixel 0 is centred on 50 and covers 0 to 100. Only xmin and ymax of the
    // area are used.
    g_view_centre = {static_cast<int32_t>(std::round(area.xmin + (0.5 + g_window_centre.cx) * p)),
                     static_cast<int32_t>(std::round(area.ymax - (0.5 + g_window_centre.cy) * p))};
    update_view_box();
    set_draw_style(g_draw_callbacks, 0);
}

} // namespace

bool render_any_layer_with_data(int layer) {
    return layer >= 1 && layer <= 255 &&
           (element_table(0).layers[layer].has_data() || element_table(1).layers[layer].has_data());
}

// Union over both element tables; layer numbers outside 1 to 255 are skipped.
lRECT layers_extent(const std::vector<int>& layers) {
    lRECT box;
    for (int layer : layers)
        for (int t = 0; t < 2; ++t)
            if (layer >= 1 && layer <= 255)
                box.include(element_table(t).layers[layer].extent(true, false, true));
    return box;
}

std::vector<int> layers_with_data(const ELEMENT_TABLE& table) {
    std::vector<int> out;
    for (int layer = 1; layer <= std::min(table.highest_layer, 255); ++layer)
        if (table.layers[layer].has_data())
            out.push_back(layer);
    return out;
}

// Strict on both axes, so a box of zero width or height fails. A given area must pass this test,
// while a box computed from the layers may be thinner and is widened in apply_frame_and_grow.
bool RENDER_JOB::is_valid_box(const lRECT& box) {
    return is_valid_rect(box) && box.xmin < box.xmax && box.ymin < box.ymax;
}

// An early return leaves ready_ unset, and the render methods then refuse to draw.
RENDER_JOB::RENDER_JOB(bool use_own_box, const lRECT* area, double pixel_size, bool grow,
                       const lRECT* clip, RenderLayerFilter filter, uint32_t megabytes,
                       bool for_bitmap)
    : saved_view_(save_view_state()), filter_(filter ? filter : render_any_layer_with_data),
      pixel_size_(pixel_size), grow_(grow), for_bitmap_(for_bitmap) {
    g_render_job = this;
    if (clip) {
        clip_box_ = *clip;
        has_clip_ = true;
    }
    if (!area) {
        area_ = &own_box_;
        // Without an area the box comes from the chosen layers, so they must be picked before it
        // can be computed.
        if (!choose_layers() || !compute_own_box())
            return;
    } else {
        given_area_ = *area;
        if (!is_valid_box(given_area_))
            return;
    }
    use_own_box_ = use_own_box;
    const double s = scale_for_pixel_size(pixel_size);
    if (!(s > 0) || !std::isfinite(s) || !apply_frame_and_grow())
        return;
    setup_scale_for_box(g_element_raster, *area_, s, s, megabytes);
    align_view_to_area(*area_);
    // The scale above was set from the given area. From here on render_board_layer recomputes
    // own_box_ for the board layer it draws, so area_ has to point there, but not before the scale
    // is set.
    if (use_own_box_)
        area_ = &own_box_;
    ready_ = g_element_raster.width() > 0 && g_element_raster.height() > 0;
}

// Raster form: the size is fixed at w by h pixels and no area exists. The view is not aligned
// here; the caller does that with place_lower_left.
RENDER_JOB::RENDER_JOB(int32_t w, int32_t h, double pixel_size)
    : saved_view_(save_view_state()), filter_(render_any_layer_with_data), pixel_size_(pixel_size),
      for_bitmap_(true), raster_form_(true) {
    g_render_job = this;
    const double s = scale_for_pixel_size(pixel_size);
    if (w < 1 || h < 1 || !(s > 0) || !std::isfinite(s))
        return;
    setup_scale_for_size(g_element_raster, w, h, s);
    set_draw_style(g_draw_callbacks, 0);
    ready_ = true;
}

// Raster and global pointer are shared, so jobs must not overlap: the end of one releases the
// raster and clears g_render_job for the other as well.
RENDER_JOB::~RENDER_JOB() {
    g_element_raster.release();
    g_render_job = nullptr;
    apply_view_state(saved_view_);
}

// Inverse of scale_for_pixel_size, read from the scale in force and not from the requested
// pixel_size_.
double RENDER_JOB::pixel_size() const {
    return 1.0 / (g_view_scale.sx * g_db_units_per_mil);
}

MonoBitmap& RENDER_JOB::raster() {
    return g_element_raster;
}

// Works out the top edge, since the alignment fixes the top. With 200 rows, p = 50 and corner.y =
// 1000, ymax is 11000 and the last row ends at 11000 - 200 * 50 = 1000. The box has no width
// because xmax is not used.
void RENDER_JOB::place_lower_left(const lPOINT& corner) {
    const double p = 1.0 / g_view_scale.sx;
    const lRECT box(corner.x, corner.y, corner.x,
                    clamp_coordinate(std::round(corner.y + g_element_raster.height() * p)));
    align_view_to_area(box);
}

// Rebuilds the set from the current layer states; false means that no layer qualifies.
bool RENDER_JOB::choose_layers() {
    layer_set_ = LAYER_CHOOSER_BASE();
    for (int layer = 1; layer <= 255; ++layer)
        layer_set_.set(layer, filter_(layer) && is_active_in_current_board_layer(layer) &&
                                  layer_has_data(layer));
    return layer_set_.any();
}

bool RENDER_JOB::compute_own_box() {
    own_box_ = lRECT();
    layer_set_.for_each([this](int layer) { include_layer(layer); });
    return !own_box_.is_inverted();
}

// The negative flag is noted before the scratch test, so a scratch layer can still set it, though
// it adds nothing to the box.
void RENDER_JOB::include_layer(int layer) {
    if (layer == 0)
        return;
    const unsigned state = layer_state_bits(layer);
    if (state & LAYER_NEGATIVE)
        has_negative_ = true;
    if (state & LAYER_SCRATCH)
        return;
    own_box_.include(layers_extent({layer}));
}

// Changes *area_ in place and would grow it again on a second call, so render_board_layer
// recomputes own_box_ beforehand.
bool RENDER_JOB::apply_frame_and_grow() {
    lRECT& area = *area_;
    if (area.is_inverted())
        return false;
    if (has_clip_) {
        area = area.intersection(clip_box_);
        if (area.is_inverted())
            return false;
    }
    // Four pixels on each side, added after clipping, so the margin may reach beyond the clip box.
    if (grow_) {
        const double g = std::round(g_db_units_per_mil * 4 * pixel_size_);
        area = lRECT(clamp_coordinate(area.xmin - g), clamp_coordinate(area.ymin - g),
                     clamp_coordinate(area.xmax + g), clamp_coordinate(area.ymax + g));
    }
    // An extent thinner than a pixel (a single flash of a tiny aperture, a straight line of
    // zero width) still gives one row or column.
    const double p = g_db_units_per_mil * pixel_size_;
    // Example: with min_side 100, a box with xmin = xmax = 1000 becomes 950 to 1050. The new xmax
    // is taken from the moved xmin, which keeps the side at min_side.
    const int32_t min_side = clamp_coordinate(std::ceil(p));
    if (area.width() < min_side) {
        area.xmin = clamp_coordinate(area.xmin - double(min_side - area.width()) / 2);
        area.xmax = clamp_coordinate(double(area.xmin) + min_side);
    }
    if (area.height() < min_side) {
        area.ymin = clamp_coordinate(area.ymin - double(min_side - area.height()) / 2);
        area.ymax = clamp_coordinate(double(area.ymin) + min_side);
    }
    return area.xmin < area.xmax && area.ymin < area.ymax;
}

bool RENDER_JOB::any_negative() {
    has_negative_ = layer_set_.any_of([](int layer) { return is_layer_negative(layer); });
    return has_negative_;
}

bool RENDER_JOB::size_raster_to_area() {
    // The raster form keeps the size it was made with and the view the caller placed.
    if (raster_form_)
        return true;
    if (!is_valid_box(*area_))
        return false;
    setup_raster_for_box_style0(g_element_raster, *area_);
    align_view_to_area(*area_);
    // The alignment above pins the top left corner; this pins the bottom left one instead, which
    // matters when the height is not a whole number of pixels.
    if (from_lower_left_)
        place_lower_left(area_->min_corner());
    return true;
}

// Stops at the first layer that fails. An aborted drawing still goes through finish_drawing and
// yields a result; other exceptions reset the rasters and pass on.
bool RENDER_JOB::draw_layers(uint32_t table_mask, const std::vector<int>& layers) {
    bool ok = g_element_raster.has_buffer();
    try {
        for (size_t i = 0; ok && i < layers.size(); ++i)
            ok = draw_layer_for_job(table_mask, layers[i], false, false);
    } catch (const ABORT_DRAWING&) {
        ok = false;
    } catch (...) {
        reset_rasters();
        throw;
    }
    return finish_drawing(ok);
}

// Returns 1 when drawn, 0 on failure and -1 when there is nothing to draw; callers treat -1 as an
// empty image, not as an error.
int RENDER_JOB::render_board_layer() {
    if (!ready_)
        return 0;
    // include_layer only ever sets this flag, so it has to be cleared for each board layer.
    has_negative_ = false;
    if (!choose_layers())
        return -1;
    if (use_own_box_ && !compute_own_box())
        return -1;
    via_set_ =
        via_mode_ == 0 ? LAYER_CHOOSER_BASE() : via_layers_at_board_layer(0, g_op_board_layer);
    if (use_own_box_) {
        layer_set_.for_each([this](int layer) { include_layer(layer); });
        if (!apply_frame_and_grow())
            return -1;
    }
    if (!size_raster_to_area())
        return 0;
    begin_drawing(false, for_bitmap_);
    prepare_rasters();
    bool ok = g_element_raster.has_buffer();
    const unsigned char display_mask = ELEMENT_DISPLAY_MASK;
    try {
        const std::vector<int> layers = layer_set_.to_vector();
        for (size_t i = 0; ok && i < layers.size(); ++i) {
            const int layer = layers[i];
            const unsigned state = layer_state_bits(layer);
            // A scratch layer may not come first: it is reported, with a different message when it
            // is negative too, and the drawing fails.
            if (i == 0 && (state & LAYER_SCRATCH)) {
                report_error((state & LAYER_NEGATIVE) ? 112 : 111, layer, g_op_board_layer);
                ok = false;
                break;
            }
            // Negative and scratch layers are drawn with pads, traces and polygons all shown,
            // whatever the display mask says. The mask is put back after each layer and in both
            // handlers, since drawing can throw.
            if (full_mask_for_negative_ && (state & (LAYER_NEGATIVE | LAYER_SCRATCH)))
                ELEMENT_DISPLAY_MASK |= DISPLAY_PADS | DISPLAY_TRACES | DISPLAY_POLYGONS;
            ok = draw_layer_for_job(3, layer, false, false);
            ELEMENT_DISPLAY_MASK = display_mask;
        }
        // Via layers come last, and their results do not affect the outcome.
        if (ok)
            for (int layer : via_set_.to_vector())
                draw_layer_for_job(3, layer, via_mode_ == 2, true);
    } catch (const ABORT_DRAWING&) {
        ELEMENT_DISPLAY_MASK = display_mask;
        ok = false;
    } catch (...) {
        ELEMENT_DISPLAY_MASK = display_mask;
        reset_rasters();
        throw;
    }
    return finish_drawing(ok) ? 1 : 0;
}

bool RENDER_JOB::render_layers(uint32_t mode) {
    if (!ready_ || !size_raster_to_area())
        return false;
    begin_drawing(false, for_bitmap_);
    if ((mode & 3) == 3)
        return draw_all_layers();
    prepare_rasters();
    // Mode 2 lists the layers of table 1, other modes reaching this line those of table 0.
    return draw_layers(mode & 3, layers_with_data(element_table((mode & 3) == 2 ? 1 : 0)));
}

// Draws from both tables in ascending order, each layer once: {5, 2, 5, 300} becomes {2, 5}.
bool RENDER_JOB::render_layer_list(const std::vector<int>& layers) {
    if (!ready_)
        return false;
    std::vector<int> sorted;
    for (int layer : layers)
        if (layer >= 1 && layer <= 255)
            sorted.push_back(layer);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (!size_raster_to_area())
        return false;
    begin_drawing(false, for_bitmap_);
    prepare_rasters();
    return draw_layers(3, sorted);
}

bool RENDER_JOB::render_flash(const APERTURE& aperture, const lPOINT& at) {
    if (!ready_ || !size_raster_to_area())
        return false;
    begin_drawing(false, for_bitmap_);
    prepare_rasters();
    bool ok = g_element_raster.has_buffer();
    try {
        if (ok)
            draw_flash(aperture, at);
    } catch (const ABORT_DRAWING&) {
        ok = false;
    } catch (...) {
        reset_rasters();
        throw;
    }
    return finish_drawing(ok);
}

// A negative board_layer renders by table mode and leaves the layer states alone; otherwise mode
// is not used. A board layer with nothing to draw counts as success.
bool render_job_layers(RENDER_JOB& job, int32_t board_layer, uint32_t mode) {
    if (!job.ready())
        return false;
    if (board_layer < 0)
        return job.render_layers(mode);
    // Must be taken before pick_layers_of_board_layer, whose changes to the layer states it
    // undoes.
    const LAYER_FLAGS_SNAPSHOT states;
    const int saved_board = g_op_board_layer;
    g_op_board_layer = board_layer;
    pick_layers_of_board_layer(board_layer, nullptr, false);
    const int result = job.render_board_layer();
    g_op_board_layer = saved_board;
    states.restore();
    return result != 0;
}

namespace {

// A whole number 1 to 255, else 0.
int board_layer_number(const CString& item) {
    const char* text = item.GetString();
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an old error would reject a
    // good number. "12" gives 12; "12a", "0" and "256" give 0.
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < 1 || n > 255)
        return 0;
    return static_cast<int>(n);
}

// The first h rows (row_bytes each) of the element raster, or zeros when it has none.
bool copy_plane(uint8_t*& at, uint32_t row_bytes, int32_t w, int32_t h, bool zero) {
    // The const reference selects the read-only bits() and row(); the writable ones would mark
    // every row as possibly set and make later clearing cover the whole raster.
    const MonoBitmap& image = g_element_raster;
    const size_t plane = size_t(row_bytes) * size_t(h);
    if (zero) {
        std::memset(at, 0, plane);
    } else {
        if (!image.bits() || image.width() < w || image.height() < h || image.stride() < row_bytes)
            return false;
        for (int32_t r = 0; r < h; ++r)
            std::memcpy(at + size_t(r) * row_bytes, image.row(r), row_bytes);
    }
    // Moves the caller's pointer on to the next plane, only after a successful copy.
    at += plane;
    return true;
}

} // namespace

// Writes one plane per listed board layer, then one more when flags has bit 2 set, and returns the
// bytes per row. On 0 the buffer may already hold some planes.
uint32_t render_to_buffer(int32_t cx, int32_t cy, double dpi, int32_t w, int32_t h,
                          const char* board_layers, uint32_t flags, uint8_t* out, size_t out_size) {
    if (w <= 0 || h <= 0 || !out || !(dpi > 0) || !std::isfinite(dpi))
        return 0;
    std::vector<CString> items;
    ITEM_LIST list(",");
    list.text = board_layers ? board_layers : "";
    for (CString item; !list.text.IsEmpty();)
        if (!list.take_next(item).IsEmpty())
            items.push_back(item);
    // Rows are padded to 16 bits: w = 17 gives 4 bytes.
    const uint32_t row_bytes = ((static_cast<uint32_t>(w) + 15) / 16) * 2;
    const uint64_t planes = items.size() + ((flags & 2) ? 1 : 0);
    // Dividing avoids an overflowing product: 1000 bytes at 4 per row and 100 rows hold 2 planes.
    if (uint64_t(out_size) / row_bytes / uint64_t(h) < planes)
        return 0;

    const LAYER_FLAGS_SNAPSHOT states;
    const int saved_board = g_op_board_layer;
    // Pixels per inch to mils per pixel, whatever the database's resolution.
    const double mils = 1000.0 / dpi;
    const double bw = std::round(w * mils * g_db_units_per_mil);
    const double bh = std::round(h * mils * g_db_units_per_mil);
    // An odd size puts the extra unit on the high side: bw = 101 gives hx = 51 and a span from cx
    // - 50 to cx + 51.
    const double hx = std::floor((bw + 1) / 2), hy = std::floor((bh + 1) / 2);
    const lRECT area(clamp_coordinate(cx + hx - bw), clamp_coordinate(cy + hy - bh),
                     clamp_coordinate(cx + hx), clamp_coordinate(cy + hy));
    uint32_t result = 0;
    {
        // The box is fixed to the area, so all planes line up. The inner scope ends the job, and
        // restores the view, before the layer states are put back.
        RENDER_JOB job(false, &area, mils, false, nullptr, nullptr, 0, true);
        if (job.ready()) {
            result = row_bytes;
            uint8_t* at = out;
            for (const CString& item : items) {
                const int n = board_layer_number(item);
                if (n == 0) {
                    result = 0;
                    break;
                }
                g_op_board_layer = n;
                pick_layers_of_board_layer(n, nullptr, false);
                const int rendered = job.render_board_layer();
                // An empty board layer still takes a zeroed plane, so later planes keep their
                // positions.
                if (rendered == 0 || !copy_plane(at, row_bytes, w, h, rendered < 0)) {
                    result = 0;
                    break;
                }
            }
            if (result != 0 && (flags & 2) &&
                (!job.render_layers(2) || !copy_plane(at, row_bytes, w, h, false)))
                result = 0;
        }
    }
    g_op_board_layer = saved_board;
    states.restore();
    return result;
}
