#pragma once
// The view's drawing of the layers onto a colour frame. Every element is scan-converted into the
// element raster (g_element_raster); the parts of one layer meet in the layer accumulator by
// their polarity (odd parts paint, even ones take away), the layers of one board layer meet in
// the board accumulator (negative layers inverted, scratch layers taking away), and each
// finished mask goes onto the frame once, in the layer's colour, by OR (or XOR when the user
// combines colours that way, g_blit_rop). Colours are RGB words 0x00BBGGRR; because masks mix by
// OR, the contrast and inversion rules below are bit operations.
//
// Passes: the unselected elements (table 0) in their layer colours, optionally the scratch parts
// again in a contrasting colour, then the selected elements (table 1) in the selection colour,
// where polarity is ignored and the transfer is always OR. With drill layers drawn as scratch,
// plated/unplated drill and rout layers are not drawn themselves; their first part punches holes
// in every other drawn layer.
//
// Everything runs on the user-interface thread against the process-wide drawing state.
// A drawing is abandoned by throwing ABORT_DRAWING from inside it (the abort check hook, or
// raise_abort_drawing); draw_all_layers and flush_board catch it and report false.

#include "foundation/geometry_types.h"

#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

class MonoBitmap;
class RgbFrame;
struct SUBLAYER;
struct LAYER_DATA;

struct ABORT_DRAWING {};

// Render flags beside k_render_drawing and k_render_selected_pass (view/RenderState.h).
constexpr uint32_t k_render_colour_check = 0x02;
constexpr uint32_t k_render_polarity_check = 0x04;
constexpr uint32_t k_render_layer_start = 0x08;
constexpr uint32_t k_render_scratch_contrast = 0x10;

// Colours of the layer being drawn: [0] for flashes, [1] for every other kind.
extern std::pair<uint32_t, uint32_t> g_colour_pair;
// Per layer: 0 keeps the colours of the layer drawn before it, 1 its own, 2 its own with pad
// contrast. Filled by begin_view_colours.
extern uint8_t g_layer_colour_mode[256];
// The colour last given to the frame; the palette's background entry when none yet.
extern uint32_t g_brush_colour;
extern int32_t g_board_layer;
extern std::bitset<256> g_coloured_boards;
// Layers drawn as scratch over every other layer (ascending); filled during a drawing only.
extern std::vector<int> g_drill_scratch_set;
extern uint8_t g_force_scratch;

// Settings read by the drawing (kept by the settings store).
extern bool g_drill_as_scratch;
// 0 selected in white, 1 selected in a contrasting colour, 2 unselected dimmed (stippled),
// 3 unselected in gray.
extern uint8_t g_selected_display;
extern uint32_t g_unselected_gray;
extern bool g_contrast_as_intensity;
extern bool g_intensity_contrast_rgb;
// The dimming stipple, eight rows, bit 7 the leftmost pixel; row y uses entry y & 7.
extern const uint8_t k_view_stipple[8];

// Called on every fourth element while drawing on screen; returns true to abandon the drawing
// (the view checks its key and wheel queue here). Null: never.
using DrawingAbortCheck = bool (*)();
extern DrawingAbortCheck g_drawing_abort_check;

// The screenful probe of the paging (view/screen_paging.h): while active, the first board layer
// with a set pixel that would be transferred to the screen sets reached_screen and abandons the
// drawing instead; boards without set pixels are dropped.
struct SCREENFUL_PROBE {
    bool active = false;
    bool reached_screen = false;
};
extern SCREENFUL_PROBE g_screenful_probe;

// Layer accumulator and board accumulator (the element raster is g_element_raster).
extern MonoBitmap g_layer_accumulator;
extern MonoBitmap g_board_accumulator;

// The on-screen drawing onto g_draw_callbacks.dc with the current window, scale and centre:
// begin_drawing(on screen), draw_all_layers. False when nothing active was met, a transfer
// failed or the drawing was abandoned.
bool draw_view();
// The entry point of a view that shows the result as an image: renders the visible layers of the
// job over the database box `window` into frame (its size is the picture's size; the box is
// fitted into it keeping the aspect, centred). The frame is first filled with the palette's
// background colour. The view state (window, scale, centre) is left describing the picture.
// Returns what draw_view returns.
bool draw_view(RgbFrame& frame, const lRECT& window);

bool draw_all_layers();
void draw_layer(int table, int layer);
// Pads (kind 0) are drawn first in colour 0 of g_colour_pair, then the other kinds in colour 1.
void draw_sublayer(SUBLAYER& sublayer);
// One layer for a render job: the sublayers of tables 0 (mask bit 0) and 1 (bit 1); with
// mark_scratch the layer counts as a scratch layer, with keep_board it joins the board layer
// being accumulated. A negative layer that drew nothing still fills its board. Returns true.
bool draw_layer_for_job(uint32_t table_mask, int layer, bool mark_scratch, bool keep_board);
// The gate every element drawer passes before it writes; may throw ABORT_DRAWING.
void begin_element(int colour_index);
void flush_layer();
// The combination behind flush_layer, on any three rasters of one geometry: the layer raster
// absorbs the element raster, then the board raster absorbs the layer raster (a negative layer
// is inverted first, or hands its bits over to an empty board). selected: the selected pass
// (everything paints, nothing is inverted); scratch_contrast: only clear content counts.
void combine_layer(MonoBitmap& element, MonoBitmap& layer, MonoBitmap& board, bool selected,
                   bool scratch_contrast);
// False when the transfer failed or the drawing was abandoned.
bool flush_board();
void reset_rasters();
void prepare_rasters();
bool finish_drawing(bool ok);
[[noreturn]] void raise_abort_drawing();

// Fills g_layer_colour_mode for an on-screen drawing (all 0 otherwise).
void begin_view_colours(bool on_screen);
void set_layer_colours(int layer);
std::pair<uint32_t, uint32_t> unselected_colours(int layer, bool pad_contrast);
uint32_t selected_colour(int layer);
uint32_t contrast_colour(int layer);
uint32_t base_colour(int layer);
void fill_selected_negative_layer(int layer);
// The table's layer data has a part and the layer is active.
bool layer_shown_in_table(int table, int layer);

// Paints the pending elements (tables 2 and 3) over the current picture in the appearance they
// will have once committed: with select, table 2 becomes selected and table 3 unselected;
// without, the reverse. Because colours mix by OR this is only done when the new colours cover
// the old ones (elements leaving the selection never are); otherwise g_view_dirty is set and
// nothing (or only part) is painted, and the next full drawing puts the picture right. True when it
// drew or decided not to draw; false when the drawing failed.
bool redraw_pending(bool select);
void draw_pending_layer(bool select, int table, int layer);
