/*
 * Builds the text report of a job: a header with the coordinate formats, a table of layers with
 * data, then the D code listings. generate_job_report opens the report, hands it to the writers in
 * turn and closes it, stopping after the header when no layer has data. The D code part clears the
 * flags in the shared D code table, marks entries while printing the first listing, and selects by
 * those marks for the listing by size. Its result travels back up to choose the closing status
 * text.
 */
#include "export/job_report.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/LAYER_DATA.h"
#include "database/NC_FORMAT.h"
#include "database/REGION.h"
#include "database/REPORT_FILE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/aperture_primitives.h"
#include "database/layer_names.h"
#include "database/layer_operations.h"
#include "database/region_apertures.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/DC_RANGE.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_settings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Mark set on D codes that belong in the listing by size. It lives in the shared table entries, so
// it means something only after clear_all_dcode_flags has run.
constexpr uint32_t k_listed = 0x20;
constexpr int k_layer_width = 65;
constexpr int k_dcode_width = 43;

COORD_FORMAT coord_format_of(const std::array<uint8_t, 3>& bytes) {
    // Only the low three bits of the flags are kept, so 0x0D becomes 5. The digit counts pass
    // through unchanged.
    return COORD_FORMAT{uint8_t(bytes[0] & 0x07), bytes[1], bytes[2]};
}

COORD_FORMAT coord_format_of(const NC_FORMAT& f) {
    return COORD_FORMAT{uint8_t(f.format_flags & 0x07), f.integer_digits, f.decimal_digits};
}

bool is_counted_kind(int kind) {
    return kind == KIND_PAD || kind == KIND_TRACE || kind == KIND_ARC || kind == KIND_TEXT;
}

// Every group of a list, entering step-and-repeat blocks and, when asked, text blocks.
template <class Fn> void for_each_group(const REGION* first, bool enter_text, Fn&& fn) {
    for (const REGION* r = first; r; r = r->next) {
        // The block's own group is passed before its contents, so a callback sees both a text
        // group and its nested groups and must avoid counting them twice.
        fn(*r);
        if (r->kind == KIND_SR && r->sr_block())
            for_each_group(r->sr_block()->first, enter_text, fn);
        else if (r->kind == KIND_TEXT && enter_text && r->block_holder())
            for_each_group(r->block_holder()->first, enter_text, fn);
    }
}

template <class Fn> void for_each_layer_group(int table, int layer, bool enter_text, Fn&& fn) {
    for (const SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        for_each_group(s->first, enter_text, fn);
}

// A text block counts the items of its nested groups.
int items_of(const REGION& r) {
    if (r.kind != KIND_TEXT)
        return r.item_count();
    int n = 0;
    if (r.block_holder())
        for_each_group(r.block_holder()->first, true, [&](const REGION& g) {
            // Nested text and step-and-repeat groups are skipped because the walk visits their
            // contents anyway. A step-and-repeat block therefore counts its contents once, not
            // once per repeat.
            if (g.kind != KIND_TEXT && g.kind != KIND_SR)
                n += g.item_count();
        });
    return n;
}

void write_dcode_line(REPORT_FILE& report, const DIX_DESC& e) {
    CString columns = e.aperture.columns_text();
    // Pads to 15 characters so that what follows lines up. Longer text is not cut and pushes the
    // rest of the line to the right.
    while (columns.GetLength() < 15)
        columns += ' ';
    report.printf("%5d  %s", int(e.number), columns.GetString());
}

// The D-code layer map in its iteration order: buckets ascending by (16807 d mod (2^31 - 1))
// mod the bucket count, the D code added last first within a bucket.
std::vector<std::pair<int, std::set<int>>> dcode_layers(int buckets) {
    std::vector<std::vector<int>> order(static_cast<size_t>(buckets));
    std::map<int, std::set<int>> layers;
    auto add = [&](const REGION& r) {
        if (!is_counted_kind(r.kind))
            return;
        const int d = region_dcode_number(r);
        if (d == 0)
            return;
        auto [it, added] = layers.try_emplace(d);
        if (added) {
            // The product is formed in 64 bits because 16807 times a large D code exceeds 32 bits.
            // With 97 buckets D10, D11 and D12 fall into buckets 66, 92 and 21, so they come out
            // as 12, 10, 11. The bucket count must not be zero.
            const int64_t h = (16807LL * d) % 2147483647LL;
            auto& bucket = order[size_t(h % buckets)];
            // Runs only on the first sighting of a D code, so each is in one bucket once; the
            // order within a bucket thus depends on the order of the walk below.
            bucket.insert(bucket.begin(), d);
        }
        it->second.insert(r.layer());
    };
    for (int t = 0; t < 2; ++t)
        for (int layer = 1; layer <= 255; ++layer)
            for_each_layer_group(t, layer, true, add);
    std::vector<std::pair<int, std::set<int>>> out;
    for (const auto& bucket : order)
        for (int d : bucket)
            out.emplace_back(d, layers[d]);
    return out;
}

} // namespace

int next_hash_size(int count) {
    static const int k_primes[] = {97,   241,  397,  997,   1499,  1999,  3989,
                                   4999, 7499, 9973, 29989, 46099, 99991, 200003};
    // Leaves about 20 percent headroom, then takes the first listed prime that is large enough. A
    // count of 81 wants 97 and gets 97; 82 wants 98 and gets 241. Anything beyond the table gets
    // the last prime.
    const int wanted = int(std::lround(count * 1.2));
    if (wanted < 98)
        return 97;
    for (int p : k_primes)
        if (p >= wanted)
            return p;
    return 200003;
}

int dcode_max_size(const DIX_DESC& e) {
    const lPOINT size = e.aperture.get_size(true);
    return std::max(std::abs(size.x), std::abs(size.y));
}

std::vector<DIX_DESC*> dcodes_sorted_by_size(uint32_t mask) {
    std::vector<DIX_DESC*> out;
    DcodeIter it;
    // A zero mask means all D codes, not none.
    while (mask ? dcode_iter_next_flagged(it, mask) : dcode_iter_next(it))
        out.push_back(it.entry);
    std::stable_sort(out.begin(), out.end(), [](const DIX_DESC* a, const DIX_DESC* b) {
        const int sa = dcode_max_size(*a), sb = dcode_max_size(*b);
        // Equal sizes fall back to the D code number, which keeps the listing order predictable.
        return sa != sb ? sa < sb : a->number < b->number;
    });
    return out;
}

void write_job_header(REPORT_FILE& report, const char* job_path, bool drill_only) {
    report.printf("Job: %s\nUnits = %s\n", job_path ? job_path : "", current_unit_name());
    const APP_SETTINGS& s = g_app_settings;
    if (!drill_only) {
        write_format_line(report, coord_format_of(s.get(settings_field::gerber_import_format)),
                          "Gerber Import");
        write_format_line(report, coord_format_of(s.get(settings_field::gerber_export_format)),
                          "Gerber Export");
    }
    const NC_IMPORT_OPTIONS& in = g_nc_import_options;
    write_format_line(report,
                      COORD_FORMAT::of(in.format.leading_zeros_omitted(), in.format.absolute(),
                                       in.format.metric(), in.format.integer_digits,
                                       in.format.decimal_digits),
                      "Drill Import");
    write_format_line(report, coord_format_of(nc_export_options().format), "Drill Export");
}

void write_layer_line(REPORT_FILE& report, int layer) {
    const ELEMENT_COUNTS& c = g_layer_element_counts[layer];
    const lRECT box = extent_all_tables(false, false, true, layer);
    // An inverted box means no extent was found; it is printed as zero size instead of a
    // meaningless difference.
    const bool empty = box.xmax < box.xmin || box.ymax < box.ymin;
    const double width = empty ? 0.0 : (double(box.xmax) - box.xmin) / g_user_unit_factor;
    const double height = empty ? 0.0 : (double(box.ymax) - box.ymin) / g_user_unit_factor;
    // The trace column includes the arcs, which are then repeated in their own column: 10 traces
    // and 4 arcs print as 14 and 4.
    report.printf("%-5d %-6d %-6d %-6d %-6d %-8g %-8g %s\n", layer, c.n[KIND_TRACE] + c.n[KIND_ARC],
                  c.n[KIND_ARC], c.n[KIND_PAD], c.n[KIND_POLYGON], width, height,
                  layer_description(layer, 40).GetString());
}

bool write_dcode_report(REPORT_FILE& report) {
    // Must come before the marking below, or marks left from earlier use would add entries to the
    // listing by size.
    clear_all_dcode_flags();
    std::vector<DIX_DESC*> listed;
    DcodeIter it;
    while (dcode_iter_next_used(it))
        if (it.entry->aperture.shape != k_shape_blanked)
            listed.push_back(it.entry);
    // With nothing to list there is nothing unmapped either, so this counts as success.
    if (listed.empty())
        return true;
    report.section(" D       X      Y         COUNTS\n Code    Size   Size    Traces (Arcs) Pads",
                   k_dcode_width);
    bool mapped = true, drill = false;
    for (DIX_DESC* e : listed) {
        write_dcode_line(report, *e);
        report.printf("  %-6u %-6u %-6u", e->traces + e->arcs, e->arcs, e->flashes);
        const APERTURE& a = e->aperture;
        switch (a.shape) {
        case k_shape_thermal: {
            const THERMAL_PARAMS p = THERMAL_PARAMS::from_aperture(a);
            report.printf("   inner=%.10g, %d cuts at %g degrees",
                          double(p.inner) / g_user_unit_factor, p.cuts, p.angle);
            break;
        }
        case k_shape_undefined:
            report.puts("   *** UNMAPPED ***");
            mapped = false;
            break;
        case k_shape_custom:
            if (const S_HEADER* h = a.macro_header())
                report.printf("   %s", h->name);
            break;
        case k_shape_drill:
            drill = true;
            break;
        case k_shape_rounded_rect:
            // For this shape the data pointer holds the radius itself as an integer in database
            // units, so it must not be dereferenced.
            report.printf("   radius=%.10g", double(intptr_t(a.data)) / g_user_unit_factor);
            break;
        default:
            break;
        }
        // Undefined and drill shapes stay out of the listing by size.
        if (a.shape != k_shape_undefined && a.shape != k_shape_drill)
            e->markers = k_listed;
        report.newline();
    }
    report.dash_line(k_dcode_width);
    const std::vector<DIX_DESC*> by_size = dcodes_sorted_by_size(k_listed);
    if (!by_size.empty()) {
        report.section("  ***Ordered by size***", k_dcode_width);
        for (const DIX_DESC* e : by_size) {
            write_dcode_line(report, *e);
            report.newline();
        }
        report.dash_line(k_dcode_width);
    }
    // The bucket count decides the print order of the next table, so changing it reorders the
    // lines.
    const int buckets = listed.size() > 1 ? next_hash_size(int(listed.size())) : 17;
    report.section(" D Code  Layers", 20);
    for (const auto& [d, layers] : dcode_layers(buckets))
        report.printf("  %-6u %s\n", unsigned(d), ranges_text_from_set(layers).GetString());
    report.dash_line(20);
    for (int layer = 1; layer <= 255; ++layer) {
        if (!is_layer_active_with_data(layer))
            continue;
        std::map<int, std::pair<int, int>> counts; // D code -> {traces, pads}
        // Text is not entered here because items_of already descends into it; entering it as well
        // would count its items twice. Its items go under the text group's own D code, in the
        // trace column with traces and arcs.
        for (int t = 0; t < 2; ++t)
            for_each_layer_group(t, layer, false, [&](const REGION& r) {
                if (!is_counted_kind(r.kind))
                    return;
                const int d = region_dcode_number(r);
                if (d == 0)
                    return;
                (r.kind == KIND_PAD ? counts[d].second : counts[d].first) += items_of(r);
            });
        if (counts.empty())
            continue;
        report.printf("\nLayer %s\n", format_layer_map_entry(layer, 0).GetString());
        report.dash_line(28);
        report.puts("DCode  Traces  Pads   Total\n");
        report.dash_line(28);
        // Unlike the layer table above, this one runs in ascending D code order.
        for (const auto& [d, c] : counts)
            report.printf("%-6d %-7d %-7d %-7d\n", d, c.first, c.second, c.first + c.second);
        report.newline();
    }
    if (drill)
        write_tool_report(report);
    return mapped;
}

bool generate_job_report(const char* job_path) {
    CString title;
    title.Format("%s Report", own_product_name().GetString());
    REPORT_FILE report;
    // Failure to open is the only case that returns false; an empty job or unmapped D codes still
    // count as a generated report.
    if (!report.open(title, true, g_report_file, true))
        return false;
    write_job_header(report, job_path, false);
    bool any = false;
    for (int layer = 1; layer <= 255 && !any; ++layer)
        any = is_layer_active_with_data(layer);
    if (!any) {
        report.puts("No data\n");
        show_status_text(report.close("Done"));
        return true;
    }
    report.section("Layer Traces (Arcs) Pads   Polys  Size              Name", k_layer_width);
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer))
            write_layer_line(report, layer);
    report.dash_line(k_layer_width);
    // Must finish before the report is closed, since its result selects the closing message as
    // well as the beep.
    const bool mapped = write_dcode_report(report);
    if (!mapped)
        sound_warning_beep();
    show_status_text(report.close(mapped ? "Done" : "Unmapped D Codes found"));
    return true;
}
