/*
 * Reads the comma-separated texts of the display members into numbers, points and frames, and
 * writes points back as text. parse_number_list is the base: the point and frame parsers check its
 * item count and convert each number with user_to_db_units, so one bad item fails the whole text.
 * Their output arguments are written only on success.
 */
#include "automation/display_member_text.h"

#include "database/aperture_text.h"

#include <algorithm>
#include <charconv>
#include <strings.h>

namespace {
constexpr unsigned k_first_active = 33016, k_next_active = 33017, k_previous_active = 33018;
}

std::vector<double> parse_number_list(const std::string& text) {
    std::vector<double> out;
    size_t at = 0;
    // The test is <= so that an empty last item is still seen: "1," runs a second round at 2 with
    // nothing to read and gives an empty list.
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos)
            end = text.size();
        size_t b = at, e = end;
        while (b < e && (text[b] == ' ' || text[b] == '\t'))
            ++b;
        while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
            --e;
        double v = 0;
        const char* first = text.data() + b;
        // from_chars takes no leading plus sign, so it is skipped here.
        if (first != text.data() + e && *first == '+')
            ++first;
        const auto [ptr, ec] = std::from_chars(first, text.data() + e, v);
        // The number must fill the item: "1.5mm" stops at the m and is refused.
        if (b == e || ec != std::errc() || ptr != text.data() + e)
            return {};
        out.push_back(v);
        at = end + 1;
    }
    return out;
}

bool parse_user_point(const std::string& text, lPOINT& point) {
    const std::vector<double> v = parse_number_list(text);
    int32_t x = 0, y = 0;
    if (v.size() != 2 || !user_to_db_units(v[0], x) || !user_to_db_units(v[1], y))
        return false;
    point = lPOINT(x, y);
    return true;
}

bool frame_from_text(const std::string& text, const lRECT& old, lRECT& frame) {
    const std::vector<double> v = parse_number_list(text);
    int32_t c[4];
    if (v.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!user_to_db_units(v[size_t(i)], c[i]))
            return false;
    // Equal coordinates keep that side's size: the frame moves.
    const int64_t width = int64_t(old.xmax) - old.xmin, height = int64_t(old.ymax) - old.ymin;
    // An old frame from 100 to 600 with both x at 50 becomes 50 to 550; the 64-bit sum is capped
    // before narrowing.
    if (c[0] == c[2])
        c[2] = int32_t(std::min<int64_t>(int64_t(c[0]) + width, 1000000000));
    if (c[1] == c[3])
        c[3] = int32_t(std::min<int64_t>(int64_t(c[1]) + height, 1000000000));
    frame.xmin = std::min(c[0], c[2]);
    frame.xmax = std::max(c[0], c[2]);
    frame.ymin = std::min(c[1], c[3]);
    frame.ymax = std::max(c[1], c[3]);
    return true;
}

std::string point_text(const lPOINT& p) {
    return std::string(format_db_length(p.x).GetString()) + ", " +
           format_db_length(p.y).GetString();
}

bool is_marker_off_text(const std::string& text) {
    return text.size() <= 3 && strncasecmp(text.c_str(), "Off", text.size()) == 0;
}

int go_to_active_command(long which) {
    return which == 0   ? int(k_first_active)
           : which == 1 ? int(k_next_active)
                        : int(k_previous_active);
}
