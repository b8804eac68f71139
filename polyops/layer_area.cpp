// The area of one layer as a polygon set, for the writers that need a layer's flattened image
// (DXF areas of negative and scratch layers, "Export all data as polygons").
#include "polysets/GRP_QT.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "foundation/messages.h"
#include "polyops/element_outlines.h"
#include "polysets/regroup_chain.h"

#include <map>
#include <vector>

namespace {
// The outlines of all sub-layers that share one number, split by polarity so that scratch can be
// subtracted once the paint is in.
struct SUBLAYER_AREA {
    lPOLYGROUP_CHAIN paint, scratch;
    ELEMENT_OUTLINER outliner;
};

// The outlines of every element of the sublayer (blocks entered, copies expanded), each into
// the chain of its polarity.
void collect_sublayer(SUBLAYER* s, SUBLAYER_AREA& area) {
    auto visit = [&](REGION* r) {
        lPOLYGROUP_CHAIN& out = r->is_scratch() ? area.scratch : area.paint;
        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
            area.outliner.add_item(*r, i, lPOINT(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y), out);
        return true;
    };
    // walk_regions takes a plain function and a context pointer, so a lambda without captures
    // casts the context back to visit, a local that is valid until this function returns.
    walk_regions(
        s, false, true, SR_EXPAND,
        [](REGION* r, void* context) { return (*static_cast<decltype(visit)*>(context))(r); },
        &visit);
}
} // namespace

void GRP_QT::load_layer(bool active_only, bool quiet, bool invert_negative,
                        int32_t negative_margin) {
    // Released before any check, so a bad layer number, or a hidden layer with active_only, leaves
    // the set empty rather than stale.
    release(owns_groups != 0);
    const int l = int(layer);
    if (l < 1 || l > 255)
        return;
    const LYDESC& desc = layer_desc(l);
    if (active_only && !(desc.state & LAYER_VISIBLE))
        return;
    if (!quiet)
        show_progress("Preparing layer %s", desc.name.IsEmpty()
                                                ? std::to_string(l).c_str()
                                                : desc.name.GetString());
    // Sub-layers of both tables with the same number are drawn together.
    std::map<int, std::vector<SUBLAYER*>> by_number;
    // The map yields numbers in ascending order, and that order decides the image: with paint A in
    // 1, scratch B in 2 and paint C in 3 the result is A minus B, plus C, so B does not cut C.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
            by_number[s->number].push_back(s);
    lPOLYGROUP_CHAIN image;
    for (auto& [number, subs] : by_number) {
        (void)number;
        SUBLAYER_AREA area;
        for (SUBLAYER* s : subs)
            collect_sublayer(s, area);
        if (area.paint.head) {
            image.splice_front(area.paint.head);
            area.paint.head = nullptr;
            regroup_chain(image, true);
        }
        // Runs after the paint, so scratch also cuts paint of its own number; with no image yet
        // there is nothing to erase.
        if (area.scratch.head && image.head)
            subtract_chain(image, area.scratch);
    }
    if (invert_negative && desc.is_negative()) {
        lRECT box;
        bool have = false;
        for (int t = 0; t < 2; ++t) {
            const lRECT b = ELEMENT_TABLES[t].layers[l].extent(true, false, true);
            if (b.is_inverted())
                continue;
            if (have)
                box.include(b);
            else
                box = b;
            have = true;
        }
        if (image.head) { // the image's arcs may bulge beyond the elements' boxes
            const lRECT b = image.get_bbox();
            if (have)
                box.include(b);
            else
                box = b;
            have = true;
        }
        // Nothing is drawn in either table, so there is no box to invert and the set stays empty.
        if (!have)
            return;
        // With a margin of 10, a box from 0 to 100 becomes a frame from -10 to 110. The image is
        // then cut out of it; an empty image leaves the frame whole.
        box.xmin -= negative_margin;
        box.ymin -= negative_margin;
        box.xmax += negative_margin;
        box.ymax += negative_margin;
        lPOLYGROUP_CHAIN frame;
        frame.assign_polygon(lPOLY(box));
        if (image.head)
            subtract_chain(frame, image);
        image = std::move(frame);
    }
    groups.head = image.head;
    image.head = nullptr;
    recompute_from_chain();
}

// Hidden layers count too, and a negative layer gives its image as drawn, because load_layer gets
// false for both active_only and invert_negative.
lPOLYGROUP_CHAIN layer_outline_groups(const LAYER_CHOOSER_BASE& layers) {
    lPOLYGROUP_CHAIN out;
    for (int l = 1; l <= 255; ++l) {
        if (!layers.contains(l))
            continue;
        GRP_QT area(uint32_t(l), 1);
        area.load_layer(false, true, false, 0);
        lPOLYGROUP_CHAIN one = area.take_chain();
        if (!one.head)
            continue;
        // The first layer found has nothing to unite with, so regrouping starts with the second.
        const bool unite = out.head != nullptr;
        out.splice_front(one.head);
        one.head = nullptr;
        if (unite)
            regroup_chain(out, true);
    }
    return out;
}
