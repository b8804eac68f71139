/*
 * Keeps a table of function pointers, g_db_services, through which database code reaches the view,
 * the selection text, the current layer and the import queue without depending on who provides
 * them. The table starts with defaults that do nothing or give a plain answer, so those slots can
 * be called before a program installs its own. Two slots start null, refill_net_picker and
 * path_vertex_text, and need a test or an installed function before a call. The code also answers
 * for a layer's state bits, adding a temporary scratch mark, and registers a check that lists null
 * slots.
 */
#include "database/db_services.h"

#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/PROP_LIST.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_counts.h"
#include "foundation/geometry_types.h"
#include "foundation/messages.h"
#include "foundation/seam_check.h"
#include "platform/CString.h"

unsigned char ELEMENT_DISPLAY_MASK = 0x1F;

namespace {

// Zero means that no layer is marked; layer_state_bits reads this and LayerScratchMark sets and
// clears it.
int g_scratch_marked_layer = 0;
bool pass_all(int, int) {
    return true;
}
void ignore_bool(bool) {}
void ignore_int(int) {}
void nothing() {}
int g_fallback_current_layer = 1;
int fallback_current_layer() {
    return g_fallback_current_layer;
}
void set_fallback_current_layer(int layer) {
    g_fallback_current_layer = layer;
}
// Only the sign of change_kind counts: 2 gives "added to selection", -1 "removed from selection"
// and 0 "selected".
CString plain_selection_text(int change_kind, int count) {
    return count_found_text(count, nullptr,
                            change_kind > 0   ? "added to selection"
                            : change_kind < 0 ? "removed from selection"
                                              : "selected");
}

bool no_view_frame(const lRECT&) {
    show_status_text("The job frame is kept by the view, which is not in this run");
    return false;
}

// All four edges count as inside, so a point with x equal to xmax is still in view.
bool point_in_view_box(const lPOINT& p) {
    const lRECT& v = g_view_state.view_box;
    return p.x >= v.xmin && p.x <= v.xmax && p.y >= v.ymin && p.y <= v.ymax;
}
void ignore_point(const lPOINT&) {}

} // namespace

// Constant-initialised, so the defaults are in place before any static initialiser runs.
constexpr DB_SERVICES default_services{
    .passes_dcode_filter = pass_all,
    .redraw_view = nothing,
    .draw_pending_elements = ignore_bool,
    .mark_data_changed = nothing,
    .zoom_to_extents = nothing,
    .refresh_net_bar = nothing,
    .refill_net_picker = nullptr,
    .notify_data_changed = nothing,
    .selection_change_text = plain_selection_text,
    .current_layer = fallback_current_layer,
    .set_current_layer = set_fallback_current_layer,
    .set_current_dcode = ignore_int,
    .flush_import_queue = nothing,
    .set_frame_rect = no_view_frame,
    .path_vertex_text = nullptr,
    .sync_view_mapping = nothing,
    .refresh_view_display = nothing,
    .place_view_cursor = ignore_point,
    .point_in_view = point_in_view_box,
};

DB_SERVICES g_db_services = default_services;

// A layer outside 1 to 255 has no bits and never reaches the descriptor array. The scratch bit is
// added to the returned value only, so the stored state stays as it was.
unsigned layer_state_bits(int layer) {
    if (layer < 1 || layer > 255)
        return 0;
    const unsigned state = LAYER_DESCRIPTORS[layer].state;
    return layer == g_scratch_marked_layer ? state | LAYER_SCRATCH : state;
}

// The first mark wins: with layer 5 marked, a nested mark for layer 7 changes nothing, and
// marking_ stays false so that its destructor leaves layer 5 marked.
LayerScratchMark::LayerScratchMark(int layer) : marking_(g_scratch_marked_layer == 0) {
    if (marking_)
        g_scratch_marked_layer = layer;
}

LayerScratchMark::~LayerScratchMark() {
    if (marking_)
        g_scratch_marked_layer = 0;
}

// Replaces every slot, dropping installed functions too, but keeps the remembered fallback layer,
// which reset_current_layer_services returns to 1.
void reset_db_services() {
    g_db_services = default_services;
}

// Getter and setter go back as a pair, since both defaults work on the same fallback variable.
void reset_current_layer_services() {
    g_db_services.current_layer = default_services.current_layer;
    g_db_services.set_current_layer = default_services.set_current_layer;
    g_fallback_current_layer = 1;
}

namespace {

// Every program fills them all (the database's own defaults, then install_database_services and
// install_rendering_services), but the net picker, which only the window program's frame has.
std::vector<const char*> unfilled_db_services(SeamProgram program) {
    // Only null counts as unfilled, so a slot still holding a do-nothing default passes.
    std::vector<const char*> missing;
    note_unfilled(missing, g_db_services.passes_dcode_filter != nullptr, "passes_dcode_filter");
    note_unfilled(missing, g_db_services.redraw_view != nullptr, "redraw_view");
    note_unfilled(missing, g_db_services.draw_pending_elements != nullptr, "draw_pending_elements");
    note_unfilled(missing, g_db_services.mark_data_changed != nullptr, "mark_data_changed");
    note_unfilled(missing, g_db_services.zoom_to_extents != nullptr, "zoom_to_extents");
    note_unfilled(missing, g_db_services.refresh_net_bar != nullptr, "refresh_net_bar");
    if (program == SeamProgram::window)
        note_unfilled(missing, g_db_services.refill_net_picker != nullptr, "refill_net_picker");
    note_unfilled(missing, g_db_services.notify_data_changed != nullptr, "notify_data_changed");
    note_unfilled(missing, g_db_services.selection_change_text != nullptr, "selection_change_text");
    note_unfilled(missing, g_db_services.current_layer != nullptr, "current_layer");
    note_unfilled(missing, g_db_services.set_current_layer != nullptr, "set_current_layer");
    note_unfilled(missing, g_db_services.set_current_dcode != nullptr, "set_current_dcode");
    note_unfilled(missing, g_db_services.flush_import_queue != nullptr, "flush_import_queue");
    note_unfilled(missing, g_db_services.set_frame_rect != nullptr, "set_frame_rect");
    note_unfilled(missing, g_db_services.path_vertex_text != nullptr, "path_vertex_text");
    note_unfilled(missing, g_db_services.sync_view_mapping != nullptr, "sync_view_mapping");
    note_unfilled(missing, g_db_services.refresh_view_display != nullptr, "refresh_view_display");
    note_unfilled(missing, g_db_services.place_view_cursor != nullptr, "place_view_cursor");
    note_unfilled(missing, g_db_services.point_in_view != nullptr, "point_in_view");
    return missing;
}

const SeamRegistration g_db_services_seam("DB_SERVICES", unfilled_db_services);

} // namespace
