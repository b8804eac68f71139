// The quote form's query verbs: layer extents, drill and rout tool statistics, text blocks,
// element counts, routing path statistics, elements that are not NC drill hits, traces drawn
// with apertures that cannot be stroked, and the program version. None changes the job.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/region_apertures.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "geometry/lPOLY.h"
#include "polysets/GRP_QT.h"

#include <cmath>
#include <vector>

namespace {

// The layers "All" stands for in the tool and text queries: every layer with data.
LAYER_CHOOSER_BASE one_layer_or_all(int layer) {
    // A layer above 0 is taken as it stands, even if it holds no data; 0 or less selects every
    // layer from 1 to 255 that has data.
    LAYER_CHOOSER_BASE set;
    if (layer > 0) {
        set.set(layer, true);
        return set;
    }
    for (int l = 1; l <= 255; ++l)
        set.set(l, layer_has_data(l));
    return set;
}

// Calls fn(region) for every leaf group of the layers in both tables, blocks entered (each
// group once; its copy weight says how often it is placed).
template <class FN> void for_each_group(const LAYER_CHOOSER_BASE& layers, FN fn) {
    struct CONTEXT {
        FN* fn;
    } context{&fn};
    // The lambda captures nothing, so it converts to a plain function pointer, and the caller's
    // callable travels through the void pointer instead. That context lives on this function's
    // stack and must not be kept after the return.
    const auto cb = [](REGION* region, void* c) {
        (*static_cast<CONTEXT*>(c)->fn)(*region);
        // The walker gets true whatever fn does, so a return inside fn only leaves the current
        // group and cannot end the walk.
        return true;
    };
    // Groups arrive in ascending layer order, table 0 before table 1 within a layer; callers that
    // print or collect as they go inherit this order.
    for (int layer = 1; layer <= 255; ++layer)
        if (layers.contains(layer))
            for (int table : {0, 1})
                walk_layer_data(ELEMENT_TABLES[table].layers[layer], false, true, true, cb,
                                &context);
}

// Totals indexed directly by tool number. Slot 0 stays unused, since only tools 1 to 255 are
// accepted, and the initialisers matter because the totals are built with += on a local object.
struct TOOL_STATS {
    uint64_t count[256] = {};
    double length[256] = {};
};

// The kind is tested first, so the aperture is looked up only for pad groups.
bool is_drill_group(const REGION& region) {
    return region.kind == KIND_PAD && region_aperture(region).shape == k_shape_drill;
}

// Shared body of the two tool verbs. With rout false it counts drill pads per tool; with rout true
// it counts routing paths and also sums their lengths.
void tool_info(bool rout) {
    const int layer = next_layer_or_all();
    if (quote)
        quote->set_current_layer(layer);
    TOOL_STATS stats;
    for_each_group(one_layer_or_all(layer), [&](REGION& region) {
        // A weight below 1 is raised to 1, so the group still counts once. A group of 12 items
        // adds 36 with weight 3 and 12 with weight 0.
        const int64_t weight = std::max<int64_t>(1, region.copy_weight());
        if (!rout) {
            // Groups that are not drill hits become tool 0, which the range test drops along with
            // numbers that would index past the arrays.
            const int tool = is_drill_group(region) ? region_tool_number(region) : 0;
            if (tool > 0 && tool <= 255)
                stats.count[tool] += uint64_t(region.item_count() * weight);
            return;
        }
        if (region.kind != KIND_PATH)
            return;
        const int tool = region_tool_number(region);
        if (tool <= 0 || tool > 255)
            return;
        stats.count[tool] += uint64_t(region.item_count() * weight);
        // Lengths are weighted like the counts: paths of 100 and 50 in a group of weight 3 add
        // 450.
        for (ITEM_LINK* item = region.first_item(); item; item = item->next)
            stats.length[tool] += static_cast<PATH_ITEM*>(item)->path.length() * double(weight);
    });
    // Tools are listed in ascending order, and one with no hits gives no line.
    for (int tool = 1; tool <= 255; ++tool) {
        if (stats.count[tool] == 0)
            continue;
        const CString diameter = format_length(g_tool_table.diameters[tool]);
        if (rout)
            append_answer("T%d, %s, %llu, %s, %s\n", tool, diameter.GetString(),
                          (unsigned long long)stats.count[tool], tool_hole_type_name(tool),
                          format_real_length(stats.length[tool]).GetString());
        else
            append_answer("T%d, %s, %llu, %s\n", tool, diameter.GetString(),
                          (unsigned long long)stats.count[tool], tool_hole_type_name(tool));
    }
}

} // namespace

void verb_GetDimensions() {
    // The four arguments are read in sequence, so these calls must keep their order.
    const int layer = next_layer_or_all();
    const bool all_layers = next_item() == "All";
    const bool centre_lines = next_item() == "Centerline";
    const bool exact = next_bool();
    LAYER_CHOOSER_BASE set;
    // A named layer is used whether or not it has data. Otherwise "All" takes each layer with
    // data, and any other word narrows that to the active ones.
    if (layer > 0)
        set.set(layer, true);
    else
        for (int l = 1; l <= 255; ++l)
            set.set(l, all_layers ? layer_has_data(l) : is_layer_active_with_data(l));
    VERB_PROGRESS progress(set, 5000);
    for (int l = 1; l <= 255; ++l) {
        if (!set.contains(l))
            continue;
        const bool negative = layer_desc(l).is_negative();
        const bool switches = ELEMENT_TABLES[0].layers[l].polarity_changes(1) != 0 ||
                              ELEMENT_TABLES[1].layers[l].polarity_changes(1) != 0;
        lRECT box;
        // The box comes from polygons for a negative layer, unless centre lines were asked for,
        // and for an exact request where either table reports polarity changes. Other cases use
        // the element extents.
        if ((!centre_lines && negative) || (exact && switches)) {
            GRP_QT polygons{uint32_t(l)};
            // The "All" word still counts when a single layer was named: here it picks the loader
            // for a positive layer, and below it sets a flag of the extent call.
            if (!negative && all_layers)
                get_layer_polygons(polygons);
            else
                polygons.load_layer(false, true, true, 0);
            box = polygons.box();
        } else {
            box = extent_all_tables(!centre_lines, !all_layers, true, l);
        }
        append_answer("%d, %s\n", l, format_box(box).GetString());
    }
}

void verb_GetDrillInfo() {
    tool_info(false);
}

void verb_GetRoutInfo() {
    tool_info(true);
}

void verb_GetTextInfo() {
    const int layer = next_layer_or_all();
    if (quote)
        quote->set_current_layer(layer);
    // Text blocks are found through their groups, so one block may turn up many times. Only the
    // previous block is remembered, which relies on the groups of a block arriving one after
    // another.
    const TEXT_BLOCK* last = nullptr;
    for_each_group(one_layer_or_all(layer), [&](REGION& region) {
        // The innermost text block around the group.
        const TEXT_BLOCK* block = nullptr;
        // Climbs from the group's holder to the region owning it and on to that region's holder,
        // until a text block is met. A sublayer or a holder without owner ends the climb with
        // block still null.
        for (const LIST_HOLDER* h = region.holder; h; ) {
            if (h->holder_kind == HOLDER_TEXT) {
                block = static_cast<const TEXT_BLOCK*>(h);
                break;
            }
            // This test must precede the cast below, which treats the owner as a region.
            if (h->holder_kind == HOLDER_SUBLAYER || !h->owner)
                break;
            h = static_cast<const REGION*>(h->owner)->holder;
        }
        if (!block || block == last)
            return;
        last = block;
        // Works on a copy, so the line breaks in the job's own text stay.
        CString text = block->text;
        // The pair goes first: otherwise "A\r\nB" would get two tabs instead of one. Without line
        // breaks each block stays on one answer line.
        text.Replace("\r\n", "\t");
        text.Replace("\n", "\t");
        text.Replace("\r", "\t");
        append_answer("%s, %s, %g, %d, %s, %s\n",
                      format_xy(block->origin.x, block->origin.y).GetString(),
                      format_length(block->style.height).GetString(), block->style.angle,
                      (block->style.flags & 1) ? 1 : 0, block->font_name.GetString(),
                      text.GetString());
    });
}

void verb_GetElementCounts() {
    const bool only_visible = next_bool();
    const bool only_selected = next_bool();
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layers.contains(layer))
            continue;
        // Table 1 is counted in either case and table 0 is added only when the request is not
        // limited to selected elements.
        ELEMENT_COUNTS counts = layer_kind_counts(ELEMENT_TABLES[1].layers[layer], only_visible);
        if (!only_selected)
            counts.add(layer_kind_counts(ELEMENT_TABLES[0].layers[layer], only_visible));
        if (counts.total() == 0)
            continue;
        append_answer("L%d: Pads=%d, Straights=%d, Arcs=%d, Polygons=%d, Paths=%d\n", layer,
                      counts.n[0], counts.n[1], counts.n[2], counts.n[3], counts.n[4]);
    }
}

// Prints one line per stored path and ignores the copy weight, so a path in a group of weight 3
// appears once here but counts three times in the rout tool statistics.
void verb_GetRoutPathStats() {
    const LAYER_CHOOSER_BASE layers = next_layer_list(true, false);
    for_each_group(layers, [&](REGION& region) {
        if (region.kind != KIND_PATH)
            return;
        const int layer = region.layer();
        if (quote)
            quote->set_current_layer(layer);
        for (ITEM_LINK* item = region.first_item(); item; item = item->next) {
            ROUTING_PATH& path = static_cast<PATH_ITEM*>(item)->path;
            const lPOLY& compensated = path.compensated_path();
            // A closed path has one more segment, from its last point back to the first: a count
            // of 5 gives 4 segments when open and 5 when closed.
            const int segments = compensated.count - (compensated.is_open() ? 1 : 0);
            append_answer("%d, %s, %d\n", layer, format_real_length(path.length()).GetString(),
                          segments);
        }
    });
}

void verb_OnlyNCTools() {
    const int layer = next_layer();
    int mode = 0;
    if (has_more_arguments()) {
        const CString word = next_item();
        // Only the first letter decides, and it must be upper case; other words leave mode 0,
        // which lists neither plated nor nonplated hits.
        mode = word[0] == 'P' ? 1 : word[0] == 'N' ? 2 : 0;
    }
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    struct FINDING {
        const char* verdict;
        lPOINT point;
        int32_t size;
    };
    // Findings are collected first because the walk cannot be stopped from inside, while the
    // output loop can break off.
    std::vector<FINDING> findings;
    for_each_group(set, [&](REGION& region) {
        // This verdict stands for groups that are not drill pads and for drill pads without a
        // positive tool number.
        const char* verdict = "NotNC";
        if (is_drill_group(region)) {
            const int tool = region_tool_number(region);
            if (tool > 0) {
                const int type = g_tool_table.types[tool];
                // Unmapped tools are reported in every mode. A null verdict means no report: a
                // nonplated tool gives "NTH" in mode 2 but nothing in mode 1.
                if (type == k_tool_unmapped)
                    verdict = "Unmapped";
                else if (mode == 1 && type == k_tool_plated)
                    verdict = "PTH";
                else if (mode == 2 && type == k_tool_nonplated)
                    verdict = "NTH";
                else
                    verdict = nullptr;
            }
        }
        if (!verdict)
            return;
        // The size belongs to the group's aperture, so it is fetched once for all its items; the
        // larger side is reported, 50 for 30 by 50.
        const lPOINT size = region_aperture(region).get_size(true);
        for (ITEM_LINK* item = region.first_item(); item; item = item->next)
            findings.push_back(
                FINDING{verdict, DBP{&region, item}.first_point(), std::max(size.x, size.y)});
    });
    for (const FINDING& f : findings)
        if (!append_counted_answer("%s, %s, %s\n", f.verdict, format_xy(f.point.x, f.point.y).GetString(),
                                   format_length(f.size).GetString()))
            break;
}

void verb_DrawingWithUnsuportedAperture() {
    std::vector<std::pair<int, CString>> findings;
    for_each_group(LAYER_CHOOSER_BASE::all_layers(), [&](REGION& region) {
        if (region.kind != KIND_TRACE && region.kind != KIND_ARC)
            return;
        const int shape = region_aperture(region).shape;
        // Round and fill shapes pass for traces and arcs alike, while square and rectangular ones
        // pass for straight traces only, so an arc with a square aperture is listed.
        const bool round = shape == k_shape_circle || shape == k_shape_fill;
        const bool ok = round || (region.kind == KIND_TRACE &&
                                  (shape == k_shape_square || shape == k_shape_rectangle));
        if (ok)
            return;
        for (ITEM_LINK* item = region.first_item(); item; item = item->next) {
            CString line;
            line.Format("%d, %d, %s\n", region.layer(), region_dcode_number(region),
                        element_text(DBP{&region, item}).GetString());
            findings.emplace_back(region.layer(), line);
        }
    });
    // The finished line is passed as an argument to "%s", so a percent sign in the element text is
    // not read as a format. A false result ends the listing.
    for (const auto& f : findings)
        if (!append_counted_answer("%s", f.second.GetString()))
            break;
}

void verb_GetExeVersion() {
    append_answer("%s, %s\n", own_file_version().GetString(), g_app_title.GetString());
}
