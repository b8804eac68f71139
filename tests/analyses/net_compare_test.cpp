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
#include "foundation/units.h"
#include "polyops/skeleton.h"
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
    // Without FlagOnlyNUT such a net is silent: not counted, nothing written.
    const NETCMP_RESULT quiet = run();
    EXPECT_EQ(quiet.errors, 0);
    EXPECT_EQ(quiet.unmatched, 0);
    EXPECT_EQ(quiet.nut_nets, 3);
    EXPECT_EQ(report_.find("LONE"), std::string::npos) << report_;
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

// Seeded boards as a table: what each gives as errors (kinds in order, the first error's nets by
// name) and the report text after the mapping lines' header, golden.
struct SeededCase {
    const char* name;
    // Builds the board on the fixture (nets by name through word()).
    void (*build)(NetCompareTest& t);
    uint8_t flags;
    int32_t tolerance;
    std::vector<uint32_t> kinds;
    const char* first_nets; // the first error's nets, names separated by blanks
    const char* report;     // the whole report text
};
std::ostream& operator<<(std::ostream& o, const SeededCase& c) {
    return o << c.name;
}

class NetCompareSeeded : public NetCompareTest, public ::testing::WithParamInterface<SeededCase> {
public:
    using NetCompareTest::board;
    using NetCompareTest::corners;
    using NetCompareTest::net_pad;
    using NetCompareTest::pad;
    using NetCompareTest::word;
    int thin() const { return thin_; }
};

const SeededCase k_seeded[] = {
    {"one_to_one",
     [](NetCompareTest& t) { static_cast<NetCompareSeeded&>(t).board("A", "B", "A", "B"); },
     0,
     0,
     {},
     "",
     "*** Mapped nets (NUT: REF) ***\n B: B\n A: A\n"},
    // Net A's right-hand pads moved to REF net B's rows: NUT A reaches REF nets A, B and C.
    {"short_of_three_nets",
     [](NetCompareTest& t) {
         auto& s = static_cast<NetCompareSeeded&>(t);
         s.corners(1, {s.word("A"), s.word("A"), s.word("A"), s.word("A")});
         s.corners(10, {s.word("A"), s.word("B"), s.word("C"), s.word("C")});
     },
     0,
     0,
     {k_netcmp_short},
     "A B A C",
     "*** Mapped nets (NUT: REF) ***\n A: **ERROR** Short(s) found.\n"
     "     Check following nets: A B A C\n"},
    // The N/C point under test lies on REF net B's pad: an open N/C (kind 3) with its point.
    {"nc_point_on_a_reference_net",
     [](NetCompareTest& t) {
         auto& s = static_cast<NetCompareSeeded&>(t);
         const int32_t nc = s.word("N/C") | k_net_no_connection;
         s.corners(1, {s.word("A"), s.word("A"), s.word("B"), nc});
         s.corners(10, {s.word("A"), s.word("A"), s.word("B"), s.word("B")});
     },
     k_netcmp_mismatched_ncs,
     0,
     {k_netcmp_nc_open},
     "B N/C N/C",
     "*** Mapped nets (NUT: REF) ***\n B: B\n A: A\n\n\nOpen N/Cs in NUT:\n"
     " N/C: B  (1, 1)...\n"},
    // Every NUT pad between the REF pads: nothing maps.
    {"nothing_maps",
     [](NetCompareTest& t) {
         auto& s = static_cast<NetCompareSeeded&>(t);
         s.corners(10, {s.word("A"), s.word("A"), s.word("B"), s.word("B")});
         for (int layer : {1, 2})
             s.net_pad(layer, k_step / 2, k_step / 2, s.word("A"));
     },
     0,
     0,
     {},
     "",
     "*** Mapped nets (NUT: REF) ***\n\nCould not match the nets.\nThese could be different "
     "boards or they may not be properly aligned.\n"},
    // Pad centres one unit apart: matched by the tolerance only.
    {"centres_within_the_tolerance",
     [](NetCompareTest& t) {
         auto& s = static_cast<NetCompareSeeded&>(t);
         for (int layer : {1, 2}) {
             s.net_pad(layer, 1, 0, s.word("A"));
             s.net_pad(layer, k_step + 1, 0, s.word("A"));
         }
         for (int layer : {10, 11}) {
             s.net_pad(layer, 0, 0, s.word("A"));
             s.net_pad(layer, k_step, 0, s.word("A"));
         }
     },
     k_netcmp_use_pad_center,
     1,
     {},
     "",
     "*** Mapped nets (NUT: REF) ***\n A: A\n"},
    {"centres_apart_without_tolerance",
     [](NetCompareTest& t) {
         auto& s = static_cast<NetCompareSeeded&>(t);
         for (int layer : {1, 2}) {
             s.net_pad(layer, 1, 0, s.word("A"));
             s.net_pad(layer, k_step, 0, s.word("B"));
         }
         for (int layer : {10, 11}) {
             s.net_pad(layer, 0, 0, s.word("A"));
             s.net_pad(layer, k_step, 0, s.word("B"));
         }
     },
     k_netcmp_use_pad_center | k_netcmp_flag_only_nut,
     0,
     {k_netcmp_only_in_nut},
     "A",
     "*** Mapped nets (NUT: REF) ***\n B: B\n A: **ERROR** No corresponding net found\n"},
    // A reference plane pad far wider than the others, reached by a NUT pad near its right end.
    {"wide_reference_pad",
     [](NetCompareTest& t) {
         auto& s = static_cast<NetCompareSeeded&>(t);
         s.board("A", "B", "A", "B");
         const int plane = define_test_dcode(12, k_shape_rectangle, 8 * k_step, 300000);
         for (int layer : {10, 11}) {
             REGION* r = s.pad(0, layer, 0, plane, 6 * k_step, 0);
             *item_net_word(KIND_PAD, r->first_item()) = s.word("PLANE");
         }
         for (int layer : {1, 2})
             s.net_pad(layer, 9 * k_step + k_step / 2, 0, s.word("PLANE"));
     },
     0,
     0,
     {},
     "",
     "*** Mapped nets (NUT: REF) ***\n PLANE: PLANE\n B: B\n A: A\n"},
};

TEST_P(NetCompareSeeded, GivesTheExpectedErrorsAndReport) {
    const SeededCase& c = GetParam();
    c.build(*this);
    report_.clear();
    NETCMP_OPTIONS options;
    options.flags = c.flags;
    options.tolerance = c.tolerance;
    const NETCMP_RESULT r = compare_netlists({1, 2}, options, report_);
    EXPECT_EQ(report_, c.report);
    std::vector<uint32_t> kinds;
    std::string nets;
    if (g_net_compare_errors) {
        for (const ERROR_DESC& e : g_net_compare_errors->errors)
            kinds.push_back(e.kind);
        for (int32_t n : g_net_compare_errors->errors[0].nets)
            nets +=
                (nets.empty() ? "" : " ") + std::string(net_word_text(n & ~1, false).GetString());
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(nets, c.first_nets);
    if (!c.kinds.empty()) {
        EXPECT_EQ(r.errors, int(c.kinds.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, NetCompareSeeded, ::testing::ValuesIn(k_seeded),
                         [](const auto& info) { return std::string(info.param.name); });

// "Could not match" counts as one error and keeps no error object.
TEST_F(NetCompareTest, NothingMatchedIsOneErrorWithoutBrowserData) {
    corners(10, {word("A"), word("A"), word("B"), word("B")});
    net_pad(1, k_step / 2, k_step / 2, word("A"));
    const NETCMP_RESULT r = run();
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(g_net_compare_errors, nullptr);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Could not match the nets."), std::string::npos);
}

// Two shorting traces: both are causes, the first in the walk named in the report.
TEST_F(NetCompareTest, EveryShortingElementIsACause) {
    corners(1, {word("A"), word("A"), word("A"), word("A")});
    corners(10, {word("A"), word("A"), word("B"), word("B")});
    for (int32_t x : {0, k_step}) {
        REGION* t = trace(0, 1, 0, thin_, END_PTS{lPOINT(x, 0), lPOINT(x, k_step)});
        *item_net_word(KIND_TRACE, t->first_item()) = word("A");
    }
    // A trace of the net that stays within REF net A is no cause.
    REGION* inside = trace(0, 1, 0, thin_, END_PTS{lPOINT(0, 0), lPOINT(k_step, 0)});
    *item_net_word(KIND_TRACE, inside->first_item()) = word("A");
    run();
    ASSERT_NE(g_net_compare_errors, nullptr);
    const ERROR_DESC& e = g_net_compare_errors->errors.at(0);
    EXPECT_EQ(e.kind, uint32_t(k_netcmp_short));
    int traces = 0;
    for (const ERROR_CAUSE& cause : e.causes) {
        traces += cause.element.kind() == KIND_TRACE;
        const END_PTS s = cause.element.segment();
        EXPECT_EQ(s.p1.x, s.p2.x) << "only the vertical traces join A and B";
    }
    EXPECT_EQ(traces, 2);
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
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), "Error 158:\nInvalid layer number: 0\nMust be between 1 and 255");
    EXPECT_FALSE(SetREFStartLayer(256));
    // Layer 1 would leave no layer under test: the record stays.
    g_job_setup.reference_name = "board.ipc";
    EXPECT_TRUE(SetREFStartLayer(1));
    EXPECT_EQ(REFStartLayer(), 3);
    EXPECT_STREQ(g_job_setup.reference_name.GetString(), "board.ipc");
}

// The skeleton properties: a bad value reports error 136 and keeps the stored one.
TEST_F(NetCompareTest, SkeletonPropertiesCheckTheirValues) {
    const uint8_t type = g_skeleton_type;
    const VALUE_WITH_UNITS width = g_skeleton_brush_width;
    EXPECT_TRUE(SetPolySkeletonMethod(2));
    EXPECT_EQ(PolySkeletonMethod(), 2);
    EXPECT_FALSE(SetPolySkeletonMethod(3));
    EXPECT_EQ(PolySkeletonMethod(), 2);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("\"3 (should be between 0 and 2)\""), std::string::npos)
        << box_texts().back();
    EXPECT_TRUE(SetPolySkeletonBrushWidth(0.25));
    EXPECT_DOUBLE_EQ(PolySkeletonBrushWidth(), 0.25);
    EXPECT_FALSE(SetPolySkeletonBrushWidth(-1));
    EXPECT_DOUBLE_EQ(PolySkeletonBrushWidth(), 0.25);
    g_skeleton_type = type;
    g_skeleton_brush_width = width;
}

} // namespace
