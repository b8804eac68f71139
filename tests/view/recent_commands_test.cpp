// The recently used commands the context menu offers again: which ids are kept, the order and
// the limit of two.
#include "view/recent_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RECENT_CASE {
    const char* name;
    std::vector<uint32_t> used;
    std::vector<uint32_t> recent; // newest first
};

// The list is global, so it is emptied on both sides of each case.
class RecentCommands : public ::testing::TestWithParam<RECENT_CASE> {
protected:
    void SetUp() override { clear_recent_commands(); }
    void TearDown() override { clear_recent_commands(); }
};

TEST_P(RecentCommands, KeepsTheTwoNewestWorthRepeating) {
    for (uint32_t id : GetParam().used)
        remember_command(id);
    EXPECT_EQ(recent_commands(), GetParam().recent);
    for (uint32_t id : GetParam().recent)
        EXPECT_TRUE(is_recent_command(id)) << id;
}

// In the repeat case the third use changes nothing; moving it to the front would give 33151 first.
// An id is cut to its low 16 bits, so 0x10000 + 33151 is kept as 33151. The last two cases pin a
// range from both sides: 33194 and 33203 are dropped, while their outer neighbours 33193 and 33204
// are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentCommands,
    ::testing::Values(
        RECENT_CASE{"ZoomUpThenATraceCommand", {32808, 33452}, {33452}},
        RECENT_CASE{"ThreeInARowLeaveTheLastTwo", {33151, 33153, 33157}, {33157, 33153}},
        RECENT_CASE{"RepeatingDoesNotReorder", {33151, 33153, 33151}, {33153, 33151}},
        RECENT_CASE{"LowBitsOnly", {0x10000u + 33151}, {33151}},
        RECENT_CASE{"BelowOneHundredAndFromThe36864s", {99, 36864, 59407}, {}},
        RECENT_CASE{
            "FavouriteRangesAndExcludedIds", {33194, 33203, 33629, 33634, 57643, 1096, 33609}, {}},
        RECENT_CASE{"EdgesOfTheExcludedRanges", {33193, 33204}, {33204, 33193}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
