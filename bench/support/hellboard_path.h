#pragma once
// The path of the largest copper layer of the shared test data (gerbv's hellboard front layer);
// a missing file ends the benchmark run (the figures would mean nothing without it).

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string hellboard_front_path() {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "missing test file %s\n", path.c_str());
        std::abort();
    }
    return path;
}
