/*
 * Creates, inserts, finds and edits single components. A new record comes from
 * create_component_interactively and goes to insert_component, which refuses a null record or one
 * without a designator. For existing components, component_at_point yields a handle that the two
 * change functions accept, and both work through change_component, which handles undo, cached data
 * and the region's box. An empty handle passes through that path without any change.
 */
#include "components/component_tools.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/element_insertion.h"

#include <cmath>

namespace KRV {

// A negative package number becomes 0. The record is made before the dialog runs, so a cancel also
// returns an object and not null.
std::shared_ptr<ComponentInfo> create_component_interactively(int32_t x, int32_t y, int p,
                                                              const COMPONENT_DIALOG& dialog) {
    auto record = std::make_shared<ComponentInfo>(static_cast<uint32_t>(p < 0 ? 0 : p), lPOINT{x, y});
    CString designator;
    double cw = 0.0;
    bool mirror = false;
    if (!dialog(designator, cw, mirror)) {
        record->refDesignator.Empty();
        return record;
    }
    record->invalidate();
    record->refDesignator = designator;
    // The test for zero avoids storing -0.0, which negating 0.0 would give.
    record->ccwDegrees = cw == 0.0 ? 0.0 : -cw;
    record->mirrorX = mirror;
    return record;
}

int insert_component(const std::shared_ptr<ComponentInfo>& component) {
    if (!component || component->refDesignator.IsEmpty())
        return 0;
    const LAYER_CHOOSER_BASE layers = insertion_layer_set();
    if (layers.first() < 1) {
        report_error(53);
        return 0;
    }
    bool first = true;
    for (int l = 0; layers.next(l);) {
        EL_PLACE{2, l, 0}.add_region(KIND_COMPONENT, NO_SLOT);
        // The first layer's item shares the caller's record and every further layer gets a copy,
        // so on three layers a later change to one item's designator or rotation leaves the other
        // two as they are.
        cursor_insert_item(first ? new COMP_ITEM(component)
                                 : new COMP_ITEM(std::make_shared<ComponentInfo>(*component)));
        first = false;
    }
    int n = 0;
    {
        UndoStepScope step;
        n = commit_pending(true, false);
    }
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    show_status_text(format_string("%d %s inserted", n, n == 1 ? "element" : "elements").GetString());
    return n;
}

DBP component_at_point(lPOINT point) {
    DBP best;
    int64_t best_area = -1;
    bool best_inside = false;
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        if (!table.is_shown())
            continue;
        for (int l = 1; l <= table.highest_layer && l <= 255; ++l)
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_COMPONENT || !r->is_visible())
                        continue;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const ComponentInfo& c = *static_cast<COMP_ITEM*>(i)->component;
                        const lRECT box = c.extent();
                        // The box is the quick test; the footprint is consulted only for
                        // components that pass it.
                        if (!box.contains(point.x, point.y))
                            continue;
                        const bool inside = c.placed_footprint()->contains_point(point);
                        const int64_t area = int64_t(box.xmax - box.xmin) * (box.ymax - box.ymin);
                        // A footprint hit beats a box hit whatever the sizes. With a box-only hit
                        // of area 100 held, a footprint hit of area 400 replaces it, and a later
                        // box-only hit of area 50 is passed over.
                        if (best.item && (best_inside && !inside))
                            continue;
                        // Between hits of the same sort the smaller box wins, and on equal areas
                        // the one met first stays, so the lower table and then the lower layer has
                        // precedence.
                        if (best.item && best_inside == inside && area >= best_area)
                            continue;
                        best = DBP{r, i};
                        best_area = area;
                        best_inside = inside;
                    }
                }
    }
    return best;
}

namespace {

// The change as one undo step over the component: recorded before and after, its caches
// dropped and its group's box recomputed.
void change_component(const DBP& component, const std::function<void(ComponentInfo&)>& change) {
    if (!component.item || !component.region || component.region->kind != KIND_COMPONENT)
        return;
    // The global cursor points at the component only during the edit. Both the normal and the
    // exception path put the old position back, so the caller finds its cursor unchanged.
    const DBP saved = g_walk_cursor;
    g_walk_cursor = component;
    try {
        run_undoable_edit([&] {
            ComponentInfo& c = *static_cast<COMP_ITEM*>(component.item)->component;
            change(c);
            // Caches are dropped after the change and before the box is recomputed, so that the
            // box does not rest on the earlier geometry.
            c.invalidate();
            component.region->recompute_extent();
        });
    } catch (...) {
        g_walk_cursor = saved;
        throw;
    }
    g_walk_cursor = saved;
    g_view_dirty = 1;
}

} // namespace

void change_reference_designator(const DBP& component, const CString& text) {
    CString upper = text;
    upper.MakeUpper();
    change_component(component, [&](ComponentInfo& c) { c.refDesignator = upper; });
}

double change_orientation(const DBP& component) {
    double result = 0.0;
    change_component(component, [&](ComponentInfo& c) {
        const Package* p = c.package();
        const double step = p && p->pin_layout_class() > 2 ? 90.0 : 180.0;
        // fmod keeps the sign, so angles stored as negative stay valid: 270 plus 90 gives 0, while
        // -270 plus 90 gives -180.
        c.ccwDegrees = std::fmod(step + c.ccwDegrees, 360.0);
        result = c.ccwDegrees;
    });
    return result;
}

} // namespace KRV
