/*
 * Finds the board's outline, either as a polygon copied for the caller or as a pointer into the
 * element database. board_outline_polygon prefers a lone polygon element on the set's first layer
 * and otherwise links edges from the outline layers into rings and judges the largest.
 * largest_board_outline_element looks only at polygon elements already stored on those layers.
 */
#include "polyops/board_outline.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_lengths.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/layer_types.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/edge_connectivity.h"
#include "polyops/medial_axis.h"

#include <cmath>
#include <list>

namespace {

// The outline of the one polygon element of the layer (tables 0 and 1); null when not found.
std::unique_ptr<lPOLY> single_polygon_outline(int layer) {
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next) {
            std::unique_ptr<lPOLY> found;
            auto visit = [&](REGION* r) {
                if (r->kind != KIND_POLYGON)
                    return true;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOLY* outline = static_cast<POLY_ITEM*>(i)->group.polygons;
                    if (!outline)
                        continue;
                    found = std::make_unique<lPOLY>(*outline);
                    // The copy stands alone, without the holes that follow the outline in its
                    // group.
                    found->next = nullptr;
                    // The offset is global state read during the walk, so the copy is shifted
                    // here, before the callback returns.
                    if (CURRENT_SR_OFFSET.x != 0 || CURRENT_SR_OFFSET.y != 0)
                        found->translate({CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y});
                    return false;
                }
                return true;
            };
            walk_regions(
                s, false, false, SR_EXPAND,
                [](REGION* r, void* c) { return (*static_cast<decltype(visit)*>(c))(r); }, &visit);
            if (found)
                return found;
        }
    return nullptr;
}

} // namespace

std::unique_ptr<lPOLY> board_outline_polygon(const LAYER_CHOOSER_BASE& set) {
    const int first = set.first();
    if (first <= 0)
        return nullptr;
    // With exactly one polygon the answer is final: if it has no outline the result is null, and
    // the linked edges below are not tried.
    if (layer_kind_counts_both(first, false).n[KIND_POLYGON] == 1)
        return single_polygon_outline(first);

    // These layers are chosen by type alone; the caller's set plays no further part.
    LAYER_CHOOSER_BASE outline_layers;
    for (int l = 1; l <= 255; ++l)
        if (layer_desc(l).type == k_lt_bol)
            outline_layers.set(l, true);
    EDGE_CHAIN chain;
    collect_outline_edges(outline_layers, false, chain);
    std::list<lPOLY*> found;
    // The list owns raw polygons. This guard is set up before the linking fills it, so they are
    // freed on every way out, exceptions included.
    struct FREE_ALL {
        std::list<lPOLY*>& list;
        ~FREE_ALL() {
            for (lPOLY* p : list)
                delete p;
        }
    } free_all{found};
    connect_edge_chain(found, chain, static_cast<uint32_t>(to_db_units(3.0)), 0, 0);
    const lPOLY* best = nullptr;
    double best_area = 0;
    for (const lPOLY* p : found) {
        // The sign of the area depends on the ring's direction, so sizes compare by absolute
        // value.
        const double a = std::fabs(p->area());
        if (!best || a > best_area) {
            best = p;
            best_area = a;
        }
    }
    // A sliver (two lines drawn over each other, a thin slot) is no board.
    if (!best || best_area <= 0 || inscribed_area_ratio(*best) < 0.05)
        return nullptr;
    // The winner is copied because the guard deletes the listed polygons on return.
    auto out = std::make_unique<lPOLY>(*best);
    out->next = nullptr;
    return out;
}

const lPOLYGROUP* largest_board_outline_element() {
    const lPOLYGROUP* best = nullptr;
    double best_area = 0;
    for (int l = 1; l <= 255; ++l) {
        if (layer_desc(l).type != k_lt_bol)
            continue;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_POLYGON)
                        continue;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                        const lPOLY* p = g.outline();
                        const double a = p ? std::fabs(p->area()) : 0;
                        // Starting from 0 with a strict comparison, a group with no outline or no
                        // area is never chosen, and the first of equals stays.
                        if (a > best_area) {
                            best = &g;
                            best_area = a;
                        }
                    }
                }
    }
    return best;
}
