#include "view/RENDER_JOB.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "foundation/exceptions.h"
#include "view/DrawStyles.h"
#include "view/ElementDrawing.h"
#include "view/LayerPipeline.h"
#include "view/MonoBitmap.h"

#include <cmath>
#include <cstring>

RENDER_JOB* g_render_job = nullptr;

namespace {

bool draw_leaf(REGION* region, void*) {
    draw_region_elements(*region, {CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y});
    return true;
}

void size_like(MonoBitmap& raster, const MonoBitmap& model) {
    raster.set_size(model.width(), model.height());
    raster.clear();
}

} // namespace

bool render_any_layer_with_data(int layer) {
    return layer >= 1 && layer <= 255 &&
           (element_table(0).layers[layer].has_data() || element_table(1).layers[layer].has_data());
}

lRECT layers_extent(const std::vector<int>& layers) {
    lRECT box;
    for (int layer : layers)
        for (int t = 0; t < 2; ++t)
            if (layer >= 1 && layer <= 255)
                box.include(element_table(t).layers[layer].extent(true, false, true));
    return box;
}

RENDER_JOB::RENDER_JOB(const lRECT* area, double pixel_size, bool grow, const lRECT* clip,
                       RenderLayerFilter filter, uint32_t megabytes)
    : saved_view_(save_view_state()), filter_(filter ? filter : render_any_layer_with_data) {
    g_render_job = this;
    area_ = area ? *area : layers_extent(chosen_layers());
    if (area_.is_inverted() || !(pixel_size > 0) || !std::isfinite(pixel_size))
        return;
    if (area && (area_.xmin >= area_.xmax || area_.ymin >= area_.ymax))
        return;
    if (clip) {
        area_ = lRECT(std::max(area_.xmin, clip->xmin), std::max(area_.ymin, clip->ymin),
                      std::min(area_.xmax, clip->xmax), std::min(area_.ymax, clip->ymax));
        if (area_.is_inverted())
            return;
    }
    if (grow) {
        const double g = std::round(4 * pixel_size);
        area_ = lRECT(static_cast<int32_t>(std::max(area_.xmin - g, -1e9)),
                      static_cast<int32_t>(std::max(area_.ymin - g, -1e9)),
                      static_cast<int32_t>(std::min(area_.xmax + g, 1e9)),
                      static_cast<int32_t>(std::min(area_.ymax + g, 1e9)));
    }
    // An extent thinner than a pixel (a single pad, a straight line) still gives one row or
    // column.
    const int32_t min_side = static_cast<int32_t>(std::min(std::ceil(pixel_size), 1e9));
    if (area_.width() < min_side) {
        area_.xmin -= (min_side - area_.width()) / 2;
        area_.xmax = area_.xmin + min_side;
    }
    if (area_.height() < min_side) {
        area_.ymin -= (min_side - area_.height()) / 2;
        area_.ymax = area_.ymin + min_side;
    }
    if (area_.xmin >= area_.xmax || area_.ymin >= area_.ymax)
        return;
    const double scale = 1.0 / pixel_size;
    setup_scale_for_box(g_element_raster, area_, scale, scale, megabytes);
    // Pixel (i, j) covers [x1 + i p, x1 + (i + 1) p] by [y2 - (j + 1) p, y2 - j p], p the pixel
    // size: the image's first and last rows and columns lie wholly inside the area.
    const double p = 1.0 / g_view_scale.sx;
    g_view_centre = {static_cast<int32_t>(std::round(area_.xmin + (0.5 + g_window_centre.cx) * p)),
                     static_cast<int32_t>(std::round(area_.ymax - (0.5 + g_window_centre.cy) * p))};
    update_view_box();
    set_draw_style(g_draw_callbacks, 0);
    ready_ = g_element_raster.width() > 0 && g_element_raster.height() > 0;
}

RENDER_JOB::~RENDER_JOB() {
    g_element_raster.release();
    g_render_job = nullptr;
    apply_view_state(saved_view_);
}

MonoBitmap& RENDER_JOB::raster() {
    return g_element_raster;
}

std::vector<int> RENDER_JOB::chosen_layers() const {
    std::vector<int> out;
    for (int layer = 1; layer <= 255; ++layer)
        if (render_any_layer_with_data(layer) && filter_(layer))
            out.push_back(layer);
    return out;
}

namespace {

// The layer and board accumulators of one rendering. The sublayers of a layer are combined in
// the layer accumulator; the layers of one board layer (consecutive layers with the same board
// number) in the board accumulator, where a negative layer is inverted and a scratch layer takes
// away what the board holds; each finished board is added to the image.
struct Accumulation {
    MonoBitmap& element;
    MonoBitmap layer, board, total;
    int board_number = -1;

    explicit Accumulation(MonoBitmap& e) : element(e) {
        for (MonoBitmap* r : {&layer, &board, &total})
            size_like(*r, element);
    }
    bool allocated() const { return layer.bits() && board.bits() && total.bits(); }

    void flush_layer() { combine_layer(element, layer, board, false, false); }

    void flush_board() {
        flush_layer();
        board.invert_if_negative();
        if (board.dirty)
            board.or_into(total);
        board.clear();
        board.dirty = false;
        board.negative = false;
        board_number = -1;
    }

    void start_layer(int number) {
        const int b = layer_desc(number).bnum;
        const unsigned state = layer_state_bits(number);
        const bool negative = state & LAYER_NEGATIVE, scratch = state & LAYER_SCRATCH;
        if (board_number >= 0 && b != board_number)
            flush_board();
        else if (board_number >= 0)
            flush_layer();
        if (board_number < 0) {
            board.dirty = false;
            board.negative = negative;
            board.scratch = scratch;
        }
        layer.negative = negative;
        layer.scratch = scratch;
        layer.dirty = false;
        board_number = b;
    }

    void draw_sublayer(SUBLAYER& sublayer) {
        // The polarity of the part itself; the layer's scratch state acts on the board.
        const bool scratch = (sublayer.number & 1) == 0;
        walk_regions(&sublayer, false, true, SR_EXPAND, draw_leaf, nullptr);
        element.invalidate_used_rows();
        element.dirty = true;
        element.scratch = scratch;
        layer.absorb(element, false, false);
    }
};

} // namespace

bool RENDER_JOB::render_layers(const std::vector<int>& layers) {
    if (!ready_)
        return false;
    MonoBitmap& element = g_element_raster;
    element.clear();
    if (!element.bits())
        return false;
    element.dirty = false;
    element.scratch = false;
    Accumulation acc(element);
    if (!acc.allocated())
        return false;
    begin_drawing(false, true);
    set_draw_style(g_draw_callbacks, 0);
    for (int number : layers) {
        if (number < 1 || number > 255)
            continue;
        acc.start_layer(number);
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = element_table(t).layers[number].head; s; s = s->next)
                acc.draw_sublayer(*s);
    }
    acc.flush_board();
    element.swap_buffers(acc.total);
    element.dirty = false;
    element.scratch = false;
    element.invalidate_used_rows();
    return true;
}

uint32_t render_to_buffer(int32_t cx, int32_t cy, double pixel_size, int32_t w, int32_t h,
                          const std::vector<int>& layers, uint8_t* out, size_t out_size) {
    if (w <= 0 || h <= 0 || !out || !(pixel_size > 0))
        return 0;
    const uint32_t row_bytes = ((static_cast<uint32_t>(w) + 15) / 16) * 2;
    if (out_size / row_bytes < static_cast<size_t>(h))
        return 0;
    const double bw = std::round(w * pixel_size), bh = std::round(h * pixel_size);
    const double hx = std::floor((bw + 1) / 2), hy = std::floor((bh + 1) / 2);
    const lRECT area(static_cast<int32_t>(cx + hx - bw), static_cast<int32_t>(cy + hy - bh),
                     static_cast<int32_t>(cx + hx), static_cast<int32_t>(cy + hy));
    RENDER_JOB job(&area, pixel_size, false, nullptr, nullptr, 0);
    if (!job.ready() || !job.render_layers(layers))
        return 0;
    MonoBitmap& image = job.raster();
    if (image.width() < w || image.height() < h || image.stride() < row_bytes)
        return 0;
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(out + static_cast<size_t>(r) * row_bytes, image.row(r), row_bytes);
    return row_bytes;
}
