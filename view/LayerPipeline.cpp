/*
 * Draws the database layers into one-bit rasters and paints each finished board in its colour to
 * the frame, or gathers the boards in one raster when there is no screen. Elements land in
 * g_element_raster, move to g_layer_accumulator when polarity or layer changes, and from there to
 * g_board_accumulator, which flush_board sends out. draw_layer and draw_sublayer raise flags in
 * g_render_flags, and begin_element acts on them when an element really comes. A drawing starts
 * with prepare_rasters and ends with finish_drawing or reset_rasters; begin_view_colours must run
 * earlier, since set_layer_colours reads its table. An abort travels as ABORT_DRAWING.
 */
#include "view/LayerPipeline.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "database/layer_palette.h"
#include "database/layer_types.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "view/DrawStyles.h"
#include "view/ElementDrawing.h"
#include "view/MonoBitmap.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"
#include "view/region_list_drawing.h"

#include <algorithm>
#include <cmath>
#include <optional>

// The first colour is for pads, the second for every other kind; begin_element picks one by its
// colour_index.
std::pair<uint32_t, uint32_t> g_colour_pair;
// Per layer: 0 keeps the colour pair already set, so the layer joins its board's colour; 1 gives
// pads and the rest one colour; 2 gives pads a contrast colour.
uint8_t g_layer_colour_mode[256];
// The colour the rasters now gather for. While it equals the background entry no colour has been
// chosen yet, so the first change of colour has nothing to flush.
uint32_t g_brush_colour = 0;
// The board number whose content is being gathered, or -1 when no board is open.
int32_t g_board_layer = -1;
// Boards that have had their colour chosen. A mode 0 layer on such a board does not change the
// brush colour, which would flush the board too early.
std::bitset<256> g_coloured_boards;
// Must stay in ascending order, because in_drill_scratch_set searches it by halving.
std::vector<int> g_drill_scratch_set;
// While set, begin_element treats every sublayer as scratch, whatever its number; draw_layer sets
// it around the drill layers.
uint8_t g_force_scratch = 0;

bool g_drill_as_scratch = false;
uint8_t g_selected_display = 0;
uint32_t g_unselected_gray = 0x808080;
bool g_contrast_as_intensity = false;
bool g_intensity_contrast_rgb = false;
const uint8_t k_view_stipple[8] = {0x49, 0x25, 0x92, 0x4A, 0x29, 0x94, 0x52, 0xA4};
DrawingAbortCheck g_drawing_abort_check = nullptr;

SCREENFUL_PROBE g_screenful_probe;
MonoBitmap g_layer_accumulator;
MonoBitmap g_board_accumulator;

namespace {

// Set by draw_sublayer before its walks; begin_element takes the layer, and through it the board
// and the polarity, from here.
SUBLAYER* g_current_sublayer = nullptr;
unsigned g_element_counter = 0;

bool selected_pass() {
    return g_render_flags & k_render_selected_pass;
}
bool scratch_pass() {
    return g_render_flags & k_render_scratch_contrast;
}
bool on_screen() {
    return g_draw_callbacks.on_screen && g_draw_callbacks.dc;
}
uint32_t background_entry() {
    return g_layer_palette[0];
}

// Yields 0 when no sublayer is set, so that the lookups by layer still get an index.
int current_layer() {
    return g_current_sublayer ? EL_PLACE::of_sublayer(g_current_sublayer).layer : 0;
}

// The item drawers of the filled pass: the pad pass draws the pad groups, the other pass the
// groups of every other kind, each in its colour of g_colour_pair. A group starts its element
// (colour, layer and polarity checks) before its first item is drawn.
bool g_group_begun = false;
// Looked up once per group in draw_current_item and reused for the group's other items.
const APERTURE* g_group_aperture = nullptr;

void draw_current_item() {
    const REGION& region = *g_walk_cursor.region;
    if (!g_group_begun) {
        begin_element(region.kind == KIND_PAD ? 0 : 1);
        g_group_aperture = aperture_of_slot(region.slot);
        g_group_begun = true;
    }
    draw_region_item(region, g_group_aperture, g_walk_cursor.item,
                     {CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y});
}

// Asking for a drawer also resets g_group_begun, so the next item drawn begins a new element. A
// null result means that this pass skips the kind.
ITEM_DRAWER pad_pass_drawer(int kind) {
    g_group_begun = false;
    return kind == KIND_PAD && kind_is_displayed(kind) ? draw_current_item : nullptr;
}

ITEM_DRAWER other_pass_drawer(int kind) {
    g_group_begun = false;
    return kind != KIND_PAD && kind_is_displayed(kind) ? draw_current_item : nullptr;
}

// Off screen, each finished board layer is added here, so that the layers of the next board
// layer start from an empty element raster (a negative layer inverts only its own board).
MonoBitmap g_offscreen_total;

// Moves a finished board into g_offscreen_total and leaves the element raster empty and not dirty,
// either by giving its buffer away or by clearing it after the OR.
void keep_offscreen_board(MonoBitmap& element) {
    if (!g_offscreen_total.has_buffer()) {
        // The first board: its buffer becomes the total (no second raster of this size).
        g_offscreen_total.set_size(element.width(), element.height());
        element.hand_over(g_offscreen_total);
        if (g_offscreen_total.has_buffer()) {
            g_offscreen_total.dirty = true;
            return;
        }
        // The element raster had no buffer to give, so the total gets an empty one of its own.
        g_offscreen_total.clear();
    }
    if (g_offscreen_total.has_buffer() && element.has_buffer()) {
        element.or_into(g_offscreen_total);
        g_offscreen_total.dirty = true;
    }
    element.clear();
    element.dirty = false;
}

// Both polarity flags come from the layer's state. Dirty is reset too, so content still waiting in
// the raster must have been flushed before this call.
void set_accumulator_flags(MonoBitmap& raster, int layer) {
    const unsigned state = layer_state_bits(layer);
    raster.dirty = false;
    raster.negative = state & LAYER_NEGATIVE;
    raster.scratch = state & LAYER_SCRATCH;
}

// White would invert to 0, which shows nothing when painted by OR, so a dark grey stands in:
// 0xFF0000 gives 0x00FFFF, while 0xFFFFFF gives 0x3F3F3F.
uint32_t inverted_or_dark(uint32_t colour) {
    const uint32_t c = colour ^ 0xFFFFFF;
    return c ? c : 0x3F3F3F;
}

bool is_scratch_drill_type(int type) {
    return type == k_lt_pth || type == k_lt_nth || type == k_lt_rou || type == k_lt_rpe ||
           type == k_lt_rne;
}

bool in_drill_scratch_set(int layer) {
    return std::binary_search(g_drill_scratch_set.begin(), g_drill_scratch_set.end(), layer);
}

} // namespace

void raise_abort_drawing() {
    throw ABORT_DRAWING{};
}

// The range test comes first because it guards the index into the layers array.
bool layer_shown_in_table(int table, int layer) {
    return layer >= 1 && layer <= 255 && element_table(table).layers[layer].has_data() &&
           (layer_state_bits(layer) & LAYER_VISIBLE);
}

uint32_t base_colour(int layer) {
    return g_selected_display == 3 ? g_unselected_gray : layer_color(layer);
}

// With palette colours the partner differs in bit 3: colour 2 gives 10 and 10 gives 2. Colour 8
// would give entry 0, the background, so entry 7 is used instead. With RGB contrast the top bit of
// each channel flips, and 0x808080, which would become 0, turns into 0x3F3F3F.
uint32_t contrast_colour(int layer) {
    if (!g_intensity_contrast_rgb) {
        const int c = layer_desc(layer).colour & 15;
        const int partner = c ^ 8;
        return g_layer_palette[partner == 0 ? 7 : partner];
    }
    const uint32_t c = layer_color(layer) ^ 0x808080;
    return c ? c : 0x3F3F3F;
}

// Display 0 shows the selection in white and 1 in the contrast colour. Otherwise it keeps the
// layer's colour, and the unselected elements differ instead: flush_board stipples them for 2, and
// base_colour makes them grey for 3.
uint32_t selected_colour(int layer) {
    switch (g_selected_display) {
    case 0:
        return 0xFFFFFF;
    case 1:
        return contrast_colour(layer);
    default:
        return layer_color(layer);
    }
}

// Returns the pad colour first and the colour of the other kinds second. They differ only with pad
// contrast, and not on negative layers or in display 3, where the unselected picture is one grey.
std::pair<uint32_t, uint32_t> unselected_colours(int layer, bool pad_contrast) {
    const uint32_t base = g_selected_display == 3 ? g_unselected_gray : layer_color(layer);
    std::pair<uint32_t, uint32_t> colours{base, base};
    if (pad_contrast && g_selected_display != 3 && !(layer_state_bits(layer) & LAYER_NEGATIVE))
        colours.first =
            g_contrast_as_intensity ? contrast_colour(layer) : inverted_or_dark(base_colour(layer));
    return colours;
}

void set_layer_colours(int layer) {
    // Mode 0 leaves g_colour_pair as the layer drawn before set it, which is how a scratch layer
    // shares the colour of the layers it cuts.
    const uint8_t mode = g_layer_colour_mode[layer & 255];
    if (mode != 0)
        g_colour_pair = unselected_colours(layer, mode == 2);
}

// Off screen every mode is 0, so the pair stays at the zeros of prepare_rasters. On screen, boards
// with a scratch layer are then singled out: a change of colour flushes the board, and a scratch
// layer can only clear what is still gathered.
void begin_view_colours(bool screen) {
    const uint8_t start = !screen                                            ? 0
                          : (g_draw_callbacks.options & k_draw_pad_contrast) ? uint8_t(2)
                                                                             : uint8_t(1);
    std::fill(std::begin(g_layer_colour_mode), std::end(g_layer_colour_mode), start);
    if (!screen)
        return;
    const auto has_data_0_or_2 = [](int layer) {
        return element_table(0).layers[layer].has_data() ||
               element_table(2).layers[layer].has_data();
    };
    int remembered = -1;
    const int top = std::max(element_table(0).highest_layer, element_table(2).highest_layer);
    // The walk goes down while drawing goes up, so the lowest joined layer sets the colour. With
    // layers 1 to 3 on one board and 3 scratch, 3 gets mode 0, 2 gets 0 because 1 lies below it,
    // and 1 gets 1.
    for (int layer = std::min(top, 255); layer >= 1; --layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        const int board = layer_desc(layer).bnum;
        if (layer_state_bits(layer) & LAYER_SCRATCH) {
            g_layer_colour_mode[layer] = 0;
            remembered = board;
        } else if (remembered >= 0) {
            if (board == remembered) {
                const int below = layer - 1;
                const bool joins = below >= 1 && layer_desc(below).bnum == board &&
                                   (layer_state_bits(below) & LAYER_VISIBLE) &&
                                   has_data_0_or_2(below);
                // Mode 1 also replaces a starting 2: pads in a second colour would flush the board
                // between pads and traces, before the scratch layer comes.
                g_layer_colour_mode[layer] = joins ? 0 : 1;
            } else {
                remembered = -1;
            }
        }
    }
}

// Ends a drawing on success and failure alike: it frees the helper rasters, clears the render
// flags and forgets the sublayer. Whatever g_offscreen_total holds is lost, so finish_drawing
// takes it out first.
void reset_rasters() {
    g_layer_accumulator.release();
    g_board_accumulator.release();
    g_offscreen_total.release();
    // A drawing may end with the element raster's buffer handed on (nothing reached the
    // board): it gets a cleared one back, as every drawing leaves it.
    if (g_element_raster.lazy_buffer && !g_element_raster.has_buffer() &&
        g_element_raster.rows() > 0)
        g_element_raster.clear();
    g_element_raster.lazy_buffer = false;
    for (MonoBitmap* r : {&g_layer_accumulator, &g_board_accumulator}) {
        r->lazy_buffer = false;
        r->dirty = false;
        r->scratch = false;
        r->negative = false;
    }
    g_render_flags = 0;
    g_current_sublayer = nullptr;
}

// The element raster must already have the drawing's size, since both accumulators copy their
// width and height from it.
void prepare_rasters() {
    reset_rasters();
    // A buffer of the drawing's size is kept and cleared over the rows the last drawing left
    // set; a new one comes zeroed.
    g_element_raster.clear();
    g_element_raster.dirty = false;
    g_element_raster.scratch = false;
    // The accumulators get their buffers from the element raster as content reaches them
    // (hand-overs), and the element raster a new one only when it is drawn into again
    // (begin_element): a layer without clear parts costs one raster, not three.
    g_element_raster.lazy_buffer = true;
    for (MonoBitmap* r : {&g_layer_accumulator, &g_board_accumulator}) {
        r->set_size(g_element_raster.width(), g_element_raster.height());
        r->lazy_buffer = true;
    }
    g_render_flags = k_render_drawing;
    // Off screen set_layer_colours changes nothing, so this pair holds unless a caller sets
    // another.
    g_colour_pair = {0, 0};
}

// Adds the element raster to its layer, and the layer to its board. If the polarities differ, the
// negative side is inverted so that the two add up as positive images. Two negatives are merged as
// they are, and flush_board inverts the sum once, so a shape on either layer leaves a gap.
void combine_layer(MonoBitmap& element, MonoBitmap& layer, MonoBitmap& board, bool selected,
                   bool scratch_contrast) {
    layer.absorb(element, selected, scratch_contrast);
    if (!layer.dirty)
        return;
    if (layer.negative != board.negative) {
        if (layer.negative) {
            // The selected pass shows the selected shapes themselves, so a negative layer loses
            // its flag here without being inverted.
            if (!selected)
                layer.invert();
            layer.negative = false;
        }
        if (board.dirty && board.negative) {
            if (!selected)
                board.invert();
            board.negative = false;
        }
    }
    // Still true here only when layer and board are both negative, because the step above settles
    // the mixed case.
    const bool negative = layer.negative && !selected;
    // An empty board can simply take over the layer's buffer, which saves a merge.
    if (!board.dirty && negative)
        layer.hand_over(board);
    else
        board.absorb(layer, selected, scratch_contrast);
    if (negative)
        board.negative = true;
    layer.dirty = false;
    layer.scratch = false;
}

void flush_layer() {
    combine_layer(g_element_raster, g_layer_accumulator, g_board_accumulator, selected_pass(),
                  scratch_pass());
}

// Closes the open board: merge the last layer, invert a negative board, then pass the buffer back
// to the element raster, from which it is painted. Returns false when the drawing must stop;
// ABORT_DRAWING thrown inside ends here as false too.
bool flush_board() {
    try {
        flush_layer();
        if (!selected_pass())
            g_board_accumulator.invert_if_negative();
        g_board_accumulator.hand_over(g_element_raster);
        // Marks that no board is open, so the next layer start in begin_element sets the board
        // flags afresh instead of flushing again.
        g_board_layer = -1;
        MonoBitmap& element = g_element_raster;
        if (!element.dirty)
            return true;
        if (!on_screen()) {
            keep_offscreen_board(element);
            return true;
        }
        element.dirty = false;
        element.invalidate_used_rows();
        if (g_screenful_probe.active) {
            // Elements of groups that meet the window are begun even when none of their
            // pixels lands in it: only set pixels count.
            if (!element.any_set())
                return true;
            g_screenful_probe.reached_screen = true;
            // False ends the drawing early, although nothing failed; reached_screen lets the
            // caller tell this from an abort.
            return false;
        }
        if (!selected_pass() && (g_selected_display == 2 || scratch_pass())) {
            uint16_t rows[8];
            // Multiplying by 0x101 repeats the byte in both halves of the 16-bit row: 0x49 becomes
            // 0x4949.
            for (int i = 0; i < 8; ++i)
                rows[i] = static_cast<uint16_t>(k_view_stipple[i] * 0x101);
            element.stipple(rows);
        }
        // The selection is ORed onto the picture already in the frame, and other boards use the
        // raster operation set for the view.
        return element.transfer(*g_draw_callbacks.dc, selected_pass() ? SRCPAINT : g_blit_rop, 0,
                                0);
    } catch (const ABORT_DRAWING&) {
        return false;
    }
}

// Flushes the last board unless ok is already false. The swap has to come before reset_rasters,
// which releases the off-screen total.
bool finish_drawing(bool ok) {
    if (ok)
        ok = flush_board();
    if (ok && g_offscreen_total.dirty && g_offscreen_total.has_buffer()) {
        // The element raster ends holding every board layer drawn off screen.
        g_element_raster.swap_buffers(g_offscreen_total);
        g_element_raster.invalidate_used_rows();
        g_element_raster.dirty = true;
    }
    reset_rasters();
    return ok;
}

// Must run before an element's pixels are drawn. The order matters: the colour step may flush the
// board and set g_board_layer to -1, the layer step reads that value, and the polarity step needs
// the layer accumulator to have its flags. Each step clears its flag, so it runs once until the
// flag is raised again.
void begin_element(int colour_index) {
    // The caller's abort check is asked on every fourth element only, and only on screen.
    if ((g_element_counter++ & 3) == 0 && on_screen() && g_drawing_abort_check &&
        g_drawing_abort_check())
        raise_abort_drawing();
    const int layer = current_layer();
    const int board = layer_desc(layer).bnum;
    if (g_render_flags & k_render_colour_check) {
        g_render_flags &= ~k_render_colour_check;
        const uint32_t colour = colour_index == 0 ? g_colour_pair.first : g_colour_pair.second;
        // A colour that differs is ignored when the layer has mode 0 and its board is already
        // coloured, outside the selected pass. The layer then stays in the open board and its
        // scratch parts can still clear it.
        if (on_screen() && colour != g_brush_colour &&
            (g_layer_colour_mode[layer & 255] != 0 || selected_pass() ||
             !g_coloured_boards.test(board & 255))) {
            // The gathered pixels belong to the old colour, so they must reach the frame before
            // set_colour changes it.
            if (g_brush_colour != background_entry() && !flush_board())
                raise_abort_drawing();
            g_brush_colour = colour;
            set_colour(colour);
            g_coloured_boards.set(board & 255);
        }
    }
    if (g_render_flags & k_render_layer_start) {
        g_render_flags &= ~k_render_layer_start;
        if (g_board_layer >= 0 && board != g_board_layer) {
            // The old board's mark is dropped, so that a later layer with that number chooses its
            // colour again.
            g_coloured_boards.reset(g_board_layer & 255);
            if (!flush_board())
                raise_abort_drawing();
            set_accumulator_flags(g_board_accumulator, layer);
        } else if (g_board_layer >= 0) {
            // Same board: only the finished layer is merged, and the board stays open to be cut or
            // added to by this one.
            flush_layer();
        } else {
            set_accumulator_flags(g_board_accumulator, layer);
        }
        // Comes after the flushes, which still need the flags of the layer before.
        set_accumulator_flags(g_layer_accumulator, layer);
        g_board_layer = board;
    }
    if (g_render_flags & k_render_polarity_check) {
        g_render_flags &= ~k_render_polarity_check;
        if (!selected_pass() && g_current_sublayer) {
            // Even sublayer numbers are scratch, odd ones are dark: 1 gives false and 2 gives
            // true, while 1 with g_force_scratch gives true.
            const bool scratch = !((g_current_sublayer->number & 1) && !g_force_scratch);
            if (scratch != g_element_raster.scratch) {
                // The scratch flag holds for the whole raster, so pixels of the old polarity have
                // to be merged into the layer before it changes.
                g_layer_accumulator.absorb(g_element_raster, selected_pass(), scratch_pass());
                g_element_raster.scratch = scratch;
            }
        }
    }
    // The element raster may have handed its buffer on; the element needs one to draw into.
    if (!g_element_raster.has_buffer()) {
        g_element_raster.clear();
        if (!g_element_raster.has_buffer())
            raise_abort_drawing();
    }
    // Set before anything is drawn, so dirty means that an element was begun, not that a pixel is
    // set.
    g_element_raster.dirty = true;
}

namespace {

// The frames of the step-and-repeat copies while blocks are drawn as boxes: the box of each
// block's visible contents (grown by their apertures) at every copy whose moved box meets the
// view, from copy (nx - 1, ny - 1) down to (0, 0), its four sides as thin lines in the trace
// colour; blocks nested in a block are framed in each of its copies.
void draw_sr_boxes(LIST_HOLDER* list, int64_t ox, int64_t oy) {
    for (REGION* r = list ? list->first : nullptr; r; r = r->next) {
        SR_BLOCK* sr = r->kind == KIND_SR ? r->sr_block() : nullptr;
        if (!sr)
            continue;
        const lRECT box = region_list_extent(sr, true, true);
        // An inverted box means that the block has no visible contents, so there is nothing to
        // frame.
        if (box.is_inverted())
            continue;
        begin_element(1);
        for (int32_t i = sr->nx - 1; i >= 0; --i)
            for (int32_t j = sr->ny - 1; j >= 0; --j) {
                // Offsets are computed in 64 bits, since copies times step can leave the 32-bit
                // range: 50000 copies at a step of 100000 reach about 5,000,000,000.
                const int64_t x = ox + int64_t(i) * sr->dx, y = oy + int64_t(j) * sr->dy;
                const double x1 = double(box.xmin) + double(x), x2 = double(box.xmax) + double(x);
                const double y1 = double(box.ymin) + double(y), y2 = double(box.ymax) + double(y);
                if (x2 >= g_view_box.xmin && x1 <= g_view_box.xmax && y2 >= g_view_box.ymin &&
                    y1 <= g_view_box.ymax) {
                    dPOINT c[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
                    for (dPOINT& p : c)
                        db_to_screen_f(p);
                    for (int k = 0; k < 4; ++k)
                        draw_pixel_line(c[k], c[(k + 1) % 4]);
                }
                // Runs for every copy, also one whose own frame misses the view, and passes the
                // summed offset on, so nested frames land relative to this copy.
                draw_sr_boxes(sr, x, y);
            }
    }
}

} // namespace

// Draws one sublayer into the element raster. Both checks are only requested here, so an empty
// sublayer causes no flush and no change of polarity.
void draw_sublayer(SUBLAYER& sublayer) {
    g_render_flags |= k_render_colour_check | k_render_polarity_check;
    g_current_sublayer = &sublayer;
    // Step-and-repeat copies that land on the same pixels are drawn once.
    struct COPY_CELLS_SCOPE {
        SR_COPY_CELLS saved = g_sr_copy_cells;
        COPY_CELLS_SCOPE() {
            g_sr_copy_cells = {std::fabs(g_view_scale.sx), std::fabs(g_view_scale.sy)};
        }
        // Runs as well when ABORT_DRAWING passes through, so the former cells are back for the
        // next walk.
        ~COPY_CELLS_SCOPE() { g_sr_copy_cells = saved; }
    } cells;
    // Pads first, in the pad colour; then the colour is checked again for the other kinds.
    if (ELEMENT_DISPLAY_MASK & DISPLAY_PADS) {
        draw_region_list(&sublayer, pad_pass_drawer);
        g_render_flags |= k_render_colour_check;
    }
    if (ELEMENT_DISPLAY_MASK & (DISPLAY_PADS | DISPLAY_TRACES | DISPLAY_POLYGONS))
        draw_region_list(&sublayer, other_pass_drawer);
    // Blocks as boxes: the walk drew each block's contents once; every copy gets its frame.
    if (g_draw_callbacks.options & k_draw_sr_boxes) {
        // Thin lines straight into the element raster.
        const uint32_t style = set_draw_style(g_draw_callbacks, 0);
        draw_sr_boxes(&sublayer, 0, 0);
        set_draw_style(g_draw_callbacks, style);
    }
    // Spans were written to the raster during the walks, so its record of used rows is dropped
    // once they are done.
    g_element_raster.invalidate_used_rows();
}

void draw_layer(int table, int layer) {
    // Drill layers in the set are not drawn on their own; they only cut the other layers in the
    // loop below.
    if (in_drill_scratch_set(layer))
        return;
    LAYER_DATA& data = element_table(table).layers[layer];
    g_render_flags |= k_render_layer_start;
    for (SUBLAYER* s = data.head; s; s = s->next)
        draw_sublayer(*s);
    // The flag is still raised, so no element was begun. An empty negative layer must nevertheless
    // fill its board, so an element without pixels is begun, and the empty raster turns solid when
    // inverted.
    if ((g_render_flags & k_render_layer_start) && !selected_pass() &&
        (layer_state_bits(layer) & LAYER_NEGATIVE)) {
        g_current_sublayer = data.head;
        begin_element(1);
        g_layer_accumulator.dirty = false;
        g_layer_accumulator.negative = layer_state_bits(layer) & LAYER_NEGATIVE;
        g_layer_accumulator.scratch = layer_state_bits(layer) & LAYER_SCRATCH;
    }
    // Each drill layer's first sublayer is drawn as scratch. k_render_layer_start is not raised
    // for it, so its shapes are cut from the layer that has just begun, not put on a layer of
    // their own.
    for (int drill : g_drill_scratch_set) {
        SUBLAYER* first = element_table(0).layers[drill].head;
        if (!first)
            continue;
        g_force_scratch = 1;
        draw_sublayer(*first);
        g_force_scratch = 0;
    }
}

// Bits 0 and 1 of table_mask choose tables 0 and 1. The rasters must be prepared beforehand, and
// the caller finishes the drawing. Returns true also for a layer out of range, which draws
// nothing; an abort leaves as an exception.
bool draw_layer_for_job(uint32_t table_mask, int layer, bool mark_scratch, bool keep_board) {
    if (layer < 1 || layer > 255)
        return true;
    LYDESC& desc = layer_desc(layer);
    const uint8_t board = desc.bnum;
    if (keep_board && g_board_layer >= 0)
        desc.bnum = static_cast<uint8_t>(g_board_layer);
    // A job's via layer drawn as scratch: the layer's state carries the Scratch bit meanwhile.
    std::optional<LayerScratchMark> scratch_mark;
    if (mark_scratch)
        scratch_mark.emplace(layer);
    // The job chose the layer: it is drawn whether or not the view shows it.
    const bool drawing_hidden = g_draw_hidden_layers;
    g_draw_hidden_layers = true;
    // Called on both ways out, because the board number, the hidden-layer switch and the scratch
    // mark are shared with the rest of the program.
    const auto restore = [&] {
        g_draw_hidden_layers = drawing_hidden;
        desc.bnum = board;
        scratch_mark.reset();
    };
    try {
        g_render_flags |= k_render_layer_start;
        SUBLAYER* first = nullptr;
        for (int t = 0; t < 2; ++t) {
            if (!(table_mask & (1u << t)))
                continue;
            for (SUBLAYER* s = element_table(t).layers[layer].head; s; s = s->next) {
                // Kept for the negative case below, where a layer that began no element still
                // needs a sublayer to name it.
                first = first ? first : s;
                draw_sublayer(*s);
            }
        }
        const unsigned state = layer_state_bits(layer);
        if ((g_render_flags & k_render_layer_start) && (state & LAYER_NEGATIVE) && first) {
            g_current_sublayer = first;
            begin_element(1);
            g_layer_accumulator.dirty = false;
            g_layer_accumulator.negative = true;
            g_layer_accumulator.scratch = state & LAYER_SCRATCH;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}

// The selected pass does not invert negative layers, so when the unselected table did not draw the
// layer, its solid area would be missing. This ORs it over the whole raster in the unselected
// colour.
void fill_selected_negative_layer(int layer) {
    if (!on_screen() ||
        (layer_state_bits(layer) & (LAYER_NEGATIVE | LAYER_SCRATCH)) != LAYER_NEGATIVE)
        return;
    const uint32_t colour = g_selected_display == 3 ? g_unselected_gray : layer_color(layer);
    RgbFrame& frame = *g_draw_callbacks.dc;
    frame.or_pattern_fill(0, 0, g_element_raster.padded_width(), g_element_raster.rows(), colour,
                          g_selected_display == 2 ? k_view_stipple : nullptr);
}

// Draws the unselected table 0, then the optional scratch contrast, then the selected table 1 on
// top. Returns true only if the drawing finished and at least one shown layer was met, so an empty
// view gives false.
bool draw_all_layers() {
    g_drill_scratch_set.clear();
    if (g_drill_as_scratch)
        for (int layer = 1; layer <= 255; ++layer)
            if (is_scratch_drill_type(layer_desc(layer).type) && is_layer_active_with_data(layer))
                g_drill_scratch_set.push_back(layer);
    g_force_scratch = 0;
    prepare_rasters();
    bool met = false;
    try {
        const int top0 = element_table(0).highest_layer, top1 = element_table(1).highest_layer;
        if (top0 != 0 || top1 != 0) {
            g_coloured_boards.reset();
            g_brush_colour = background_entry();
            if (is_table_shown(0)) {
                g_board_layer = -1;
                for (int layer = 1; layer <= std::min(top0, 255); ++layer)
                    if (layer_shown_in_table(0, layer)) {
                        met = true;
                        set_layer_colours(layer);
                        draw_layer(0, layer);
                    }
            }
            if ((g_draw_callbacks.options & k_draw_scratch_contrast) && is_table_shown(0)) {
                // The first pass must be painted before the flag is raised, since flush_board
                // stipples whatever it paints while scratch contrast is on.
                if (!flush_board())
                    throw ABORT_DRAWING{};
                g_coloured_boards.reset();
                g_brush_colour = background_entry();
                g_board_layer = -1;
                g_render_flags |= k_render_scratch_contrast;
                for (int layer = 1; layer <= std::min(top0, 255); ++layer) {
                    // Of the masked state bits only LAYER_VISIBLE may be set; any other one
                    // excludes the layer from this pass.
                    if ((layer_state_bits(layer) & 0x0B) != LAYER_VISIBLE)
                        continue;
                    bool has_scratch = false;
                    for (SUBLAYER* s = element_table(0).layers[layer].head; s; s = s->next)
                        has_scratch = has_scratch || (s->number & 1) == 0;
                    if (!has_scratch)
                        continue;
                    const uint32_t c = inverted_or_dark(base_colour(layer));
                    g_colour_pair = {c, c};
                    draw_layer(0, layer);
                }
                if (!flush_board())
                    throw ABORT_DRAWING{};
                g_render_flags &= ~k_render_scratch_contrast;
            }
            if (is_table_shown(1) && top1 != 0) {
                // flush_board picks inversion, stipple and raster operation from the selected
                // flag, so the unselected boards must be out before it is raised.
                if (!flush_board())
                    throw ABORT_DRAWING{};
                // Off screen the flag stays down, and table 1 is drawn like ordinary layers, with
                // polarity and inversion.
                if (on_screen())
                    g_render_flags |= k_render_selected_pass;
                g_board_layer = -1;
                for (int layer = 1; layer <= std::min(top1, 255); ++layer) {
                    if (!layer_shown_in_table(1, layer))
                        continue;
                    met = true;
                    const uint32_t c = selected_colour(layer);
                    g_colour_pair = {c, c};
                    draw_layer(1, layer);
                    if (!is_table_shown(0) || !element_table(0).layers[layer].has_data())
                        fill_selected_negative_layer(layer);
                }
            }
        }
        g_drill_scratch_set.clear();
        return finish_drawing(true) && met;
    } catch (const ABORT_DRAWING&) {
        g_drill_scratch_set.clear();
        reset_rasters();
        return false;
    } catch (...) {
        // Any other way out ends the drawing too: a drawing flag left set would make every
        // later wait for the drawing wait forever.
        g_drill_scratch_set.clear();
        reset_rasters();
        throw;
    }
}

bool draw_view() {
    begin_drawing(true, false);
    begin_view_colours(true);
    return draw_all_layers();
}

bool draw_view(RgbFrame& frame, const lRECT& window) {
    if (frame.width() < 1 || frame.height() < 1 || window.width() <= 0 || window.height() <= 0)
        return false;
    // The smaller ratio makes the whole window fit: a frame of 800 by 600 and a window of 1000 by
    // 1000 give min(0.8, 0.6) = 0.6.
    const double scale =
        std::min(frame.width() / double(window.width()), frame.height() / double(window.height()));
    set_window_size(frame.width() - 1, frame.height() - 1);
    set_view_scale(scale, scale);
    // The sum is formed as double, because two large 32-bit coordinates could overflow before the
    // halving.
    g_view_centre = {static_cast<int32_t>(std::round((double(window.xmin) + window.xmax) / 2)),
                     static_cast<int32_t>(std::round((double(window.ymin) + window.ymax) / 2))};
    update_view_box();
    size_element_raster_to_window();
    RgbFrame* previous = g_draw_callbacks.dc;
    g_draw_callbacks.dc = &frame;
    frame.set_text_colour(0);
    frame.fill(background_entry());
    const bool ok = draw_view();
    // Only the target frame is put back; scale, centre and window size stay as set for this
    // drawing.
    g_draw_callbacks.dc = previous;
    return ok;
}

namespace {

bool has_scratch_sublayer(const LAYER_DATA& data) {
    for (SUBLAYER* s = data.head; s; s = s->next)
        if ((s->number & 1) == 0)
            return true;
    return false;
}

// The destination of pending table t: the selected table when (t == 2) equals select.
bool goes_to_selected(bool select, int table) {
    // With select true, table 2 goes to the selected table and table 3 to the unselected one; with
    // select false it is the other way round.
    return (table == 2) == select;
}

// Whether painting the pending layers over the picture would leave it wrong.
bool pending_needs_full_redraw(bool select) {
    // Drill layers drawn as scratch are never drawn themselves and punch every other layer: the
    // pending elements, painted on top of the picture, would show the one and skip the other.
    if (g_drill_as_scratch)
        for (int layer = 1; layer <= 255; ++layer)
            if (is_scratch_drill_type(layer_desc(layer).type) && is_layer_active_with_data(layer))
                return true;
    for (int t = 2; t <= 3; ++t) {
        const ELEMENT_TABLE& table = element_table(t);
        for (int layer = std::min(table.highest_layer, 255); layer >= 1; --layer) {
            if (!table.layers[layer].has_data() || !(layer_state_bits(layer) & LAYER_VISIBLE))
                continue;
            if (layer_state_bits(layer) & LAYER_NEGATIVE)
                return true;
            // Agrees with goes_to_selected: table 2 with select gives 0 ^ 1 = 1, and table 3 with
            // select gives 1 ^ 1 = 0.
            const int destination = (t - 2) ^ (select ? 1 : 0);
            if (!is_table_shown(destination))
                return true;
            if (goes_to_selected(select, t)) {
                const auto unselected = unselected_colours(layer, g_pad_contrast_setting);
                const uint32_t selected = selected_colour(layer);
                // OR can only add bits, so the selection colour must contain every bit of the old
                // one. 0xFF0000 under 0xFFFFFF works; under 0x00FFFF the red would remain, so a
                // full redraw is needed.
                if ((unselected.first & ~selected) || (unselected.second & ~selected))
                    return true;
            } else if (t == 3 || (layer_state_bits(layer) & LAYER_SCRATCH) ||
                       has_scratch_sublayer(table.layers[layer])) {
                // Table 3 holds elements taken from the selected table: the picture shows them
                // in the selection colour, which painting by OR cannot take back.
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The selected flag is set or cleared for each call, because one redraw may paint both kinds of
// table.
void draw_pending_layer(bool select, int table, int layer) {
    if (goes_to_selected(select, table)) {
        const uint32_t c = selected_colour(layer);
        g_colour_pair = {c, c};
        if (on_screen())
            g_render_flags |= k_render_selected_pass;
    } else {
        g_render_flags &= ~k_render_selected_pass;
        set_layer_colours(layer);
    }
    draw_layer(table, layer);
}

// Paints the elements of tables 2 and 3 over the existing picture. Where that would go wrong it
// sets g_view_dirty and leaves the work to a full redraw; this counts as success, and false means
// an abort.
bool redraw_pending(bool select) {
    if (g_view_dirty || (element_table(2).empty() && element_table(3).empty()))
        return true;
    if (g_ui_lock != 0 || pending_needs_full_redraw(select)) {
        g_view_dirty = 1;
        return true;
    }
    // Every way out below has to call suspend_redraw(false) again, the rethrow included.
    suspend_redraw(true);
    begin_drawing(true, false);
    begin_view_colours(true);
    size_element_raster_to_window();
    bool ok = true;
    try {
        prepare_rasters();
        g_coloured_boards.reset();
        g_brush_colour = background_entry();
        for (int t = 2; t <= 3 && !g_view_dirty; ++t) {
            g_board_layer = -1;
            const ELEMENT_TABLE& table = element_table(t);
            for (int layer = 1; layer <= std::min(table.highest_layer, 255); ++layer) {
                if (!table.layers[layer].has_data()) {
                    g_coloured_boards.reset(layer_desc(layer).bnum & 255);
                    continue;
                }
                if (!(layer_state_bits(layer) & LAYER_VISIBLE))
                    continue;
                if (!goes_to_selected(select, t) &&
                    (has_scratch_sublayer(table.layers[layer]) ||
                     has_scratch_sublayer(element_table(0).layers[layer]))) {
                    // An unselected element painted over the finished picture would not be cut by
                    // the layer's scratch sublayers, so a full redraw is asked for. Setting
                    // g_view_dirty ends the outer loop too.
                    g_view_dirty = 1;
                    break;
                }
                draw_pending_layer(select, t, layer);
            }
        }
        // Runs also after the break above, so the rasters and render flags are reset in any case.
        ok = finish_drawing(true);
    } catch (const ABORT_DRAWING&) {
        reset_rasters();
        ok = false;
    } catch (...) {
        reset_rasters();
        suspend_redraw(false);
        throw;
    }
    suspend_redraw(false);
    return ok;
}
