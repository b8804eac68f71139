// Our IPC-D-356 writer on the test features of the KiCad 9 boards: every record a reader can
// take whole (reference, '-', pin; feature size, rotation and soldermask fields), features
// without a component named and numbered so that each is a terminal of its own, and the nets
// that pcb-rnd's importer reads from our file (fixtures/<board>_pcbrnd_nets.txt, written once by
// scripts/make_ipc356_pcbrnd_fixture.sh) equal the nets we wrote.
//
// QUILLON_IPC356_OUT=<folder> makes the test leave its files there for that script.
#include "importers/netlist_writer.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string k_data = QUILLON_TESTDATA_DIR;

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Columns first..last (1-based) of a record, trimmed.
std::string field(const std::string& record, int first, int last) {
    if (int(record.size()) < first)
        return {};
    return trimmed(record.substr(size_t(first - 1), size_t(last - first + 1)));
}

// The test features of a KiCad IPC-D-356 file (inch units) as writer input, in database units
// of 0.0001 inch (see the units scope below). KiCad names unnamed vias "VIA" without a pin: we
// hand them over unnamed, as our own net extraction does.
NETLIST_FILE kicad_features(const std::string& path) {
    NETLIST_FILE file;
    file.title = "IPC-D-356 of the KiCad board";
    std::ifstream in(path);
    for (std::string r; std::getline(in, r);) {
        if (!r.empty() && r.back() == '\r')
            r.pop_back();
        if (r.size() < 71 || r[0] != '3')
            continue;
        NETLIST_PAD p;
        const std::string net = field(r, 4, 17);
        p.net = net == "N/C" ? "" : net.c_str();
        const std::string reference = field(r, 21, 26);
        if (reference != "VIA") {
            p.reference = reference.c_str();
            p.pin = field(r, 28, 31).c_str();
        }
        if (r[32] == 'D') {
            p.hole = std::stoi(r.substr(33, 4)) * 100;
            p.plated = r[37] == 'P';
        }
        p.access = std::stoi(r.substr(39, 2));
        p.x = std::stoi(r.substr(42, 7)) * 100;
        p.y = std::stoi(r.substr(50, 7)) * 100;
        p.size_x = std::stoi(r.substr(58, 4)) * 100;
        p.size_y = std::stoi(r.substr(63, 4)) * 100;
        p.rotation = std::stoi(r.substr(68, 3));
        file.pads.push_back(p);
    }
    return file;
}

// Net -> its terminals ("reference-pin"), as an importer keys them, from our written records.
std::map<std::string, std::set<std::string>> written_nets(const std::string& text, int& records,
                                                          int& duplicates) {
    std::map<std::string, std::set<std::string>> nets;
    std::istringstream in(text);
    records = duplicates = 0;
    for (std::string r; std::getline(in, r);) {
        if (r.empty() || r[0] != '3')
            continue;
        ++records;
        EXPECT_GE(r.size(), 74u) << r;
        EXPECT_EQ(r.substr(26, 1), "-") << r;
        EXPECT_EQ(r.substr(57, 1), "X") << r;
        EXPECT_EQ(r.substr(62, 1), "Y") << r;
        EXPECT_EQ(r.substr(67, 1), "R") << r;
        EXPECT_EQ(r.substr(72, 1), "S") << r;
        const std::string terminal = field(r, 21, 26) + "-" + field(r, 28, 31);
        EXPECT_FALSE(field(r, 21, 26).empty()) << r;
        const std::string net = field(r, 4, 17);
        if (net == "N/C")
            continue;
        if (!nets[net].insert(terminal).second)
            ++duplicates; // a pad with two records (a component's mounting pads "MP")
    }
    return nets;
}

// "<net> <terminal> <terminal>..." lines, sorted, as the fixture holds them.
std::string nets_text(const std::map<std::string, std::set<std::string>>& nets) {
    std::string out;
    for (const auto& [net, terminals] : nets) {
        out += net;
        for (const std::string& t : terminals)
            out += " " + t;
        out += "\n";
    }
    return out;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class NetlistWriterKicadBoard : public FoundationTestEnv,
                                public ::testing::WithParamInterface<const char*> {
protected:
    UnitsScope units{100, k_unit_inch};
};

TEST_P(NetlistWriterKicadBoard, PcbRndReadsTheSameNets) {
    const std::string board = GetParam();
    const NETLIST_FILE file = kicad_features(k_data + "/kicad9/" + board + "/" + board + ".d356");
    ASSERT_GT(file.pads.size(), 20u);
    CString text;
    ASSERT_TRUE(netlist_file_text(file, text));
    int records = 0, duplicates = 0;
    const auto nets = written_nets(text.GetString(), records, duplicates);
    EXPECT_EQ(size_t(records), file.pads.size());
    if (const char* out = std::getenv("QUILLON_IPC356_OUT")) {
        std::ofstream(std::string(out) + "/" + board + ".ipc", std::ios::binary)
            << text.GetString();
        std::ofstream(std::string(out) + "/" + board + "_written_nets.txt") << nets_text(nets);
    }
    const std::string fixture =
        std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/" + board + "_pcbrnd_nets.txt";
    const std::string pcb_rnd = read_all(fixture);
    ASSERT_FALSE(pcb_rnd.empty()) << "missing " << fixture;
    EXPECT_EQ(nets_text(nets), pcb_rnd);
}

INSTANTIATE_TEST_SUITE_P(Boards, NetlistWriterKicadBoard,
                         ::testing::Values("pic_programmer", "StickHub"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
