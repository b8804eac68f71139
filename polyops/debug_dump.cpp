/*
 * Copies geometric objects into the job as elements of table 0, on layers counted from a shared
 * base layer. Larger objects are broken down first (a box into a polygon, a chain or a set into
 * its groups) until a dump opens a DUMP_SCOPE. The scope has debug_layer_place choose the layer
 * and prepare a region, the dump adds one item to it, and the end of the scope puts the caller's
 * table selectors back. An item may be added only while the scope reports ready. The base layer
 * stays the same from dump to dump until debug_reset_layer.
 */
#include "polyops/debug_dump.h"

#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/LINE_ABC.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_EDGE.h"
#include "polysets/GRP_QT.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cmath>
#include <memory>

int32_t g_debug_base_layer = 0;

namespace {

constexpr int k_default_size = 10000;

// Keeps the walk cursor, the current element value and both table selectors for one dump, and
// removes the dump's group again when nothing went into it.
class DUMP_SCOPE {
public:
    // The selectors and the cursor are saved by the members before the body runs, because
    // debug_layer_place overwrites g_target_table and moves on to another region.
    DUMP_SCOPE(int offset, int kind, int size, bool flag = false)
        : source_(g_source_table), target_(g_target_table) {
        layer_ = debug_layer_place(offset, kind, size, flag);
    }
    // With layer_ 0 no region was prepared, and a deletion would act on whatever region the caller
    // had current. The body runs before saver_ is destroyed, so the deletion still sees the dump's
    // region and the caller's cursor comes back last.
    ~DUMP_SCOPE() {
        if (layer_)
            delete_current_region();
        g_source_table = source_;
        g_target_table = target_;
    }
    // A copy would run the clean-up a second time.
    DUMP_SCOPE(const DUMP_SCOPE&) = delete;
    DUMP_SCOPE& operator=(const DUMP_SCOPE&) = delete;
    bool ready() const { return layer_ != 0; }

private:
    CURRENT_ELEMENT_SAVER saver_;
    uint8_t source_, target_;
    int layer_ = 0;
};

void dump_arc(const lARC& arc, int offset) {
    DUMP_SCOPE scope(offset, KIND_ARC, k_default_size);
    if (scope.ready())
        add_arc_item(arc);
}

} // namespace

int debug_layer_place(int offset, int kind, int size, bool flag) {
    g_target_table = 0;
    bool chosen_now = false;
    // The base is chosen once and then kept, so layers filled by the dumps themselves do not push
    // later dumps higher.
    if (g_debug_base_layer == 0) {
        int top = 0;
        for (int l = 255; l >= 1 && top == 0; --l)
            if (layer_has_data(l))
                top = l;
        g_debug_base_layer = top + 1;
        chosen_now = true;
    }
    // With data up to layer 12 the base is 13, so offset 0 lands on layer 14 and offset 3 on 17.
    // Large offsets share layer 255; a negative one can lead below layer 1, and then nothing is
    // dumped.
    const int layer = std::min(g_debug_base_layer + offset + 1, 255);
    if (layer < 1)
        return 0;
    if (chosen_now)
        set_layer_flags(layer, flag, LAYER_SCRATCH);
    int slot = size;
    if (kind >= KIND_PAD && kind <= KIND_ARC && size == k_default_size) {
        slot = dcode_slot_of(5000);
        if (slot == k_no_dcode_slot) {
            if (!get_fill_dcode_slot(5000, 0, 0))
                return 0;
            // The slot found or made is delivered through g_new_element_dcode, so it is read only
            // after the call has succeeded.
            slot = g_new_element_dcode;
        }
    }
    EL_PLACE{0, layer, 0}.add_region(kind, slot);
    return layer;
}

void debug_reset_layer() {
    g_debug_base_layer = 0;
}

void debug_dump_point(lPOINT p, int offset) {
    DUMP_SCOPE scope(offset, KIND_PAD, k_default_size);
    if (scope.ready())
        add_pad_item(p);
}

void debug_dump_segment(const END_PTS& segment, int offset) {
    if (segment.p1 == segment.p2) {
        debug_dump_point(segment.p1, offset);
        return;
    }
    DUMP_SCOPE scope(offset, KIND_TRACE, k_default_size);
    if (scope.ready())
        add_trace_item(segment);
}

void debug_dump_box(const lRECT& box, int offset) {
    if (box.is_inverted() || box.xmin == box.xmax || box.ymin == box.ymax) {
        debug_dump_point(lPOINT(box.xmin, box.ymin), offset);
        return;
    }
    const lPOINT corners[4] = {
        {box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
    const lPOLY outline(corners, 4);
    debug_dump_poly(&outline, offset);
}

void debug_dump_circle(const CIRCLE& circle, int offset) {
    // Rounding works on the magnitude: 2.5 gives 3 and -2.5 gives -3, while 0.4 gives 0 and is
    // dropped by the next test.
    const double r = circle.r < 0 ? -std::floor(-circle.r + 0.5) : std::floor(circle.r + 0.5);
    // The negated range also turns away a NaN radius, and its upper limit keeps the cast to
    // int32_t in range.
    if (!(r >= 1 && r <= 2e9))
        return;
    dump_arc(lARC::make_circle(lPOINT(circle.cx, circle.cy), int32_t(r)), offset);
}

void debug_dump_line_or_circle(const REAL_LINE_OR_CIRCLE& record, int offset) {
    if (record.is_circle) {
        debug_dump_circle(record.circle, offset);
        return;
    }
    const END_PTS rounded = record.segment.to_end_pts();
    if (rounded.p1.is_invalid() || rounded.p2.is_invalid())
        return;
    debug_dump_segment(rounded, offset);
}

void debug_dump_edge(const lPOLY_EDGE& edge, int offset) {
    if (!edge.is_arc()) {
        debug_dump_segment(END_PTS(edge.start_point(), edge.end_point()), offset);
        return;
    }
    // The direction is changed on a copy, so the caller's edge stays as it is.
    lPOLY_EDGE cw = edge;
    if (!cw.in_cw_form())
        cw.to_clockwise_form();
    dump_arc(cw, offset);
}

void debug_dump_poly(const lPOLY* poly, int offset) {
    if (!poly || !poly->coords || poly->count < 1)
        return;
    if (poly->count == 1) {
        debug_dump_point(poly->vertex_point(0), offset);
        return;
    }
    if (poly->is_open()) {
        DUMP_SCOPE scope(offset, KIND_PATH, 1);
        if (scope.ready()) {
            ROUTING_PATH path(*poly, 1, 0, 0);
            add_path_item(std::move(path));
        }
        return;
    }
    auto* copy = new lPOLY(*poly);
    // Polygons of a group are linked through next; without the cut, the dumped group would run on
    // into the source polygon's successors.
    copy->next = nullptr;
    auto group = std::make_unique<lPOLYGROUP>();
    group->polygons = copy;
    DUMP_SCOPE scope(offset, KIND_POLYGON, k_default_size);
    // The unique_ptr keeps the group until the scope is known to be ready; only then does release
    // hand it to add_polygon_item.
    if (scope.ready())
        add_polygon_item(group.release());
}

void debug_dump_polys(const std::vector<const lPOLY*>& polys, int offset) {
    for (const lPOLY* p : polys)
        debug_dump_poly(p, offset);
}

void debug_dump_group(const lPOLYGROUP* group, int offset, bool flag) {
    if (!group || group->is_empty())
        return;
    auto copy = std::make_unique<lPOLYGROUP>(*group);
    copy->next = nullptr;
    DUMP_SCOPE scope(offset, KIND_POLYGON, k_default_size, flag);
    if (scope.ready())
        add_polygon_item(copy.release());
}

void debug_dump_chain(const lPOLYGROUP* chain, int offset) {
    for (const lPOLYGROUP* g = chain; g; g = g->next)
        debug_dump_group(g, offset);
}

void debug_dump_chain(const lPOLYGROUP_CHAIN& chain, int offset) {
    debug_dump_chain(chain.head, offset);
}

void debug_dump_groups(const std::vector<lPOLYGROUP*>& groups, int offset) {
    for (const lPOLYGROUP* g : groups)
        debug_dump_group(g, offset);
}

void debug_dump_edge_chain(const EDGE_CHAIN& chain, int tool, int offset) {
    if (tool == 0) {
        for (const lPOLY_EDGE& e : chain.edges)
            debug_dump_edge(e, offset);
        return;
    }
    std::unique_ptr<lPOLY> poly(lPOLY::from_edge_chain(chain));
    if (!poly || poly->count < 2)
        return;
    DUMP_SCOPE scope(offset, KIND_PATH, tool);
    if (scope.ready()) {
        ROUTING_PATH path(*poly, tool, 0, 0);
        add_path_item(std::move(path));
    }
}

void debug_dump_routing_path(const ROUTING_PATH& path, int offset) {
    DUMP_SCOPE scope(offset, KIND_PATH, path.tool);
    if (scope.ready()) {
        ROUTING_PATH copy(path);
        add_path_item(std::move(copy));
    }
}

void debug_dump_aperture(int32_t slot, int offset) {
    const APERTURE* aperture = aperture_of_slot(slot);
    if (!aperture)
        return;
    // The chain can be local because debug_dump_group puts copies of its groups into the job.
    lPOLYGROUP_CHAIN chain;
    group_chain_from_aperture(chain, *aperture, true);
    debug_dump_chain(chain, offset);
}

void debug_dump_element(const DBP& element, int offset) {
    if (!element.region || !element.item)
        return;
    const int kind = int(element.region->kind);
    if (kind != KIND_PAD && kind != KIND_TRACE && kind != KIND_ARC && kind != KIND_POLYGON)
        return;
    DUMP_SCOPE scope(offset, kind, int(element.region->slot));
    if (scope.ready())
        copy_element_into_current(element);
}

void debug_dump_set(const GRP_QT& set, int offset) {
    // for_each_group needs a non-const set; the callback only copies the groups it is given.
    const_cast<GRP_QT&>(set).for_each_group([&](lPOLYGROUP* g) { debug_dump_group(g, offset); });
}

void debug_dump_sets(const std::vector<const GRP_QT*>& sets, int offset) {
    for (const GRP_QT* set : sets) {
        if (set)
            debug_dump_set(*set, offset);
        // A null set still uses up its offset, so the layer tells the position in the list: with
        // base 13 and offset 0, the sets {a, null, b} put a on layer 14 and b on 16.
        ++offset;
    }
}

void debug_dump_tree(GRP_QT_NODE* node, int offset) {
    GRP_QT_ENTRY* current = nullptr;
    // Returning false keeps the walk going through the whole tree.
    walk_bbnode_items(current, node, [&](GRP_QT_ENTRY*& entry) {
        debug_dump_group(entry->poly.group.get(), offset);
        return false;
    });
}

// When a callback returns true, each level returns at once, so `current` still names the accepted
// entry. After a walk that ends with false it names the last entry visited, or keeps its old value
// if there was none; the return value has to be checked first.
bool walk_bbnode_items(GRP_QT_ENTRY*& current, GRP_QT_NODE* node,
                       const std::function<bool(GRP_QT_ENTRY*&)>& callback) {
    if (!node)
        return false;
    if (node->entries)
        for (const GRP_QT_ENTRY_PTR& entry : node->entries->entries) {
            current = &*entry;
            if (callback(current))
                return true;
        }
    for (int q = 3; q >= 0; --q)
        if (walk_bbnode_items(current, node->child(q), callback))
            return true;
    return false;
}
