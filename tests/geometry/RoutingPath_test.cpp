#include "geometry/ROUTING_PATH.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Installs a tool table of diameter 10 * tool for the test's lifetime.
class RoutingPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_rout_tool_diameter;
        g_rout_tool_diameter = [](int32_t tool) { return tool == 99 ? 1 : 10 * tool; };
    }
    void TearDown() override { g_rout_tool_diameter = saved_; }

    static lPOLY square(int32_t a) { return lPOLY(lRECT{0, 0, a, a}); }

private:
    int32_t (*saved_)(int32_t) = nullptr;
};

TEST_F(RoutingPathTest, CopiesAndAssignmentKeepTheNet) {
    ROUTING_PATH a(square(1000), 3, 77, 0);
    a.net = 12;
    const ROUTING_PATH copy(a);
    EXPECT_EQ(copy.net, 12); // copies keep the net
    EXPECT_EQ(copy.spare, 77u);
    EXPECT_TRUE(copy == a);
    ROUTING_PATH assigned;
    assigned = a;
    EXPECT_EQ(assigned.net, 12);
    EXPECT_EQ(a.copy_without_cache().net, 12);
    EXPECT_EQ(a.copy_without_cache().cached_path(), nullptr);

    ROUTING_PATH moved(std::move(assigned));
    EXPECT_EQ(moved.net, 12);
    EXPECT_EQ(moved.path.count, 4);
    EXPECT_EQ(assigned.path.count, 0);
}

TEST_F(RoutingPathTest, DefaultRecord) {
    const ROUTING_PATH p;
    EXPECT_EQ(p.net, -64);
    EXPECT_EQ(p.lead.mode, 0);
    EXPECT_EQ(p.entry_direction, lPOINT(0, 0));
    EXPECT_EQ(p.memory_size(), 200);
    EXPECT_EQ(p.compensation(), 0);
}

TEST_F(RoutingPathTest, Equality) {
    const ROUTING_PATH base(square(1000), 3, 0, k_rout_compensated);
    struct Case {
        const char* what;
        void (*change)(ROUTING_PATH&);
        bool equal;
    };
    const Case cases[] = {
        {"net and spare word do not count",
         [](ROUTING_PATH& p) {
             p.net = 5;
             p.spare = 9;
         },
         true},
        {"tool", [](ROUTING_PATH& p) { p.tool = 4; }, false},
        {"flags", [](ROUTING_PATH& p) { p.compensation_flags |= k_rout_positive_side; }, false},
        {"lead mode", [](ROUTING_PATH& p) { p.lead.mode = 1; }, false},
        {"position within 0.001", [](ROUTING_PATH& p) { p.lead.position += 0.0009; }, true},
        {"position beyond 0.001", [](ROUTING_PATH& p) { p.lead.position += 0.002; }, false},
        {"overlap without a lead", [](ROUTING_PATH& p) { p.lead.overlap = 3; }, true},
        {"along without a lead", [](ROUTING_PATH& p) { p.lead.along = 3; }, true},
        {"path",
         [](ROUTING_PATH& p) {
             p.path.translate({1, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        ROUTING_PATH other(base);
        c.change(other);
        EXPECT_EQ(other == base, c.equal) << c.what;
    }
    ROUTING_PATH a(base), b(base);
    a.lead.mode = b.lead.mode = 1;
    EXPECT_TRUE(a == b);
    b.lead.left = 1e-9;
    EXPECT_FALSE(a == b) << "with a lead, left counts exactly";
}

TEST_F(RoutingPathTest, NamesAndSides) {
    ROUTING_PATH p(square(100), 1, 0, 0);
    EXPECT_STREQ(p.compensation_name(), "None");
    p.compensation_flags = k_rout_compensated;
    EXPECT_STREQ(p.compensation_name(), "Left");
    p.compensation_flags = k_rout_compensated | k_rout_positive_side;
    EXPECT_STREQ(p.compensation_name(), "Right");
    EXPECT_EQ(p.compensation(), 2);
    EXPECT_STREQ(p.orientation_name(), "CCW");
    p.path.reverse();
    p.path.flags &= ~POLY_ORIENT_KNOWN;
    EXPECT_STREQ(p.orientation_name(), "CW");
    p.path.flags |= POLY_OPEN;
    EXPECT_STREQ(p.orientation_name(), "Open");
}

TEST_F(RoutingPathTest, ToolDiameterComesFromTheHook) {
    ROUTING_PATH p(square(100), 7, 0, 0);
    EXPECT_EQ(p.tool_diameter(), 70);
    g_rout_tool_diameter = nullptr;
    EXPECT_EQ(p.tool_diameter(), 0);
}

TEST_F(RoutingPathTest, BoxGrowsByHalfTheToolAndMovesWithThePath) {
    ROUTING_PATH p(square(1000), 3, 0, 0); // diameter 30
    EXPECT_EQ(p.bounding_box(false), (lRECT{0, 0, 1000, 1000}));
    EXPECT_EQ(p.bounding_box(true), (lRECT{-15, -15, 1015, 1015}));
    p.translate({100, -50});
    EXPECT_EQ(p.bounding_box(false), (lRECT{100, -50, 1100, 950}));
    EXPECT_EQ(p.memory_size(), 200 + 4 * 8);
}

} // namespace
