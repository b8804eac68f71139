#pragma once
// The points of rings and arcs with their arcs replaced by chords, for the cross-checks against
// other geometry libraries and their scripts (tests and benchmarks only).

#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// The ring's points, closing point not repeated. Each arc becomes chords whose sagitta is at most
// max(sagitta, radius * relative_sagitta); an arc that ends where it starts is a full circle.
inline std::vector<dPOINT> densified_ring(const lPOLY& p, double sagitta,
                                          double relative_sagitta = 0) {
    std::vector<dPOINT> pts;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i)) {
        const lPOINT a = p.vertex_point(i);
        pts.push_back(dPOINT(a.x, a.y));
        if (!p.is_arc_vertex(i))
            continue;
        const lPOINT b = p.vertex_point(p.next_vertex_index(i));
        const double cx = p.coords[i + 1], cy = p.coords[i + 2], r = p.coords[i + 3];
        const bool ccw = (p.coords[i + 4] & ARC_VERTEX_CCW) != 0;
        const double a0 = std::atan2(a.y - cy, a.x - cx), a1 = std::atan2(b.y - cy, b.x - cx);
        double sweep = ccw ? a1 - a0 : a0 - a1;
        while (sweep < 0)
            sweep += 2 * M_PI;
        if (sweep == 0)
            sweep = 2 * M_PI;
        const double s = std::max(sagitta, r * relative_sagitta);
        const double step = r > s ? 2 * std::acos(1 - s / r) : M_PI;
        const int n = int(std::ceil(sweep / step));
        for (int k = 1; k < n; ++k) {
            const double t = a0 + (ccw ? 1 : -1) * sweep * k / n;
            pts.push_back(dPOINT(cx + r * std::cos(t), cy + r * std::sin(t)));
        }
    }
    return pts;
}

// One clockwise arc as a polyline from its stored start to its stored end (both kept exactly),
// its chords at most `sagitta` inside the circle, at least `min_chords` of them; a full circle
// goes once round.
inline std::vector<dPOINT> densified_arc(const lARC& a, double sagitta, int min_chords = 8) {
    const lPOINT s = a.start_abs(), e = a.end_abs();
    const double r = a.radius, a0 = std::atan2(s.y - a.centre.y, s.x - a.centre.x);
    double sweep = a0 - std::atan2(e.y - a.centre.y, e.x - a.centre.x);
    while (sweep <= 0)
        sweep += 2 * M_PI;
    if (a.is_full_circle())
        sweep = 2 * M_PI;
    const double step = r > sagitta ? 2 * std::acos(1 - sagitta / r) : M_PI;
    const int n = std::max(min_chords, int(std::ceil(sweep / step)));
    std::vector<dPOINT> out{dPOINT(s.x, s.y)};
    for (int i = 1; i < n; ++i) {
        const double t = a0 - sweep * i / n;
        out.push_back(dPOINT(a.centre.x + r * std::cos(t), a.centre.y + r * std::sin(t)));
    }
    out.push_back(dPOINT(e.x, e.y));
    return out;
}

// The rings of a group for a script: " <rings>", then " <n> <x y>..." per ring (the outline
// first), each densified as densified_ring does.
inline void write_group_rings(std::ostream& out, const lPOLYGROUP& g, double sagitta) {
    int rings = 0;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        ++rings;
    out << " " << rings;
    // The numbers as the stream would write them at its precision (printf's %g), by to_chars:
    // the stream's own formatting of a board's million coordinates took seconds.
    const int precision = int(out.precision());
    std::string text;
    char number[64];
    const auto put = [&](double v) {
        text += ' ';
        const std::to_chars_result r =
            std::to_chars(number, number + sizeof number, v, std::chars_format::general, precision);
        text.append(number, r.ptr);
    };
    for (const lPOLY* p = g.polygons; p; p = p->next) {
        const std::vector<dPOINT> pts = densified_ring(*p, sagitta);
        text += ' ';
        text += std::to_string(pts.size());
        for (const dPOINT& q : pts) {
            put(q.x);
            put(q.y);
        }
    }
    out << text;
}

// A test-case name of a parameter text (a file path, say): every character that is not a letter
// or a digit becomes '_'.
inline std::string param_text_name(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

// One line for a script: "<side> <id> <groups>", then each group as write_group_rings writes it.
template <class ID>
inline void write_chain_line(std::ostream& out, char side, const ID& id, const lPOLYGROUP* head,
                             double sagitta) {
    int groups = 0;
    for (const lPOLYGROUP* g = head; g; g = g->next)
        ++groups;
    out << side << " " << id << " " << groups;
    for (const lPOLYGROUP* g = head; g; g = g->next)
        write_group_rings(out, *g, sagitta);
    out << "\n";
}
