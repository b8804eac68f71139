#pragma once
// A render job: the element layers of a chosen area drawn as one one-bit image at a chosen pixel
// size, exactly as the view draws them but without colours and without touching the screen.
// The job saves the view's geometry when it is made and restores it when it goes; in between
// the window, scale and element raster (g_element_raster) describe the image. One job at a time
// (g_render_job), on the user-interface thread.
//
// Layers are combined as the view combines them: within a layer the polarity parts are applied
// in order (paint adds, scratch takes away what the layer holds so far); consecutive layers of
// one board layer (descriptor board number) are combined into one board image, in which a
// negative layer is inverted and a scratch layer takes away what the board holds; the finished
// boards are added together.

#include "geometry/geometry_types.h"
#include "view/RenderState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MonoBitmap;

using RenderLayerFilter = bool (*)(int layer);

class RENDER_JOB {
public:
    // area: the database box to render, with a width and a height (null: the extent of the
    // layers the filter accepts in tables 0 and 1, made at least one pixel wide and high).
    // pixel_size: database units per pixel. grow: four pixels more on every side. clip: when not
    // null the area is cut to it. megabytes: a limit for the image (0: none; a larger image is
    // shrunk keeping its aspect, and the pixel size grows to match).
    RENDER_JOB(const lRECT* area, double pixel_size, bool grow, const lRECT* clip,
               RenderLayerFilter filter, uint32_t megabytes);
    ~RENDER_JOB();
    RENDER_JOB(const RENDER_JOB&) = delete;
    RENDER_JOB& operator=(const RENDER_JOB&) = delete;

    bool ready() const { return ready_; }
    const lRECT& area() const { return area_; }
    // The pixel size in use (larger than asked when the image was shrunk to its limit).
    double pixel_size() const { return 1.0 / g_view_scale.sx; }

    // Renders the layers (each 1 to 255, with elements in tables 0 and 1) into the element
    // raster; false when the job is not ready or the image could not be allocated.
    bool render_layers(const std::vector<int>& layers);
    // The layers 1 .. 255 that hold data and that the filter accepts, ascending.
    std::vector<int> chosen_layers() const;
    // The image: the element raster.
    MonoBitmap& raster();

private:
    VIEW_STATE saved_view_;
    RenderLayerFilter filter_;
    lRECT area_;
    bool ready_ = false;
};

extern RENDER_JOB* g_render_job;

// Every layer 1 .. 255 with at least one sublayer in tables 0 and 1.
bool render_any_layer_with_data(int layer);
// Extent of the layers in tables 0 and 1 (the empty box when they hold nothing).
lRECT layers_extent(const std::vector<int>& layers);

// Renders the layers over a w x h pixel image centred on (cx, cy) (database units) at pixel_size
// database units per pixel, and copies its rows, each (w rounded up to 16 pixels) / 8 bytes,
// into out, which holds out_size bytes. Returns the row bytes, 0 on failure: no image, or a
// buffer too small for h rows (nothing is written past out_size).
uint32_t render_to_buffer(int32_t cx, int32_t cy, double pixel_size, int32_t w, int32_t h,
                          const std::vector<int>& layers, uint8_t* out, size_t out_size);
