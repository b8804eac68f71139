/*
 * Renumbers and merges the job's tools and reports on their use. A tool number is held in several
 * places: the tool table, the drill D codes, the routing-path groups and the paths inside them.
 * Renumbering first works out a complete map from old to new numbers without touching the job,
 * then hands it to apply_tool_renumbering, which changes all these places together. Merging equal
 * routing tools moves only the paths. After either, the direct use counts are rebuilt from the
 * elements, since they are derived data.
 */
#include "export/tool_transcoding.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REPORT_FILE.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/layer_types.h"
#include "database/region_apertures.h"
#include "database/undo_recording.h"
#include "export/job_report.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/dcode_transcoding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

uint8_t g_tool_transcode_order = 0;
// The names stand in the order of the codes 0 to 3 that tool_order_map takes.
const char* const k_tool_transcode_order_names =
    "Ascending, Ascending By Type, Descending, Descending By Type";

namespace {

void mark_changed() {
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

// Every leaf group of tables 0 and 1 on every layer, step-and-repeat blocks entered (their
// copy count on SR_STACK_ARRAY), text blocks too.
template <class F> void for_each_group(F&& fn) {
    // The walk takes a plain function and an untyped pointer, so the callback cannot capture
    // anything and reaches fn through this struct.
    struct Ctx {
        F* fn;
    } ctx{&fn};
    auto cb = [](REGION* r, void* c) {
        (*static_cast<Ctx*>(c)->fn)(*r);
        return true;
    };
    for (int t = 0; t < 2; ++t)
        for (int layer = 1; layer <= 255; ++layer)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                walk_regions(s, false, true, SR_ENTER, cb, &ctx);
}

// The items are a linked list without a stored length here, so each call walks the whole group.
int64_t group_items(const REGION& r) {
    int64_t n = 0;
    for (ITEM_LINK* i = r.first_item(); i; i = i->next)
        ++n;
    return n;
}

// The routing-path groups of mapped tools take the new tool, their paths likewise.
void move_routing_paths(const std::map<int, int>& map) {
    // The old number is looked up in one pass against the finished map. With 3->4 and 4->5 a path
    // of tool 3 ends on 4 and is not carried on to 5.
    for_each_group([&](REGION& r) {
        if (r.kind != KIND_PATH)
            return;
        const auto it = map.find(r.slot);
        if (it == map.end())
            return;
        // Kept for Undo as it was and as it becomes (list 1 before, list 0 after).
        undo_record_region(&r, 1);
        r.slot = it->second;
        for (ITEM_LINK* i = r.first_item(); i; i = i->next) {
            ROUTING_PATH& path = static_cast<PATH_ITEM*>(i)->path;
            // The group and each of its paths hold the tool number separately, so both are set.
            // The cached data is dropped and the entry direction updated only after the new number
            // is in place.
            path.tool = it->second;
            path.drop_cache();
            path.update_entry_direction();
        }
        undo_record_region(&r, 0);
    });
}

// Used tools in ascending order.
std::vector<int> used_tools() {
    std::vector<int> out;
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (!g_tool_table.is_unused(t))
            out.push_back(t);
    return out;
}

} // namespace

void recount_direct_tool_uses() {
    // The walk below only adds, so the counts must start from zero.
    std::fill(std::begin(g_tool_table.uses), std::end(g_tool_table.uses), 0u);
    for_each_group([](REGION& r) {
        // The slot is used as an index, so a group whose slot is outside 1..255 is not counted.
        if (r.kind == KIND_PATH && r.slot >= 1 && r.slot <= 255)
            g_tool_table.uses[r.slot] +=
                static_cast<uint32_t>(group_items(r) * SR_STACK_ARRAY.copy_count());
    });
}

// Gives the used tools the numbers 1 to n without gaps and lists only those whose number changes.
// With tools 2, 5 and 9 of diameters 30, 10 and 20, order 0 gives 5->1, 9->2 and 2->3. A target
// may be a number in use, but its present holder then moves too, so no two tools end up on one
// number.
std::map<int, int> tool_order_map(int order) {
    std::vector<int> tools = used_tools();
    const auto& d = g_tool_table.diameters;
    const auto& type = g_tool_table.types;
    const bool by_type = order == 1 || order == 3;
    const bool descending = order >= 2;
    std::stable_sort(tools.begin(), tools.end(), [&](int a, int b) {
        // Types stay ascending in order 3 as well, where only the diameters are reversed.
        if (by_type && type[a] != type[b])
            return type[a] < type[b];
        if (d[a] != d[b])
            return descending ? d[a] > d[b] : d[a] < d[b];
        // Equal tools are ordered by their present number, which makes the result the same on
        // every run.
        return a < b;
    });
    std::map<int, int> map;
    for (size_t k = 0; k < tools.size(); ++k)
        if (tools[k] != int(k) + 1)
            map[tools[k]] = int(k) + 1;
    return map;
}

int transcode_tools_by_order(int order, bool quiet) {
    const std::map<int, int> map = tool_order_map(order);
    // When the tools already stand in order, neither an undo step nor a change mark is made.
    if (!map.empty()) {
        apply_tool_renumbering(map);
        mark_changed();
    }
    const CString text = count_found_text(int(map.size()), "tool", "transcoded");
    show_info_or_status(!quiet, "%s", text.GetString());
    return int(map.size());
}

bool transcode_tools_from(int start, const std::set<int>& tools, std::map<int, int>& out) {
    // Cleared first, so a caller finds an empty map when the result is false.
    out.clear();
    const int n = int(tools.size());
    if (start < 1 || start > 255)
        return false;
    // The numbers nobody may take: every tool in use outside the set, and the tools of the set
    // that keep theirs. Taking one of them would merge two tools.
    std::set<int> taken;
    for (int t : used_tools())
        if (!tools.count(t))
            taken.insert(t);
    // A tool already inside the n numbers from start keeps its place. For start 10 and tools 3, 11
    // and 20, tool 11 stays, 3 becomes 10 and 20 becomes 12. If a tool outside the set uses 10,
    // then 3 becomes 12 and 20 becomes 13.
    for (int t : tools)
        if (t >= start && t <= start + n - 1)
            taken.insert(t);
    std::map<int, int> map;
    int next = start;
    for (int t : tools) {
        if (t >= start && t <= start + n - 1)
            continue;
        while (next <= 255 && taken.count(next))
            ++next;
        // Nothing has been applied yet, so running out of numbers leaves the job as it was.
        if (next > 255)
            return false;
        map[t] = next++;
    }
    if (!map.empty()) {
        apply_tool_renumbering(map);
        mark_changed();
    }
    out = std::move(map);
    return true;
}

void apply_tool_renumbering(const std::map<int, int>& map) {
    if (map.empty())
        return;
    // One undo step, unless the caller has one open: the step keeps the tool and D-code tables
    // as they were; the routing-path groups are recorded as they change.
    std::optional<UndoStepScope> undo;
    // The optional object lives until the function returns, so a step opened here covers all the
    // changes below.
    if (!g_undo.step_open)
        undo.emplace();
    std::set<int> new_numbers;
    std::vector<TOOL_DESC> kept;
    for (const auto& [from, to] : map) {
        new_numbers.insert(to);
        // All descriptions are read before any is written. With 3->4 and 4->5, writing tool 4
        // first would destroy the description that tool 5 is to receive.
        kept.push_back(TOOL_DESC::from_table(from));
    }
    // The drill D codes follow their tools (all at once, so that a chain of moves 3->4->5
    // moves each D code once).
    for_each_dcode([&](DIX_DESC& e) {
        // Only for a drill does aperture.y hold a tool number, so other shapes must not be
        // touched.
        if (e.aperture.shape != k_shape_drill)
            return;
        const auto it = map.find(e.aperture.y);
        if (it != map.end())
            e.aperture.y = it->second;
    });
    size_t k = 0;
    for (const auto& [from, to] : map) {
        // The map is walked in the same order as when kept was filled, so a running index pairs
        // each description with its move.
        const TOOL_DESC& d = kept[k++];
        g_tool_table.diameters[to] = d.diameter;
        g_tool_table.types[to] = static_cast<uint8_t>(d.type);
        g_tool_table.type_defaulted[to] = d.type_defaulted ? 1 : 0;
        g_tool_table.params[to] = d.params;
        (void)from;
    }
    move_routing_paths(map);
    // The counts are read from the group slots and must wait until the groups carry their new
    // numbers. The chains are likewise rebuilt after the D codes have changed.
    recount_direct_tool_uses();
    g_tool_table.rebuild_chains();
    g_transcode_report.begin("Transcoded Tools");
    for (const auto& [from, to] : map)
        g_transcode_report.record(TRANSCODE_REPORT::k_tool, from, to);
    CString message;
    g_transcode_report.end(false, &message);
}

// Joins routing tools of the same type and exactly the same diameter onto the lowest number among
// them. Candidates come from the direct use counts, so a tool used only by drill D codes is not
// considered, and those counts must be current. Feeds, speeds and the other parameters are not
// compared.
int merge_equal_tools() {
    std::vector<int> routing;
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (g_tool_table.uses[t])
            routing.push_back(t);
    if (routing.size() < 2)
        return 0;
    const auto& d = g_tool_table.diameters;
    const auto& type = g_tool_table.types;
    // Sorting brings equal tools together with the lowest number first, and the loop below relies
    // on both.
    std::stable_sort(routing.begin(), routing.end(), [&](int a, int b) {
        if (type[a] != type[b])
            return type[a] < type[b];
        if (d[a] != d[b])
            return d[a] < d[b];
        return a < b;
    });
    std::map<int, int> map;
    int count = 0;
    for (size_t i = 0; i < routing.size();) {
        size_t j = i + 1;
        while (j < routing.size() && type[routing[j]] == type[routing[i]] &&
               d[routing[j]] == d[routing[i]]) {
            // The first tool of a run survives. If tools 2, 5 and 7 have one type and diameters
            // 40, 60 and 40, the only entry is 7->2.
            map[routing[j]] = routing[i];
            g_report.write_transcode_line(true, routing[j], routing[i]);
            ++j;
        }
        // The run's length less its survivor, so a tool without an equal adds 0.
        count += int(j - i - 1);
        i = j;
    }
    if (map.empty())
        return 0;
    move_routing_paths(map);
    recount_direct_tool_uses();
    return count;
}

int merge_tools_command(CString* message) {
    g_transcode_report.begin("Merged Tools");
    // Nine microns in database units, used for the D codes only, while the routing tools need
    // equal diameters.
    const int32_t tolerance = static_cast<int32_t>(std::lround(db_units_per(k_unit_micron) * 9));
    const int dcodes = consolidate_similar_dcodes(tolerance, 0);
    const int tools = merge_equal_tools();
    // A negative result of the D-code step counts as nothing merged, so it cannot reduce the tool
    // count.
    const int sum = std::max(dcodes, 0) + tools;
    CString text;
    text.Format("%d tools merged", sum);
    show_status_text(text);
    if (sum)
        mark_changed();
    if (message)
        *message = text;
    return sum;
}

bool write_drill_report(bool append, bool show) {
    REPORT_FILE report;
    if (!report.open("Drill Report", true, nullptr, append) || !report.is_open())
        return false;
    write_job_header(report, layer_desc(0).name.GetString(), true);
    report.section("Layer Pads  Size              Name", 47);
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer) || !is_drill_layer(layer))
            continue;
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        const lRECT box = extent_all_tables(false, false, true, layer);
        // An extent with its maximum below its minimum holds nothing and is printed as 0 by 0, not
        // as a negative size.
        const bool empty = box.xmax < box.xmin || box.ymax < box.ymin;
        // Converting to double before subtracting keeps a very wide extent from overflowing
        // integer arithmetic.
        const double w = empty ? 0.0 : (double(box.xmax) - box.xmin) / g_user_unit_factor;
        const double h = empty ? 0.0 : (double(box.ymax) - box.ymin) / g_user_unit_factor;
        const LYDESC& desc = layer_desc(layer);
        report.printf("%-5d %-6d %-8g %-8g %s (%s)\n", layer, int(c.n[KIND_PAD]), w, h,
                      desc.name.GetString(), layer_type_abbrev(desc.type).GetString());
    }
    report.dash_line(47);
    report.section(" Tool  Type       Size    Holes", 32);
    int64_t total = 0;
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t) {
        // Tools without uses get no line, and the total is the sum of the lines printed.
        const uint32_t n = tool_use_count(t);
        if (!n)
            continue;
        report.printf("%5d  %-10s %-8g%-6u\n", t, tool_hole_type_name(t),
                      g_tool_table.diameters[t] / g_user_unit_factor, n);
        total += n;
    }
    report.dash_line(32);
    report.printf("Total                     %-6lld\n", static_cast<long long>(total));
    report.dash_line(32);
    // Copied while the report is still open, because the viewer needs the name after close.
    const CString path = report.name;
    show_status_text(report.close("Drill report written"));
    if (show)
        view_report_file(path.GetString());
    return true;
}

// Counts elements per tool through region_tool_number, so it is not restricted to routing paths as
// recount_direct_tool_uses is. It also passes over layers that are inactive or without data, and
// it leaves the tool table alone.
TOOL_COUNTS count_tool_elements() {
    TOOL_COUNTS out;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        struct Ctx {
            TOOL_COUNTS* out;
            int layer;
        } ctx{&out, layer};
        auto cb = [](REGION* r, void* c) {
            auto& x = *static_cast<Ctx*>(c);
            if (const int tool = region_tool_number(*r)) {
                // Several groups of one layer may insert the same number, which the container of
                // layers has to accept.
                x.out->layers.insert(x.layer);
                x.out->counts[tool] +=
                    static_cast<uint32_t>(group_items(*r) * SR_STACK_ARRAY.copy_count());
            }
            return true;
        };
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                walk_regions(s, false, true, SR_ENTER, cb, &ctx);
    }
    return out;
}
