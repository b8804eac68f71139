// The swell of a custom aperture's polygon-set primitive (type 10) moves its boundary by half
// the amount: an L-shaped outline with a square hole, swelled and shrunk, covers what GEOS's
// buffer of the shape by half the amount covers (symmetric difference below 0.1 % of the area;
// GEOS with 64 segments a quarter circle, our arcs chorded within 0.05 units).

#include "database/APERTURE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/dcode_operations.h"
#include "support/database_undo_env.h"
#include "support/geos_polygons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

lPOLYGROUP l_shape_with_hole() {
    const std::vector<lPOINT> outline{{0, 0},       {20000, 0},     {20000, 8000},
                                      {8000, 8000}, {8000, 20000}, {0, 20000}, {0, 0}};
    lPOLYGROUP g(lPOLY(outline.data(), int(outline.size())));
    const std::vector<lPOINT> hole{{2000, 2000}, {2000, 5000}, {5000, 5000}, {5000, 2000}, {2000, 2000}};
    g.add_hole(new lPOLY(hole.data(), int(hole.size())));
    return g;
}

struct SwellCase {
    const char* name;
    int32_t amount;
};

class PolysetSwell : public UndoTestEnv, public ::testing::WithParamInterface<SwellCase> {
protected:
    GeosContext geos;
};

TEST_P(PolysetSwell, EqualsTheGeosBufferOfHalfTheAmount) {
    const SwellCase& c = GetParam();
    const lPOLYGROUP shape = l_shape_with_hole();
    PrimListBuffer b;
    b.append_polyset(1, shape);
    MACRO_BUILDER builder("L1");
    builder.add_list(b.header());
    APERTURE a;
    ASSERT_TRUE(builder.assign_to(a));
    CString why;
    ASSERT_TRUE(swell_aperture(a, false, c.amount, c.amount, false, &why)) << why.GetString();
    std::vector<std::unique_ptr<lPOLYGROUP>> groups;
    for_each_primitive_fn(a.macro_list_header(), [&](const PRIM_TYPE* r) {
        EXPECT_EQ(r->type, k_prim_polyset);
        groups.push_back(r->to_poly_group());
        return true;
    });
    ASSERT_EQ(groups.size(), 1u);
    GEOSContextHandle_t ctx = geos.ctx;
    GEOSGeometry* ours = geos_polygon(ctx, *groups.front());
    GEOSGeometry* original = geos_polygon(ctx, shape);
    GEOSGeometry* buffered = GEOSBuffer_r(ctx, original, c.amount / 2.0, 64);
    GEOSGeometry* x = GEOSSymDifference_r(ctx, ours, buffered);
    double diff = 0, area = 0;
    GEOSArea_r(ctx, x, &diff);
    GEOSArea_r(ctx, buffered, &area);
    EXPECT_EQ(GEOSisValid_r(ctx, ours), 1);
    for (GEOSGeometry* g : {ours, original, buffered, x})
        GEOSGeom_destroy_r(ctx, g);
    ASSERT_GT(area, 0);
    EXPECT_LT(diff, area * 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Amounts, PolysetSwell,
                         ::testing::Values(SwellCase{"Grow", 1600}, SwellCase{"Shrink", -1200},
                                           SwellCase{"GrowSmall", 40}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
