/*
 * Writes the layer files of a small board as text and passes them to the reader from memory. One
 * list of holes drives the board, copper and mask layers, so their circles share centres and line
 * up. The drawing helpers append to a LAYER_TEXT, which gathers filled triangles and outline edges
 * separately until text() joins them. The cells around the holes must not overlap and must lie
 * inside the board, and a circle cut from a layer must fit inside its cell; the sizes in
 * sample_board_files are chosen to keep this.
 */
#include "viewer3d/sample_board.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double k_pi = 3.14159265358979323846;
// Chords per circle: a multiple of 8, so that rays from a hole's centre meet the corners of the
// square cell around it.
constexpr int k_segments = 32;

struct HOLE {
    double x, y;
    double drill; // hole radius
    double pad;   // copper ring radius
    double cell;  // half the side of the square cell around it
};

// Prints at most four decimals without trailing zeros: 11.19 gives "11.19" and 4.0 gives "4". It
// expects the C numeric locale, since snprintf takes its decimal separator from there and only a
// point is stripped.
std::string num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    // Stops at the decimal point, so the zeros of a whole number survive: "50.0000" becomes "50."
    // and then "50".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative such as -0.00001 prints as "-0.0000", which the stripping leaves as "-0".
    return s == "-0" ? "0" : s;
}

std::string pt(POINT_2D p) {
    return num(p.x) + " " + num(p.y);
}

// Triangles and edges are kept apart because shapes add both in turn, while the file needs all
// triangles before the first line of asterisks.
struct LAYER_TEXT {
    std::string triangles;
    std::string edges;

    void triangle(POINT_2D a, POINT_2D b, POINT_2D c) {
        triangles += pt(a) + ", " + pt(b) + ", " + pt(c) + "\r\n";
    }
    // Splits along the diagonal a-c, so the corners must be given in order around a convex shape.
    void quad(POINT_2D a, POINT_2D b, POINT_2D c, POINT_2D d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    void loop(const std::vector<POINT_2D>& points) {
        // The modulo joins the last point back to the first: four points give four edges, the last
        // from point 3 to point 0. An empty list adds nothing.
        for (size_t i = 0; i < points.size(); ++i)
            edges += pt(points[i]) + ", " + pt(points[(i + 1) % points.size()]) + "\r\n";
    }
    std::string text() const {
        const char* sep = "*****************************\r\n";
        return triangles + sep + edges + sep;
    }
};

// Uses the same angles as the ring quads below, so the outline runs exactly along the edges of the
// triangles.
std::vector<POINT_2D> circle(double cx, double cy, double r) {
    std::vector<POINT_2D> out;
    for (int k = 0; k < k_segments; ++k) {
        const double a = 2 * k_pi * k / k_segments;
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

std::vector<POINT_2D> rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Where the ray from the centre at angle a meets the square of half side h.
POINT_2D on_square(double cx, double cy, double h, double a) {
    const double c = std::cos(a), s = std::sin(a);
    // Stretches the ray until its larger component equals h: at 0 degrees t is h, at 45 degrees
    // about 1.414 h, which lands on the corner. The divisor never falls below about 0.707.
    const double t = h / std::max(std::fabs(c), std::fabs(s));
    return {cx + t * c, cy + t * s};
}

// The rectangle minus a circle of radius r around each hole, triangulated: a grid of the cell
// edges covers the rectangle outside the cells, and each cell's ring between its square and the
// circle is cut along rays from the centre.
void rect_minus_circles(LAYER_TEXT& out, double w, double h, const std::vector<HOLE>& holes,
                        double HOLE::*radius) {
    std::vector<double> xs = {0, w}, ys = {0, h};
    for (const HOLE& c : holes) {
        xs.push_back(c.x - c.cell);
        xs.push_back(c.x + c.cell);
        ys.push_back(c.y - c.cell);
        ys.push_back(c.y + c.cell);
    }
    // unique removes only adjacent equals, hence the sort. Holes in one column or row yield
    // identical edges, which would otherwise make strips of zero width.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            // Every cell edge is also a grid line, so a grid rectangle lies wholly inside or
            // wholly outside a cell and its midpoint decides for all of it.
            const double mx = (xs[i] + xs[i + 1]) / 2, my = (ys[j] + ys[j + 1]) / 2;
            bool in_cell = false;
            for (const HOLE& c : holes)
                in_cell |= std::fabs(mx - c.x) < c.cell && std::fabs(my - c.y) < c.cell;
            if (!in_cell)
                out.quad({xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]},
                         {xs[i], ys[j + 1]});
        }
    for (const HOLE& c : holes) {
        // The caller picks the radius by member pointer: drill for the board, pad for the mask
        // openings.
        const double r = c.*radius;
        for (int k = 0; k < k_segments; ++k) {
            const double a0 = 2 * k_pi * k / k_segments, a1 = 2 * k_pi * (k + 1) / k_segments;
            out.quad({c.x + r * std::cos(a0), c.y + r * std::sin(a0)},
                     on_square(c.x, c.y, c.cell, a0), on_square(c.x, c.y, c.cell, a1),
                     {c.x + r * std::cos(a1), c.y + r * std::sin(a1)});
        }
    }
    // Only the real outlines become edges; the grid lines and cell squares exist just for the
    // triangulation.
    out.loop(rect(0, 0, w, h));
    for (const HOLE& c : holes)
        out.loop(circle(c.x, c.y, c.*radius));
}

// Copper rings around the holes.
void rings(LAYER_TEXT& out, const std::vector<HOLE>& holes) {
    // Each ring is 32 quads between the drill and pad radii, outlined by two loops, the inner one
    // being the hole.
    for (const HOLE& c : holes) {
        for (int k = 0; k < k_segments; ++k) {
            const double a0 = 2 * k_pi * k / k_segments, a1 = 2 * k_pi * (k + 1) / k_segments;
            out.quad({c.x + c.drill * std::cos(a0), c.y + c.drill * std::sin(a0)},
                     {c.x + c.pad * std::cos(a0), c.y + c.pad * std::sin(a0)},
                     {c.x + c.pad * std::cos(a1), c.y + c.pad * std::sin(a1)},
                     {c.x + c.drill * std::cos(a1), c.y + c.drill * std::sin(a1)});
        }
        out.loop(circle(c.x, c.y, c.pad));
        out.loop(circle(c.x, c.y, c.drill));
    }
}

void bar(LAYER_TEXT& out, double x0, double y0, double x1, double y1) {
    out.quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1});
    out.loop(rect(x0, y0, x1, y1));
}

} // namespace

FILES_3D sample_board_files() {
    // The size line in Parameters.txt is written out by hand, so a change here has to be repeated
    // there.
    const double w = 50, h = 30;
    std::vector<HOLE> holes;
    for (double x : {4.0, 46.0})
        for (double y : {4.0, 26.0})
            holes.push_back({x, y, 1.6, 2.6, 3.2});
    // Two rows of a DIP-style footprint.
    for (int i = 0; i < 8; ++i)
        for (double y : {11.19, 18.81})
            holes.push_back({14.11 + 2.54 * i, y, 0.4, 0.8, 1.0});
    // 1.27 is half the 2.54 pitch, so neighbouring footprint cells can at most touch.
    for (HOLE& c : holes)
        c.cell = std::min(c.cell, 1.27);
    // The corner holes need 3.2 back, as their pad radius of 2.6 would not fit in 1.27. This
    // relies on their being the first four pushed.
    for (int i = 0; i < 4; ++i)
        holes[size_t(i)].cell = 3.2;

    FILES_3D files;
    files["Parameters.txt"] = "V2\r\nmm\r\n1.5748\r\n0.0178\r\nSample\r\n50 X 30 mm\r\n";
    LAYER_TEXT board;
    rect_minus_circles(board, w, h, holes, &HOLE::drill);
    files["BOL.txt"] = board.text();

    // The outer rings stay apart from the footprint's pads.
    LAYER_TEXT top, bottom;
    rings(top, holes);
    rings(bottom, holes);
    for (int i = 0; i < 8; ++i) {
        const double x = 14.11 + 2.54 * i;
        // Starts 0.7 from the hole's centre, inside the pad's radius of 0.8, so trace and pad
        // overlap without a gap.
        bar(top, x - 0.2, 18.81 + 0.7, x + 0.2, 24.0);   // upward traces
        bar(bottom, x - 0.2, 6.0, x + 0.2, 11.19 - 0.7); // downward traces
    }
    // Runs across the ends of all eight traces, which span x 13.91 to 32.09.
    bar(top, 10.0, 24.0, 34.5, 24.6);
    bar(bottom, 10.0, 5.4, 34.5, 6.0);
    files["CPU.txt"] = top.text();
    files["CPL.txt"] = bottom.text();

    std::vector<HOLE> openings = holes;
    // Openings are slightly wider than the pads but must stay within the cells: 0.9 against 1.0,
    // and 2.7 against 3.2.
    for (HOLE& c : openings)
        c.pad += 0.1;
    for (const char* name : {"MSU.txt", "MSL.txt"}) {
        LAYER_TEXT mask;
        rect_minus_circles(mask, w, h, openings, &HOLE::pad);
        files[name] = mask.text();
    }
    LAYER_TEXT silk;
    const double x0 = 12.0, x1 = 34.0, y0 = 9.5, y1 = 20.5, t = 0.2;
    // The horizontal bars take the corners and the vertical ones fit between them, so the frame's
    // parts meet without overlapping.
    bar(silk, x0, y0, x1, y0 + t);
    bar(silk, x0, y1 - t, x1, y1);
    bar(silk, x0, y0 + t, x0 + t, y1 - t);
    bar(silk, x1 - t, y0 + t, x1, y1 - t);
    bar(silk, x0 + t, 14.2, x0 + 1.2, 15.8); // pin-one notch
    files["SKU.txt"] = silk.text();
    return files;
}

BOARD_3D sample_board() {
    return board_from_files_3d(sample_board_files(), "Sample");
}
