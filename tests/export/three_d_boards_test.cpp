// The 3-D viewer data of the three tracespace boards (every Gerber and drill file, typed as its
// manifest says), each layer file measured by three_d_oracle.py beside this file: the triangles
// cover the file's own outlines minus holes as shapely reads them within 0.1 %, number n + 2c - 4
// per group (n vertices, c contours), and mapbox-earcut (Debian python3-mapbox-earcut) gives the
// same area from the same rings; the outlines are valid polygons.

#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "export/three_d_data.h"
#include "foundation/CFolderUtils.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "support/imported_board_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const k_python = "/usr/bin/python3";

int layer_type_of(const std::string& type, const std::string& side) {
    const bool top = side == "top";
    if (type == "copper")
        return top ? k_lt_cpu : k_lt_cpl;
    if (type == "silkscreen")
        return top ? k_lt_sku : k_lt_skl;
    if (type == "soldermask")
        return top ? k_lt_msu : k_lt_msl;
    if (type == "solderpaste")
        return top ? k_lt_spu : k_lt_spl;
    if (type == "outline")
        return k_lt_bol;
    if (type == "drill")
        return k_lt_pth;
    return -1;
}

std::string run_capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        EXPECT_EQ(pclose(p), 0) << command;
    }
    return out;
}

class ThreeDBoards : public ImportedBoardEnv, public ::testing::WithParamInterface<const char*> {};

TEST_P(ThreeDBoards, TrianglesCoverEachFilesAreaAsShapelyAndEarcutMeasureIt) {
    ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely, mapbox_earcut'").c_str()),
              0)
        << "python3-shapely and python3-mapbox-earcut are needed";
    const std::string board =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/" + GetParam();
    std::ifstream in(board + "/manifest.json");
    ASSERT_TRUE(in.good());
    const nlohmann::json manifest = nlohmann::json::parse(in);
    int layer = 1;
    for (const auto& entry : manifest["layers"]) {
        const std::string name = entry["name"], type = entry["type"];
        const int lt = layer_type_of(type, entry.value("side", ""));
        if (lt < 0)
            continue;
        const CString path((board + "/" + name).c_str());
        if (entry["format"] == "drill")
            ASSERT_TRUE(import_nc_file(path, layer))
                << name << ": " << g_last_error_text.GetString();
        else
            ASSERT_TRUE(import_gerber_file(path, layer))
                << name << ": " << g_last_error_text.GetString();
        layer_desc(layer).type = uint8_t(lt);
        layer_desc(layer).state |= LAYER_VISIBLE;
        ++layer;
    }
    CString folder;
    try {
        folder = generate_3d_data(GetParam());
    } catch (int code) {
        FAIL() << "error " << code << ": " << three_d_error_text(code);
    }
    ASSERT_FALSE(folder.IsEmpty());
    const std::string output =
        run_capture(std::string(k_python) + " " + QUILLON_SOURCE_DIR +
                    "/tests/export/three_d_oracle.py '" + folder.str() + "'");
    CFolderUtils::RemoveAll(folder);
    std::map<std::string, nlohmann::json> files;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) {
            const nlohmann::json j = nlohmann::json::parse(line);
            files[j["file"]] = j;
        }
    for (const char* expected : {"BOL.txt", "CPU.txt", "CPL.txt"})
        EXPECT_TRUE(files.count(expected)) << expected;
    for (const auto& [name, j] : files) {
        SCOPED_TRACE(name);
        const double area = j["triangle_area"], shapely = j["shapely_area"],
                     earcut = j["earcut_area"];
        const int groups = j["groups"], rings = j["rings"], vertices = j["vertices"],
                  triangles = j["triangles"];
        if (groups == 0) {
            // An area with nothing left (8bit-mixtape's masks: its outline is open, so the
            // board body is its largest closed loop and the masks cover all of it).
            EXPECT_EQ(triangles, 0);
            continue;
        }
        EXPECT_EQ(j["invalid"].get<int>(), 0);
        EXPECT_NEAR(area, shapely, 1e-3 * shapely);
        EXPECT_NEAR(earcut, shapely, 1e-3 * shapely);
        // n + 2c - 4 per group, summed over the groups.
        EXPECT_EQ(triangles, vertices + 2 * rings - 4 * groups);
        std::printf("%s %s: %d groups, %d rings, %d triangles; area %.6g, shapely %.6g, "
                    "earcut %.6g (%d triangles)\n",
                    GetParam(), name.c_str(), groups, rings, triangles, area, shapely, earcut,
                    j["earcut_triangles"].get<int>());
    }
}

INSTANTIATE_TEST_SUITE_P(Tracespace, ThreeDBoards,
                         ::testing::Values("arduino-uno", "8bit-mixtape", "core"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

} // namespace
