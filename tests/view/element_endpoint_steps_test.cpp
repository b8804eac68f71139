// Stepping over the inspected element (Go > Other Endpoint and Arc Center): the ends of a trace
// or arc, an arc's centre, the vertices of a polygon forward and back with their wrap, and the
// kinds that have nothing to step to.
#include "view/element_endpoint_steps.h"

#include "database/ELEMENT_VALUE.h"
#include "database/element_items.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct STEP {
    bool centre_or_back;
    bool changed;
    int end;
};

struct KIND_CASE {
    const char* name;
    int kind;
    int start_end;
    std::vector<STEP> steps;
};

class ToggleEndCases : public ::testing::TestWithParam<KIND_CASE> {};

TEST_P(ToggleEndCases, StepsAsTheKindAllows) {
    const KIND_CASE& c = GetParam();
    ELEMENT_VALUE v;
    v.kind = uint8_t(c.kind);
    v.seg = END_PTS(lPOINT(0, 0), lPOINT(100, 0));
    v.end = int8_t(c.start_end);
    for (size_t k = 0; k < c.steps.size(); ++k) {
        const STEP& s = c.steps[k];
        EXPECT_EQ(toggle_end(v, s.centre_or_back), s.changed) << c.name << " step " << k;
        EXPECT_EQ(v.end, s.end) << c.name << " step " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ToggleEndCases,
    ::testing::Values(
        KIND_CASE{"trace", KIND_TRACE, 1, {{false, true, 0}, {false, true, 1}, {true, false, 1}}},
        KIND_CASE{"arc", KIND_ARC, 0, {{true, true, -1}, {true, false, -1}, {false, true, 0}}},
        KIND_CASE{"path", KIND_PATH, 0, {{false, false, 0}, {true, false, 0}}},
        KIND_CASE{"pad", KIND_PAD, 0, {{false, false, 0}, {true, false, 0}}},
        KIND_CASE{"none", KIND_NONE, 0, {{false, false, 0}, {true, false, 0}}}),
    [](const ::testing::TestParamInfo<KIND_CASE>& info) { return std::string(info.param.name); });

TEST(InspectedPoint, PolygonVerticesStepOnAndBackWithTheirWrap) {
    ELEMENT_VALUE v;
    v.kind = KIND_POLYGON;
    v.polygon = new lPOLYGROUP(lPOLY(lRECT(0, 0, 40, 30)));
    const lPOLY* p = v.edge_poly();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 4);
    std::vector<lPOINT> corners;
    for (int32_t i = 0, k = 0; k < p->count; ++k, i = p->next_vertex_index(i))
        corners.push_back(p->vertex_point(i));
    v.end = 1;
    // On: every vertex in turn, then the first again; the selected point is the edge's start.
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(toggle_end(v, false));
        EXPECT_EQ(v.end, 0);
        EXPECT_EQ(v.selected_point(), corners[size_t(k % 4)]) << k;
    }
    // Back from the first: the last, then the one before.
    ASSERT_TRUE(toggle_end(v, true));
    EXPECT_EQ(v.selected_point(), corners[3]);
    ASSERT_TRUE(toggle_end(v, true));
    EXPECT_EQ(v.selected_point(), corners[2]);
}

TEST(InspectedPoint, APolygonWithoutOutlineHasNothingToStep) {
    ELEMENT_VALUE v;
    v.kind = KIND_POLYGON;
    EXPECT_FALSE(toggle_end(v, false));
    EXPECT_FALSE(toggle_end(v, true));
}

} // namespace
