// Limit frames: the active switch, the index the checks query, the frames' polygons and the
// frames carried through a mirror.

#include "database/LIMITS_ARRAY.h"
#include "database/LIMITS_INDEX.h"
#include "geometry/transform.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two frames of 1000 by 1000 with a gap between x = 1000 and x = 2000. The second is given with
// its corners exchanged, so the tests also depend on add_frame putting them in order.
class LimitFrames : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        frames.add_frame({0, 0, 1000, 1000});
        frames.add_frame({3000, 500, 2000, -500}); // corners given the other way round
    }
    LIMITS_ARRAY frames;
};

TEST_F(LimitFrames, ActiveOnlyWithTheSwitchOnAndAFrame) {
    EXPECT_TRUE(frames.is_active(true));
    EXPECT_FALSE(frames.is_active(false));
    // The switch alone is not enough: without a frame there is nothing to limit.
    EXPECT_FALSE(LIMITS_ARRAY().is_active(true));
}

// One box query; name becomes the suffix of the generated test's name, so it has to be unique and
// hold no spaces.
struct HitCase {
    std::string name;
    lRECT box;
    bool hit;
};

class LimitIndexHits : public LimitFrames, public ::testing::WithParamInterface<HitCase> {};

TEST_P(LimitIndexHits, BoxQueries) {
    const LIMITS_INDEX index = frames.build_index(true);
    EXPECT_EQ(index.hits_box(GetParam().box), GetParam().hit);
    // Given with its corners exchanged, the box finds the same frames.
    const lRECT b = GetParam().box;
    EXPECT_EQ(index.hits_box(lRECT(b.xmax, b.ymax, b.xmin, b.ymin)), GetParam().hit);
}

// Edges belong to a frame: the touching box shares just the corner (1000, 1000) and still hits.
// The box "Between" spans x 1100 to 1900 and so fits in the gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitIndexHits,
    ::testing::Values(HitCase{"Inside", lRECT(100, 100, 200, 200), true},
                      HitCase{"TouchingTheEdge", lRECT(1000, 1000, 1500, 1500), true},
                      HitCase{"Between", lRECT(1100, 0, 1900, 100), false},
                      HitCase{"SecondFrame", lRECT(2500, -100, 2600, 100), true},
                      HitCase{"FarAway", lRECT(-5000, -5000, -4000, -4000), false}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

TEST_F(LimitFrames, IndexPoints) {
    const LIMITS_INDEX index = frames.build_index(true);
    EXPECT_TRUE(index.hits_xy(500, 500));
    // A corner of the second frame, which counts as a hit like any point inside.
    EXPECT_TRUE(index.hits_point(lPOINT{2000, -500}));
    EXPECT_FALSE(index.hits_xy(1500, 0));
}

TEST_F(LimitFrames, IndexWithTheSwitchOffAnswersFalse) {
    const LIMITS_INDEX index = frames.build_index(false);
    // With the switch off no tree is built, and queries must cope with that by answering false
    // even for a point inside a frame.
    EXPECT_FALSE(index.has_tree());
    EXPECT_FALSE(index.hits_xy(500, 500));
}

TEST_F(LimitFrames, MirrorKeepsTheCornersInOrder) {
    // Holds the transform state from before the mirror; it is restored as soon as the frames are
    // turned, so the mirror does not stay in force.
    TRANSFORM_STATE saved;
    current_rotation.set_mirror_and_apply(true);
    frames.transform_frames();
    saved.restore();
    for (const LIMITS& f : frames.frames()) {
        EXPECT_LE(f.x1, f.x2);
        EXPECT_LE(f.y1, f.y2);
    }
    // Negating x turns 0..1000 into 0..-1000, so the two x values have to change places to keep x1
    // <= x2.
    EXPECT_EQ(frames.frames()[0], (LIMITS{-1000, 0, 0, 1000}));
    EXPECT_EQ(frames.frames()[1], (LIMITS{-3000, -500, -2000, 500}));
}

TEST_F(LimitFrames, OverlappingFramesShareOnePolygon) {
    EngineGuard engine;
    frames.add_frame({500, 500, 1500, 1500});
    const lPOLYGROUP_CHAIN& polygons = frames.build_polygons();
    // The new frame merges with the first one, while the second, starting at x = 2000, stays
    // apart.
    EXPECT_EQ(polygons.count(), 2);
    // The first and third frames overlap in 500 by 500, which must count once: 3,000,000 - 250,000
    // = 2,750,000.
    EXPECT_NEAR(polygons.area(), 1e6 + 1e6 + 1e6 - 250000, 1);
    // Adding a frame discards the built polygons, so they have to be built again before further
    // use.
    frames.add_frame({10000, 10000, 11000, 11000});
    EXPECT_FALSE(frames.has_polygons());
}

} // namespace
