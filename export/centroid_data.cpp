/*
 * Numbers the pads of the chosen layers, draws a cross and a number for each into table 2, and
 * appends one record per pad to the centroid file. The layer walk first copies slot, layer and
 * position of the pads into a vector, so the elements added later do not take part in it. Each pad
 * then goes through marker, record line and number text in one pass. The file is written before
 * the redraw is committed, and the next component number in the global settings moves on only
 * after that write succeeds.
 */
#include "export/centroid_data.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_text.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/text_geometry.h"
#include "database/undo_recording.h"
#include "editing/annotations.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/int_rounding.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

CENTROID_SETTINGS g_centroid_settings;
CString (*g_centroid_job_title)() = nullptr;

namespace {

// The largest centroid file that is appended to (it is read whole first).
constexpr size_t k_max_centroid_file_bytes = size_t(256) << 20;

struct CENTROID_PAD {
    int slot;
    int layer;
    lPOINT centre;
};

// Walk callback: context must be the CENTROID_PAD vector that ordered_pads passes in. One pad
// region adds an entry for each of its items, and they share the region's slot and layer.
bool collect_pad_group(REGION* region, void* context) {
    if (region->kind != KIND_PAD)
        return true;
    auto* pads = static_cast<std::vector<CENTROID_PAD>*>(context);
    for (const ITEM_LINK* item = region->first_item(); item; item = item->next)
        pads->push_back({region->slot, region->layer(), static_cast<const PAD_ITEM*>(item)->pos});
    return true;
}

// The pads grouped by D code in the order the D codes are first met; within a D code in walk
// order, or by x and then y when sorted.
std::vector<CENTROID_PAD> ordered_pads(const LAYER_CHOOSER_BASE& sources, bool sorted) {
    std::vector<CENTROID_PAD> pads;
    walk_layer_set_regions(ELEMENT_TABLES[0], sources, true, false, true, collect_pad_group, &pads);
    std::vector<int> first_seen;
    // Slots met as 5, 2, 5, 7 give first_seen {5, 2, 7}, so the pads come out as 5, 5, 2, 7. The
    // search in rank cannot miss, because each pad's slot was entered here.
    for (const CENTROID_PAD& p : pads)
        if (std::find(first_seen.begin(), first_seen.end(), p.slot) == first_seen.end())
            first_seen.push_back(p.slot);
    const auto rank = [&](int slot) {
        return std::find(first_seen.begin(), first_seen.end(), slot) - first_seen.begin();
    };
    std::stable_sort(pads.begin(), pads.end(), [&](const CENTROID_PAD& a, const CENTROID_PAD& b) {
        const auto ra = rank(a.slot), rb = rank(b.slot);
        if (ra != rb)
            return ra < rb;
        // With sorting off, two pads of one slot compare as equal and stable_sort keeps them in
        // walk order; a plain sort could shuffle them and change the numbering.
        return sorted && compare_points(a.centre, b.centre) < 0;
    });
    return pads;
}

bool store_or_fail(ELEMENT_VALUE& v) {
    // A refused store becomes an exception, so one bad marker ends the whole run through the catch
    // block in generate_centroid_data.
    if (!store_value(v, true))
        throw KRV_EXCEPTION("a centroid marker lies outside the coordinate limits");
    return true;
}

} // namespace

int32_t centroid_label_size() {
    if (g_centroid_settings.label_size > 0)
        return g_centroid_settings.label_size;
    return int32_t(std::lround(g_db_units_per_mil * 18.0));
}

CString centroid_file_name() {
    CString title = g_centroid_job_title ? g_centroid_job_title() : CString();
    if (title.IsEmpty())
        return path_join(current_directory(false), "centroid.cen", nullptr);
    return title + ".cen";
}

CString centroid_record_line(int number, lPOINT position, int format) {
    if (format == 1) {
        // Number 7 at 1250 and -300 of these units starts the line with "0007> +01250 -00300". The
        // widths are minimums: a larger value makes the line longer and is not cut.
        const int unit = 10 * RESOLUTION;
        return format_string("%04d> %+06d %+06d +00000 +00000 +00000 +00000 +00000 D O", number,
                             div_round(position.x, unit), div_round(position.y, unit));
    }
    return format_string("(%d) %s", number, point_to_text(position.x, position.y, " ", false).GetString());
}

bool generate_centroid_data(const LAYER_CHOOSER_BASE& sources, int destination, lPOINT origin) {
    const CString path = centroid_file_name();
    const int32_t label = centroid_label_size();
    // Nothing changes, no D code either, when there is no pad.
    const std::vector<CENTROID_PAD> pads = ordered_pads(sources, g_centroid_settings.sorted != 0);
    if (pads.empty()) {
        report_error(89);
        return false;
    }
    UndoStepScope step;
    // The stroke width is a ninth of the label height, so a label of 1800 units gets 200; the
    // floor of 1 serves labels below 9 units, where the division gives 0.
    const int text_dcode = get_round_dcode(std::max<int32_t>(1, label / 9), 0);
    const int marker_dcode = get_round_dcode(METRIC_UNITS ? 203 : 80, 0);
    if (!text_dcode || !marker_dcode)
        return false;
    const int text_slot = dcode_slot_of(text_dcode);
    const int marker_slot = dcode_slot_of(marker_dcode);
    const int32_t marker_width = g_dcode_table.entries[marker_slot].aperture.x;

    // The old content is read before the first marker is made, so a failed read ends the run with
    // nothing drawn.
    std::string old_text;
    if (input_file_problem(path).IsEmpty() &&
        !read_limited_input_file(path, k_max_centroid_file_bytes, "centroid file", old_text))
        return false;

    std::string lines;
    int number = g_centroid_settings.starting_number;
    try {
        for (const CENTROID_PAD& pad : pads) {
            const int layer = destination > 0 ? destination : pad.layer;
            // The aperture's X and Y sizes (a circle's Y size is its diameter too).
            const lRECT box = g_dcode_table.entries[pad.slot].aperture.bounding_box(true);
            // The subtraction runs in 64 bits because two int32 coordinates can lie further apart
            // than an int32 holds. An inverted box counts as size 0: the pad gets no cross but
            // still its record and number.
            const int64_t size_x = box.is_inverted() ? 0 : int64_t(box.xmax) - box.xmin;
            const int64_t size_y = box.is_inverted() ? 0 : int64_t(box.ymax) - box.ymin;
            // Despite the names, these are the distances from the centre to each arm's end. A 60
            // by 40 aperture with a marker width of 8 gives 52 and 32, so the horizontal trace
            // runs from 52 left to 52 right of the centre. If either value is 0, neither trace is
            // drawn.
            const int32_t half_x = size_x > marker_width ? int32_t(size_x - marker_width) : 0;
            const int32_t half_y = size_y - marker_width >= 1 ? int32_t(size_y - marker_width) : 0;
            g_target_table = 2;
            ELEMENT_VALUE v;
            v.table = 2;
            v.layer = layer;
            v.sublayer = -1;
            if (half_x && half_y) {
                v.kind = KIND_TRACE;
                v.slot = marker_slot;
                v.seg = END_PTS(lPOINT(pad.centre.x - half_x, pad.centre.y),
                                lPOINT(pad.centre.x + half_x, pad.centre.y));
                store_or_fail(v);
                v.seg = END_PTS(lPOINT(pad.centre.x, pad.centre.y - half_y),
                                lPOINT(pad.centre.x, pad.centre.y + half_y));
                store_or_fail(v);
            }
            const lPOINT position(pad.centre.x - origin.x, pad.centre.y - origin.y);
            lines += centroid_record_line(number, position, g_centroid_settings.format).GetString();
            lines += "\r\n";
            TEXT_BLOCK* made = create_text_block(get_insert_list(2, layer, -1), text_slot);
            made->text = format_string("%d", number);
            made->font_name = font_name_of(0);
            made->origin = pad.centre;
            made->style.height = label;
            made->style.font_scale = 1.0;
            if (!text_element_make_geometry(*made))
                throw KRV_EXCEPTION("the component number could not be drawn");
            // The text joined its region before it had any strokes, so the region's extent is
            // brought up to date only once the geometry exists.
            static_cast<REGION*>(made->owner)->recompute_extent();
            ++number;
        }
    } catch (...) {
        clear_pending_tables();
        throw;
    }
    // The file gets the new block only when the whole run could be made.
    if (!old_text.empty() && old_text.back() != '\n')
        old_text += "\r\n";
    old_text += lines;
    // The write comes before the commit: if it fails, the pending markers are dropped, so the
    // drawing does not show numbers that have no record in the file.
    if (!write_file_atomically(path, old_text.data(), old_text.size())) {
        clear_pending_tables();
        report_file_write_error(path.GetString());
        return false;
    }
    g_centroid_settings.starting_number = number;
    commit_pending_redraw(false, true, true);
    show_info("Centroid data added to file '%s'", path.GetString());
    return true;
}
