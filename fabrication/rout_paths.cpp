/*
 * Walks the routing paths of the selected table or of chosen layers to summarise, edit, pick and
 * renumber them. ROUT_PATH_SUMMARY carries shared properties out as "key=value" text and takes
 * edits back through setters, whose bits in `changed` tell apply_rout_change_to_selection what to
 * write. Selection edits go through run_on_selected_paths, which tries a step on a copy and puts
 * the copy in place only if the step reports a change. Precedence assignment and single-path
 * replacement record undo themselves, before and after the write. The lead and chamfer functions
 * work on one path handed to them and leave undo to their caller.
 */
#include "fabrication/rout_paths.h"

#include "polyops/corner_fillets.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "export/nc_rout_writer.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/DC_RANGE.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/rout_precedence.h"
#include "gerber_nc_import/NCToolData.h"
#include "view/closest_search.h"
#include "view/rout_precedence_display.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include <functional>
#include <unordered_map>
#include <vector>

namespace {

// Index 0 is the mixed state and the other indices equal the codes held in ROUT_PATH_SUMMARY, so
// the order of the words must follow those codes.
const char* const k_orientation_words[] = {"<Several>", "ClockWise", "CounterClockWise", "Open"};
const char* const k_compensation_words[] = {"<Several>", "None", "Left", "Right"};
const char* const k_connector_words[] = {"<Several>", "Keep", "Remove"};
// parse_rout_summary_text switches on the index into this table, so a reordered key would reach
// the wrong setter.
const char* const k_summary_keys[] = {"Tool", "Precedence", "Orientation", "Compensation",
                                      "ConnectorArcs"};

// Folds one path's value into the running state. Values must be 1 or more, as -1 means nothing
// seen and 0 means mixed: 2, 2, 3 gives 2, 2, 0, and a later 2 leaves it at 0 because 0 differs
// from any real value.
void merge_field(int32_t& field, int32_t value) {
    if (field == -1)
        field = value;
    else if (field != value)
        field = 0;
}

// The closed test comes first, so an open path yields 3 without its direction being asked for.
int orientation_of(ROUTING_PATH& path) {
    if (!path.is_closed())
        return 3;
    return path.path.is_clockwise() ? 1 : 2;
}

int connector_arcs_of(const ROUTING_PATH& path) {
    return (path.compensation_flags & k_rout_remove_connector_arcs) ? 2 : 1;
}

// Every item of every rout path group of a list, blocks entered.
void for_each_path_in(LIST_HOLDER* holder, const std::function<void(REGION*, ITEM_LINK*)>& fn) {
    // The next pointer is read after fn returns, so fn must not unlink or free the item it is
    // given.
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_PATH) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                fn(r, i);
        } else if (r->is_block() && r->block_holder()) {
            // Recursion visits paths at any nesting depth; a block without a holder is passed
            // over.
            for_each_path_in(r->block_holder(), fn);
        }
    }
}

// Covers table 1, the selected elements, on layers 255 down to 1; layer 0 is not visited.
void for_each_selected_path(const std::function<void(REGION*, ITEM_LINK*)>& fn) {
    for (int layer = 255; layer >= 1; --layer)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
            for_each_path_in(s, fn);
}

// A ranges text ("2, 5-7") as a set of numbers of the domain; false when it is not one.
bool numbers_of(const char* text, std::set<int>& out, const DC_RANGE& domain) {
    ITEM_LIST list;
    list.text = text;
    return parse_ranges_into(out, list, domain);
}

// The word's index in a table (any case), else -1.
int word_index(const std::string& word, const char* const* words, int count) {
    // Starts at 1 so that "<Several>" is not accepted as input. The -1 for an unknown word is
    // refused by the setters, which saves the parser a separate check.
    for (int i = 1; i < count; ++i)
        if (strcasecmp(word.c_str(), words[i]) == 0)
            return i;
    return -1;
}

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // For blank text both searches would give npos, and substr from npos throws, hence the early
    // return.
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

} // namespace

void ROUT_PATH_SUMMARY::add(ROUTING_PATH& path) {
    tools.insert(path.tool);
    precedences.insert(rout_precedence(path));
    merge_field(orientation, orientation_of(path));
    // compensation() counts from 0 (none, left, right) while the summary keeps 0 for mixed, so the
    // value is shifted by one: right is 2 on the path and 3 here. apply_rout_change_to_selection
    // shifts it back.
    merge_field(compensation, path.compensation() + 1);
    merge_field(connector_arcs, connector_arcs_of(path));
    // all_open starts true and one closed path clears it for good; with no path added it still
    // reads true, so look at count as well.
    if (path.is_closed())
        all_open = false;
    length += path.length();
    ++count;
}

namespace {

// A set of numbers from a ranges text: unchanged when the text names the same set, else exactly
// one number of the domain (above 0 unless zero_ok) that replaces the set and sets the bit.
bool set_number_field(std::set<int>& field, const char* text, const DC_RANGE& domain,
                      bool zero_ok, uint32_t bit, uint32_t& changed) {
    std::set<int> parsed;
    if (!numbers_of(text, parsed, domain))
        return false;
    // This test has to precede the size test. With {2, 5, 6} in the field, "2, 5-6" is accepted as
    // no change, "7" replaces the set by {7} and sets the bit, and "7-8" is refused because
    // several numbers can't be given to one path.
    if (parsed == field)
        return true;
    if (parsed.size() != 1 || (!zero_ok && *parsed.begin() == 0))
        return false;
    field = parsed;
    changed |= bit;
    return true;
}

// A word field: an accepted value that differs sets the bit.
bool set_word_field(int32_t& field, int value, bool accepted, uint32_t bit, uint32_t& changed) {
    // Refusal comes before the comparison, so a value outside the accepted ones is turned down
    // even if the field already holds it.
    if (!accepted)
        return false;
    if (value != field) {
        field = value;
        changed |= bit;
    }
    return true;
}

} // namespace

bool ROUT_PATH_SUMMARY::set_tools(const char* text) {
    // Tool 0 lies within the domain so that a set already containing 0 can be handed back
    // unchanged, but 0 is refused as a new tool.
    return set_number_field(tools, text, DC_RANGE{0, 255}, false, 1, changed);
}

bool ROUT_PATH_SUMMARY::set_precedences(const char* text) {
    // Unlike a tool, precedence 0 may be assigned.
    return set_number_field(precedences, text, DC_RANGE{0, INT32_MAX}, true, 2, changed);
}

bool ROUT_PATH_SUMMARY::set_orientation(int value) {
    // Open (3) describes a path but can't be assigned, so just the two directions are accepted.
    return set_word_field(orientation, value, value == 1 || value == 2, 4, changed);
}

bool ROUT_PATH_SUMMARY::set_compensation(int value) {
    return set_word_field(compensation, value, value >= 1 && value <= 3, 8, changed);
}

bool ROUT_PATH_SUMMARY::set_connector_arcs(int value) {
    return set_word_field(connector_arcs, value, value == 1 || value == 2, 32, changed);
}

void summarize_rout_paths(ROUT_PATH_SUMMARY& summary) {
    for_each_selected_path(
        [&](REGION*, ITEM_LINK* item) { summary.add(static_cast<PATH_ITEM*>(item)->path); });
}

CString rout_summary_text(const ROUT_PATH_SUMMARY& s, const char* separator) {
    // With no path added the three word fields are still -1; returning here avoids showing them as
    // "<Several>".
    if (s.count == 0)
        return CString();
    ITEM_LIST list(separator);
    list.add_key_value("Tool", ranges_text_from_set(s.tools).GetString());
    list.add_key_value("Precedence", ranges_text_from_set(s.precedences).GetString());
    list.add_key_value("Orientation", k_orientation_words[s.orientation < 0 ? 0 : s.orientation]);
    list.add_key_value("Compensation",
                       k_compensation_words[s.compensation < 0 ? 0 : s.compensation]);
    list.add_key_value("ConnectorArcs",
                       k_connector_words[s.connector_arcs < 0 ? 0 : s.connector_arcs]);
    list.add_key_int("Count", s.count);
    list.add_key_value("Length", format_db_length_d(s.length).GetString());
    return list.text;
}

bool parse_rout_summary_text(ROUT_PATH_SUMMARY& summary, const std::string& text, char separator,
                             std::string& refused) {
    // Items are cut at the separator outside parentheses.
    std::vector<std::string> items;
    std::string item;
    // The nesting depth keeps a list value together: with ',' as separator,
    // "Tool=(1,3),Precedence=2" is cut into "Tool=(1,3)" and "Precedence=2". A stray ')' doesn't
    // take the depth below 0.
    int depth = 0;
    for (char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        if (c == separator && depth == 0) {
            items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no separator after it, so it is added here; an empty one is skipped in the
    // loop below.
    items.push_back(item);
    for (const std::string& raw : items) {
        const std::string whole = trimmed(raw);
        if (whole.empty())
            continue;
        // Stored before the item is checked, so each failing return leaves the offending item in
        // place. Setters that ran for earlier items keep their effect on the summary.
        refused = whole;
        const auto eq = whole.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = trimmed(whole.substr(0, eq));
        std::string value = trimmed(whole.substr(eq + 1));
        // Strips the parentheses that protected separators inside the value. The size test comes
        // first because front() and back() may not be called on an empty string.
        if (value.size() >= 2 && value.front() == '(' && value.back() == ')')
            value = trimmed(value.substr(1, value.size() - 2));
        int k = -1;
        for (int i = 0; i < 5; ++i)
            if (strcasecmp(key.c_str(), k_summary_keys[i]) == 0)
                k = i;
        bool ok = false;
        switch (k) {
        case 0:
            ok = summary.set_tools(value.c_str());
            break;
        case 1:
            ok = summary.set_precedences(value.c_str());
            break;
        case 2:
            ok = summary.set_orientation(word_index(value, k_orientation_words, 4));
            break;
        case 3:
            ok = summary.set_compensation(word_index(value, k_compensation_words, 4));
            break;
        case 4:
            ok = summary.set_connector_arcs(word_index(value, k_connector_words, 3));
            break;
        // Keys outside the table end here, including "Count" and "Length", which rout_summary_text
        // writes but which can't be set.
        default:
            ok = false;
        }
        if (!ok)
            return false;
    }
    refused.clear();
    return true;
}

int run_on_selected_paths(const std::function<bool(ROUTING_PATH&)>& step, const char* verb) {
    // Asked before the undo step is opened, so declining leaves nothing behind.
    if (!confirm_selection_without_sr())
        return -1;
    BUSY_GUARD busy(1);
    UndoStepScope undo;
    OPERATION_SCOPE scope;
    const bool ok = run_element_operation(
        [] { return g_current_block->kind == KIND_PATH ? ACT_KEEP : ACT_SKIP; },
        [&]() -> ACT_V {
            ROUTING_PATH& path = static_cast<PATH_ITEM*>(g_walk_cursor.item)->path;
            // The step works on a copy, so a step that alters the path and then returns false has
            // no effect on the stored one.
            ROUTING_PATH copy = path;
            if (!step(copy))
                return ACT_KEEP;
            // The undo record must be taken while the item still holds the old path, hence before
            // the assignment.
            undo_record_current_item(1);
            path = std::move(copy);
            // Set from the path after the assignment, so ACT_MOVE is returned with the new tool as
            // the slot, even when the step changed the tool.
            g_element_value.slot = path.tool;
            return ACT_MOVE;
        });
    // Read before the closing calls, so the result doesn't depend on what they do to the global.
    const int n = g_op_count;
    if (ok && verb) {
        finish_operation(true, "path", verb, false);
    } else if (ok) {
        // Without a verb a successful run is committed and redrawn but shows no count; a failed
        // run is reported either way, with "changed" standing in for the verb.
        commit_pending(true, false);
        g_db_services.redraw_view();
    } else {
        finish_operation(false, "path", verb ? verb : "changed", false);
    }
    return ok ? n : -1;
}

int apply_rout_change_to_selection(const ROUT_PATH_SUMMARY& summary) {
    // Returns before run_on_selected_paths, so an unedited summary asks no question and opens no
    // undo step.
    if (summary.changed == 0)
        return 0;
    const uint32_t bits = summary.changed;
    // A number setter that sets its bit leaves exactly one number in the set, so the first one is
    // the requested value. The 0 for an empty set just fills the variable; it is not written
    // unless the bit is set.
    const int tool = summary.tools.empty() ? 0 : *summary.tools.begin();
    const int precedence = summary.precedences.empty() ? 0 : *summary.precedences.begin();
    const bool clockwise = summary.orientation == 1;
    const bool remove_arcs = summary.connector_arcs == 2;
    const int side = summary.compensation - 1;
    return run_on_selected_paths(
        [&](ROUTING_PATH& copy) {
            // Each property the path already has is left out of the change for this path.
            bool changed = false;
            // The tool is written first, so the compensation step further down calls
            // compensated_path() with the new tool in place.
            if ((bits & 1) && copy.tool != tool) {
                copy.tool = tool;
                copy.drop_cache();
                copy.update_entry_direction();
                changed = true;
            }
            if ((bits & 2) && rout_precedence(copy) != precedence) {
                set_rout_precedence(copy, precedence);
                changed = true;
            }
            // Open paths have no direction to turn and are passed over; for closed ones
            // set_clockwise itself reports whether anything changed.
            if ((bits & 4) && copy.is_closed() && copy.set_clockwise(clockwise))
                changed = true;
            if ((bits & 8) && copy.compensation() != side) {
                copy.set_compensation(side);
                copy.compensated_path();
                // The side is read back after compensated_path() has run, and the step counts as a
                // change only if the requested side still stands. The `|| changed` keeps a change
                // made by an earlier property.
                changed = copy.compensation() == side || changed;
            }
            if ((bits & 32) && (connector_arcs_of(copy) == 2) != remove_arcs) {
                copy.compensation_flags =
                    remove_arcs ? uint8_t(copy.compensation_flags | k_rout_remove_connector_arcs)
                                : uint8_t(copy.compensation_flags & ~k_rout_remove_connector_arcs);
                copy.drop_cache();
                copy.update_entry_direction();
                changed = true;
            }
            return changed;
        },
        "changed");
}

int32_t rout_chamfer_radius() {
    // Negative settings fall back to the default along with 0.
    const int32_t r = g_app_settings.get(settings_field::rout_chamfer_radius);
    return r > 0 ? r : 100000;
}

double rout_lead_blend_factor() {
    const double f = g_app_settings.get(settings_field::rout_lead_blend_factor);
    // A settings file from elsewhere may hold anything here: out of range (or not a number) is
    // taken as no blend rather than a lead running round the path many times.
    return f >= 0.0 && f <= 100.0 ? f : 0.0;
}

bool auto_lead_in(ROUTING_PATH& path) {
    if (!path.is_closed() || path.lead.mode != 0 || path.compensation() == 0)
        return false;
    // Compensation is tested again after this call, because building the compensated path can
    // leave the path without it; a lead placed then would have no side to lie on.
    const lPOLY& comp = path.compensated_path();
    if (comp.count < 2 || path.compensation() == 0)
        return false;
    lPOLY_EDGE longest;
    int32_t longest_length = -1;
    comp.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        const int32_t length = edge_length_rounded(e);
        // The strict comparison keeps the first of equally long edges, so the entry point follows
        // the order of the edges.
        if (length > longest_length) {
            longest = e;
            longest_length = length;
        }
    });
    // Still -1 if there were no edges, and 0 if all had no length; neither gives a direction for
    // the normal.
    if (longest_length <= 0)
        return false;
    const lPOINT m = longest.mid_point();
    const int32_t d = path.tool_diameter();
    float offset_mil = g_app_settings.get(settings_field::rout_auto_lead_offset_mil);
    // Written as a negated test so that a NaN from the settings takes the default too, as do 0 and
    // negative values.
    if (!(offset_mil > 0))
        offset_mil = 5.0f;
    // Distance of the lead's start from the edge, less half the tool. At 1000 units per mil, a 5
    // mil offset and a 6000 tool give 5000 - 3000 = 2000; a 20000 tool would give -5000, so 0.1
    // mil (100) is used to stay on the compensation side.
    int64_t a = int64_t(std::lround(double(offset_mil) * g_db_units_per_mil)) - d / 2;
    if (a < 1)
        a = std::lround(0.1 * g_db_units_per_mil);
    // Distance along the edge: 1.5 tool diameters, but no less than a. In the example above, 9000
    // against 2000 gives 9000.
    const int64_t b = std::max<int64_t>(std::lround(1.5 * d), a);
    const bool right = path.compensation() == 2;
    const lPOINT n = longest.normal_at(m, right);
    const double theta = std::atan2(double(n.y), double(n.x));
    // The start is m plus a along the normal and `along` along the normal turned 90 degrees
    // counter-clockwise. The sign differs by side so that both start behind m on the cut: with m
    // at (0, 0), normal (1, 0), a 2000 and b 9000, right gives (2000, -9000) and left (2000,
    // 9000).
    const double along = right ? -double(b) : double(b);
    const lPOINT p{int32_t(std::lround(m.x + a * std::cos(theta) - along * std::sin(theta))),
                   int32_t(std::lround(m.y + a * std::sin(theta) + along * std::cos(theta)))};
    const int mode = (g_app_settings.get(settings_field::rout_lead_flags) & 1) ? 1 : 2;
    return path.set_lead(END_PTS(m, p), mode, rout_lead_blend_factor());
}

bool add_rout_chamfers(ROUTING_PATH& path, int32_t radius) {
    // Corners are rounded on a copy, so a refusal or a result of fewer than two vertices leaves
    // the path as it was. remove_rout_chamfers works the same way.
    lPOLY copy = path.path;
    if (!copy.round_corners(true, radius) || copy.count < 2)
        return false;
    path.replace_path_keep_lead(copy);
    return true;
}

bool remove_rout_chamfers(ROUTING_PATH& path, int32_t radius) {
    lPOLY copy = path.path;
    if (!remove_arc_chamfers(copy, radius) || copy.count < 2)
        return false;
    path.replace_path_keep_lead(copy);
    return true;
}

bool rout_arcs_to_chords(ROUTING_PATH& path, const CHORD_PARAMS& criterion) {
    return path.arcs_to_chords(criterion);
}

bool rout_chords_to_arcs(ROUTING_PATH& path, int32_t tolerance, int* removed) {
    const int32_t before = path.vertex_count();
    if (!path.simplify(tolerance))
        return false;
    // Added to the caller's running total, so it can be summed over many paths: 12 vertices
    // reduced to 9 add 3. A null pointer skips the count, and a growing path adds 0.
    if (removed)
        *removed += std::max(0, before - path.vertex_count());
    return true;
}

double selected_rout_path_length() {
    double total = 0;
    for_each_selected_path(
        [&](REGION*, ITEM_LINK* item) { total += static_cast<PATH_ITEM*>(item)->path.length(); });
    return total;
}

PATH_LENGTHS assign_rout_precedences(const LAYER_CHOOSER_BASE& layers) {
    PATH_LENGTHS totals;
    {
        // The inner block ends the busy state and closes the undo step before any message is
        // shown.
        BUSY_GUARD busy(1);
        UndoStepScope step;
        layers.for_each([&](int layer) {
            if (layer < 1 || layer > 255)
                return;
            std::vector<EXPORT_PATH> paths = collect_export_paths({layer});
            // Must be measured before sort_export_paths, which reorders the same vector.
            const double old_length = rout_travel_length(paths, lPOINT{0, 0});
            sort_export_paths(paths);
            const double new_length = rout_travel_length(paths, lPOINT{0, 0});
            totals.old_length += old_length;
            // A layer that gains nothing keeps its numbers and adds its old length to both totals.
            // A layer going from 5000 to 4200 adds 5000 and 4200; one going from 3000 to 3200 adds
            // 3000 twice.
            if (!(old_length > new_length)) {
                totals.new_length += old_length;
                return;
            }
            totals.new_length += new_length;
            // The items of the paths, found once per group.
            std::unordered_map<const ROUTING_PATH*, std::pair<REGION*, ITEM_LINK*>> items;
            for (const EXPORT_PATH& p : paths) {
                // The scan below enters the whole group, so further paths of that group are found
                // here and the group is not walked again.
                if (!p.path || items.count(p.path))
                    continue;
                auto* group = const_cast<REGION*>(p.group);
                for (ITEM_LINK* i = group->first_item(); i; i = i->next)
                    items[&static_cast<PATH_ITEM*>(i)->path] = {group, i};
            }
            int32_t counter = 1;
            for (const EXPORT_PATH& p : paths) {
                if (p.path && rout_precedence(*p.path) != counter) {
                    const auto [group, item] = items[p.path];
                    undo_record_item(1, group, item);
                    set_rout_precedence(*p.path, counter);
                    undo_record_item(0, group, item);
                }
                // Counts positions in the sorted list, so it advances also for entries that have
                // no path or already carry the right number.
                ++counter;
            }
        });
    }
    // A total of 0 is taken as nothing found, and the precedence display is not switched on.
    if (totals.old_length == 0) {
        show_info("Could not find any routing paths");
        return totals;
    }
    report_path_lengths(totals, false);
    // No layer can add more to the new total than to the old, so a smaller sum means at least one
    // layer was renumbered.
    if (totals.old_length > totals.new_length) {
        g_view_dirty = 1;
        if (g_db_services.mark_data_changed)
            g_db_services.mark_data_changed();
    }
    // The view shows the cutting order that came out.
    set_show_precedence(true);
    return totals;
}

ROUTING_PATH& PICKED_ROUT_PATH::path() const {
    // No check is made: item must point to a path item, as it does after pick_rout_path has
    // returned true.
    return static_cast<PATH_ITEM*>(item)->path;
}

namespace {

bool routing_path_candidate(REGION* region, ITEM_LINK* item) {
    return region->kind == KIND_PATH && candidate_passes_filter(region, item);
}

} // namespace

bool pick_rout_path(lPOINT at, int tables, PICKED_ROUT_PATH& out, uint32_t limit) {
    struct FILTER_SCOPE {
        // The member initialiser saves the old filter before the constructor body replaces it, and
        // the destructor puts it back on any exit, exceptions included.
        bool (*saved)(REGION*, ITEM_LINK*) = g_candidate_filter;
        FILTER_SCOPE() { g_candidate_filter = routing_path_candidate; }
        ~FILTER_SCOPE() { g_candidate_filter = saved; }
    } filter;
    find_closest_element(at, limit, tables, false, 7);
    ELEMENT_VALUE picked;
    const CLOSEST_CANDIDATE* candidate = choose_closest_candidate(picked, nullptr);
    const bool found = candidate && candidate->element.kind() == KIND_PATH;
    // Copied out before the candidate list is cleared below. On a miss, out keeps its previous
    // contents.
    if (found) {
        out.group = candidate->element.region;
        out.item = candidate->element.item;
        out.offset = candidate->offset;
    }
    // No candidate outlives the pick: the path may be replaced or undone before the next one.
    g_closest_candidates.clear();
    return found;
}

void replace_rout_path(const PICKED_ROUT_PATH& picked, ROUTING_PATH copy) {
    UndoStepScope step;
    // The two records bracket the assignment, the first taken with the old path in place and the
    // second with the new one.
    undo_record_item(1, picked.group, picked.item);
    picked.path() = std::move(copy);
    undo_record_item(0, picked.group, picked.item);
    g_view_dirty = 1;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

bool set_lead_toward(ROUTING_PATH& path, lPOINT start, lPOINT toward) {
    if (!path.is_closed())
        return false;
    // The same mode choice as in auto_lead_in, so both must change together.
    const int mode = (g_app_settings.get(settings_field::rout_lead_flags) & 1) ? 1 : 2;
    return set_nc_lead(path, start, toward, mode, rout_lead_blend_factor());
}
