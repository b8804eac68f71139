// The job report of each tracespace board against a count made apart from the program: the
// pads and draws that each D code's line of the report gives, summed by the D code's extents,
// equal the flashes and drawn segments that the @tracespace/parser package finds in the board's
// Gerber files by their tools' extents (scripts/aperture_uses.mjs, run once by
// scripts/make_aperture_uses_fixture.sh into committed fixtures; the tests never run node). The
// package reads no drill file, so each board is read without its drill program.
#include "export/job_report.h"

#include "database/DCODE_TABLE.h"
#include "database/REPORT_FILE.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/aperture_uses_fixture.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Extents in tenths of a mil, the larger first, with the kind: true for pads.
using SIZE_KEY = std::tuple<bool, long, long>;

SIZE_KEY size_key(bool pad, double larger_inch, double smaller_inch) {
    return {pad, std::lround(larger_inch * 10000), std::lround(smaller_inch * 10000)};
}

// A fixture's records summed by kind and extents.
std::map<SIZE_KEY, long> parser_counts(const std::string& path) {
    std::map<SIZE_KEY, long> out;
    for (const APERTURE_USE& r : read_aperture_uses(path))
        out[size_key(r.pad, r.larger, r.smaller)] += long(r.count);
    return out;
}

struct BOARD {
    const char* name;
    const char* folder; // in the shared test data
    std::vector<const char*> files;
    const char* fixture; // in the source tree
};

const BOARD k_boards[] = {
    {"ArduinoUno",
     "tracespace/boards/arduino-uno",
     {"arduino-uno.cmp", "arduino-uno.gko", "arduino-uno.plc", "arduino-uno.sol", "arduino-uno.stc",
      "arduino-uno.sts"},
     "tests/app/data/arduino_uno_aperture_uses.txt"},
    {"Mixtape",
     "tracespace/boards/8bit-mixtape",
     {"mixtape.gbl", "mixtape.gbo", "mixtape.gbp", "mixtape.gbs", "mixtape.gml", "mixtape.gtl",
      "mixtape.gto", "mixtape.gtp", "mixtape.gts"},
     "tests/export/data/mixtape_aperture_uses.txt"},
    {"Core",
     "tracespace/boards/core",
     {"core.GBL", "core.GBO", "core.GBP", "core.GBS", "core.GTL", "core.GTO", "core.GTP",
      "core.GTS", "core.MIL"},
     "tests/export/data/core_aperture_uses.txt"},
};

class JobReportBoardTest : public NcImportEnv, public ::testing::WithParamInterface<BOARD> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        g_report_file = folder.file("report.txt").c_str();
    }
    void TearDown() override {
        g_report_file.Empty();
        NcImportEnv::TearDown();
    }
    UnitsScope units{1000, k_unit_inch};
    TestFolder folder;
};

TEST_P(JobReportBoardTest, PadAndDrawCountsPerDcodeMatchAnIndependentParser) {
    const BOARD& b = GetParam();
    const std::string folder_path = std::string(QUILLON_TESTDATA_DIR) + "/" + b.folder + "/";
    int layer = 0;
    for (const char* name : b.files) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(import_gerber_file((folder_path + name).c_str(), ++layer))
            << g_last_error_text.str();
    }
    ASSERT_TRUE(generate_job_report("board.job"));
    std::ifstream in(folder.file("report.txt"));
    ASSERT_TRUE(in.good());
    // The lines of the layer sections: "DCode Traces Pads Total".
    std::map<int, std::pair<long, long>> per_dcode; // traces, pads
    std::string line;
    bool in_layer = false;
    int layers_listed = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("DCode  Traces  Pads   Total", 0) == 0) {
            in_layer = true;
            ++layers_listed;
            continue;
        }
        if (!in_layer)
            continue;
        if (line.empty()) {
            in_layer = false;
            continue;
        }
        std::istringstream fields(line);
        int d = 0;
        long traces = 0, pads = 0, total = 0;
        if (fields >> d >> traces >> pads >> total) {
            EXPECT_EQ(total, traces + pads) << line;
            per_dcode[d].first += traces;
            per_dcode[d].second += pads;
        }
    }
    EXPECT_EQ(layers_listed, int(b.files.size()));
    const double inch = db_units_per(k_unit_inch);
    std::map<SIZE_KEY, long> ours;
    for (const auto& [d, counts] : per_dcode) {
        const APERTURE* a = find_dcode_aperture(d);
        ASSERT_NE(a, nullptr) << "D" << d;
        const lPOINT size = a->get_size(true);
        const double x = std::abs(size.x) / inch, y = std::abs(size.y) / inch;
        if (counts.first)
            ours[size_key(false, std::max(x, y), std::min(x, y))] += counts.first;
        if (counts.second)
            ours[size_key(true, std::max(x, y), std::min(x, y))] += counts.second;
    }
    EXPECT_EQ(ours, parser_counts(std::string(QUILLON_SOURCE_DIR) + "/" + b.fixture));
}

INSTANTIATE_TEST_SUITE_P(TracespaceBoards, JobReportBoardTest, ::testing::ValuesIn(k_boards),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
