/*
 * Builds soldermask openings by copying the pads of one layer, and on request its traces, arcs and
 * text, to another layer with swelled apertures. generate_soldermask works in two passes: the
 * first walks the source layer, finds or makes the D codes and collects the copies, the second
 * stores them in one undo step. As the first pass stores no elements, it can stop half way and has
 * only its new D codes to drop. The setup functions and GenerateSoldermask write the settings and
 * g_soldermask that the run works from, so they come before it.
 */
#include "analyses/soldermask/soldermask_generation.h"

#include "analyses/analysis_arguments.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/database_units.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "database/text_geometry.h"
#include "database/undo_recording.h"
#include "editing/tool_layers.h"
#include "editing/unused_pads.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "layers_dcodes/dcode_operations.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/aperture_recognition.h"
#include "view/selection_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The setup functions write the percentage and the first new D code here; generate_soldermask
// reads them and records the two layers of its run.
SOLDERMASK_RUN_OPTIONS g_soldermask;

namespace {

// Gives -1 for a slot outside the table, so progress and error texts can name a slot without
// checking it first.
int dcode_number_of_slot(int32_t slot) {
    return slot >= 0 && slot < k_no_dcode_slot ? int(g_dcode_table.entries[slot].number) : -1;
}

// Halves go away from zero for both signs: 2.5 gives 3 and -2.5 gives -3, so growing and shrinking
// round alike.
int32_t round_away(double v) {
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Ends the first pass: a D code that is undefined, or a refused warning.
struct RUN_STOPPED {};

} // namespace

// The percentage comes from g_soldermask, the other three values from the stored settings.
SOLDERMASK_SWELL SOLDERMASK_SWELL::from_settings() {
    using namespace settings_field;
    SOLDERMASK_SWELL s;
    s.mode = g_app_settings.get(soldermask_swell_mode);
    s.method = g_app_settings.get(soldermask_method);
    s.percentage = g_soldermask.percentage;
    s.amount = g_app_settings.get(soldermask_fixed_amount);
    return s;
}

// Changes the aperture in place; false means it could not be swelled. A computed change of 0 is a
// success without a call. With w = 60, h = 40 and 110 percent, method 0 passes 6 for both
// directions, taken from the longer side, and method 1 passes 6 and 4.
bool SOLDERMASK_SWELL::apply(APERTURE& aperture) const {
    if (mode == 1)
        return amount == 0 || swell_aperture(aperture, false, amount, amount, false);
    const double p = percentage / 100.0;
    const lPOINT size = aperture.get_size(true);
    const double w = std::abs(double(size.x)), h = std::abs(double(size.y));
    switch (method) {
    case 0: {
        const int32_t a = round_away(std::max(w, h) * (p - 1));
        return a == 0 || swell_aperture(aperture, false, a, a, false);
    }
    case 1: {
        const int32_t dx = round_away(w * (p - 1)), dy = round_away(h * (p - 1));
        return (dx == 0 && dy == 0) || swell_aperture(aperture, false, dx, dy, false);
    }
    // Scales both dimensions by the share, so the area changes by its square: 110 percent gives
    // 1.21 times the area.
    case 2:
        return !std::isfinite(p) || aperture.scale(p, true);
    // Solves (w + x)(h + x) = p * w * h, so that one x for both directions gives the wanted area.
    // With w = h = 100 and p = 1.44, half is 100, disc is 14400 with the root 120, and x = 4400 /
    // 220 = 20; 120 by 120 is 1.44 times 100 by 100.
    case 3: {
        const double half = (w + h) / 2;
        const double disc = half * half - (1 - p) * w * h;
        if (disc < 0)
            return false;
        // Dividing by this sum avoids the difference of two nearly equal numbers that the usual
        // formula has when p is near 1. The sum is 0 for an aperture without size, which is
        // refused; the negated test turns NaN away too.
        const double denominator = half + std::sqrt(disc);
        if (!(denominator > 0))
            return false;
        const int32_t x = round_away((p - 1) * w * h / denominator);
        return x == 0 || swell_aperture(aperture, false, x, x, false);
    }
    // The square root makes the area follow the percentage, not the sides: 144 percent scales by
    // 1.2.
    case 4: {
        const double f = std::sqrt(p);
        return !std::isfinite(f) || aperture.scale(f, true);
    }
    // An unknown method leaves the aperture as it is and counts as success.
    default:
        return true;
    }
}

namespace {

// A text block to be drawn on the soldermask layer with the swelled pen.
struct TEXT_COPY {
    CString text;
    CString font_name;
    lPOINT origin;
    TEXT_STYLE style;
    int32_t slot;
    int sublayer;
};

// Goes by type alone: unlike with first_with_data_of_type, the layer found may be empty or
// inactive. The bounds low and high are inclusive, and 0 means none.
int first_of_types_from(int from, int to, int low, int high) {
    for (int layer = from; layer <= to; ++layer) {
        const int type = LAYER_DESCRIPTORS[layer].type;
        if (type >= low && type <= high)
            return layer;
    }
    return 0;
}

} // namespace

// The region must be the very object listed in regions, since it is told from its neighbours by
// address; a copy would be compared with itself. A region without an outline touches nothing.
bool region_touches_another(const lPOLYGROUP& region,
                            const std::vector<const lPOLYGROUP*>& regions) {
    const lPOLY* own = region.outline();
    if (!own)
        return false;
    // Bridges gaps of up to a tenth of a mil between pieces, and at least one database unit.
    const int32_t t = std::max<int32_t>(1, to_db_units(0.1));
    const lRECT near{own->box.xmin - t, own->box.ymin - t, own->box.xmax + t, own->box.ymax + t};
    // Pairs whose boxes lie further apart than the tolerance are settled here, without the vertex
    // tests.
    for (const lPOLYGROUP* other : regions) {
        const lPOLY* o = other->outline();
        if (other == &region || !o || o->box.xmin > near.xmax || o->box.xmax < near.xmin ||
            o->box.ymin > near.ymax || o->box.ymax < near.ymin)
            continue;
        bool touches = false;
        // Vertices are tested both ways, because a corner of one region may lie on the middle of a
        // long edge of the other, where that one has no vertex.
        own->for_each_vertex(
            [&](lPOINT v) { touches = touches || o->distance_to_point(v.x, v.y) <= uint32_t(t); });
        o->for_each_vertex([&](lPOINT v) {
            touches =
                touches || (v.x >= near.xmin && v.x <= near.xmax && v.y >= near.ymin &&
                            v.y <= near.ymax && own->distance_to_point(v.x, v.y) <= uint32_t(t));
        });
        if (touches)
            return true;
    }
    return false;
}

// Tries to read a region as a standard pad. The outputs shape and centre are written only on
// success, so a caller must not use them after false.
bool region_pad_shape(const lPOLYGROUP& region, APERTURE& shape, lPOINT& centre) {
    if (region.outline() == nullptr || region.holes() != nullptr)
        return false; // empty, or with holes: a pour
    lPOLYGROUP copy(region);
    const lPOINT middle = copy.bbox_center();
    const lRECT box = copy.outline()->box;
    // Compared in 64 bits, since the difference of two int32 coordinates can overflow.
    const int64_t largest = to_db_units(k_largest_region_pad_mils);
    if (int64_t(box.xmax) - box.xmin > largest || int64_t(box.ymax) - box.ymin > largest)
        return false;
    // The copy is moved to the origin for the recognition, so the centre found is relative to the
    // old middle: a middle of (5000, 3000) and a request centre of (0, 10) give (5000, 3010).
    copy.translate(lPOINT(-middle.x, -middle.y));
    // Upright shapes first, then any rotation.
    for (int flag = 0; flag < 2; ++flag) {
        RECOGNITION_REQUEST request(copy, std::max<int32_t>(1, to_db_units(0.2)), 0, flag);
        recognize_aperture_shape(request);
        const int found = request.result.shape;
        if (found == k_shape_undefined || found >= k_shape_none)
            continue;
        aperture_move(shape, request.result);
        centre = lPOINT(middle.x + request.centre.x, middle.y + request.centre.y);
        return true;
    }
    return false;
}

// A type not listed counts as top side, so a plain pad layer leads to the top copper and the top
// mask.
bool is_bottom_side_type(int type) {
    return type == k_lt_cpl || type == k_lt_skl || type == k_lt_msl || type == k_lt_spl ||
           type == k_lt_cml || type == k_lt_bdl || type == k_lt_stl;
}

namespace {

// The first layer from `from` to `to` that is active, holds data and has the type.
int first_with_data_of_type(int from, int to, int type) {
    // Clamped to 1..255, the range of layer numbers, so a caller may pass bounds beyond it.
    for (int layer = std::max(from, 1); layer <= std::min(to, 255); ++layer)
        if (LAYER_DESCRIPTORS[layer].type == type && is_layer_active_with_data(layer))
            return layer;
    return 0;
}

} // namespace

// Tries one kind of layer after another and keeps the first hit. A hidden hit gives way to the
// highest visible layer; if no layer is visible, the hit itself comes back, or 0 when there was
// none.
int proposed_soldermask_padmaster(int current) {
    const int highest = highest_layer_in_use();
    if (current < 1 || current > 255)
        current = 1;
    const bool bottom = is_bottom_side_type(LAYER_DESCRIPTORS[current].type);
    // The outer copper of the side holds the pads the mask opens over; a pad layer next, then
    // the side's mask layer; a drill layer only when the job has none of these.
    int layer = first_with_data_of_type(1, highest, bottom ? k_lt_cpl : k_lt_cpu);
    if (layer == 0)
        layer = first_of_types_from(current, highest, k_lt_pad, k_lt_pad);
    if (layer == 0)
        layer = first_with_data_of_type(1, highest, bottom ? k_lt_msl : k_lt_msu);
    if (layer == 0)
        layer = first_of_types_from(current, highest, k_lt_msu, k_lt_msl);
    if (layer == 0)
        layer = first_of_types_from(current, highest, k_lt_dri, k_lt_dri);
    if (layer != 0 && layer_is_visible(layer))
        return layer;
    for (int l = highest; l >= 1; --l)
        if (layer_is_visible(l))
            return l;
    return layer;
}

// A mask layer that is the padmaster itself is passed over, as the openings would land among the
// pads they are made from. The proposal is then the layer above the highest in use, at most 255.
int proposed_soldermask_layer(int padmaster) {
    const bool bottom = padmaster >= 1 && padmaster <= 255 &&
                        is_bottom_side_type(LAYER_DESCRIPTORS[padmaster].type);
    const int mask = first_with_data_of_type(1, 255, bottom ? k_lt_msl : k_lt_msu);
    if (mask != 0 && mask != padmaster)
        return mask;
    return std::min(highest_layer_in_use() + 1, 255);
}

int generate_soldermask(int source, int target) {
    if (source < 1 || source > 255 || target < 1 || target > 255)
        return -1;
    using namespace settings_field;
    const uint8_t flags = g_app_settings.get(soldermask_flags);
    const SOLDERMASK_SWELL swell = SOLDERMASK_SWELL::from_settings();
    const int32_t tolerance = g_app_settings.get(soldermask_tolerance);
    const int32_t radius = std::max(0, g_soldermask.corner_radius.to_db_size());
    // The rounding step for D code sizes, a power of ten: with 6 decimals and index 1 the loop
    // runs three times and gives 1000. If the count is 0 or negative, the step stays 1.
    int32_t step = 1;
    for (int k = 0; k < db_unit_decimals() - 2 - int(g_app_settings.get(soldermask_round_index));
         ++k)
        step *= 10;
    // A negative slot means no restriction to one D code.
    const int current_slot =
        (flags & k_mask_current_dcode) ? g_selection_state.current_dcode_index() : -1;
    const bool frame_only = (flags & k_mask_frame_only) != 0;
    const lRECT frame = ::job_frame();
    g_soldermask.padmaster_layer = source;
    g_soldermask.soldermask_layer = target;

    const BUSY_GUARD busy(1);
    MESSAGE_SCOPE scope;
    report_error(0);
    g_dcodes_changed = 0;
    // The D codes present before the run, kept by address so that drop_new_dcodes can tell which
    // were added. It leaves those already in use.
    std::vector<DIX_DESC*> before;
    for_each_dcode([&](DIX_DESC& e) { before.push_back(&e); });
    const auto drop_new_dcodes = [&] {
        for_each_dcode([&](DIX_DESC& e) {
            if (std::find(before.begin(), before.end(), &e) == before.end() && !e.is_used())
                remove_dcode(&e);
        });
    };
    // First the copies and their D codes: a run that cannot finish changes nothing.
    std::vector<ELEMENT_VALUE> copies;
    std::vector<TEXT_COPY> texts;
    std::vector<std::pair<int32_t, int32_t>> done; // source slot -> target slot
    // The D code of the swelled copies of a slot; k_no_dcode_slot skips the group. Throws
    // RUN_STOPPED after error 50 or a refused warning 25.
    // The D code of a swelled aperture; k_no_dcode_slot when the swell fails. Throws
    // RUN_STOPPED after a refused warning 25 (`dcode` is the number it names).
    const auto swelled_slot = [&](APERTURE a, int dcode) {
        // A failed swell skips the elements without a question; the warning below is for a D code
        // that can be neither found nor made.
        if (!swell.apply(a))
            return k_no_dcode_slot;
        if (radius != 0 && (a.shape == k_shape_square || a.shape == k_shape_rectangle)) {
            const lPOINT e = a.get_size(true);
            // Rounded only when twice the radius is less than the shorter side: a radius of 10
            // rounds a side of 30 but leaves corners square on a side of 20.
            if (2 * int64_t(radius) < std::min(e.x, e.y))
                make_rounded_rectangle(a, e.x, e.y, radius);
        }
        // An existing D code within the tolerance (unless new ones are asked for), else one
        // from the first new D code on that is not defined: the copies are stored only after
        // this pass, so a D code made here is not yet in use and must not be taken again.
        int32_t slot = k_no_dcode_slot;
        if (!(flags & k_mask_new_dcodes))
            slot = find_or_make_dcode_for(a, 1, 0, tolerance, step, true);
        if (slot == k_no_dcode_slot)
            slot = find_or_make_dcode_for(a, 5, g_soldermask.first_new_dcode, 0, step, true);
        // Accepting the warning hands back k_no_dcode_slot, so these elements are left out and the
        // run goes on; refusing ends the run.
        if (slot == k_no_dcode_slot && !ask_warning(25, 1, dcode))
            throw RUN_STOPPED{};
        return slot;
    };
    // Results are remembered per source slot, failures included, so a D code is swelled once and
    // its warning asked at most once. The slot must have an aperture; the walk checks that before
    // it calls.
    const auto target_slot = [&](int32_t source_slot) {
        for (const auto& [from, to] : done)
            if (from == source_slot)
                return to;
        const APERTURE* own = aperture_of_slot(source_slot);
        progress_printf("Generating soldermask in layer %d. (D%d)", target,
                        dcode_number_of_slot(source_slot));
        APERTURE a;
        a.copy_from(*own, false, 0);
        // Changed before the swell, so a drill gets a round opening and not another drill shape.
        if (a.shape == k_shape_drill)
            a.change_shape(k_shape_circle, false);
        const int32_t slot = swelled_slot(std::move(a), dcode_number_of_slot(source_slot));
        done.push_back({source_slot, slot});
        return slot;
    };
    // Pads drawn as regions (G36/G37, as pcb-rnd writes SMD and square pads): each region that
    // is a standard pad shape gets the opening of that pad. The D codes of equal shapes are
    // found once.
    struct REGION_PAD_SLOT {
        APERTURE shape;
        int32_t slot;
    };
    std::vector<REGION_PAD_SLOT> region_slots;
    // Keyed by shape, x, y and rotation, because the D code of a region says nothing about its
    // outline. The dcode argument is only the number a warning names, that of the first region
    // with this shape.
    const auto region_slot = [&](const APERTURE& shape, int dcode) {
        for (const REGION_PAD_SLOT& r : region_slots)
            if (r.shape.shape == shape.shape && r.shape.x == shape.x && r.shape.y == shape.y &&
                r.shape.rotation == shape.rotation)
                return r.slot;
        APERTURE copy;
        copy.copy_from(shape, false, 0);
        const int32_t slot = swelled_slot(std::move(copy), dcode);
        REGION_PAD_SLOT entry;
        entry.shape.copy_from(shape, false, 0);
        entry.slot = slot;
        region_slots.push_back(std::move(entry));
        return slot;
    };
    int unrecognised_regions = 0;
    // The groups of a list: pads, with the traces option traces, arcs and text. A text in a
    // font of the catalogue is drawn anew with the swelled pen; the strokes of any other text
    // are copied like loose elements.
    // The dark regions of the padmaster: a piece of a pour that a board's polygon was cut into
    // touches its neighbours, a pad drawn as a region stands alone.
    std::vector<const lPOLYGROUP*> source_regions;
    // Collected before the walk and without the frame and D code filters, so a piece of a pour is
    // still recognised when its neighbour is filtered out. The pointers hold because the first
    // pass stores and deletes no elements.
    for (int t = 0; t < 2; ++t) {
        if (source > ELEMENT_TABLES[t].highest_layer)
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[source].head; s; s = s->next)
            if (!s->is_scratch())
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_POLYGON && r->is_visible())
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            if (static_cast<POLY_ITEM*>(i)->group.outline())
                                source_regions.push_back(&static_cast<POLY_ITEM*>(i)->group);
    }
    bool list_is_scratch = false;
    // A std::function, because the walk calls itself for the strokes of a text block. Those
    // strokes then meet the same D code and frame tests as loose elements.
    std::function<void(LIST_HOLDER*, int)> visit = [&](LIST_HOLDER* list, int sublayer) {
        for (REGION* r = list->first; r; r = r->next) {
            if (!r->is_visible())
                continue;
            const bool text = r->kind == KIND_TEXT;
            if (!text && !r->is_leaf())
                continue;
            if (r->kind == KIND_POLYGON) {
                // A clear (scratch) region cuts copper away: no pad there.
                if (list_is_scratch || (current_slot >= 0 && r->slot != current_slot))
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    APERTURE shape;
                    lPOINT centre;
                    const lPOLYGROUP& group = static_cast<POLY_ITEM*>(i)->group;
                    // Only a region with a pad shape is compared with the others, which spares the
                    // longer test. A square piece of a pour passes the first check and is caught
                    // by the second.
                    if (!region_pad_shape(group, shape, centre) ||
                        region_touches_another(group, source_regions)) {
                        ++unrecognised_regions;
                        continue;
                    }
                    // Pads are judged by their centre, here and below, so a pad that overhangs the
                    // frame still gets its opening.
                    if (frame_only && !frame.contains_rect(lRECT::of_point(centre)))
                        continue;
                    const int32_t slot = region_slot(shape, dcode_number_of_slot(r->slot));
                    if (slot == k_no_dcode_slot)
                        continue;
                    ELEMENT_VALUE v;
                    v.kind = KIND_PAD;
                    v.slot = slot;
                    v.table = 2;
                    v.layer = target;
                    v.sublayer = sublayer;
                    v.point = centre;
                    copies.push_back(v);
                }
                continue;
            }
            // Text counts with the traces here: without that option only pads and pad-shaped
            // regions are copied.
            if (r->kind != KIND_PAD &&
                !((flags & k_mask_traces) &&
                  (r->kind == KIND_TRACE || r->kind == KIND_ARC || text)))
                continue;
            if (text) {
                const TEXT_BLOCK& block = *r->text_block();
                lRECT box;
                if (!is_font_name(block.font_name.GetString()) ||
                    !text_block_extent(block, box)) {
                    visit(r->text_block(), sublayer);
                    continue;
                }
                if (frame_only && !frame.contains_rect(box))
                    continue;
                // Comes before the D code tests, so a barcode is copied whichever D code is
                // current, and with its own slot instead of a swelled one.
                if (is_barcode_font(find_font_index(block.font_name.GetString()))) {
                    // A barcode draws no pen: it is copied as it is.
                    texts.push_back({block.text, block.font_name, block.origin, block.style,
                                     r->slot, sublayer});
                    continue;
                }
            }
            if (current_slot >= 0 && r->slot != current_slot)
                continue;
            const APERTURE* own = aperture_of_slot(r->slot);
            // Must precede target_slot, which reads the aperture without a test. The throw leaves
            // the walk through all nested calls.
            if (!own || own->shape == k_shape_undefined) {
                report_error(50, dcode_number_of_slot(r->slot));
                throw RUN_STOPPED{};
            }
            if (own->shape == k_shape_thermal && !(flags & k_mask_heat_reliefs))
                continue;
            const int32_t slot = target_slot(r->slot);
            if (slot == k_no_dcode_slot)
                continue;
            if (text) {
                const TEXT_BLOCK& block = *r->text_block();
                texts.push_back(
                    {block.text, block.font_name, block.origin, block.style, slot, sublayer});
                continue;
            }
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                ELEMENT_VALUE v;
                v.kind = r->kind;
                v.slot = slot;
                v.table = 2;
                v.layer = target;
                v.sublayer = sublayer;
                lRECT box;
                if (r->kind == KIND_PAD) {
                    v.point = static_cast<PAD_ITEM*>(i)->pos;
                    box = lRECT::of_point(v.point);
                } else if (r->kind == KIND_TRACE) {
                    v.seg = static_cast<TRACE_ITEM*>(i)->seg;
                    box = v.seg.bounding_box();
                } else {
                    // Only pads, traces and arcs reach this loop, so the cast to ARC_ITEM holds.
                    // Another kind let through above would need a branch of its own.
                    v.arc = static_cast<ARC_ITEM*>(i)->arc;
                    box = v.arc.bounding_box();
                }
                // Traces and arcs need their whole bounding box inside the frame; one that crosses
                // the edge is left out, not cut.
                if (frame_only && !frame.contains_rect(box))
                    continue;
                copies.push_back(v);
            }
        }
    };
    // No copy has been stored when the walk stops, so the new D codes are all there is to take
    // back.
    try {
        for (int t = 0; t < 2; ++t) {
            if (source > ELEMENT_TABLES[t].highest_layer)
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[source].head; s; s = s->next) {
                // Nested calls see only a text block's list, so whether the sublayer is clear
                // reaches them through this variable, set before each walk.
                list_is_scratch = s->is_scratch();
                visit(s, s->number);
            }
        }
    } catch (const RUN_STOPPED&) {
        drop_new_dcodes();
        return -1;
    }
    int created = 0;
    {
        UndoStepScope undo;
        // Clearing comes before the storing, or it would take the new openings too. With equal
        // layers it is skipped, as it would delete the source pads.
        if ((flags & k_mask_clear_first) && target != source)
            clear_destination_layer(target);
        const uint8_t table = g_target_table;
        // The copies carry table 2 themselves, and the global is set to match while they are
        // stored; it is put back before the commit.
        g_target_table = 2;
        for (ELEMENT_VALUE& v : copies)
            store_value(v, true);
        for (const TEXT_COPY& c : texts) {
            // Order matters: text, font, origin and style feed the geometry, and the extent of the
            // owning group is computed from the geometry.
            TEXT_BLOCK* made = create_text_block(get_insert_list(2, target, c.sublayer), c.slot);
            made->text = c.text;
            made->font_name = c.font_name;
            made->origin = c.origin;
            made->style = c.style;
            // Drawable by the check of the first pass.
            text_element_make_geometry(*made);
            static_cast<REGION*>(made->owner)->recompute_extent();
        }
        g_target_table = table;
        created = commit_pending_redraw(false, true, false);
        if (created > 0 && target != source) {
            LYDESC& d = LAYER_DESCRIPTORS[target];
            if (d.name.IsEmpty()) {
                // The source name with its extension replaced: top.pad becomes top.msk. A dot
                // before the last slash belongs to a folder, so jobs.v2/top becomes
                // jobs.v2/top.msk. An empty source name leaves the target unnamed.
                std::string name = LAYER_DESCRIPTORS[source].name.GetString();
                const size_t dot = name.find_last_of('.');
                const size_t slash = name.find_last_of("\\/:");
                if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                    name.resize(dot);
                if (!name.empty())
                    d.assign_name((name + ".msk").c_str());
            }
            set_layer_type(target, k_lt_msu);
        }
    }
    // A run that created nothing does not mark the job as changed.
    if (created > 0 && g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    if (unrecognised_regions > 0)
        show_info("Pads/traces created = %d\nD Codes changed = %d\nRegions left without an "
                  "opening (no pad shape, or larger than a pad) = %d",
                  created, g_dcodes_changed, unrecognised_regions);
    else
        show_info("Pads/traces created = %d\nD Codes changed = %d", created, g_dcodes_changed);
    return created;
}

// The three options replace their stored flags, while the rest, such as traces and new D codes,
// stay as the setup functions left them. Bad layers are refused before the settings are touched.
int GenerateSoldermask(long padmaster, long soldermask, long clear_first, long frame_only,
                       long current_dcode_only) {
    if (padmaster < 1 || padmaster > 255 || soldermask < 1 || soldermask > 255)
        return -1;
    using namespace settings_field;
    uint8_t flags = g_app_settings.get(soldermask_flags) &
                    ~uint8_t(k_mask_clear_first | k_mask_frame_only | k_mask_current_dcode);
    if (clear_first)
        flags |= k_mask_clear_first;
    if (frame_only)
        flags |= k_mask_frame_only;
    if (current_dcode_only)
        flags |= k_mask_current_dcode;
    g_app_settings.set(soldermask_flags, flags);
    return generate_soldermask(int(padmaster), int(soldermask));
}

// All arguments are checked before the first is stored, so a refused call changes no setting. The
// report names the value that was refused.
bool SoldermaskSetupDCodes(long round_index, long create_new, double tolerance, long first_new) {
    int32_t db = 0;
    if (!user_length_to_db(tolerance, db)) {
        report_bad_real_argument(tolerance);
        return false;
    }
    if (first_new < 4 || first_new > 99999) {
        report_bad_real_argument(double(first_new));
        return false;
    }
    if (round_index < 0 || round_index > 4) {
        report_bad_real_argument(double(round_index));
        return false;
    }
    using namespace settings_field;
    g_app_settings.set(soldermask_round_index, uint8_t(round_index));
    uint8_t flags = g_app_settings.get(soldermask_flags) & ~uint8_t(k_mask_new_dcodes);
    if (create_new)
        flags |= k_mask_new_dcodes;
    g_app_settings.set(soldermask_flags, flags);
    g_app_settings.set(soldermask_tolerance, db);
    g_soldermask.first_new_dcode = int32_t(first_new);
    return true;
}

// Checks come before storing here too. Both amount and percentage are checked in either mode, so
// the unused one must also be valid; method is checked only when swelling by percentage.
bool SoldermaskSetupSwell(long by_fixed_amount, double percentage, long method, double amount,
                          long heat_reliefs, long traces) {
    int32_t db = 0;
    if (!user_length_to_db(amount, db)) {
        report_bad_real_argument(amount);
        return false;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(percentage >= 0.001 && percentage <= 1000.0)) {
        report_bad_real_argument(percentage);
        return false;
    }
    if (!by_fixed_amount && (method < 0 || method > 4)) {
        report_bad_real_argument(double(method));
        return false;
    }
    using namespace settings_field;
    g_app_settings.set(soldermask_swell_mode, uint8_t(by_fixed_amount ? 1 : 0));
    g_soldermask.percentage = percentage;
    g_app_settings.set(soldermask_fixed_amount, db);
    uint8_t flags =
        g_app_settings.get(soldermask_flags) & ~uint8_t(k_mask_heat_reliefs | k_mask_traces);
    if (heat_reliefs)
        flags |= k_mask_heat_reliefs;
    if (traces)
        flags |= k_mask_traces;
    g_app_settings.set(soldermask_flags, flags);
    // With a fixed amount the argument is ignored and the stored method stays for the next run by
    // percentage.
    if (!by_fixed_amount)
        g_app_settings.set(soldermask_method, uint8_t(method));
    return true;
}
