#pragma once
// The Gerber layers of the three tracespace boards (8bit-mixtape, arduino-uno, core) as their
// manifests list them, full paths; a missing manifest fails the calling test.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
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
