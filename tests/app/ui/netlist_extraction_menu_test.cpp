// Netlist extraction on a real board, numpres (two copper layers and plated drill, plotted by
// pcb-rnd), against pcb-rnd's own IPC-D-356 netlist of it as the reference of a net compare:
// the contour extraction finds exactly the reference's nets; a seeded trace between two pads of
// different nets gives one short. Driven from the menus: Tools > Netlist > Extract Vector...
// (33002) gives every top pad a net; Select Electrically Connected Elements (33730) selects the
// net under the crosshair and, ended again, gives the job back: saved, it is the same file byte
// for byte.
// The NC reader before the window system's headers (their keyword macros).
#include "gerber_nc_import/NC_IMPORT_OPTIONS.h"
#include "gerber_nc_import/nc_import.h"

#include "tests/app/ui/view_tool_env.h"

#include "analyses/drc/netlist_extraction.h"
#include "analyses/engines/contour_netlist.h"
#include "analyses/net_compare.h"
#include "analyses/drc/drc_violations.h"
#include "app/CCustomFileDialog.h"
#include "app/CTarnDoc.h"
#include "app/document_services.h"
#include "app/drc_commands.h"
#include "app/job_saving.h"
#include "app/netlist_commands.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/net_info_import.h"
#include "importers/netlist_import.h"
#include "view/point_navigator.h"
#include "view/ui/CNavigatePointsDlg.h"
#include "view/tool_state.h"
#include "support/net_partition.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

const std::string k_numpres_net =
    std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/numpres.net";
const std::string k_numpres = QUILLON_TESTDATA_DIR "/gerbv/example/numpres/numpres.pcb.output_";

// Sixteen bytes from the offset as hex, for a failure message.
std::string hex_at(const std::string& bytes, size_t at) {
    std::string out;
    char digits[4];
    for (size_t i = at; i < bytes.size() && i < at + 16; ++i) {
        std::snprintf(digits, sizeof digits, "%02x ", unsigned(uint8_t(bytes[i])));
        out += digits;
    }
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class NetlistExtractionMenuTest : public ViewToolAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        start_program({});
        find_view();
        g_modal_driver = [this](QDialog& dialog) {
            boxes.push_back(dialog.windowTitle().toStdString());
            dialog.accept();
        };
        import_numpres_copper();
    }
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    std::string copy_of(const std::string& source) {
        const std::string copy = folder.file(fs::path(source).filename().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        return copy;
    }
    void import_numpres_copper() {
        for (const auto& [layer, name] : {std::pair{1, "group1.grb"}, std::pair{2, "group2.grb"}}) {
            const std::string copy = copy_of(k_numpres + name);
            ASSERT_TRUE(import_gerber_file(copy.c_str(), layer)) << g_last_error_text.GetString();
        }
        // The plated drill file is an Excellon program in 2.3 that states no digits.
        const NC_IMPORT_OPTIONS saved = g_nc_import_options;
        g_nc_import_options.format.decimal_digits = 3;
        const bool read = import_nc_file(copy_of(k_numpres + "plated-drill.grb").c_str(), 3);
        g_nc_import_options = saved;
        ASSERT_TRUE(read) << g_last_error_text.GetString();
        const int types[] = {0, k_lt_cpu, k_lt_cpl, k_lt_dri};
        for (int layer = 1; layer <= 3; ++layer) {
            set_layer_type(layer, types[layer]);
            LAYER_DESCRIPTORS[layer].bnum = uint8_t(layer == 3 ? 0 : layer);
            LAYER_DESCRIPTORS[layer].state |= LAYER_VISIBLE;
        }
    }
    // The reference netlist imported from layer 4 up, then the compare of board layers 1, 2.
    NETCMP_RESULT compare_with_reference(std::string& report) {
        EXPECT_TRUE(import_netlist(copy_of(k_numpres_net).c_str(), "numpres.net", 4))
            << g_last_error_text.GetString();
        NETCMP_OPTIONS options;
        return compare_netlists({1, 2}, options, report);
    }
    // A point of the file's inches in database units.
    static lPOINT inches(double x, double y) {
        const double per_inch = g_db_units_per_mil * 1000.0;
        return lPOINT(int32_t(std::lround(x * per_inch)), int32_t(std::lround(y * per_inch)));
    }
    static std::map<int32_t, int> pad_nets(int layer) {
        std::map<int32_t, int> nets;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++nets[*item_net_word(KIND_PAD, i) & ~63];
        return nets;
    }
    std::vector<std::string> boxes;
};

TEST_F(NetlistExtractionMenuTest, ContourExtractionMatchesTheReferenceNetlist) {
    ASSERT_TRUE(ExtractNetlist("Contour", nullptr)) << g_last_error_text.GetString();
    EXPECT_NE(g_netlist_last_message.Find("Netlist finished"), -1)
        << g_netlist_last_message.GetString();
    EXPECT_EQ(pad_nets(1).count(NET_NONE), 0u) << "every top pad lies on copper";
    EXPECT_GT(cnl_last_summary().holes, 30)
        << cnl_last_summary().nets << " nets, " << cnl_last_summary().board_layers << " layers, "
        << cnl_last_summary().hole_count << " holes";
    std::string report;
    const NETCMP_RESULT r = compare_with_reference(report);
    EXPECT_EQ(r.errors, 0) << report;
    EXPECT_GT(r.nut_nets, 10) << report;
}

// The raster extraction builds the areas from the copper rendered at the raster resolution: it
// groups every pad as the contour extraction does, and its nets match the reference too.
TEST_F(NetlistExtractionMenuTest, RasterExtractionGroupsEveryPadAsTheContourExtractionDoes) {
    set_messages_mode(0);
    const auto pad_words = [] {
        std::vector<int32_t> words;
        for (int layer = 1; layer <= 3; ++layer)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            words.push_back(*item_net_word(KIND_PAD, i) & ~63);
        return words;
    };
    ASSERT_TRUE(ExtractNetlist("Contour", nullptr)) << g_last_error_text.GetString();
    const std::vector<int32_t> contour = pad_words();
    ASSERT_TRUE(ExtractNetlist("Raster", nullptr))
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
}

TEST_F(NetlistExtractionMenuTest, SeededTraceBetweenTwoNetsIsOneShort) {
    // R1's pins: GND at (1.99, 1.95), unnamed_net18 at (1.99, 2.35).
    int slot = k_no_dcode_slot;
    for (REGION* r = ELEMENT_TABLES[0].layers[2].head->first; r && slot == k_no_dcode_slot;
         r = r->next)
        if (r->kind == KIND_TRACE)
            slot = r->slot;
    ASSERT_NE(slot, k_no_dcode_slot);
    EL_PLACE{0, 2, 1}.add_region(KIND_TRACE, slot);
    add_trace_item(END_PTS{inches(1.99, 1.95), inches(1.99, 2.35)});
    ASSERT_TRUE(ExtractNetlist("Contour", nullptr)) << g_last_error_text.GetString();
    std::string report;
    compare_with_reference(report);
    ASSERT_NE(g_net_compare_errors, nullptr) << report;
    std::map<uint32_t, int> kinds;
    for (const ERROR_DESC& e : g_net_compare_errors->errors)
        ++kinds[e.kind];
    EXPECT_EQ(kinds[k_netcmp_short], 1) << report;
    EXPECT_EQ(kinds[k_netcmp_open], 0) << report;
}

TEST_F(NetlistExtractionMenuTest, ExtractVectorFromTheMenuGivesThePadsTheirNets) {
    set_messages_mode(0); // the result on the status line, no box
    run_menu_item(k_cmd_extract_vector_netlist);
    EXPECT_NE(g_netlist_last_message.Find("NETLIST completed"), -1)
        << g_netlist_last_message.GetString() << " / " << g_last_error_text.GetString();
    const auto nets = pad_nets(1);
    EXPECT_EQ(nets.count(NET_NONE), 0u);
    EXPECT_GT(nets.size(), 10u);
    // The run's working files were made in a private folder: nothing beside the board.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("tarn", 0), std::string::npos)
            << entry.path();
}

// The board's own netlist mapped onto its pads as net information (named nets), then a trace
// seeded between two of them: Extract Vector from the menu finds the one short and writes its
// point beside the job; Show Short Circuits shows it in the Navigate window. The job saved afterwards opens with the extracted nets.
TEST_F(NetlistExtractionMenuTest, ExtractVectorShowsTheSeededShortBesideTheJob) {
    ASSERT_TRUE(import_net_info(copy_of(k_numpres_net).c_str(), 1, nullptr, 1, 3, false))
        << g_last_error_text.GetString();
    int named = 0;
    for (const auto& [word, count] : pad_nets(1))
        named += (word >> 6) < -3 ? count : 0;
    ASSERT_GT(named, 20) << "the top pads carry the netlist's names";
    int slot = k_no_dcode_slot;
    for (REGION* r = ELEMENT_TABLES[0].layers[2].head->first; r && slot == k_no_dcode_slot;
         r = r->next)
        if (r->kind == KIND_TRACE)
            slot = r->slot;
    ASSERT_NE(slot, k_no_dcode_slot);
    // R1's pins: GND at (1.99, 1.95), unnamed_net18 at (1.99, 2.35).
    EL_PLACE{0, 2, 1}.add_region(KIND_TRACE, slot);
    add_trace_item(END_PTS{inches(1.99, 1.95), inches(1.99, 2.35)});
    const std::string job = folder.file("numpres.bin");
    ASSERT_TRUE(save_job_to_file(job.c_str())) << g_last_error_text.GetString();
    g_current_doc->SetPathName(job.c_str(), false);
    const std::string sct = folder.file("numpres.sct");

    run_menu_item(k_cmd_extract_vector_netlist);
    EXPECT_NE(g_netlist_last_message.Find("NETLIST completed (Shorts found)"), -1)
        << g_netlist_last_message.GetString() << " / " << g_last_error_text.GetString();
    std::vector<std::pair<int32_t, int32_t>> points;
    ASSERT_TRUE(read_short_circuit_points(sct.c_str(), points)) << sct;
    ASSERT_EQ(points.size(), 1u);
    // The point is a pad of the seeded trace's smaller net, on the trace's line.
    EXPECT_NEAR(points[0].first, inches(1.99, 0).x, 2);

    // Show Short Circuits reads the file the extraction wrote.
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* chooser = dynamic_cast<CCustomFileDialog*>(&dialog)) {
            chooser->selectFile(QString::fromStdString(sct));
            if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(QString::fromStdString(sct));
        }
        boxes.push_back(dialog.windowTitle().toStdString());
        dialog.accept();
    };
    g_verbosity = 1; // the Navigate window opens when messages are shown
    run_menu_item(k_cmd_show_short_circuits);
    g_verbosity = 0;
    CNavigatePointsDlg* d = CNavigatePointsDlg::instance();
    ASSERT_NE(d, nullptr) << "the short opens in the Navigate window";
    save_ui_capture(d, "extract_vector_short_circuit.png");
    ASSERT_EQ(g_point_list.points.size(), 1u);
    EXPECT_EQ(g_point_list.points[0], lPOINT(points[0].first, points[0].second));

    // Saved and opened again: the extracted nets stay with the pads.
    const auto nets = pad_nets(1);
    const std::string after = folder.file("after.bin");
    ASSERT_TRUE(save_job_to_file(after.c_str())) << g_last_error_text.GetString();
    clear_database(true, false);
    ASSERT_TRUE(open_job_file(after.c_str(), false)) << g_last_error_text.GetString();
    EXPECT_EQ(pad_nets(1), nets);
    EXPECT_EQ(nets.count(NET_NONE), 0u);
}

TEST_F(NetlistExtractionMenuTest, ConnectivityToolSelectsTheNetAndGivesTheJobBack) {
    set_messages_mode(0);
    const std::string counts = job_kind_counts();
    const std::vector<std::string> dcodes = layer_dcode_signature();
    // On and off again: the saved job file is the one saved before, byte for byte (the groups
    // come back in their order), and it opens again.
    const std::string before = folder.file("before.bin");
    ASSERT_TRUE(save_job_to_file(before.c_str())) << g_last_error_text.GetString();
    run_menu_item(k_cmd_electrically_connected);
    ASSERT_TRUE(connectivity_tool_holds_result()) << g_last_error_text.GetString();
    run_menu_item(k_cmd_electrically_connected);
    ASSERT_FALSE(connectivity_tool_holds_result());
    const std::string after = folder.file("after.bin");
    ASSERT_TRUE(save_job_to_file(after.c_str())) << g_last_error_text.GetString();
    const std::string a = file_bytes(after), b = file_bytes(before);
    const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_TRUE(pa == a.end() && pb == b.end())
        << "sizes " << a.size() << " and " << b.size() << ", first difference at byte "
        << (pa - a.begin()) << ": " << hex_at(a, size_t(pa - a.begin())) << " | "
        << hex_at(b, size_t(pb - b.begin()));
    clear_database(true, false);
    ASSERT_TRUE(open_job_file(after.c_str(), false)) << g_last_error_text.GetString();
    EXPECT_EQ(job_kind_counts(), counts);
    run_menu_item(k_cmd_electrically_connected);
    ASSERT_EQ(g_active_tool.command, k_cmd_electrically_connected) << g_last_error_text.GetString();
    ASSERT_TRUE(connectivity_tool_holds_result()) << g_last_error_text.GetString();
    // R1's GND pin: its whole net on both sides, one net only.
    click_at(inches(1.99, 1.95));
    const int64_t selected = ELEMENT_TABLES[1].count_elements();
    EXPECT_GT(selected, 2);
    std::set<int32_t> nets;
    for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf())
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        if (int32_t* w = item_net_word(r->kind, i))
                            nets.insert(*w & ~63);
    EXPECT_EQ(nets.size(), 1u);
    EXPECT_GT(ELEMENT_TABLES[1].layers[1].count_elements() +
                  ELEMENT_TABLES[1].layers[2].count_elements(),
              0);
    // The tool's command again ends it: the job is as it was.
    run_menu_item(k_cmd_electrically_connected);
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_FALSE(connectivity_tool_holds_result());
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0);
    // The layers come back with every element and D code.
    EXPECT_EQ(job_kind_counts(), counts);
    EXPECT_EQ(layer_dcode_signature(), dcodes);
}

} // namespace
