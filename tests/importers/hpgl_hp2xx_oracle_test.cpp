// HP-GL plots read by hp2xx (Debian, tests only) and by our import: hp2xx's pen-down strokes in
// true size (its gnuplot output, millimetres) and the traces our import makes lie on each other
// within 0.02 mm, both pictures placed by the lower-left corner of what they draw. The plots are
// hand-made ones for lines, relative moves, arcs, circles, rectangles, scaling, rotation and
// polyline-encoded coordinates, polygon outlines (EP) and wedge outlines (EW), and one written
// from a real board layer (every trace as PU/PD and every round pad as CI) by this test.
// Solid fills (FP, RA, RR, WG) are compared as areas: hp2xx fills with scan lines a fine step
// apart, our import makes regions; every scan line lies in our region, every corner of the
// region touches the scan lines, and the areas agree. Hatches (FT 3 and 4) at 0 and 90 degrees
// are compared as strokes. Left out, as hp2xx draws them otherwise: labels and user-defined
// characters (its own font and character grid); fills of several subpolygons (it fills only
// the last one); wedges of negative sweep or starting at 90 degrees and full or half-circle
// wedges (it draws a line or nothing); hatches at other angles (it spaces the lines along the
// y axis instead of across them).
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/hpgl_translate.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SEGMENT {
    double x1, y1, x2, y2; // millimetres
};

// hp2xx's pen-down strokes: its gnuplot text holds "#PU" / "#PD" marks, each followed by the
// point moved or drawn to.
std::vector<SEGMENT> hp2xx_strokes(const std::string& gpt) {
    std::vector<SEGMENT> out;
    std::stringstream in(gpt);
    std::string line;
    bool down = false, have = false;
    double x = 0, y = 0;
    while (std::getline(in, line)) {
        if (line.rfind("#PU", 0) == 0) {
            down = false;
            continue;
        }
        if (line.rfind("#PD", 0) == 0) {
            down = true;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        double nx, ny;
        std::stringstream values(line);
        if (!(values >> nx >> ny))
            continue;
        if (down && have && (nx != x || ny != y))
            out.push_back({x, y, nx, ny});
        x = nx;
        y = ny;
        have = true;
    }
    return out;
}

// The traces and arcs of layer 1 (both tables) in millimetres, arcs in chords of a degree.
std::vector<SEGMENT> imported_strokes() {
    std::vector<SEGMENT> out;
    const double mm = db_units_per(k_unit_mm);
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_TRACE) {
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        out.push_back({e.p1.x / mm, e.p1.y / mm, e.p2.x / mm, e.p2.y / mm});
                    } else if (r->kind == KIND_ARC) {
                        const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                        const int n = std::max(1, int(std::ceil(a.sweep_angle() / (M_PI / 180))));
                        dPOINT from = a.point_at_abs(0);
                        for (int k = 1; k <= n; ++k) {
                            const dPOINT to = a.point_at_abs(double(k) / n);
                            out.push_back({from.x / mm, from.y / mm, to.x / mm, to.y / mm});
                            from = to;
                        }
                    }
                }
            }
    return out;
}

using RING = std::vector<std::pair<double, double>>; // millimetres

double distance_to(const SEGMENT& s, double px, double py);

// The outlines of the polygons of layer 1 (both tables): outlines and holes alike, so that the
// even-odd rule over all of them gives the filled area.
std::vector<RING> imported_rings() {
    std::vector<RING> out;
    const double mm = db_units_per(k_unit_mm);
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_POLYGON)
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    for (lPOLY* p = static_cast<POLY_ITEM*>(i)->group.polygons; p; p = p->next) {
                        EXPECT_FALSE(p->has_arcs()) << "fills are made of chords";
                        RING ring;
                        for (int32_t v = 0, k = 0; k < p->count; ++k, v = p->next_vertex_index(v)) {
                            const lPOINT at = p->vertex_point(v);
                            ring.push_back({at.x / mm, at.y / mm});
                        }
                        out.push_back(std::move(ring));
                    }
            }
    return out;
}

double rings_area(const std::vector<RING>& rings) {
    // Outlines and holes run opposite ways in the database: the signed sum is the area.
    double a = 0;
    for (const RING& ring : rings)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
            a += ring[j].first * ring[i].second - ring[i].first * ring[j].second;
    return std::fabs(a / 2);
}

// Inside by the even-odd rule, or within the tolerance of an edge.
bool in_rings(const std::vector<RING>& rings, double x, double y, double tolerance) {
    bool inside = false;
    for (const RING& ring : rings)
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const auto& [ax, ay] = ring[i];
            const auto& [bx, by] = ring[j];
            if (distance_to({ax, ay, bx, by}, x, y) <= tolerance)
                return true;
            if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
                inside = !inside;
        }
    return inside;
}

// The step between hp2xx's parallel fill lines: the commonest gap between neighbouring lines of
// one direction.
double fill_step(const std::vector<SEGMENT>& lines) {
    std::map<long, std::vector<double>> offsets; // by direction (1/1000 rad)
    for (const SEGMENT& s : lines) {
        double t = std::atan2(s.y2 - s.y1, s.x2 - s.x1);
        if (t < 0)
            t += M_PI;
        if (t >= M_PI - 5e-4)
            t -= M_PI;
        offsets[std::lround(t * 1000)].push_back(-s.x1 * std::sin(t) + s.y1 * std::cos(t));
    }
    std::map<long, int> gaps; // in 1/10000 mm
    for (auto& [direction, values] : offsets) {
        std::sort(values.begin(), values.end());
        for (size_t k = 1; k < values.size(); ++k)
            if (values[k] - values[k - 1] > 1e-4)
                ++gaps[std::lround((values[k] - values[k - 1]) * 1e4)];
    }
    long best = 0;
    int most = 0;
    for (const auto& [gap, n] : gaps)
        if (n > most) {
            most = n;
            best = gap;
        }
    return best / 1e4;
}

// The lower-left corner of what is drawn: of the strokes and of the rings.
std::pair<double, double> lower_left(const std::vector<SEGMENT>& segments,
                                     const std::vector<RING>& rings = {}) {
    double x = 1e300, y = 1e300;
    for (const SEGMENT& s : segments) {
        x = std::min({x, s.x1, s.x2});
        y = std::min({y, s.y1, s.y2});
    }
    for (const RING& ring : rings)
        for (const auto& [px, py] : ring) {
            x = std::min(x, px);
            y = std::min(y, py);
        }
    return {x, y};
}

void shift(std::vector<SEGMENT>& segments, std::vector<RING>& rings,
           std::pair<double, double> by) {
    for (SEGMENT& s : segments) {
        s.x1 -= by.first;
        s.x2 -= by.first;
        s.y1 -= by.second;
        s.y2 -= by.second;
    }
    for (RING& ring : rings)
        for (auto& [px, py] : ring) {
            px -= by.first;
            py -= by.second;
        }
}

// Both pictures placed with the lower-left corner of their strokes at the origin.
void to_origin(std::vector<SEGMENT>& segments) {
    std::vector<RING> none;
    shift(segments, none, lower_left(segments));
}

double distance_to(const SEGMENT& s, double px, double py) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(s.x1 + t * dx - px, s.y1 + t * dy - py);
}

// Segments bucketed by 1 mm cells of their boxes (grown by the tolerance).
class SEGMENT_INDEX {
public:
    SEGMENT_INDEX(const std::vector<SEGMENT>& segments, double tolerance)
        : segments_(segments), tolerance_(tolerance) {
        for (size_t k = 0; k < segments.size(); ++k) {
            const SEGMENT& s = segments[k];
            for (long cx = cell(std::min(s.x1, s.x2) - tolerance);
                 cx <= cell(std::max(s.x1, s.x2) + tolerance); ++cx)
                for (long cy = cell(std::min(s.y1, s.y2) - tolerance);
                     cy <= cell(std::max(s.y1, s.y2) + tolerance); ++cy)
                    cells_[{cx, cy}].push_back(k);
        }
    }
    bool near(double x, double y) const {
        const auto it = cells_.find({cell(x), cell(y)});
        if (it == cells_.end())
            return false;
        for (size_t k : it->second)
            if (distance_to(segments_[k], x, y) <= tolerance_)
                return true;
        return false;
    }

private:
    static long cell(double v) { return long(std::floor(v)); }
    const std::vector<SEGMENT>& segments_;
    double tolerance_;
    std::map<std::pair<long, long>, std::vector<size_t>> cells_;
};

// The number of segments of `a` whose ends and middle are not all within the tolerance of `b`.
int strays(const std::vector<SEGMENT>& a, const std::vector<SEGMENT>& b, double tolerance,
           const char* what) {
    const SEGMENT_INDEX index(b, tolerance);
    int n = 0;
    for (const SEGMENT& s : a) {
        const bool ok = index.near(s.x1, s.y1) && index.near(s.x2, s.y2) &&
                        index.near((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2);
        if (!ok && ++n <= 5)
            ADD_FAILURE() << what << ": (" << s.x1 << ", " << s.y1 << ") to (" << s.x2 << ", "
                          << s.y2 << ")";
    }
    return n;
}

class HpglHp2xxOracle : public NetlistJobEnv {
protected:
    TestFolder folder;
    APP_SETTINGS saved_settings;

    void SetUp() override {
        NetlistJobEnv::SetUp();
        saved_settings = g_app_settings;
        // hp2xx scales SC anisotropically and takes zero-length draws as nothing.
        g_app_settings.set(settings_field::hpgl_flags, uint8_t(0x18));
    }
    void TearDown() override {
        g_app_settings = saved_settings;
        NetlistJobEnv::TearDown();
    }

    // hp2xx's pen-down strokes of the plot, in true size.
    std::vector<SEGMENT> hp2xx_picture(const std::string& plot) {
        EXPECT_EQ(std::system("command -v hp2xx > /dev/null"), 0) << "hp2xx is not installed";
        folder.write("plot.plt", plot);
        return hp2xx_strokes(program_output("hp2xx -q -t -m gpt -f - '" +
                                            folder.file("plot.plt") + "' 2>/dev/null"));
    }

    // A solid fill: hp2xx's scan lines lie in our polygons (the even-odd rule, 0.02 mm), every
    // corner of our polygons lies within a scan step of the scan lines, and the areas (the scan
    // lines' length times their step) agree within 0.5 %.
    void compare_fill(const std::string& plot, double area) {
        std::vector<SEGMENT> theirs = hp2xx_picture(plot);
        ASSERT_GT(theirs.size(), 10u) << plot;
        const double step = fill_step(theirs);
        ASSERT_GT(step, 0);
        double their_area = 0;
        for (const SEGMENT& s : theirs)
            their_area += std::hypot(s.x2 - s.x1, s.y2 - s.y1) * step;
        clear_database(true, true);
        ASSERT_TRUE(import_hpgl(folder.file("plot.plt").c_str(), 1)) << g_last_error_text.str();
        EXPECT_TRUE(imported_strokes().empty()) << "a fill is a region, not traces";
        std::vector<RING> ours = imported_rings();
        ASSERT_FALSE(ours.empty());
        std::vector<RING> none;
        std::vector<SEGMENT> no_strokes;
        shift(theirs, none, lower_left(theirs));
        shift(no_strokes, ours, lower_left(no_strokes, ours));
        const double our_area = rings_area(ours);
        EXPECT_NEAR(our_area, area, area * 0.005) << "the plot's own area";
        EXPECT_NEAR(their_area, our_area, our_area * 0.005) << "hp2xx's scan step " << step;
        const double tolerance = 0.02 + step;
        int outside = 0;
        for (const SEGMENT& s : theirs)
            for (const auto& [x, y] : {std::pair{s.x1, s.y1}, {s.x2, s.y2},
                                       {(s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2}})
                if (!in_rings(ours, x, y, tolerance) && ++outside <= 5)
                    ADD_FAILURE() << "hp2xx fills (" << x << ", " << y << ") outside our region";
        EXPECT_EQ(outside, 0);
        const SEGMENT_INDEX index(theirs, tolerance);
        int lonely = 0;
        for (const RING& ring : ours)
            for (const auto& [x, y] : ring)
                if (!index.near(x, y) && ++lonely <= 5)
                    ADD_FAILURE() << "our corner (" << x << ", " << y << ") is not in hp2xx's fill";
        EXPECT_EQ(lonely, 0);
    }

    // The plot through hp2xx and through our import: both stroke sets, at the origin.
    void compare(const std::string& plot, size_t least_strokes, double tolerance = 0.02) {
        std::vector<SEGMENT> theirs = hp2xx_picture(plot);
        ASSERT_GE(theirs.size(), least_strokes) << plot;
        clear_database(true, true);
        ASSERT_TRUE(import_hpgl(folder.file("plot.plt").c_str(), 1)) << g_last_error_text.str();
        std::vector<SEGMENT> ours = imported_strokes();
        ASSERT_GE(ours.size(), least_strokes);
        to_origin(theirs);
        to_origin(ours);
        EXPECT_EQ(strays(theirs, ours, tolerance, "hp2xx's stroke not imported"), 0)
            << theirs.size() << " strokes of hp2xx";
        EXPECT_EQ(strays(ours, theirs, tolerance, "imported trace not in hp2xx's picture"), 0)
            << ours.size() << " imported traces";
    }
};

struct PLOT_CASE {
    const char* name;
    const char* plot;
    size_t least_strokes;
    // hp2xx lays its hatch lines 0.0125 mm off the line grid: where they end on a slanted edge
    // their ends move along it by more. Arcs without a chord are true arcs in our import and
    // chords of 5 degrees in hp2xx's picture: a chord's middle lies r (1 - cos 2.5 degrees)
    // inside the arc, 0.024 mm at a radius of 25 mm.
    double tolerance = 0.02;
};

const PLOT_CASE k_plots[] = {
    {"lines_and_relative_moves",
     "IN;SP1;PU400,400;PD1200,400,1200,1000;PR;PD-800,0,0,-600;PA;PU2000,0;PD2400,300;PU;", 5},
    {"arcs", "IN;SP1;PU1000,0;PD;AA0,0,90;PU3000,0;PD;AR-500,0,-180,10;PU;PA0,2000;PD;AA0,1500,45;",
     18 + 18 + 9, 0.045},
    {"circles", "IN;SP1;PU1000,1000;CI400;PU2500,1000;CI200,10;PU0,0;PD300,0;", 72 + 36},
    {"rectangles", "IN;SP1;PU100,100;EA900,700;PU1000,0;ER300,-400;", 8},
    {"scaled", "IN;IP0,0,8000,6000;SC0,100,0,100;SP1;PU10,10;PD90,10,90,90,10,90,10,10;PU;", 4},
    {"scaled_with_arcs", "IN;IP0,0,4000,4000;SC-50,50,-50,50;SP1;PU0,0;CI25;PU25,0;PD;AA0,0,-90;",
     72, 0.045},
    // Arcs with their chords given are chords in both pictures; mirrored by SC (x from 50 down
    // to -50) a true arc turns the other way.
    {"arcs_in_chords", "IN;SP1;PU1000,0;PD;AA0,0,90,5;PU2000,0;CI400,10;", 18 + 36},
    {"mirrored_arcs", "IN;IP0,0,4000,4000;SC50,-50,-50,50;SP1;PU20,0;PD;AA0,0,90;AR0,-10,-180;",
     18 + 36, 0.03},
    {"rotated", "IN;RO90;SP1;PU0,0;PD400,0,400,300;PU;PR;PU100,100;PD200,0;", 3},
    // Polygon outlines: closed where the pen was down, a pen-up side left out, two subpolygons.
    {"edge_polygon", "IN;SP1;PU100,100;PM0;PD500,100,300,400;PM2;EP;", 3},
    {"edge_polygon_pen_up_side_and_subpolygons",
     "IN;SP1;PU0,0;PM0;PD400,0,400,400;PU0,400;PD0,0;PM1;PU100,100;PD300,100,300,300;PM2;EP;", 6},
    {"edge_polygon_with_a_circle", "IN;SP1;PU400,400;PM0;CI200;PM2;EP;", 72},
    // Wedge outlines: 18 chords and the two radii.
    {"wedge_outline", "IN;SP1;PU0,0;EW400,0,90;", 20},
    {"wedge_outline_turned", "IN;SP1;PU1000,1000;EW400,45,90,10;", 11},
    // Hatches 1 mm apart, across an upright square off the line grid; cross-hatch; vertical;
    // a self-crossing star hatched by the even-odd rule. Each shape is outlined too, so that
    // both pictures are placed by the shape.
    {"hatch", "IN;SP1;FT3,40,0;PU20,20;RA420,420;EA420,420;", 14},
    {"cross_hatch", "IN;SP1;FT4,40,0;PU20,20;RA420,420;EA420,420;", 24},
    {"vertical_hatch", "IN;SP1;FT3,40,90;PU20,20;RA420,420;EA420,420;", 14},
    // (Its points lie well between the lines: near a point the lines' ends are ill-defined.)
    {"hatched_star",
     "IN;SP1;FT3,40,0;PU200,10;PM0;PD317,372,8,148,392,148,83,372;PM2;FP;EP;", 17, 0.03},
};

class HpglHp2xxPlots : public HpglHp2xxOracle, public ::testing::WithParamInterface<PLOT_CASE> {};

TEST_P(HpglHp2xxPlots, StrokesLieOnHp2xxs) {
    compare(GetParam().plot, GetParam().least_strokes, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Plots, HpglHp2xxPlots, ::testing::ValuesIn(k_plots),
                         [](const auto& info) { return std::string(info.param.name); });

struct FILL_CASE {
    const char* name;
    const char* plot;
    double area; // square millimetres
};

// A quarter of a 10 mm circle in 18 chords of 5 degrees, an eighth in 9.
const double k_quarter = 0.5 * 100 * 18 * std::sin(5 * M_PI / 180);

const FILL_CASE k_fills[] = {
    {"square", "IN;SP1;PU0,0;PM0;PD400,0,400,400,0,400;PM2;FP;", 100},
    {"triangle", "IN;SP1;PU0,0;PM0;PD400,0,200,400;PM2;FP;", 50},
    {"concave", "IN;SP1;PU0,0;PM0;PD400,0,400,400,300,400,300,100,100,100,100,400,0,400;PM2;FP;",
     62.5},
    // A five-pointed star drawn in one stroke: the even-odd rule leaves its middle open, so the
    // area is the five points' (the path's signed area less twice the middle pentagon's).
    {"self_crossing_star", "IN;SP1;PU200,0;PM0;PD317,362,8,138,392,138,83,362;PM2;FP;",
     36.97125 - 2 * 8.727115},
    {"circle", "IN;SP1;PU200,200;PM0;CI100;PM2;FP;", 0.5 * 6.25 * 72 * std::sin(5 * M_PI / 180)},
    {"two_polygons", "IN;SP1;PU0,0;PM0;PD400,0,400,400,0,400;PM2;FP;PU1000,0;PM0;"
                     "PD1400,0,1400,400;PM2;FP;", 150},
    {"rectangle", "IN;SP1;PU0,0;RA400,200;", 50},
    {"relative_rectangle", "IN;SP1;PU100,100;RR400,200;", 50},
    {"rotated_rectangle", "IN;RO90;SP1;PU0,0;RA400,200;", 50},
    // Anisotropic scaling: 2 mm by 1.5 mm per user unit.
    {"scaled_rectangle", "IN;IP0,0,8000,6000;SC0,100,0,100;SP1;PU10,10;RA60,40;", 100 * 45},
    {"wedge", "IN;SP1;PU0,0;WG400,0,90;", k_quarter},
    {"eighth_wedge", "IN;SP1;PU0,0;WG400,0,45;", k_quarter / 2},
    {"turned_wedge", "IN;SP1;PU0,0;WG400,45,45;", k_quarter / 2},
    {"wedge_round_the_back", "IN;SP1;PU1000,1000;WG400,180,90;", k_quarter},
};

class HpglHp2xxFills : public HpglHp2xxOracle, public ::testing::WithParamInterface<FILL_CASE> {};

TEST_P(HpglHp2xxFills, AreasAgreeWithHp2xxsScanLines) {
    compare_fill(GetParam().plot, GetParam().area);
}

INSTANTIATE_TEST_SUITE_P(Fills, HpglHp2xxFills, ::testing::ValuesIn(k_fills),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HpglHp2xxOracle, PolylineEncodedCoordinates) {
    // PE with 8-bit numbers: a pen-up move to (0, 0), then relative draws (+400, 0) and
    // (0, +400): 400 is 800 with the sign bit, digits 32 (63 + 32) and 12 (191 + 12).
    std::string plot = "IN;SP1;PE<";
    for (const int c : {191, 191, 95, 203, 191, 191, 95, 203})
        plot += char(c);
    plot += ";PU;";
    compare(plot, 2);
}

TEST_F(HpglHp2xxOracle, ARealBoardLayerWrittenAsAPlot) {
    // arduino-uno's top copper: its traces as PU/PD strokes and its round pads as CI circles in
    // plotter units (0.025 mm), written here from the imported layer.
    init_gerber_options(g_import_options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    const std::string board = QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno/arduino-uno.cmp";
    ASSERT_TRUE(import_gerber_file(board.c_str(), 1)) << g_last_error_text.str();
    const double pu = db_units_per(k_unit_mm) * 0.025;
    const auto p = [&](int32_t v) { return std::to_string(std::lround(v / pu)); };
    std::string plot = "IN;SP1;PA;\n";
    int traces = 0, circles = 0;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_TRACE) {
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        if (std::lround(e.p1.x / pu) == std::lround(e.p2.x / pu) &&
                            std::lround(e.p1.y / pu) == std::lround(e.p2.y / pu))
                            continue;
                        plot += "PU" + p(e.p1.x) + "," + p(e.p1.y) + ";PD" + p(e.p2.x) + "," +
                                p(e.p2.y) + ";\n";
                        ++traces;
                    } else if (r->kind == KIND_PAD && circles < 200) {
                        const lPOINT& at = static_cast<PAD_ITEM*>(i)->pos;
                        plot += "PU" + p(at.x) + "," + p(at.y) + ";CI40;\n";
                        ++circles;
                    }
                }
    plot += "PU;\n";
    ASSERT_GT(traces, 100);
    ASSERT_GT(circles, 20);
    compare(plot, size_t(traces));
}

} // namespace
