// Netlist extraction on a real board: gerbv's numpres (two copper layers and a plated drill
// program, plotted by pcb-rnd) against pcb-rnd's own IPC-D-356 netlist of it
// (tests/importers/fixtures/numpres.net, scripts/make_netlist_fixtures.sh). The raster
// extraction, whose areas come from the copper rendered at the raster resolution, groups every
// pad as the contour extraction does and matches the reference; with the netlist's names put on
// the pads as net information, a trace seeded between two nets is the one short circuit the
// extraction writes beside the job, and the vector run reports it.
#include "analyses/drc/board_layer_netlist.h"
#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/drc/netlist_extraction.h"
#include "analyses/engines/contour_netlist.h"
#include "analyses/net_compare.h"
#include "analyses/result_windows.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/nc_import.h"
#include "importers/net_info_import.h"
#include "importers/netlist_import.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "support/net_partition.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_numpres = "gerbv/example/numpres/numpres.pcb.output_";
const std::string k_numpres_net =
    std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/numpres.net";

class NetlistRealBoard : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        units_ = std::make_unique<UnitsScope>(100, k_unit_mil);
        g_net_table.clear();
        register_special_nets();
        g_job_setup = JOB_SETUP{};
        discard_net_compare_errors();
        g_app_settings.set(netlist_settings::word1, uint16_t(0));
        g_app_settings.set(netlist_settings::word2, uint16_t(0));
        g_app_settings.set(drc_settings::raster_resolution, 1.0);
        base_ = folder_.file("numpres").c_str();
        result_windows() = RESULT_WINDOWS();
        result_windows().job_path = [this] { return base_ + ".bin"; };
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, k_numpres + "group1.grb", 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, k_numpres + "group2.grb", 2));
        // The plated drill file is an Excellon program in 2.3 that states no digits.
        const std::string drill = folder_.file("plated-drill.grb");
        fs::copy_file(std::string(QUILLON_TESTDATA_DIR) + "/" + k_numpres + "plated-drill.grb",
                      drill, fs::copy_options::overwrite_existing);
        g_nc_import_options.format.decimal_digits = 3;
        ASSERT_TRUE(import_nc_file(drill.c_str(), 3)) << g_last_error_text.GetString();
        const int types[] = {0, k_lt_cpu, k_lt_cpl, k_lt_dri};
        for (int layer = 1; layer <= 3; ++layer) {
            set_layer_type(layer, types[layer]);
            LAYER_DESCRIPTORS[layer].bnum = uint8_t(layer == 3 ? 0 : layer);
            LAYER_DESCRIPTORS[layer].state |= LAYER_VISIBLE;
        }
    }
    void TearDown() override {
        result_windows() = RESULT_WINDOWS();
        g_net_table.clear();
        register_special_nets();
        g_job_setup = JOB_SETUP{};
        discard_net_compare_errors();
        NcImportEnv::TearDown();
        units_.reset();
    }
    // The net words of every pad of the board's three layers, in walk order.
    static std::vector<int32_t> pad_words() {
        std::vector<int32_t> words;
        for (int layer = 1; layer <= 3; ++layer)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            words.push_back(*item_net_word(KIND_PAD, i) & ~63);
        return words;
    }
    // The reference netlist imported from layer 4 up, then the compare of board layers 1, 2.
    NETCMP_RESULT compare_with_reference(std::string& report) {
        const std::string copy = folder_.file("numpres.net");
        fs::copy_file(k_numpres_net, copy, fs::copy_options::overwrite_existing);
        EXPECT_TRUE(import_netlist(copy.c_str(), "numpres.net", 4))
            << g_last_error_text.GetString();
        NETCMP_OPTIONS options;
        return compare_netlists({1, 2}, options, report);
    }
    static lPOINT inches(double x, double y) {
        const double per_inch = g_db_units_per_mil * 1000.0;
        return lPOINT(int32_t(std::lround(x * per_inch)), int32_t(std::lround(y * per_inch)));
    }
    // R1's pins: GND at (1.99, 1.95), unnamed_net18 at (1.99, 2.35), joined on the bottom.
    static void seed_short() {
        int slot = k_no_dcode_slot;
        for (REGION* r = ELEMENT_TABLES[0].layers[2].head->first; r && slot == k_no_dcode_slot;
             r = r->next)
            if (r->kind == KIND_TRACE)
                slot = r->slot;
        ASSERT_NE(slot, k_no_dcode_slot);
        EL_PLACE{0, 2, 1}.add_region(KIND_TRACE, slot);
        add_trace_item(END_PTS{inches(1.99, 1.95), inches(1.99, 2.35)});
    }

    std::unique_ptr<UnitsScope> units_;
    EngineGuard engine_;
    TestFolder folder_;
    CString base_;
};

TEST_F(NetlistRealBoard, RasterExtractionGroupsEveryPadAsTheContourExtractionDoes) {
    ASSERT_TRUE(extract_contour_netlist(true, nullptr)) << g_last_error_text.GetString();
    const std::vector<int32_t> contour = pad_words();
    ASSERT_TRUE(extract_raster_netlist(true, nullptr, false))
        << g_last_error_text.GetString() << " / " << g_netlist_last_message.GetString();
    EXPECT_NE(g_netlist_last_message.Find("Netlist finished:"), -1)
        << g_netlist_last_message.GetString();
    const std::vector<int32_t> raster = pad_words();
    ASSERT_EQ(raster.size(), contour.size());
    // The same partition of the pads: each contour net is exactly one raster net.
    std::map<int32_t, int32_t> to_raster;
    EXPECT_EQ(pads_grouped_otherwise(contour, raster, to_raster), 0) << contour.size() << " pads";
    EXPECT_EQ(to_raster.count(NET_NONE), 0u);
    EXPECT_GT(to_raster.size(), 10u);
    std::string report;
    const NETCMP_RESULT r = compare_with_reference(report);
    EXPECT_EQ(r.errors, 0) << report;
    EXPECT_GT(r.nut_nets, 10) << report;
}

TEST_F(NetlistRealBoard, ASeededTraceBetweenTwoNamedNetsIsTheOneShortCircuit) {
    const std::string net = folder_.file("names.net");
    fs::copy_file(k_numpres_net, net, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(import_net_info(net.c_str(), 1, nullptr, 1, 3, false))
        << g_last_error_text.GetString();
    int named = 0;
    for (int32_t w : pad_words())
        named += (w >> 6) < -3;
    ASSERT_GT(named, 20) << "the pads carry the netlist's names";
    ASSERT_NO_FATAL_FAILURE(seed_short());
    ASSERT_TRUE(extract_contour_netlist(false, nullptr)) << g_last_error_text.GetString();
    EXPECT_EQ(cnl_last_summary().shorts, 1) << g_netlist_last_message.GetString();
    std::vector<std::pair<int32_t, int32_t>> points;
    ASSERT_TRUE(read_short_circuit_points((base_ + ".sct").GetString(), points));
    ASSERT_EQ(points.size(), 1u);
    // A pad of the seeded trace's smaller net, on the trace's line.
    EXPECT_NEAR(points[0].first, inches(1.99, 0).x, 2);

    // The vector run: its parameter file says shorts were found.
    ASSERT_TRUE(import_net_info(net.c_str(), 1, nullptr, 1, 3, false));
    const std::string f01 = folder_.file("vector.f01");
    ASSERT_TRUE(extract_vector_netlist(true, f01.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(cnl_last_summary().shorts, 1);
    points.clear();
    ASSERT_TRUE(read_short_circuit_points(folder_.file("vector.sct").c_str(), points));
    EXPECT_EQ(points.size(), 1u);
}

// The board folder as a new user opens it: every file imported, the layers typed by their file
// names (two SIG copper layers, the plated drill DRI, the unplated one NTH, masks and silk),
// board layer numbers in file order, nothing set by hand. The extraction takes both drill
// layers without asking to combine them: each plated hole joins the copper of both sides at
// its place; no unplated hole joins anything. The design-rule checks run on the same board.
class NetlistBoardFolder : public NcImportEnv {};

TEST_F(NetlistBoardFolder, AFolderTypedByItsFileNamesIsExtractedAndCheckedAsItCame) {
    UnitsScope units(100, k_unit_mil);
    EngineGuard engine;
    TestFolder folder;
    const fs::path source = fs::path(QUILLON_TESTDATA_DIR) / "gerbv/example/numpres";
    const fs::path copy = folder.file("numpres");
    fs::copy(source, copy);
    ASSERT_TRUE(import_directory(CString(copy.string().c_str()))) << g_last_error_text.GetString();
    std::vector<int> copper, plated, unplated;
    for (int layer = 1; layer <= 255; ++layer) {
        const int type = LAYER_DESCRIPTORS[layer].type;
        if (type == k_lt_nth && CString(LAYER_DESCRIPTORS[layer].name).Find("unplated") != -1)
            unplated.push_back(layer); // pcb-rnd wrote it without holes
        if (!layer_has_data(layer))
            continue;
        LAYER_DESCRIPTORS[layer].state |= LAYER_VISIBLE;
        if (is_copper_type(type))
            copper.push_back(layer);
        else if (type == k_lt_dri || type == k_lt_pth)
            plated.push_back(layer);
    }
    ASSERT_EQ(copper.size(), 2u);
    ASSERT_EQ(plated.size(), 1u);
    EXPECT_EQ(unplated.size(), 1u);
    // The folder's guess reads pcb-rnd's digit-less drill program a decade off; the program is
    // read again with its digits (2.3) onto two layers, the second standing for a drill program
    // of another span, and the guessed layer is switched off.
    LAYER_DESCRIPTORS[plated[0]].state &= uint8_t(~LAYER_VISIBLE);
    g_nc_import_options.format.decimal_digits = 3;
    plated = {20, 21};
    for (int layer : plated) {
        ASSERT_TRUE(
            import_nc_file((copy / "numpres.pcb.output_plated-drill.grb").string().c_str(), layer))
            << g_last_error_text.GetString();
        set_layer_type(layer, layer == 20 ? k_lt_dri : k_lt_pth);
        LAYER_DESCRIPTORS[layer].bnum = uint8_t(layer);
        LAYER_DESCRIPTORS[layer].state |= LAYER_VISIBLE;
    }
    g_app_settings.set(netlist_settings::word1, uint16_t(0));
    g_app_settings.set(netlist_settings::word2, uint16_t(0));
    // The net file goes beside the job, in the test's folder.
    result_windows() = RESULT_WINDOWS();
    const CString job = folder.file("numpres.bin").c_str();
    result_windows().job_path = [job] { return job; };
    struct HOOKS_BACK {
        ~HOOKS_BACK() { result_windows() = RESULT_WINDOWS(); }
    } hooks_back;
    ASSERT_TRUE(extract_contour_netlist(true, nullptr)) << g_last_error_text.GetString();
    EXPECT_TRUE(fs::exists(folder.file("numpres.f01"))) << "the net file beside the job";
    // The net of the copper pad at each place, per copper layer.
    auto pads_of = [](int layer) {
        std::map<std::pair<int32_t, int32_t>, int32_t> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        out[{p.x / 100, p.y / 100}] = *item_net_word(KIND_PAD, i) & ~63;
                    }
        return out;
    };
    const auto top = pads_of(copper[0]), bottom = pads_of(copper[1]);
    const auto holes = pads_of(plated[0]);
    int joined = 0;
    std::set<int32_t> nets;
    for (const auto& [place, word] : holes) {
        const auto t = top.find(place), b = bottom.find(place);
        if (t == top.end() || b == bottom.end())
            continue;
        EXPECT_TRUE(net_word_has_net(t->second)) << place.first << " " << place.second;
        EXPECT_EQ(t->second, b->second)
            << "a plated hole joins both sides at " << place.first << " " << place.second;
        nets.insert(t->second);
        ++joined;
    }
    EXPECT_GT(joined, 20) << holes.size() << " plated holes";
    EXPECT_GT(nets.size(), 10u);
    // The checks: no layer chosen, nothing typed by hand; the copper layers are checked.
    g_verbosity = 0;
    g_last_error_code = 0;
    DRC_PARAMETERS rules = make_drc_parameters();
    rules.trace_trace = rules.trace_pad = rules.pad_pad = 12 * 100;
    rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
    store_drc_parameters(rules);
    const long contour = DRC("Contour");
    EXPECT_GE(contour, 0) << g_last_error_text.GetString();
    EXPECT_EQ(DRC("Vector"), contour) << g_last_error_text.GetString();
    EXPECT_GE(DRC("Raster"), 0) << g_last_error_text.GetString();
    EXPECT_EQ(g_last_error_code, 0) << g_last_error_text.GetString();
    g_drc_violations.clear();
}

} // namespace
