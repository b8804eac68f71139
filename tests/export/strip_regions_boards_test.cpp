// Strips on real boards, read by a reader apart from ours: each board layer is imported and
// replaced by its area as polygons (copper merged, with the holes where pours clear pads and
// traces, arcs kept), then written as RS-274X twice, once with the strips option and once as
// plain regions with clear holes.
// strip_regions_oracle.py (beside this file, python3-shapely) reads both: every strip is one
// contour that does not cross itself, no two strips overlap, and their exact areas (arcs as
// arcs) sum to the layer's (regions less their clear holes) within 1e-6 (1e-5 with arcs).
// Its summary of each strip (contours, vertices, twice the area) must equal the one that the
// @tracespace/parser npm package gave for the same export (data/strip_regions_tracespace.txt,
// made by scripts/make_strip_regions_fixture.sh), so the strips shapely checked are the ones
// another reader sees.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "export/BatchBitmap.h"
#include "export/gerber_export.h"
#include "polysets/GRP_QT.h"
#include "support/boolean_engine_guard.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/program_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The fixture's sections: "# <file>" followed by one summary line per strip.
std::map<std::string, std::vector<std::string>> tracespace_summaries() {
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) +
                     "/tests/export/data/strip_regions_tracespace.txt");
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("# ", 0) == 0)
            section = line.substr(2);
        else if (!line.empty() && !section.empty())
            out[section].push_back(line);
    }
    return out;
}

class StripRegionsBoards : public BatchRunEnv, public ::testing::WithParamInterface<const char*> {
protected:
    // Writes layer 1 into its own folder; the path of the file, or empty on failure.
    std::string write(const char* sub, bool strips) {
        const fs::path out = fs::path(folder.path()) / sub;
        fs::create_directories(out);
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_RS274X;
        const std::string where = out.string();
        r.folder = where.c_str();
        r.quiet = true;
        r.layers = job_export_layers();
        r.settings.time_stamp_header = false;
        if (strips)
            r.settings.field_flags |= FIELD_STRIPS;
        if (!export_layers(r).ok) {
            ADD_FAILURE() << sub << ": " << g_last_error_text.GetString();
            return {};
        }
        for (const auto& entry : fs::directory_iterator(out))
            return entry.path().string();
        return {};
    }
    TestFolder folder;
    EngineGuard engine_;
};

TEST_P(StripRegionsBoards, StripsAreValidHoleFreeAndSumToTheLayer) {
    const std::string name = GetParam();
    const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + name;
    clear_job();
    ASSERT_TRUE(g_batch_gerber_importer(CString(source.c_str())).imported) << source;
    layer_desc(1).name = "layer.gbr";
    layer_desc(1).state |= LAYER_VISIBLE;
    {
        GRP_QT area(1, 1);
        area.load_layer(true, true, false, 0);
        std::vector<lPOLYGROUP*> groups;
        for (const lPOLYGROUP* g = area.groups.head; g; g = g->next)
            groups.push_back(new lPOLYGROUP(*g));
        area.release(true);
        clear_database(true, true);
        for (lPOLYGROUP* g : groups) {
            EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
            ASSERT_TRUE(add_polygon_item(g));
        }
        ELEMENT_TABLES[0].raise_highest(1);
    }
    const std::string strips = write("strips", true), regions = write("regions", false);
    ASSERT_FALSE(strips.empty());
    ASSERT_FALSE(regions.empty());
    // The fixture script collects the strip exports it gives to @tracespace/parser from here.
    if (const char* keep = std::getenv("QUILLON_KEEP_STRIP_EXPORTS")) {
        std::string flat = name;
        for (char& c : flat)
            if (c == '/')
                c = '_';
        fs::copy_file(strips, fs::path(keep) / flat, fs::copy_options::overwrite_existing);
    }

    const std::string output =
        program_output(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                       "/tests/export/strip_regions_oracle.py '" + strips + "' '" + regions + "'");
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 2u) << "the shapely oracle printed nothing: " << output;
    const nlohmann::json j = nlohmann::json::parse(lines.back());
    lines.pop_back();

    // The region export gives the holes clear polarity; the strips have none.
    const auto text_of = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(text_of(regions).find("%LPC*%"), std::string::npos) << "polygons with holes";
    EXPECT_EQ(text_of(strips).find("%LPC*%"), std::string::npos);
    EXPECT_EQ(int(j["multi_contour"]), 0) << "strips with a second contour";
    EXPECT_EQ(int(j["invalid"]), 0) << "strips whose contour crosses itself";
    // No strip touches itself: cut lines keep a grid step off the holes' tips, so the two
    // crossings of a line with a tip's sides do not round to one point (hellboard.back had 20
    // such strips), and an arc's centre is set between its ends in output units, so that an
    // edge leaving the arc's end at a sharp turn does not cross the arc as a reader draws it
    // (mixtape.gtl had one such strip), and a strip that rounding turns straight back along a
    // cut line (a hole's vertex within half a unit of the line rounds onto it past the cut's
    // end) loses that needle (arduino-uno.sol had one such strip once round trace caps ran on
    // the pen's circle).
    RecordProperty("touching_strips", int(j["touching"]));
    EXPECT_EQ(int(j["touching"]), 0) << "strips whose contour touches itself";
    const double sum = j["area_sum"], united = j["union_area"], layer = j["layer_area"];
    // Where a cut lands on an arc its point is rounded to the output grid, which moves the
    // arc's end by up to half a unit: with arcs the sum holds within 1e-5.
    const double tolerance = bool(j["arcs"]) ? 1e-5 : 1e-6;
    EXPECT_NEAR(sum, layer, tolerance * layer) << "the strips' area against the layer's";
    // The union is measured on arcs cut into half-degree chords.
    EXPECT_NEAR(united, sum, 1e-4 * layer) << "strips overlap";

    const auto fixture = tracespace_summaries();
    const auto found = fixture.find(name);
    ASSERT_NE(found, fixture.end())
        << name << " has no section in data/strip_regions_tracespace.txt: run "
        << "scripts/make_strip_regions_fixture.sh";
    ASSERT_EQ(lines.size(), found->second.size()) << "strips read by @tracespace/parser";
    for (size_t k = 0; k < lines.size(); ++k)
        ASSERT_EQ(lines[k], found->second[k]) << "strip " << k + 1;
}

// Copper layers with pours: their areas have many holes for the strips to cut open.
INSTANTIATE_TEST_SUITE_P(PolygonFiles, StripRegionsBoards,
                         ::testing::Values("gerbv/example/hellboard/hellboard.back.gbr",
                                           "tracespace/boards/arduino-uno/arduino-uno.sol",
                                           "tracespace/boards/8bit-mixtape/mixtape.gtl",
                                           "tracespace/boards/core/core.GBL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = fs::path(info.param).filename().string();
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
