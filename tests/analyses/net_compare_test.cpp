// Net compare on a small board: four pads in two nets under test (layers 1 and 2) and the same
// pads as the reference (layers 10 and 11), then seeded copies: a trace joining two nets, a cut
// net, a renamed net, a no-connection pad and two stacked reference pads.

#include "analyses/net_compare.h"
#include "analyses/net_compare_automation.h"
#include "analyses/net_compare_settings.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_units_scope.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int32_t k_step = 1000000; // 0.1 inch

class NetCompareTest : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        round_ = define_test_dcode(10, k_shape_circle, 300000, 0);
        thin_ = define_test_dcode(11, k_shape_circle, 50000, 0);
        for (int layer : {1, 2, 10, 11}) {
            reset_layer_desc(layer);
            LAYER_DESCRIPTORS[layer].type = layer % 2 ? k_lt_cpu : k_lt_cpl;
            LAYER_DESCRIPTORS[layer].bnum = layer % 2 ? 1 : 2;
            LAYER_DESCRIPTORS[layer].state = LAYER_VISIBLE;
        }
        g_job_setup.reference_start_layer = 10;
        g_job_setup.reference_name = "board.ipc";
    }

    static int32_t word(const char* net) { return (parse_net_text(net) << 6) | 1; }

    REGION* net_pad(int layer, int32_t x, int32_t y, int32_t net_word) {
        REGION* r = pad(0, layer, 0, round_, x, y);
        *item_net_word(KIND_PAD, r->first_item()) = net_word;
        return r;
    }

    // Pads at the four corners of a square on both sides of one netlist (first layer 1 for NUT,
    // 10 for REF): bottom left, bottom right, top left, top right.
    void corners(int first, std::initializer_list<int32_t> words) {
        const lPOINT at[4] = {{0, 0}, {k_step, 0}, {0, k_step}, {k_step, k_step}};
        for (int side : {0, 1}) {
            int k = 0;
            for (int32_t w : words)
                net_pad(first + side, at[k].x, at[k].y, w), ++k;
        }
    }
    // Nets A (bottom row) and B (top row) on both netlists, with the names given.
    void board(const char* nut_a, const char* nut_b, const char* ref_a, const char* ref_b) {
        corners(1, {word(nut_a), word(nut_a), word(nut_b), word(nut_b)});
        corners(10, {word(ref_a), word(ref_a), word(ref_b), word(ref_b)});
    }

    NETCMP_RESULT run(uint8_t flags = 0) {
        report_.clear();
        NETCMP_OPTIONS options;
        options.flags = flags;
        return compare_netlists({1, 2}, options, report_);
    }

    std::string report_;
    int round_ = 0;
    int thin_ = 0;
};

TEST_F(NetCompareTest, CorrespondingNetsMatch) {
    board("A", "B", "A", "B");
    const NETCMP_RESULT r = run();
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.nut_nets, 2);
    // Nets in the order of their numbers: named nets count down from -4 as they are named.
    EXPECT_EQ(report_, "*** Mapped nets (NUT: REF) ***\n B: B\n A: A\n");
    EXPECT_EQ(g_net_compare_errors, nullptr);
}

TEST_F(NetCompareTest, RenamedNetMapsToItsReference) {
    board("GND", "B", "A", "B");
    const NETCMP_RESULT r = run();
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(report_, "*** Mapped nets (NUT: REF) ***\n B: B\n GND: A\n");
}

TEST_F(NetCompareTest, TraceJoiningTwoNetsIsAShortWithItsCause) {
    // A trace from the bottom left to the top left pad: the net under test A takes in the top
    // left pad.
    corners(1, {word("A"), word("A"), word("A"), word("B")});
    corners(10, {word("A"), word("A"), word("B"), word("B")});
    REGION* t = trace(0, 1, 0, thin_, END_PTS{lPOINT(0, 0), lPOINT(0, k_step)});
    *item_net_word(KIND_TRACE, t->first_item()) = word("A");
    const NETCMP_RESULT r = run();
    ASSERT_NE(g_net_compare_errors, nullptr);
    ASSERT_GE(g_net_compare_errors->errors.size(), 1u);
    const ERROR_DESC& e = g_net_compare_errors->errors[0];
    EXPECT_EQ(e.kind, uint32_t(k_netcmp_short));
    ASSERT_EQ(e.nets.size(), 3u);
    EXPECT_EQ(e.nets[0] >> 6, parse_net_text("A"));
    ASSERT_FALSE(e.causes.empty());
    EXPECT_EQ(e.causes[0].element.kind(), KIND_TRACE);
    EXPECT_NE(report_.find(" A: **ERROR** Short found.\n     Check following nets: A B A\n"
                           "     Possible cause: Trace"),
              std::string::npos)
        << report_;
    EXPECT_EQ(r.errors, int(g_net_compare_errors->errors.size()));
}

TEST_F(NetCompareTest, CutNetIsAnOpen) {
    // The right-hand pad of net A forms a net of its own.
    corners(1, {word("A"), word("A2"), word("B"), word("B")});
    corners(10, {word("A"), word("A"), word("B"), word("B")});
    const NETCMP_RESULT r = run();
    EXPECT_EQ(r.errors, 1);
    ASSERT_NE(g_net_compare_errors, nullptr);
    EXPECT_EQ(g_net_compare_errors->errors[0].kind, uint32_t(k_netcmp_open));
    EXPECT_EQ(report_, "*** Mapped nets (NUT: REF) ***\n B: B\n A2: A\n A: A\n"
                       "\n **ERROR** Open(s) found\nList is of the form: NUT nets : "
                       "corresponding REF net\n A2 A: A\n");
}

TEST_F(NetCompareTest, NoConnectionInReferenceOnlyIsANcShort) {
    const int32_t nc = word("N/C") | k_net_no_connection;
    corners(1, {word("A"), word("A"), word("B"), word("B")});
    corners(10, {word("A"), word("A"), nc, nc});
    const NETCMP_RESULT r = run(k_netcmp_mismatched_ncs);
    EXPECT_EQ(r.errors, 1) << report_;
    EXPECT_NE(report_.find(" B: **ERROR** N/C short: N/C\n"), std::string::npos) << report_;
}

TEST_F(NetCompareTest, StackedReferencePadsEndTheRun) {
    board("A", "B", "A", "B");
    net_pad(10, 0, 0, word("C"));
    const NETCMP_RESULT r = run(k_netcmp_ref_inconsistencies);
    EXPECT_EQ(r.nut_nets, -1);
    EXPECT_NE(report_.find(" **ERROR** REF netlist is inconsistent.\nStacked elements"),
              std::string::npos)
        << report_;
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Cannot continue processing."), std::string::npos);
}

TEST_F(NetCompareTest, NetOnlyInNutIsReportedWhenAsked) {
    board("A", "B", "A", "B");
    net_pad(1, k_step / 2, k_step / 2, word("LONE"));
    const NETCMP_RESULT quiet = run();
    EXPECT_EQ(quiet.errors, 0);
    EXPECT_EQ(quiet.unmatched, 1);
    const NETCMP_RESULT flagged = run(k_netcmp_flag_only_nut);
    EXPECT_EQ(flagged.errors, 1);
    EXPECT_NE(report_.find(" LONE: **ERROR** No corresponding net found\n"), std::string::npos);
}

TEST_F(NetCompareTest, LayerStateIsRestoredAfterTheRun) {
    board("A", "B", "A", "B");
    LAYER_DESCRIPTORS[11].bnum = 9; // no NUT counterpart: not compared, and kept
    run();
    EXPECT_EQ(LAYER_DESCRIPTORS[11].bnum, 9);
}

TEST_F(NetCompareTest, NoReferenceLayersIsError162) {
    board("A", "B", "A", "B");
    g_job_setup.reference_start_layer = 200;
    const NETCMP_RESULT r = run();
    EXPECT_EQ(r.nut_nets, -1);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("No layers picked in REF"), std::string::npos);
}

// NetCompare used to store the tolerance and the options read before an unreadable item; now
// every argument is checked first and nothing changes.
TEST_F(NetCompareTest, AutomationChecksEveryArgumentFirst) {
    board("A", "B", "A", "B");
    g_app_settings.set(settings_field::net_compare_options, uint8_t(k_netcmp_mismatched_ncs));
    const VALUE_WITH_UNITS before = g_app_settings.get(settings_field::net_compare_tolerance);
    EXPECT_EQ(NetCompare("All", "FlagOnlyNUT=True, Bogus=1", 0.5), -1);
    EXPECT_EQ(g_app_settings.get(settings_field::net_compare_options), k_netcmp_mismatched_ncs);
    EXPECT_EQ(g_app_settings.get(settings_field::net_compare_tolerance).value, before.value);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("ActiveX arguments are out of range or invalid:\n\"0.5\""),
              std::string::npos)
        << box_texts().back();
    EXPECT_EQ(NetCompare("All", "FlagOnlyNUT=True", -1), -1);

    EXPECT_EQ(NetCompare("All", "FlagOnlyNUT=True, UsePadCenter=False", 0), 0);
    EXPECT_EQ(g_app_settings.get(settings_field::net_compare_options),
              k_netcmp_flag_only_nut | k_netcmp_mismatched_ncs);
}

TEST_F(NetCompareTest, ReferenceStartLayerProperty) {
    EXPECT_EQ(REFStartLayer(), 10);
    EXPECT_TRUE(SetREFStartLayer(3));
    EXPECT_EQ(REFStartLayer(), 3);
    EXPECT_TRUE(g_job_setup.reference_name.IsEmpty());
    EXPECT_FALSE(SetREFStartLayer(0));
    EXPECT_EQ(REFStartLayer(), 3);
}

} // namespace
