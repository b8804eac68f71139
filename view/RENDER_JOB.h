#pragma once
// A render job: element layers of a chosen area drawn as one one-bit image at a chosen pixel
// size, through the view's layer pipeline but without colours and without touching the screen.
// The job saves the view's geometry when it is made and restores it when it goes; in between
// the window, scale and element raster (g_element_raster) describe the image. One job at a time
// (g_render_job), on the user-interface thread.
//
// Pixel sizes are in mils (g_db_units_per_mil database units per mil, so the size means the
// same in an English and a metric database). Layers combine as in the view: the polarity parts
// of a layer in order, the layers of one board layer by their negative and scratch settings,
// and the finished board layers added together.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"
#include "view/RenderState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MonoBitmap;
struct APERTURE;
struct ELEMENT_TABLE;

using RenderLayerFilter = bool (*)(int layer);

class RENDER_JOB {
public:
    // use_own_box: every board layer rendered by render_board_layer gets the extent of its own
    // layers as its area. area: the database box (null: the extent of the layers of the current
    // board layer that the filter accepts). pixel_size: mils per pixel. grow: four pixels more
    // on every side. clip: when not null the area is cut to it. filter: the candidate layers
    // (null: every layer). megabytes: a limit for the image (0: none; a larger image is shrunk
    // keeping its aspect and the pixel size grows to match). for_bitmap: drawn as for a bitmap
    // file (outline display options ignored). Not ready when the area is invalid or empty, or
    // the scale is unusable.
    RENDER_JOB(bool use_own_box, const lRECT* area, double pixel_size, bool grow, const lRECT* clip,
               RenderLayerFilter filter, uint32_t megabytes, bool for_bitmap);
    // The raster form: a w x h image at pixel_size mils per pixel; the caller places the view
    // centre (g_view_centre), and rendering keeps that size and place. Ready unless w or h is
    // below 1 or the pixel size is not positive.
    RENDER_JOB(int32_t w, int32_t h, double pixel_size);
    ~RENDER_JOB();
    RENDER_JOB(const RENDER_JOB&) = delete;
    RENDER_JOB& operator=(const RENDER_JOB&) = delete;

    bool ready() const { return ready_; }
    // The area rendered (the own box when the job uses its own box).
    const lRECT& area() const { return *area_; }
    const lRECT& own_box() const { return own_box_; }
    // Mils per pixel in use (larger than asked when the image was shrunk to its limit).
    double pixel_size() const;
    // The image: the element raster.
    MonoBitmap& raster();

    // The raster form: places the view so that the image's lower-left corner lies at the
    // database point (pixels as the area form would lay them over that box).
    void place_lower_left(const lPOINT& corner);
    // The area form: the rows laid from the area's lower-left corner (as the raster form placed
    // there lays them) instead of from its top; the area's height rounded to whole pixels then
    // moves the top row, not every row.
    void lay_rows_from_lower_left() { from_lower_left_ = true; }

    // The layers of the current board layer (g_op_board_layer) that the filter accepts, that
    // are active and hold data; false when there is none.
    bool choose_layers();
    // The own box from the chosen layers; false when it is empty.
    bool compute_own_box();
    // A negative layer marks the job; a scratch layer adds nothing; others add their extent in
    // tables 0 and 1. Layer 0 is ignored.
    void include_layer(int layer);
    // The area cut to the clip box (false when nothing is left) and grown by four pixels.
    bool apply_frame_and_grow();
    // Whether a chosen layer is negative (also kept as has_negative).
    bool any_negative();
    bool has_negative() const { return has_negative_; }
    const LAYER_CHOOSER_BASE& layer_set() const { return layer_set_; }
    const LAYER_CHOOSER_BASE& via_set() const { return via_set_; }

    // 0 no via layers; 1 the via layers spanning the board layer drawn as paint into it; 2 as
    // scratch (holes).
    void set_via_mode(int mode) { via_mode_ = mode; }
    // Negative and scratch layers are drawn with pads, traces and polygons shown whatever the
    // display settings.
    void set_full_mask_for_negative(bool on) { full_mask_for_negative_ = on; }

    // The current board layer into the image: -1 nothing to render (no layer, or an empty own
    // box), 0 failure (a first layer that is scratch is reported as error 111 or 112), 1 done.
    int render_board_layer();
    // Mode & 3: 3 the whole view pipeline with both tables; 1 the unselected, 2 the selected
    // elements of every layer that holds some. False when not ready or the drawing failed.
    bool render_layers(uint32_t mode);
    // The given layers (1 to 255, ascending), tables 0 and 1.
    bool render_layer_list(const std::vector<int>& layers);
    // One flash of the aperture at a database point, alone in the image.
    bool render_flash(const APERTURE& aperture, const lPOINT& at);

    static bool is_valid_box(const lRECT& box);

private:
    bool size_raster_to_area();
    bool draw_layers(uint32_t table_mask, const std::vector<int>& layers);

    VIEW_STATE saved_view_;
    RenderLayerFilter filter_;
    lRECT clip_box_;
    bool has_clip_ = false;
    lRECT given_area_;
    lRECT* area_ = &given_area_; // the given area, or own_box_
    lRECT own_box_;
    LAYER_CHOOSER_BASE layer_set_;
    LAYER_CHOOSER_BASE via_set_;
    int32_t via_mode_ = 0;
    double pixel_size_ = 0;
    bool grow_ = false;
    bool use_own_box_ = false;
    bool has_negative_ = false;
    bool full_mask_for_negative_ = false;
    bool for_bitmap_ = false;
    bool from_lower_left_ = false;
    bool raster_form_ = false;
    bool ready_ = false;
};

extern RENDER_JOB* g_render_job;

// Every layer 1 .. 255 with at least one sublayer in tables 0 and 1.
bool render_any_layer_with_data(int layer);
// Extent of the layers in tables 0 and 1 (the empty box when they hold nothing).
lRECT layers_extent(const std::vector<int>& layers);
// The layers 1 .. highest of the table that have at least one sublayer, ascending.
std::vector<int> layers_with_data(const ELEMENT_TABLE& table);

// For board_layer >= 0: with the layer states saved and restored, that board layer is made
// current with only its layers active and rendered (false when render_board_layer fails);
// for board_layer < 0: render_layers(mode). False when the job is not ready.
bool render_job_layers(RENDER_JOB& job, int32_t board_layer, uint32_t mode);

// Renders a w x h pixel image centred on (cx, cy) (database units) at dpi pixels per inch,
// one plane per board layer of the list (numbers separated by commas, each 1 to 255) and, with
// flags bit 1, one further plane of the selected elements, and copies the planes one after
// another into out, each row (w rounded up to 16 pixels) / 8 bytes, the top row first. out
// holds out_size bytes. A board layer with nothing to render gives an all-zero plane. Returns
// the row bytes, 0 on failure: a bad number, a failed drawing, or a buffer too small for every
// plane (nothing is written past out_size; planes before the failure may have been written).
uint32_t render_to_buffer(int32_t cx, int32_t cy, double dpi, int32_t w, int32_t h,
                          const char* board_layers, uint32_t flags, uint8_t* out, size_t out_size);
