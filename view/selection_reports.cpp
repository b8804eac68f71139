/*
 * Walks the selected elements in ELEMENT_TABLES[1] and reports which D codes or tools they use, as
 * sorted list lines, clipboard text or comma-separated strings. The list path tallies elements per
 * key, sorts the keys by size and formats one padded line per key. The D-code queries share one
 * walk that takes a test function, marks matching entries in g_dcode_table and returns their
 * numbers. The tool-number query instead walks ELEMENT_TABLES[0] and keeps the groups that are
 * selected. Ordering relies on keys arriving in ascending number before a stable sort by size.
 */
#include "view/selection_reports.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/hole_type_words.h"
#include "database/region_apertures.h"
#include "database/region_visitors.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

LAYER_CHOOSER_BASE active_layers_with_data() {
    LAYER_CHOOSER_BASE set;
    set.init_from_predicate(is_layer_active_with_data, 0);
    return set;
}

// Items of a group as the reports count them: a text block is one element.
int64_t group_elements(const REGION& region) {
    // Only a leaf group has its items counted one by one; a group that is not a leaf adds 1
    // however much it holds.
    return region.is_leaf() ? region.item_count() : 1;
}

// The larger of an aperture's rotated extents (absolute).
int32_t aperture_extent(const APERTURE& aperture) {
    const lPOINT size = aperture.get_size(true);
    return std::max(std::abs(size.x), std::abs(size.y));
}

// A number without an aperture gets extent 0, so it sorts ahead of every code that has a real
// size.
int32_t dcode_extent(int number) {
    const APERTURE* a = find_dcode_aperture(number);
    return a ? aperture_extent(*a) : 0;
}

// Text already at or beyond the width is left unchanged. "D10: " has 5 characters, so padding to 7
// adds two spaces.
void pad_to(CString& text, int width) {
    while (text.GetLength() < width)
        text += ' ';
}

} // namespace

std::map<int, int64_t> selection_usage_counts(bool tool_mode) {
    std::map<int, int64_t> counts;
    // With table 1 not shown the result is an empty map, which gives selection_code_lines no
    // lines.
    if (!is_table_shown(1))
        return counts;
    table_for_each_region_const_one_table(
        ELEMENT_TABLES[1], active_layers_with_data(), [&](const REGION* region) {
            // The step-and-repeat group itself is no element. Its contents are counted through the
            // copy factor below.
            if (region->kind == KIND_SR)
                return;
            const int key =
                tool_mode ? region_tool_number(*region) : region_dcode_number(*region);
            if (key == 0)
                return;
            // copy_count() has to be read inside the callback, while SR_STACK_ARRAY describes the
            // blocks around this group. A leaf group of 4 pads in a block of 6 copies adds 24.
            counts[key] += group_elements(*region) * SR_STACK_ARRAY.copy_count();
        });
    return counts;
}

std::vector<SELECTION_CODE_LINE> selection_code_lines(bool tool_mode) {
    const std::map<int, int64_t> counts = selection_usage_counts(tool_mode);
    std::vector<int> keys;
    // The map yields keys in ascending order, which the stable sort below depends on for its tie
    // order.
    for (const auto& entry : counts)
        keys.push_back(entry.first);
    // Tool numbers outside 1..255 get size 0 instead of indexing the diameter table out of range.
    const auto size_of = [tool_mode](int key) -> int32_t {
        if (tool_mode)
            return key >= 1 && key <= 255 ? g_tool_table.diameters[key] : 0;
        return dcode_extent(key);
    };
    // Stability matters: D12 and D15 of equal extent stay in that order, whereas a plain sort
    // could swap them.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](int a, int b) { return size_of(a) < size_of(b); });
    std::vector<SELECTION_CODE_LINE> lines;
    for (int key : keys) {
        SELECTION_CODE_LINE line;
        CString count;
        count.Format("%lld", static_cast<long long>(counts.at(key)));
        if (tool_mode) {
            line.text.Format("T%d: ", key);
            pad_to(line.text, 6);
            line.text += tool_description(key);
            pad_to(line.text, 22);
        } else {
            line.text.Format("D%d: ", key);
            pad_to(line.text, 7);
            if (const APERTURE* a = find_dcode_aperture(key))
                line.text += a->columns_text();
            pad_to(line.text, 25);
            line.dcode = key;
        }
        line.text += count;
        lines.push_back(line);
    }
    return lines;
}

// Turns the padded columns into tab-separated cells: "D10:   C 50" becomes "D10", a tab, "C", a
// tab and "50".
CString selection_lines_clipboard_text(const std::vector<CString>& lines) {
    CString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        const CString& line = lines[i];
        bool in_blank = false;
        for (int k = 0; k < line.GetLength(); ++k) {
            const char c = line[k];
            // Skipping the colon leaves in_blank untouched, so spaces on both sides of a colon
            // still make one tab.
            if (c == ':')
                continue;
            if (c == ' ') {
                if (!in_blank)
                    out += '\t';
                in_blank = true;
                continue;
            }
            in_blank = false;
            out += c;
        }
    }
    return out;
}

bool aperture_of_shape(const APERTURE& aperture, int shape) {
    return shape == k_shape_none || aperture.shape == shape;
}

bool aperture_of_hole_type(const APERTURE& aperture, int hole_type) {
    // The shape is checked before the wildcard, so k_tool_unmapped accepts any drill but never
    // another shape.
    if (aperture.shape != k_shape_drill)
        return false;
    return hole_type == k_tool_unmapped || aperture.effective_tool_type() == hole_type;
}

std::vector<int> mark_selected_dcodes(bool (*test)(const APERTURE&, int), int argument) {
    // Clearing comes before the shown check, so a query that finds nothing also removes the marks
    // of the previous one.
    clear_dcode_flags(k_selected_dcode_mark);
    // Many groups can share a D code; the set keeps each number once and in ascending order.
    std::set<int> marked;
    if (is_table_shown(1)) {
        table_for_each_region_const_one_table(
            ELEMENT_TABLES[1], active_layers_with_data(), [&](const REGION* region) {
                if (region->kind != KIND_PAD && region->kind != KIND_TRACE &&
                    region->kind != KIND_ARC && region->kind != KIND_TEXT)
                    return;
                // The slot must be checked before it indexes the table; k_no_dcode_slot and
                // anything above it stand for no entry.
                if (region->slot < 0 || region->slot >= k_no_dcode_slot)
                    return;
                DIX_DESC& entry = g_dcode_table.entries[region->slot];
                // An entry numbered 0 holds no D code, so its aperture is not tested.
                if (entry.number == 0 || !test(entry.aperture, argument))
                    return;
                entry.markers |= k_selected_dcode_mark;
                marked.insert(entry.number);
            });
    }
    std::vector<int> out(marked.begin(), marked.end());
    // Starting from the set's ascending order, the stable sort leaves numbers of equal extent
    // ascending.
    std::stable_sort(out.begin(), out.end(),
                     [](int a, int b) { return dcode_extent(a) < dcode_extent(b); });
    return out;
}

namespace {

CString join_numbers(const std::vector<int>& numbers) {
    ITEM_LIST list(", ");
    for (int n : numbers)
        list.add_int(n);
    return list.text;
}

} // namespace

CString GetSelectionDCodes(const CString& shape_letter_text) {
    // Empty or longer text falls back to k_shape_none, which aperture_of_shape treats as a match
    // for every aperture.
    const int shape =
        shape_letter_text.GetLength() == 1 ? shape_from_letter(shape_letter_text[0]) : k_shape_none;
    return join_numbers(mark_selected_dcodes(aperture_of_shape, shape));
}

CString GetSelectionTools(const CString& hole_type) {
    return join_numbers(mark_selected_dcodes(aperture_of_hole_type, parse_hole_type(hole_type)));
}

CString GetSelectionToolNumbers(const CString& hole_type) {
    const int type = parse_hole_type(hole_type);
    std::set<int> tools;
    // This walk covers every group of table 0, so selection is tested per group. It neither reads
    // nor changes the D-code marks.
    table_for_each_region_const(ELEMENT_TABLES[0], LAYER_CHOOSER_BASE::all_layers(),
                                [&](const REGION* region) {
                                    if (!region->is_selected())
                                        return;
                                    const int tool = region_tool_number(*region);
                                    // Drops groups without a tool and also keeps the index into
                                    // g_tool_table.types within range.
                                    if (tool < 1 || tool > 255)
                                        return;
                                    // The type comes from the tool table here, whereas
                                    // aperture_of_hole_type asks the aperture for its effective
                                    // type.
                                    if (type == k_tool_unmapped ||
                                        g_tool_table.types[tool] == type)
                                        tools.insert(tool);
                                });
    return ITEM_LIST(", ", tools).text;
}

CString GetSelectedElementsCenters() {
    CString out;
    const auto coordinate = [](int32_t v) {
        return format_real_trimmed(v / g_user_unit_factor, g_user_unit_decimals);
    };
    table_for_each_region_const_one_table(
        ELEMENT_TABLES[1], LAYER_CHOOSER_BASE::all_layers(), [&](const REGION* region) {
            // Only leaf groups have their item list walked, so a text block adds no line of its
            // own.
            if (!region->is_leaf())
                return;
            for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
                // DBP holds a non-const group pointer, hence the cast; the element is only read
                // for its centre.
                const DBP element{const_cast<REGION*>(region), item};
                const lPOINT c = element.center();
                CString line;
                line.Format("%d %s %s", region->layer(), coordinate(c.x).GetString(),
                            coordinate(c.y).GetString());
                // The break goes before each line except the first, so the text does not end with
                // one.
                if (!out.IsEmpty())
                    out += "\r\n";
                out += line;
            }
        });
    return out;
}
