/*
 * Decides how the apertures and tools behind a selection change size, and which D codes must be
 * split so that other elements keep theirs. The constructor walks both element tables and collects
 * usage marks; apply_aperture_changes turns the marks into a list of resized copies and makes the
 * new D codes. The caller then asks slot_to_use and changed_in_place for each group while it walks
 * the elements, and calls finish last to store the sizes held back until then. The marks stay
 * valid for those queries after the plan is applied.
 */
#include "editing/TRANSCODE_PLAN.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/dcode_operations.h"
#include "polyops/medial_axis.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Rounds to the nearest unit, halves away from zero: 10 percent of 205 is 20.5 and gives 21. A
// negative percentage gives a negative change.
int32_t percent_of(double size, double percent) {
    return static_cast<int32_t>(std::lround(size * percent / 100.0));
}

// The diameter of the largest inscribed circle of the largest group's outline (holes ignored).
double inscribed_diameter(const lPOLYGROUP* groups) {
    const lPOLY* largest = nullptr;
    // Starts below zero so that a group whose outline has zero area can still be chosen.
    double most = -1.0;
    for (const lPOLYGROUP* g = groups; g; g = g->next)
        if (g->polygons && std::fabs(g->polygons->area()) > most) {
            most = std::fabs(g->polygons->area());
            largest = g->polygons;
        }
    if (!largest)
        return 0.0;
    return 2.0 * largest_inscribed_circle(lPOLYGROUP(*largest)).radius;
}

bool has_dcode_shape(int slot) {
    const APERTURE* a = aperture_of_slot(slot);
    return a && a->shape != k_shape_fill && a->shape != k_shape_undefined;
}

} // namespace

int32_t SWELL_AMOUNT::for_aperture(const APERTURE& a) const {
    if (!is_percent)
        return length;
    if (a.shape == k_shape_circle || a.shape == k_shape_square || a.shape == k_shape_drill)
        return percent_of(a.x, percent);
    // The outline is built into the shared aperture_groups, so it has to be measured before
    // another outline is built there.
    if (!build_aperture_outline(a))
        return 0;
    return percent_of(inscribed_diameter(aperture_groups.head), percent);
}

int32_t SWELL_AMOUNT::for_polygon(const lPOLYGROUP& groups) const {
    if (!is_percent)
        return length;
    return percent_of(inscribed_diameter(&groups), percent);
}

TRANSCODE_PLAN::TRANSCODE_PLAN(MODE mode, const SWELL_AMOUNT& amount, bool transcode_all,
                               bool sharp_corners, double x_factor)
    : mode_(mode), amount_(amount), transcode_all_(mode == k_swell && transcode_all),
      sharp_corners_(sharp_corners), x_factor_(x_factor) {
    for (int t = 0; t < 2; ++t) {
        // Table 1 holds the selected elements; table 0 is walked too, because its groups decide
        // which D codes have to keep their size.
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer; ++l)
            for (const SUBLAYER* s = table.layers[l].head; s; s = s->next)
                mark_list(s, t == 1, false);
    }
}

// Goes down into blocks recursively. Once inside a step-and-repeat block, nested stays true for
// everything below it; a text passes on the state it was found in, and both its own group and its
// block's contents are marked.
void TRANSCODE_PLAN::mark_list(const LIST_HOLDER* holder, bool selected, bool nested) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR)
            mark_list(r->block_holder(), selected, true);
        else if (r->kind == KIND_TEXT) {
            mark_group(r, selected, nested);
            mark_list(r->block_holder(), selected, nested);
        } else if (r->kind <= KIND_ARC)
            mark_group(r, selected, nested);
    }
}

void TRANSCODE_PLAN::mark_group(const REGION* r, bool selected, bool nested) {
    const APERTURE* a = aperture_of_slot(r->slot);
    if (!a)
        return;
    uint32_t mark = k_mark_kept;
    // Nested groups skip the shape and selection tests, since they are not resized and only hold
    // their D code at its present size.
    if (!nested) {
        if (!has_dcode_shape(r->slot))
            return;
        // Selected groups that are hidden count as kept. With transcode_all_ both marks are set,
        // which sends a D code other than a drill to a new number even when no other element uses
        // it.
        if (selected && r->is_visible())
            mark = transcode_all_ ? k_mark_selected | k_mark_kept : k_mark_selected;
    }
    dcode_marks_[r->slot] |= mark;
    // For a drill shape, y holds the tool number, and the range test keeps it a valid index into
    // tool_marks_.
    if (a->shape == k_shape_drill && a->y >= 1 && a->y <= 255)
        tool_marks_[a->y] |= mark;
}

uint32_t TRANSCODE_PLAN::dcode_marks(int slot) const {
    // Looks the slot up without adding it, so asking about an unmarked slot gives 0 and leaves the
    // map as it is.
    const auto it = dcode_marks_.find(slot);
    return it == dcode_marks_.end() ? 0 : it->second;
}

bool TRANSCODE_PLAN::resize(APERTURE& a, int number) const {
    const char* verb = mode_ == k_swell ? "swell" : "scale";
    if (mode_ == k_swell) {
        const int32_t d = amount_.for_aperture(a);
        // A change of zero counts as success without calling swell_aperture.
        if (d != 0 && !swell_aperture(a, false, d, d, sharp_corners_)) {
            report_error(107, verb, number);
            return false;
        }
        return true;
    }
    if (!a.scale(x_factor_, true)) {
        report_error(75, number);
        report_error(107, verb, number);
        return false;
    }
    return true;
}

bool TRANSCODE_PLAN::new_tool_diameter(int tool, int32_t* d) const {
    const double old = g_tool_table.diameters[tool];
    if (mode_ == k_swell) {
        // A stand-alone drill aperture with the tool's diameter lets for_aperture apply the same
        // percentage rule to tools. A diameter of 400 swelled by 10 percent becomes 440; scaled by
        // 1.5 it becomes 600.
        APERTURE probe;
        probe.shape = k_shape_drill;
        probe.x = static_cast<int32_t>(old);
        *d = static_cast<int32_t>(old) + amount_.for_aperture(probe);
    } else {
        *d = static_cast<int32_t>(std::lround(old * x_factor_));
    }
    return is_valid_size(*d) && *d > 0;
}

bool TRANSCODE_PLAN::apply_aperture_changes(int first, int last) {
    const char* verb = mode_ == k_swell ? "swell" : "scale";
    // Tools first, every one checked before any changes: one used by unselected elements too
    // cannot follow, since tools are not transcoded.
    std::vector<std::pair<int, int32_t>> tools;
    for (int t = 1; t < 256; ++t) {
        if (tool_marks_[t] == (k_mark_selected | k_mark_kept)) {
            report_error(108, verb, t, " (T cannot be transcoded)");
            return false;
        }
        if (tool_marks_[t] != k_mark_selected)
            continue;
        int32_t d = 0;
        if (!new_tool_diameter(t, &d)) {
            report_error(108, verb, t, "");
            return false;
        }
        tools.emplace_back(t, d);
    }

    // The D codes: resized copies made and new numbers found before anything is stored.
    struct CHANGE {
        int slot;          // the old D code's slot
        int number;        // the number that receives `aperture`
        APERTURE aperture; // the resized aperture
        bool transcoded;   // a new number (else resized in place)
    };
    // Filled completely by the loop below before define_dcode is first called, so a full range or
    // a failed resize returns while the table is still untouched.
    std::vector<CHANGE> changes;
    std::set<int> taken;
    int next = first;
    // In D-code number order, so that the new numbers follow the old ones.
    std::vector<std::pair<int, int>> by_number; // number, slot
    for (const auto& [slot, marks] : dcode_marks_)
        if (marks & k_mark_selected)
            by_number.emplace_back(g_dcode_table.entries[slot].number, slot);
    // The map is ordered by slot, which need not follow the D-code numbers.
    std::sort(by_number.begin(), by_number.end());
    for (const auto& [number, slot] : by_number) {
        const uint32_t marks = dcode_marks_[slot];
        const DIX_DESC& e = g_dcode_table.entries[slot];
        if (e.aperture.shape == k_shape_drill)
            continue; // follows its tool
        APERTURE copy(e.aperture);
        if (!resize(copy, e.number))
            return false;
        // Only selected elements use this D code, so it keeps its number and waits for finish.
        if (!(marks & k_mark_kept)) {
            changes.push_back({slot, e.number, std::move(copy), false});
            continue;
        }
        // The search resumes after the last number handed out. With first 100 and 100 in use, the
        // first D code gets 101 and the next search starts at 102.
        int candidate = next;
        for (;; ++candidate) {
            if (candidate < first || candidate > last || !check_dcode_number(candidate)) {
                report_error(63, e.number, first, last);
                return false;
            }
            // A number whose D code exists but is unused may be taken and overwritten. The set
            // taken covers numbers planned in this loop, which find_dcode cannot know about yet.
            const DIX_DESC* c = find_dcode(candidate);
            if (!taken.count(candidate) && (!c || !c->is_used()))
                break;
        }
        taken.insert(candidate);
        next = candidate + 1;
        changes.push_back({slot, candidate, std::move(copy), true});
    }

    tools_ = std::move(tools);
    for (CHANGE& c : changes) {
        if (!c.transcoded) {
            dcode_marks_[c.slot] |= k_mark_changed;
            in_place_.emplace_back(c.slot, std::move(c.aperture));
            continue;
        }
        if (!define_dcode(c.aperture, c.number)) {
            report_error(107, verb, g_dcode_table.entries[c.slot].number);
            return false;
        }
        // The slot is looked up only after define_dcode, when the number has its entry. From here
        // slot_to_use sends groups of the old slot to this one.
        const int slot = dcode_slot_of(c.number);
        dcode_marks_[slot] |= k_mark_changed;
        new_slots_[c.slot] = slot;
        renumbered_.emplace_back(g_dcode_table.entries[c.slot].number, c.number);
        changed_ = true;
    }
    return true;
}

// Each set_diameter call stands before the "or", so it runs even when changed_ is already true.
// Both lists are emptied at the end, so a second call does nothing.
void TRANSCODE_PLAN::finish() {
    // Tools and apertures checked by apply_aperture_changes; a drill aperture follows its tool.
    for (const auto& [t, d] : tools_)
        changed_ = g_tool_table.set_diameter(t, d) || changed_;
    for (const auto& [slot, aperture] : in_place_) {
        g_dcode_table.entries[slot].set_aperture(aperture);
        changed_ = true;
    }
    tools_.clear();
    in_place_.clear();
}

int TRANSCODE_PLAN::slot_to_use(int slot) const {
    const auto it = new_slots_.find(slot);
    return it == new_slots_.end() ? slot : it->second;
}

bool TRANSCODE_PLAN::changed_in_place(int slot) const {
    // The mask leaves out k_mark_changed, so the answer is the same before and after
    // apply_aperture_changes.
    return (dcode_marks(slot) & (k_mark_selected | k_mark_kept)) == k_mark_selected;
}

CString TRANSCODE_PLAN::result_message(int count, const char* amount_text) const {
    CString verb;
    verb.Format("%s by %s", mode_ == k_swell ? "swelled" : "scaled", amount_text);
    CString text = count_found_text(count, "element", verb.GetString());
    if (!renumbered_.empty())
        text +=
            ". " + count_found_text(static_cast<int>(renumbered_.size()), "D Code", "transcoded");
    return text;
}
