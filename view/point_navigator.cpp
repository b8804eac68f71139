/*
 * Keeps one global list of points in a fixed order and steps a current index through it. The index
 * is -1 after a new list is set, and the stepping functions and the caption treat that as "no
 * point shown yet". Because set_navigator_points sorts before it stores, the stepping, the report
 * and the tie rule of the closest search all follow the same order.
 */
#include "view/point_navigator.h"

#include "database/ELEMENT_TABLE.h"
#include "database/element_items.h"
#include "foundation/point_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

POINT_LIST g_point_list;

namespace {

// A number that grows with the angle from the positive X axis (0 to 4 for a full turn), cheaper
// than atan2 and just as good for ordering.
double pseudo_angle(const lPOINT& p) {
    // Worked values: (5, 0) gives 0, (0, 5) gives 1, (-5, 0) gives 2, (0, -5) gives 3 and (5, -5)
    // gives 3.5.
    const double dx = p.x, dy = p.y;
    const double sum = std::fabs(dx) + std::fabs(dy);
    // The origin has no direction; returning 0 here also avoids dividing by zero.
    if (sum == 0)
        return 0;
    const double t = dy / sum;
    if (dx < 0)
        return 2 - t;
    return dy < 0 ? 4 + t : t;
}

int64_t rounded_length(const lPOINT& a, const lPOINT& b) {
    // Converting to double before subtracting avoids 32-bit overflow between distant points.
    return std::llround(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

bool noun_takes_no_s(const char* noun) {
    const size_t n = std::strlen(noun);
    return n >= 2 && std::strcmp(noun + n - 2, "ed") == 0;
}

} // namespace

void sort_navigator_points(std::vector<lPOINT>& points) {
    const lPOINT origin(0, 0);
    // Points at the same rounded distance are ordered by angle: (3, 4) and (5, 0) are both at 5,
    // and (5, 0) comes first. The stable sort leaves full ties in their incoming order.
    std::stable_sort(points.begin(), points.end(), [&](const lPOINT& a, const lPOINT& b) {
        const int64_t da = rounded_length(a, origin), db = rounded_length(b, origin);
        if (da != db)
            return da < db;
        return pseudo_angle(a) < pseudo_angle(b);
    });
}

std::vector<lPOINT> selected_element_positions() {
    std::vector<lPOINT> out;
    const ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= 255 && l <= table.highest_layer; ++l)
        for (const SUBLAYER* s = table.layers[l].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf()) {
                    // A block is one element: its box's centre.
                    const lRECT box = r->extent(false, false);
                    // An empty block has an inverted box and adds no point. The sums are made in
                    // 64 bits, since two large coordinates can exceed 32.
                    if (!box.is_inverted())
                        out.emplace_back(int32_t((int64_t(box.xmin) + box.xmax) / 2),
                                         int32_t((int64_t(box.ymin) + box.ymax) / 2));
                    continue;
                }
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.push_back(item_reference_point(r->kind, i));
            }
    sort_navigator_points(out);
    return out;
}

bool set_navigator_points(std::vector<lPOINT> points) {
    if (points.empty()) {
        g_point_list.clear();
        return false;
    }
    sort_navigator_points(points);
    g_point_list.points = std::move(points);
    g_point_list.current = -1;
    g_point_list.shown = true;
    return true;
}

bool point_list_first() {
    if (g_point_list.points.empty())
        return false;
    g_point_list.current = 0;
    return true;
}

bool point_list_next(bool* wrapped) {
    *wrapped = false;
    const int n = int(g_point_list.points.size());
    if (n == 0)
        return false;
    // From "none" the first step lands on point 0 and is not reported as a wrap.
    if (g_point_list.current < 0) {
        g_point_list.current = 0;
    } else if (g_point_list.current + 1 >= n) {
        // In a list of one point every step after the first ends here, so it stays on that point
        // and reports a wrap.
        g_point_list.current = 0;
        *wrapped = true;
    } else {
        ++g_point_list.current;
    }
    return true;
}

bool point_list_previous(bool* wrapped) {
    *wrapped = false;
    const int n = int(g_point_list.points.size());
    if (n == 0)
        return false;
    // Stepping back from "none" also goes to the first point, not to the last.
    if (g_point_list.current < 0) {
        g_point_list.current = 0;
    } else if (g_point_list.current == 0) {
        g_point_list.current = n - 1;
        *wrapped = true;
    } else {
        --g_point_list.current;
    }
    return true;
}

bool point_list_closest(lPOINT at) {
    const std::vector<lPOINT>& p = g_point_list.points;
    if (p.empty())
        return false;
    int best = 0;
    int64_t best_distance = rounded_length(p[0], at);
    for (int i = 1; i < int(p.size()); ++i) {
        const int64_t d = rounded_length(p[size_t(i)], at);
        // Distances are compared rounded and with a strict less-than, so 10.2 and 10.4 tie at 10
        // and the point earlier in the list wins.
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    g_point_list.current = best;
    return true;
}

CString point_list_caption(const char* title, const char* noun) {
    const char* word = noun ? noun : "";
    CString caption = title ? title : "";
    caption += ": ";
    const int n = int(g_point_list.points.size());
    const char* s = n > 1 && !noun_takes_no_s(word) ? "s" : "";
    // With three points and the noun "point" this gives "3 points" before the first step and "2 of
    // 3 points" at index 1; a single point reads "One point".
    if (g_point_list.current < 0) {
        if (n == 0)
            caption += "No";
        else if (n == 1)
            caption += "One";
        else
            caption += format_string("%d", n);
        caption += format_string(" %s%s", word, s);
    } else {
        caption += format_string("%d of %d %s%s", g_point_list.current + 1, n, word, s);
    }
    return caption;
}

CString point_list_report_text(const char* title) {
    CString text;
    if (title && *title)
        text += CString(title) + "\n";
    int n = 0;
    for (const lPOINT& p : g_point_list.points)
        text += format_string("%d) %s\n", ++n, point_paren_text(p).GetString());
    return text;
}
