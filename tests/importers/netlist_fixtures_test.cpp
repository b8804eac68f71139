// pcb-rnd's IPC-D-356 netlists of public boards (scripts/make_netlist_fixtures.sh): our reader
// against a plain test-only parser, the netlist import's layers, and gerbv's numpres board
// compared with its own netlist.

#include "analyses/net_compare.h"
#include "analyses/net_compare_automation.h"
#include "automation/import_automation.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/PROP_REGISTRY.h"
#include "database/REPORT_FILE.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "importers/net_info_import.h"
#include "importers/netlist_import.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <fstream>
#include <set>
#include <string>

namespace {

// Checks the netlist reader and the netlist import against counts that a minimal column parser
// takes from the same fixture files. plain_counts supplies the expected numbers; the parameterised
// test sends a file through NETLIST_READER into a local sink, while the other tests run whole
// imports and count pad items on the job layers. The Gerber test depends on its order: board
// layers, their types and board numbers, net info, then the reference netlist, and the comparison
// last.
const std::string k_fixtures = std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/";

// Test records (317, 327) and the distinct net names, read as plainly as possible.
struct PlainCounts {
    int pads = 0;
    int holes = 0;
    std::set<std::string> nets;
};
PlainCounts plain_counts(const std::string& path) {
    PlainCounts c;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "missing fixture " << path;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("317", 0) != 0 && line.rfind("327", 0) != 0)
            continue;
        // Offsets are 0-based, so this takes columns 4 to 17 of the record.
        std::string net = line.substr(3, 14);
        // Padding goes, so "GND" plus 11 blanks counts as "GND". For an all-blank field
        // find_last_not_of gives npos, npos + 1 wraps to 0, and the net is counted under the empty
        // name.
        net.erase(net.find_last_not_of(' ') + 1);
        c.nets.insert(net);
        ++c.pads;
        // The condition adds 0 or 1: "D0100" from column 33 on is a hole, "D0000" is not.
        c.holes += line[32] == 'D' && line.substr(33, 4) != "0000";
    }
    return c;
}

class NetlistFixtures : public NetlistJobEnv {
protected:
    // Counts items, not regions, since one pad region can hold many. The lambda captures nothing
    // and reaches n through the void pointer.
    static int pads_on(int layer) {
        int n = 0;
        walk_layer_data(
            ELEMENT_TABLES[0].layers[layer], false, true, true,
            [](REGION* r, void* count) {
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++*static_cast<int*>(count);
                return true;
            },
            &n);
        return n;
    }

    TestFolder folder_;
};

// The file name parameter sits in a class of its own, so the TEST_F cases on NetlistFixtures run
// once and without a parameter.
class FixtureFiles : public NetlistFixtures, public ::testing::WithParamInterface<const char*> {};

TEST_P(FixtureFiles, ReaderCountsEqualThePlainParser) {
    const std::string path = k_fixtures + GetParam();
    const PlainCounts plain = plain_counts(path);
    // A missing file is only a non-fatal failure in plain_counts and gives zero pads; stopping
    // here keeps 0 == 0 from passing as agreement below.
    ASSERT_GT(plain.pads, 0);
    struct Sink : INetlistSink {
        int pads = 0;
        std::set<int32_t> nets;
        void collect_aperture(NETLIST_READER&) override {}
        void add_netlist_feature(NETLIST_READER&, bool) override {}
        void add_net_element(NETLIST_READER& r, bool trace) override {
            // A trace adds no pad, but its net is still recorded on the next line.
            pads += !trace;
            nets.insert(r.element.net);
        }
        void describe_layer(NETLIST_READER&, int, int, const CString&) override {}
    } sink;
    NETLIST_READER reader;
    ASSERT_TRUE(reader.open_netlist_file(path.c_str(), ""));
    reader.read_netlist_records(NetlistPass::net_info, 0, 1, sink);
    EXPECT_EQ(sink.pads, plain.pads);
    // Every N/C point is a net of its own only with renaming; here they share "N/C".
    EXPECT_EQ(sink.nets.size(), plain.nets.size());
    EXPECT_TRUE(box_texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FixtureFiles, ::testing::Values("numpres.net", "microwave.net"), [](const auto& info) {
        // gtest accepts no dot in a test name, so "numpres.net" becomes "numpres".
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

TEST_F(NetlistFixtures, ThroughPadsLandOnBothOuterLayers) {
    const std::string path = k_fixtures + "numpres.net";
    const PlainCounts plain = plain_counts(path);
    ASSERT_TRUE(import_netlist(path.c_str(), "numpres.net", 1)) << g_last_error_text.GetString();
    // Netlist layer 0 (holes) on layer 1, the two outer layers on 2 and 3.
    EXPECT_EQ(LAYER_DESCRIPTORS[1].type, k_lt_dri);
    EXPECT_EQ(LAYER_DESCRIPTORS[2].type, k_lt_cpu);
    EXPECT_EQ(LAYER_DESCRIPTORS[3].type, k_lt_cpl);
    EXPECT_EQ(pads_on(1), plain.holes);
    // Both outer layers must reach the full record count, so every test record of this board has
    // to give one pad on top and one on the bottom.
    EXPECT_EQ(pads_on(2), plain.pads);
    EXPECT_EQ(pads_on(3), plain.pads);
    EXPECT_EQ(g_job_setup.reference_start_layer, 1);
    EXPECT_STREQ(g_job_setup.reference_name.GetString(), "numpres.net");
}

// The board's own Gerbers take the nets of its netlist, and compared with that netlist as the
// reference every net matches.
TEST_F(NetlistFixtures, NumpresGerbersMatchTheirNetlist) {
    const std::string base = "gerbv/example/numpres/numpres.pcb.output_";
    // A fatal assertion inside a helper returns only from the helper; the wrapper ends the test as
    // well, so nothing below runs on a half-loaded board.
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, base + "group1.grb", 1));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, base + "group2.grb", 2));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, base + "plated-drill.grb", 3));
    // Entry 0 is a filler, so both tables are indexed by the layer number: layer 2 is bottom
    // copper on board layer 2, layer 3 the drill with board number 0.
    const int types[] = {0, k_lt_cpu, k_lt_cpl, k_lt_dri};
    const int boards[] = {0, 1, 2, 0};
    for (int layer = 1; layer <= 3; ++layer) {
        set_layer_type(layer, types[layer]);
        LAYER_DESCRIPTORS[layer].bnum = uint8_t(boards[layer]);
        LAYER_DESCRIPTORS[layer].state = LAYER_VISIBLE;
    }
    const std::string path = k_fixtures + "numpres.net";
    // Messages of the Gerber imports go first, so the last box read below comes from the net info
    // import.
    sink.boxes.clear();
    ASSERT_TRUE(import_net_info(path.c_str(), 0, nullptr, 1, 3, false))
        << g_last_error_text.GetString();
    ASSERT_FALSE(box_texts().empty());
    const std::string summary = box_texts().back();
    int matched = 0;
    int visited = 0;
    // The two counts open the summary's second line, hence the start just after the first newline;
    // a result of 2 means both were read.
    ASSERT_EQ(sscanf(summary.c_str() + summary.find('\n') + 1, "%d out of %d", &matched, &visited),
              2)
        << summary;
    // Layer 10 keeps the reference clear of the board's layers 1 to 3, and the report text below
    // names it.
    ASSERT_TRUE(import_netlist(path.c_str(), "numpres.net", 10)) << g_last_error_text.GetString();
    // The check stays in integers and expects two pads per record: 100 records ask for 200 pads,
    // and 19000 / 100 = 190 must match.
    const PlainCounts plain = plain_counts(path);
    // At least 95 % of the netlist's pads found their copper.
    EXPECT_GE(matched * 100, plain.pads * 2 * 95) << summary;
    std::string report;
    const NETCMP_RESULT r = compare_netlists({0, 1, 2}, NETCMP_OPTIONS{}, report);
    EXPECT_EQ(r.errors, 0) << report;
    // Zero errors would also result from comparing no nets at all.
    EXPECT_GT(r.nut_nets, 0) << report;

    // The same through the automation member, with its report file.
    const CString saved_report = g_report_file;
    // The report path is a global. Only EXPECT stands between here and the restore, so a failed
    // comparison still puts the old path back.
    g_report_file = folder_.file("report.txt").c_str();
    EXPECT_EQ(NetCompare("All", "FlagOnlyNUT=False, UsePadCenter=False", 0), 0);
    g_report_file = saved_report;
    const std::string text = folder_.read("report.txt");
    EXPECT_NE(text.find("Terminology: REF=reference net, NUT=net under test\r\n"
                        "REF layers start at layer 10 (numpres.net)\r\n\r\n"
                        "*** Mapped nets (NUT: REF) ***\r\n"),
              std::string::npos)
        << text;
    char nets_match[64];
    // The number comes from the direct comparison above, so the automation call must arrive at the
    // same net count.
    snprintf(nets_match, sizeof nets_match, "\r\nNets match. %d nets in NUT\r\n", r.nut_nets);
    EXPECT_NE(text.find(nets_match), std::string::npos) << text;
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("Nets match.", 0), 0u)
        << g_status_text.GetString();
}

} // namespace

namespace {

// The automation member ImportNetlist: the netlist goes into layer + 1 and up.
TEST_F(NetlistFixtures, ImportNetlistMemberBuildsFromLayerPlusOne) {
    const std::string path = k_fixtures + "numpres.net";
    EXPECT_TRUE(ImportNetlist(path.c_str(), 4)) << g_last_error_text.GetString();
    EXPECT_EQ(g_job_setup.reference_start_layer, 5);
    EXPECT_EQ(LAYER_DESCRIPTORS[5].type, k_lt_dri);
    // Without this check the equality on the next line would also hold for two empty layers.
    EXPECT_GT(pads_on(6), 0);
    EXPECT_EQ(pads_on(6), pads_on(7));
}

} // namespace
