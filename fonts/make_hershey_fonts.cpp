// Makes the stroke-font files of the Hershey styles from the Hershey font data (.jhf files):
//   make_hershey_fonts <folder of the .jhf files> <output folder>
// A .jhf line holds a glyph number (5 columns), a vertex count (3 columns) and then pairs of
// letters, each coordinate offset from 'R'; the first pair is the glyph's left and right edge,
// " R" lifts the pen. Its lines are the characters 32 to 127 in order. The font files take one
// Hershey unit as `unit` font units (1024, or 512 for the symbol style, whose tall signs reach 57
// units above the base line), y up from the base line (y 9 in Hershey's downward coordinates)
// and x from the glyph's left edge, moved right by the deepest overhang left of an edge in the
// font (2 units in the italic and symbol styles), since font x coordinates cannot be negative;
// the cell is as wide as the widest advance and 32767 font units high.

#include "database/font_file.h"
#include "foundation/exceptions.h"
#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int k_base_line = 9;

struct JHF_GLYPH {
    int left = 0, right = 0;
    std::vector<std::vector<std::pair<int, int>>> paths; // Hershey units, relative to left, y up
};

std::vector<JHF_GLYPH> read_jhf(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<JHF_GLYPH> glyphs;
    std::string line;
    while (int(glyphs.size()) < k_font_glyphs && std::getline(in, line)) {
        if (line.size() < 10)
            throw std::runtime_error(path + ": short line");
        const int pairs = std::stoi(line.substr(5, 3));
        const std::string data = line.substr(8);
        if (pairs < 1 || int(data.size()) < 2 * pairs)
            throw std::runtime_error(path + ": vertex count does not match its line");
        JHF_GLYPH g;
        g.left = data[0] - 'R';
        g.right = data[1] - 'R';
        g.paths.emplace_back();
        for (int i = 1; i < pairs; ++i) {
            const char a = data[2 * i], b = data[2 * i + 1];
            if (a == ' ' && b == 'R')
                g.paths.emplace_back();
            else
                g.paths.back().push_back({a - 'R' - g.left, k_base_line - (b - 'R')});
        }
        glyphs.push_back(std::move(g));
    }
    if (int(glyphs.size()) != k_font_glyphs)
        throw std::runtime_error(path + ": fewer than 96 glyphs");
    return glyphs;
}

FONT_DATA font_of(const std::vector<JHF_GLYPH>& glyphs, int unit) {
    int overhang = 0;
    for (const JHF_GLYPH& g : glyphs)
        for (const auto& p : g.paths)
            for (const auto& [x, y] : p)
                overhang = std::max(overhang, -x);
    FONT_DATA font;
    font.cell_height = k_font_wide_units;
    for (int i = 0; i < k_font_glyphs; ++i) {
        FONT_GLYPH& out = font.glyphs[i];
        out.advance = (glyphs[i].right - glyphs[i].left) * unit;
        // The cell is as wide as the widest glyph, so that every advance lies within it.
        font.cell_width = std::max(font.cell_width, out.advance);
        for (const auto& p : glyphs[i].paths)
            for (size_t k = 0; k + 1 < p.size(); ++k)
                out.strokes.push_back({(p[k].first + overhang) * unit, p[k].second * unit,
                                       (p[k + 1].first + overhang) * unit, p[k + 1].second * unit});
    }
    return font;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_hershey_fonts <jhf folder> <output folder>\n");
        return 2;
    }
    const struct {
        const char* file;
        const char* jhf;
        int unit;
    } fonts[] = {{"hroman", "rowmans", 1024},
                 {"hitalic", "timesi", 1024},
                 {"hgothic", "gothiceng", 1024},
                 {"hsymbol", "symbolic", 512},
                 {"custom", "rowmans", 1024}};
    try {
        for (const auto& f : fonts) {
            const std::vector<uint8_t> bytes = font_data_bytes(
                font_of(read_jhf(std::string(argv[1]) + "/" + f.jhf + ".jhf"), f.unit));
            const std::string out = std::string(argv[2]) + "/" + f.file + ".fnt";
            if (!write_file_atomically(out.c_str(), bytes.data(), bytes.size())) {
                std::fprintf(stderr, "make_hershey_fonts: cannot write %s\n", out.c_str());
                return 1;
            }
        }
    } catch (const KRV_EXCEPTION& e) {
        std::fprintf(stderr, "make_hershey_fonts: %s\n", e.message().GetString());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_hershey_fonts: %s\n", e.what());
        return 1;
    }
    return 0;
}
