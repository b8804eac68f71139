#pragma once
// The committed fixtures of scripts/make_aperture_uses_fixture.sh: a board's flashes and drawn
// segments as the @tracespace/parser package reads them, "count kind larger smaller [length]" a
// line (kind P for a flash, T for a segment, A for an arc; the tool's extents and the length in
// inches). Read apart from the process's numeric locale, which tests set to one with a decimal
// comma. Fails the current test when the file cannot be read.

#include <gtest/gtest.h>

#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

struct APERTURE_USE {
    size_t count = 0;
    bool pad = false;
    bool arc = false;
    double larger = 0, smaller = 0; // inches
    double length = 0;              // a segment's or an arc's, inches
};

inline std::vector<APERTURE_USE> read_aperture_uses(const std::string& path) {
    std::vector<APERTURE_USE> out;
    std::ifstream records(path);
    EXPECT_TRUE(records.good()) << path;
    std::string line;
    while (std::getline(records, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        APERTURE_USE use;
        char kind = 0;
        if (fields >> use.count >> kind >> use.larger >> use.smaller) {
            fields >> use.length;
            use.pad = kind == 'P';
            use.arc = kind == 'A';
            out.push_back(use);
        }
    }
    EXPECT_FALSE(out.empty()) << path;
    return out;
}
