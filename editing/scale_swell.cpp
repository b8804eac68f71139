/*
 * Resizes the selected elements, either by X and Y factors about an origin point or by a swell
 * amount that grows or shrinks them. Both commands check their parameters, ask for confirmation
 * and then do their work inside run_step as one undo step: the transcode plan changes the
 * apertures, the listed groups are changed, and tidy_groups joins or removes what is left. Scaling
 * goes through the global transform function, which reads the origin and factors from file-level
 * variables, so these must be set before any item is transformed. The messages are built after the
 * step from the plan and the OUTCOME counts. The automation functions fill the same global
 * parameters and then call the same commands.
 */
#include "editing/scale_swell.h"

#include "database/DCODES_LIST.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/region_item_filter.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/TRANSCODE_PLAN.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "polyops/polygon_offset.h"
#include "view/view_window_ops.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <vector>

SCALE_PARAMS g_scale_params;
SWELL_PARAMS g_swell_params;

CString SWELL_PARAMS::text() const {
    CString out;
    if (is_percent)
        out.Format("%g%%", percent);
    else
        out = length.to_text_unit(-1);
    return out;
}

// Answers 0 for text without a percent sign, 1 with `percent` set, and -1 for a bad number;
// `percent` is written only in the case of 1. "12.5%" gives 1 and 12.5, while "%", "12%x" and
// "-101%" give -1. A blank between the number and the sign is refused too, because strtod stops at
// it and *end is then not the terminator.
int parse_swell_percent(const CString& text, double& percent) {
    const int percent_at = text.Find('%');
    if (percent_at < 0)
        return 0;
    const std::string number = text.Left(percent_at).GetString();
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    const bool blank_after = text.Mid(percent_at + 1).Trim().IsEmpty();
    // strtod also reads "nan" and "inf". A NaN would pass both range comparisons, so the isfinite
    // test is what keeps it out.
    if (number.empty() || *end != '\0' || !blank_after || !std::isfinite(value) || value < -100.0 ||
        value > 1e6)
        return -1;
    percent = value;
    return 1;
}

DC_RANGE swell_range() {
    const DC_RANGE r{g_app_settings.get(settings_field::swell_range_first),
                     g_app_settings.get(settings_field::swell_range_last)};
    // A stored pair of 0 and 0 stands for "not set", so a range of 0 to 0 given to set_swell_range
    // reads back as 200 to 1000.
    return r.first == 0 && r.last == 0 ? DC_RANGE{200, 1000} : r;
}

void set_swell_range(const DC_RANGE& range) {
    g_app_settings.set(settings_field::swell_range_first, range.first);
    g_app_settings.set(settings_field::swell_range_last, range.last);
}

namespace {

// The scale about the origin point, and the text body's own scale (X factor about its origin).
dPOINT g_origin;
// The transform function receives nothing but a point, so its factors and origins have to live
// here.
double g_fx = 1.0, g_fy = 1.0;
dPOINT g_body_from, g_body_to;

// With the origin at 100 and a factor of 2, a coordinate of 150 becomes 200; the origin itself
// stays put.
void scale_about_origin(dPOINT* p) {
    p->x = g_origin.x + (p->x - g_origin.x) * g_fx;
    p->y = g_origin.y + (p->y - g_origin.y) * g_fy;
}

// Uses the X factor on both axes, so the letters keep their proportions even when the factors
// differ. The body is measured from the old text origin and laid out again from the new one.
void scale_text_body(dPOINT* p) {
    p->x = g_body_to.x + (p->x - g_body_from.x) * g_fx;
    p->y = g_body_to.y + (p->y - g_body_from.y) * g_fx;
}

// An inverted box, one that holds nothing, counts as in range, so an item is not deleted merely
// for having no extent.
bool in_range(const lRECT& box) {
    return box.is_inverted() || (box.xmin >= -MAX_VALID_COORD && box.ymin >= -MAX_VALID_COORD &&
                                 box.xmax <= MAX_VALID_COORD && box.ymax <= MAX_VALID_COORD);
}

// The coordinates are widened before std::abs because the absolute value of the smallest int32_t
// does not fit in 32 bits.
bool point_in_range(const lPOINT& p) {
    return !p.is_invalid() && std::abs(int64_t(p.x)) <= MAX_VALID_COORD &&
           std::abs(int64_t(p.y)) <= MAX_VALID_COORD;
}

// What a scale or swell deleted, by cause, and the chords made of arcs.
struct OUTCOME {
    // Elements the command covered, with a text block counting as one. It is added up before the
    // items are changed, so those deleted afterwards are included.
    int count = 0;
    int out_of_range = 0;
    int degenerate = 0;     // traces whose ends met, arcs that changed their full-circle state
    int vanished = 0;       // polygons a swell or scale emptied
    int arcs_to_chords = 0; // arcs replaced by chords (unequal factors)
};

// The chords of one group's arcs, held back until the walk is over. Place and slot are noted
// before the group changes, because tidy_groups may free an emptied group before add_chords runs.
struct PENDING_CHORDS {
    EL_PLACE place;
    int slot;
    std::vector<END_PTS> chords;
};

// The database units of a hundredth of a mil, the tolerance of chords made of arcs.
int32_t chord_tolerance() {
    // The lower bound of 1 keeps the tolerance from rounding to zero: with 40 units to the mil, a
    // hundredth would be 0.4 and round to 0.
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(db_units_per(k_unit_mil) / 100)));
}

CHORD_PARAMS chord_params() {
    CHORD_PARAMS p;
    p.mode = 3;
    p.sagitta = chord_tolerance();
    return p;
}

// Scales one item in place; false when it is to be deleted (counted in `out`).
bool scale_item(int kind, ITEM_LINK* item, bool uniform, OUTCOME& out,
                std::vector<END_PTS>* chords) {
    // Answers false in every case, so a test can count and delete in one expression: `ok ||
    // drop(counter)`. Since the first failing test ends the item, it is counted under one cause
    // only.
    const auto drop = [](int& counter) {
        ++counter;
        return false;
    };
    // The item's box (arcs and polygons included) within the coordinate range.
    const auto kept_in_range = [&] {
        // Has to run after the item is transformed. Checking the end points is not enough for an
        // arc, which can bulge past them.
        return in_range(item_extent(kind, item)) || drop(out.out_of_range);
    };
    switch (kind) {
    case KIND_PAD: {
        lPOINT& p = static_cast<PAD_ITEM*>(item)->pos;
        p.transform();
        return point_in_range(p) || drop(out.out_of_range);
    }
    case KIND_TRACE: {
        END_PTS& s = static_cast<TRACE_ITEM*>(item)->seg;
        s.p1.transform();
        s.p2.transform();
        if (!point_in_range(s.p1) || !point_in_range(s.p2))
            return drop(out.out_of_range);
        // Scaling down can round both ends to the same point, for example ends one unit apart
        // under a factor of 0.1.
        return s.p1 != s.p2 || drop(out.degenerate);
    }
    case KIND_ARC: {
        lARC& a = static_cast<ARC_ITEM*>(item)->arc;
        if (!uniform) {
            // An ellipse is no arc: its chords, scaled, replace it.
            std::vector<END_PTS> made;
            // The arc is divided before scaling, while it is still a circle's arc. The chords go
            // to a local list first, so that one chord out of range drops the whole arc without
            // leaving some of its chords behind.
            for (END_PTS c : chord_params().chords_of_arc(a, true)) {
                c.p1.transform();
                c.p2.transform();
                if (!point_in_range(c.p1) || !point_in_range(c.p2))
                    return drop(out.out_of_range);
                if (c.p1 != c.p2)
                    made.push_back(c);
            }
            chords->insert(chords->end(), made.begin(), made.end());
            // The arc leaves its group here although its shape lives on: add_chords later puts the
            // chords in as traces.
            return drop(out.arcs_to_chords);
        }
        // Noted before the transform, because a very short arc whose ends round together could
        // otherwise turn into a full circle. An arc whose state differs afterwards is deleted as
        // degenerate.
        const bool full = a.is_full_circle();
        a.transform();
        if (!point_in_range(a.start) || !point_in_range(a.end) || !point_in_range(a.centre))
            return drop(out.out_of_range);
        a.complete(false);
        return (a.is_full_circle() == full || drop(out.degenerate)) && kept_in_range();
    }
    case KIND_POLYGON: {
        lPOLYGROUP& g = static_cast<POLY_ITEM*>(item)->group;
        // Under equal factors the arc edges are kept as arcs; under unequal ones they must become
        // chords before the points move.
        if (!uniform && g.has_arcs())
            g.arcs_to_chords(chord_params());
        g.transform(false);
        // Emptiness is tested first, so a polygon that collapsed counts as vanished and its box is
        // not looked at.
        return (!g.is_empty() || drop(out.vanished)) && kept_in_range();
    }
    default:
        return (transform_item(kind, item, false) || drop(out.vanished)) && kept_in_range();
    }
}

// A text block: its origin follows the scale, its body takes the X factor; the style's sizes
// too.
void scale_text_block(REGION* r) {
    TEXT_BLOCK* t = r->text_block();
    if (!t)
        return;
    // The origin is taken before and after its own transform; scale_text_body needs both to carry
    // the body along.
    g_body_from = dPOINT(t->origin.x, t->origin.y);
    t->origin.transform();
    g_body_to = dPOINT(t->origin.x, t->origin.y);
    set_transform_function(scale_text_body);
    transform_list(t);
    // Must be put back before returning: the groups that follow in the walk are scaled with the
    // function set here.
    set_transform_function(scale_about_origin);
    const auto times_x = [](int32_t v) { return static_cast<int32_t>(std::lround(v * g_fx)); };
    t->style.height = times_x(t->style.height);
    t->style.size_words[0] = times_x(t->style.size_words[0]);
    t->style.size_words[1] = times_x(t->style.size_words[1]);
    r->recompute_extent();
}

// Relies on the order of the KIND constants, with pads, traces and arcs up to KIND_ARC. Polygons
// answer false, so their slot is passed through unchanged by a scale.
bool has_dcode(const REGION* r) {
    return (r->kind <= KIND_ARC || r->kind == KIND_TEXT) && r->slot >= 0 &&
           r->slot < k_no_dcode_slot;
}

// A slot without an aperture answers true as well; swell_selection skips such groups and leaves
// them out of its count.
bool is_text_or_undefined(int slot) {
    const APERTURE* a = aperture_of_slot(slot);
    return !a || a->shape == k_shape_fill || a->shape == k_shape_undefined;
}

// The groups the walk changes, highest layer first; step-and-repeat blocks stay.
std::vector<std::pair<REGION*, int>> selected_groups() {
    // The groups are collected before any is touched, so changing, merging or freeing them cannot
    // disturb the walk that finds them.
    std::vector<std::pair<REGION*, int>> out;
    for_each_shown_selected_group([&](REGION* r, int layer) {
        if (r->kind != KIND_SR)
            out.emplace_back(r, layer);
    });
    return out;
}

// Groups of the same kind and slot are joined again, emptied ones removed.
void tidy_groups(const std::vector<REGION*>& changed) {
    // Once the merge answers true, r is not read again. Otherwise a leaf without items is unlinked
    // before it is freed, so that nothing still points to it.
    for (REGION* r : changed)
        if (!merge_into_same_group(r) && r->is_leaf() && !r->items.next) {
            unlink_region(r);
            free_region(r);
        }
}

void add_chords(const std::vector<PENDING_CHORDS>& pending) {
    for (const PENDING_CHORDS& p : pending) {
        REGION* g = p.place.add_region(KIND_TRACE, p.slot);
        // undo_record_item takes the new trace from g_walk_cursor, so it must follow
        // add_trace_item directly, with no other insertion between them.
        for (const END_PTS& c : p.chords)
            if (add_trace_item(c))
                undo_record_item(0, g, g_walk_cursor.item);
    }
}

// Each part begins with ". " so that it can be appended straight to the result message; causes
// with a count of zero add nothing.
CString deletions_text(const OUTCOME& o) {
    CString text;
    if (o.out_of_range)
        text += ". " + count_found_text(o.out_of_range, "element", "deleted (out of range)");
    if (o.degenerate)
        text += ". " + count_found_text(o.degenerate, "degenerate element", "deleted");
    if (o.vanished)
        text += ". " + count_found_text(o.vanished, "polygon", "vanished");
    if (o.arcs_to_chords)
        text += ". " + count_found_text(o.arcs_to_chords, "arc", "replaced by chords");
    return text;
}

// The renumberings go to the transcode report under the title; where the report went (". Report
// added to ...", nothing without a report file) follows the message.
CString report_renumberings(const TRANSCODE_PLAN& plan, const char* title) {
    if (plan.renumbered().empty())
        return {};
    g_transcode_report.begin(title);
    for (const auto& [from, to] : plan.renumbered())
        g_transcode_report.record(TRANSCODE_REPORT::k_dcode, from, to);
    CString report;
    g_transcode_report.end(true, &report);
    const int at = report.Find(". Report added to ");
    return at >= 0 ? report.Mid(at) : CString();
}

void finish(const TRANSCODE_PLAN& plan, bool elements_changed) {
    g_view_dirty = 1;
    if ((plan.changed() || elements_changed) && g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

// Runs a command's undo step. A failure half-way (an exception) takes the whole step back, the
// D codes it made included, and is reported; false then, as when body answers false.
bool run_step(const std::function<bool()>& body) {
    // The exception is held until the block has closed, so that it is reported only after the step
    // has been taken back. Only an exception does that: a body answering false ends the step just
    // as a success does, so it should answer false before it changes any group.
    std::exception_ptr failure;
    bool ok = false;
    {
        ROLLBACK_STEP step;
        try {
            ok = body();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            step.finish(true);
            return ok;
        }
        step.finish(false);
    }
    g_view_dirty = 1;
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        report_current_exception();
    }
    return false;
}

// Mode 1 is the cursor, mode 2 the zero point, and any other value the centre of the selection's
// box, or the cursor when that box is empty.
lPOINT scale_origin() {
    switch (g_scale_params.origin_mode) {
    case 1:
        return view_cursor();
    case 2:
        return lPOINT(0, 0);
    default: {
        lRECT box;
        for_each_shown_selected_group([&](REGION* r, int) { box.include(r->extent(true, true)); });
        if (box.is_inverted())
            return view_cursor();
        // The sum is made in 64 bits: edges at 1,500,000,000 and 1,700,000,000 add up to more than
        // an int32_t holds, although their centre fits.
        return lPOINT(static_cast<int32_t>((int64_t(box.xmin) + box.xmax) / 2),
                      static_cast<int32_t>((int64_t(box.ymin) + box.ymax) / 2));
    }
    }
}

bool selection_has_text() {
    bool found = false;
    for_each_shown_selected_group([&](REGION* r, int) { found = found || r->kind == KIND_TEXT; });
    return found;
}

} // namespace

// Returns the number of elements covered, deleted ones included; 0 also for a scale by 1.0; and -1
// when the command was refused, declined or taken back. `first` and `last` matter only when the D
// codes are scaled too.
int scale_selection(int first, int last) {
    const SCALE_PARAMS& p = g_scale_params;
    // Written as !(factor > 0.0) so that a NaN, for which every ordering comparison is false, is
    // refused as well.
    if (!(p.x_factor > 0.0) || !(p.y_factor > 0.0) || !std::isfinite(p.x_factor) ||
        !std::isfinite(p.y_factor)) {
        show_status("The scale factors must be larger than 0");
        return -1;
    }
    if (!confirm_selection_without_sr())
        return -1;
    const bool uniform = p.x_factor == p.y_factor;
    if (!uniform && selection_has_text() && !ask_warning(66, 1))
        return -1;
    // Leaves before run_step, so a scale by 1.0 makes no undo step. Factors of 1.0 and 2.0 are not
    // uniform and go on.
    if (uniform && p.x_factor == 1.0) {
        show_status("Scale by 1.0 is a null operation");
        return 0;
    }
    const bool with_dcodes =
        (g_app_settings.get(settings_field::scale_flags) & k_scale_dcodes_flag) != 0;
    // Worked out before anything moves, since the default mode reads the extents of the very
    // groups about to be scaled.
    const lPOINT origin = scale_origin();

    TRANSFORM_STATE saved;
    g_origin = dPOINT(origin.x, origin.y);
    g_fx = p.x_factor;
    g_fy = p.y_factor;
    OUTCOME out;
    std::vector<PENDING_CHORDS> chords;
    TRANSCODE_PLAN plan(uniform ? TRANSCODE_PLAN::k_uniform_scale : TRANSCODE_PLAN::k_scale, {},
                        false, false, p.x_factor);
    const bool done = run_step([&] {
        // The apertures come first because slot_to_use below asks the plan which slot each group
        // moves to.
        if (with_dcodes && !plan.apply_aperture_changes(first, last))
            return false;
        set_transform_function(scale_about_origin);
        std::vector<REGION*> changed;
        for (auto [r, layer] : selected_groups()) {
            const bool text = r->kind == KIND_TEXT;
            const int slot = with_dcodes && has_dcode(r) ? plan.slot_to_use(r->slot) : r->slot;
            out.count += text ? 1 : r->item_count();
            // Carries the new slot, so the chords are drawn with the same D code as the rest of
            // their scaled group.
            PENDING_CHORDS arcs{EL_PLACE::of_region(r), slot, {}};
            changed.push_back(r);
            change_group(r, slot, [&](REGION* g) {
                if (text)
                    scale_text_block(g);
                else if (g->is_leaf())
                    keep_region_items(g, [&](ITEM_LINK* item) {
                        return scale_item(g->kind, item, uniform, out, &arcs.chords);
                    });
            });
            if (!arcs.chords.empty())
                chords.push_back(std::move(arcs));
        }
        // The held-back chords already have scaled coordinates, so the scaling function is no
        // longer needed for the steps that follow.
        saved.restore();
        tidy_groups(changed);
        add_chords(chords);
        plan.finish();
        return true;
    });
    // Repeated for the paths that skip the restore inside the step: a refusal by the plan or an
    // exception.
    saved.restore();
    if (!done)
        return -1;

    CString factor;
    if (uniform)
        factor.Format("%.10g", p.x_factor);
    else
        factor.Format("(%g, %g)", p.x_factor, p.y_factor);
    CString text = plan.result_message(out.count, factor.GetString()) + deletions_text(out);
    text += report_renumberings(plan, "Scale");
    if (out.arcs_to_chords)
        show_warning_text(0, false,
                          "Arcs cannot follow different X and Y scale factors: they were replaced "
                          "by chords.");
    show_status("%s", text.GetString());
    finish(plan, out.count != 0);
    return out.count;
}

// A null amount answers true with nothing done and no confirmation asked; false means refused,
// declined or taken back.
bool swell_selection(int first, int last) {
    g_last_error_code = 0;
    const SWELL_PARAMS& p = g_swell_params;
    SWELL_AMOUNT amount;
    amount.is_percent = p.is_percent;
    amount.percent = p.percent;
    if (!p.is_percent) {
        const int db = p.length.to_db();
        if (db == 0x7FFFFFFF || std::abs(int64_t(db)) > MAX_VALID_COORD) {
            show_status("The swell amount is out of range");
            return false;
        }
        amount.length = db;
    }
    if (amount.is_null())
        return true;
    if (!confirm_selection_without_sr())
        return false;
    const uint8_t flags = g_app_settings.get(settings_field::swell_flags);
    const bool sharp = (flags & k_swell_sharp_corners) != 0;

    int polygons = 0;
    for_each_shown_selected_group([&](REGION* r, int) {
        if (r->kind == KIND_POLYGON)
            polygons += r->item_count();
    });
    const CString amount_text = p.text();
    OUTCOME out;
    int swelled = 0;
    TRANSCODE_PLAN plan(TRANSCODE_PLAN::k_swell, amount, (flags & k_swell_transcode_all) != 0,
                        sharp, 1.0);
    // Lives outside the step because finish needs to know whether any group changed. tidy_groups
    // may have freed some of these regions by then, so only emptiness may be asked afterwards.
    std::vector<REGION*> changed;
    const bool done = run_step([&] {
        if (!plan.apply_aperture_changes(first, last))
            return false;
        for (auto [r, layer] : selected_groups()) {
            if (r->kind == KIND_POLYGON) {
                out.count += r->item_count();
                changed.push_back(r);
                // The group keeps its slot; only the shapes of its polygons change.
                change_group(r, r->slot, [&](REGION* g) {
                    std::vector<POLY_ITEM*> extra;
                    keep_region_items(g, [&](ITEM_LINK* item) {
                        auto* poly = static_cast<POLY_ITEM*>(item);
                        if (++swelled % 8 == 0)
                            show_status("Swelling %d/%d by %s", swelled, polygons,
                                        amount_text.GetString());
                        // The amount is worked out for each polygon separately, from the polygon
                        // as it was before the offset. A null result means nothing was left, and
                        // the polygon is deleted.
                        lPOLYGROUP* result =
                            offset_group(poly->group, amount.for_polygon(poly->group), sharp);
                        if (!result) {
                            ++out.vanished;
                            return false;
                        }
                        // A polygon that splits into three groups keeps the first itself, and two
                        // copies carry the others.
                        poly->group.assign_copy(*result);
                        // Further groups become elements of their own with the same properties.
                        for (lPOLYGROUP* more = result->next; more; more = more->next) {
                            auto* copy = static_cast<POLY_ITEM*>(copy_item(KIND_POLYGON, poly));
                            copy->group.assign_copy(*more);
                            extra.push_back(copy);
                        }
                        // Takes over the result chain and releases it at the end of the scope;
                        // this is possible because the elements received copies of the groups.
                        lPOLYGROUP_CHAIN owner(result);
                        return true;
                    });
                    // Linked in only after keep_region_items is done: added during its walk, the
                    // new polygons could be met and offset a second time. Being linked by hand,
                    // they also need the group's extent and the element counter updated here.
                    for (POLY_ITEM* item : extra) {
                        item->next = g->items.next;
                        g->items.next = item;
                        g->include_item_extent(item);
                        g_el_counter.add(1);
                    }
                });
                continue;
            }
            if (!has_dcode(r) || is_text_or_undefined(r->slot))
                continue;
            // Groups whose aperture changed in place are counted too, since their elements change
            // size without being touched themselves.
            out.count += r->kind == KIND_TEXT ? 1 : r->item_count();
            if (plan.changed_in_place(r->slot))
                continue; // its aperture changed in place
            const int slot = plan.slot_to_use(r->slot);
            if (slot != r->slot) {
                changed.push_back(r);
                // With no function to run on the items, this only moves the group to its new slot.
                change_group(r, slot, nullptr);
            }
        }
        tidy_groups(changed);
        plan.finish();
        return true;
    });
    if (!done)
        return false;

    CString text = plan.result_message(out.count, amount_text.GetString()) + deletions_text(out);
    text += report_renumberings(plan, "Swell");
    show_status("%s", text.GetString());
    finish(plan, !changed.empty());
    return true;
}

// The factors, the flag and the origin mode stay in the global parameters and settings after the
// call. An origin outside 0 to 2 is taken as 1, the cursor.
void automation_scale_selected(double x, double y, long scale_dcodes, long origin) {
    if (!(x > 0.0) || !(y > 0.0) || !std::isfinite(x) || !std::isfinite(y)) {
        // A factor that is not a positive number scales nothing: error 136 with it.
        report_error(136,
                     format_string("%.10g", !(x > 0.0) || !std::isfinite(x) ? x : y).GetString());
        return;
    }
    g_scale_params.x_factor = x;
    g_scale_params.y_factor = y;
    uint8_t flags = g_app_settings.get(settings_field::scale_flags);
    // Changes the D code bit alone and keeps the other bits of the setting.
    flags = scale_dcodes ? flags | k_scale_dcodes_flag : flags & ~k_scale_dcodes_flag;
    g_app_settings.set(settings_field::scale_flags, flags);
    g_scale_params.origin_mode = origin >= 0 && origin <= 2 ? static_cast<uint8_t>(origin) : 1;
    scale_selection(g_scale_params.scale_range.first, g_scale_params.scale_range.last);
}

// The D code numbers are compared with the 32-bit limits before the cast: where long is wider than
// int, 4294967306 would otherwise wrap to 10 and pass as a valid number.
bool automation_swell_selected(double amount, long first, long last, short flags) {
    if (first < INT32_MIN || first > INT32_MAX || last < INT32_MIN || last > INT32_MAX ||
        !check_dcode_number(static_cast<int>(first)) || !check_dcode_number(static_cast<int>(last)))
        return false;
    const double db = amount * db_units_per(current_user_unit());
    // The negated comparison also catches a NaN amount, which then never reaches lround.
    if (!(std::fabs(db) <= MAX_VALID_COORD)) {
        report_error(136, format_string("%.10g", amount).GetString());
        return false;
    }
    g_app_settings.set(settings_field::swell_flags, static_cast<uint8_t>(flags & 3));
    g_swell_params.is_percent = false;
    g_swell_params.length.set_db(static_cast<int>(std::lround(db)));
    return swell_selection(static_cast<int>(first), static_cast<int>(last));
}
