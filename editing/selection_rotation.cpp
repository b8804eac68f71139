#include "editing/selection_rotation.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/REPORT_FILE.h"
#include "database/SET_OF_INTS.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/region_item_filter.h"
#include "database/text_geometry.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/transform.h"
#include "layers_dcodes/dcode_transcoding.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

namespace {

// The turn about the centre: the selector's own transform between two shifts.
dPOINT g_centre;
TRANSFORM_FN g_turn = identity_transform;

void turn_about_centre(dPOINT* p) {
    p->x -= g_centre.x;
    p->y -= g_centre.y;
    g_turn(p);
    p->x += g_centre.x;
    p->y += g_centre.y;
}

bool one_of(int shape, std::initializer_list<int> shapes) {
    for (int s : shapes)
        if (s == shape)
            return true;
    return false;
}

// The aperture turns into itself: a shape without orientation, or one symmetric under quarter
// turns under a quarter turn, and no rotation of its own.
bool turns_into_itself(const APERTURE& a, int quarter) {
    if (a.rotation != 0)
        return false;
    const uint8_t flags = shape_flags(a.shape);
    return (flags & k_sf_no_rotation) || (quarter < 4 && (flags & k_sf_quarter_turn_symmetric));
}

bool has_dcode(const REGION* r) {
    return (r->kind <= KIND_ARC || r->kind == KIND_TEXT) && r->slot >= 0 &&
           r->slot < k_no_dcode_slot;
}

// The selected groups that turn (step-and-repeat blocks stay as they are).
template <class F> void for_each_selected_group(F&& f) {
    for_each_shown_selected_group([&](REGION* r, int layer) {
        if (r->kind != KIND_SR)
            f(r, layer);
    });
}

// Error 79 when a trace, arc or text block would need an aperture that a turned stroke cannot
// keep: only round, square and rectangular apertures map, and only round ones at an angle that
// is no quarter turn. A half turn or mirror leaves every stroke as it is.
bool strokes_can_turn(int quarter) {
    SET_OF_INTS not_mappable;
    SET_OF_INTS not_round;
    for_each_selected_group([&](REGION* r, int) {
        if (!has_dcode(r) || r->kind == KIND_PAD)
            return;
        const DIX_DESC& e = g_dcode_table.entries[r->slot];
        if (turns_into_itself(e.aperture, quarter) || quarter == 2)
            return;
        if (!one_of(e.aperture.shape, {k_shape_circle, k_shape_square, k_shape_rectangle}))
            not_mappable.add(e.number);
        else if (e.aperture.shape != k_shape_circle && quarter == 4)
            not_round.add(e.number);
    });
    if (not_mappable.empty() && not_round.empty())
        return true;
    CString lines;
    if (!not_mappable.empty())
        lines = "  Traces can only be mapped to C, S, or R: " + not_mappable.to_text();
    if (!not_round.empty()) {
        if (!lines.IsEmpty())
            lines += "\n";
        lines += "  Traces must be mapped to C: " + not_round.to_text();
    }
    report_error(79, lines.GetString());
    return false;
}

// The aperture turned by the selector alone (no centre shift: sizes are vectors).
APERTURE turned_aperture(const APERTURE& a) {
    TRANSFORM_STATE saved;
    saved.save_and_set(current_rotation.forward);
    APERTURE copy(a);
    copy.apply_transform(true);
    return copy;
}

struct TURN_PLAN {
    std::map<int, int> slots;      // group slot -> slot after the turn
    std::set<int> turned_in_place; // whole-job mode: slots whose aperture turns itself
    std::vector<std::pair<int, int>> renumbered; // D-code numbers, in order of discovery
};

// Finds or makes every D code the turn needs before any element moves.
TURN_PLAN plan_dcodes(int quarter, bool whole_job) {
    TURN_PLAN plan;
    for_each_selected_group([&](REGION* r, int) {
        if (!has_dcode(r) || r->kind == KIND_TEXT || plan.slots.count(r->slot))
            return;
        const int slot = r->slot;
        const APERTURE& a = g_dcode_table.entries[slot].aperture;
        if (turns_into_itself(a, quarter) || (r->kind != KIND_PAD && quarter == 2)) {
            plan.slots[slot] = slot;
            return;
        }
        const APERTURE turned = turned_aperture(a);
        if (turned.shape == a.shape && turned.same_as(a, 0)) {
            plan.slots[slot] = slot;
            return;
        }
        if (whole_job) {
            plan.slots[slot] = slot;
            plan.turned_in_place.insert(slot);
            return;
        }
        int made = k_no_dcode_slot;
        if (!get_dcode_slot_for(&made, turned, 3, 10, true))
            throw_error("No D Code could be made for D%d turned",
                        g_dcode_table.entries[slot].number);
        plan.slots[slot] = made;
        if (made != slot)
            plan.renumbered.emplace_back(g_dcode_table.entries[slot].number,
                                         g_dcode_table.entries[made].number);
    });
    return plan;
}

void check_in_range(int kind, const ITEM_LINK* item, int layer) {
    const lRECT box = item_extent(kind, item);
    if (box.is_inverted())
        return;
    if (box.xmin < -MAX_VALID_COORD || box.ymin < -MAX_VALID_COORD || box.xmax > MAX_VALID_COORD ||
        box.ymax > MAX_VALID_COORD)
        throw_error("An element of layer %d would leave the coordinate range", layer);
}

// Turns the items of a leaf group in place; polygons that degenerate are deleted (counted).
void turn_items(REGION* r, bool mirrored, int layer, int& deleted) {
    keep_region_items(r, [&](ITEM_LINK* item) {
        if (!transform_item(r->kind, item, mirrored)) {
            ++deleted;
            return false;
        }
        check_in_range(r->kind, item, layer);
        return true;
    });
}

void check_list_in_range(const LIST_HOLDER* holder, int layer) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->is_leaf())
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                check_in_range(r->kind, i, layer);
        else if (r->is_block())
            check_list_in_range(r->block_holder(), layer);
    }
}

// A text block: its strokes turn, and its style follows (origin, angle and, for a mirror, the
// mirroring), so that rebuilding the block draws the strokes it now has.
void turn_text_block(REGION* r, int mode, double angle, int layer) {
    TEXT_BLOCK* t = r->text_block();
    if (!t)
        return;
    transform_list(t);
    check_list_in_range(t, layer);
    adapt_to_transform(*t, mode, angle);
    r->recompute_extent();
}

// The D codes defined now that were not at the start (made by a failed turn).
void remove_made_dcodes(const std::set<int>& before) {
    std::vector<DIX_DESC*> made;
    for_each_dcode([&](DIX_DESC& e) {
        if (e.number != 0 && !before.count(e.number) && !e.is_used())
            made.push_back(&e);
    });
    for (DIX_DESC* e : made)
        remove_dcode(e);
}

} // namespace

int rotate_or_mirror_selection(int32_t cx, int32_t cy, bool mirror, double angle, bool mirror_x,
                               const char* report_file) {
    if (!confirm_selection_without_sr())
        return -1;
    TRANSFORM_STATE saved;
    int quarter = 2;
    if (mirror) {
        current_rotation.set_mirror(mirror_x);
    } else {
        if (!std::isfinite(angle)) {
            show_status("The angle is no number");
            return -1;
        }
        quarter = current_rotation.set_angle(angle);
        if (quarter == 0)
            return 0;
    }
    g_turn = current_rotation.forward;
    g_centre = dPOINT(cx, cy);

    // Whole-job mode: the apertures turn themselves instead of taking new D codes.
    bool whole_job = ELEMENT_TABLES[0].empty();
    for (int l = 1; whole_job && l <= ELEMENT_TABLES[1].highest_layer; ++l)
        whole_job = ELEMENT_TABLES[1].layers[l].is_shown();

    if (!strokes_can_turn(quarter))
        return -1;

    std::set<int> numbers_before;
    for_each_dcode([&](DIX_DESC& e) { numbers_before.insert(e.number); });

    ROLLBACK_STEP step;
    int count = 0;
    int deleted = 0;
    TURN_PLAN plan;
    try {
        plan = plan_dcodes(quarter, whole_job);
        set_transform_function(turn_about_centre);
        const bool mirrored = mirror;
        // Every group turns before any merges, so that no group is turned twice.
        std::vector<REGION*> turned;
        for_each_selected_group([&](REGION* r, int layer) {
            const bool text = r->kind == KIND_TEXT;
            const int slot = has_dcode(r) && !text ? plan.slots.at(r->slot) : r->slot;
            count += text ? 1 : r->item_count();
            turned.push_back(r);
            change_group(r, slot, [&](REGION* g) {
                if (text)
                    turn_text_block(g,
                                    !mirror    ? TEXT_ROTATED
                                    : mirror_x ? TEXT_MIRRORED_X
                                               : TEXT_MIRRORED_Y,
                                    angle, layer);
                else if (g->is_leaf())
                    turn_items(g, mirrored, layer, deleted);
            });
        });
        for (REGION* r : turned)
            if (!merge_into_same_group(r) && r->is_leaf() && !r->items.next) {
                unlink_region(r);
                free_region(r);
            }
        // After the elements were recorded with the apertures they had, so that taking the step
        // back gives each its own aperture again.
        for (int slot : plan.turned_in_place) {
            APERTURE turned = turned_aperture(g_dcode_table.entries[slot].aperture);
            g_dcode_table.entries[slot].set_aperture(turned);
        }
        saved.restore();
    } catch (...) {
        saved.restore();
        step.finish(false);
        remove_made_dcodes(numbers_before);
        g_view_dirty = 1;
        report_current_exception();
        return -1;
    }
    step.finish(true);

    CString text = count_found_text(count, "element", mirror ? "mirrored" : "rotated");
    if (!plan.renumbered.empty())
        text += ". " +
                count_found_text(static_cast<int>(plan.renumbered.size()), "new D Code", "created");
    if (deleted)
        text += ". " + count_found_text(deleted, "degenerate polygon", "deleted");
    if (report_file && *report_file && !plan.renumbered.empty()) {
        REPORT_FILE report;
        if (report.open("Transcode Report", false, report_file, true) && report.is_open()) {
            for (const auto& [from, to] : plan.renumbered)
                report.write_transcode_line(false, from, to);
            text.Format("%s. Report in %s", text.GetString(), report.name.GetString());
            report.close(nullptr);
        }
    }
    show_status("%s", text.GetString());
    g_view_dirty = 1;
    if (count && g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    return count;
}
