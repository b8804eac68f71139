/*
 * Works out the parts of a print that need no window: options, pages, area, scale and text lines.
 * The results feed each other in a fixed order: print_pages picks the layers, print_area needs
 * those pages to find the box, and set_up_print_geometry turns the box and the printer's figures
 * into a PRINT_GEOMETRY. Its page_x and page_y then place database points, and its shown_scale is
 * meant for the title line. Between calls nothing is kept except what to_settings stores.
 */
#include "export/print_layout.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/database_units.h"
#include "database/layer_operations.h"
#include "database/layer_types.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/c_number.h"
#include "foundation/paths.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool PRINT_OPTIONS::uses_raster(bool view_allows_vector) const {
    return has(k_print_raster) || colours() != 0 || !view_allows_vector;
}

void PRINT_OPTIONS::clamp() {
    if (content > k_print_visible_layers)
        content = k_print_screen;
    // The test is negated so that NaN, which fails every comparison, also ends up at the minimum
    // instead of passing through both tests.
    if (!(scale_factor >= k_print_min_factor))
        scale_factor = k_print_min_factor;
    if (scale_factor > k_print_max_factor)
        scale_factor = k_print_max_factor;
    header_offset = std::clamp(header_offset, 0, k_print_max_header_offset);
}

PRINT_OPTIONS PRINT_OPTIONS::from_settings() {
    namespace f = settings_field;
    PRINT_OPTIONS o;
    o.content = g_app_settings.get(f::print_content);
    o.flags = g_app_settings.get(f::print_flags);
    o.scale_factor = g_app_settings.get(f::print_scale_factor);
    o.mirror_x = g_app_settings.get(f::print_mirror_x) != 0;
    o.inside_frame_only = g_app_settings.get(f::print_inside_frame_only) != 0;
    o.header_offset = g_app_settings.get(f::print_header_offset);
    // Stored values may lie outside the ranges, and set_up_print_geometry divides by scales made
    // from scale_factor, so it must not stay 0.
    o.clamp();
    return o;
}

void PRINT_OPTIONS::to_settings() const {
    namespace f = settings_field;
    g_app_settings.set(f::print_content, content);
    g_app_settings.set(f::print_flags, flags);
    g_app_settings.set(f::print_scale_factor, scale_factor);
    g_app_settings.set(f::print_mirror_x, uint8_t(mirror_x ? 1 : 0));
    g_app_settings.set(f::print_inside_frame_only, uint8_t(inside_frame_only ? 1 : 0));
    g_app_settings.set(f::print_header_offset, header_offset);
}

// Mirroring measures from the right edge instead of the left. With area x 100..300, scale 0.5 and
// origin 10, x = 100 lands on 10, or on 110 when mirrored.
double PRINT_GEOMETRY::page_x(double x) const {
    return mirror_x ? origin_x + (double(area.xmax) - x) * scale_x
                    : origin_x + (x - double(area.xmin)) * scale_x;
}

double PRINT_GEOMETRY::page_y(double y) const {
    return origin_y + (double(area.ymax) - y) * scale_y;
}

void PRINT_GEOMETRY::page_rect(double& left, double& top, double& right, double& bottom) const {
    left = origin_x;
    top = origin_y;
    right = origin_x + (double(area.xmax) - area.xmin) * scale_x;
    bottom = origin_y + (double(area.ymax) - area.ymin) * scale_y;
}

double print_db_units_per_inch() {
    return db_units_per(k_unit_inch);
}

int32_t print_header_height(const PRINT_OPTIONS& options, const PRINT_DEVICE& device) {
    const int lines =
        (options.has(k_print_header) ? 1 : 0) + (options.has(k_print_layer_line) ? 1 : 0);
    return lines * device.line_height;
}

namespace {

// The box cut around its centre to at most w x h database units.
lRECT cut_around_centre(const lRECT& box, double w, double h) {
    lRECT out = box;
    const double cx = (double(box.xmin) + box.xmax) / 2, cy = (double(box.ymin) + box.ymax) / 2;
    // Each axis is cut on its own, and one that already fits keeps its exact bounds. A box of x
    // 0..1000 cut to 400 has its centre at 500 and becomes 300..700.
    if (double(box.xmax) - box.xmin > w) {
        out.xmin = round_to_int(cx - w / 2);
        out.xmax = round_to_int(cx + w / 2);
    }
    if (double(box.ymax) - box.ymin > h) {
        out.ymin = round_to_int(cy - h / 2);
        out.ymax = round_to_int(cy + h / 2);
    }
    return out;
}

} // namespace

PRINT_GEOMETRY set_up_print_geometry(const PRINT_OPTIONS& options, const lRECT& area,
                                     const PRINT_DEVICE& device, double db_units_per_inch) {
    PRINT_GEOMETRY g;
    g.area = area;
    g.mirror_x = options.mirror_x;
    g.margin_x = round_to_int(0.32 * device.dpi_x);
    g.margin_y = round_to_int(0.32 * device.dpi_y);
    g.header_height = print_header_height(options, device);
    const double w = double(area.xmax) - area.xmin, h = double(area.ymax) - area.ymin;
    if (options.has(k_print_fit)) {
        const double room_w = double(device.page_w) - 2.0 * g.margin_x;
        const double room_h = double(device.page_h) - 2.0 * g.margin_y;
        // s stays 1.0 for a box without width or height, such as the zero box print_area gives for
        // empty layers, so nothing divides by 0.
        double s = 1.0;
        if (w > 0 && h > 0 && room_w > 0 && room_h > 0)
            s = std::min(room_w / w, room_h / h);
        // Pixels need not be square. Only the scale of the axis with the lower resolution is
        // reduced, which keeps the proportions and cannot make the print larger than the room. At
        // 600 x 300 dpi r is 2, so scale_y is half of scale_x.
        const double r = device.dpi_y > 0 ? device.dpi_x / device.dpi_y : 1.0;
        g.scale_x = g.scale_y = s;
        if (r > 1)
            g.scale_y = s / r;
        else
            g.scale_x = s * r;
        g.shown_scale = device.dpi_x > 0 ? db_units_per_inch * g.scale_x / device.dpi_x : 0;
    } else {
        g.scale_x = device.dpi_x / db_units_per_inch * options.scale_factor;
        g.scale_y = device.dpi_y / db_units_per_inch * options.scale_factor;
        g.shown_scale = options.scale_factor;
        // Only what fits the page at this scale is kept. The header's lines come off the height
        // first, and a page shorter than them leaves 0, not a negative height.
        g.area = cut_around_centre(area, device.page_w / g.scale_x,
                                   std::max(0, device.page_h - g.header_height) / g.scale_y);
    }
    double left, top, right, bottom;
    // With the origin at 0 page_rect yields just the size of the print, from which the real origin
    // follows. g.area and the scales must be final by now.
    g.origin_x = g.origin_y = 0;
    g.page_rect(left, top, right, bottom);
    g.origin_x = (device.page_w - (right - left)) / 2;
    g.origin_y = std::max<double>(g.header_height, (device.page_h - (bottom - top)) / 2);
    return g;
}

std::vector<PRINT_PAGE> print_pages(const PRINT_OPTIONS& options, int current_layer) {
    std::vector<PRINT_PAGE> pages;
    std::vector<int> active;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer))
            active.push_back(layer);
    if (options.content == k_print_all_board_layers) {
        std::vector<int> boards;
        for (int layer : active)
            boards.push_back(layer_desc(layer).bnum);
        // unique drops only equal neighbours, so the numbers must be sorted first: 3, 1, 3 becomes
        // 1, 3.
        std::sort(boards.begin(), boards.end());
        boards.erase(std::unique(boards.begin(), boards.end()), boards.end());
        for (int board : boards) {
            PRINT_PAGE page;
            page.board_layer = board;
            for (int layer : active)
                if (layer_desc(layer).bnum == board)
                    page.layers.push_back(layer);
            pages.push_back(page);
        }
        return pages;
    }
    PRINT_PAGE page;
    // A current layer outside 1..255 is not looked up; the page then takes all active layers and
    // its board_layer stays 0.
    if (options.content == k_print_current_board_layer && current_layer >= 1 &&
        current_layer <= 255) {
        page.board_layer = layer_desc(current_layer).bnum;
        for (int layer : active)
            if (layer_desc(layer).bnum == page.board_layer)
                page.layers.push_back(layer);
    } else {
        page.layers = active;
    }
    pages.push_back(page);
    return pages;
}

bool print_area(const PRINT_OPTIONS& options, const std::vector<PRINT_PAGE>& pages,
                const lRECT& visible_area, const lRECT& job_frame, lRECT& area) {
    if (options.content == k_print_screen) {
        area = visible_area;
        if (options.inside_frame_only) {
            area.xmin = std::max(area.xmin, job_frame.xmin);
            area.ymin = std::max(area.ymin, job_frame.ymin);
            area.xmax = std::min(area.xmax, job_frame.xmax);
            area.ymax = std::min(area.ymax, job_frame.ymax);
            // Boxes that do not meet come out of the cut with min above max: visible x 0..100 and
            // frame x 200..300 give 200..100. Boxes that just touch still pass.
            if (area.xmin > area.xmax || area.ymin > area.ymax || job_frame.is_inverted())
                return false;
        }
        return true;
    }
    if (options.inside_frame_only && !job_frame.is_inverted()) {
        area = job_frame;
    } else {
        LAYER_CHOOSER_BASE set;
        for (const PRINT_PAGE& page : pages)
            for (int layer : page.layers)
                set.set(layer, true);
        area = layer_set_extent(set, true, false, false);
        if (!validate_rect(area) || area.is_inverted())
            area = lRECT{0, 0, 0, 0};
    }
    if (options.has(k_print_frame) && !job_frame.is_inverted()) {
        area.xmin = std::min(area.xmin, job_frame.xmin);
        area.ymin = std::min(area.ymin, job_frame.ymin);
        area.xmax = std::max(area.xmax, job_frame.xmax);
        area.ymax = std::max(area.ymax, job_frame.ymax);
    }
    return true;
}

CString print_title_line(const PRINT_OPTIONS& options, const PRINT_PAGE& page, const char* job_path,
                         double shown_scale, std::time_t now) {
    const bool full = options.has(k_print_full_path);
    const CString job = full ? CString(job_path) : CString(file_name_of(job_path));
    CString title;
    switch (options.content) {
    case k_print_screen:
        title = job + " (Current screen)";
        break;
    case k_print_all_board_layers: {
        const CString name = page.layers.empty() ? CString() : layer_desc(page.layers[0]).name;
        title = full ? full_path_name_based_on_model(name, job_path) : name;
        break;
    }
    case k_print_current_board_layer:
        title = c_format("%s (Board layer %d)", job.GetString(), page.board_layer);
        break;
    default:
        title = job + " (Visible layers)";
        break;
    }
    char time_text[32] = {};
    std::tm parts{};
    localtime_r(&now, &parts);
    char buffer[64];
    // asctime_r writes 24 characters, a line feed and a zero byte. Copying 24 leaves the line feed
    // out, and the zero-filled time_text ends the string.
    if (asctime_r(&parts, buffer))
        std::memcpy(time_text, buffer, 24);
    return title + c_format(" Scale=%.2f  ", shown_scale) + time_text;
}

CString print_layer_line(const PRINT_PAGE& page, const char* job_path, int32_t page_w,
                         double average_char_width) {
    const int n = average_char_width > 0 ? int(page_w / average_char_width) : 0;
    CString items;
    for (int layer : page.layers) {
        const LYDESC& d = layer_desc(layer);
        const CString item = c_format(" L%d: %s (%s)", layer, d.name.GetString(),
                                      layer_type_abbrev(d.type).GetString());
        // The first item that does not fit ends the list, even if a later one is shorter. For 2400
        // pixels at 20 per character n is 120, so the items get up to 60 and the path at least 60.
        if (items.GetLength() + item.GetLength() > n / 2)
            break;
        items += item;
    }
    const CString job = with_extension(job_path, "bin");
    return abbreviate_path(job, std::max(0, n - items.GetLength())) + items;
}

// The width follows the x scale alone, also where scale_y differs. At scale 0.03 a width of 1000
// gives 30 pixels, while 10 gives 0.3 and so rounds to 0.
int32_t print_pen_width(int32_t drawing_width, double scale_x, bool zero_width_mode) {
    return zero_width_mode ? 0 : round_to_int(drawing_width * scale_x);
}
