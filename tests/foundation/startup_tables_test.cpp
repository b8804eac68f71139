/*
 * Registers two builders and checks that start-up runs them once, by rank, together with the
 * program's own tables, and then checks values in some of those tables. Builders registered before
 * the run wait for it, while later ones run immediately. The order test needs to make the first
 * run in its process, because a second run builds nothing.
 */
#include "foundation/startup_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Records the builders as they run, independent of the names that run_startup_tables returns.
std::vector<int> g_order;

void early() {
    g_order.push_back(1);
}
void late() {
    g_order.push_back(2);
}

// Registered in the opposite order of their ranks: the ranks decide.
const StartupTableRegistration g_late("test late", StartupRank::geometry_kits, late);
const StartupTableRegistration g_early("test early", StartupRank::application, early);

TEST(StartupTables, BuiltOnceInRankOrder) {
    std::vector<CString> built = run_startup_tables();
    auto pos = [&](const char* name) {
        // A missing name gives the end position, so the chain of strict comparisons also proves
        // that every name but the last is present. g_order shows that the last was built.
        return std::find(built.begin(), built.end(), CString(name)) - built.begin();
    };
    ASSERT_LT(pos("settings record"), pos("test early"));
    EXPECT_LT(pos("test early"), pos("aperture primitive lists"));
    EXPECT_LT(pos("aperture primitive lists"), pos("foundation vocabulary"));
    EXPECT_LT(pos("foundation vocabulary"), pos("test late"));
    EXPECT_EQ(g_order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(run_startup_tables().empty());
    EXPECT_EQ(g_order.size(), 2u);

    // A registration after start-up is built at once.
    static int late_builds = 0;
    // The variable is static so that the lambda can change it without a capture.
    StartupTableRegistration after("after", StartupRank::tables, [] { ++late_builds; });
    EXPECT_EQ(late_builds, 1);
}

TEST(StartupTables, VocabularyValues) {
    EXPECT_STREQ(aoi_attribute_names()[0], "Inspected_Material");
    EXPECT_STREQ(aoi_attribute_names()[4], "Etch_factor");
    EXPECT_EQ(code_bit_map().size(), 10u);
    // The bits do not simply follow the codes: 19 is five above 14, but its bit is ten places
    // higher.
    EXPECT_EQ(code_bit_map().at(14), 0x1u);
    EXPECT_EQ(code_bit_map().at(19), 0x400u);
    EXPECT_EQ(code_bit_map().at(23), 0x8000u);
    EXPECT_EQ(walk_error_marker_text(), ">>> ERROR <<<");
    EXPECT_EQ(dimension_prompt_text(), "0.0 mil");
}

TEST(StartupTables, VpiRecordHoldsItsValuesAndZerosElsewhere) {
    const VPI_RECORD& r = vpi_record();
    EXPECT_STREQ(r.name, "<VPI>");
    // Starts right behind the five characters of "<VPI>", so the terminator and all the unused
    // rest of the name are checked for zeros.
    for (size_t i = 5; i < sizeof r.name; ++i)
        EXPECT_EQ(r.name[i], 0) << i;
    EXPECT_EQ(r.words[0], 60);
    EXPECT_EQ(r.words[1], 2);
    EXPECT_EQ(r.packed, 263681u);
    EXPECT_EQ(r.short_word, 768u);
}

} // namespace
