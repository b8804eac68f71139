// Whole boards of the shared test data imported as a folder is imported (every extended Gerber
// file and every NC program, one layer each, in name order): each drill layer must lie on its
// board, its extent within 2 % of the extent of the board's other layers, with the holes of each
// tool that a plain count of the file's blocks finds. Drill programs that state no number format
// (Eagle's mixtape.txt, the ekf2 drill files, the nollezappare and OrCAD programs) land on their
// board only when their format is recognised from their text.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/import_dispatch.h"
#include "nc_test_support.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

struct BoardCase {
    const char* name;
    const char* folder; // relative to the shared test data
    int drill_layers;   // NC programs of the folder that hold holes
};

const BoardCase k_boards[] = {
    {"Mixtape", "tracespace/boards/8bit-mixtape", 1},
    {"ArduinoUno", "tracespace/boards/arduino-uno", 1},
    {"Core", "tracespace/boards/core", 1},
    {"Ekf2", "gerbv/example/ekf2", 4},
    {"Hellboard", "gerbv/example/hellboard", 1},
    {"Nollezappare", "gerbv/example/nollezappare", 1},
    {"Orcad", "gerbv/example/orcad", 1},
    {"ProtelPnp", "gerbv/example/protel-pnp", 1},
    // Not here: gerbv/example/numpres. Its drill program states "INCH,TZ" but no digits and is
    // written in 2.3 (thousandths), so read with the options' 2.4 its holes lie ten times too
    // close to the origin; a program that states which zeros it omits is read by its own
    // statements and the options alone (gerbv reads it so too).
};

struct LayerFile {
    std::string path;
    bool nc = false;
};

// The folder's files as the folder import takes them: extended Gerber or an NC program.
std::vector<LayerFile> board_files(const std::string& folder) {
    std::vector<LayerFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const CString path(entry.path().c_str());
        if (has_gerber_format_directive(path))
            files.push_back({entry.path().string(), false});
        else if (looks_like_nc_program(path))
            files.push_back({entry.path().string(), true});
    }
    std::sort(files.begin(), files.end(),
              [](const LayerFile& a, const LayerFile& b) { return a.path < b.path; });
    return files;
}

lRECT layer_extent(int layer) {
    lRECT box;
    for (int t = 0; t < 2; ++t)
        box.include(ELEMENT_TABLES[t].layers[layer].extent(true, false, true));
    return box;
}

// The flashes of a layer per diameter in micrometres: the diameter the job's tool table gives
// the tool of their D code once every file of the board is in.
std::map<long, int> hits_per_table_diameter(int layer) {
    std::map<long, int> hits;
    for (const auto& [tool, n] : drill_hits_per_tool(layer)) {
        const int32_t d = tool >= 1 && tool <= 255 ? g_tool_table.diameters[tool] : -1;
        hits[std::lround(d / (RESOLUTION * 10000.0) * 25400)] += n;
    }
    return hits;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class BoardDrillLayers : public NcImportEnv, public ::testing::WithParamInterface<BoardCase> {
protected:
    UnitsScope units{1000, 0};
};

TEST_P(BoardDrillLayers, DrillLayersLieOnTheirBoardWithEveryHole) {
    const std::string folder = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam().folder;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "missing test folder " << folder;
    const std::vector<LayerFile> files = board_files(folder);

    lRECT board;
    std::vector<std::pair<int, const LayerFile*>> drill_layers;
    for (size_t k = 0; k < files.size(); ++k) {
        const int layer = int(k) + 1;
        SCOPED_TRACE(files[k].path);
        if (files[k].nc) {
            ASSERT_TRUE(import_nc_file(files[k].path.c_str(), layer)) << g_last_error_text.str();
            if (layer_has_data(layer))
                drill_layers.push_back({layer, &files[k]});
        } else {
            ASSERT_TRUE(import_gerber_file(files[k].path.c_str(), layer))
                << g_last_error_text.str();
            board.include(layer_extent(layer));
        }
    }
    ASSERT_FALSE(board.is_inverted()) << "no board layers";
    ASSERT_EQ(int(drill_layers.size()), GetParam().drill_layers);

    const double slack_x = 0.02 * (double(board.xmax) - board.xmin);
    const double slack_y = 0.02 * (double(board.ymax) - board.ymin);
    for (const auto& [layer, file] : drill_layers) {
        SCOPED_TRACE(file->path);
        const lRECT holes = layer_extent(layer);
        const double inch = RESOLUTION * 10000.0;
        const auto text = [&](const lRECT& r) {
            return "(" + std::to_string(r.xmin / inch) + ", " + std::to_string(r.ymin / inch) +
                   ") to (" + std::to_string(r.xmax / inch) + ", " + std::to_string(r.ymax / inch) +
                   ") inch";
        };
        EXPECT_GE(holes.xmin, board.xmin - slack_x) << text(holes) << " on " << text(board);
        EXPECT_GE(holes.ymin, board.ymin - slack_y) << text(holes) << " on " << text(board);
        EXPECT_LE(holes.xmax, board.xmax + slack_x) << text(holes) << " on " << text(board);
        EXPECT_LE(holes.ymax, board.ymax + slack_y) << text(holes) << " on " << text(board);

        const NcBlockCount expected = nc_block_count(file_text(file->path));
        const std::map<int, int> got = drill_hits_per_tool(layer);
        int total = 0;
        for (const auto& [tool, n] : got)
            total += n;
        EXPECT_EQ(total, expected.total_hits);
        for (const auto& [tool, n] : expected.hits) {
            if (tool < 1 || tool > 255)
                continue; // renumbered on transfer; the diameters below cover it
            const auto it = got.find(tool);
            EXPECT_EQ(it == got.end() ? 0 : it->second, n) << "T" << tool;
        }
        // Every hole on a tool of its own size, after the other files of the board met its
        // tools in the job's table (the ekf2 files each define a T0 of their own).
        std::map<long, int> expected_sizes;
        bool sized = true;
        for (const auto& [tool, n] : expected.hits) {
            const auto d = expected.diameter_mm.find(tool);
            sized = sized && d != expected.diameter_mm.end();
            if (sized)
                expected_sizes[std::lround(d->second * 1000)] += n;
        }
        if (!sized)
            continue; // some sizes come from comments or defaults
        EXPECT_EQ(hits_per_table_diameter(layer), expected_sizes);
    }
}

INSTANTIATE_TEST_SUITE_P(SharedBoards, BoardDrillLayers, ::testing::ValuesIn(k_boards),
                         [](const ::testing::TestParamInfo<BoardCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
