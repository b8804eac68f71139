#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"

#include "foundation/exceptions.h"

#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void bad_format() {
    throw KRV_EXCEPTION("Incorrect polygon format");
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
    // Only the characters between the parentheses are read; what a malformed number gives is
    // whatever sscanf leaves (0 here).
    const CString inner(open + 1, static_cast<int>(close - open - 1));
    int x = 0, y = 0;
    std::sscanf(inner.GetString(), "%d %d", &x, &y);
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
    return poly;
}
