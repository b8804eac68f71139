#include "layers_dcodes/dcode_transcoding.h"

#include "database/DCODE_TABLE.h"
#include "database/dcode_table_batch.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/EL_PLACE.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "database/undo_slot_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "layers_dcodes/dcode_operations.h"
#include "view/VIEW_OVERLAYS.h"
#include "database/layer_sets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

UNIQUE_SHAPES_PARAMS g_unique_shapes_params;

namespace {

void data_changed() {
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

// What Unique Shapes compares of an aperture: a drill aperture carries its tool's type itself
// and no tool number, so that diameter and type count but not the number.
APERTURE comparable_copy(const APERTURE& a) {
    APERTURE c(a);
    if (c.shape == k_shape_drill)
        c.y = 0;
    return c;
}

// Shapes whose comparison is a relative comparison of the X size (and more): their candidates
// can be sorted by X and only a window of X sizes compared. Every other shape compares its
// whole class.
bool compared_by_size(int shape) {
    switch (shape) {
    case k_shape_drill:
    case k_shape_fill:
    case k_shape_undefined:
    case k_shape_custom:
    case k_shape_named_custom:
    case k_shape_thermal:
    case k_shape_thermal_short:
    case k_shape_blanked:
        return false;
    default:
        return true;
    }
}

struct CANDIDATE {
    int number;
    int slot;
    APERTURE copy;
    bool taken = false; // mapped to an earlier candidate
    size_t into = 0;    // when taken: the index of that candidate
};

// The X sizes an aperture of size x can equal within `percent` (within_percent compares the
// difference with the larger size's share).
void size_window(int32_t x, double percent, double& lo, double& hi) {
    const double f = percent / 100.0;
    if (x < 0 || f >= 1.0) {
        lo = -HUGE_VAL;
        hi = HUGE_VAL;
        return;
    }
    lo = x * (1.0 - f) - 1.0;
    hi = x / (1.0 - f) + 1.0;
}

// Candidate B -> candidate A (indexes into cands), in the candidates' order: each candidate in
// number order takes every later, untaken candidate equal to it. Candidates are bucketed by
// shape and sorted by X size, so a candidate meets only those of its shape whose size could
// match.
std::vector<std::pair<size_t, size_t>> group_candidates(std::vector<CANDIDATE>& cands,
                                                         int32_t tolerance) {
    std::map<int, std::vector<size_t>> by_shape; // shape -> candidate indexes sorted by x
    for (size_t i = 0; i < cands.size(); ++i)
        by_shape[cands[i].copy.shape].push_back(i);
    for (auto& [shape, list] : by_shape)
        std::sort(list.begin(), list.end(), [&](size_t a, size_t b) {
            if (cands[a].copy.x != cands[b].copy.x)
                return cands[a].copy.x < cands[b].copy.x;
            return cands[a].number < cands[b].number;
        });
    for (size_t ai = 0; ai < cands.size(); ++ai) {
        CANDIDATE& a = cands[ai];
        if (a.taken)
            continue;
        const lPOINT size = a.copy.get_size(true);
        const int32_t s = std::max(size.x, size.y);
        const double percent = s != 0 ? double(tolerance) * 100.0 / s : 0.0;
        const std::vector<size_t>& list = by_shape[a.copy.shape];
        auto first = list.begin();
        auto last = list.end();
        if (compared_by_size(a.copy.shape)) {
            double lo, hi;
            size_window(a.copy.x, percent, lo, hi);
            first = std::lower_bound(list.begin(), list.end(), lo,
                                     [&](size_t i, double v) { return cands[i].copy.x < v; });
            last = std::upper_bound(first, list.end(), hi,
                                    [&](double v, size_t i) { return v < cands[i].copy.x; });
        }
        for (auto it = first; it != last; ++it) {
            CANDIDATE& b = cands[*it];
            if (b.taken || b.number <= a.number)
                continue;
            if (a.copy.same_as(b.copy, percent)) {
                b.taken = true;
                b.into = ai;
            }
        }
    }
    std::vector<std::pair<size_t, size_t>> mapping;
    for (size_t b = 0; b < cands.size(); ++b)
        if (cands[b].taken)
            mapping.emplace_back(b, cands[b].into);
    return mapping;
}

bool layer_chosen(int layer, uint8_t flags) {
    return !(flags & k_unique_active_layers) || is_layer_active_with_data(layer);
}

// The D code of a group and of everything a text block holds.
void set_group_slot(REGION* r, int slot) {
    r->slot = slot;
    if (r->kind == KIND_TEXT)
        if (LIST_HOLDER* nested = r->block_holder())
            for (REGION* n = nested->first; n; n = n->next)
                if (n->kind <= KIND_ARC)
                    n->slot = slot;
}

} // namespace

void change_group(REGION* r, int slot, const std::function<void(REGION*)>& change) {
    undo_record_region(r, 1);
    update_region_use_counts(r, true);
    try {
        if (change)
            change(r);
    } catch (...) {
        // What changed so far becomes the group's after image, so that taking the open step
        // back replaces the group whole.
        update_region_use_counts(r, false);
        undo_record_region(r, 0);
        throw;
    }
    if (r->slot != slot)
        set_group_slot(r, slot);
    update_region_use_counts(r, false);
    undo_record_region(r, 0);
}

bool merge_into_same_group(REGION* r) {
    if (!r->is_leaf())
        return false;
    for (REGION* other = r->holder ? r->holder->first : nullptr; other; other = other->next) {
        if (other != r && other->kind == r->kind && other->slot == r->slot) {
            merge_region_items(other, r);
            unlink_region(r);
            free_region(r);
            return true;
        }
    }
    return false;
}

void for_each_shown_selected_group(const std::function<void(REGION*, int)>& fn) {
    ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = table.highest_layer; l >= 1; --l) {
        if (!table.layers[l].is_shown())
            continue;
        for (SUBLAYER* s = table.layers[l].head; s;) {
            SUBLAYER* next_sublayer = s->next; // s goes when its last group does
            for (REGION* r = s->first; r;) {
                REGION* next = r->next;
                if (r->is_visible())
                    fn(r, l);
                r = next;
            }
            s = next_sublayer;
        }
    }
}

void move_group_to_slot(REGION* r, int slot) {
    change_group(r, slot, nullptr);
    merge_into_same_group(r);
}

namespace {

// Moves the items of a pad, trace or arc group that the frame test passes onto `slot`: the whole
// group when every item passes, else into the group of that kind and slot of the same sublayer
// (made when there is none), both recorded before and after for the open undo step. False when
// no item passes.
bool move_framed_items_to_slot(REGION* r, int slot) {
    const ITEM_TEST passes = item_selector(true, r);
    if (!passes)
        return false;
    std::vector<ITEM_LINK*> moving;
    size_t total = 0;
    for (ITEM_LINK* item = r->items.next; item; item = item->next, ++total) {
        g_walk_cursor = DBP{r, item};
        if (passes())
            moving.push_back(item);
    }
    g_walk_cursor = DBP{};
    if (moving.empty())
        return false;
    if (moving.size() == total) {
        move_group_to_slot(r, slot);
        return true;
    }
    REGION* target = find_region(r->holder, r->kind, slot);
    const bool existed = target != nullptr;
    if (!target)
        target = EL_PLACE::of_region(r).add_region(r->kind, slot);
    undo_record_region(r, 1);
    if (existed)
        undo_record_region(target, 1);
    update_region_use_counts(r, true);
    if (existed)
        update_region_use_counts(target, true);
    ITEM_LINK* tail = &target->items;
    while (tail->next)
        tail = tail->next;
    const std::set<ITEM_LINK*> moved(moving.begin(), moving.end());
    ITEM_LINK* link = &r->items;
    for (ITEM_LINK* item = r->items.next; item;) {
        ITEM_LINK* next = item->next;
        if (moved.count(item)) {
            link->next = next;
            item->next = nullptr;
            tail->next = item;
            tail = item;
        } else {
            link = item;
        }
        item = next;
    }
    r->recompute_extent();
    target->recompute_extent();
    update_region_use_counts(r, false);
    update_region_use_counts(target, false);
    undo_record_region(r, 0);
    undo_record_region(target, 0);
    return true;
}

// Moves the groups of the mapped D codes (slot -> slot) of tables 0 and 1 on the chosen
// layers; text blocks of a mapped D code are left with a warning (once per D code). Returns
// the source slots whose groups moved.
// Unframed, each group's move is recorded as a slot change (see database/undo_slot_moves.h).
std::vector<char> move_mapped_groups(const std::vector<std::pair<int, int>>& slots,
                                 const std::function<bool(int)>& chosen_layer,
                                 bool framed = false) {
    constexpr int k_slot_range = k_no_dcode_slot + 1;
    // Slot -> slot as a table (-1 where the slot is not mapped): looked up once per group.
    std::vector<int> target(k_slot_range, -1);
    for (const auto& [from, to] : slots)
        if (from >= 0 && from < k_slot_range)
            target[static_cast<size_t>(from)] = to;
    // The first pad, trace and arc group of each slot in the sublayer being moved, so that a moved
    // group finds the one it joins without walking the list again; `filled` lists the cells to
    // clear before the next sublayer.
    std::vector<REGION*> first_of(static_cast<size_t>(3 * k_slot_range), nullptr);
    std::vector<size_t> filled;
    const auto cell = [&](const REGION* r) {
        return static_cast<size_t>(r->kind) * k_slot_range + static_cast<size_t>(r->slot);
    };
    std::vector<char> applied_slots(k_slot_range, 0);
    std::set<int> warned;
    if (!framed)
        undo_begin_slot_move_walk();
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer; ++l) {
            if (!chosen_layer(l))
                continue;
            for (SUBLAYER* s = table.layers[l].head; s;) {
                SUBLAYER* next_sublayer = s->next; // s goes when its last group does
                for (const size_t c : filled)
                    first_of[c] = nullptr;
                filled.clear();
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind <= KIND_ARC && !first_of[cell(r)]) {
                        first_of[cell(r)] = r;
                        filled.push_back(cell(r));
                    }
                // `index` counts the groups as the walk found them, `kept` is the last group
                // still in the list (so that a joined group unlinks without a search).
                int index = 0;
                REGION* kept = nullptr;
                for (REGION* r = s->first; r; ++index) {
                    REGION* next = r->next;
                    const int to = r->slot >= 0 && r->slot < k_slot_range
                                       ? target[static_cast<size_t>(r->slot)]
                                       : -1;
                    if (to < 0) {
                        kept = r;
                        r = next;
                        continue;
                    }
                    const int from_slot = r->slot;
                    if (r->kind <= KIND_ARC) {
                        if (framed) {
                            kept = r;
                            if (!move_framed_items_to_slot(r, to)) {
                                r = next;
                                continue;
                            }
                        } else {
                            if (first_of[cell(r)] == r)
                                first_of[cell(r)] = nullptr;
                            const size_t to_cell = static_cast<size_t>(r->kind) * k_slot_range +
                                                   static_cast<size_t>(to);
                            REGION*& joined = first_of[to_cell];
                            const bool joins = joined && joined != r;
                            undo_record_slot_move(r, t, index,
                                                  g_dcode_table.entries[from_slot].number,
                                                  g_dcode_table.entries[to].number, joins);
                            update_region_use_counts(r, true);
                            r->slot = to;
                            update_region_use_counts(r, false);
                            if (joins) {
                                merge_region_items(joined, r);
                                g_unlink_hint = kept;
                                unlink_region(r);
                                g_unlink_hint = nullptr;
                                free_region(r);
                            } else {
                                joined = r;
                                filled.push_back(to_cell);
                                kept = r;
                            }
                        }
                        applied_slots[static_cast<size_t>(from_slot)] = 1;
                        if (t == 1)
                            g_view_dirty = 1;
                    } else {
                        kept = r;
                        if (r->kind == KIND_TEXT && warned.insert(from_slot).second)
                            show_warning_text(0, true,
                                              "D%d will not be transcoded as it is in a text block",
                                              g_dcode_table.entries[from_slot].number);
                    }
                    r = next;
                }
                s = next_sublayer;
            }
        }
    }
    return applied_slots;
}

} // namespace

int merge_similar_dcodes(int32_t tolerance, uint8_t flags) {
    if (tolerance < 0)
        tolerance = 0;
    std::vector<CANDIDATE> cands;
    for_each_dcode([&](DIX_DESC& e) {
        const int shape = e.aperture.shape;
        if (shape == k_shape_blanked)
            return;
        const bool drill = shape == k_shape_drill;
        if (drill ? !(flags & k_unique_drill_tools) : !(flags & k_unique_other_shapes))
            return;
        cands.push_back({e.number, g_dcode_table.slot_of(&e), comparable_copy(e.aperture)});
    });
    if (cands.size() < 2) {
        show_status("No D Codes match the criteria");
        return 0;
    }
    // In the merged D codes' number order (the candidates are in number order).
    const std::vector<std::pair<size_t, size_t>> mapping = group_candidates(cands, tolerance);
    if (mapping.empty()) {
        show_status("No identical shapes found");
        return 0;
    }
    std::vector<std::pair<int, int>> slots;
    slots.reserve(mapping.size());
    for (const auto& [from, to] : mapping)
        slots.emplace_back(cands[from].slot, cands[to].slot);

    // One undo step: the groups' moves (slot changes, not copies); the step itself keeps the
    // D codes it deletes.
    UndoStepScope undo;
    const std::vector<char> applied =
        move_mapped_groups(slots, [&](int layer) { return layer_chosen(layer, flags); });
    int count = 0;
    std::vector<DIX_DESC*> unused;
    for (const auto& [from, to] : mapping) {
        const CANDIDATE& source = cands[from];
        if (!applied[static_cast<size_t>(source.slot)])
            continue;
        g_transcode_report.record(TRANSCODE_REPORT::k_dcode, source.number, cands[to].number);
        ++count;
        if (DIX_DESC* e = &g_dcode_table.entries[source.slot]; !e->is_used())
            unused.push_back(e);
    }
    remove_dcodes(unused);
    if (count)
        g_view_dirty = 1;
    return count;
}

int consolidate_similar_dcodes(int32_t tolerance, uint8_t flags) {
    g_transcode_report.begin("Unique Shapes");
    const int n = merge_similar_dcodes(tolerance, flags);
    CString text;
    if (n != 0) {
        data_changed();
        g_transcode_report.end(true, &text);
        show_status("%s", text.GetString());
    } else {
        g_transcode_report.end(false, nullptr);
    }
    return n;
}

int automation_transcode_similar_dcodes(double tolerance) {
    const double db = tolerance * db_units_per(current_user_unit());
    if (!(db >= 0.0 && db <= 1e9)) {
        CString arg;
        arg.Format("%g", tolerance);
        report_error(136, arg.GetString());
        return -1;
    }
    return consolidate_similar_dcodes(static_cast<int32_t>(std::lround(db)), 3);
}

int automation_transcode_selected(long number) {
    if (number < k_min_dcode_number || number > k_max_dcode_number) {
        CString arg;
        arg.Format("%ld", number);
        report_error(136, arg.GetString());
        return -1;
    }
    int slot = k_no_dcode_slot;
    if (!get_or_create_dcode(&slot, static_cast<int>(number)))
        return -1;
    g_active_dcode.number = static_cast<int32_t>(number);
    g_active_dcode.slot = slot;
    return transcode_selection_to_dcode(slot);
}

int transcode_selection_to_dcode(int target_slot) {
    if (target_slot < 0 || target_slot >= k_no_dcode_slot ||
        g_dcode_table.entries[target_slot].number == 0) {
        show_status("Choose the D Code to transcode to first");
        return -1;
    }
    if (!confirm_selection_without_sr())
        return -1;
    DIX_DESC& target = g_dcode_table.entries[target_slot];
    // The one D code all moved elements came from: -1 none yet, -2 several.
    int source = -1;
    int count = 0;
    {
        UndoStepScope undo;
        // The target may receive an aperture below; Undo gives the table back as it was.
        undo_record_dcodes(0);
        for_each_shown_selected_group([&](REGION* r, int) {
            const bool moves =
                r->kind <= KIND_ARC || (r->kind == KIND_TEXT && r->slot != k_no_dcode_slot);
            if (!moves)
                return;
            count += r->kind == KIND_TEXT ? 1 : r->item_count();
            if (r->slot != target_slot) {
                source = source == -1 || source == r->slot ? r->slot : -2;
                move_group_to_slot(r, target_slot);
            }
        });
        // A target without a shape takes the aperture of the one D code the elements left.
        if (source >= 0 && target.aperture.shape == k_shape_undefined)
            target.set_aperture(APERTURE(g_dcode_table.entries[source].aperture));
        else if (source >= 0 && !target.aperture.same_as(g_dcode_table.entries[source].aperture, 0))
            g_view_dirty = 1;
    }
    if (source != -1) {
        g_view_dirty = 1;
        data_changed();
    }
    CString verb;
    verb.Format("transcoded to D%d", target.number);
    report_operation_count(count, "element", verb.GetString());
    return count;
}

TRANSCODE_TO_RANGE_PARAMS g_transcode_to_range_params;

namespace {

bool number_is_free(int number) {
    const DIX_DESC* e = find_dcode(number);
    return !e || !e->is_used();
}

} // namespace

int transcode_dcodes_to_range(const DCODES_LIST& list, const TRANSCODE_TO_RANGE_PARAMS& p,
                              CString* result) {
    std::vector<int> sources;
    list.for_each_number([&](int number) {
        const DIX_DESC* e = find_dcode(number);
        if (e && e->is_used() && std::find(sources.begin(), sources.end(), number) == sources.end())
            sources.push_back(number);
    });
    if (sources.empty()) {
        show_info("%s", "There is nothing to transcode");
        return 0;
    }
    long free_numbers = 0;
    for (int n = std::max(p.range.first, k_min_dcode_number);
         n <= std::min(p.range.last, k_max_dcode_number) &&
         free_numbers < static_cast<long>(sources.size());
         ++n)
        free_numbers += number_is_free(n) ? 1 : 0;
    if (free_numbers < static_cast<long>(sources.size())) {
        report_error(41, format_dcode_range(p.range).GetString(), static_cast<int>(sources.size()));
        return -1;
    }
    const int current_layer = g_db_services.current_layer();
    const auto chosen_layer = [&](int layer) {
        return p.current_layer_only ? layer == current_layer : is_layer_active_with_data(layer);
    };
    // Inside or outside the job's frame: only the elements the frame test passes move.
    const lRECT frame_box = p.frame != 0 ? job_frame() : lRECT();
    const END_PTS frame(lPOINT(frame_box.xmin, frame_box.ymin),
                        lPOINT(frame_box.xmax, frame_box.ymax));
    std::optional<FRAME_SCOPE> frame_scope;
    const uint8_t saved_inside = g_select_inside;
    if (p.frame != 0) {
        frame_scope.emplace(&frame, 0);
        g_select_inside = p.frame == 1 ? 1 : 0;
    }
    g_transcode_report.begin("F5 Modify");
    std::set<int> assigned;
    int next = std::max(p.range.first, k_min_dcode_number);
    try {
        UndoStepScope undo;
        for (int source : sources) {
            int target = next;
            while (target <= p.range.last && (!number_is_free(target) || assigned.count(target)))
                ++target;
            if (target > p.range.last || target > k_max_dcode_number)
                throw_error("Cannot transcode D%d", source);
            // The target's aperture is made first: a swell that fails moves nothing.
            APERTURE copy(find_dcode(source)->aperture);
            if (p.swell != 0 && !swell_aperture(copy, false, p.swell, p.swell, false))
                throw_error("D%d: Cannot swell shape or its primitives", source);
            const bool existed = find_dcode(target) != nullptr;
            if (!define_dcode(copy, target))
                throw_error("Cannot transcode D%d", source);
            const std::vector<std::pair<int, int>> slots{
                {dcode_slot_of(source), dcode_slot_of(target)}};
            const std::vector<char> moved = move_mapped_groups(slots, chosen_layer, p.frame != 0);
            if (std::find(moved.begin(), moved.end(), 1) == moved.end()) {
                // Nothing of it on the chosen layers: the new D code goes again.
                if (DIX_DESC* made = find_dcode(target); made && !existed && !made->is_used())
                    remove_dcode(made);
                continue;
            }
            assigned.insert(target);
            g_transcode_report.record(TRANSCODE_REPORT::k_dcode, source, target);
            next = target + 1;
        }
    } catch (const KRV_EXCEPTION& e) {
        // The D codes transcoded before stay transcoded and are in the report.
        report_error(42, e.message().GetString());
    }
    g_select_inside = saved_inside;
    frame_scope.reset();
    CString text;
    const int n = g_transcode_report.end(true, &text);
    if (result)
        *result = text;
    if (n) {
        g_view_dirty = 1;
        data_changed();
    }
    return n;
}
