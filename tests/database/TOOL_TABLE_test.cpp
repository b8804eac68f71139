#include "database/TOOL_TABLE.h"

#include "database/DCODE_TABLE.h"
#include "support/database_aperture_env.h"

#include <gtest/gtest.h>

namespace {

class ToolTableTest : public ApertureEnv {};

TOOL_PARAMS sample_params() {
    TOOL_PARAMS p;
    p.units = 1;
    p.feed = 120.5;
    p.retract = 300;
    p.speed = 45000;
    p.depth = 0.0625;
    p.hits = 500;
    p.extra_rate = 7.25;
    return p;
}

TEST_F(ToolTableTest, ResetGivesUnmappedFortyMilTools) {
    for (int t = 1; t < 256; ++t) {
        EXPECT_EQ(g_tool_table.types[t], k_tool_unmapped);
        EXPECT_EQ(g_tool_table.diameters[t], 40 * k_mil);
    }
    EXPECT_EQ(g_tool_table.diameters[0], 0);
    EXPECT_EQ(default_drill_diameter(), 400000);
    set_display_unit(k_unit_mm);
    EXPECT_EQ(default_drill_diameter(), 1016000); // 1.016 mm in nanometres
    set_display_unit(k_unit_mil);
}

TEST_F(ToolTableTest, SetToolTypesAndParameters) {
    TOOL_DESC d;
    d.tool = 3;
    d.diameter = 12 * k_mil;
    d.type = k_tool_plated_if_unmapped;
    EXPECT_TRUE(g_tool_table.set_tool(d));
    EXPECT_EQ(g_tool_table.types[3], k_tool_plated);
    g_tool_table.types[4] = k_tool_via;
    d.tool = 4;
    EXPECT_TRUE(g_tool_table.set_tool(d));
    EXPECT_EQ(g_tool_table.types[4], k_tool_via);
    d.type = k_tool_keep;
    d.params = sample_params();
    EXPECT_TRUE(g_tool_table.set_tool(d));
    EXPECT_EQ(g_tool_table.params[4], TOOL_PARAMS());
    d.type = k_tool_nonplated;
    d.params.units = 0;
    EXPECT_TRUE(g_tool_table.set_tool(d));
    EXPECT_EQ(g_tool_table.params[4], TOOL_PARAMS()); // no units: nothing to copy
    d.params.units = 2;
    EXPECT_TRUE(g_tool_table.set_tool(d));
    EXPECT_EQ(g_tool_table.params[4].units, 2);
    d.tool = 256;
    EXPECT_FALSE(g_tool_table.set_tool(d));
    d.tool = 5;
    d.diameter = -3;
    EXPECT_FALSE(g_tool_table.set_tool(d));
    EXPECT_FALSE(check_tool_number(0));
    EXPECT_EQ(error_codes(), std::vector<int>{157});
}

TEST_F(ToolTableTest, ChainsCarryDiameterChangesAndUseCounts) {
    APERTURE drill;
    drill.reset(k_shape_drill);
    drill.x = 0;
    drill.y = 7;
    drill.set_own_tool_type(k_tool_plated);
    ASSERT_TRUE(define_dcode(drill, 20));
    ASSERT_TRUE(define_dcode(drill, 21));
    APERTURE& a = find_dcode(20)->aperture;
    APERTURE& b = find_dcode(21)->aperture;
    // Attached with X 0, the apertures take the tool's diameter.
    EXPECT_EQ(a.x, 40 * k_mil);
    EXPECT_FALSE(a.has_own_tool_type());
    EXPECT_TRUE(g_tool_table.set_diameter(7, 15 * k_mil));
    EXPECT_EQ(a.x, 15 * k_mil);
    EXPECT_EQ(b.x, 15 * k_mil);
    find_dcode(21)->flashes = 4;
    g_tool_table.add_tool_uses(7, 2);
    EXPECT_EQ(chained_use_count(7), 4u);
    EXPECT_EQ(tool_use_count(7), 6u);
    EXPECT_FALSE(g_tool_table.is_unused(7));
    find_dcode(21)->flashes = 0;
    g_tool_table.uses[7] = 0;
    // Removing an entry takes it out of the chain.
    remove_dcode(find_dcode(20));
    EXPECT_EQ(g_tool_table.chains[7], &b);
    EXPECT_EQ(b.next_in_chain(), nullptr);
    g_tool_table.rebuild_chains();
    EXPECT_EQ(g_tool_table.chains[7], &b);
}

TEST_F(ToolTableTest, FindingToolsForDiameters) {
    g_tool_table.types[5] = k_tool_plated;
    g_tool_table.diameters[5] = 33;
    EXPECT_EQ(find_tool_for_diameter(33), 5);
    EXPECT_EQ(find_tool_for_diameter(34), 1);
    EXPECT_EQ(find_tool_by_diameter(33), 5);
    EXPECT_EQ(first_free_tool(6), 6);
    const int rout = g_tool_table.get_rout_tool(0, false);
    EXPECT_EQ(g_tool_table.types[rout], k_tool_rout);
    EXPECT_EQ(g_tool_table.diameters[rout], 1000 * 30000 / 32);
}

// Regression: a rout request of the same diameter as a plated drill in use turned that drill into a
// Rout tool, so its holes would have been routed.
TEST_F(ToolTableTest, GetRoutToolKeepsPlatedDrillInUse) {
    constexpr int32_t d = 123456;
    for (int t = 1; t <= 3; ++t) {
        g_tool_table.types[t] = k_tool_plated;
        g_tool_table.uses[t] = 1;
    }
    g_tool_table.diameters[2] = d;
    const int rout = g_tool_table.get_rout_tool(d, false);
    EXPECT_EQ(rout, 4);
    EXPECT_EQ(g_tool_table.types[2], k_tool_plated);
    EXPECT_EQ(g_tool_table.types[4], k_tool_rout);
    EXPECT_EQ(g_tool_table.diameters[4], d);
    // An existing Rout tool of the diameter is reused.
    EXPECT_EQ(g_tool_table.get_rout_tool(d, false), 4);
    // So is an unused drill of the diameter.
    g_tool_table.uses[2] = 0;
    EXPECT_EQ(g_tool_table.get_rout_tool(d, false), 2);
    EXPECT_EQ(g_tool_table.types[2], k_tool_rout);
}

TEST_F(ToolTableTest, ForcedRoutToolWithoutFreeToolsSkipsDrillsInUse) {
    constexpr int32_t d = 777;
    for (int t = 1; t < 256; ++t) {
        g_tool_table.types[t] = k_tool_plated;
        g_tool_table.uses[t] = 1;
    }
    g_tool_table.diameters[9] = d;
    EXPECT_EQ(g_tool_table.get_rout_tool(d, true), -1);
    EXPECT_EQ(g_tool_table.types[9], k_tool_plated);
    g_tool_table.types[200] = k_tool_rout;
    g_tool_table.diameters[200] = d;
    EXPECT_EQ(g_tool_table.get_rout_tool(d, true), 200);
}

TEST_F(ToolTableTest, ParameterTextRoundTrip) {
    const TOOL_PARAMS p = sample_params();
    EXPECT_EQ(p.to_text(), "English\t120.5\t300\t45000\t0.0625\t500\t7.25");
    TOOL_PARAMS q;
    q.from_text(p.to_text());
    EXPECT_EQ(q, p);
    TOOL_PARAMS r;
    r.extra_rate = 3;
    r.from_text("Metric\t1\t2\t3\t4\t5");
    EXPECT_EQ(r.units, 2);
    EXPECT_EQ(r.hits, 5);
    EXPECT_EQ(r.extra_rate, 3);
    TOOL_PARAMS u;
    u.from_text("  Unknown\t1\t2");
    EXPECT_EQ(u, TOOL_PARAMS());
    u.from_text("");
    EXPECT_EQ(u, TOOL_PARAMS());
}

TEST_F(ToolTableTest, UnitConversionOfParameters) {
    TOOL_PARAMS p = sample_params();
    convert_tool_params_units(p, true);
    EXPECT_EQ(p.units, 2);
    EXPECT_NEAR(p.depth, 0.0625 * 25.4, 1e-12);
    EXPECT_EQ(p.speed, 45000);
    convert_tool_params_units(p, false);
    const TOOL_PARAMS o = sample_params();
    EXPECT_NEAR(p.feed, o.feed, 1e-3);
    EXPECT_NEAR(p.retract, o.retract, 1e-3);
    EXPECT_NEAR(p.depth, o.depth, 1e-12);
    TOOL_PARAMS none;
    convert_tool_params_units(none, true);
    EXPECT_EQ(none, TOOL_PARAMS());
}

TEST_F(ToolTableTest, DescriptionsMatch) {
    TOOL_DESC a;
    a.tool = 2;
    a.diameter = 100000;
    a.type = k_tool_plated;
    TOOL_DESC b = a;
    b.diameter = 100090;
    EXPECT_TRUE(a.matches(b));
    b.diameter = 100200;
    EXPECT_FALSE(a.matches(b));
    b = a;
    b.type = k_tool_unmapped;
    EXPECT_TRUE(a.matches(b));
    b.type = k_tool_via;
    EXPECT_FALSE(a.matches(b));
    const APERTURE drill = a.to_aperture();
    EXPECT_EQ(drill.shape, k_shape_drill);
    EXPECT_TRUE(drill.is_plated_drill());
    EXPECT_EQ(TOOL_DESC::from_aperture(drill), a);
}

} // namespace

// Whether a tool's hole type is known after requests through set_tool and merge_tool: type 7
// gives an unmapped tool Plated only as a default; a type stated later replaces the default; a
// default never replaces a stated type; keep (6) changes nothing.
struct TypeKnownCase {
    const char* name;
    uint32_t first, second; // request types; k_tool_unmapped as second: no second request
    uint8_t type;
    bool known;
};

class ToolTypeKnown : public ToolTableTest, public ::testing::WithParamInterface<TypeKnownCase> {};

TEST_P(ToolTypeKnown, ThroughSetToolAndMergeTool) {
    const TypeKnownCase& c = GetParam();
    for (bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merge_tool" : "set_tool");
        g_tool_table.reset();
        for (uint32_t type : {c.first, c.second}) {
            if (type == k_tool_unmapped)
                continue;
            TOOL_DESC d;
            d.tool = 9;
            d.diameter = 12 * k_mil;
            d.type = type;
            if (merge)
                g_tool_table.merge_tool(d);
            else
                ASSERT_TRUE(g_tool_table.set_tool(d));
        }
        EXPECT_EQ(g_tool_table.types[9], c.type);
        EXPECT_EQ(g_tool_table.type_known(9), c.known);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ToolTypeKnown,
    ::testing::Values(
        TypeKnownCase{"default_on_unmapped", 7, k_tool_unmapped, k_tool_plated, false},
        TypeKnownCase{"stated_after_default", 7, k_tool_plated, k_tool_plated, true},
        TypeKnownCase{"nonplated_after_default", 7, k_tool_nonplated, k_tool_nonplated, true},
        TypeKnownCase{"rout_after_default", 7, k_tool_rout, k_tool_rout, true},
        TypeKnownCase{"default_after_stated", k_tool_plated, 7, k_tool_plated, true},
        TypeKnownCase{"default_after_nonplated", k_tool_nonplated, 7, k_tool_nonplated, true},
        TypeKnownCase{"keep_after_default", 7, k_tool_keep, k_tool_plated, false},
        TypeKnownCase{"stated_plated", k_tool_plated, k_tool_unmapped, k_tool_plated, true}),
    [](const ::testing::TestParamInfo<TypeKnownCase>& info) { return info.param.name; });

// A default travels with the tool: a copy of the table's entry (renumbering), a drill aperture
// that re-attaches to its tool; a reset and a rout tool end it.
TEST_F(ToolTableTest, ADefaultTravelsWithItsTool) {
    TOOL_DESC d;
    d.tool = 4;
    d.diameter = 20 * k_mil;
    d.type = k_tool_plated_if_unmapped;
    ASSERT_TRUE(g_tool_table.set_tool(d));
    TOOL_DESC copy = TOOL_DESC::from_table(4);
    EXPECT_TRUE(copy.type_defaulted);
    copy.tool = 5;
    ASSERT_TRUE(g_tool_table.set_tool(copy));
    EXPECT_EQ(g_tool_table.types[5], k_tool_plated);
    EXPECT_FALSE(g_tool_table.type_known(5));
    // A drill aperture of the tool, copied with its type, states nothing new.
    {
        APERTURE drill = TOOL_DESC::from_table(4).to_aperture();
        drill.attach_tool(k_tool_plated);
        EXPECT_FALSE(g_tool_table.type_known(4));
    }
    // A rout tool of that size takes the number: a rout type is stated.
    EXPECT_EQ(g_tool_table.get_rout_tool(20 * k_mil, false), 4);
    EXPECT_TRUE(g_tool_table.type_known(4));
    g_tool_table.reset();
    EXPECT_FALSE(g_tool_table.type_known(5));
    EXPECT_EQ(g_tool_table.type_defaulted[5], 0);
}
