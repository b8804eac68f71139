// The target of Transcode Selection: where the search for the first unmapped D code stops, the
// number each way starts with, and what accepting a target keeps.
#include "layers_dcodes/transcode_target.h"

#include "database/DCODE_TABLE.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The target mode, last target and target slot are globals that outlive a test, so the fixture
// sets them, along with the D code table, to a known start before each one.
class TranscodeTarget : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        g_transcode_target_mode = k_target_first_unmapped;
        g_transcode_last_target = 0;
        g_transcode_target_slot = k_no_dcode_slot;
    }
    void TearDown() override {
        clear_dcode_table();
        g_transcode_target_mode = k_target_first_unmapped;
        g_transcode_last_target = 0;
        DatabaseTestEnv::TearDown();
    }
    // Defines circles with a different size for each number; the one equal to `undefined` gets an
    // entry without a shape. The default 0 matches no number used here, so all are circles then.
    static void define_rounds(int first, int last, int undefined = 0) {
        for (int n = first; n <= last; ++n) {
            APERTURE a;
            a.reset(n == undefined ? k_shape_undefined : k_shape_circle);
            a.x = 1000 * n;
            ASSERT_TRUE(define_dcode(a, n));
        }
    }
};

struct UnmappedCase {
    const char* name;
    int first, last, undefined;
    int expected;
};

class FirstUnmapped : public TranscodeTarget, public ::testing::WithParamInterface<UnmappedCase> {};

TEST_P(FirstUnmapped, IsTheFirstFreeOrUndefinedNumberFromTen) {
    const UnmappedCase& c = GetParam();
    // A first number of 0 means an empty table.
    if (c.first)
        define_rounds(c.first, c.last, c.undefined);
    // An entry without a shape counts as unmapped: with 10 to 15 present and 12 undefined the
    // answer is 12, not 16. Numbers 4 to 9 have no influence, as the search starts at 10.
    EXPECT_EQ(first_unmapped_dcode(), c.expected);
}

const UnmappedCase k_unmapped_cases[] = {
    {"EmptyTable", 0, 0, 0, 10},
    {"TenToFifteenDefined", 10, 15, 0, 16},
    {"UndefinedTwelve", 10, 15, 12, 12},
    {"BelowTenDoesNotCount", 4, 9, 0, 10},
};
INSTANTIATE_TEST_SUITE_P(Cases, FirstUnmapped, ::testing::ValuesIn(k_unmapped_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscodeTarget, EachWayStartsWhereItSays) {
    define_rounds(10, 11);
    EXPECT_EQ(transcode_target_for_mode(k_target_first_unmapped, 11), 12);
    EXPECT_EQ(transcode_target_for_mode(k_target_current, 11), 11);
    // Last Used before any target: the first unmapped D code.
    EXPECT_EQ(transcode_target_for_mode(k_target_last, 11), 12);
    // The call has three effects, checked in turn below: it stores the number as last target,
    // stores the mode and slot, and adds a table entry if the number has none.
    const int slot = accept_transcode_target(500, k_target_last);
    ASSERT_NE(slot, k_no_dcode_slot);
    EXPECT_EQ(transcode_target_for_mode(k_target_last, 11), 500);
    EXPECT_EQ(g_transcode_target_mode, k_target_last);
    EXPECT_EQ(g_transcode_target_slot, slot);
    // The missing D code was added, undefined, in number order.
    ASSERT_NE(find_dcode(500), nullptr);
    EXPECT_EQ(find_dcode(500)->aperture.shape, k_shape_undefined);
    EXPECT_EQ(dcode_slot_of(500), slot);
}

TEST_F(TranscodeTarget, ANumberThatCannotBeADcodeKeepsNothing) {
    // One number is too low and one too high. The call passes a mode other than the stored one, so
    // an early write to the global would show.
    for (int bad : {3, 100000}) {
        EXPECT_EQ(accept_transcode_target(bad, k_target_current), k_no_dcode_slot) << bad;
        EXPECT_EQ(g_transcode_last_target, 0);
        EXPECT_EQ(g_transcode_target_mode, k_target_first_unmapped);
    }
}

} // namespace
