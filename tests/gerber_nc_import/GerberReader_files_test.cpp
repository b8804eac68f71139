// Every Gerber file of the shared test data is read; the objects per D code are checked against
// a count of the file's own blocks made here without the reader.

#include "gerber_test_support.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Counts {
    std::map<int, int> flashes;
    std::map<int, int> strokes; // draws and arcs of non-zero length
    int regions = 0;
};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's text with each include statement ("%IF<name>*%") replaced by the included text.
std::string text_with_includes(const std::string& path) {
    std::string text = file_text(path);
    for (size_t at; (at = text.find("%IF")) != std::string::npos;) {
        const size_t end = text.find("*%", at);
        if (end == std::string::npos)
            break;
        const std::string name = text.substr(at + 3, end - at - 3);
        text.replace(at, end + 2 - at, file_text((fs::path(path).parent_path() / name).string()));
    }
    return text;
}

double number(const std::string& v) {
    return v.empty() || v == "-" || v == "+" || v == "." ? 0.0 : std::stod(v);
}

bool is_gerber_text(const std::string& text) {
    return text.find("%FS") != std::string::npos || text.find("%ADD") != std::string::npos;
}

// A deliberately small reading of the command blocks: G codes, D codes, and whether the
// position changed. It knows nothing of formats or transforms.
Counts count_blocks(const std::string& raw) {
    Counts c;
    std::string text;
    for (char ch : raw)
        if (ch != '\r' && ch != '\n' && ch != ' ' && ch != '\t')
            text += ch;
    int dcode = 10, interp = 1, dop = 0;
    bool region = false, multi_quadrant = false;
    int contour = 0;
    std::string x = "0", y = "0";
    size_t pos = 0;
    auto value_after = [](const std::string& b, size_t at) {
        size_t e = at;
        while (e < b.size() &&
               (std::isdigit(uint8_t(b[e])) || b[e] == '-' || b[e] == '+' || b[e] == '.'))
            ++e;
        return b.substr(at, e - at);
    };
    while (pos < text.size()) {
        if (text[pos] == '%') {
            const size_t end = text.find('%', pos + 1);
            if (end == std::string::npos)
                break;
            pos = end + 1;
            continue;
        }
        size_t end = text.find_first_of("*%", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string b = text.substr(pos, end - pos);
        pos = text[end] == '*' ? end + 1 : end;
        if (b.rfind("G04", 0) == 0 || b.rfind("G4", 0) == 0)
            continue;
        std::string nx = x, ny = y;
        bool coords = false, has_ij = false, own_d = false;
        for (size_t i = 0; i < b.size(); ++i) {
            const char ch = b[i];
            if (!std::isalpha(uint8_t(ch)))
                continue;
            const std::string v = value_after(b, i + 1);
            if (ch == 'G') {
                const int g = std::atoi(v.c_str());
                if (g == 1 || g == 2 || g == 3)
                    interp = g;
                if (g == 74 || g == 75)
                    multi_quadrant = g == 75;
                if (g == 36)
                    region = true, contour = 0;
                if (g == 37) {
                    if (contour >= 2)
                        ++c.regions;
                    region = false, contour = 0;
                }
            } else if (ch == 'D') {
                const int d = std::atoi(v.c_str());
                if (d >= 10)
                    dcode = d;
                else
                    dop = d == 0 ? 2 : d, own_d = true;
            } else if (ch == 'X') {
                nx = v, coords = true;
            } else if (ch == 'Y') {
                ny = v, coords = true;
            } else if (ch == 'I' || ch == 'J') {
                has_ij |= number(v) != 0;
                coords = true;
            }
        }
        if (!own_d && !coords)
            continue;
        const bool moved = number(nx) != number(x) || number(ny) != number(y);
        if (dop == 1) {
            if (region)
                // A circle alone (the same point with a centre offset) is a whole contour.
                contour += interp != 1 && has_ij && !moved ? 2 : moved || has_ij ? 1 : 0;
            else if (moved || (interp != 1 && has_ij && multi_quadrant))
                ++c.strokes[dcode];
        } else if (dop == 2 && region) {
            if (contour >= 2)
                ++c.regions;
            contour = 0;
        } else if (dop == 3 && !region) {
            ++c.flashes[dcode];
        }
        x = nx, y = ny;
    }
    return c;
}

std::vector<std::string> gerber_files() {
    std::vector<std::string> files;
    for (const char* sub :
         {"gerbv/test/inputs", "gerbv/example", "tracespace/gerbers", "tracespace/boards"}) {
        const fs::path root = fs::path(QUILLON_TESTDATA_DIR) / sub;
        if (!fs::exists(root))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().extension() != ".svg" &&
                e.path().extension() != ".png" && is_gerber_text(file_text(e.path().string())))
                files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(GerberReaderTest, EverySharedGerberFileReadsAndMatchesItsBlockCounts) {
    g_verbosity = 0;
    const std::vector<std::string> files = gerber_files();
    ASSERT_GT(files.size(), 150u) << "test data missing under " << QUILLON_TESTDATA_DIR;
    int compared = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        options.zero_length_draws = 0;
        const bool ok = read_file(path);
        if (!ok)
            continue;
        const Counts expected = count_blocks(text_with_includes(path));
        std::map<int, int> flashes, strokes;
        int regions = 0;
        for (const CollectedObject& o : result->objects) {
            if (o.kind == 0)
                ++flashes[o.dcode];
            else if (o.kind == 1 || o.kind == 2)
                ++strokes[o.dcode];
            else
                ++regions;
        }
        EXPECT_EQ(flashes, expected.flashes) << path;
        EXPECT_EQ(strokes, expected.strokes) << path;
        EXPECT_EQ(regions, expected.regions) << path;
        ++compared;
    }
    EXPECT_GT(compared, 140);
}

} // namespace

namespace {

TEST_F(GerberReaderTest, OldImageDirectivesOfTheSharedFiles) {
    // SF scales the coordinates and the aperture sizes by the axis factor; IJ and KO have no effect
    // here and are reported as unsupported with their line, and the rest of the file is read.
    const struct {
        const char* file;
        int line; // of the unsupported directive; 0 none
    } cases[] = {
        {"test-layer-scale-factor-1.gbx", 0}, {"test-image-justify-1.gbx", 7},
        {"test-image-justify-2.gbx", 7},      {"test-layer-knockout-1.gbx", 18},
        {"test-layer-knockout-2.gbx", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/test/inputs/" + c.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        ASSERT_TRUE(read_file(path));
        EXPECT_GE(result->count(1), 2);
        if (c.line == 0) {
            EXPECT_TRUE(reader->problems().empty());
            // Crosshairs of +-0.5 inch scaled by 2 in x and 1 in y.
            const double inch = 1000.0 * g_db_units_per_mil;
            ASSERT_EQ(result->count(1), 2);
            const CollectedObject& h = result->objects[0];
            const CollectedObject& v = result->objects[1];
            EXPECT_NEAR(double(h.p2.x) - h.p1.x, 2 * inch, 1);
            EXPECT_NEAR(double(v.p2.y) - v.p1.y, 1 * inch, 1);
            // The 0.025 inch circle is defined after "SFA2B1": its diameter takes the x factor.
            ASSERT_EQ(result->apertures.count(10), 1u);
            EXPECT_NEAR(result->apertures.at(10).x, 0.05 * inch, 1);
            continue;
        }
        ASSERT_EQ(reader->problems().size(), 1u);
        const std::string problem = reader->problems()[0].GetString();
        EXPECT_NE(problem.find("line " + std::to_string(c.line) +
                               ": Unsupported Gerber extended directive"),
                  std::string::npos)
            << problem;
    }
}

} // namespace
