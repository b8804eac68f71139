#include "view/rout_precedence_display.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "foundation/exceptions.h"
#include "geometry/rout_precedence.h"

uint8_t g_rout_display_flags = 0;

void set_show_precedence(bool on) {
    const uint8_t flags = on ? uint8_t(g_rout_display_flags | k_rout_show_precedence)
                             : uint8_t(g_rout_display_flags & ~k_rout_show_precedence);
    if (flags == g_rout_display_flags)
        return;
    g_rout_display_flags = flags;
    g_view_dirty = 1;
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

bool precedence_shown() {
    return (g_rout_display_flags & k_rout_show_precedence) != 0;
}

namespace {

struct LABEL_WALK {
    const lRECT* box;
    std::vector<PRECEDENCE_LABEL>* out;
};

// A group of the element walk: each routing path of a path group at the walk's copy offset.
bool collect_labels(REGION* r, void* context) {
    if (r->kind != KIND_PATH)
        return true;
    const LABEL_WALK& walk = *static_cast<LABEL_WALK*>(context);
    const lRECT& box = *walk.box;
    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
        ROUTING_PATH& path = static_cast<PATH_ITEM*>(i)->path;
        const lPOINT p = rout_plunge_point(path);
        const int64_t x = int64_t(p.x) + CURRENT_SR_OFFSET.x;
        const int64_t y = int64_t(p.y) + CURRENT_SR_OFFSET.y;
        if (!box.is_inverted() && (x < box.xmin || x > box.xmax || y < box.ymin || y > box.ymax))
            continue;
        walk.out->push_back({lPOINT(int32_t(x), int32_t(y)), rout_precedence(path)});
    }
    return true;
}

} // namespace

std::vector<PRECEDENCE_LABEL> precedence_labels(const lRECT& box) {
    std::vector<PRECEDENCE_LABEL> out;
    LABEL_WALK walk{&box, &out};
    // The view paints the labels, possibly while a long operation pumps events in the middle of
    // its own walk: the walk state it shares is put back afterwards, and the copies start from
    // no offset.
    const SR_OFFSET saved_offset = CURRENT_SR_OFFSET;
    const EL_COUNTER saved_counter = g_el_counter;
    const uint32_t saved_flags = g_walk_flags;
    CURRENT_SR_OFFSET = SR_OFFSET{};
    for (int layer = 1; layer <= 255; ++layer) {
        if (!LAYER_DESCRIPTORS[layer].is_visible())
            continue;
        for (int table = 0; table < 2; ++table)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
                walk_regions(s, true, true, SR_EXPAND, collect_labels, &walk);
    }
    CURRENT_SR_OFFSET = saved_offset;
    g_el_counter = saved_counter;
    g_walk_flags = saved_flags;
    return out;
}
