#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"

#include "foundation/exceptions.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void bad_format() {
    throw KRV_EXCEPTION("Incorrect polygon format");
}

bool within_range(int64_t v) {
    return v >= -MAX_VALID_COORD && v <= MAX_VALID_COORD;
}

// The arc's centre and the box of its curve lie within the database range.
bool arc_within_range(const lPOLY_EDGE& e) {
    if (e.radius < 0 || !within_range(e.centre.x) || !within_range(e.centre.y))
        return false;
    const lRECT box = e.bounding_box();
    return within_range(box.xmin) && within_range(box.xmax) && within_range(box.ymin) &&
           within_range(box.ymax);
}

void append_token(CString& out, lPOINT p) {
    char token[32];
    std::snprintf(token, sizeof token, "(%d %d)", p.x, p.y);
    out += token;
}

} // namespace

CString lPOLY::to_text() const {
    CString out;
    if (!coords || count < 1)
        return out;
    append_token(out, vertex_point(0));
    int32_t i = 0;
    do {
        lPOLY_EDGE e;
        next_edge_cw(e, i);
        if (e.is_arc()) {
            out += "M";
            append_token(out, e.mid_point());
        }
        append_token(out, e.end_point());
    } while (i != 0);
    return out;
}

const char* ParsePolygonText(const char* pos, lPOINT& point, bool end_allowed) {
    const char* open = std::strchr(pos, '(');
    if (!open)
        return pos + std::strlen(pos);
    const char* close = std::strchr(open + 1, ')');
    if (!close)
        bad_format();
    if (!end_allowed && close[1] == '\0')
        bad_format();
    // Two integers separated by white space and nothing else; a number outside the database
    // range (the invalid point's 0x7FFFFFFF included) or anything malformed is refused.
    const std::string inner(open + 1, static_cast<size_t>(close - open - 1));
    int32_t values[2] = {0, 0};
    const char* p = inner.c_str();
    const char* const end = p + inner.size();
    for (int k = 0; k < 2; ++k) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (p < end && *p == '+')
            ++p;
        int64_t v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc() || next == p || v < -MAX_VALID_COORD || v > MAX_VALID_COORD)
            bad_format();
        if (k == 0 && (next == end || !std::isspace(static_cast<unsigned char>(*next))))
            bad_format();
        values[k] = static_cast<int32_t>(v);
        p = next;
    }
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (p != end)
        bad_format();
    const int32_t x = values[0], y = values[1];
    point = lPOINT{x, y};
    return close + 1;
}

lPOLY lPOLY::from_text(const char* text) {
    if (!text)
        bad_format();
    EDGE_CHAIN chain;
    lPOINT p;
    const char* pos = ParsePolygonText(text, p, false);
    const lPOINT first = p;
    while (*pos) {
        lPOINT q = p;
        lPOLY_EDGE e;
        if (*pos == 'M') {
            lPOINT m;
            pos = ParsePolygonText(pos + 1, m, false);
            pos = ParsePolygonText(pos, q, true);
            e.set_arc_3_points(p, m, q);
            // Three nearly collinear points make a huge arc: one that leaves the database range
            // (its centre or its bulge) is no polygon this program can hold.
            if (e.is_arc() && !arc_within_range(e))
                bad_format();
        } else {
            pos = ParsePolygonText(pos, q, true);
            e.start = p;
            e.end = q;
        }
        chain.append_edge(e);
        p = q;
    }
    // A text that does not return to its first point would lose its last point (the ring is
    // made from the edges' start points): close it. A closed text adds nothing here.
    if (!chain.empty()) {
        lPOLY_EDGE closing;
        closing.start = p;
        closing.end = first;
        chain.append_edge(closing);
    }
    lPOLY poly;
    poly.assign_edge_chain(chain);
    if (poly.used > 0 &&
        (!poly.coords || lPOLY::count_vertices_checked(poly.coords, poly.used) < 0))
        bad_format();
    return poly;
}
