// lPOLY::transform turns a polygon of straight edges in place; every other polygon is rebuilt
// through an edge chain. The two must agree: the same vertex words, count, box and flags, for
// closed rings and open polylines whose edges collapse under the transform, and for arrays that
// held repeated points before it.

#include "geometry/lPOLY.h"
#include "geometry/transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void shrink_hundredfold(dPOINT* p) {
    p->x *= 0.01;
    p->y *= 0.01;
}

void turn_and_mirror(dPOINT* p) {
    const double x = p->x;
    p->x = -p->y * 0.5;
    p->y = -x;
}

struct StraightCase {
    const char* name;
    std::vector<lPOINT> points;
    bool open;
};

// A polygon holding the points exactly as given (repeats included).
lPOLY raw_polygon(const StraightCase& c) {
    lPOLY p(int(c.points.size()));
    for (size_t i = 0; i < c.points.size(); ++i) {
        p.coords[2 * i] = c.points[i].x;
        p.coords[2 * i + 1] = c.points[i].y;
    }
    if (c.open)
        p.flags |= POLY_OPEN;
    p.recount();
    return p;
}

// The edge-chain rebuild, reached through a view over a copy of the array.
lPOLY through_edge_chain(const lPOLY& in, std::vector<int32_t>& buffer, bool keep_orientation) {
    buffer.assign(in.coords, in.coords + in.used);
    lPOLY view;
    view.flags = in.flags;
    view.attach_coords(buffer.data(), in.used);
    view.transform(keep_orientation);
    lPOLY owned(view);
    return owned;
}

class StraightTransform : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightTransform, AgreesWithTheEdgeChainRebuild) {
    for (TRANSFORM_FN fn : {shrink_hundredfold, turn_and_mirror}) {
        for (bool keep : {true, false}) {
            TRANSFORM_STATE saved;
            saved.save_and_set(fn);
            lPOLY fast = raw_polygon(GetParam());
            std::vector<int32_t> buffer;
            const lPOLY slow = through_edge_chain(fast, buffer, keep);
            fast.transform(keep);
            ASSERT_EQ(fast.count, slow.count);
            ASSERT_EQ(fast.used, slow.used);
            EXPECT_EQ(std::vector<int32_t>(fast.coords, fast.coords + fast.used),
                      std::vector<int32_t>(slow.coords, slow.coords + slow.used));
            if (fast.count > 0)
                EXPECT_EQ(fast.box, slow.box);
            const uint32_t mask = ~uint32_t(POLY_NOT_OWNED);
            EXPECT_EQ(fast.flags & mask, slow.flags & mask);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StraightTransform,
    ::testing::Values(
        StraightCase{"Square", {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, false},
        StraightCase{"ShortEdgesCollapse", {{0, 0}, {1000, 0}, {1040, 10}, {1000, 1000}}, false},
        StraightCase{"LastEdgeCollapses", {{0, 0}, {1000, 0}, {1000, 1000}, {20, 30}}, false},
        StraightCase{"WholeRingCollapses", {{0, 0}, {30, 0}, {30, 30}}, false},
        StraightCase{"RepeatedPoints", {{0, 0}, {0, 0}, {500, 0}, {500, 0}, {500, 700}}, false},
        StraightCase{"OpenPolyline", {{0, 0}, {1000, 0}, {1000, 1000}}, true},
        StraightCase{
            "OpenLastEdgeCollapses", {{0, 0}, {1000, 0}, {1000, 1000}, {1010, 1020}}, true},
        StraightCase{"OpenFirstEdgeCollapses", {{0, 0}, {10, 20}, {1000, 1000}}, true},
        StraightCase{"OpenSegmentCollapses", {{0, 0}, {10, 10}}, true},
        StraightCase{"TwoVertexRing", {{0, 0}, {5000, 300}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A normalised ring turned a quarter about the origin, or mirrored, stays normalised (the
// normalisation after it has nothing to do); one that is scaled must be normalised again.
TEST(StraightTransformNormalised, OnlyExactTurnsKeepTheFlag) {
    const lPOINT square[] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (TRANSFORM_FN fn : {rotate_dpoint_90, mirror_dpoint_x, shrink_hundredfold}) {
        lPOLY p(square, 4);
        p.normalize(6, 3);
        ASSERT_TRUE(p.flags & POLY_NORMALIZED);
        lPOLY renormalised = p;
        TRANSFORM_STATE saved;
        saved.save_and_set(fn);
        p.transform(fn == rotate_dpoint_90);
        renormalised.transform(fn == rotate_dpoint_90);
        renormalised.renormalize(3);
        EXPECT_EQ((p.flags & POLY_NORMALIZED) != 0, fn != shrink_hundredfold);
        p.normalize(6, 3);
        EXPECT_EQ(
            std::vector<int32_t>(p.coords, p.coords + p.used),
            std::vector<int32_t>(renormalised.coords, renormalised.coords + renormalised.used));
    }
}

} // namespace
