// The compensated path of a routing path (what the element store's drawing and the view show)
// comes from the polygon offset for closed paths and from the edge-wise offset for polylines.

#include "geometry/ROUTING_PATH.h"
#include "polyops/polygon_offset.h"

#include <gtest/gtest.h>

namespace {

class RoutingPathOffset : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_routing_path_services.tool_diameter;
        g_routing_path_services.tool_diameter = [](int32_t tool) { return 10 * tool; };
    }
    void TearDown() override { g_routing_path_services.tool_diameter = saved_; }

private:
    int32_t (*saved_)(int32_t) = nullptr;
};

// An L-shaped ring: one reflex corner.
lPOLY l_ring() {
    const lPOINT pts[] = {{0, 0},         {30000, 0},     {30000, 10000},
                          {10000, 10000}, {10000, 30000}, {0, 30000}};
    lPOLY p(pts, 6);
    p.orient(false);
    return p;
}

TEST_F(RoutingPathOffset, ClosedPathIsTheGroupOffset) {
    ROUTING_PATH p(l_ring(), 100, 0, k_rout_compensated | k_rout_positive_side); // d = 500 out
    const lPOLY& comp = p.compensated_path();
    ASSERT_NE(p.cached_path(), nullptr);
    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(l_ring());
    offset_group_chain(chain, 1000, false);
    ASSERT_EQ(chain.count(), 1);
    lPOLY expected = *chain.head->outline();
    expected.next = nullptr;
    expected.orient(false);
    EXPECT_TRUE(comp == expected);
    EXPECT_TRUE(comp.has_arcs()); // round joints at the convex corners
}

TEST_F(RoutingPathOffset, PolylineModeIsTheEdgewiseOffset) {
    ROUTING_PATH p(l_ring(), 100, 0, k_rout_compensated | k_rout_positive_side);
    p.set_polyline_offset(true);
    const lPOLY& comp = p.compensated_path();
    ASSERT_NE(p.cached_path(), nullptr);
    lPOLY expected = l_ring();
    expected.offset_edgewise(500, false, uint32_t(rout_offset_tolerance()));
    EXPECT_TRUE(comp == expected);
    EXPECT_FALSE(comp.has_arcs()); // sharp corners
}

} // namespace
