// The soldermask generator's source layer: the outer copper of the current layer's side, else a
// pad layer from the current layer up, else the side's mask layer, a drill layer last; else (or
// when that layer is hidden) the first active layer from the top.
#include "app/soldermask_source_layer.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace {

int g_current = 1;

struct SourceCase {
    const char* name;
    int current;
    uint8_t types[5]; // layers 1 to 5
    int hidden;       // a layer made invisible (0: none)
    int expected;
};

class SoldermaskSource : public DatabaseTestEnv, public ::testing::WithParamInterface<SourceCase> {
protected:
    void TearDown() override {
        reset_db_services();
        for (int l = 1; l <= 5; ++l)
            reset_layer_desc(l);
        DatabaseTestEnv::TearDown();
    }
};

TEST_P(SoldermaskSource, ChoosesTheLayerItStartsWith) {
    const SourceCase& c = GetParam();
    for (int l = 1; l <= 5; ++l) {
        reset_layer_desc(l);
        layer_desc(l).type = c.types[l - 1];
        pad(0, l, 1, 0, 0, 0);
    }
    if (c.hidden)
        layer_desc(c.hidden).state &= uint8_t(~LAYER_VISIBLE);
    g_current = c.current;
    g_db_services.current_layer = [] { return g_current; };
    EXPECT_EQ(ChooseSoldermaskSourceLayer(), c.expected);
}

constexpr uint8_t S = k_lt_sig, P = k_lt_pad, D = k_lt_dri, M = k_lt_msu, L = k_lt_msl,
                  T = k_lt_cpu, B = k_lt_cpl;

INSTANTIATE_TEST_SUITE_P(
    Cases, SoldermaskSource,
    ::testing::Values(SourceCase{"TopCopperBeforeADrillLayer", 1, {D, T, P, S, M}, 0, 2},
                      SourceCase{"BottomCopperForABottomLayer", 3, {T, B, L, S, S}, 0, 2},
                      SourceCase{"TheSidesMaskBeforeADrillLayer", 2, {P, S, S, D, M}, 0, 5},
                      SourceCase{"TheSidesMaskWhenNoCopperOrPad", 1, {S, S, L, S, M}, 0, 5},
                      SourceCase{"DrillOnlyWhenNothingElse", 1, {S, D, S, S, S}, 0, 2},
                      SourceCase{"PadBeforeMaskWhateverTheOrder", 1, {M, S, P, S, S}, 0, 3},
                      SourceCase{"HiddenFallsBackToTheTop", 1, {S, P, S, S, S}, 2, 5},
                      SourceCase{"HiddenTopGoesDown", 1, {S, P, S, S, S}, 0, 2},
                      SourceCase{"NothingFoundTakesTheTop", 1, {S, S, S, S, S}, 0, 5}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

} // namespace
