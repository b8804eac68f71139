// The package text file: packages as the package records of the ODB++ EDA data (a UNITS line,
// then per package a PKG record, its outline element and its PIN records with their pad
// shapes), read into and written from the package store; and the built-in default package,
// read from the same records.
#include "components/PackageStore.h"
#include "components/odb_package_map.h"

#include "foundation/StringUtil.h"
#include "foundation/file_helpers.h"
#include "geometry/lPOLY.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace KRV {

namespace {

// The reader's current line: the last line read, left in place by a reader that stops at a
// line it does not own.
struct LINE_READER {
    std::istream& in;
    CString line;
    bool have = false;
    // Clears the line at the end of input, so no later test can match the last record again.
    bool next() {
        have = read_nonblank_line_stream(in, line);
        if (!have)
            line.Empty();
        return have;
    }
    // A prefix test: it needs no blank after the word, so whatever follows it on the line is left
    // to the caller to check.
    bool starts(const char* word) const { return have && line.str().rfind(word, 0) == 0; }
};

[[noreturn]] void fail(const char* text) {
    throw std::runtime_error(text);
}

// Text that is not a number reads as 0 and trailing characters are ignored, so a malformed
// coordinate raises no error here.
double number(const CString& text) {
    return std::strtod(text.GetString(), nullptr);
}

// Unit code of a UNITS value; -1 when none. MICRON is what the writer writes for micron
// packages, so it reads back.
int odb_unit(const CString& text) {
    const std::string& t = text.str();
    if (t == "MM")
        return 3;
    if (t == "MIL")
        return 1;
    if (t == "CM")
        return 2;
    if (t == "MICRON")
        return 4;
    // INCH, and whatever else begins with a capital I, counts as inches.
    if (!t.empty() && t[0] == 'I')
        return 0;
    return -1;
}

// The smallest circle radius accepted, one and the same length in each unit: 5e-05 inch = 0.05 mil
// = 0.000127 cm = 0.00127 mm. Micron packages have no such floor, only the test for a positive
// radius.
double least_radius(int unit) {
    switch (unit) {
    case 0:
        return 5e-05;
    case 1:
        return 0.05;
    case 2:
        return 0.000127;
    case 3:
        return 0.00127;
    default:
        return 0.0;
    }
}

void add(PackagePolygon& p, int32_t kind, double x, double y) {
    p.points.push_back(PackagePoint{kind, x, y});
}

// Expects the OB line as the current line and returns with OE as the current line. A curve takes
// two points in the list, its centre and then its end vertex; its start is the vertex before it.
// write_odb_polygon relies on that order.
PackagePolygon read_odb_polygon(LINE_READER& r) {
    const std::vector<CString> first = split_at_least(r.line, ' ', 3);
    if (first[0] != "OB")
        fail("Expecting OB");
    PackagePolygon polygon;
    add(polygon, k_point_vertex, number(first[1]), number(first[2]));
    while (r.next()) {
        if (r.line == "OE")
            return polygon;
        const std::vector<CString> f = split_at_least(r.line, ' ', 3);
        if (f[0] == "OS") {
            add(polygon, k_point_vertex, number(f[1]), number(f[2]));
        } else if (f[0] == "OC") {
            // The split above vouches for three fields only, while the centre and the direction
            // flag sit in fields 3 to 5.
            if (f.size() < 6)
                fail("At least 6 items for OC");
            const bool cw = f[5].str().rfind('Y', 0) == 0;
            // The record gives the end before the centre, the list wants the centre first: "OC 0
            // 0.68012 0 0.70512 N" becomes a counter-clockwise centre (0, 0.70512) followed by the
            // vertex (0, 0.68012).
            add(polygon, cw ? k_point_centre_cw : k_point_centre_ccw, number(f[3]), number(f[4]));
            add(polygon, k_point_vertex, number(f[1]), number(f[2]));
        } else {
            fail("Expecting OE/OS/OC");
        }
    }
    fail("Expecting OE");
}

// Entered with CT as the current line. Each polygon reader stops on its own OE, so the next line
// read is either another OB or the closing CE.
std::vector<PackagePolygon> read_contour(LINE_READER& r) {
    std::vector<PackagePolygon> out;
    for (;;) {
        if (!r.next())
            fail("Expecting CE");
        if (r.line == "CE")
            return out;
        if (!r.starts("OB"))
            fail("Expecting OB");
        out.push_back(read_odb_polygon(r));
    }
}

// Reads the element that starts on the line after the current one. An empty result means an empty
// contour, a circle that is too small or an unknown record, and callers have to allow for it.
std::vector<PackagePolygon> read_outline_element(LINE_READER& r, int unit) {
    if (!r.next())
        fail("Expecting outline element");
    std::vector<PackagePolygon> out;
    if (r.line == "CT")
        return read_contour(r);
    PackagePolygon p;
    if (r.starts("CR")) {
        const std::vector<CString> f = split_at_least(r.line, ' ', 4);
        const double xc = number(f[1]), yc = number(f[2]), radius = number(f[3]);
        // The negated comparison also refuses a radius that is not a number. The second test
        // matters for microns, where the least radius is 0 and a zero radius would otherwise pass.
        if (!(radius >= least_radius(unit)) || radius <= 0.0)
            return out;
        // A full circle is one arc that starts and ends at its leftmost point.
        add(p, k_point_vertex, xc - radius, yc);
        add(p, k_point_centre_ccw, xc, yc);
        add(p, k_point_vertex, xc - radius, yc);
    } else if (r.starts("SQ")) {
        const std::vector<CString> f = split_at_least(r.line, ' ', 4);
        const double xc = number(f[1]), yc = number(f[2]), h = number(f[3]);
        // SQ gives the centre and half the side. The first corner is repeated at the end to close
        // the polygon, as in the RC case.
        const double corners[5][2] = {
            {xc - h, yc - h}, {xc + h, yc - h}, {xc + h, yc + h}, {xc - h, yc + h}, {xc - h, yc - h}};
        for (const auto& c : corners)
            add(p, k_point_vertex, c[0], c[1]);
    } else if (r.starts("RC")) {
        // RC gives a corner, then width and height, unlike the centre-based CR and SQ: "RC 1 2 3
        // 4" spans x 1..4 and y 2..6.
        const std::vector<CString> f = split_at_least(r.line, ' ', 5);
        const double x = number(f[1]), y = number(f[2]), w = number(f[3]), h = number(f[4]);
        const double corners[5][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        for (const auto& c : corners)
            add(p, k_point_vertex, c[0], c[1]);
    } else {
        return out; // any other record is an empty element; the line is consumed
    }
    out.push_back(std::move(p));
    return out;
}

// One package; the PKG line is the current line. Stops at the end, or at a PKG or UNITS line,
// which stays current.
std::unique_ptr<Package> read_odb_package(LINE_READER& r, int unit) {
    auto package = std::make_unique<Package>();
    package->units = unit;
    const std::vector<CString> f = split_at_least(r.line, ' ', 7);
    if (f[0] != "PKG")
        fail("Expecting PKG");
    package->name = to_ascii(f[1]);
    package->pitch = number(f[2]);
    package->xmin = number(f[3]);
    package->ymin = number(f[4]);
    package->xmax = number(f[5]);
    package->ymax = number(f[6]);
    package->outlines = read_outline_element(r, unit);
    // The outline element has been consumed by now, so only PIN records matter until the next
    // package. Other lines are passed over.
    while (r.next()) {
        if (r.starts("PKG") || r.starts("UNITS"))
            break;
        if (!r.starts("PIN"))
            continue;
        const std::vector<CString> pin = split_at_least(r.line, ' ', 2);
        // The type is the optional seventh field of the PIN line; a shorter line counts as an
        // ordinary pin.
        const bool mechanical = pin.size() >= 7 && pin[6].str().rfind('M', 0) == 0;
        // The shape is read even for a mechanical pin that is then dropped, because the reader has
        // to get past its lines.
        std::vector<PackagePolygon> element = read_outline_element(r, unit);
        // Only the first polygon of a pin's contour is kept, so an empty element leaves nothing to
        // make a pin from.
        if (mechanical || element.empty())
            continue;
        package->pins.push_back(PackagePin{to_ascii(pin[1]), std::move(element.front())});
    }
    package->sort_pins();
    // A box of zero width or zero height in the PKG line is replaced by a computed one.
    if (package->xmin == package->xmax || package->ymin == package->ymax)
        package->compute_box();
    return package;
}

// Everything after the PKG line of the default package, in millimetres: a 3 by 3 square outline, a
// round pin 1 and a contour for pin 2. add_default_package supplies the PKG line itself.
const char* const k_default_package_text =
    "CT\n"
    "OB -1.5 -1.5 I\n"
    "OS 1.5 -1.5\n"
    "OS 1.5 1.5\n"
    "OS -1.5 1.5\n"
    "OS -1.5 -1.5\n"
    "OE\n"
    "CE\n"
    "PIN 1\n"
    "CR 0 0.57172 0.05\n"
    "PIN 2\n"
    "CT\n"
    "OB -0.025 0.87182 I\n"
    "OS -0.025 0.70512\n"
    "OC 0 0.68012 0 0.70512 N\n"
    "OC 0.025 0.70512 0 0.70512 N\n"
    "OS 0.025 0.85962\n"
    "OS 0.2498 1.03622\n"
    "OC 0.2583 1.05492 0.23329 1.05501 N\n"
    "OC 0.2583 1.05495 0.23327 1.05495 N\n"
    "OC 0.2508 1.07282 0.23327 1.05495 N\n"
    "OS 0.1353 1.18842\n"
    "OC 0.1167 1.19672 0.1167 1.17172 N\n"
    "OS -0.1167 1.19672\n"
    "OC -0.1353 1.18842 -0.1167 1.17172 N\n"
    "OS -0.251 1.07262\n"
    "OC -0.2583 1.05495 -0.23327 1.05495 N\n"
    "OC -0.2583 1.05492 -0.23327 1.05495 N\n"
    "OC -0.2333 1.02992 -0.2333 1.05492 N\n"
    "OC -0.2156 1.03732 -0.23336 1.05492 N\n"
    "OS -0.1063 1.14672\n"
    "OS 0.1063 1.14672\n"
    "OS 0.1957 1.05722\n"
    "OS -0.0137 0.89272\n"
    "OC -0.025 0.87182 0 0.87181 N\n"
    "OE\n"
    "CE\n";

// Indexed by the unit code of a package. odb_unit has to map each word back to its index, so the
// two change together.
const char* const k_odb_unit_words[5] = {"INCH", "MIL", "CM", "MM", "MICRON"};

std::string real(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.16g", v);
    return buf;
}

void write_odb_polygon(std::ostream& out, const PackagePolygon& p) {
    const std::vector<PackagePoint>& pts = p.points;
    if (pts.empty())
        return;
    out << "OB " << real(pts[0].x) << ' ' << real(pts[0].y) << " I\r\n";
    for (size_t i = 1; i < pts.size(); ++i) {
        const PackagePoint& q = pts[i];
        if (q.kind == k_point_vertex) {
            // A vertex reached here ends a straight edge; the end vertex of a curve has already
            // been written with its centre.
            out << "OS " << real(q.x) << ' ' << real(q.y) << "\r\n";
        } else if (i + 1 < pts.size()) {
            const PackagePoint& e = pts[i + 1];
            out << "OC " << real(e.x) << ' ' << real(e.y) << ' ' << real(q.x) << ' ' << real(q.y)
                << (q.kind == k_point_centre_cw ? " Y" : " N") << "\r\n";
            // Skips the end vertex just written in the OC record, which would otherwise come out
            // again as a straight OS edge.
            ++i;
        }
    }
    out << "OE\r\n";
}

// Writes the short CR, SQ or RC record when the converted shape is a circle or an upright
// rectangle, and otherwise the full contour in the package's own units. The contour is also the
// way out when the scale is not positive or the polygon does not convert.
void write_pin_shape(std::ostream& out, const Package& package, const PackagePin& pin) {
    const double s = package.units_scale();
    std::unique_ptr<lPOLY> poly(s > 0 ? pin.outline.to_lpoly(s) : nullptr);
    if (poly) {
        const lRECT b = poly->box;
        // Widened to 64 bits before subtracting, since the extent of a box can exceed the 32-bit
        // range.
        const int64_t iw = int64_t(b.xmax) - b.xmin, ih = int64_t(b.ymax) - b.ymin;
        const double w = double(iw), h = double(ih);
        // Centres on whole database units and halves rounded up, so that what is written
        // reads back to the same database shape and writes the same text again.
        const double mx = double((int64_t(b.xmin) + b.xmax) / 2),
                     my = double((int64_t(b.ymin) + b.ymax) / 2);
        if (poly->is_circle()) {
            out << "CR " << real(mx / s) << ' ' << real(my / s) << ' '
                << real(double((iw + 1) / 2) / s) << "\r\n";
            return;
        }
        if (poly->is_axis_rectangle()) {
            if (iw == ih)
                out << "SQ " << real(mx / s) << ' ' << real(my / s) << ' '
                    << real(double((iw + 1) / 2) / s) << "\r\n";
            else
                out << "RC " << real(b.xmin / s) << ' ' << real(b.ymin / s) << ' ' << real(w / s)
                    << ' ' << real(h / s) << "\r\n";
            return;
        }
    }
    out << "CT\r\n";
    write_odb_polygon(out, pin.outline);
    out << "CE\r\n";
}

} // namespace

// Appends to the store. Inches apply until a UNITS line says otherwise, and a unit holds for the
// packages after it until the next UNITS line. If a record fails, the packages read before it stay
// in the store, so a caller that needs all or nothing reads into a separate store.
void PackageStore::read_odb_stream(std::istream& in) {
    LINE_READER r{in};
    int unit = 0;
    r.next();
    while (r.have) {
        if (r.starts("PKG")) {
            packages.push_back(read_odb_package(r, unit));
            continue; // the line that ended the package is examined again
        }
        if (r.starts("UNITS")) {
            const std::vector<CString> f = split_at_least(r.line, '=', 2);
            unit = odb_unit(f[1]);
            if (unit < 0)
                throw std::runtime_error("Unknown units: " + f[1].str());
        }
        r.next();
    }
}

// A file that cannot be opened leaves the store as it was and raises no error, unlike
// import_odb_package_map.
void PackageStore::read_odb_file(const char* path) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        return;
    read_odb_stream(in);
}

void PackageStore::write_odb_stream(std::ostream& out, const char* stamp) const {
    out << "# " << (stamp ? stamp : "") << "\r\n";
    // No package has unit -1, so the first one always gets a UNITS line; later ones get it only
    // where the unit changes.
    int unit = -1;
    for (size_t k = 0; k < packages.size(); ++k) {
        const Package& p = *packages[k];
        // Also keeps the index into k_odb_unit_words within its five entries.
        if (p.units < 0 || p.units > 4)
            throw std::runtime_error("Package " + p.name.str() + " has no unit of length");
        if (p.units != unit) {
            unit = p.units;
            out << "UNITS=" << k_odb_unit_words[unit] << "\r\n";
        }
        out << "# PKG " << k << "\r\n";
        out << "PKG " << p.name.str() << ' ' << real(p.pitch) << ' ' << real(p.xmin) << ' '
            << real(p.ymin) << ' ' << real(p.xmax) << ' ' << real(p.ymax) << "\r\n";
        out << "CT\r\n";
        for (const PackagePolygon& o : p.outlines)
            write_odb_polygon(out, o);
        out << "CE\r\n";
        for (const PackagePin& pin : p.pins) {
            out << "PIN " << pin.name.str() << "\r\n";
            write_pin_shape(out, p, pin);
        }
    }
}

void PackageStore::write_odb_file(const char* path) const {
    // The text is built in memory first, so a package without a unit throws before the file at
    // path is touched.
    std::ostringstream text;
    const std::time_t now = std::time(nullptr);
    char stamp[32] = "";
    // ctime ends its 24 characters with a line break; the precision cuts that off and keeps the
    // stamp on the comment line.
    if (const char* c = std::ctime(&now))
        std::snprintf(stamp, sizeof stamp, "%.24s", c);
    write_odb_stream(text, stamp);
    write_file_or_throw(path, text.str());
}

// Returns the index of the package added. Each call adds another one, with no look for an existing
// package of that name.
int PackageStore::add_default_package(const char* name) {
    std::istringstream in(k_default_package_text);
    LINE_READER r{in};
    // A name with blanks would shift the PKG fields: the name is set afterwards.
    r.line = "PKG X 0 -1.5 -1.5 1.5 1.5";
    // Makes the reader behave as if the PKG line had just been read, which read_odb_package
    // requires.
    r.have = true;
    std::unique_ptr<Package> package = read_odb_package(r, 3);
    package->name = name ? name : "";
    packages.push_back(std::move(package));
    return static_cast<int>(packages.size()) - 1;
}

// Merges the same way for callers that have no component records to resolve and so need no package
// numbers.
int import_odb_file(const char* path) {
    std::map<int, uint32_t> unused;
    return import_odb_package_map(path, unused);
}

int import_odb_package_map(const char* path, std::map<int, uint32_t>& package_map) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("Cannot read ") + (path ? path : ""));
    // Parsing goes into a store of its own, so a bad record throws before the job's packages or
    // the caller's map change.
    PackageStore read;
    read.read_odb_stream(in);
    std::vector<uint32_t> map;
    const int added = merge_packages(read.packages, map);
    // Sets the entries 0 to n-1 and leaves other entries of the caller's map alone, so a map meant
    // for one file should come in empty.
    for (size_t i = 0; i < map.size(); ++i)
        package_map[int(i)] = map[i];
    return added;
}

} // namespace KRV
