/*
 * Compares two layers shape by shape through indexed shape sets and turns each mismatch into a
 * point marker; a second operation turns markers into pads on empty layers. The check walks the
 * openings and then the pads, testing each shape against the shapes of the other set that touch
 * it. The global marker list is the state both share: the check empties, refills and sorts it, and
 * the storing only reads it. New elements pass through the pending tables, which are committed on
 * success and emptied when an exception passes through.
 */
#include "stencil/sanity_check.h"

#include "analyses/result_windows.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/aperture_text.h"
#include "database/db_lengths.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/text_geometry.h"
#include "database/undo_recording.h"
#include "editing/annotations.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/time_texts.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/GRP_QT.h"
#include "view/element_insertion.h"
#include "view/markers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <utility>
#include <vector>

namespace {

// The sum is taken in 64 bits because two large 32-bit coordinates could overflow. An odd sum is
// rounded towards zero: -3 and 0 give -1, 0 and 3 give 1.
lPOINT box_centre(const lRECT& b) {
    return lPOINT(int32_t((int64_t(b.xmin) + b.xmax) / 2), int32_t((int64_t(b.ymin) + b.ymax) / 2));
}

bool box_holds_point(const lRECT& b, lPOINT p) {
    return p.x >= b.xmin && p.x <= b.xmax && p.y >= b.ymin && p.y <= b.ymax;
}

bool box_inside(const lRECT& inner, const lRECT& outer) {
    return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin &&
           inner.ymax <= outer.ymax;
}

// The merged shapes of a layer without those that have holes, indexed.
void load_hole_free_shapes(GRP_QT& set) {
    set.load_layer(false, true, true, 0);
    lPOLYGROUP_CHAIN kept;
    while (lPOLYGROUP* g = set.groups.pop_front()) {
        if (g->holes()) {
            // Popping has already unlinked the shape from the set, so a holed one is handed to a
            // short-lived chain instead of being left without an owner.
            lPOLYGROUP_CHAIN dropped(g);
            continue;
        }
        kept.push_back(g);
    }
    set.groups = std::move(kept);
    // The chain has just been replaced, so what the set derives from it is recomputed before the
    // tree used by the searches is built.
    set.recompute_from_chain();
    set.build_tree();
}

// The entries of `set` whose shapes meet the probe's shape.
std::vector<GRP_QT_ENTRY*> touching(GRP_QT& set, GRP_QT_ENTRY& probe) {
    std::vector<GRP_QT_ENTRY*> out;
    if (!set.root)
        return out;
    // The callback returns false even for a hit, so the search goes on and gathers every match
    // instead of stopping at the first. The probe's box narrows the candidates; the outline test
    // then decides.
    set.root->find_first(
        [&](GRP_QT_ENTRY& e) {
            if (e.group() && probe.poly.interaction(e.poly) != INTERACTION_APART)
                out.push_back(&e);
            return false;
        },
        probe.box);
    return out;
}

// Here t is a fraction, not a percentage, and it matters only in the last test for a single pad.
bool opening_passes(GRP_QT_ENTRY& opening, const std::vector<GRP_QT_ENTRY*>& pads, double t) {
    if (pads.empty())
        return false;
    if (pads.size() > 1) {
        // One pad that is not contained is enough to fail the opening, however well the others
        // fit.
        for (GRP_QT_ENTRY* pad : pads)
            if (opening.poly.contains_group(pad->poly, 0) == 0)
                return false;
        return true;
    }
    const lRECT& B = pads.front()->box;
    const lPOINT c1 = box_centre(opening.box);
    if (!box_holds_point(B, c1))
        return false;
    // Nesting passes whatever the offset: a pad box from 0 to 100 and an opening box from 10 to 30
    // have centres 30 apart, yet pass even with t = 0.
    if (box_inside(opening.box, B) || box_inside(B, opening.box))
        return true;
    const lPOINT c2 = box_centre(B);
    const double w = double(B.xmax) - B.xmin, h = double(B.ymax) - B.ymin;
    const double dx = std::fabs(double(c1.x) - c2.x), dy = std::fabs(double(c1.y) - c2.y);
    // The offset is measured against the pad's size, separately for each axis. With t = 0.1, a pad
    // 200 wide and 100 high allows 20 in x and 10 in y. A box without width or height would divide
    // by zero, so there the centres must agree exactly.
    const bool x_ok = w > 0 ? dx / w <= t : dx == 0;
    const bool y_ok = h > 0 ? dy / h <= t : dy == 0;
    return x_ok && y_ok;
}

// "NO PROBLEMS WERE FOUND - <date>" into the layer above the highest one in use.
void store_timestamp() {
    const int target =
        1 + std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer);
    if (target > 255) {
        show_error("Can't find an empty layer");
        return;
    }
    const std::time_t now = std::time(nullptr);
    CString when;
    // If the local time can't be obtained, the date stays empty and the text is still stored.
    std::tm local{};
    if (localtime_r(&now, &local))
        when = clock_time_text(local, true);
    const CString text = format_cstring("NO PROBLEMS WERE FOUND - %s", when.GetString());
    UndoStepScope step;
    const int dcode = get_round_dcode(to_db_units(14.0), 1000);
    if (dcode == 0) {
        show_error("Can't generate new D Code for text");
        return;
    }
    TEXT_BLOCK record = settings_text_record(text, lPOINT(0, 0), to_db_units(350.0));
    lRECT box;
    // The text is laid out at (0, 0) first to measure it, then moved back by its centre so that it
    // ends up centred on the origin. An extent from (0, 0) to (4000, 300) gives the origin (-2000,
    // -150).
    if (text_block_extent(record, box) && !box.is_inverted()) {
        const lPOINT c = box_centre(box);
        record.origin = lPOINT(-c.x, -c.y);
    }
    try {
        add_text_block(target, record, dcode_slot_of(dcode));
    } catch (...) {
        // A partly built text must not stay pending, where a later commit could pick it up; the
        // caller still gets the exception.
        clear_pending_tables();
        throw;
    }
    commit_pending_selected(false);
}

} // namespace

int check_stencil_against_pads(double percent) {
    std::vector<int> layers;
    // Counting upwards puts the lower-numbered layer first, and that position alone decides which
    // layer is taken as the pads.
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l))
            layers.push_back(l);
    if (layers.size() != 2) {
        show_error("Make only two layers visible (the layers to check)");
        return -1;
    }
    const int l1 = layers[0], l2 = layers[1];
    const double t = percent / 100.0;
    if (result_windows().close_markers)
        result_windows().close_markers();
    g_marker_list.clear();
    {
        // This block ends the busy state and the progress display, and frees both shape sets,
        // before the question or the result window below appears.
        BUSY_GUARD wait(1);
        PROGRESS_SCOPE progress("Checking", false, true);
        GRP_QT pads{uint32_t(l1)}, openings{uint32_t(l2)};
        GRP_QT_SCOPE scope(&pads);
        load_hole_free_shapes(pads);
        load_hole_free_shapes(openings);
        if (pads.root && openings.root) {
            // Only openings are filtered by centre; an untouched pad with the same centre as a
            // reported opening still adds its own marker.
            std::set<std::pair<int32_t, int32_t>> reported;
            openings.root->walk([&](GRP_QT_ENTRY& g) {
                if (!g.group())
                    return;
                if (opening_passes(g, touching(pads, g), t))
                    return;
                const lPOINT c1 = box_centre(g.box);
                if (reported.insert({c1.x, c1.y}).second)
                    add_point_marker(g_marker_list, l1, l2, c1);
            });
            // The second pass finds pads that no opening touches, which the walk over the openings
            // can't see. A pad under a badly placed opening is not repeated here, as the opening
            // has been marked.
            pads.root->walk([&](GRP_QT_ENTRY& h) {
                if (h.group() && touching(openings, h).empty())
                    add_point_marker(g_marker_list, l1, l2, box_centre(h.box));
            });
        }
    }
    const int found = int(g_marker_list.markers.size());
    if (found == 0) {
        if (ask_yes_no("%s", "No problems were found.\nStore timestamp in empty layer"))
            store_timestamp();
        return 0;
    }
    sort_markers(g_marker_list);
    // The kind is set only once there is a marker; stencil_check_markers_present tests it together
    // with the list not being empty.
    g_marker_list.kind = k_stencil_check_marker_kind;
    if (result_windows().open_markers)
        result_windows().open_markers("Stencil Check Problems", "problem", true);
    return found;
}

bool stencil_check_markers_present() {
    return g_marker_list.kind == k_stencil_check_marker_kind && !g_marker_list.markers.empty();
}

// The kind of the marker list is not tested, so markers from another check are stored in the same
// way.
int store_check_markers_in_empty_layers() {
    std::set<int> groups;
    for (const GX_MARKER& m : g_marker_list.markers)
        groups.insert(m.layer);
    const int n = int(groups.size());
    if (n == 0)
        return 0;
    int first = 0;
    // The last start tried is 255 - n, so the run ends at 254 at the latest: three groups try
    // starts up to 252, which covers 252 to 254.
    for (int l = 1; l <= 255 - n && first == 0; ++l) {
        bool empty = true;
        for (int k = l; k < l + n && empty; ++k)
            empty = !layer_has_data(k);
        if (empty)
            first = l;
    }
    if (first == 0) {
        if (n == 1)
            show_error("Can't find an empty layer");
        else
            show_error("Can't find %d consecutive empty layers", n);
        return 0;
    }
    const CString target = format_cstring("T, Diam=%s, TargetType=10",
                                          format_db_length(to_db_units(40.0)).GetString());
    const int dcode = dcode_for_aperture_text(target.GetString(), 5000);
    if (dcode == 0)
        return 0;
    const int slot = dcode_slot_of(dcode);
    // The set is sorted and free of duplicates, so a group's position here is its offset from the
    // first target layer. Groups 3 and 7 with first = 40 go to layers 40 and 41.
    std::vector<int> layer_of_group(groups.begin(), groups.end());
    {
        BUSY_GUARD busy(1);
        UndoStepScope step;
        try {
            for (const GX_MARKER& m : g_marker_list.markers) {
                int index = 0;
                // The search needs no end test, because the groups were collected from these same
                // markers.
                while (layer_of_group[size_t(index)] != m.layer)
                    ++index;
                ELEMENT_VALUE v;
                v.kind = KIND_PAD;
                v.slot = slot;
                v.table = 2;
                v.layer = first + index;
                v.point = m.location();
                lRECT box;
                box.include_point(v.point);
                v.sublayer = choose_sublayer_number(false, v.layer, box);
                g_target_table = 2;
                store_value(v, true);
            }
        } catch (...) {
            clear_pending_tables();
            throw;
        }
        commit_pending_redraw(false, true, true);
    }
    const CString range =
        n == 1 ? format_cstring("%d", first) : format_cstring("%d-%d", first, first + n - 1);
    show_info("Markers stored in layer(s) %s", range.GetString());
    clear_progress_text();
    return first;
}
