// Elements overlapping the crosshair: which elements cover a point (round apertures by their
// distance, zero-size apertures on their centre line, polygons by area) and the report text.
// A zero-width arc covers only points on its curve, not its whole pie sector.
#include "database/DCODE_TABLE.h"
#include "database/aperture_services.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/foundation_units_scope.h"
#include "view/overlap_list.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OverlapTest : public SelectionApertureEnv {
protected:
    UnitsScope units_{1000, k_unit_mil};
};

struct CoverCase {
    const char* name;
    int kind; // pad, trace, arc
    int shape;
    int32_t size_x, size_y;
    lPOINT point;
    COVERAGE expected;
};
class CoverTest : public OverlapTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverTest, DrawnShapeCoversThePoint) {
    const CoverCase& c = GetParam();
    ELEMENT_VALUE v;
    v.kind = uint8_t(c.kind);
    v.slot = dcode(10, c.shape, c.size_x, c.size_y);
    v.layer = 1;
    v.sublayer = 1;
    v.seg = END_PTS{{0, 0}, {100, 0}};
    // A quarter arc of radius 50 around the origin, clockwise from (0, 50) to (50, 0).
    v.arc.centre = lPOINT(0, 0);
    v.arc.start = lPOINT(0, 50);
    v.arc.end = lPOINT(50, 0);
    v.arc.radius = 50;
    v.arc.update_quadrants();
    EXPECT_EQ(element_covers_point(v, c.point, 2), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverTest,
    ::testing::Values(
        CoverCase{
            "RoundTrace4UnitsAway", KIND_TRACE, k_shape_circle, 10, 10, {50, 4}, COVERAGE::yes},
        CoverCase{
            "RoundTrace6UnitsAway", KIND_TRACE, k_shape_circle, 10, 10, {50, 6}, COVERAGE::no},
        CoverCase{"RoundPadEdge", KIND_PAD, k_shape_circle, 20, 20, {10, 0}, COVERAGE::yes},
        CoverCase{"RoundPadOutside", KIND_PAD, k_shape_circle, 20, 20, {8, 8}, COVERAGE::no},
        CoverCase{
            "RectanglePadInside", KIND_PAD, k_shape_rectangle, 20, 40, {9, 19}, COVERAGE::yes},
        CoverCase{
            "RectanglePadOutside", KIND_PAD, k_shape_rectangle, 20, 40, {11, 0}, COVERAGE::no},
        CoverCase{"ZeroSizePadInItsBox", KIND_PAD, k_shape_circle, 0, 0, {0, 0}, COVERAGE::yes},
        CoverCase{
            "ZeroWidthTraceOnItsLine", KIND_TRACE, k_shape_circle, 0, 0, {30, 0}, COVERAGE::yes},
        CoverCase{
            "ZeroWidthArcOnItsCurve", KIND_ARC, k_shape_circle, 0, 0, {35, 36}, COVERAGE::yes},
        // Inside the pie sector but far from the curve: not covered.
        CoverCase{
            "ZeroWidthArcInsideItsSector", KIND_ARC, k_shape_circle, 0, 0, {10, 10}, COVERAGE::no},
        CoverCase{
            "RoundArcNearItsCurve", KIND_ARC, k_shape_circle, 10, 10, {38, 38}, COVERAGE::yes},
        // Other shapes by their outlines: an obround's round end, not its box's corner.
        CoverCase{"ObroundEnd", KIND_PAD, k_shape_obround, 20, 10, {9, 0}, COVERAGE::yes},
        CoverCase{"ObroundBoxCorner", KIND_PAD, k_shape_obround, 20, 10, {10, 5}, COVERAGE::no}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlapTest, NothingUnderTheCrosshair) {
    pad(0, 1, 1, dcode(11, k_shape_circle, 1000, 1000), 50000, 50000);
    EXPECT_EQ(std::string(overlapping_elements_text(lPOINT(0, 0), 2).GetString()),
              "Crosshair center at: 0 0\nElements that overlap (cover) it:\n\n"
              "No visible elements overlap 0 0");
}

TEST_F(OverlapTest, CoveringPadAndPolygonAreListed) {
    pad(0, 2, 1, dcode(11, k_shape_circle, 1000, 1000), 200, 0);
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    const lPOINT square[4] = {{-1000, -1000}, {-1000, 1000}, {1000, 1000}, {1000, -1000}};
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(square, 4))));
    const std::string text = overlapping_elements_text(lPOINT(0, 0), 2).GetString();
    EXPECT_NE(text.find("\nLayer 1: Polygon: "), std::string::npos) << text;
    EXPECT_NE(text.find("\nLayer 2: Pad: 0.02 0 D11"), std::string::npos) << text;
    EXPECT_EQ(text.find("No visible elements"), std::string::npos) << text;
}

} // namespace
