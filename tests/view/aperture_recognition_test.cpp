// Custom apertures that are standard shapes: the direct conversion of primitive-only macros, the
// recognition from outlines (a table of built macros), KiCad's RoundRect macros read through the
// Gerber import (shape Q with KiCad's size and radius), and gerbv's am-test and amacro-ref
// macros, where every recognised shape's outline must lie within the tolerance of the macro's
// outline as shapely measures it (symmetric difference against tolerance times perimeter; the
// script is shape_difference_oracle.py beside this file).
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/db_lengths.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/custom_shape_file.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/polygon_offset.h"
#include "polysets/aperture_outlines.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "view/aperture_recognition.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string k_gerbv = QUILLON_TESTDATA_DIR "/gerbv/example";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/view/shape_difference_oracle.py";
const std::string k_roundrect =
    std::string(QUILLON_SOURCE_DIR) + "/tests/view/data/kicad_roundrect.gbr";

// A custom aperture of the records the builder function appends.
template <class F> APERTURE custom(F&& build) {
    // The records are gathered first and handed to the macro builder as one list once `build` has
    // run.
    PrimListBuffer b;
    build(b);
    MACRO_BUILDER m("test");
    m.add_list(b.header());
    APERTURE a;
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(m.assign_to(a));
    return a;
}

// KiCad's RoundRect: the body polygon through the four corner centres, a circle of 2r on each
// corner and a stroke of width 2r along each side; corners turned by `degrees`.
APERTURE kicad_roundrect(int32_t w, int32_t h, int32_t r, double degrees) {
    const double a = degrees * M_PI / 180.0;
    // Half the distance between corner centres. For w = 140000 and r = 24000 it is 46000, and the
    // strokes add r on both sides, which gives 140000 again.
    const double hx = w / 2.0 - r, hy = h / 2.0 - r;
    std::vector<lPOINT> c;
    // The corners go round in order, so neighbours in `c` share a side. Both the body polygon and
    // the strokes below depend on that.
    for (auto [sx, sy] : {std::pair{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}) {
        const double x = sx * hx, y = sy * hy;
        // Each turned corner is rounded to whole database units, so a turned macro is only nearly
        // an exact rounded rectangle.
        c.push_back(lPOINT(int32_t(std::lround(x * std::cos(a) - y * std::sin(a))),
                           int32_t(std::lround(x * std::sin(a) + y * std::cos(a)))));
    }
    return custom([&](PrimListBuffer& b) {
        b.append_outline(1, {c[0], c[1], c[2], c[3]});
        for (const lPOINT& p : c)
            b.append_circle(1, 2 * r, p.x, p.y);
        // The modulo closes the ring: the last stroke runs from corner 3 back to corner 0.
        for (int k = 0; k < 4; ++k)
            b.append_line(1, k_prim_line_square, 2 * r, c[k].x, c[k].y, c[(k + 1) % 4].x,
                          c[(k + 1) % 4].y);
    });
}

class ApertureRecognitionTest : public SelectionApertureEnv {
protected:
    EngineGuard engine_;
};

// One row of the table: how to build a macro and what it should be recognised as. For a row that
// stays custom, the sizes and the rotation are not looked at.
struct RECOGNITION_CASE {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    APERTURE (*build)();
    int shape; // expected shape; k_shape_custom: stays custom
    // These are compared with the aperture's x, y and data. For a circle, y is the diameter of its
    // hole; r is checked for rounded rectangles only.
    int32_t x, y, r;
    // In degrees, from 0 up to but not including 180.
    double rotation;
};

// The tests' usual tolerance of 10 is thus a hundredth of a unit, far below the features of most
// shapes in the table.
const int32_t U = 1000; // one test length unit in database units

const RECOGNITION_CASE k_cases[] = {
    // Direct conversions of primitive-only macros.
    {"DarkCircle", [] { return custom([](PrimListBuffer& b) { b.append_circle(1, 40 * U, 0, 0); }); },
     k_shape_circle, 40 * U, 0, 0, 0},
    {"CircleWithConcentricHole",
     [] {
         // The first argument of a record is its exposure: 1 draws, 0 clears. Order matters, as
         // the clear circle has to follow the dark one it cuts.
         return custom([](PrimListBuffer& b) {
             b.append_circle(1, 40 * U, 0, 0);
             b.append_circle(0, 20 * U, 0, 0);
         });
     },
     k_shape_circle, 40 * U, 20 * U, 0, 0},
    {"CentredRectangle",
     [] { return custom([](PrimListBuffer& b) { b.append_rect(1, 30 * U, 20 * U, 0, 0); }); },
     k_shape_rectangle, 30 * U, 20 * U, 0, 0},
    {"CentredRoundLineIsObround",
     [] {
         // The ends are 20 units apart and the round caps add 10 at each side, hence 40 by 20.
         return custom([](PrimListBuffer& b) {
             b.append_line(1, k_prim_line_round, 20 * U, -10 * U, 0, 10 * U, 0);
         });
     },
     k_shape_obround, 40 * U, 20 * U, 0, 0},
    {"OffCentreCircleStaysCustom",
     [] { return custom([](PrimListBuffer& b) { b.append_circle(1, 40 * U, 5 * U, 0); }); },
     k_shape_custom, 0, 0, 0, 0},
    // Recognised from their outlines.
    {"SquareOutline",
     [] {
         return custom([](PrimListBuffer& b) {
             b.append_outline(1, {{-10 * U, -10 * U}, {10 * U, -10 * U}, {10 * U, 10 * U},
                                  {-10 * U, 10 * U}});
         });
     },
     k_shape_square, 20 * U, 0, 0, 0},
    {"TwoOverlappingRectanglesFormingOne",
     [] {
         // The rectangles span -15 to 5 and -5 to 15 units, so their union is 30 wide. Neither
         // record alone has the expected size.
         return custom([](PrimListBuffer& b) {
             b.append_rect(1, 20 * U, 10 * U, -5 * U, 0);
             b.append_rect(1, 20 * U, 10 * U, 5 * U, 0);
         });
     },
     k_shape_rectangle, 30 * U, 10 * U, 0, 0},
    {"ObroundFromRectangleAndCircles",
     [] {
         // The circles have radius 10 and sit on the rectangle's short sides, which stretches it
         // from 20 to 40 units.
         return custom([](PrimListBuffer& b) {
             b.append_rect(1, 20 * U, 20 * U, 0, 0);
             b.append_circle(1, 20 * U, -10 * U, 0);
             b.append_circle(1, 20 * U, 10 * U, 0);
         });
     },
     k_shape_obround, 40 * U, 20 * U, 0, 0},
    {"OctagonOutline",
     [] {
         return custom([](PrimListBuffer& b) {
             std::vector<lPOINT> v;
             // The vertices come from the library's own octagon, so the expected size of 50 units
             // follows the same convention.
             add_outline_vertices(k_shape_octagon, 50 * U, v);
             b.append_outline(1, v);
         });
     },
     k_shape_octagon, 50 * U, 0, 0, 0},
    {"KiCadRoundRect",
     [] { return kicad_roundrect(140 * U, 102 * U, 24 * U, 0); }, k_shape_rounded_rect, 140 * U,
     102 * U, 24 * U, 0},
    {"KiCadRoundRectTurned30",
     [] { return kicad_roundrect(140 * U, 100 * U, 24 * U, 30); }, k_shape_rounded_rect, 140 * U,
     100 * U, 24 * U, 30},
    {"TriangleStaysCustom",
     [] {
         return custom([](PrimListBuffer& b) {
             b.append_outline(1, {{-10 * U, -10 * U}, {10 * U, -10 * U}, {0, 10 * U}});
         });
     },
     k_shape_custom, 0, 0, 0, 0},
    {"LShapeStaysCustom",
     [] {
         // The bars fill the bottom and the left of a 20 by 20 box. The box alone would suggest a
         // square, so the outline itself has to decide.
         return custom([](PrimListBuffer& b) {
             b.append_rect(1, 20 * U, 6 * U, 0, -7 * U);
             b.append_rect(1, 6 * U, 20 * U, -7 * U, 0);
         });
     },
     k_shape_custom, 0, 0, 0, 0},
    {"RectangleWithAnInnerCircleIsTheRectangle",
     [] {
         return custom([](PrimListBuffer& b) {
             b.append_rect(1, 100 * U, 60 * U, 0, 0);
             b.append_circle(1, 200, 0, 0); // nothing outside the rectangle
         });
     },
     k_shape_rectangle, 100 * U, 60 * U, 0, 0},
    {"TwoSeparateCirclesStayCustom",
     [] {
         // The circles span -25 to -15 and 15 to 25 units and never touch, so no single outline
         // covers them.
         return custom([](PrimListBuffer& b) {
             b.append_circle(1, 10 * U, -20 * U, 0);
             b.append_circle(1, 10 * U, 20 * U, 0);
         });
     },
     k_shape_custom, 0, 0, 0, 0},
};

TEST_F(ApertureRecognitionTest, CustomAperturesBecomeTheStandardShapesTheyAre) {
    for (const RECOGNITION_CASE& c : k_cases) {
        SCOPED_TRACE(c.name);
        APERTURE a = c.build();
        // Checks the starting point: if a macro were built as a standard shape, the recognition
        // would not be tested at all.
        ASSERT_EQ(a.shape, k_shape_custom);
        const bool changed = simplify_custom_aperture(a, 10, true, 1);
        // The return value must agree with the shape: true exactly when the aperture was replaced.
        EXPECT_EQ(changed, c.shape != k_shape_custom);
        EXPECT_EQ(int(a.shape), c.shape);
        if (c.shape == k_shape_custom)
            continue;
        EXPECT_NEAR(a.x, c.x, 2);
        EXPECT_NEAR(a.y, c.y, 2);
        // A rounded rectangle keeps its corner radius in `data`. The limit is wider than for the
        // sides because the recogniser rounds the radius down to a step of 4.
        if (c.shape == k_shape_rounded_rect)
            EXPECT_NEAR(int32_t(a.data), c.r, 4);
        // Half a turn leaves these shapes as they are, so angles are compared modulo 180. Adding
        // 360 first keeps fmod from a negative result: -150 becomes 210 and then 30.
        EXPECT_NEAR(std::fmod(a.rotation + 360.0, 180.0), c.rotation, 0.01);
    }
}

// The outline work is done once per outline and request: a second aperture of the same outline
// takes the first one's answer, and a request that differs in its tolerance or its flag (turned
// shapes allowed) is answered for itself.
TEST_F(ApertureRecognitionTest, AnOutlineSeenBeforeIsAnsweredAsTheFirstTimeForTheSameRequestOnly) {
    // Builds a new aperture on each call, so two calls share the outline but not the macro object.
    const auto simplified = [](const RECOGNITION_CASE& c, int32_t tol, int flag) {
        APERTURE a = c.build();
        simplify_custom_aperture(a, tol, true, flag);
        return a;
    };
    for (const RECOGNITION_CASE& c : k_cases) {
        SCOPED_TRACE(c.name);
        const APERTURE first = simplified(c, 10, 1);
        const APERTURE again = simplified(c, 10, 1);
        EXPECT_EQ(again.shape, first.shape);
        EXPECT_EQ(again.x, first.x);
        EXPECT_EQ(again.y, first.y);
        if (first.shape != k_shape_custom) // a custom one's data is its own macro
            EXPECT_EQ(again.data, first.data);
        EXPECT_EQ(again.rotation, first.rotation);
    }
    // Returns a copy of the row. ADD_FAILURE does not leave the lambda, so an unknown name still
    // needs some row to return.
    const auto find = [](const char* name) {
        for (const RECOGNITION_CASE& c : k_cases)
            if (std::string(name) == c.name)
                return c;
        ADD_FAILURE() << name;
        return k_cases[0];
    };
    // A turned rounded rectangle is one only where turned shapes are asked for.
    const RECOGNITION_CASE turned = find("KiCadRoundRectTurned30");
    // The sequence 1, 0, 1 shows that neither answer is handed out for the other flag, whichever
    // was asked for last.
    EXPECT_EQ(int(simplified(turned, 10, 1).shape), int(k_shape_rounded_rect));
    EXPECT_EQ(int(simplified(turned, 10, 0).shape), int(k_shape_custom));
    EXPECT_EQ(int(simplified(turned, 10, 1).shape), int(k_shape_rounded_rect));
    // An octagon is a circle only within a tolerance wider than its corners stand out.
    const RECOGNITION_CASE octagon = find("OctagonOutline");
    // Between the circle touching the sides and the one through the corners of an octagon 50000
    // across lie about 2000 units. That is inside 4000 but far outside 10.
    EXPECT_EQ(int(simplified(octagon, 4000, 1).shape), int(k_shape_circle));
    EXPECT_EQ(int(simplified(octagon, 10, 1).shape), int(k_shape_octagon));
    EXPECT_EQ(int(simplified(octagon, 4000, 1).shape), int(k_shape_circle));
}

TEST_F(ApertureRecognitionTest, RoundedRectangleRecogniserNeedsFourSidesAndFourCorners) {
    // A rounded rectangle: Q of its box and mean radius rounded down to a step of 4.
    APERTURE q;
    make_rounded_rectangle(q, 100 * U, 60 * U, 15 * U + 3);
    // Making the shape keeps the radius of 15003 as given; it is the recogniser that rounds it
    // down to 15000.
    EXPECT_EQ(int32_t(q.data), 15 * U + 3);
    lPOLYGROUP_CHAIN chain;
    group_chain_from_aperture(chain, q, true);
    // Fatal, since the chain's head is dereferenced next.
    ASSERT_EQ(chain.count(), 1);
    const APERTURE found = recognize_rounded_rectangle(*chain.head->outline(), 10, false);
    EXPECT_EQ(found.shape, k_shape_rounded_rect);
    EXPECT_EQ(found.x, 100 * U);
    EXPECT_EQ(found.y, 60 * U);
    EXPECT_EQ(int32_t(found.data), 15 * U);
    // The corner radius is limited to a third of the smaller side.
    make_rounded_rectangle(q, 90 * U, 60 * U, 40 * U);
    // A third of the smaller side, 60000 / 3, replaces the 40000 asked for.
    EXPECT_EQ(int32_t(q.data), 20 * U);
    // An obround (two arcs, two sides) and a plain rectangle are no rounded rectangles.
    APERTURE o;
    // Its sides are set by hand to the size of the first shape, so only the rounding tells the two
    // apart.
    o.reset(k_shape_obround);
    o.x = 100 * U;
    o.y = 60 * U;
    group_chain_from_aperture(chain, o, true);
    EXPECT_EQ(recognize_rounded_rectangle(*chain.head->outline(), 10, false).shape,
              k_shape_undefined);
    const lPOLY box(lRECT(-50 * U, -30 * U, 50 * U, 30 * U));
    EXPECT_EQ(recognize_rounded_rectangle(box, 10, false).shape, k_shape_undefined);
}

TEST_F(ApertureRecognitionTest, BandTestAcceptsOnlyOutlinesWithinTheTolerance) {
    const lPOLYGROUP square(lPOLY(lRECT(-1000, -1000, 1000, 1000)));
    // The sides are off by 4, 0, 3 and 2, all within a tolerance of 5. In far_square a single side
    // is off by 20, enough to fail at 5 and pass at 25.
    const lPOLYGROUP near_square(lPOLY(lRECT(-1004, -1000, 1003, 1002)));
    const lPOLYGROUP far_square(lPOLY(lRECT(-1020, -1000, 1000, 1000)));
    EXPECT_TRUE(outline_in_band(square, near_square, 5));
    EXPECT_FALSE(outline_in_band(square, far_square, 5));
    EXPECT_TRUE(outline_in_band(square, far_square, 25));
    lPOLYGROUP ring(lPOLY(lRECT(-1000, -1000, 1000, 1000)));
    // The outer boundary equals the square's exactly, so the small hole is the only ground for
    // refusing the group.
    ring.add_hole(new lPOLY(lRECT(-10, -10, 10, 10)));
    EXPECT_FALSE(outline_in_band(ring, square, 5)) << "a group with a hole is never in band";
    EXPECT_FALSE(outline_in_band(lPOLYGROUP(), square, 5));
}

TEST_F(ApertureRecognitionTest, UnrecognisedGroupsCanBecomeDrawnCustomApertures) {
    lPOLYGROUP triangle(lPOLY(std::vector<lPOINT>{{0, 0}, {3000, 0}, {0, 4000}}.data(), 3));
    // The mode decides what happens when no standard shape fits: this one turns the group into a
    // custom aperture, while k_recognize_simplify below leaves the result at k_shape_none.
    RECOGNITION_REQUEST rq(triangle, 10, k_recognize_custom_result, 0);
    recognize_aperture_shape(rq);
    ASSERT_EQ(rq.result.shape, k_shape_custom);
    EXPECT_STREQ(rq.result.macro_header()->name, "<Drawn>");
    RECOGNITION_REQUEST plain(triangle, 10, k_recognize_simplify, 0);
    recognize_aperture_shape(plain);
    EXPECT_EQ(plain.result.shape, k_shape_none);
    // A moved aperture leaves its source undefined.
    APERTURE target;
    aperture_move(target, rq.result);
    EXPECT_EQ(target.shape, k_shape_custom);
    EXPECT_EQ(rq.result.shape, k_shape_undefined);
    // For a custom aperture `data` refers to its macro. It has to be cleared when the aperture is
    // moved, or source and target would both refer to the same one.
    EXPECT_EQ(rq.result.data, 0u);
}

// The chain form: one polygon-set primitive per group, centred on the chain's box when asked,
// as the groups lie otherwise; an empty chain makes nothing.
TEST_F(ApertureRecognitionTest, DrawnAperturesFromAChainKeepEveryGroup) {
    for (const bool centre : {true, false}) {
        SCOPED_TRACE(centre ? "centred" : "as it lies");
        lPOLYGROUP_CHAIN chain;
        chain.push_back(new lPOLYGROUP(lPOLY(lRECT(1000, 2000, 3000, 4000))));
        lPOLYGROUP* ring = new lPOLYGROUP(lPOLY(lRECT(5000, 2000, 9000, 6000)));
        ring->add_hole(new lPOLY(lRECT(6000, 3000, 8000, 5000)));
        chain.push_back(ring);
        // An empty group among the others must change neither the area nor the box.
        chain.push_back(new lPOLYGROUP());
        APERTURE a;
        ASSERT_TRUE(make_drawn_aperture(a, chain, centre));
        ASSERT_EQ(a.shape, k_shape_custom);
        EXPECT_STREQ(a.macro_header()->name, "<Drawn>");
        lPOLYGROUP_CHAIN outline;
        // The aperture is turned back into groups, so the checks below cover the way there and
        // back.
        group_chain_from_aperture(outline, a, false);
        // The square gives 4 million, the ring 16 million less a hole of 4 million, together 16
        // million. A lost hole would show as 20 million.
        EXPECT_DOUBLE_EQ(outline.area(), 2000.0 * 2000 + 4000.0 * 4000 - 2000.0 * 2000);
        const lRECT box = outline.get_bbox();
        // The groups' common box is 1000 to 9000 by 2000 to 6000, with its centre at (5000, 4000).
        // Centring subtracts that from every corner.
        const lRECT expected =
            centre ? lRECT(-4000, -2000, 4000, 2000) : lRECT(1000, 2000, 9000, 6000);
        EXPECT_EQ(box.xmin, expected.xmin);
        EXPECT_EQ(box.ymin, expected.ymin);
        EXPECT_EQ(box.xmax, expected.xmax);
        EXPECT_EQ(box.ymax, expected.ymax);
    }
    APERTURE none;
    EXPECT_FALSE(make_drawn_aperture(none, lPOLYGROUP_CHAIN(), true));
    // A failed call must leave the target as it was constructed.
    EXPECT_EQ(none.shape, k_shape_none);
}

TEST_F(ApertureRecognitionTest, KiCadRoundRectPadsImportAsRoundedRectangles) {
    // The import works from global options and a global kind, so both are set here and do not
    // depend on what an earlier test left behind.
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    ASSERT_TRUE(import_gerber_file(k_roundrect.c_str(), 1)) << g_last_error_text.GetString();
    // Database units per millimetre: 1000 mils make an inch, and an inch is 25.4 mm.
    const double mm = g_db_units_per_mil * 1000.0 / 25.4;
    struct PAD {
        int dcode;
        // Sizes in millimetres. Every radius here is below a third of its pad's smaller side, so
        // the limit on corner radii does not alter any of them.
        double w, h, r, rotation;
    } const pads[] = {{10, 1.4, 1.025, 0.25, 0},
                      {11, 0.95, 1.075, 0.2375, 0},
                      {12, 1.075, 0.25, 0.0625, 0},
                      {13, 1.45, 1.0, 0.25, 45}};
    for (const PAD& p : pads) {
        SCOPED_TRACE(p.dcode);
        const DIX_DESC* e = find_dcode(p.dcode);
        // Fatal, because the entry is dereferenced in the next check.
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->aperture.shape, k_shape_rounded_rect);
        EXPECT_NEAR(e->aperture.x, p.w * mm, 3);
        EXPECT_NEAR(e->aperture.y, p.h * mm, 3);
        EXPECT_NEAR(double(e->aperture.data), p.r * mm, 5);
        EXPECT_NEAR(e->aperture.rotation, p.rotation, 0.01);
    }
}

// Reads a file's aperture definitions without the job.
class DefinitionSink : public IgnoringImportSink {
public:
    // A number defined twice keeps the later definition. Returning true reports the definition as
    // accepted.
    bool define_dcode(int32_t number, const ReaderAperture& aperture, bool) override {
        defined[number] = aperture;
        return true;
    }
    std::map<int32_t, ReaderAperture> defined;
};


TEST_F(ApertureRecognitionTest, GerbvMacrosOfStandardShapesAreRecognisedWithinTheTolerance) {
    // The exit status is 0 only if the import works. Without the module the test fails here with a
    // hint, not later with an unclear error from the script.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
    TestFolder folder;
    const std::string in = folder.file("shapes.txt"), out = folder.file("answers.txt");
    std::ofstream script(in);
    // 17 significant digits carry a double through text without loss.
    script.precision(17);
    std::map<std::string, double> tolerance;
    std::map<std::string, int> shape_of;
    const char* const files[] = {"am-test/am-test.gbx", "amacro-ref/jj1.grb",
                                 "amacro-ref/full-ex.grb", "amacro-ref/stp0.grb",
                                 "amacro-ref/1.grb", "amacro-ref/gerbv_am_expression_bug.ger"};
    int customs = 0;
    for (const char* f : files) {
        DefinitionSink sink;
        ASSERT_TRUE(read_gerber_file_plainly(sink, (k_gerbv + "/" + f).c_str(), f)) << f;
        for (const auto& [number, definition] : sink.defined) {
            APERTURE macro;
            // Definitions that already are standard shapes, or that make no aperture, are passed
            // over; only macros count for this test.
            if (!make_table_aperture(definition, macro) || macro.shape != k_shape_custom)
                continue;
            ++customs;
            // Works on a copy, because the untouched macro is the reference for the comparison.
            APERTURE simplified = macro;
            // An eightieth of the smaller side, capped at to_db_units(0.05). The integer division
            // gives 0 for sides under 80 units, which is why at least 1 is stored below.
            const int32_t t =
                std::min<int32_t>(std::min(macro.x, macro.y) / 80, to_db_units(0.05));
            // A macro that stays custom gets no entry in the maps; the checks for a count of 0
            // further down rely on this.
            if (!simplify_custom_aperture_auto(simplified))
                continue;
            // The file name is part of the key since D-code numbers repeat between files. The key
            // must hold no blanks, as the answers are read back word by word.
            const std::string id = std::string(f) + ":D" + std::to_string(number);
            tolerance[id] = std::max(t, 1);
            shape_of[id] = simplified.shape;
            lPOLYGROUP_CHAIN a, b;
            group_chain_from_aperture(a, macro, true);
            group_chain_from_aperture(b, simplified, true);
            // The two outlines go out as a pair, A for the macro and B for the recognised shape,
            // under the same id.
            write_chain_line(script, 'A', id, a.head, 0.5);
            write_chain_line(script, 'B', id, b.head, 0.5);
        }
    }
    // Closing writes out the buffered text; otherwise the script could read a truncated file.
    script.close();
    // Guards against a hollow pass: if few macros were read, the later checks would have little to
    // judge.
    ASSERT_GT(customs, 10);
    // jj1's three rounded rectangles, full-ex's four (two turned), am-test's circle and line.
    int rounded = 0;
    for (const auto& [id, shape] : shape_of)
        rounded += shape == k_shape_rounded_rect;
    EXPECT_GE(rounded, 7);
    // count() looks without inserting. Operator [] would add a missing id and so change the size
    // compared at the end.
    EXPECT_EQ(shape_of.count("am-test/am-test.gbx:D11"), 1u);
    EXPECT_EQ(shape_of["amacro-ref/gerbv_am_expression_bug.ger:D10"], int(k_shape_circle))
        << "a circle with a concentric clear circle is a circle with a hole";
    EXPECT_EQ(shape_of.count("am-test/am-test.gbx:D15"), 0u) << "the triangle stays custom";
    EXPECT_EQ(shape_of.count("am-test/am-test.gbx:D17"), 0u) << "the hexagon stays custom";
    EXPECT_EQ(shape_of.count("am-test/am-test.gbx:D19"), 0u) << "the thermal stays custom";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + k_oracle + " " + in + " " + out).c_str()), 0);
    std::ifstream answers(out);
    std::string id;
    double difference = 0, perimeter = 0;
    int judged = 0;
    while (answers >> id >> difference >> perimeter) {
        ++judged;
        // Densified arcs differ by their sagitta (half a unit) along the perimeter.
        EXPECT_LT(difference, tolerance[id] * perimeter + perimeter) << id;
    }
    // Each recognised shape needs an answer; without this, a script that wrote nothing would let
    // the loop above pass.
    EXPECT_EQ(judged, int(shape_of.size()));
}

} // namespace
