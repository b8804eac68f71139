// Netlist extraction on a hand-made two-layer board: pads and traces on top and bottom copper,
// a plated hole and a via layer joining the sides, a non-plated hole joining nothing, a
// negative-free stack-up. The nets found, the net words of the holes, the exported IPC-D-356
// file read back as the reference of a net compare (no opens, no shorts; a seeded open and a
// seeded short give one of each), the mask layer's negative bit given back, the refusals
// (unknown method), a second drill layer taken with the first and the automation entries' method
// names.
#include "analyses/drc/board_layer_netlist.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/drc/netlist_extraction.h"
#include "analyses/engines/contour_netlist.h"
#include "analyses/net_compare.h"
#include "analyses/result_windows.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "foundation/CFolderUtils.h"
#include "foundation/messages.h"
#include "importers/netlist_import.h"
#include "support/database_test_dcode.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr int32_t k_mil = 10000; // database units per mil at resolution 1000

class ContourNetlistTest : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        install_tool_diameters();
        folder_ = std::make_unique<TEMP_FOLDER_SCOPE>("netlist-test");
        base_ = CFolderUtils::StandardName(folder_->path().GetString()) + "board";
        result_windows() = RESULT_WINDOWS();
        result_windows().job_path = [this] { return base_ + ".bin"; };
        pad_ = define_test_dcode(10, k_shape_circle, 60 * k_mil, 0);
        trace_ = define_test_dcode(11, k_shape_circle, 10 * k_mil, 0);
        hole_ = define_test_dcode(12, k_shape_circle, 30 * k_mil, 0);
        unplated_ = define_test_dcode(13, k_shape_drill, 30 * k_mil, 0);
        g_dcode_table.entries[unplated_].aperture.set_own_tool_type(k_tool_nonplated);
        layer(1, k_lt_cpu, 1, "top");
        layer(2, k_lt_cpl, 2, "bottom");
        layer(3, k_lt_dri, 3, "drill");
        layer(4, k_lt_via, 4, "L1L2 vias");
        // Top: A - trace - B at the plated hole; C alone; D over the non-plated hole; F over
        // the via.
        top_a = at(1, 0, 0);
        trace(0, 1, 1, trace_, {lPOINT(0, 0), lPOINT(x(10), 0)});
        top_b = at(1, 10, 0);
        top_c = at(1, 30, 0);
        top_d = at(1, 50, 0);
        top_f = at(1, 70, 0);
        // Bottom: the plated hole's pad - trace - E; the non-plated hole's pad; the via's pad.
        bottom_b = at(2, 10, 0);
        trace(0, 2, 1, trace_, {lPOINT(x(10), 0), lPOINT(x(10), x(20))});
        bottom_e = at(2, 10, 20);
        bottom_d = at(2, 50, 0);
        bottom_f = at(2, 70, 0);
        pad(0, 3, 1, hole_, x(10), 0);
        pad(0, 3, 1, unplated_, x(50), 0);
        pad(0, 4, 1, hole_, x(70), 0);
        for (int l = 1; l <= 4; ++l)
            ELEMENT_TABLES[0].raise_highest(l);
        g_app_settings.set(netlist_settings::word1, uint16_t(0));
        g_app_settings.set(netlist_settings::word2, uint16_t(0));
    }
    void TearDown() override {
        result_windows() = RESULT_WINDOWS();
        folder_.reset();
        NetlistJobEnv::TearDown();
    }
    static int32_t x(int tens) { return tens * 10 * k_mil; } // tens of mils
    static void layer(int l, int type, int bnum, const char* name) {
        reset_layer_desc(l);
        LAYER_DESCRIPTORS[l].type = uint8_t(type);
        LAYER_DESCRIPTORS[l].bnum = uint8_t(bnum);
        LAYER_DESCRIPTORS[l].state = LAYER_VISIBLE;
        LAYER_DESCRIPTORS[l].name = name;
    }
    PAD_ITEM* at(int l, int xm, int ym) {
        REGION* r = pad(0, l, 1, pad_, x(xm), x(ym));
        return static_cast<PAD_ITEM*>(r->first_item());
    }
    static PAD_ITEM* hole_at(int l, int32_t px) {
        for (REGION* r = ELEMENT_TABLES[0].layers[l].head->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                if (r->kind == KIND_PAD && static_cast<PAD_ITEM*>(i)->pos.x == px)
                    return static_cast<PAD_ITEM*>(i);
        return nullptr;
    }
    static int net(const PAD_ITEM* p) { return net_word_has_net(p->net) ? p->net >> 6 : 0; }

    std::unique_ptr<TEMP_FOLDER_SCOPE> folder_;
    CString base_;
    int pad_ = 0, trace_ = 0, hole_ = 0, unplated_ = 0;
    PAD_ITEM *top_a = nullptr, *top_b = nullptr, *top_c = nullptr, *top_d = nullptr,
             *top_f = nullptr, *bottom_b = nullptr, *bottom_e = nullptr, *bottom_d = nullptr,
             *bottom_f = nullptr;
};

TEST_F(ContourNetlistTest, NetsJoinThroughPlatedHolesAndViasOnly) {
    ASSERT_EQ(g_dcode_table.entries[unplated_].aperture.effective_tool_type(), k_tool_nonplated);
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    // A, B (top), B, E (bottom) are one net through the plated hole.
    EXPECT_GT(net(top_a), 0) << g_netlist_last_message.GetString() << " boards " << cnl_last_summary().board_layers;
    EXPECT_EQ(net(top_a), net(top_b));
    EXPECT_EQ(net(top_a), net(bottom_b));
    EXPECT_EQ(net(top_a), net(bottom_e));
    EXPECT_EQ(net(hole_at(3, x(10))), net(top_a));
    // The via layer joins F on both sides; the non-plated hole joins nothing.
    EXPECT_EQ(net(top_f), net(bottom_f));
    EXPECT_EQ(net(hole_at(4, x(70))), net(top_f));
    EXPECT_NE(net(top_d), net(bottom_d));
    EXPECT_EQ(net(hole_at(3, x(50))), 0);
    // Every other pair differs.
    const std::set<int> distinct = {net(top_a), net(top_c), net(top_d), net(bottom_d),
                                    net(top_f)};
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(cnl_last_summary().nets, 5);
    EXPECT_EQ(cnl_last_summary().holes, 2);
    // The trace between A and B carries their net too.
    const REGION* traces = nullptr;
    for (REGION* r = ELEMENT_TABLES[0].layers[1].head->first; r; r = r->next)
        if (r->kind == KIND_TRACE)
            traces = r;
    ASSERT_NE(traces, nullptr);
    EXPECT_EQ(static_cast<TRACE_ITEM*>(traces->first_item())->net >> 6, net(top_a));
    EXPECT_NE(g_netlist_last_message.Find("Netlist finished"), -1);
}

TEST_F(ContourNetlistTest, ExportedNetFileFeedsNetCompareWithoutErrors) {
    g_app_settings.set(netlist_settings::word1, uint16_t(k_cnl_export));
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    const std::string file = std::string(base_.GetString()) + ".f01";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("317"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("999"), std::string::npos);
    // The file read back as the reference netlist.
    ASSERT_TRUE(import_netlist(file.c_str(), "board.f01", 10)) << g_last_error_text.GetString();
    std::set<int> boards;
    for (int l = 10; l <= 255; ++l)
        if (layer_has_data(l))
            boards.insert(layer_desc(l).bnum);
    ASSERT_FALSE(boards.empty());
    std::string report;
    NETCMP_OPTIONS options;
    options.flags = k_netcmp_use_pad_center;
    NETCMP_RESULT r = compare_netlists({1, 2}, options, report);
    EXPECT_EQ(r.errors, 0) << report;
    EXPECT_EQ(r.nut_nets, 5) << report << text.str();
    // A seeded open (E cut off from A and B), then a seeded short (F's pads given A's net).
    const int32_t a_net = top_a->net, f_net = top_f->net;
    const auto kinds_after = [&](const char* what) {
        report.clear();
        compare_netlists({1, 2}, options, report);
        std::map<uint32_t, int> kinds;
        if (g_net_compare_errors)
            for (const ERROR_DESC& e : g_net_compare_errors->errors)
                ++kinds[e.kind];
        EXPECT_EQ(kinds.size(), 1u) << what << report;
        return kinds;
    };
    bottom_e->net = (900 << 6);
    EXPECT_EQ(kinds_after("open")[k_netcmp_open], 1);
    bottom_e->net = a_net;
    top_f->net = bottom_f->net = a_net;
    EXPECT_EQ(kinds_after("short")[k_netcmp_short], 1);
    top_f->net = bottom_f->net = f_net;
    EXPECT_EQ(compare_netlists({1, 2}, options, report).errors, 0);
}

TEST_F(ContourNetlistTest, MaskLayerKeepsItsNegativeBit) {
    layer(5, k_lt_msu, 5, "mask");
    LAYER_DESCRIPTORS[5].state |= LAYER_NEGATIVE;
    pad(0, 5, 1, pad_, x(30), 0);
    ELEMENT_TABLES[0].raise_highest(5);
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    EXPECT_TRUE(LAYER_DESCRIPTORS[5].state & LAYER_NEGATIVE);
}

// Plated and non-plated drill files, one per span, are the normal case: the extraction takes
// the holes of every drill layer, the plated ones joining the sides, without asking to combine.
TEST_F(ContourNetlistTest, ASecondDrillLayerIsTakenWithTheFirst) {
    layer(5, k_lt_pth, 5, "drill2");
    PAD_ITEM* bottom_c = at(2, 30, 0);
    pad(0, 5, 1, hole_, x(30), 0);
    ELEMENT_TABLES[0].raise_highest(5);
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    EXPECT_NE(net(top_c), 0);
    EXPECT_EQ(net(top_c), net(bottom_c)) << "the second layer's plated hole joins the sides";
    EXPECT_EQ(net(top_b), net(bottom_b)) << "the first layer's hole still joins";
    EXPECT_NE(net(top_d), net(bottom_d)) << "a non-plated hole joins nothing";
    EXPECT_NE(net(top_c), net(top_a));
}

struct MethodCase {
    const char* method;
    bool extract_ok;
    bool refused; // error 136
};

TEST_F(ContourNetlistTest, AutomationMethodsAreMatchedAsTheChecksMatchThem) {
    const MethodCase cases[] = {{"", false, true},         {"Bogus", false, true},
                                {"Hist", false, false},    {"clear", false, false},
                                {"Contour", true, false},  {"c", false, false}, {"co", true, false},
                                {"VECTOR", true, false}};
    for (const MethodCase& c : cases) {
        g_last_error_text.Empty();
        const std::string file = std::string(base_.GetString()) + "_" + c.method + ".f01";
        EXPECT_EQ(ExtractNetlist(c.method, file.c_str()), c.extract_ok)
            << c.method << ": " << g_last_error_text.GetString() << " / "
            << g_status_text.GetString() << " / " << g_netlist_last_message.GetString();
        EXPECT_EQ(g_last_error_text.Find("ActiveX arguments") != -1, c.refused) << c.method;
    }
    // LloydDoyle exports only through the raster method; other methods are refused.
    g_last_error_text.Empty();
    EXPECT_FALSE(LloydDoyle("Export", "Contour", nullptr));
    EXPECT_NE(g_last_error_text.Find("ActiveX arguments"), -1);
    EXPECT_TRUE(LloydDoyle("Extract", "Contour", nullptr)) << g_last_error_text.GetString();
    // The raster method refuses the nanometre resolution of this job before anything else.
    g_last_error_text.Empty();
    EXPECT_FALSE(LloydDoyle("Extract", "Raster", nullptr));
    EXPECT_NE(g_last_error_text.Find("nanometer resolution"), -1) << g_last_error_text.GetString();
}

// The pads carried named nets (a net-info import) before the run: where the copper joins two of
// them the run writes a short-circuit point beside the job, at the pad of the smaller net
// nearest to the larger; the next run, with nothing shorted, writes the file empty.
TEST_F(ContourNetlistTest, CopperJoiningTwoNamedNetsIsWrittenAsAShortCircuitPoint) {
    const auto named = [](const char* name) { return parse_net_text(name) << 6; };
    top_a->net = named("GND");
    bottom_e->net = named("GND");
    top_b->net = named("VCC"); // joined to A by the top trace
    top_c->net = named("SIG");
    const std::string sct = std::string(base_.GetString()) + ".sct";
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    EXPECT_EQ(cnl_last_summary().shorts, 1) << g_netlist_last_message.GetString();
    std::vector<std::pair<int32_t, int32_t>> points;
    ASSERT_TRUE(read_short_circuit_points(sct.c_str(), points)) << sct;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].first, top_b->pos.x, 1);
    EXPECT_NEAR(points[0].second, top_b->pos.y, 1);
    // The nets are the extraction's now: nothing is shorted, and the old point is gone.
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    EXPECT_EQ(cnl_last_summary().shorts, 0);
    points.clear();
    ASSERT_TRUE(read_short_circuit_points(sct.c_str(), points));
    EXPECT_TRUE(points.empty());
    // A caller's net file names the run's files: the points go beside it.
    top_a->net = named("GND");
    top_b->net = named("VCC");
    const std::string file = std::string(base_.GetString()) + "_named.ipc";
    ASSERT_TRUE(extract_contour_netlist(false, file.c_str())) << g_last_error_text.GetString();
    points.clear();
    ASSERT_TRUE(read_short_circuit_points((std::string(base_.GetString()) + "_named.sct").c_str(),
                                          points));
    EXPECT_EQ(points.size(), 1u);
}

// The points file holds one unit exactly: written and read back at both resolutions.
TEST_F(ContourNetlistTest, ShortCircuitFileKeepsEveryDatabaseUnit) {
    const std::vector<std::pair<int32_t, int32_t>> points = {
        {0, 0}, {1, -1}, {123456789, -987654321}, {-7, 999999999}};
    for (const int resolution : {100, 1000}) {
        RESOLUTION = resolution;
        const std::string file =
            std::string(base_.GetString()) + "_" + std::to_string(resolution) + ".sct";
        ASSERT_TRUE(write_short_circuit_points(file.c_str(), "board", points));
        std::vector<std::pair<int32_t, int32_t>> back;
        ASSERT_TRUE(read_short_circuit_points(file.c_str(), back));
        EXPECT_EQ(back, points) << resolution;
    }
    RESOLUTION = 1000;
}

// Without combining, the plated hole and the via still give their nets to the holes, but the
// two sides keep nets of their own.
TEST_F(ContourNetlistTest, WithoutCombiningTheSidesKeepTheirOwnNets) {
    g_app_settings.set(netlist_settings::word1, uint16_t(k_cnl_no_combine));
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    EXPECT_EQ(net(top_a), net(top_b));
    EXPECT_EQ(net(bottom_b), net(bottom_e));
    EXPECT_NE(net(top_a), net(bottom_b));
    EXPECT_NE(net(top_f), net(bottom_f));
    EXPECT_EQ(net(hole_at(3, x(10))), net(top_a)) << "the hole takes its first board layer's net";
    EXPECT_EQ(cnl_last_summary().nets, 7);
}

// A hole whose centre lies on no copper joins the copper its barrel touches: a trace ending
// inside the hole, off its centre and between the directions a ring of probe points would try.
TEST_F(ContourNetlistTest, AHoleJoinsCopperItsBarrelTouchesOffItsCentre) {
    const double a = M_PI / 8; // 22.5 degrees
    const lPOINT centre(x(90), 0);
    const auto along = [&](double mils) {
        return lPOINT(centre.x + int32_t(std::lround(mils * k_mil * std::cos(a))),
                      int32_t(std::lround(mils * k_mil * std::sin(a))));
    };
    REGION* t = trace(0, 1, 1, trace_, {along(10), along(100)});
    pad(0, 3, 1, hole_, centre.x, centre.y);
    PAD_ITEM* below = at(2, 90, 0);
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    const int32_t trace_net = static_cast<TRACE_ITEM*>(t->first_item())->net;
    ASSERT_TRUE(net_word_has_net(trace_net));
    EXPECT_EQ(trace_net >> 6, net(below));
    EXPECT_EQ(net(hole_at(3, centre.x)), net(below));
}

// Areas are not walked for islands: a pad inside the hole of a closed trace ring, touching it
// nowhere, is an area and a net of its own, with combining on and off alike.
TEST_F(ContourNetlistTest, AnIslandInTheHoleOfAnotherAreaIsItsOwnNet) {
    const lPOINT corners[] = {lPOINT(x(100), -x(20)), lPOINT(x(140), -x(20)),
                              lPOINT(x(140), x(20)), lPOINT(x(100), x(20))};
    for (int i = 0; i < 4; ++i)
        trace(0, 1, 1, trace_, {corners[i], corners[(i + 1) % 4]});
    PAD_ITEM* on_ring = at(1, 100, -20);
    PAD_ITEM* island = at(1, 120, 0);
    for (const uint16_t options : {uint16_t(0), uint16_t(k_cnl_no_combine)}) {
        SCOPED_TRACE(options ? "without combining" : "combining");
        g_app_settings.set(netlist_settings::word1, options);
        ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
        EXPECT_GT(net(on_ring), 0);
        EXPECT_GT(net(island), 0);
        EXPECT_NE(net(island), net(on_ring));
        EXPECT_EQ(cnl_last_summary().nets, options ? 9 : 7);
    }
}

// The vector run's job files: the environment (version 4), the data file and the parameter
// file with what the data file counted; the run itself leaves none of them behind.
TEST_F(ContourNetlistTest, VectorJobFilesHoldTheEnvironmentTheDataAndTheParameters) {
    const CString base = base_ + "_vector";
    ASSERT_TRUE(write_vector_job(base, "NET", active_layers_with_data()))
        << g_last_error_text.GetString();
    EXPECT_EQ(g_vector_job_base, base);
    std::ifstream env((base + ".env").GetString(), std::ios::binary);
    std::string first;
    std::getline(env, first);
    EXPECT_EQ(first, "[<4\r");
    std::stringstream env_text;
    env_text << env.rdbuf();
    EXPECT_NE(env_text.str().find("4 2 1 L1L2_vias 3 4"), std::string::npos) << env_text.str();
    std::ifstream data((base + ".bn").GetString(), std::ios::binary | std::ios::ate);
    EXPECT_GT(int(data.tellg()), 100);
    std::ifstream ini((base + ".ini").GetString(), std::ios::binary);
    std::stringstream ini_text;
    ini_text << ini.rdbuf();
    const std::string folder = CFolderUtils::StandardName(folder_->path().GetString()).GetString();
    EXPECT_EQ(ini_text.str(), "[NET]\r\nUnits=English\r\nDirectory=" + folder +
                                  "\r\nNumPads=12\r\nNumTraces=2\r\nNumArcs=0\r\n");
    // A whole run: its files are gone afterwards.
    ASSERT_TRUE(extract_vector_netlist(true, (base_ + "_v.f01").GetString()))
        << g_last_error_text.GetString();
    EXPECT_TRUE(g_vector_job_base.IsEmpty());
}

} // namespace

namespace {

// The job's own nets (named by an IPC-2581, ODB++ or Gerber X2 import) go into the exported
// IPC-D-356 file by their names, a long one through its NNAME record; a plain number stays
// "NET<number>".
TEST_F(ContourNetlistTest, NamedNetsAreExportedByTheirNames) {
    top_a->net = parse_net_text("GND") << 6;
    top_b->net = parse_net_text("/CLOCK-RB6") << 6;
    top_c->net = parse_net_text("Net-(D21-Pad1)-long") << 6;
    top_d->net = 7 << 6;
    CEX_APP_PARAMS params;
    const std::string file = std::string(base_.GetString()) + ".ipc";
    make_cex_params(params, file.c_str(), true, false);
    CNL_PARAMS options;
    ASSERT_TRUE(export_contour_netlist(&params, &options)) << params.message.GetString();
    std::ifstream in(std::string(base_.GetString()) + ".ipc");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* wanted : {"327GND ", "327/CLOCK-RB6 ", "Net-(D21-Pad1)-long", "327NET7 "})
        EXPECT_NE(text.str().find(wanted), std::string::npos) << wanted << " not in\n"
                                                              << text.str();
    EXPECT_EQ(text.str().find("NET-"), std::string::npos) << text.str();
}

} // namespace
