/*
 * Works in bulk on the element database: it prunes empty regions and sublayers, transforms and
 * relinks region lists, measures extents, gathers outline edges and reports database failures.
 * Regions hang in singly linked lists under a holder, which may be a sublayer, a step-repeat block
 * or a text, so the transforms recurse through nested holders. The extent functions start from an
 * empty rectangle and include what passes their filters, so an inverted result means that nothing
 * was found. In the element tables, index 0 holds the unselected elements and index 1 the selected
 * ones.
 */
#include "database/layer_operations.h"

#include "database/EL_COUNTER.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/region_item_filter.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/EDGE_CHAIN.h"
#include "platform/CException.h"

#include <algorithm>

int remove_empty_regions(LIST_HOLDER* holder) {
    int n = 0;
    for (REGION* r = holder->first; r;) {
        REGION* next = r->next;
        // Only leaf regions are judged by their item list; blocks and texts keep their content
        // elsewhere and are left alone.
        if (r->is_leaf() && !r->items.next) {
            // Unlink by hand: an emptied sublayer is the caller's business here.
            REGION** link = &holder->first;
            // The list has no back links, so the link that points to r is searched from the head.
            // No null test is needed, since r is known to be on the list.
            while (*link != r)
                link = &(*link)->next;
            *link = next;
            free_region(r);
            ++n;
        }
        r = next;
    }
    return n;
}

namespace {

// A null holder is accepted and does nothing. The mirror flag is passed down rather than asked
// again, so nested blocks and texts are treated the same way as the list that holds them.
void transform_list_as(LIST_HOLDER* holder, bool mirrored) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->is_leaf()) {
            keep_region_items(
                r, [&](ITEM_LINK* item) { return transform_item(r->kind, item, mirrored); });
        } else if (r->kind == KIND_SR) {
            transform_list_as(r->sr_block(), mirrored);
        } else if (r->kind == KIND_TEXT) {
            TEXT_BLOCK* t = r->text_block();
            // A text has a position of its own besides its content, so both must be transformed or
            // they would drift apart.
            t->origin.transform();
            transform_list_as(t, mirrored);
        }
    }
}

} // namespace

void transform_list(LIST_HOLDER* holder) {
    transform_list_as(holder, transform_mirrors());
}

void transform_layer(LAYER_DATA& layer) {
    const bool mirrored = transform_mirrors();
    for (SUBLAYER* s = layer.head; s; s = s->next)
        transform_list_as(s, mirrored);
}

// Each region is pushed at the head, so the order reverses: A, B, C moved in front of X gives C,
// B, A, X. The two holders must be different lists, because with one and the same holder the loop
// would never end.
void move_region_list(LIST_HOLDER* destination, LIST_HOLDER* source, bool recount) {
    while (REGION* r = source->first) {
        // The two count updates bracket the relinking: the first runs while the region still
        // belongs to the source, the second once its holder is the destination.
        if (recount)
            update_region_use_counts(r, true);
        source->first = r->next;
        r->next = destination->first;
        destination->first = r;
        r->holder = destination;
        if (recount)
            update_region_use_counts(r, false);
    }
    if (source->holder_kind == HOLDER_SUBLAYER) {
        auto* s = static_cast<SUBLAYER*>(source);
        // The source is empty by now, so a sublayer is taken out of its layer. Callers must not
        // expect to find it there afterwards.
        s->layer_data()->unlink_sublayer(s);
    }
    if (destination->holder_kind == HOLDER_SUBLAYER) {
        auto* s = static_cast<SUBLAYER*>(destination);
        // Scans such as extent_unselected_selected stop at the table's highest layer, so it must
        // be raised or the moved regions would be passed over. A sublayer without a layer or table
        // has nothing to raise.
        if (LAYER_DATA* l = s->layer_data(); l && l->owner)
            l->owner->raise_highest(l->layer);
    }
}

void remove_empty_sublayers_all() {
    for (ELEMENT_TABLE& t : ELEMENT_TABLES) {
        for (int l = 255; l >= 1; --l)
            t.layers[l].remove_empty_sublayers();
        // Refreshed after the layer loop, once it is settled which layers still hold sublayers.
        t.refresh_highest();
    }
}

// A null set stands for all layers. With visible_only a hidden table is skipped whole, before any
// of its layers is measured.
lRECT extent_unselected_selected(bool grow, bool visible_only, bool include_scratch,
                                 const LAYER_CHOOSER_BASE* set) {
    lRECT r;
    for (int t = 0; t < 2; ++t) {
        const ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        if (visible_only && !table.is_shown())
            continue;
        for (int l = 1; l <= table.highest_layer; ++l)
            if (!set || set->contains(l))
                r.include(table.layers[l].extent(grow, visible_only, include_scratch));
    }
    return r;
}

lRECT extent_all_tables(bool grow, bool visible_only, bool include_scratch, int layer) {
    lRECT r;
    for (int t = 0; t < 2; ++t) {
        const ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        // Layer 0 asks for the whole table. A number that is negative or above a table's highest
        // layer adds nothing from that table.
        if (layer == 0)
            r.include(table.extent(grow, visible_only, include_scratch));
        else if (layer >= 1 && layer <= table.highest_layer)
            r.include(table.layers[layer].extent(grow, visible_only, include_scratch));
    }
    return r;
}

lRECT layer_set_extent(const LAYER_CHOOSER_BASE& set, bool grow, bool selected_only,
                       bool skip_scratch_layers) {
    lRECT r;
    int l = 0;
    while (set.next(l)) {
        unsigned state = layer_state_bits(l);
        // Visibility is settled here from the layer state, which is why extent is called below
        // with its visible_only argument false.
        if (!(state & LAYER_VISIBLE) || (skip_scratch_layers && (state & LAYER_SCRATCH)))
            continue;
        // Starting at table 1 leaves out the unselected elements.
        for (int t = selected_only ? 1 : 0; t < 2; ++t)
            if (is_table_shown(t))
                r.include(ELEMENT_TABLES[t].layers[l].extent(grow, false, !skip_scratch_layers));
    }
    return r;
}

bool selection_frame(const LAYER_CHOOSER_BASE& set, int32_t dx, int32_t dy, bool grow,
                     bool skip_scratch) {
    const lRECT box = layer_set_extent(set, grow, false, skip_scratch);
    if (box.is_inverted())
        return false;
    // The sum is formed in 64 bits and then clamped: 2000000000 + 500000000 would overflow int32_t
    // before any limit could be applied. The negated margins are widened first for the same
    // reason, as the lowest int32_t has no positive counterpart.
    const auto widen = [](int32_t v, int64_t by) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{v} + by, -MAX_VALID_COORD, MAX_VALID_COORD));
    };
    const lRECT frame(widen(box.xmin, -int64_t{dx}), widen(box.ymin, -int64_t{dy}),
                      widen(box.xmax, dx), widen(box.ymax, dy));
    return g_db_services.set_frame_rect(frame);
}

lRECT visible_extent() {
    return layer_set_extent(LAYER_CHOOSER_BASE::all_layers(), true, false, true);
}

lPOINT APERTURE_BOX::set_from_slot(int slot) {
    shape = aperture_shape(slot);
    aperture_half_size(slot, &half_x, &half_y);
    return lPOINT(half_x, half_y);
}

// Sets the shape and half sizes but leaves the collected box alone, so regions of different sizes
// can be added to one box in turn.
void APERTURE_BOX::set_from_region(const REGION* region) {
    switch (region->kind) {
    case KIND_PAD:
    case KIND_TRACE:
    case KIND_ARC:
    case KIND_TEXT:
        set_from_slot(region->slot);
        break;
    case KIND_PATH:
        shape = 15;
        // The slot of a path is looked up as a tool, not as an aperture, and gives the same half
        // size in both directions.
        half_x = half_y = tool_half_diameter(region->slot);
        break;
    default:
        shape = 12;
        // Other kinds have no width to add, so their points enter the box without growth.
        half_x = half_y = 0;
        break;
    }
}

uint8_t g_draw_shape = 12;
lPOINT g_draw_half_size;

void set_draw_size_from_region(const REGION* region) {
    APERTURE_BOX box;
    box.set_from_region(region);
    g_draw_shape = box.shape;
    g_draw_half_size = {box.half_x, box.half_y};
}

// The corners may come in any order. With half sizes of 1, the corners (10, 5) and (2, 9) add the
// rectangle from (1, 4) to (11, 10).
void APERTURE_BOX::include_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    lRECT r(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    r.inflate_xy(half_x, half_y);
    box.include(r);
}

void APERTURE_BOX::include_point(int32_t x, int32_t y) {
    include_rect(x, y, x, y);
}

void APERTURE_BOX::include_segment(const END_PTS& s) {
    include_rect(s.p1.x, s.p1.y, s.p2.x, s.p2.y);
}

void APERTURE_BOX::include_arc(const lARC& arc) {
    lRECT r = arc.bounding_box();
    include_rect(r.xmin, r.ymin, r.xmax, r.ymax);
}

namespace {

struct OUTLINE_CONTEXT {
    EDGE_CHAIN* chain;
    bool fill_only;
};

bool add_outline_edges(REGION* r, void* context) {
    auto* ctx = static_cast<OUTLINE_CONTEXT*>(context);
    if (r->kind != KIND_TRACE && r->kind != KIND_ARC)
        return true;
    // NO_SLOT is tested first so that it never reaches the aperture lookup.
    if (ctx->fill_only && (r->slot == NO_SLOT || aperture_shape(r->slot) != 11))
        return true;
    // The offset of the step-repeat copy being walked is added to the edges only; the stored items
    // keep their coordinates.
    const lPOINT offset(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y);
    for (ITEM_LINK* i = r->items.next; i; i = i->next) {
        if (r->kind == KIND_TRACE) {
            const END_PTS& s = static_cast<TRACE_ITEM*>(i)->seg;
            lPOLY_EDGE e;
            e.start = s.p1 + offset;
            e.end = s.p2 + offset;
            ctx->chain->edges.push_back(e);
        } else {
            std::list<lARC> pieces;
            // One arc may give several edges, since it is cut at the quadrant borders first.
            static_cast<ARC_ITEM*>(i)->arc.split_at_quadrants(pieces);
            for (const lARC& piece : pieces) {
                lPOLY_EDGE e;
                static_cast<lARC&>(e) = piece;
                e.centre += offset;
                e.flags = EDGE_ARC | EDGE_CW_FORM;
                ctx->chain->edges.push_back(e);
            }
        }
    }
    return true;
}

} // namespace

// Earlier content of the chain is dropped. Edges are appended in walking order, layer by layer and
// unselected before selected, and are not joined or sorted here.
void collect_outline_edges(const LAYER_CHOOSER_BASE& set, bool fill_apertures_only,
                           EDGE_CHAIN& chain) {
    chain.clear();
    OUTLINE_CONTEXT ctx{&chain, fill_apertures_only};
    for (int l = 0; set.next(l);)
        for (int t = 0; t < 2; ++t)
            walk_layer_data_safe(ELEMENT_TABLES[t].layers[l], false, true, add_outline_edges, &ctx);
}

// The unit is chosen before rounding: 1536 gives "1.50 KBytes", while 1048575 is still below the
// next limit and gives "1024.00 KBytes".
CString byte_count_text(size_t size) {
    CString text;
    if (size < 1024)
        text.Format("%u bytes", static_cast<unsigned>(size));
    else if (size < 1048576)
        text.Format("%.2f KBytes", size / 1024.0);
    else if (size < 1073741824)
        text.Format("%.2f MBytes", size / 1048576.0);
    else
        text.Format("%.2f GBytes", size / 1073741824.0);
    return text;
}

namespace {

void report_database_failure(const char* text, size_t size) {
    g_view_dirty = 1;
    // The pending tables may hold elements moved out of the job: they go back rather than being
    // dropped. Should memory fail again while they go back, they are dropped.
    static bool returning = false;
    // The flag is static so that a nested call, made when returning the elements fails in turn,
    // sees it set and takes the clearing branch instead of recursing again.
    if (returning) {
        clear_pending_tables();
    } else {
        returning = true;
        return_pending_elements();
        returning = false;
    }
    // A known size takes precedence over the text, and the plain message is left for when neither
    // is given.
    if (size > 0)
        report_error(101, byte_count_text(size).GetString());
    else if (text && *text)
        report_error(142, text);
    else
        report_error(43);
}

} // namespace

void report_database_exception(const std::exception* e, size_t size) {
    report_database_failure(e ? e->what() : nullptr, size);
}

// Takes over the exception and deletes it once its text is copied, so the caller must not use it
// afterwards. A null exception leaves the text empty.
void report_database_exception(CException* e, size_t size) {
    char text[512] = "";
    if (e)
        e->GetErrorMessage(text, sizeof text);
    report_database_failure(text, size);
    if (e)
        e->Delete();
}
