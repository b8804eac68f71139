#pragma once
// What the element store asks of the layers above it (the view, the selection state, the
// window's net picker), and the store's own query of a layer's state bits. Each entry is a plain
// function pointer with a neutral default (the path vertex text: none), so that the store works
// on its own (no view) and the owning subsystems install their own functions when they start.
// The layer state comes from the layer descriptors, and aperture and tool sizes and use
// counters from their tables (database/aperture_services.h), as direct calls. All of it is
// process-wide and used on the UI thread only.

#include <cstdint>

class CString;
struct lRECT;
struct lPOINT;

// Layer state bits of a layer descriptor.
constexpr unsigned LAYER_VISIBLE = 1;
constexpr unsigned LAYER_NEGATIVE = 2;
constexpr unsigned LAYER_SCRATCH = 8;

// Display flags byte of the view: bit 0 pads, bit 1 traces and arcs, bit 2 unselected elements,
// bit 3 selected elements, bit 4 polygons.
constexpr unsigned char DISPLAY_PADS = 1;
constexpr unsigned char DISPLAY_TRACES = 2;
constexpr unsigned char DISPLAY_UNSELECTED = 4;
constexpr unsigned char DISPLAY_SELECTED = 8;
constexpr unsigned char DISPLAY_POLYGONS = 16;
extern unsigned char ELEMENT_DISPLAY_MASK; // all bits set at start

struct DB_SERVICES {
    // The selection state's D-code filter (kind and slot of a group).
    bool (*passes_dcode_filter)(int kind, int slot);
    // The view: repaint request, drawing of pending elements before a commit, data changed.
    void (*redraw_view)();
    void (*draw_pending_elements)(bool select);
    void (*mark_data_changed)();
    // After a job import into the job: the view fits the data, the net bar shows the new nets,
    // and the document hears of the change (layers and elements).
    void (*zoom_to_extents)();
    void (*refresh_net_bar)();
    // The window's net picker, refilled after the named nets change (reset, a net list or an
    // ODB++ net import). The main window fills it while it exists; empty in a run without a
    // window, where there is no picker to refill.
    void (*refill_net_picker)();
    void (*notify_data_changed)();
    // The status text after a selection change of a kind (1 added, -1 removed, 0 selected).
    CString (*selection_change_text)(int change_kind, int count);
    // The selection state's current layer (0 none).
    int (*current_layer)();
    void (*set_current_layer)(int layer);
    // Makes a D code number the selection state's current D code.
    void (*set_current_dcode)(int number);
    // Draws what the running import has queued for the current D code, before that D code's
    // aperture changes (default: nothing queued).
    void (*flush_import_queue)();
    // The view's job frame: stores a box as the frame; false when refused. Until the view fills
    // it the default refuses with a message that the view is not in this run.
    bool (*set_frame_rect)(const lRECT& frame);
    // The view's status text of a path vertex (its element navigation), in the view's coordinate
    // display. Filled by every program's rendering services; empty (a plain test), the step
    // shows no text.
    CString (*path_vertex_text)(const lPOINT& vertex);
    // The view after the view window's record changed (database/VIEW_WINDOW.h; the job file
    // restores it): the view's mapping follows it, its display state (the grid) follows the scale,
    // the cursor is placed, and whether a point is inside the visible area. The view fills them
    // when it sets its scale; the defaults keep the numbers only (a point is in view when it is in
    // g_view_state's view box).
    void (*sync_view_mapping)();
    void (*refresh_view_display)();
    void (*place_view_cursor)(const lPOINT& at);
    bool (*point_in_view)(const lPOINT& p);
};
extern DB_SERVICES g_db_services;

// Puts every service back to its neutral default (tests use it between cases).
void reset_db_services();
// Puts only the current layer entries back to their defaults, layer 1 current (tests use it).
void reset_current_layer_services();

// The state bits of a layer as the element store sees them: its descriptor's (database/LYDESC.h;
// 0 outside 1..255), with the Scratch bit on the layer a LayerScratchMark holds.
unsigned layer_state_bits(int layer);
inline bool layer_is_visible(int layer) {
    return (layer_state_bits(layer) & LAYER_VISIBLE) != 0;
}

// While it lives, its layer reads as Scratch in layer_state_bits (the render pipeline draws a
// job's via layer so, whatever the descriptor says). A mark made while another is held marks
// nothing; the first one's end takes the bit away.
class LayerScratchMark {
public:
    explicit LayerScratchMark(int layer);
    ~LayerScratchMark();
    LayerScratchMark(const LayerScratchMark&) = delete;
    LayerScratchMark& operator=(const LayerScratchMark&) = delete;

private:
    bool marking_;
};
