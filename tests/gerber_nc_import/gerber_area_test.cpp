// The tracespace feature files: the area the reader's objects cover (rasterised here, with
// clear polarity and aperture holes) equals the area of the project's own SVG rendering of the
// same file within 0.5 %. The SVG is rasterised by rsvg-convert and measured by ImageMagick.

#include "gerber_test_support.h"
#include "support/oracle_record.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr double k_units_per_inch = 10000000.0; // fine inch resolution
constexpr double k_pi = 3.14159265358979323846;

struct P {
    double x, y;
};

double dist_to_segment(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Clockwise sweep from the arc's start to its end contains the direction of p.
bool arc_contains_direction(const lARC& a, P p) {
    if (a.is_full_circle() || a.start == a.end)
        return true;
    auto angle = [](double x, double y) {
        double t = std::atan2(y, x);
        return t < 0 ? t + 2 * k_pi : t;
    };
    const double as = angle(a.start.x, a.start.y), ae = angle(a.end.x, a.end.y);
    const double ap = angle(p.x - a.centre.x, p.y - a.centre.y);
    const double sweep = std::fmod(as - ae + 4 * k_pi, 2 * k_pi);
    const double part = std::fmod(as - ap + 4 * k_pi, 2 * k_pi);
    return part <= sweep;
}

double dist_to_arc(P p, const lARC& a) {
    if (arc_contains_direction(a, p))
        return std::fabs(std::hypot(p.x - a.centre.x, p.y - a.centre.y) - a.radius);
    const lPOINT s = a.start_abs(), e = a.end_abs();
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
}

// Even-odd crossing of a ray to +x with a segment.
bool crosses(P p, P a, P b) {
    if ((a.y > p.y) == (b.y > p.y))
        return false;
    const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    return x > p.x;
}

bool in_outline(P p, const std::vector<lPOINT>& v) {
    bool in = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        if (crosses(p, {double(v[j].x), double(v[j].y)}, {double(v[i].x), double(v[i].y)}))
            in = !in;
    return in;
}

// The points of an arc from its start clockwise to its end, fine enough for area checks.
std::vector<P> arc_points(const lARC& a) {
    std::vector<P> out;
    const double as = std::atan2(double(a.start.y), double(a.start.x));
    double sweep =
        a.is_full_circle() || a.start == a.end
            ? 2 * k_pi
            : std::fmod(as - std::atan2(double(a.end.y), double(a.end.x)) + 4 * k_pi, 2 * k_pi);
    const int n = std::max(8, int(sweep * 200));
    for (int i = 0; i <= n; ++i) {
        const double t = as - sweep * i / n;
        out.push_back({a.centre.x + a.radius * std::cos(t), a.centre.y + a.radius * std::sin(t)});
    }
    return out;
}

// Whether the aperture, placed at the origin, covers p (relative).
bool primitive_covers(const ReaderPrimitive& q, P p) {
    switch (q.kind) {
    case k_prim_circle:
        return std::hypot(p.x - q.p1.x, p.y - q.p1.y) <= q.size / 2.0;
    case k_prim_rect:
        return std::fabs(p.x - q.p1.x) <= q.size / 2.0 && std::fabs(p.y - q.p1.y) <= q.size2 / 2.0;
    case k_prim_line_round:
        return dist_to_segment(p, {double(q.p1.x), double(q.p1.y)},
                               {double(q.p2.x), double(q.p2.y)}) <= q.size / 2.0;
    case k_prim_line_square: {
        const double dx = q.p2.x - q.p1.x, dy = q.p2.y - q.p1.y, l = std::hypot(dx, dy);
        if (l == 0)
            return false;
        const double along = ((p.x - q.p1.x) * dx + (p.y - q.p1.y) * dy) / l;
        const double across = ((p.x - q.p1.x) * -dy + (p.y - q.p1.y) * dx) / l;
        return along >= 0 && along <= l && std::fabs(across) <= q.size / 2.0;
    }
    case k_prim_ring: {
        const double r = std::hypot(p.x - q.p1.x, p.y - q.p1.y);
        return r <= q.size / 2.0 && r >= q.size / 2.0 - q.size2;
    }
    case k_prim_outline:
        return in_outline(p, q.outline);
    case k_prim_arc2:
        return dist_to_arc(p, q.arc) <= q.size / 2.0;
    case k_reader_prim_thermal: {
        const double r = std::hypot(p.x - q.p1.x, p.y - q.p1.y);
        if (r > q.size / 2.0 || r < q.size2 / 2.0)
            return false;
        for (int k = 0; k < 2; ++k) {
            const double a = (q.rotation + 90.0 * k) * k_pi / 180;
            const double across = -(p.x - q.p1.x) * std::sin(a) + (p.y - q.p1.y) * std::cos(a);
            if (std::fabs(across) < q.size3 / 2.0)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

bool aperture_covers(const ReaderAperture& a, P p) {
    const double hx = a.x / 2.0, hy = a.y / 2.0;
    switch (a.shape) {
    case k_shape_circle:
        return std::hypot(p.x, p.y) <= hx && std::hypot(p.x, p.y) >= hy;
    case k_shape_square:
        return std::fabs(p.x) <= hx && std::fabs(p.y) <= hx && std::hypot(p.x, p.y) >= hy;
    case k_shape_rectangle:
        return std::fabs(p.x) <= hx && std::fabs(p.y) <= hy;
    case k_shape_obround: {
        const double r = std::min(hx, hy);
        const P a1{hx > hy ? -(hx - r) : 0, hx > hy ? 0 : -(hy - r)};
        const P a2{-a1.x, -a1.y};
        return dist_to_segment(p, a1, a2) <= r;
    }
    case k_shape_octagon:
        return std::fabs(p.x) <= hx && std::fabs(p.y) <= hx &&
               (std::fabs(p.x) + std::fabs(p.y)) / std::sqrt(2.0) <= hx &&
               std::hypot(p.x, p.y) >= hy;
    case k_shape_custom: {
        bool on = false;
        for (const ReaderPrimitive& q : a.primitives)
            if (primitive_covers(q, p))
                on = q.polarity != 0;
        return on;
    }
    default:
        return false;
    }
}

// Whether one object covers p.
using SEGMENTS = std::vector<std::pair<P, P>>;

// The boundary of a region as straight pieces (arcs cut finely).
SEGMENTS region_segments(const CollectedObject& o) {
    SEGMENTS out;
    if (o.edges.empty()) {
        for (size_t i = 0, j = o.outline.size() - 1; i < o.outline.size(); j = i++)
            out.push_back({{double(o.outline[j].x), double(o.outline[j].y)},
                           {double(o.outline[i].x), double(o.outline[i].y)}});
        return out;
    }
    for (const CollectedObject::Edge& e : o.edges) {
        if (!e.is_arc) {
            out.push_back({{double(e.from.x), double(e.from.y)}, {double(e.to.x), double(e.to.y)}});
            continue;
        }
        const std::vector<P> pts = arc_points(e.arc);
        for (size_t i = 1; i < pts.size(); ++i)
            out.push_back({pts[i - 1], pts[i]});
    }
    return out;
}

bool object_covers(const CollectedObject& o, const std::map<int32_t, ReaderAperture>& aps, P p,
                   const SEGMENTS& segments) {
    const auto it = aps.find(o.dcode);
    const ReaderAperture* ap = it == aps.end() ? nullptr : &it->second;
    switch (o.kind) {
    case 0:
        return ap && aperture_covers(*ap, {p.x - o.p1.x, p.y - o.p1.y});
    case 1: {
        if (!ap)
            return false;
        const P a{double(o.p1.x), double(o.p1.y)}, b{double(o.p2.x), double(o.p2.y)};
        if (ap->shape == k_shape_circle)
            return dist_to_segment(p, a, b) <= ap->x / 2.0;
        // A rectangle swept along the segment: the intervals of t for x and y must meet.
        const double hx = ap->x / 2.0, hy = ap->shape == k_shape_square ? hx : ap->y / 2.0;
        double lo = 0, hi = 1;
        const double d[2] = {b.x - a.x, b.y - a.y}, r[2] = {p.x - a.x, p.y - a.y}, h[2] = {hx, hy};
        for (int k = 0; k < 2; ++k) {
            if (d[k] == 0) {
                if (std::fabs(r[k]) > h[k])
                    return false;
                continue;
            }
            double t1 = (r[k] - h[k]) / d[k], t2 = (r[k] + h[k]) / d[k];
            if (t1 > t2)
                std::swap(t1, t2);
            lo = std::max(lo, t1);
            hi = std::min(hi, t2);
        }
        return lo <= hi;
    }
    case 2:
        return ap && dist_to_arc(p, o.arc) <= ap->x / 2.0;
    case 3: {
        bool in = false;
        for (const auto& seg : segments)
            if (crosses(p, seg.first, seg.second))
                in = !in;
        return in;
    }
    default:
        return false;
    }
}

lRECT object_box(const CollectedObject& o, const std::map<int32_t, ReaderAperture>& aps) {
    lRECT box;
    int32_t grow = 0;
    const auto it = aps.find(o.dcode);
    if (it != aps.end()) {
        grow = std::max(it->second.x, it->second.y);
        for (const ReaderPrimitive& q : it->second.primitives) {
            grow = std::max({grow, q.size + std::abs(q.p1.x) + std::abs(q.p1.y),
                             q.size + std::abs(q.p2.x) + std::abs(q.p2.y)});
            for (const lPOINT& v : q.outline)
                grow = std::max(grow, std::abs(v.x) + std::abs(v.y));
            grow = std::max(grow, std::abs(q.arc.centre.x) + std::abs(q.arc.centre.y) +
                                      q.arc.radius + q.size);
        }
    }
    switch (o.kind) {
    case 0:
        box.include_point(o.p1);
        break;
    case 1:
        box.include_point(o.p1);
        box.include_point(o.p2);
        break;
    case 2:
        box.include_point({o.arc.centre.x - o.arc.radius, o.arc.centre.y - o.arc.radius});
        box.include_point({o.arc.centre.x + o.arc.radius, o.arc.centre.y + o.arc.radius});
        break;
    default:
        grow = 0;
        for (const lPOINT& v : o.outline)
            box.include_point(v);
        for (const auto& e : o.edges) {
            box.include_point(e.from);
            if (e.is_arc) {
                box.include_point({e.arc.centre.x - e.arc.radius, e.arc.centre.y - e.arc.radius});
                box.include_point({e.arc.centre.x + e.arc.radius, e.arc.centre.y + e.arc.radius});
            }
        }
    }
    box.inflate(grow);
    return box;
}

// Square inches covered, sampled on a grid of about 500 cells along the longer side.
double covered_area(const CollectingSink& s) {
    lRECT box;
    std::vector<lRECT> boxes;
    std::vector<SEGMENTS> segments;
    for (const CollectedObject& o : s.objects) {
        boxes.push_back(object_box(o, s.apertures));
        box.include(boxes.back());
        segments.push_back(o.kind == 3 ? region_segments(o) : SEGMENTS{});
    }
    if (box.is_inverted())
        return 0;
    // The objects in drawing order, the objects of a step-and-repeat block once per copy (row by
    // row), each with its offset.
    struct Placed {
        size_t index;
        double dx, dy;
    };
    std::vector<Placed> order;
    for (size_t i = 0; i < s.objects.size();) {
        const int sr = s.objects[i].step_repeat;
        size_t end = i + 1;
        while (end < s.objects.size() && s.objects[end].step_repeat == sr)
            ++end;
        const CollectingSink::StepRepeat one{1, 1, {}};
        const CollectingSink::StepRepeat& r = sr < 0 ? one : s.step_repeats[size_t(sr)];
        for (int iy = 0; iy < r.ny; ++iy)
            for (int ix = 0; ix < r.nx; ++ix)
                for (size_t k = i; k < end; ++k)
                    order.push_back({k, double(ix) * r.step.x, double(iy) * r.step.y});
        if (sr >= 0) {
            lRECT copies = box;
            copies.xmax += int32_t((r.nx - 1) * r.step.x);
            copies.ymax += int32_t((r.ny - 1) * r.step.y);
            box.include(copies);
        }
        i = end;
    }
    // One sample at a random place in each cell (a fixed sequence), so that edges lying on the
    // files' round positions are not counted whole or not at all along a row of cells.
    const double step = std::max(box.xmax - box.xmin, box.ymax - box.ymin) / 500.0;
    uint64_t seed = 88172645463325252ULL;
    auto jitter = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return double(seed % 1000003) / 1000003.0;
    };
    int64_t covered = 0;
    for (double y0 = box.ymin; y0 < box.ymax; y0 += step)
        for (double x0 = box.xmin; x0 < box.xmax; x0 += step) {
            const double x = x0 + step * jitter(), y = y0 + step * jitter();
            bool on = false;
            for (const Placed& pl : order) {
                const lRECT& b = boxes[pl.index];
                const double px = x - pl.dx, py = y - pl.dy;
                if (px < b.xmin || px > b.xmax || py < b.ymin || py > b.ymax)
                    continue;
                if (object_covers(s.objects[pl.index], s.apertures, {px, py}, segments[pl.index]))
                    on = s.objects[pl.index].sublayer != -2;
            }
            covered += on;
        }
    return covered * (step / k_units_per_inch) * (step / k_units_per_inch);
}

std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

// Square inches of the SVG rendering: its mean alpha over the most opaque alpha, times the
// image size at the rendering's resolution.
double svg_area(const std::string& svg, const std::string& folder) {
    const int dpi = 800;
    const std::string png = folder + "/render.png";
    const std::string render = "rsvg-convert -d " + std::to_string(dpi) + " -p " +
                               std::to_string(dpi) + " '" + svg + "' -o '" + png + "' 2>&1";
    EXPECT_EQ(run(render), "") << render;
    const std::string stats =
        run("convert '" + png + "' -alpha extract -format '%w %h %[fx:mean] %[fx:maxima]' info:");
    double w = 0, h = 0, mean = 0, max = 0;
    EXPECT_EQ(std::sscanf(stats.c_str(), "%lf %lf %lf %lf", &w, &h, &mean, &max), 4) << stats;
    if (max <= 0)
        return 0;
    return mean / max * (w / dpi) * (h / dpi);
}

// Two strokes of width w along arcs of radius r over a chord c, with round ends.
double two_arc_strokes(double r, double c, double w) {
    const double sweep = 2 * std::asin(c / (2 * r));
    return 2 * (sweep * r * w + k_pi * w * w / 4);
}

// Files whose reference rendering is not the shape the file describes: the area that shape
// has, worked out here in closed form or by counting; 0 for every other file.
double exact_area_where_reference_differs(const std::string& name) {
    // The thermal is drawn 1.1 % larger: a ring of 0.5 and 0.4 inch cut by two crossing gaps of
    // 0.1 inch covers 0.050515 square inch (counted on a 4000 by 4000 grid).
    if (name == "thermal-primitive.gbr" || name == "rotated-thermal-primitive.gbr")
        return 0.050515;
    // Single-quadrant arcs drawn with a radius (0.4717 inch) that their unsigned centre offsets
    // do not allow: I0.5 J0.25 give radius 0.5590 over the chord of 0.5 inch, I0.25 J0.6 give
    // 0.65; the strokes are 0.15 inch wide.
    if (name == "single-quadrant-IV-to-I.gbr" || name == "single-quadrant-II-to-III.gbr")
        return two_arc_strokes(std::hypot(0.5, 0.25), 0.5, 0.15);
    if (name == "single-quadrant-III-to-IV.gbr")
        return two_arc_strokes(std::hypot(0.25, 0.6), 0.5, 0.15);
    return 0;
}

// The reference renderings' areas (rsvg-convert and ImageMagick, a few numbers for files that
// do not change) are kept in a record (oracle_record.h), keyed by the SVG file and the programs'
// versions: a file that changed is measured by both again.
TEST_F(GerberReaderTest, FeatureFilesCoverTheAreaOfTheirRenderings) {
    const std::string versions =
        oracle_version("rsvg-convert --version") + "; " + oracle_version("convert -version");
    ASSERT_NE(run("command -v rsvg-convert"), "") << "rsvg-convert (librsvg2-bin) is needed";
    ASSERT_NE(run("command -v convert"), "") << "convert (ImageMagick) is needed";
    ORACLE_RECORD record("tests/gerber_nc_import/fixtures/feature_file_areas.txt");
    g_verbosity = 0;
    const std::filesystem::path root =
        std::filesystem::path(QUILLON_TESTDATA_DIR) / "tracespace" / "gerbers";
    ASSERT_TRUE(std::filesystem::exists(root));
    int compared = 0;
    for (const char* sub : {"pads", "strokes", "arc-strokes", "regions", "macro-primitives",
                            "macros", "step-repeats"}) {
        for (const auto& e : std::filesystem::directory_iterator(root / sub)) {
            if (e.path().extension() != ".gbr")
                continue;
            const std::string gbr = e.path().string();
            std::string svg = gbr;
            svg.replace(svg.size() - 3, 3, "svg");
            SCOPED_TRACE(gbr);
            ASSERT_TRUE(read_file(gbr));
            const double ours = covered_area(*result);
            const std::string name = e.path().filename().string();
            const double exact = exact_area_where_reference_differs(name);
            if (exact > 0) {
                EXPECT_NEAR(ours, exact, 0.005 * exact);
                ++compared;
                continue;
            }
            ORACLE_DIGEST digest;
            digest.add(versions).add_file(svg);
            const std::string case_name = std::string(sub) + "/" + name;
            double theirs = 0;
            if (const auto v = record.find(case_name, digest.value()); v && v->size() == 1) {
                theirs = (*v)[0];
            } else {
                theirs = svg_area(svg, folder);
                record.keep(case_name, digest.value(), {theirs});
            }
            if (theirs <= 0 && ours <= 0)
                continue;
            EXPECT_NEAR(ours, theirs, 0.005 * theirs) << gbr;
            ++compared;
        }
    }
    EXPECT_GT(compared, 50);
}

} // namespace
