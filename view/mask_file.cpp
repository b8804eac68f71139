#include "view/mask_file.h"

#include "database/db_services.h"
#include "database/element_counts.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "view/RenderState.h"
#include "view/blankout_areas.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Database units per file unit.
double units_per_file_unit(int resolution) {
    return double(resolution) * 10000.0;
}

// Decimals that carry one database unit: 6 at resolution 100, 7 at 1000.
int decimals_for(int resolution) {
    int decimals = 0;
    for (double u = 1; u < units_per_file_unit(resolution); u *= 10)
        ++decimals;
    return decimals;
}

// The next non-blank line, trimmed; false at the end of the text.
class LINES {
public:
    explicit LINES(const std::string& text) : text_(text) {}
    bool next(std::string& line) {
        while (at_ < text_.size()) {
            size_t end = text_.find('\n', at_);
            if (end == std::string::npos)
                end = text_.size();
            line = text_.substr(at_, end - at_);
            at_ = end + 1;
            const size_t first = line.find_first_not_of(" \t\r\f\v");
            if (first == std::string::npos)
                continue;
            line = line.substr(first, line.find_last_not_of(" \t\r\f\v") - first + 1);
            return true;
        }
        return false;
    }

private:
    const std::string& text_;
    size_t at_ = 0;
};

// The trimmed text after the first '='; false when there is no '='.
bool value_after_equals(const std::string& line, std::string& value) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    value = line.substr(eq + 1);
    const size_t first = value.find_first_not_of(" \t");
    value = first == std::string::npos
                ? std::string()
                : value.substr(first, value.find_last_not_of(" \t") - first + 1);
    return true;
}

// One coordinate: the item's leading number (0 when it has none) scaled and rounded half away
// from zero; false when it does not give a coordinate of the database plane.
bool coordinate(const std::string& item, double scale, int32_t& out) {
    const double v = item.empty() ? 0.0 : c_atof(item.c_str());
    const double scaled = v * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e9)
        return false;
    out = static_cast<int32_t>(scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5));
    return true;
}

} // namespace

std::string mask_file_text(const std::vector<LIMITS>& areas, bool metric, int resolution) {
    std::string out = "Korvath mask file V1\r\n";
    out += std::string("Units=") + (metric ? "cm" : "inch") + "\r\n";
    out += "Number of masks=" + std::to_string(areas.size()) + "\r\n";
    const double unit = units_per_file_unit(resolution);
    const int decimals = decimals_for(resolution);
    for (const LIMITS& a : areas) {
        out += format_real_trimmed(a.x1 / unit, decimals).str() + " " +
               format_real_trimmed(a.y1 / unit, decimals).str() + " " +
               format_real_trimmed(a.x2 / unit, decimals).str() + " " +
               format_real_trimmed(a.y2 / unit, decimals).str() + "\r\n";
    }
    return out;
}

bool parse_mask_text(const std::string& text, bool metric, int resolution,
                     std::vector<LIMITS>& out) {
    LINES lines(text);
    std::string line, value;
    // "Korvath mask file V<n>": any version.
    static const char k_header[] = "Korvath mask file V";
    int version = 0;
    const char* end = nullptr;
    if (!lines.next(line) || line.compare(0, sizeof k_header - 1, k_header) != 0 ||
        !c_scan_int(line.c_str() + sizeof k_header - 1, &version, &end))
        return false;
    if (!lines.next(line) || !value_after_equals(line, value))
        return false;
    const bool file_metric = strcasecmp(value.c_str(), "cm") == 0;
    if (!file_metric && strcasecmp(value.c_str(), "inch") != 0)
        return false;
    const double f = file_metric == metric ? 1.0 : file_metric ? 1.0 / 2.54 : 2.54;
    const double scale = f * units_per_file_unit(resolution);
    int count = 0;
    if (!lines.next(line) || !value_after_equals(line, value) ||
        !c_scan_int(value.c_str(), &count, &end) || count < 0)
        return false;
    for (int k = 0; k < count; ++k) {
        if (!lines.next(line))
            return false;
        line.resize(std::min<size_t>(line.size(), 120));
        std::string items[4];
        size_t at = 0;
        for (std::string& item : items) {
            at = line.find_first_not_of(' ', at);
            if (at == std::string::npos)
                break;
            const size_t stop = std::min(line.find(' ', at), line.size());
            item = line.substr(at, stop - at);
            at = stop;
        }
        LIMITS a;
        if (!coordinate(items[0], scale, a.x1) || !coordinate(items[1], scale, a.y1) ||
            !coordinate(items[2], scale, a.x2) || !coordinate(items[3], scale, a.y2))
            return false;
        if (a.x1 > a.x2 || a.y1 > a.y2)
            return false;
        if (a.x1 == a.x2 && a.y1 == a.y2)
            continue;
        out.push_back(a);
    }
    return true;
}

bool read_mask_file(const char* path) {
    std::string text;
    if (!read_limited_input_file(path, k_mask_file_max_bytes, "mask file", text))
        return false;
    std::vector<LIMITS> areas;
    const bool ok = parse_mask_text(text, METRIC_UNITS != 0, RESOLUTION, areas);
    if (ok)
        g_limits.replace(std::move(areas));
    else
        report_error(33, path);
    g_blankouts_shown = true;
    g_view_dirty = 1;
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    if (ok)
        show_status_text(
            (count_found_text(int(g_limits.size()), "blankout area", "read") + " from file " + path)
                .GetString());
    return ok;
}

bool write_mask_file(const char* path) {
    const std::string text = mask_file_text(g_limits.frames(), METRIC_UNITS != 0, RESOLUTION);
    if (!write_text_file(path, text.c_str()))
        return false;
    show_status_text(
        (count_found_text(int(g_limits.size()), "blankout area", "written") + " to file " + path)
            .GetString());
    return true;
}
