#include "view/rout_precedence_display.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/db_services.h"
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

void collect(const LIST_HOLDER* list, int64_t dx, int64_t dy, const lRECT& box,
             std::vector<PRECEDENCE_LABEL>& out) {
    for (REGION* r = list ? list->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_TEXT) {
            collect(r->block_holder(), dx, dy, box, out);
        } else if (r->kind == KIND_SR) {
            const SR_BLOCK* sr = r->sr_block();
            if (!sr)
                continue;
            for (int32_t i = 0; i < sr->nx; ++i)
                for (int32_t j = 0; j < sr->ny; ++j)
                    collect(sr, dx + int64_t(i) * sr->dx, dy + int64_t(j) * sr->dy, box, out);
        } else if (r->kind == KIND_PATH && r->is_visible()) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                ROUTING_PATH& path = static_cast<PATH_ITEM*>(i)->path;
                const lPOINT p = rout_plunge_point(path);
                const int64_t x = p.x + dx, y = p.y + dy;
                if (!box.is_inverted() &&
                    (x < box.xmin || x > box.xmax || y < box.ymin || y > box.ymax))
                    continue;
                out.push_back({lPOINT(int32_t(x), int32_t(y)), rout_precedence(path)});
            }
        }
    }
}

} // namespace

std::vector<PRECEDENCE_LABEL> precedence_labels(const lRECT& box) {
    std::vector<PRECEDENCE_LABEL> out;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!LAYER_DESCRIPTORS[layer].is_visible())
            continue;
        for (int table = 0; table < 2; ++table)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
                collect(s, 0, 0, box, out);
    }
    return out;
}
