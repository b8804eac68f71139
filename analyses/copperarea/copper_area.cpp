/*
 * Measures copper by rendering layers into one-bit tiles and counting dark pixels, then scales the
 * covered fraction by the frame area. copper_area_calculate reads the job's stored options, groups
 * the picked layers by method, fills the global result and writes the report. The automation calls
 * first check and store their arguments, because the calculation takes method, thickness and
 * resolution from the settings and not as parameters. Layer flags are saved before rendering and
 * put back afterwards, also when an exception ends the work.
 */
#include "analyses/copperarea/copper_area.h"

#include "analyses/drc/drc_settings.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/job_setup_records.h"
#include "database/layer_types.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/plated_hole_sum.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

const char* const k_copper_area_methods[5] = {"Layer by layer", "Combined", "Upper/Lower",
                                              "OnlyUpper", "OnlyLower"};
// Reset at the start of each calculation and read by GetCopperAreaValues right after it, so it
// holds the last calculation only.
COPPER_AREA_RESULT g_copper_area_result;

namespace {

// Bounds the memory per bitmap: 2048 by 2048 pixels at one bit each take 512 KB, whatever the
// frame size.
constexpr int32_t k_tile_pixels = 2048;

// The dark pixels of a rendered tile, over its width only.
struct TILE_BITS {
    std::vector<uint8_t> bytes;
    uint32_t row_bytes = 0;
    int32_t w = 0, h = 0;
};

// An empty layer list gives a tile without dark pixels. False means that the tile could not be
// rendered, and its contents must not be used.
bool render_tile(const lRECT& tile, double pixel_mils, const std::vector<int>& layers,
                 TILE_BITS& out) {
    RENDER_JOB job(false, &tile, pixel_mils, false, nullptr, nullptr, 0, true);
    if (!job.ready())
        return false;
    if (!layers.empty() && !job.render_layer_list(layers))
        return false;
    MonoBitmap& r = job.raster();
    out.w = r.width();
    out.h = r.height();
    // Rows are packed to whole bytes, so a width of 2041 pixels takes 256 bytes with 7 bits unused
    // in the last one.
    out.row_bytes = uint32_t((out.w + 7) / 8);
    out.bytes.assign(size_t(out.row_bytes) * size_t(out.h), 0);
    if (!layers.empty() && r.has_buffer())
        r.copy_rows_out(out.bytes.data(), out.bytes.size(), out.row_bytes);
    // Bits beyond the width in the last byte of each row are not pixels.
    if (out.w % 8)
        for (int32_t y = 0; y < out.h; ++y)
            out.bytes[size_t(y) * out.row_bytes + out.row_bytes - 1] &=
                uint8_t(0xFF << (8 - out.w % 8));
    return true;
}

int64_t count_bits(const std::vector<uint8_t>& bytes) {
    int64_t n = 0;
    for (uint8_t b : bytes)
        n += std::popcount(b);
    return n;
}

double pixel_size_mils() {
    const double r = copper_area_resolution();
    // The setting is in 0.01 mm for metric and in mils otherwise: a metric 2 is 0.02 mm, or about
    // 0.787 mils.
    return METRIC_UNITS ? r * 0.01 / 0.0254 : r;
}

// The fraction of the frame that (copper AND mask) AND NOT padmaster covers, tile by tile.
// An empty mask list means no mask; an empty padmaster list no padmaster.
double covered_fraction_of(const std::vector<int>& copper, const std::vector<int>& mask,
                           const std::vector<int>& padmaster, const char* progress_name) {
    const lRECT frame = job_frame();
    const double px = pixel_size_mils() * g_db_units_per_mil;
    // Written as a negated test so that a NaN pixel size is refused too. A result of -1 means
    // failure, while real results run from 0 to 1.
    if (!(px > 0))
        return -1;
    const int64_t step = int64_t(std::llround(px * k_tile_pixels));
    int64_t dark = 0, total = 0;
    // Rounds up so that a partial tile at the edge counts: a frame 5000 wide with a step of 2048
    // needs 3 tiles.
    const int64_t tiles_x = (int64_t(frame.xmax) - frame.xmin + step - 1) / step;
    const int64_t tiles_y = (int64_t(frame.ymax) - frame.ymin + step - 1) / step;
    // At least 1, because the progress percentage divides by it.
    const int64_t tiles = std::max<int64_t>(1, tiles_x * tiles_y);
    int64_t done = 0;
    for (int64_t y0 = frame.ymin; y0 < frame.ymax; y0 += step)
        for (int64_t x0 = frame.xmin; x0 < frame.xmax; x0 += step) {
            show_progress("%s: %d%%", progress_name, int(done * 100 / tiles));
            ++done;
            // The last column and row are cut at the frame, so nothing outside is counted. The
            // loop runs in 64 bits because a start plus the step may pass the 32-bit range.
            const lRECT tile{int32_t(x0), int32_t(y0),
                             int32_t(std::min<int64_t>(x0 + step, frame.xmax)),
                             int32_t(std::min<int64_t>(y0 + step, frame.ymax))};
            TILE_BITS c;
            if (!render_tile(tile, pixel_size_mils(), copper, c))
                return -1;
            if (!mask.empty()) {
                TILE_BITS m;
                // The bitmaps are combined byte by byte, which makes sense only when both have the
                // same size.
                if (!render_tile(tile, pixel_size_mils(), mask, m) || m.bytes.size() != c.bytes.size())
                    return -1;
                for (size_t i = 0; i < c.bytes.size(); ++i)
                    c.bytes[i] &= m.bytes[i];
            }
            if (!padmaster.empty()) {
                TILE_BITS p;
                if (!render_tile(tile, pixel_size_mils(), padmaster, p) ||
                    p.bytes.size() != c.bytes.size())
                    return -1;
                // Removes the pixels that the padmaster covers: copper F0 with padmaster 30 leaves
                // C0. Inverting also sets the unused bits of the last byte, but those are already
                // 0 in the copper, so they stay out of the count.
                for (size_t i = 0; i < c.bytes.size(); ++i)
                    c.bytes[i] &= uint8_t(~p.bytes[i]);
            }
            dark += count_bits(c.bytes);
            // Counts the pixels really rendered, so the fraction does not depend on how the tile
            // sizes were rounded.
            total += int64_t(c.w) * c.h;
            // An abort leaves by exception; copper_area_calculate catches it and restores the
            // layer flags.
            throw_if_user_abort();
        }
    return total ? double(dark) / double(total) : 0.0;
}

bool active_with_data(int layer) {
    return is_layer_active_with_data(layer);
}

// Gives the lowest-numbered match, or 0 for none, which is free for that use because layers start
// at 1.
int first_picked_of_type(const LAYER_CHOOSER_BASE& picked, int type) {
    for (int layer = 1; layer <= 255; ++layer)
        if (picked.contains(layer) && active_with_data(layer) && layer_desc(layer).type == type)
            return layer;
    return 0;
}

} // namespace

COPPER_AREA_OPTIONS copper_area_options() {
    COPPER_AREA_OPTIONS o;
    std::memcpy(&o.thickness, g_job_option_blocks.copper_area.data(), 4);
    o.method = g_job_option_blocks.copper_area[4];
    // The method indexes the table of five names, so a stored value above 4 falls back to layer by
    // layer.
    if (o.method > 4)
        o.method = 0;
    return o;
}

void set_copper_area_options(const COPPER_AREA_OPTIONS& o) {
    std::memcpy(g_job_option_blocks.copper_area.data(), &o.thickness, 4);
    g_job_option_blocks.copper_area[4] = o.method;
}

double copper_area_resolution() {
    const double r = g_app_settings.get(drc_settings::copper_area_resolution);
    // A stored value out of range, or a NaN, is replaced by 2.0, so a damaged setting cannot lead
    // to a zero pixel size.
    return r >= 0.005 && r <= 20.0 ? r : 2.0;
}

void set_copper_area_resolution(double value) {
    g_app_settings.set(drc_settings::copper_area_resolution, value);
}

double covered_fraction(const std::vector<int>& layers) {
    return covered_fraction_of(layers, {}, {}, "Combined");
}

// Returns the covered percentages added up over the reported layers, so two layers of 30% and 45%
// give 75 and the sum can pass 100. A negative result means failure.
double copper_area_calculate(const LAYER_CHOOSER_BASE& picked, bool report_flag,
                             CString* report_text) {
    COPPER_AREA_RESULT& res = g_copper_area_result;
    res = COPPER_AREA_RESULT();
    const COPPER_AREA_OPTIONS options = copper_area_options();
    const lRECT frame = job_frame();
    const double u = g_user_unit_factor; // database units per display unit
    // Converted to double before subtracting, so a very wide frame cannot overflow.
    res.frame_area = (double(frame.xmax) - frame.xmin) / u * ((double(frame.ymax) - frame.ymin) / u);
    if (!(res.frame_area > 0)) {
        report_error(120);
        return -1;
    }
    std::vector<int> set;
    for (int layer = 1; layer <= 255; ++layer)
        if (picked.contains(layer) && active_with_data(layer))
            set.push_back(layer);
    if (set.empty()) {
        report_error(175);
        return -1;
    }
    const LAYER_FLAGS_SNAPSHOT saved;
    double total = 0;
    std::vector<int> reported;
    try {
        if (options.method == 0) {
            std::map<int, std::vector<int>> by_board;
            // Layers with the same board number are rendered together and measured as one. The
            // result is kept under the lowest of them, since the set is in ascending order: layers
            // 3 and 7 on one board layer fill entry 3 only.
            for (int layer : set)
                by_board[layer_desc(layer).bnum].push_back(layer);
            for (const auto& [bnum, layers] : by_board) {
                const double f = covered_fraction_of(
                    layers, {}, {}, format_cstring("Board layer %d ", bnum).GetString());
                if (f < 0)
                    throw KRV_EXCEPTION("The layers could not be rendered");
                res.area[size_t(layers.front())] = f * res.frame_area;
                total += f * 100.0;
                reported.push_back(layers.front());
            }
        } else if (options.method == 1) {
            const double f = covered_fraction_of(set, {}, {}, "Combined");
            if (f < 0)
                throw KRV_EXCEPTION("The layers could not be rendered");
            // The combined result has no layer of its own and uses entry 1, which the report
            // labels as all layers combined.
            res.area[1] = f * res.frame_area;
            total = f * 100.0;
            reported.push_back(1);
        } else {
            res.top_copper = first_picked_of_type(picked, k_lt_cpu);
            res.bottom_copper = first_picked_of_type(picked, k_lt_cpl);
            const int top_mask = first_picked_of_type(picked, k_lt_msu);
            const int bottom_mask = first_picked_of_type(picked, k_lt_msl);
            // Method 2 takes both sides, 3 only the upper and 4 only the lower. Method 2 is
            // content with one copper layer, because the lambda below returns at once for a
            // missing one.
            const bool need_top = options.method != 4, need_bottom = options.method != 3;
            if ((options.method == 4 && !res.bottom_copper) ||
                (options.method == 3 && !res.top_copper) ||
                (options.method == 2 && !res.top_copper && !res.bottom_copper)) {
                report_error(117);
                return -1;
            }
            const int pm = find_padmaster_layer();
            // A padmaster takes part only when the user picked it; without it there is no barrel
            // sum either.
            const int padmaster = pm && picked.contains(pm) ? pm : 0;
            double barrels = 0;
            if (options.thickness > 0) {
                // Cleared first, because the barrel sum records in it which kinds of holes it met
                // and the report reads them later.
                g_hole_kind_flags = 0;
                barrels = padmaster ? plated_barrel_sum_of_layer(padmaster) : 0;
                res.hole_flags = g_hole_kind_flags;
            }
            auto side = [&](int copper, int mask) {
                if (!copper)
                    return;
                // The mask must have a higher layer number than its copper. The error is shown
                // here and the cancel only unwinds; the handler knows code 140 and does not report
                // a second time.
                if (mask && mask < copper) {
                    report_error(140, "Soldermask", mask);
                    throw_user_cancel();
                }
                if (padmaster && padmaster < copper) {
                    report_error(140, "Padmaster", padmaster);
                    throw_user_cancel();
                }
                const double f = covered_fraction_of(
                    {copper}, mask ? std::vector<int>{mask} : std::vector<int>{},
                    padmaster ? std::vector<int>{padmaster} : std::vector<int>{},
                    format_cstring("Board layer %d ", layer_desc(copper).bnum).GetString());
                if (f < 0)
                    throw KRV_EXCEPTION("The layers could not be rendered");
                // The copper face comes first. A barrel wall is thickness times diameter times pi,
                // so half of it goes to each side, and dividing by u squared turns square database
                // units into square display units.
                double area = f * res.frame_area;
                // Half the barrel wall of each plated hole per side.
                area += double(options.thickness) * barrels * M_PI / 2 / (u * u);
                res.area[size_t(copper)] = area;
                total += area * 100.0 / res.frame_area;
                reported.push_back(copper);
            };
            if (need_top)
                side(res.top_copper, top_mask);
            if (need_bottom)
                side(res.bottom_copper, bottom_mask);
        }
    } catch (...) {
        saved.restore();
        clear_progress_text();
        if (g_last_error_code == 140)
            return -1;
        report_current_exception();
        return -1;
    }
    saved.restore();
    clear_progress_text();

    // The report.
    const char* unit = current_unit_name();
    CString text;
    text += format_cstring("Job: %s\n", LAYER_DESCRIPTORS[0].name.GetString());
    text += format_cstring("Frame = %.10g: (%s, %s) - (%s, %s) %s\n", res.frame_area,
                           db_to_text(frame.xmin).GetString(), db_to_text(frame.ymin).GetString(),
                           db_to_text(frame.xmax).GetString(), db_to_text(frame.ymax).GetString(),
                           unit);
    text += format_cstring("Resolution = %.10g (%s)\n", copper_area_resolution(),
                           METRIC_UNITS ? "0.01mm" : "mils");
    text += format_cstring("Method: %s\n", k_copper_area_methods[options.method]);
    if (options.thickness > 0 && options.method >= 2) {
        text += format_cstring("Board thickness = %s %s\n", db_to_text(options.thickness).GetString(),
                               unit);
        // Bit 1 tells that plated holes were found, bit 2 that non-plated ones were. The flags
        // stay 0 without a padmaster, which leads to the first message as well.
        if (!(res.hole_flags & 1))
            text += "Board thickness was ignored because there were no plated holes.\n";
        else if (res.hole_flags & 2)
            text += "Non-plated holes were found and were ignored.\n";
    }
    const std::string dashes(65, '-');
    text += (dashes + "\n").c_str();
    text += format_cstring("B# Pos  COPPER(%%)  (sq. %s)  Name\n", unit);
    text += (dashes + "\n").c_str();
    for (int layer : reported) {
        const double a = res.area[size_t(layer)];
        const CString values = format_cstring("%5.3f%%     %7.3f    %s", a * 100.0 / res.frame_area,
                                              a,
                                              options.method == 1
                                                  ? "All layers combined"
                                                  : layer_desc(layer).name.GetString());
        if (options.method == 1)
            text += format_cstring("         %s\n", values.GetString());
        else
            text += format_cstring("%-2d  %c    %s\n", layer_desc(layer).bnum,
                                   layer_desc(layer).is_negative() ? 'N' : 'P', values.GetString());
    }
    if (report_text)
        *report_text = text;
    REPORT_FILE report;
    // A report file that cannot be opened does not change the outcome: the total is still returned
    // and the text was already handed over.
    if (report.open("COPPER Area Report", false, nullptr, true) && report.is_open()) {
        report.puts(text.GetString());
        report.close(nullptr);
        if (report_flag)
            report.view();
    }
    show_status_text("Done");
    return total;
}

namespace {

// The automation's arguments checked and stored; false (nothing stored) for an invalid one.
bool store_arguments(const char* method, double resolution, double thickness) {
    int m = -1;
    // A null method skips the loop and is refused below with m still at -1. Names are compared
    // without regard to case.
    for (int i = 0; i < 5 && method; ++i)
        if (strcasecmp(method, k_copper_area_methods[i]) == 0)
            m = i;
    if (m < 0 || !std::isfinite(thickness) || thickness < 0)
        return false;
    if (!(resolution >= 0.005 && resolution <= 20.0)) {
        report_error(115, resolution, 0.005, 20.0);
        return false;
    }
    const double t = thickness * g_user_unit_factor;
    // Keeps the rounded thickness within the 32-bit option field. This is the last test, so
    // settings are written only once all arguments have passed.
    if (t > 1e9)
        return false;
    set_copper_area_resolution(resolution);
    COPPER_AREA_OPTIONS o;
    o.method = uint8_t(m);
    o.thickness = round_to_int(t);
    set_copper_area_options(o);
    return true;
}

LAYER_CHOOSER_BASE picked_layers() {
    LAYER_CHOOSER_BASE s;
    s.init_from_predicate(is_layer_picked, 0);
    return s;
}

} // namespace

double CalculateCopperArea(const char* method, double resolution, double thickness, long report) {
    // Refused arguments and a failed calculation both come back as -1.
    if (!store_arguments(method, resolution, thickness))
        return -1;
    return copper_area_calculate(picked_layers(), report != 0);
}

CString GetCopperAreaValues(const char* method, double resolution, double thickness, long report) {
    if (!store_arguments(method, resolution, thickness))
        return "?";
    if (copper_area_calculate(picked_layers(), report != 0) < 0)
        return "?";
    const COPPER_AREA_RESULT& r = g_copper_area_result;
    CString out;
    for (int layer = 1; layer <= 255; ++layer) {
        // A negative area marks an entry that was not calculated, so a layer with no copper at all
        // is still listed with 0.
        if (r.area[size_t(layer)] < 0)
            continue;
        if (!out.IsEmpty())
            out += ", ";
        // Percentage and area for one entry: layer 3 with an area of 2.5 in a frame of 10 gives
        // 25.0% and 2.500.
        out += format_cstring("%d) %5.1f%% %7.3f", layer, r.area[size_t(layer)] * 100.0 / r.frame_area,
                              r.area[size_t(layer)]);
    }
    return out;
}
