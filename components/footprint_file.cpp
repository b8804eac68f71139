// Footprints of the KiCad EDA program, one per s-expression file ("kicad_mod"): the courtyard
// becomes the package outline, the copper pads the pins, the tags the part number and the pitch
// comes from the footprint's name. Both the older "(module" files and the current "(footprint"
// files are read; an element that the writer spreads over several lines is joined first.
#include "components/FootprintFile.h"

#include "components/PackageStore.h"
#include "foundation/StringUtil.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <stdexcept>

namespace KRV {

namespace {

// All geometry of the footprint stays in the file's own units as doubles until it is stored in the
// package.
struct MM_POINT {
    double x = 0, y = 0;
};

// The top-level elements of the footprint, each as one line: runs of white space outside
// quotes become one blank. The first entry is the head line of the footprint itself.
std::vector<std::string> footprint_elements(std::istream& in) {
    std::vector<std::string> out;
    std::string line, current;
    int depth = 0;
    bool first = true;
    while (std::getline(in, line)) {
        // The quote state starts afresh on each line, so a quoted string is taken to end on the
        // line where it begins; brackets inside quotes do not change the depth.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && (i == 0 || line[i - 1] != '\\'))
                quoted = !quoted;
            if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
                if (!current.empty() && current.back() != ' ')
                    current += ' ';
                continue;
            }
            current += c;
            if (!quoted && c == '(')
                ++depth;
            else if (!quoted && c == ')')
                --depth;
        }
        while (!current.empty() && current.back() == ' ')
            current.pop_back();
        if (current.empty())
            continue;
        // The head line is passed on although its bracket is still open. From then on depth 1
        // means "inside the footprint, between elements": a pad opened on one line raises the
        // depth to 2, and its lines are collected until the closing bracket brings it back to 1.
        if (first || depth <= 1) {
            out.push_back(current);
            current.clear();
            first = false;
        } else {
            current += ' ';
        }
    }
    while (!current.empty() && current.back() == ' ')
        current.pop_back();
    // A file that ends inside an element still yields what was collected so far.
    if (!current.empty())
        out.push_back(current);
    return out;
}

// Position just after "(keyword " in the element; the error "Expecting keyword" when absent.
size_t keyword_end(const std::string& element, const char* keyword) {
    // The blank after the keyword is part of the key, so "at" finds "(at 1 2)" but not "(attr
    // smd)". It relies on footprint_elements having reduced white space to single blanks.
    const std::string key = std::string("(") + keyword + " ";
    const size_t at = element.find(key);
    if (at == std::string::npos)
        throw std::runtime_error(std::string("Expecting ") + keyword);
    return at + key.size();
}

// Up to three numbers after the keyword: the point and the angle (default 0).
MM_POINT keyword_point(const std::string& element, const char* keyword, double* angle = nullptr) {
    const char* p = element.c_str() + keyword_end(element, keyword);
    double v[3] = {0, 0, 0};
    int n = 0;
    // strtod skips the blank before each number and stops at the closing bracket. "(at 1.5 -2 90)"
    // gives all three values; "(at 1.5 -2)" stops after two and leaves the angle 0.
    for (; n < 3; ++n) {
        char* end = nullptr;
        v[n] = std::strtod(p, &end);
        if (end == p)
            break;
        p = end;
    }
    // Two finite numbers are required; a missing third one is no error.
    if (n < 2 || !std::isfinite(v[0]) || !std::isfinite(v[1]))
        throw std::runtime_error("Expecting coordinates");
    if (angle)
        *angle = v[2];
    return MM_POINT{v[0], v[1]};
}

void add(PackagePolygon& p, int32_t kind, double x, double y) {
    p.points.push_back(PackagePoint{kind, x, y});
}

// The outline is closed by repeating the first corner, so a rectangle has five points. With w 2
// and h 1 about the origin it starts and ends at (-1, -0.5).
PackagePolygon rectangle(double cx, double cy, double w, double h) {
    PackagePolygon p;
    const double x1 = cx - w / 2, x2 = cx + w / 2, y1 = cy - h / 2, y2 = cy + h / 2;
    add(p, k_point_vertex, x1, y1);
    add(p, k_point_vertex, x2, y1);
    add(p, k_point_vertex, x2, y2);
    add(p, k_point_vertex, x1, y2);
    add(p, k_point_vertex, x1, y1);
    return p;
}

// A rectangle w by h about (cx, cy) with corners rounded by r (counter-clockwise).
PackagePolygon rounded_rectangle(double cx, double cy, double w, double h, double r) {
    // Without a radius the arcs would have no extent, so the plain rectangle is used.
    if (r <= 0)
        return rectangle(cx, cy, w, h);
    const double x1 = cx - w / 2, x2 = cx + w / 2, y1 = cy - h / 2, y2 = cy + h / 2;
    PackagePolygon p;
    add(p, k_point_vertex, x1 + r, y1);
    add(p, k_point_vertex, x2 - r, y1);
    // An arc is written as its centre between its two end points. With w 4, h 2 and r 0.5 about
    // the origin, the bottom edge ends at (1.5, -1), the centre is (1.5, -0.5) and the arc ends at
    // (2, -0.5).
    add(p, k_point_centre_ccw, x2 - r, y1 + r);
    add(p, k_point_vertex, x2, y1 + r);
    add(p, k_point_vertex, x2, y2 - r);
    add(p, k_point_centre_ccw, x2 - r, y2 - r);
    add(p, k_point_vertex, x2 - r, y2);
    add(p, k_point_vertex, x1 + r, y2);
    add(p, k_point_centre_ccw, x1 + r, y2 - r);
    add(p, k_point_vertex, x1, y2 - r);
    add(p, k_point_vertex, x1, y1 + r);
    add(p, k_point_centre_ccw, x1 + r, y1 + r);
    add(p, k_point_vertex, x1 + r, y1);
    return p;
}

PackagePolygon circle(double cx, double cy, double d) {
    PackagePolygon p = PackagePolygon::circle_polygon(d);
    // Every point is shifted, whatever its kind, so that arc centres move along with the vertices.
    for (PackagePoint& q : p.points) {
        q.x += cx;
        q.y += cy;
    }
    return p;
}

// An obround w by h: a circle when equal, else a rectangle with half-circle ends.
PackagePolygon obround(double cx, double cy, double w, double h) {
    if (w == h)
        return circle(cx, cy, w);
    // With w 3 and h 1 the radius is 0.5: the two straight short sides shrink to nothing and the
    // arcs of each end meet at mid-height.
    const double r = std::min(w, h) / 2;
    return rounded_rectangle(cx, cy, w, h, r);
}

// Tells whether two points coincide within 0.1 percent of their largest coordinate. With
// coordinates up to 10 the points may be just under 0.01 apart; closer to the origin the allowance
// shrinks in proportion.
bool near(const MM_POINT& a, const MM_POINT& b) {
    const double m = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    const double d = std::hypot(a.x - b.x, a.y - b.y);
    if (m == 0.0)
        return true; // both at the origin: they coincide
    return d * 100.0 / m < 0.1;
}

struct MM_BOX {
    // The box starts inverted, so the first point added sets all four sides, and empty() holds
    // until then.
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    bool empty() const { return x1 > x2; }
    void add(double x, double y) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    void add(const PackagePolygon& p) {
        // Arc centres are left out because they do not lie on the outline.
        for (const PackagePoint& q : p.points)
            if (q.kind == k_point_vertex)
                add(q.x, q.y);
    }
};

} // namespace

// Links loose segments into one closed outline, starting with the first segment and looking each
// time for one that touches the current end. The list is taken by value because used segments are
// removed from it; as every round removes one or stops, the loop must end. Segments that do not
// connect to the chain are ignored.
PackagePolygon chain_courtyard(std::vector<COURTYARD_SEGMENT> segments) {
    PackagePolygon out;
    if (segments.empty())
        return out;
    const MM_POINT start{segments[0].ax, segments[0].ay};
    MM_POINT c{segments[0].bx, segments[0].by};
    add(out, k_point_vertex, start.x, start.y);
    add(out, k_point_vertex, c.x, c.y);
    segments.erase(segments.begin());
    // Closing is tested exactly, while joining uses near(); a chain that comes back only nearly to
    // the start leaves the loop when no segment is left to join, and gets the exact start appended
    // below.
    while (!(c.x == start.x && c.y == start.y)) {
        size_t found = segments.size();
        bool from_a = true;
        for (size_t i = 0; i < segments.size() && found == segments.size(); ++i)
            if (near(c, MM_POINT{segments[i].ax, segments[i].ay}))
                found = i;
        // No segment starts here, so one that ends here is followed backwards. After (0,0)-(2,0),
        // the segment (2,1)-(2,0) is found this way and the chain goes on from (2,1).
        if (found == segments.size()) {
            from_a = false;
            for (size_t i = 0; i < segments.size() && found == segments.size(); ++i)
                if (near(c, MM_POINT{segments[i].bx, segments[i].by}))
                    found = i;
        }
        if (found == segments.size())
            break;
        const COURTYARD_SEGMENT s = segments[found];
        c = from_a ? MM_POINT{s.bx, s.by} : MM_POINT{s.ax, s.ay};
        add(out, k_point_vertex, c.x, c.y);
        segments.erase(segments.begin() + static_cast<long>(found));
    }
    // A chain that broke off is closed with a straight line to its start.
    if (!(c.x == start.x && c.y == start.y))
        add(out, k_point_vertex, start.x, start.y);
    return out;
}

// Builds a package from one footprint, and throws when the head is wrong, a copper pad cannot be
// read or there is neither a usable courtyard nor a pad. Nothing outside the returned package is
// changed.
std::unique_ptr<Package> read_kicad_module(std::istream& in) {
    const std::vector<std::string> elements = footprint_elements(in);
    if (elements.empty())
        throw std::runtime_error("Expecting module");
    // Both entries are read below without a size check, so the split has to deliver at least two.
    const std::vector<CString> head = split_at_least(CString(elements[0]), ' ', 2);
    if (head[0] != "(module" && head[0] != "(footprint")
        throw std::runtime_error("Expecting module");
    auto package = std::make_unique<Package>();
    package->name = head[1];
    package->units = 3;
    {
        // The decimal point is required: "_P1.27mm" gives 1.27, while "_P2mm" does not match and
        // leaves the package's default pitch.
        static const std::regex pitch_pattern(R"(_P(\d+\.\d*)mm)", std::regex::ECMAScript);
        std::smatch m;
        const std::string name = head[1].str();
        if (std::regex_search(name, m, pitch_pattern)) {
            const double pitch = std::strtod(m[1].str().c_str(), nullptr);
            if (pitch != 0)
                package->pitch = pitch;
        }
    }
    MM_BOX pads;
    std::vector<COURTYARD_SEGMENT> segments;
    // Entry 0 is the head, already handled. Elements of other kinds, and lines on other layers
    // than the courtyard, are passed over.
    for (size_t e = 1; e < elements.size(); ++e) {
        const std::string& line = elements[e];
        const std::vector<CString> fields = StringUtil::Split(CString(line), ' ');
        if (fields.empty())
            continue;
        const std::string& first = fields[0].str();
        if (first == "(fp_line" && line.find("F.CrtYd") != std::string::npos) {
            const MM_POINT b = keyword_point(line, "end");
            const MM_POINT a = keyword_point(line, "start");
            segments.push_back(COURTYARD_SEGMENT{a.x, a.y, b.x, b.y});
        } else if (first == "(pad" && line.find(".Cu") != std::string::npos) {
            // The fields used are the pin name at 1 and the shape at 3. Pads without a copper
            // layer never get here, so an unknown shape among them does no harm.
            if (fields.size() < 4)
                throw std::runtime_error("Unknown shape in\n" + line);
            double angle = 0;
            const MM_POINT at = keyword_point(line, "at", &angle);
            MM_POINT size = keyword_point(line, "size");
            // A quarter turn exchanges width and height: a pad of 1.5 by 0.6 at angle 90 is built
            // as 0.6 by 1.5.
            if (angle == 90)
                std::swap(size.x, size.y);
            const std::string& shape = fields[3].str();
            PackagePolygon polygon;
            if (shape == "roundrect") {
                const double ratio =
                    std::strtod(line.c_str() + keyword_end(line, "roundrect_rratio"), nullptr);
                // The ratio refers to the smaller side: 1.5 by 0.6 with ratio 0.25 gives a radius
                // of 0.15. The upper limit of half that side keeps opposite corners from
                // overlapping.
                const double smaller = std::min(size.x, size.y);
                const double r = std::clamp(smaller * ratio, 0.0, smaller / 2);
                polygon = rounded_rectangle(at.x, at.y, size.x, size.y, r);
            } else if (shape == "rect") {
                polygon = rectangle(at.x, at.y, size.x, size.y);
            } else if (shape == "circle") {
                // Only the first size counts here, as the diameter.
                polygon = circle(at.x, at.y, size.x);
            } else if (shape == "oval") {
                polygon = obround(at.x, at.y, size.x, size.y);
            } else {
                throw std::runtime_error("Unknown shape in\n" + line);
            }
            // A zero or negative size must not reach the pad box, whose extents would otherwise be
            // wrong.
            if (!(size.x > 0 && size.y > 0))
                throw std::runtime_error("Unknown shape in\n" + line);
            // The box is taken from the size rather than from the polygon's vertices, so it also
            // covers the bulge of round ends.
            pads.add(at.x - size.x / 2, at.y - size.y / 2);
            pads.add(at.x + size.x / 2, at.y + size.y / 2);
            package->pins.push_back(PackagePin{fields[1], std::move(polygon)});
        } else if (first == "(tags") {
            // The 5 skips "(tags"; with quotes and closing brackets removed, (tags "SOIC SO")
            // leaves SOIC SO.
            std::string tags = line.substr(line.find("(tags") + 5);
            tags.erase(std::remove_if(tags.begin(), tags.end(),
                                      [](char c) { return c == '"' || c == ')'; }),
                       tags.end());
            package->manufacturerPartNumber = CString(trim_std_string(tags));
        }
    }
    PackagePolygon courtyard = chain_courtyard(segments);
    const double k = db_units_per(3);
    // The conversion serves only as a test that the courtyard makes a usable polygon; its result
    // is owned here and dropped. Fewer than three points count as no courtyard.
    std::unique_ptr<lPOLY> check(courtyard.points.size() >= 3 && k > 0 ? courtyard.to_lpoly(k)
                                                                        : nullptr);
    MM_BOX box = pads;
    if (!check) {
        // Without a courtyard the outline becomes the rectangle around the pads, which needs at
        // least one pad.
        if (pads.empty())
            throw std::runtime_error("No data found");
        courtyard = rectangle((pads.x1 + pads.x2) / 2, (pads.y1 + pads.y2) / 2, pads.x2 - pads.x1,
                              pads.y2 - pads.y1);
    } else {
        // Pads may reach beyond the courtyard, so the package box covers both.
        box.add(courtyard);
    }
    package->outlines.push_back(std::move(courtyard));
    package->xmin = box.x1;
    package->ymin = box.y1;
    package->xmax = box.x2;
    package->ymax = box.y2;
    package->sort_pins();
    return package;
}

// Adds the footprint of one file to the package store and returns the result of merge_packages.
// Reading is finished before the merge, so a file that fails leaves the store as it was.
int import_kicad_file(const char* path) {
    // A null path is opened as an empty name, which ends in the "Cannot read" error.
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("Cannot read: ") + (path ? path : ""));
    std::vector<std::unique_ptr<Package>> read;
    read.push_back(read_kicad_module(in));
    // The merge fills this index map, which is not needed here because no component refers to the
    // file's package.
    std::vector<uint32_t> map;
    return merge_packages(read, map);
}

} // namespace KRV
