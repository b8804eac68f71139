// The aperture transformations of a Gerber file (%LM, %LR, %LS) imported into the job: a flash
// takes its aperture mirrored, then turned counter-clockwise about the flash point, then scaled;
// a draw or arc takes its round aperture scaled; a region keeps its outline; no coordinate
// moves. Each case is checked against corners computed by hand. These statements used to be
// read "with warnings" and ignored.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/aperture_services.h"
#include "database/element_items.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/DBP_outlines.h"
#include "support/database_test_env.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double k_pi = 3.14159265358979323846;

struct XY {
    double x, y; // inches
};

struct LoadCase {
    const char* name;
    const char* body;        // statements between the header and M02
    std::vector<XY> corners; // of the one flashed pad or region polygon, inches
    double trace_width = 0;  // of the one trace or arc, inches (0: none)
    const char* image = "";  // image statements of the header, before the apertures
    XY box = {0, 0};         // width and height of the pad's outline when corners are empty
};

// The header: inches, 2.4 digits; D10 a 0.2 x 0.1 rectangle, D11 a right triangle with its
// right angle at the origin, legs 0.2 along X and 0.1 along Y (no shape is its own mirror
// image), D12 a 0.01 circle.
const char* const k_format = "%FSLAX24Y24*%%MOIN*%";
// D13 an obround 0.2 x 0.1, D14 a rectangle 0.2 x 0.1 with a round hole, D15 an obround 0.2 x
// 0.1 with a round hole.
const char* const k_apertures = "%ADD10R,0.2X0.1*%"
                                "%AMTRI*4,1,3,0,0,0.2,0,0,0.1,0,0,0*%%ADD11TRI*%%ADD12C,0.01*%"
                                "%ADD13O,0.2X0.1*%%ADD14R,0.2X0.1X0.04*%%ADD15O,0.2X0.1X0.04*%";

XY turn(XY p, double degrees) {
    const double a = degrees * k_pi / 180, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

std::vector<XY> rectangle_turned(XY at, double degrees) {
    std::vector<XY> out;
    for (XY q : {XY{0.1, 0.05}, XY{-0.1, 0.05}, XY{-0.1, -0.05}, XY{0.1, -0.05}}) {
        const XY t = turn(q, degrees);
        out.push_back({at.x + t.x, at.y + t.y});
    }
    return out;
}

// The triangle D11 turned by `degrees`, then mirrored in X when asked (the image mirror of
// MIA1B0 over the load rotation), at a point.
std::vector<XY> triangle_turned(XY at, double degrees, bool then_mirror_x) {
    std::vector<XY> out;
    for (XY q : {XY{0, 0}, XY{0.2, 0}, XY{0, 0.1}}) {
        const XY t = turn(q, degrees);
        out.push_back({at.x + (then_mirror_x ? -t.x : t.x), at.y + t.y});
    }
    return out;
}

const LoadCase k_cases[] = {
    {"RotationTurnsAFlash", "%LR30*%D10*X10000Y10000D03*", rectangle_turned({1, 1}, 30)},
    {"RotationZeroGivesTheApertureBack", "%LR30*%%LR0*%D10*X10000Y10000D03*",
     rectangle_turned({1, 1}, 0)},
    {"ScalingGrowsAFlash",
     "%LS2*%D10*X10000Y10000D03*",
     {{1.2, 1.1}, {0.8, 1.1}, {0.8, 0.9}, {1.2, 0.9}}},
    {"MirrorXNegatesX", "%LMX*%D11*X10000Y10000D03*", {{1, 1}, {0.8, 1}, {1, 1.1}}},
    {"MirrorYNegatesY", "%LMY*%D11*X10000Y10000D03*", {{1, 1}, {1.2, 1}, {1, 0.9}}},
    {"MirrorXYIsAHalfTurn", "%LMXY*%D11*X10000Y10000D03*", {{1, 1}, {0.8, 1}, {1, 0.9}}},
    // (0.2, 0) mirrored is (-0.2, 0), turned a quarter (0, -0.2); (0, 0.1) stays, then (-0.1, 0).
    {"MirrorBeforeRotation", "%LMX*%%LR90*%D11*X10000Y10000D03*", {{1, 1}, {1, 0.8}, {0.9, 1}}},
    {"AllThreeTogether",
     "%LMX*%%LR90*%%LS0.5*%D11*X10000Y10000D03*",
     {{1, 1}, {1, 0.9}, {0.95, 1}}},
    // The image transformations of the file's header act on the whole image, the load ones on
    // the aperture first: an image rotation of 90 turns the flash point and adds to the load
    // rotation; an image mirror of X mirrors the turned aperture; under an image rotation of 90
    // a load mirror of X is turned with the image.
    {"ImageRotationAddsToTheLoadRotation", "%LR30*%D11*X10000Y10000D03*",
     triangle_turned({-1, 1}, 120, false), 0, "%IR90*%"},
    {"ImageMirrorMirrorsTheTurnedAperture", "%LR30*%D11*X10000Y10000D03*",
     triangle_turned({-1, 1}, 30, true), 0, "%MIA1B0*%"},
    // (0.2, 0) mirrored is (-0.2, 0), turned a quarter (0, -0.2); (0, 0.1) turned (-0.1, 0).
    {"ImageRotationTurnsTheLoadMirror",
     "%LMX*%D11*X10000Y10000D03*",
     {{-1, 1}, {-1, 0.8}, {0.9 - 2, 1}},
     0,
     "%IR90*%"},
    // An image rotation turns the standard apertures as it turns macros: a rectangle flashed
    // at (1, 1) under a quarter turn lies at (-1, 1), 0.1 wide and 0.2 high; a half turn
    // gives the rectangle back; three quarters turn it as one; a mirror keeps it.
    {"ImageQuarterTurnsARectangle", "D10*X10000Y10000D03*", rectangle_turned({-1, 1}, 90), 0,
     "%IR90*%"},
    {"ImageHalfTurnKeepsARectangle", "D10*X10000Y10000D03*", rectangle_turned({-1, -1}, 0), 0,
     "%IR180*%"},
    {"ImageThreeQuartersTurnARectangle", "D10*X10000Y10000D03*", rectangle_turned({1, -1}, 90), 0,
     "%IR270*%"},
    {"ImageMirrorAndQuarterTurnARectangle", "D10*X10000Y10000D03*", rectangle_turned({-1, -1}, 90),
     0, "%MIA1B0*%%IR90*%"},
    // The load rotation adds to the image rotation on a rectangle too.
    {"ImageAndLoadRotationTurnARectangle", "%LR30*%D10*X10000Y10000D03*",
     rectangle_turned({-1, 1}, 120), 0, "%IR90*%"},
    // A hole turns with its pad; an obround's long side turns upright.
    {"ImageQuarterTurnsARectangleWithAHole", "D14*X10000Y10000D03*", rectangle_turned({-1, 1}, 90),
     0, "%IR90*%"},
    {"ImageQuarterTurnsAnObround", "D13*X10000Y10000D03*", {}, 0, "%IR90*%", {0.1, 0.2}},
    {"ImageQuarterTurnsAnObroundWithAHole", "D15*X10000Y10000D03*", {}, 0, "%IR90*%", {0.1, 0.2}},
    {"ImageHalfTurnKeepsAnObround", "D13*X10000Y10000D03*", {}, 0, "%IR180*%", {0.2, 0.1}},
    // An angle that is no right angle (read from old files) turns the rectangle by it.
    {"ImageOddAngleTurnsARectangle", "D10*X0Y0D03*", rectangle_turned({0, 0}, 30), 0, "%IR30*%"},
    // A region is no aperture: it keeps its outline under every transformation.
    {"RegionsKeepTheirOutline",
     "%LMX*%%LR45*%%LS3*%G36*X0Y0D02*X5000Y0D01*X5000Y2000D01*X0Y0D01*G37*",
     {{0, 0}, {0.5, 0}, {0.5, 0.2}}},
    {"ScalingWidensADraw", "%LS2*%D12*X0Y0D02*X10000Y0D01*", {}, 0.02},
    {"ScalingWidensAnArc", "%LS0.5*%D12*G75*X0Y0D02*G03X10000Y0I5000J0D01*", {}, 0.005},
    // A circle is its own image under mirroring and rotation: the draw keeps its width.
    {"MirrorAndRotationLeaveARoundDraw", "%LMY*%%LR17*%D12*X0Y0D02*X10000Y0D01*", {}, 0.01},
};

class LoadTransformImport : public DatabaseTestEnv, public ::testing::WithParamInterface<LoadCase> {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        units_ = std::make_unique<UnitsScope>(1000, 0);
        clear_database(true, false);
        clear_aperture_tables();
        install_tool_diameters();
        saved_settings_ = g_gerber_import_settings;
        g_import_kind = 0;
        g_verbosity = 0;
        // The outline of a custom pad is cached by its slot across jobs.
        free_cached_outline();
    }
    void TearDown() override {
        g_gerber_import_settings = saved_settings_;
        keep_reports_out_of_test_data();
        free_cached_outline();
        clear_database(true, false);
        clear_aperture_tables();
        units_.reset();
        DatabaseTestEnv::TearDown();
    }
    TestFolder folder;
    std::unique_ptr<UnitsScope> units_;
    GERBER_IMPORT_SETTINGS saved_settings_;
};

TEST_P(LoadTransformImport, ObjectsTakeTheTransformedAperture) {
    const LoadCase& c = GetParam();
    folder.write("load.gbr", std::string(k_format) + c.image + k_apertures + c.body + "M02*");
    ASSERT_TRUE(import_gerber_file(folder.file("load.gbr").c_str(), 1));
    const double per_inch = db_units_per(k_unit_inch);
    std::vector<dPOINT> got;
    double width = 0;
    int objects = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                ++objects;
                if (r->kind == KIND_TRACE || r->kind == KIND_ARC) {
                    width = g_dcode_table.entries[r->slot].aperture.x / per_inch;
                    continue;
                }
                const lPOLYGROUP_CHAIN chain = outline_polygons(DBP{r, i});
                ASSERT_NE(chain.head, nullptr);
                got = densified_ring(*chain.head->polygons, 1.0);
            }
    ASSERT_EQ(objects, 1);
    if (c.trace_width > 0) {
        EXPECT_NEAR(width, c.trace_width, 1e-6);
        return;
    }
    if (c.corners.empty()) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const dPOINT& p : got) {
            x0 = std::min(x0, p.x / per_inch), x1 = std::max(x1, p.x / per_inch);
            y0 = std::min(y0, p.y / per_inch), y1 = std::max(y1, p.y / per_inch);
        }
        EXPECT_NEAR(x1 - x0, c.box.x, 2e-4);
        EXPECT_NEAR(y1 - y0, c.box.y, 2e-4);
        return;
    }
    std::string corners;
    for (const dPOINT& p : got)
        corners +=
            " (" + std::to_string(p.x / per_inch) + ", " + std::to_string(p.y / per_inch) + ")";
    ASSERT_EQ(got.size(), c.corners.size()) << corners;
    for (const XY& want : c.corners) {
        double best = 1e300;
        for (const dPOINT& p : got)
            best = std::min(best, std::hypot(p.x / per_inch - want.x, p.y / per_inch - want.y));
        EXPECT_LT(best, 2e-6) << "no corner at (" << want.x << ", " << want.y << "); got"
                              << corners;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadTransformImport, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
