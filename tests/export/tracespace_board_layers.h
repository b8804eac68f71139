#pragma once
// The Gerber layers of the three tracespace boards (8bit-mixtape, arduino-uno, core) as their
// manifests list them, and of the two KiCad 9 boards (StickHub, pic_programmer) as their job
// files list them; full paths. A missing manifest or job file fails the calling test.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> tracespace_board_gerber_layers() {
    std::vector<std::string> out;
    const std::string root = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards";
    for (const char* board : {"8bit-mixtape", "arduino-uno", "core"}) {
        std::ifstream in(root + "/" + board + "/manifest.json");
        EXPECT_TRUE(in.good()) << board;
        if (!in.good())
            continue;
        const nlohmann::json manifest = nlohmann::json::parse(in);
        for (const auto& layer : manifest["layers"])
            if (layer["format"] == "gerber")
                out.push_back(root + "/" + board + "/" + layer["name"].get<std::string>());
    }
    return out;
}

// With `drawing_only`, the files that hold no draw or flash (KiCad writes a header-only file for
// each empty layer) are left out.
inline std::vector<std::string> kicad9_board_gerber_layers(bool drawing_only) {
    std::vector<std::string> out;
    const std::string root = std::string(QUILLON_TESTDATA_DIR) + "/kicad9";
    for (const char* board : {"StickHub", "pic_programmer"}) {
        const std::string folder = root + "/" + board + "/gerber/";
        std::ifstream in(folder + board + "-job.gbrjob");
        EXPECT_TRUE(in.good()) << board;
        if (!in.good())
            continue;
        const nlohmann::json job = nlohmann::json::parse(in);
        for (const auto& entry : job["FilesAttributes"]) {
            const std::string path = folder + entry["Path"].get<std::string>();
            if (drawing_only) {
                std::ifstream file(path, std::ios::binary);
                std::stringstream text;
                text << file.rdbuf();
                const std::string t = text.str();
                if (t.find("D01*") == std::string::npos && t.find("D02*") == std::string::npos &&
                    t.find("D03*") == std::string::npos)
                    continue;
            }
            out.push_back(path);
        }
    }
    return out;
}
