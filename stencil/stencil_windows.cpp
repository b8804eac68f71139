// The windows step of stencil generation.
#include "stencil/stencil_windows.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/REGION.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "foundation/int_rounding.h"
#include "layers_dcodes/dcode_operations.h"
#include "polysets/GRP_QT.h"
#include "polysets/aperture_outlines.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"

#include <cmath>
#include <cstdlib>

namespace {

// The pieces of the pad being processed, waiting for its elements.
lPOLYGROUP_CHAIN g_window_pieces;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain cast would cut both
// towards zero.
int32_t rounded(double v) {
    return int32_t(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// A round-ended stroke of width `gap` along the segment, added to the cuts.
void add_cut(lPOLYGROUP_CHAIN& cuts, END_PTS segment, int32_t gap) {
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = gap;
    round.y = 0;
    // Without a stroke nothing is cut. release hands the polygon over to the chain.
    if (std::unique_ptr<lPOLYGROUP> stroke = make_draw_group(segment, round))
        cuts.push_front(stroke.release());
}

// n - 1 straight cuts across an extent S (centred on the origin) along one axis.
void add_grid_cuts(lPOLYGROUP_CHAIN& cuts, bool along_y, int n, int32_t extent, int32_t across,
                   int32_t gap) {
    // One segment needs no cut, and the return also keeps n = 0 away from the division below.
    if (n < 2)
        return;
    // s is the width of one window once the n - 1 gaps are taken out. Extent 100, n = 3 and gap 10
    // give s = 26.67, so the cut centres fall at -50 + 32 = -18 and -50 + 68 = 18.
    const double s = (double(extent) - double(n - 1) * gap) / n;
    const int32_t start = -(extent / 2);
    // The two ends lie exactly across apart even when it is odd: 101 gives -50 and 51.
    const int32_t a1 = -(across / 2), a2 = across - across / 2;
    for (int i = 0; i < n - 1; ++i) {
        const int32_t at = start + rounded(s + gap / 2.0 + i * (s + gap));
        const END_PTS segment = along_y ? END_PTS{{a1, at}, {a2, at}} : END_PTS{{at, a1}, {at, a2}};
        add_cut(cuts, segment, gap);
    }
}

// The diagonal cuts of one direction (1 ascending, 2 descending).
void add_diagonal_cuts(lPOLYGROUP_CHAIN& cuts, int direction, bool main_y, int c_main,
                       int c_other, int n_model, int32_t extent, int32_t across, int32_t gap) {
    if (n_model < 1)
        return;
    // Each k is a line from mark k on one edge to mark k + offset on the opposite edge. With
    // c_main = n_model = 3 and c_other = 2, ascending runs k = -1 to 2 and descending k = 1 to 4,
    // four lines each. The next k on either side would only touch a corner of the pad.
    const int first = direction == 1 ? -c_other + 1 : 1;
    const int last = direction == 1 ? c_main - 1 : c_main + c_other - 1;
    const int offset = direction == 1 ? c_other : -c_other;
    const int32_t shift = extent / 2;
    const int32_t a1 = -(across / 2), a2 = across - across / 2;
    for (int k = first; k <= last; ++k) {
        // For extent 120 and n_model = 3 the marks lie 40 apart, so k = 0 with offset 2 runs from
        // -60 to 20.
        const int32_t p1 = rounded(double(k) * extent / n_model) - shift;
        const int32_t p2 = rounded(double(k + offset) * extent / n_model) - shift;
        END_PTS segment = main_y ? END_PTS{{a1, p1}, {a2, p2}} : END_PTS{{p1, a1}, {p2, a2}};
        if (!segment.extend(2.0 * gap))
            continue;
        add_cut(cuts, segment, gap);
    }
}

} // namespace

bool windows_counts_swapped(double rotation) {
    // The sign and half turns drop out: -90 and 270 both become 90 and swap the counts, while
    // exactly 45 does not.
    const double a = std::fmod(std::fabs(rotation), 180.0);
    return a > 45.0 && a < 135.0;
}

lPOLYGROUP_CHAIN split_pad(STENCIL_MODEL& model, const APERTURE& aperture) {
    STENCIL_OPTIONS& o = model.options;
    int cx = o.segments_x, cy = o.segments_y;
    if (windows_counts_swapped(aperture.rotation))
        std::swap(cx, cy);
    const lPOINT size = aperture.get_size(false);
    // This also fills the amounts that centre_shift reads further down, so it has to run before
    // it.
    const STENCIL_SIZE reduced = o.apply_reduce_expand(size.x, size.y);
    if (reduced.w < 1 || reduced.h < 1)
        return {};
    // The pad reduced or expanded, unrotated, centred on the origin.
    APERTURE pad(aperture);
    // The cuts are laid along the axes of the upright pad; the rotation is put back at the end.
    pad.set_rotation(0);
    if (reduced.w != size.x || reduced.h != size.y) {
        if (!swell_aperture(pad, false, reduced.w - size.x, reduced.h - size.y, true))
            return {};
    }
    lPOLYGROUP_CHAIN pieces;
    group_chain_from_aperture(pieces, pad, false);
    if (pieces.is_empty())
        return {};
    const int32_t W = reduced.w, H = reduced.h, gap = o.gap;
    lPOLYGROUP_CHAIN cuts;
    if (!o.diagonal) {
        if (cx > 1 || cy >= 2) {
            add_grid_cuts(cuts, true, cy, H, W, gap);
            add_grid_cuts(cuts, false, cx, W, H, gap);
        }
    } else {
        // A two-bit mask: 1 ascending, 2 descending, and for other modes both, which makes the
        // crosshatch.
        const int direction = o.diagonal_mode == 1 ? 1 : o.diagonal_mode == 2 ? 2 : 3;
        const bool main_y = cy >= cx;
        const int c_main = main_y ? cy : cx, c_other = main_y ? cx : cy;
        const int n_model = main_y ? o.segments_y : o.segments_x;
        const int32_t extent = main_y ? H : W, across = main_y ? W : H;
        if (direction & 1)
            add_diagonal_cuts(cuts, 1, main_y, c_main, c_other, n_model, extent, across, gap);
        if (direction & 2)
            add_diagonal_cuts(cuts, 2, main_y, c_main, c_other, n_model, extent, across, gap);
    }
    if (!cuts.is_empty())
        subtract_chains(pieces, cuts, false);
    pieces.remove_empty();
    if (pieces.is_empty())
        return {};
    // An asymmetric reduce/expand keeps the other sides in place.
    const lPOINT shift = o.centre_shift();
    // The shift is in the pad's own axes, so it must come before the rotation, which turns it
    // along with the pieces.
    if (shift.x || shift.y)
        pieces.translate(shift);
    if (aperture.rotation != 0)
        pieces.rotate(aperture.rotation, false);
    return pieces;
}

// The group callback prepares the pieces for a block's aperture, centred on the origin, and the
// pad callback places a copy at each pad. g_window_pieces links the two and is cleared on the
// normal and the exceptional way out.
void split_into_windows(STENCIL_MODEL& model) {
    g_window_pieces.clear();
    const auto pads_of_group = [&]() -> ACT_V {
        g_window_pieces.clear();
        REGION* region = g_current_block;
        // The kind test is also what makes the cast to PAD_ITEM in each_pad valid.
        if (!region || region->kind != KIND_PAD)
            return ACT_SKIP;
        const APERTURE* aperture = aperture_of_slot(region->slot);
        if (!aperture)
            return ACT_SKIP;
        if (!model.model_shape.IsEmpty() &&
            !same_model_shape(model.model_shape, model_shape_text(*aperture)))
            return ACT_SKIP;
        g_window_pieces = split_pad(model, *aperture);
        return g_window_pieces.is_empty() ? ACT_SKIP : ACT_KEEP;
    };
    const auto each_pad = [&]() -> ACT_V {
        const auto* pad = static_cast<const PAD_ITEM*>(g_walk_cursor.item);
        // A copy, because translate moves the polygons and the next pad needs them still centred
        // on the origin.
        lPOLYGROUP_CHAIN copy(g_window_pieces);
        copy.translate(pad->pos + lPOINT{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y});
        // The target table is a global, so the old value is put back on both ways out of the call.
        const uint8_t saved_target = g_target_table;
        g_target_table = 3;
        try {
            add_stencil_polygons(model, copy, &pad->props);
        } catch (...) {
            g_target_table = saved_target;
            throw;
        }
        g_target_table = saved_target;
        return ACT_DELETE;
    };
    try {
        run_element_operation(pads_of_group, each_pad);
    } catch (...) {
        g_window_pieces.clear();
        throw;
    }
    g_window_pieces.clear();
}
