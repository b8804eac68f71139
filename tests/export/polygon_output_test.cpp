// Polygons in the Gerber writers: filled with strokes of a round fill aperture, or cut into
// hole-free strips (RS-274-D, scratch sub-layers, the strips option, one file of layers with
// step-and-repeat or mixed polarity). gerbv's picture of each must match the one of plain regions.

#include "database/MACRO_BUILDER.h"
#include "dpf_reading.h"
#include "export/COORD_WRITER.h"
#include "export/export_settings.h"
#include "export/gerber_layer_writer.h"
#include "export/mda_output.h"
#include "gerbv_render.h"
#include "mda_as_gerber.h"
#include "polyops/offset_ring_untangling.h"
#include "support/boolean_engine_guard.h"
#include "support/export_gerber_env.h"
#include "support/program_output.h"

#include "support/checkout_paths.h"
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace {
constexpr int k_dpi = 1000;
constexpr double k_w = 3.0, k_h = 2.0;

// The regions of a file: each G36 .. G37 block's straight contour in output integers.
std::vector<std::vector<std::pair<long, long>>> regions_of(const std::string& text) {
    std::vector<std::vector<std::pair<long, long>>> out;
    size_t at = 0;
    while ((at = text.find("G36*", at)) != std::string::npos) {
        const size_t end = text.find("G37*", at);
        if (end == std::string::npos)
            break;
        std::vector<std::pair<long, long>> ring;
        long x = 0, y = 0;
        const std::string block = text.substr(at, end - at);
        static const std::regex coord(R"((?:X(-?\d+))?(?:Y(-?\d+))?D0?([12])\*)");
        for (std::sregex_iterator i(block.begin(), block.end(), coord), e; i != e; ++i) {
            if ((*i)[1].matched)
                x = std::stol((*i)[1]);
            if ((*i)[2].matched)
                y = std::stol((*i)[2]);
            if ((*i)[3] == "2" && !ring.empty())
                ring.push_back({LONG_MIN, LONG_MIN}); // a second contour in one region
            ring.push_back({x, y});
        }
        out.push_back(ring);
        at = end;
    }
    return out;
}

double shoelace(const std::vector<std::pair<long, long>>& ring) {
    double a = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const auto& p = ring[k];
        const auto& q = ring[(k + 1) % ring.size()];
        a += double(p.first) * double(q.second) - double(q.first) * double(p.second);
    }
    return std::fabs(a) / 2;
}
} // namespace

class PolygonOutputTest : public GerberExportEnv {
protected:
    EngineGuard engine_;
    lRECT box(double x1, double y1, double x2, double y2) const {
        return lRECT(at(x1, y1).x, at(x1, y1).y, at(x2, y2).x, at(x2, y2).y);
    }
    // A frame with two holes, an island in one hole and a plain square, on layer 1.
    void build_polygons(int sublayer = 1) {
        add_polygon(1, sublayer, box(0.2, 0.2, 1.4, 1.4),
                    {box(0.4, 0.4, 0.8, 0.8), box(0.9, 0.5, 1.2, 1.2)});
        add_polygon(1, sublayer, box(0.5, 0.5, 0.7, 0.7));
        add_polygon(1, sublayer, box(1.8, 0.3, 2.6, 1.1));
    }
    // D code `number`: a macro of a 0.4 inch square frame round a 0.2 inch square hole (a
    // polygon set with a hole) and a 0.1 inch circle inside the hole, all about the flash point.
    void define_frame_macro(int number) {
        PrimListBuffer records;
        records.append_circle(1, mils(100), 0, 0);
        lPOLYGROUP group(lPOLY(lRECT(-mils(200), -mils(200), mils(200), mils(200))));
        group.add_hole(new lPOLY(lRECT(-mils(100), -mils(100), mils(100), mils(100))));
        records.append_polyset(1, group);
        define_macro(records, "Frame", number);
    }
    GERBER_EXPORT_SETTINGS settings_with(uint8_t extra_field_flags, uint32_t fill_dcode = 0) {
        GERBER_EXPORT_SETTINGS s;
        s.time_stamp_header = false;
        s.field_flags |= extra_field_flags;
        s.fill_dcode = fill_dcode;
        return s;
    }
    std::string export_text(EXPORT_KIND kind, const std::string& name,
                            const GERBER_EXPORT_SETTINGS& s) {
        GERBER_EXPORT_REQUEST req = request(kind, {layer_named(1, name.c_str())});
        req.settings = s;
        GERBER_EXPORT_RESULT r = export_layers(req);
        EXPECT_TRUE(r.ok) << name << ": " << g_last_error_text.GetString();
        return r.ok ? folder.read(name) : std::string();
    }
    RENDERED_IMAGE render(const std::string& name) {
        return render_with_gerbv(folder.file(name), folder.file(name + ".png"), k_dpi, k_w, k_h);
    }
    // The rules of the Gerber comparisons: dark counts within 0.5 %, no differing blob wider
    // than 2 pixels.
    static void expect_alike(const RENDERED_IMAGE& ours, const RENDERED_IMAGE& reference,
                             const std::string& what) {
        ASSERT_FALSE(ours.dark.empty()) << what;
        ASSERT_FALSE(reference.dark.empty()) << what;
        const int w = reference.width;
        const DARK_COMPARISON c =
            compare_dark([&](int x, int y) { return bool(ours.dark[size_t(y) * w + x]); },
                         [&](int x, int y) { return bool(reference.dark[size_t(y) * w + x]); }, w,
                         reference.height);
        EXPECT_NEAR(double(c.ours), double(c.theirs), 0.005 * double(c.theirs)) << what;
        EXPECT_EQ(c.wide, 0) << what;
    }
};

TEST_F(PolygonOutputTest, FillRowStepIsNineTenthsOfTheApertureInOutputUnits) {
    g_coord_writer.setup_gerber({COORD_LEADING_OMITTED | COORD_ABSOLUTE, 2, 4});
    EXPECT_EQ(fill_row_step(mils(10)), 90);
    EXPECT_EQ(fill_row_step(mils(0.01)), 1); // 0.09 output units: at least 1
    EXPECT_EQ(fill_row_step(mils(5)), 45);
}

// The Part's case: D10 of 0.010 inch in a 2.4 format fills a 0.1 inch square with its contour
// half the aperture inside the outline, then rows 90 units apart.
TEST_F(PolygonOutputTest, FillWithTracesStrokesTheContourThenTheRows) {
    define(10, k_shape_circle, 0.010);
    add_polygon(1, 1, box(0, 0, 0.1, 0.1));
    const std::string text = export_text(EXPORT_RS274X, "fill.gbr", settings_with(0, 10));
    const size_t body = text.find("D10*\r\n");
    ASSERT_NE(body, std::string::npos) << text;
    EXPECT_EQ(text.find("G36"), std::string::npos);
    // The contour 0.005 inch inside the outline, then rows 90 units apart from its bottom:
    // the first row starts where the contour ended, so its move is left out.
    std::string expected = "D10*\r\nX50Y50D02*\r\nX950D01*\r\nY950D01*\r\nX50D01*\r\nY50D01*\r\n"
                           "X950D01*\r\n";
    for (int y = 140; y <= 860; y += 90)
        expected += "X50Y" + std::to_string(y) + "D02*\r\nX950D01*\r\n";
    expected += "X0Y0D02*\r\nM02*\r\n";
    EXPECT_EQ(text.substr(body), expected);
}

// The stroked contour keeps the shrink's arcs that bulge from their chords, and draws those
// that stray less than half an output unit from them as their chords: a pour with a square
// concave corner (its arc of the aperture's radius, a quarter turn) and a bend of about twelve
// degrees along a diagonal side (its arc about 10 units long, 0.27 from its chord).
TEST_F(PolygonOutputTest, FillContourDrawsArcsFlatterThanHalfAUnitAsChords) {
    define(10, k_shape_circle, 0.010);
    const double bend = 0.0105;
    const std::vector<lPOINT> ring{at(0, 0),     at(0.4, 0),   at(0.4, 0.2),
                                   at(0.2, 0.2), at(0.2, 0.4), at(0.1 - bend, 0.5 - bend),
                                   at(0, 0.6)};
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    add_polygon_item(new lPOLYGROUP(lPOLY(ring.data(), int(ring.size()))));
    const std::string text = export_text(EXPORT_RS274X, "fill.gbr", settings_with(0, 10));
    static const std::regex arc(R"(G0[23]X-?\d+Y-?\d+I(-?\d+)J(-?\d+)D01\*)");
    std::vector<double> radii;
    for (std::sregex_iterator i(text.begin(), text.end(), arc), e; i != e; ++i)
        radii.push_back(std::hypot(std::stod((*i)[1]), std::stod((*i)[2])));
    ASSERT_EQ(radii.size(), 1u) << text;
    EXPECT_NEAR(radii.front(), 50, 1) << text; // the square corner's, 0.005 inch
}

// The pours of the largest board of the shared test data (hellboard's back copper: 2,176
// regions of straight edges, 2.4 inch format, read in place), filled with a 5 mil aperture:
// pours shrunk directly and offset rings that skip the Boolean clean-up draw what the cleaned
// rings draw (gerbv's pictures of the two files alike within a pixel along the edges).
TEST_F(PolygonOutputTest, FilledPoursDrawTheSameWithoutTheOffsetCleanUp) {
    std::ifstream in(std::string(QUILLON_TESTDATA_DIR) +
                     "/gerbv/example/hellboard/hellboard.back.gbr");
    ASSERT_TRUE(in);
    static const std::regex coord(R"((?:X(-?\d+))?(?:Y(-?\d+))?D0?([12])\*)");
    std::vector<lPOINT> ring;
    long x = 0, y = 0;
    int regions = 0;
    bool region = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("G36") != std::string::npos) {
            region = true;
            ring.clear();
        }
        if (region)
            for (std::sregex_iterator i(line.begin(), line.end(), coord), e; i != e; ++i) {
                if ((*i)[1].matched)
                    x = std::stol((*i)[1]);
                if ((*i)[2].matched)
                    y = std::stol((*i)[2]);
                const lPOINT p = at(x / 10000.0, y / 10000.0);
                if (ring.empty() || !(ring.back() == p))
                    ring.push_back(p);
            }
        if (line.find("G37") != std::string::npos) {
            region = false;
            while (ring.size() > 1 && ring.front() == ring.back())
                ring.pop_back();
            if (ring.size() < 3)
                continue;
            EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
            lPOLY poly(ring.data(), int(ring.size()));
            poly.orient(false);
            add_polygon_item(new lPOLYGROUP(poly));
            ++regions;
        }
    }
    ASSERT_GT(regions, 2000);
    define(10, k_shape_circle, 0.005);
    g_offset_rings_always_cleaned = true;
    export_text(EXPORT_RS274X, "cleaned.gbr", settings_with(0, 10));
    g_offset_rings_always_cleaned = false;
    g_offset_rings_shrunk_directly = 0;
    export_text(EXPORT_RS274X, "untangled.gbr", settings_with(0, 10));
    // Most pours are shrunk directly (the rest have necks narrower than the aperture).
    EXPECT_GT(g_offset_rings_shrunk_directly, size_t(regions) / 2);
    const RENDERED_IMAGE cleaned =
        render_with_gerbv(folder.file("cleaned.gbr"), folder.file("cleaned.png"), 400, 4.0, 4.0);
    const RENDERED_IMAGE untangled = render_with_gerbv(folder.file("untangled.gbr"),
                                                       folder.file("untangled.png"), 400, 4.0, 4.0);
    ASSERT_FALSE(cleaned.dark.empty());
    const int w = cleaned.width;
    const DARK_COMPARISON c = compare_dark(
        [&](int px, int py) { return bool(untangled.dark[size_t(py) * w + px]); },
        [&](int px, int py) { return bool(cleaned.dark[size_t(py) * w + px]); }, w, cleaned.height);
    EXPECT_NEAR(double(c.ours), double(c.theirs), 1e-4 * double(c.theirs));
    EXPECT_EQ(c.wide, 0);
}

TEST_F(PolygonOutputTest, AMissingOrNonRoundFillApertureStopsTheLayer) {
    add_polygon(1, 1, box(0, 0, 0.1, 0.1));
    define(11, k_shape_square, 0.010);
    for (uint32_t dcode : {12u, 11u}) {
        GERBER_EXPORT_REQUEST req = request(EXPORT_RS274X, {layer_named(1, "bad.gbr")});
        req.settings = settings_with(0, dcode);
        EXPECT_FALSE(export_layers(req).ok) << dcode;
        EXPECT_NE(std::string(g_last_error_text.GetString()).find("Cannot fill polygons with D"),
                  std::string::npos)
            << g_last_error_text.GetString();
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "bad.gbr"));
    }
}

TEST_F(PolygonOutputTest, FilledPolygonsRenderLikeRegions) {
    build_polygons();
    define(10, k_shape_circle, 0.004); // 2 pixels of radius: corners stay within the rule
    export_text(EXPORT_RS274X, "regions.gbr", settings_with(0));
    export_text(EXPORT_RS274X, "filled.gbr", settings_with(0, 10));
    expect_alike(render("filled.gbr"), render("regions.gbr"), "fill with traces");
}

TEST_F(PolygonOutputTest, StripsRenderLikeRegionsInEveryDialect) {
    build_polygons();
    export_text(EXPORT_RS274X, "regions.gbr", settings_with(0));
    const RENDERED_IMAGE reference = render("regions.gbr");
    const std::string x = export_text(EXPORT_RS274X, "strips_x.gbr", settings_with(FIELD_STRIPS));
    EXPECT_EQ(x.find("%LPC*%"), std::string::npos) << x;
    expect_alike(render("strips_x.gbr"), reference, "RS-274X strips");
    // RS-274-D has no polarity: polygons with holes are written as strips, never refused.
    // RS-274-D has no format in the file: gerbv reads it with the format given in front.
    const std::string d = export_text(EXPORT_BASIC_GERBER, "strips_d.gbr", settings_with(0));
    EXPECT_EQ(d.find("%"), std::string::npos) << d;
    EXPECT_GE(count_of(d, "G36*"), 4) << d;
    folder.write("strips_d_read.gbr", "%FSLAX24Y24*%\r\n%MOIN*%\r\n" + d);
    expect_alike(render("strips_d_read.gbr"), reference, "RS-274-D strips");
}

// The second case, 160 inches square written in millimetres with six decimals, spans nearly
// the whole range of the output integers: a strip's sides are some 4e9 units long, so products
// of two of them need more than 64 bits wherever the writer looks at a corner's turn.
TEST_F(PolygonOutputTest, StripAreasSumToThePolygonsAndHaveNoHoles) {
    struct CASE {
        const char* name;
        bool metric;
        uint8_t integer_digits, decimal_digits;
        double x1, y1, x2, y2; // the outline (inches)
        std::vector<std::array<double, 4>> holes;
        double expected; // the area in output units
    };
    const CASE cases[] = {
        {"frame in inches 2.4", false, 2, 4, 0.2, 0.2, 1.4, 1.4, {{0.4, 0.4, 0.8, 0.8}, {0.9, 0.5, 1.2, 1.2}},
         (1.2 * 1.2 - 0.4 * 0.4 - 0.3 * 0.7) * 1e8},
        {"the output range in millimetres 4.6", true, 4, 6, -80, -80, 80, 80, {{-5, 75, 5, 78}},
         (160.0 * 160.0 - 10.0 * 3.0) * 25.4 * 25.4 * 1e12},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ELEMENT_TABLES[0].layers[1].clear();
        std::vector<lRECT> holes;
        for (const auto& h : c.holes)
            holes.push_back(box(h[0], h[1], h[2], h[3]));
        add_polygon(1, 1, box(c.x1, c.y1, c.x2, c.y2), holes);
        GERBER_EXPORT_SETTINGS s = settings_with(FIELD_STRIPS);
        if (c.metric)
            s.coord.flags |= COORD_METRIC;
        s.coord.integer_digits = c.integer_digits;
        s.coord.decimal_digits = c.decimal_digits;
        const std::string x = export_text(EXPORT_RS274X, "strips.gbr", s);
        const auto regions = regions_of(x);
        ASSERT_GE(regions.size(), 2u) << x;
        double sum = 0;
        for (const auto& ring : regions) {
            for (const auto& p : ring)
                ASSERT_NE(p.first, LONG_MIN) << "a strip with a second contour\n" << x;
            sum += shoelace(ring);
        }
        EXPECT_NEAR(sum, c.expected, 1e-6 * c.expected) << x;
    }
}

// A hole of a clear polygon written dark would add copper that was never there.
TEST_F(PolygonOutputTest, HolesInAScratchSubLayerShowWhatLiesBelow) {
    add_polygon(1, 1, box(0.1, 0.1, 1.5, 1.5));
    add_polygon(1, 1, box(1.7, 0.1, 2.9, 1.5));
    add_polygon(1, 2, box(0.3, 0.3, 1.3, 1.3), {box(0.5, 0.5, 1.1, 1.1)});
    add_polygon(1, 2, box(1.9, 0.3, 2.7, 1.3), {box(2.1, 0.5, 2.5, 1.1)});
    const std::string x = export_text(EXPORT_RS274X, "scratch.gbr", settings_with(0));
    const RENDERED_IMAGE image = render("scratch.gbr");
    ASSERT_FALSE(image.dark.empty());
    const double area = 1.4 * 1.4 - (1.0 - 0.36) + 1.2 * 1.4 - (0.8 - 0.24);
    EXPECT_NEAR(double(image.dark_count()), area * k_dpi * k_dpi, 0.005 * area * k_dpi * k_dpi)
        << x;
}

// One file of several layers: step-and-repeat blocks and mixed paint and scratch sub-layers
// cannot carry holes as the opposite polarity, so the run writes strips.
TEST_F(PolygonOutputTest, OneFileWithStepAndRepeatSwitchesToStrips) {
    add_polygon(1, 1, box(0.2, 0.2, 1.4, 1.4), {box(0.4, 0.4, 0.8, 0.8)});
    int d10 = define(10, k_shape_circle, 0.1);
    SUBLAYER* s = ELEMENT_TABLES[0].layers[2].get_sublayer(1);
    SR_BLOCK* block = sr_block(s, 2, 1, at(0.3, 0).x, 0);
    pad_in(block, d10, at(2, 1).x, at(2, 1).y);
    ELEMENT_TABLES[0].raise_highest(2);
    GERBER_EXPORT_REQUEST req =
        request(EXPORT_RS274X, {layer_named(1, "a.gbr"), layer_named(2, "b.gbr")});
    req.name = "all.gbr";
    req.settings = settings_with(0);
    ASSERT_TRUE(export_layers(req).ok) << g_last_error_text.GetString();
    const std::string text = folder.read("all.gbr");
    EXPECT_EQ(text.find("%LPC*%"), std::string::npos) << text;
    EXPECT_GE(count_of(text, "G36*"), 2) << text;
    // The strips draw like the layers written apart (the polygon as a region with a clear hole,
    // the step-and-repeat pads on their own), their pictures laid over each other.
    for (const char* name : {"a.gbr", "b.gbr"}) {
        GERBER_EXPORT_REQUEST one =
            request(EXPORT_RS274X, {layer_named(name[0] == 'a' ? 1 : 2, name)});
        one.settings = settings_with(0);
        ASSERT_TRUE(export_layers(one).ok) << name << ": " << g_last_error_text.GetString();
    }
    EXPECT_NE(folder.read("a.gbr").find("%LPC*%"), std::string::npos) << "a hole written clear";
    RENDERED_IMAGE apart = render("a.gbr");
    const RENDERED_IMAGE pads = render("b.gbr");
    ASSERT_EQ(apart.dark.size(), pads.dark.size());
    for (size_t k = 0; k < apart.dark.size(); ++k)
        apart.dark[k] = apart.dark[k] || pads.dark[k];
    expect_alike(render("all.gbr"), apart, "strips of one file with step-and-repeat");
}

// Macro outlines of a polygon set with a hole: the hole is cut into the outline, so no clear
// primitive erases the dark primitive drawn inside the hole before it.
TEST_F(PolygonOutputTest, MacroPolygonSetHolesAreCutIntoTheOutline) {
    define_frame_macro(20);
    add_pad(1, 1, dcode_slot_of(20), at(1, 1));
    const std::string x = export_text(EXPORT_RS274X, "macro.gbr", settings_with(0));
    EXPECT_EQ(x.find("\r\n4,0,"), std::string::npos) << x; // no clear outline
    EXPECT_GE(count_of(x, "\r\n4,1,"), 2) << x;
    // shapely: each outline primitive a simple polygon, no two overlapping, together the frame
    // without its hole.
    std::string rings;
    for (size_t at = x.find("\r\n4,1,"); at != std::string::npos; at = x.find("\r\n4,1,", at + 1)) {
        std::string body = x.substr(at + 6, x.find('*', at) - at - 6);
        std::vector<double> v;
        for (char& c : body)
            if (c == ',' || c == '\r' || c == '\n')
                c = ' ';
        std::istringstream in(body);
        for (double d; in >> d;)
            v.push_back(d);
        ASSERT_GE(v.size(), 8u) << body; // count, the points, the rotation
        const size_t n = size_t(v[0]) + 1;
        ASSERT_EQ(v.size(), 2 * n + 2) << body;
        for (size_t k = 0; k < n; ++k)
            rings += " " + std::to_string(v[1 + 2 * k]) + " " + std::to_string(v[2 + 2 * k]);
        rings += "\n";
    }
    folder.write("outlines.txt", rings);
    const std::string out =
        program_output(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                       "/tests/export/simple_polygons.py '" + folder.file("outlines.txt") + "'");
    ASSERT_FALSE(out.empty()) << "the shapely check printed nothing";
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(int(j["invalid"]), 0) << out << x;
    EXPECT_NEAR(double(j["union"]), double(j["sum"]), 1e-9) << out;
    EXPECT_NEAR(double(j["sum"]), 0.16 - 0.04, (0.16 - 0.04) * 1e-3) << out << x;
    // The picture: the 0.4 inch frame without its 0.2 inch hole, plus the 0.1 inch circle.
    const RENDERED_IMAGE image = render("macro.gbr");
    ASSERT_FALSE(image.dark.empty());
    const double area = 0.16 - 0.04 + M_PI * 0.05 * 0.05;
    EXPECT_NEAR(double(image.dark_count()), area * k_dpi * k_dpi, 0.01 * area * k_dpi * k_dpi);

    // MDA: the same aperture as polygon subfigures without holes.
    const std::string entry = mda_aperture_entry(20, *find_dcode_aperture(20), true, false);
    EXPECT_EQ(entry.find("-POL"), std::string::npos) << entry;
    EXPECT_GE(count_of(entry, "POL,"), 2) << entry;
    // Each subfigure a simple polygon (shapely), no two overlapping.
    std::string mda_rings;
    static const std::regex vertex(R"((POL|STR),X(-?\d+),Y(-?\d+))");
    for (std::sregex_iterator i(entry.begin(), entry.end(), vertex), e; i != e; ++i) {
        if ((*i)[1] == "POL" && !mda_rings.empty())
            mda_rings += "\n";
        mda_rings += " " + (*i)[2].str() + " " + (*i)[3].str();
    }
    EXPECT_EQ(entry.find("CUR"), std::string::npos) << "straight edges only here";
    folder.write("subfigures.txt", mda_rings + "\n");
    const std::string mda =
        program_output(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                       "/tests/export/simple_polygons.py '" + folder.file("subfigures.txt") + "'");
    ASSERT_FALSE(mda.empty()) << "the shapely check printed nothing";
    const nlohmann::json m = nlohmann::json::parse(mda);
    EXPECT_EQ(int(m["rings"]), count_of(entry, "POL,")) << mda << entry;
    EXPECT_EQ(int(m["invalid"]), 0) << mda << entry;
    // In mils: the 400 mil frame without its 200 mil hole.
    EXPECT_NEAR(double(m["sum"]), 160000.0 - 40000.0, (160000.0 - 40000.0) * 1e-3) << mda << entry;
    EXPECT_NEAR(double(m["union"]), double(m["sum"]), 1e-9 * double(m["sum"])) << mda;
    // The MDA file (through the test's own MDA-to-RS-274X translator) draws like the RS-274X
    // export: the subfigures cover the frame, the hole stays open.
    GERBER_EXPORT_REQUEST req = request(EXPORT_MDA, {layer_named(1, "macro.mda")});
    req.settings = settings_with(0);
    ASSERT_TRUE(export_layers(req).ok) << g_last_error_text.GetString();
    std::string why;
    const std::string translated = mda_as_gerber(folder.read("macro.mda"), why);
    ASSERT_FALSE(translated.empty()) << why;
    folder.write("macro_mda.gbr", translated);
    expect_alike(render("macro_mda.gbr"), image, "MDA polygon subfigures");
}

// The same macro in a Barco DPF file: a COMPLEX definition whose contours are the frame cut open
// at its hole and the circle, each a simple polygon (shapely), none overlapping, together the
// aperture's area; the file drawn by the test-only DPF reader matches gerbv's picture of the
// RS-274X export (the reader fills every COMPLEX contour as an outline of its own, so a hole
// written as a contour would come out dark).
TEST_F(PolygonOutputTest, DpfComplexContoursOfAMacroWithAHoleAreCutOpen) {
    define_frame_macro(20);
    add_pad(1, 1, dcode_slot_of(20), at(1, 1));
    const int8_t saved_units = g_app_settings.get(settings_field::dpf_units);
    const uint8_t saved_flags = g_app_settings.get(settings_field::dpf_flags);
    g_app_settings.set(settings_field::dpf_units, int8_t(0)); // inch
    g_app_settings.set(settings_field::dpf_flags, uint8_t(0));
    const bool written = export_layers(request(EXPORT_DPF, {layer_named(1, "macro.dpf")})).ok;
    g_app_settings.set(settings_field::dpf_units, saved_units);
    g_app_settings.set(settings_field::dpf_flags, saved_flags);
    ASSERT_TRUE(written) << g_last_error_text.GetString();
    const std::string text = folder.read("macro.dpf");
    const size_t from = text.find("=COMPLEX,(");
    ASSERT_NE(from, std::string::npos) << text;
    const size_t to = text.find("\r\n)", from);
    ASSERT_NE(to, std::string::npos) << text;
    const std::string definition = text.substr(from + 1, to + 3 - from - 1);
    int contours = 0;
    std::string rings;
    const double expected = 0.16 - 0.04 + M_PI * 0.05 * 0.05;
    EXPECT_NEAR(complex_area(definition, &contours, &rings), expected, expected * 1e-3)
        << definition;
    EXPECT_GE(contours, 3) << "the frame in two pieces at least, and the circle: " << definition;
    expect_simple_contours(rings, contours, expected, folder.file("complex.txt"), definition);

    export_text(EXPORT_RS274X, "macro.gbr", settings_with(0));
    const RENDERED_IMAGE image = render("macro.gbr");
    ASSERT_FALSE(image.dark.empty());
    const INTERPRETED_DPF read = compare_interpreted_dpf(
        folder.file("macro.dpf"), folder.file("macro.dpf.png"), k_dpi, 0, 0, k_w, k_h, image);
    ASSERT_TRUE(read.ok) << read.why;
    // The reader darkens a pixel whose centre is covered, gerbv by rules of its own: beyond
    // 0.5 %, a quarter of a pixel per edge pixel of gerbv's picture.
    EXPECT_LE(std::abs(read.c.ours - read.c.theirs), read.c.theirs * 0.005 + read.edge / 4 + 2)
        << "dark pixels: DPF read " << read.c.ours << ", RS-274X " << read.c.theirs;
    EXPECT_EQ(read.c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
}

// An MDA polygon arc's sweep is written exactly (thousandths of an arc second), so that the arc
// still ends on its end point.
TEST_F(PolygonOutputTest, MdaPolygonArcsKeepTheirExactSweep) {
    PrimListBuffer records;
    // A sector of 30.5 degrees: whole degrees would end the arc beside its end point.
    const int32_t r = mils(100);
    const double a1 = 30.5 * M_PI / 180;
    const lPOINT end(int32_t(std::lround(r * std::cos(a1))),
                     int32_t(std::lround(r * std::sin(a1))));
    // (0, 0), then a counter-clockwise arc about (0, 0) from (r, 0) to `end`, then back.
    const int32_t words[] = {0, 0, int32_t(ARC_MARKER), 0, 0, r, 3, r, 0, end.x, end.y};
    lPOLY sector;
    sector.set_coords(words, 11, 3);
    lPOLYGROUP group(sector);
    // A circle beside it gives the aperture its size (a polygon set alone gives none).
    records.append_circle(1, mils(10), 0, 0);
    records.append_polyset(1, group);
    define_macro(records, "Sector", 21);
    const std::string entry = mda_aperture_entry(21, *find_dcode_aperture(21), true, false);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(entry, m, std::regex(R"(CUR,(-?\d+))"))) << entry;
    const double exact = std::atan2(double(end.y), double(end.x)) * 180 / M_PI * 3600000;
    EXPECT_NEAR(std::fabs(std::stod(m[1])), exact, 1.0) << entry;
}
