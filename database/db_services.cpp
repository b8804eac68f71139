#include "database/db_services.h"

#include "database/PROP_LIST.h"
#include "database/element_counts.h"
#include "foundation/progress.h"
#include "geometry/geometry_types.h"
#include "platform/CString.h"

unsigned char ELEMENT_DISPLAY_MASK = 0x1F;

namespace {

unsigned default_layer_state(int) {
    return LAYER_VISIBLE;
}
bool never_blanked(int) {
    return false;
}
void no_aperture_size(int, int32_t* hx, int32_t* hy) {
    *hx = *hy = 0;
}
int32_t no_tool_size(int) {
    return 0;
}
int32_t* no_counter(int, int) {
    return nullptr;
}
bool pass_all(int, int) {
    return true;
}
bool no_recording() {
    return false;
}
void ignore_bool(bool) {}
void ignore_int(int) {}
void ignore_region(REGION*, int) {}
void ignore_layer(LAYER_DATA*, int) {}
void nothing() {}
// Without the property code no list can hold properties, so there is nothing to free or copy.
void free_no_props(PROP_LIST& list) {
    list.head = nullptr;
}
void copy_no_props(PROP_LIST& to, const PROP_LIST&) {
    to.head = nullptr;
}
bool no_stroke_font(const CString&) {
    return false;
}
// Without the aperture code a pad is taken as its centre point.
bool point_aperture(int, const END_PTS* s) {
    if (!s)
        return true;
    int64_t cross = int64_t(s->p2.x - s->p1.x) * -s->p1.y - int64_t(s->p2.y - s->p1.y) * -s->p1.x;
    return cross == 0 && lRECT(*s).contains(lPOINT());
}
int g_fallback_current_layer = 1;
int fallback_current_layer() {
    return g_fallback_current_layer;
}
void set_fallback_current_layer(int layer) {
    g_fallback_current_layer = layer;
}
CString plain_selection_text(int change_kind, int count) {
    return count_found_text(count, nullptr,
                            change_kind > 0   ? "added to selection"
                            : change_kind < 0 ? "removed from selection"
                                              : "selected");
}

} // namespace

// Constant-initialised, so the defaults are in place before any static initialiser runs.
constexpr DB_SERVICES default_services{
    default_layer_state,
    never_blanked,
    no_aperture_size,
    no_tool_size,
    no_counter,
    pass_all,
    no_recording,
    ignore_bool,
    ignore_int,
    ignore_region,
    ignore_layer,
    nothing,
    ignore_bool,
    nothing,
    free_no_props,
    copy_no_props,
    no_stroke_font,
    throw_if_user_abort,
    ignore_bool,
    plain_selection_text,
    ignore_bool,
    point_aperture,
    fallback_current_layer,
    set_fallback_current_layer,
};

DB_SERVICES g_db_services = default_services;

void reset_db_services() {
    g_db_services = default_services;
}
