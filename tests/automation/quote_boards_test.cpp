// The quote form's measurement and query verbs on the tracespace example boards (copies of the
// files imported into a private folder), checked against independent answers:
// quote_verbs_oracle.py beside this file with Debian's python3-shapely (GEOS) for the least
// spacing of each copper layer (read from our polygons file of the layer's merged copper; run
// once by scripts/quote_spacing_fixture.sh, its answers committed as
// data/quote_least_spacing.txt) and the outline clearance, and a brute-force pair check of the
// drill holes.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/region_apertures.h"
#include "export/polygons_file.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/nc_import.h"
#include "polysets/GRP_QT.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "support/program_output.h"
#include "support/quote_form.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const k_python = "/usr/bin/python3";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/automation/quote_verbs_oracle.py";

struct Board {
    const char* folder;
    const char* top;
    const char* bottom;
    const char* outline;
    const char* drill;
};

const Board k_boards[] = {
    {"arduino-uno", "arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.gko", "arduino-uno.drd"},
    {"8bit-mixtape", "mixtape.gtl", "mixtape.gbl", "mixtape.gml", "mixtape.txt"},
    {"core", "core.GTL", "core.GBL", "core.MIL", "core.TXT"},
};

std::vector<std::string> lines_of(const CString& text) {
    std::vector<std::string> out;
    std::istringstream in(std::string(text.GetString()));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<double> numbers_after_layer(const std::string& line) {
    std::vector<double> v;
    std::string rest = line.substr(line.find(',') + 1);
    std::istringstream in(rest);
    for (std::string item; std::getline(in, item, ',');)
        v.push_back(std::atof(item.c_str()));
    return v;
}

class QuoteBoards : public NcImportEnv, public ::testing::WithParamInterface<Board> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()),
                  0)
            << "python3-shapely is not installed (scripts/install-deps.sh)";
        set_display_unit(3); // mm
        g_quote_hooks = QUOTE_HOOKS();
        const Board& b = GetParam();
        const std::string base = std::string("tracespace/boards/") + b.folder + "/";
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, base + b.top, 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, base + b.bottom, 2));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, base + b.outline, 3));
        const std::string drill = folder.file(b.drill);
        std::filesystem::copy_file(std::string(QUILLON_TESTDATA_DIR) + "/" + base + b.drill, drill);
        ASSERT_TRUE(import_nc_file(drill.c_str(), 4)) << g_last_error_text.GetString();
        layer_desc(1).type = uint8_t(layer_type_from_abbrev("CPU"));
        layer_desc(2).type = uint8_t(layer_type_from_abbrev("CPL"));
        for (int l = 1; l <= 4; ++l)
            layer_desc(l).state |= LAYER_VISIBLE;
        form.open(folder);
        ASSERT_EQ(run("StopAfterXErrors, 1000000, False").code, 0);
    }
    void TearDown() override {
        form.close();
        NcImportEnv::TearDown();
    }
    COMMAND_REQUEST run(const std::string& line) { return form.run(line); }
    double to_db(double shown) const { return shown / quote->unit_factor; }
    // What the display's rounding of two points may add to a length, in database units.
    double shown_step() const { return 2 * std::pow(10.0, -quote->decimals) / quote->unit_factor; }
    std::string oracle(const std::string& args) {
        return program_output(std::string(k_python) + " '" + k_oracle + "' " + args);
    }
    // The merged copper of a layer as our polygons file (board layer = layer).
    std::string copper_file(int layer) {
        GRP_QT set{uint32_t(layer)};
        get_layer_polygons(set);
        POLYGONS_BY_BOARD_LAYER out;
        set.for_each_group([&](lPOLYGROUP* g) { out.add_group(layer, new lPOLYGROUP(*g)); });
        const std::string path = folder.file("layer" + std::to_string(layer) + ".pol");
        EXPECT_TRUE(out.write_polygons_file(path.c_str(), false));
        return path;
    }

    EngineGuard engine;
    TestFolder folder;
    QuoteForm form;
};

// The least spacing shapely measured on a copper layer of a board (the committed answers of
// scripts/quote_spacing_fixture.sh): "<folder> <layer> <board> <distance or none>".
std::string fixture_spacing(const std::string& board, int layer) {
    const std::string path =
        std::string(QUILLON_SOURCE_DIR) + "/tests/automation/data/quote_least_spacing.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path << " is missing (scripts/quote_spacing_fixture.sh)";
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string folder;
        int at = 0;
        if (words >> folder >> at && folder == board && at == layer) {
            std::string rest;
            std::getline(words, rest);
            return rest;
        }
    }
    ADD_FAILURE() << board << " layer " << layer << " is not in " << path
                  << " (scripts/quote_spacing_fixture.sh)";
    return "";
}

TEST_P(QuoteBoards, LeastSpacingEqualsGeos) {
    // For scripts/quote_spacing_fixture.sh: the layers' merged copper for the oracle.
    if (const char* dump = std::getenv("QUILLON_QUOTE_ORACLE_DUMP")) {
        for (int layer = 1; layer <= 2; ++layer)
            std::filesystem::copy_file(copper_file(layer), std::string(dump) + "/" +
                                                               GetParam().folder + " " +
                                                               std::to_string(layer) + ".pol");
        GTEST_SKIP() << "copper written for the fixture";
    }
    const COMMAND_REQUEST r = run("GetMinimumSpacing, 1-2");
    ASSERT_EQ(r.code, 0) << g_last_error_text.GetString();
    const std::vector<std::string> lines = lines_of(r.answer);
    ASSERT_EQ(lines.size(), 2u) << r.answer.GetString();
    for (int layer = 1; layer <= 2; ++layer) {
        const std::vector<double> v = numbers_after_layer(lines[size_t(layer - 1)]);
        ASSERT_EQ(v.size(), 4u) << lines[size_t(layer - 1)];
        const double ours = std::hypot(to_db(v[2] - v[0]), to_db(v[3] - v[1]));
        std::istringstream answer(fixture_spacing(GetParam().folder, layer));
        int board = 0;
        std::string geos;
        ASSERT_TRUE(answer >> board >> geos);
        ASSERT_NE(geos, "none");
        // One unit for the place's whole-unit ends and the display's rounding, plus the chords
        // (a quarter unit inside each arc) of the oracle's rings.
        EXPECT_NEAR(ours, std::atof(geos.c_str()), 1.5 + shown_step())
            << GetParam().folder << " layer " << layer;
    }
}

TEST_P(QuoteBoards, DrillQueriesAndHolePairsEqualABruteForceCheck) {
    // GetDrillInfo: every tool with hits, its table diameter and its count.
    const std::map<int, int> hits = drill_hits_per_tool(4);
    const std::vector<std::string> info = lines_of(run("GetDrillInfo, 4").answer);
    int tools = 0;
    for (const auto& [tool, count] : hits) {
        if (count == 0)
            continue;
        ++tools;
        const std::string prefix = "T" + std::to_string(tool) + ", " +
                                   format_length(g_tool_table.diameters[tool]).GetString() + ", " +
                                   std::to_string(count) + ", ";
        bool found = false;
        for (const std::string& l : info)
            found |= l.rfind(prefix, 0) == 0;
        EXPECT_TRUE(found) << prefix;
    }
    EXPECT_EQ(int(info.size()), tools);
    EXPECT_EQ(lines_of(run("GetDrillInfo, All").answer), info);
    // The holes as the brute force sees them.
    const std::string holes = folder.file("holes.txt");
    {
        std::ofstream out(holes);
        for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[4].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD)
                    continue;
                const int tool = region_tool_number(*r);
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                    out << p.x << " " << p.y << " " << g_tool_table.diameters[tool] << "\n";
                }
            }
    }
    std::istringstream answer(oracle("holes '" + holes + "'"));
    std::string closest;
    int pairs = 0;
    ASSERT_TRUE(answer >> closest >> pairs);
    EXPECT_EQ(int(lines_of(run("IntersectingHoles, 4").answer).size()), pairs);
    const std::vector<std::string> best = lines_of(run("GetHoleSpacing, 4").answer);
    ASSERT_EQ(best.size(), 1u);
    std::vector<double> v;
    std::istringstream items(best[0]);
    for (std::string item; std::getline(items, item, ',');)
        v.push_back(std::atof(item.c_str()));
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(std::hypot(to_db(v[4] - v[1]), to_db(v[5] - v[2])), std::atof(closest.c_str()),
                1.0 + shown_step());
}

TEST_P(QuoteBoards, OutlineAndEdgeClearance) {
    std::unique_ptr<lPOLY> outline = single_outline_path(3);
    const std::string state = run("OutlineIsUnbrokenPath, 3").answer.GetString();
    if (std::string(GetParam().folder) == "arduino-uno") {
        EXPECT_EQ(state.substr(0, 7), "Closed\n");
        ASSERT_TRUE(outline);
    }
    if (std::string(GetParam().folder) == "8bit-mixtape") {
        // The file's outline does not close: six gaps of 1 to 11 mil between the ends of its
        // straight runs and the chords of its rounded corners (8 mil wide lines hide them when
        // drawn); ends meet only within a quarter mil. So there is no path and no clearance.
        EXPECT_EQ(state.substr(0, 6), "Open, ") << state;
        EXPECT_FALSE(outline);
    }
    if (!outline) {
        EXPECT_EQ(std::string(run("GetMinimumEdgeClearance, 3, 1-2").answer.GetString()),
                  "No path\n");
        return;
    }
    const COMMAND_REQUEST r = run("GetMinimumEdgeClearance, 3, 1-2");
    ASSERT_EQ(r.code, 0);
    const std::vector<std::string> lines = lines_of(r.answer);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<double> v = numbers_after_layer(lines[0]);
    ASSERT_EQ(v.size(), 4u);
    const double ours = std::hypot(to_db(v[2] - v[0]), to_db(v[3] - v[1]));
    POLYGONS_BY_BOARD_LAYER ring;
    ring.add_group(0, new lPOLYGROUP(*outline));
    const std::string ring_file = folder.file("outline.pol");
    ASSERT_TRUE(ring.write_polygons_file(ring_file.c_str(), false));
    const double geos = std::atof(
        oracle("edge '" + ring_file + "' '" + copper_file(1) + "' '" + copper_file(2) + "'")
            .c_str());
    EXPECT_NEAR(ours, geos, 1.5 + shown_step()) << GetParam().folder;
}

TEST_P(QuoteBoards, NetCompareAgainstItsOwnSavedJobFindsNoErrors) {
    // Top and bottom copper, the outline as a layer of other type, the drill joining them.
    layer_desc(3).type = uint8_t(k_lt_oth);
    layer_desc(4).type = uint8_t(k_lt_dri);
    for (int l = 1; l <= 4; ++l)
        layer_desc(l).bnum = uint8_t(l == 4 ? 0 : l == 3 ? 3 : l);
    ASSERT_EQ(run("ExtractNetlist, False").code, 0) << g_last_error_text.GetString();
    ASSERT_EQ(run("SaveBinFile, reference.bin, All, False, 1-4").code, 0)
        << g_last_error_text.GetString();
    const int highest = std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer);
    const COMMAND_REQUEST r = run("NetCompare, reference.bin");
    ASSERT_EQ(r.code, 0) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(r.answer.GetString()), "0 errors\n");
    EXPECT_EQ(std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer), highest)
        << "the reference layers are removed again";
}

// GetElementCounts of the copper and outline layers equals what @tracespace/parser reads in each
// file (tests/automation/data/tracespace_element_counts.txt, written once by
// scripts/make_element_counts_fixture.sh): flashes and draws that end where they start as pads,
// other draws as straights and arcs, each region contour as a polygon.
TEST_P(QuoteBoards, ElementCountsEqualAnIndependentParse) {
    std::map<std::string, std::string> expected;
    {
        std::ifstream in(std::string(QUILLON_SOURCE_DIR) +
                         "/tests/automation/data/tracespace_element_counts.txt");
        ASSERT_TRUE(in) << "missing tracespace_element_counts.txt";
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string file;
            int flashes = 0, straights = 0, arcs = 0, contours = 0;
            fields >> file >> flashes >> straights >> arcs >> contours;
            expected[file] = "Pads=" + std::to_string(flashes) +
                             ", Straights=" + std::to_string(straights) +
                             ", Arcs=" + std::to_string(arcs) +
                             ", Polygons=" + std::to_string(contours) + ", Paths=0";
        }
    }
    const Board& b = GetParam();
    const std::vector<std::string> lines =
        lines_of(run("GetElementCounts, False, False, 1-3").answer);
    ASSERT_EQ(lines.size(), 3u);
    const char* const files[] = {b.top, b.bottom, b.outline};
    for (int layer = 1; layer <= 3; ++layer) {
        const std::string file = files[layer - 1];
        ASSERT_TRUE(expected.count(file)) << file;
        EXPECT_EQ(lines[size_t(layer - 1)], "L" + std::to_string(layer) + ": " + expected[file])
            << file;
    }
}

// GetMinimumTraceWidth answers the narrowest trace aperture where traces are a copper layer's
// thinnest feature. On arduino-uno both copper layers route with @tracespace/parser's 0.0050 inch
// tools (D34 of .cmp, D10 of .sol); the thinner tools the parse lists (0.0039 and 0.0046 inch)
// only stroke closed outlines and hatches whose strokes overlap into wider copper. The other
// boards draw with zero-width tools (8bit-mixtape) or have zone fills narrower than their traces
// (core) and are left out.
class QuoteBoardArduino : public QuoteBoards {};

TEST_P(QuoteBoardArduino, MinimumTraceWidthIsTheThinnestTraceAperture) {
    const COMMAND_REQUEST r = run("GetMinimumTraceWidth, 0, 1-2");
    ASSERT_EQ(r.code, 0) << g_last_error_text.GetString();
    const std::vector<std::string> lines = lines_of(r.answer);
    ASSERT_EQ(lines.size(), 2u) << r.answer.GetString();
    for (int layer = 1; layer <= 2; ++layer) {
        const std::vector<double> v = numbers_after_layer(lines[size_t(layer - 1)]);
        ASSERT_EQ(v.size(), 4u) << lines[size_t(layer - 1)];
        const double ours = std::hypot(to_db(v[2] - v[0]), to_db(v[3] - v[1]));
        EXPECT_NEAR(ours, 5.0 * g_db_units_per_mil, 1.5 + shown_step())
            << GetParam().folder << " layer " << layer;
    }
}

INSTANTIATE_TEST_SUITE_P(Tracespace, QuoteBoards, ::testing::ValuesIn(k_boards),
                         [](const ::testing::TestParamInfo<Board>& info) {
                             std::string name = info.param.folder;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Tracespace, QuoteBoardArduino, ::testing::Values(k_boards[0]),
                         [](const ::testing::TestParamInfo<Board>&) { return "arduino_uno"; });

} // namespace
