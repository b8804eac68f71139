// GetMinimumTraceWidth on real copper layers against @tracespace/parser's reading of the same
// files (tests/automation/data/trace_widths.txt, made once by
// scripts/make_trace_widths_fixture.sh): where traces are a layer's thinnest feature (no regions,
// no zero-width tools, no flash thinner than the thinnest trace tool), the narrowest place of the
// merged copper is that tool's width, unless two rings of one merged polygon come closer: then it
// is their least distance as shapely measures it over the same reading
// (tests/automation/data/ring_gaps.txt, made once by scripts/make_ring_gaps_fixture.sh).

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "support/quote_form.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ParsedLayer {
    double thinnest = -1; // inches; -1 when the parse found no trace tool
    double smallest_flash = -1;
    int contours = 0;
    int zero_width = 0;
};

std::map<std::string, ParsedLayer> parsed_layers() {
    std::map<std::string, ParsedLayer> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/automation/data/trace_widths.txt");
    EXPECT_TRUE(in) << "trace_widths.txt is missing";
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream items(line);
        std::string file, thinnest, flash;
        int segments = 0;
        ParsedLayer p;
        items >> file >> thinnest >> segments >> flash >> p.contours >> p.zero_width;
        p.thinnest = thinnest == "-" ? -1 : std::atof(thinnest.c_str());
        p.smallest_flash = flash == "-" ? -1 : std::atof(flash.c_str());
        out[file] = p;
    }
    return out;
}

// The least distance between two rings of one merged polygon, and its two points (inches).
struct RingGap {
    double distance = -1;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

std::map<std::string, RingGap> ring_gaps() {
    std::map<std::string, RingGap> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/automation/data/ring_gaps.txt");
    EXPECT_TRUE(in) << "ring_gaps.txt is missing";
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream items(line);
        std::string file, distance;
        RingGap g;
        items >> file >> distance >> g.x1 >> g.y1 >> g.x2 >> g.y2;
        g.distance = distance == "-" ? -1 : std::atof(distance.c_str()); // "-": no holes
        out[file] = g;
    }
    return out;
}

struct CopperFile {
    const char* path; // below ../shared/testdata
    const char* name;
};

// Left out: arduino-uno (its own test: the parse's thinnest tools stroke only outlines and
// hatches whose strokes overlap), 8bit-mixtape (zero-width tools), core.GBL (regions) and
// core.GTL (its 6-mil tool draws only pours of overlapping strokes; the parse cannot tell a
// trace from a pour stroke). On ekf2's l1 and l3, 6-mil traces end inside the 12-mil holes of
// pads and their round ends touch the rim (l1: exactly, at 3.748, 3.492 in) or cross it (l3),
// splitting the hole into pieces whose least distance is the copper's narrowest place (l1: 0; l3:
// 3.23 mil at 3.698, 3.390 in), narrower than the 4-mil trace.
const CopperFile k_files[] = {
    {"gerbv/example/numpres/numpres.pcb.output_group1.grb", "numpres_group1"},
    {"gerbv/example/numpres/numpres.pcb.output_group2.grb", "numpres_group2"},
    {"gerbv/example/ekf2/l0.grb", "ekf2_l0"},
    {"gerbv/example/ekf2/l1.grb", "ekf2_l1"},
    {"gerbv/example/ekf2/l2.grb", "ekf2_l2"},
    {"gerbv/example/ekf2/l3.grb", "ekf2_l3"},
    {"gerbv/example/ekf2/l4.grb", "ekf2_l4"},
    {"gerbv/example/ekf2/l5.grb", "ekf2_l5"},
};

class QuoteTraceWidthBoards : public NcImportEnv, public ::testing::WithParamInterface<CopperFile> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_display_unit(1); // mil
        g_quote_hooks = QUOTE_HOOKS();
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam().path, 1));
        layer_desc(1).type = uint8_t(layer_type_from_abbrev("CPU"));
        layer_desc(1).state |= LAYER_VISIBLE;
        form.open(folder);
    }
    void TearDown() override {
        form.close();
        NcImportEnv::TearDown();
    }
    COMMAND_REQUEST run(const std::string& line) { return form.run(line); }

    UnitsSnapshot units;
    EngineGuard engine;
    TestFolder folder;
    QuoteForm form;
};

TEST_P(QuoteTraceWidthBoards, NarrowestPlaceIsTheThinnestTraceTool) {
    const std::string file = std::filesystem::path(GetParam().path).filename().string();
    const std::map<std::string, ParsedLayer> parsed = parsed_layers();
    ASSERT_TRUE(parsed.count(file)) << file;
    const ParsedLayer& p = parsed.at(file);
    // The table holds only layers where traces are the thinnest feature.
    ASSERT_GT(p.thinnest, 0);
    ASSERT_EQ(p.contours, 0);
    ASSERT_EQ(p.zero_width, 0);
    ASSERT_TRUE(p.smallest_flash < 0 || p.thinnest <= p.smallest_flash + 1e-9);

    const COMMAND_REQUEST r = run("GetMinimumTraceWidth, 0, 1");
    ASSERT_EQ(r.code, 0) << g_last_error_text.GetString();
    // "1, x1, y1, x2, y2" in mils.
    std::istringstream answer(std::string(r.answer.GetString()));
    std::vector<double> v;
    for (std::string item; std::getline(answer, item, ',');)
        v.push_back(std::atof(item.c_str()));
    ASSERT_EQ(v.size(), 5u) << r.answer.GetString();
    EXPECT_EQ(v[0], 1);
    const double ours = std::hypot(v[3] - v[1], v[4] - v[2]) / quote->unit_factor;
    // One database unit for the place's whole-unit ends, plus the display's rounding of both.
    const double step = 2 * std::pow(10.0, -quote->decimals) / quote->unit_factor;
    const double per_inch = 1000 * g_db_units_per_mil;
    const std::map<std::string, RingGap> gaps = ring_gaps();
    const auto gap = gaps.find(file);
    if (gap == gaps.end() || gap->second.distance < 0 || gap->second.distance >= p.thinnest) {
        EXPECT_NEAR(ours, p.thinnest * per_inch, 1.5 + step)
            << file << ": " << r.answer.GetString();
        return;
    }
    const RingGap& g = gap->second;
    EXPECT_NEAR(ours, g.distance * per_inch, 1.5 + step) << file << ": " << r.answer.GetString();
    // The place is the same pair of points, in either order (the answer is in mils).
    const auto near = [&](double ax, double ay, double bx, double by) {
        return std::fabs(ax * 1000 - bx) <= 0.01 && std::fabs(ay * 1000 - by) <= 0.01;
    };
    EXPECT_TRUE((near(g.x1, g.y1, v[1], v[2]) && near(g.x2, g.y2, v[3], v[4])) ||
                (near(g.x1, g.y1, v[3], v[4]) && near(g.x2, g.y2, v[1], v[2])))
        << file << ": " << r.answer.GetString();
}

INSTANTIATE_TEST_SUITE_P(Copper, QuoteTraceWidthBoards, ::testing::ValuesIn(k_files),
                         [](const ::testing::TestParamInfo<CopperFile>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
