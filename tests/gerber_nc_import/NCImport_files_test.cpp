// Every drill file of the shared test data, read by the NC reader and checked per tool against
// a count of its own (nc_block_count).

#include "nc_test_support.h"

#include "database/TOOL_TABLE.h"
#include "support/gerber_nc_drill_files.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

std::string data(const char* relative) {
    return std::string(QUILLON_TESTDATA_DIR) + "/" + relative;
}

// The parameter is a path below the test data folder; it also serves as the file name given to the
// reader.
class NcDrillFiles : public NcReaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NcDrillFiles, HitsSlotsAndDiametersPerToolMatchTheBlockCount) {
    const std::string path = data(GetParam());
    // Binary mode keeps the line ends as they are in the file. The same text then goes to both the
    // block count and the reader, so a difference can only come from how they interpret it.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing test file " << path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const NcBlockCount expected = nc_block_count(text);

    // The comparison goes tool by tool, so the file's own numbers should be kept where possible;
    // job_tool then gives the number that a file's tool has in the job.
    settings.renumber_all = false;
    ASSERT_TRUE(read_text(text, GetParam())) << g_last_error_text.GetString();
    EXPECT_EQ(result->count(0), expected.total_hits);
    for (const auto& [tool, hits] : expected.hits) {
        if (tool > 255)
            continue; // renumbered on transfer; the total covers it
        EXPECT_EQ(count_for_tool(0, job_tool(tool)), hits) << "T" << tool;
    }
    for (const auto& [tool, slots] : expected.slots)
        EXPECT_EQ(count_for_tool(1, job_tool(tool)), slots) << "T" << tool;
    for (const auto& [tool, mm] : expected.diameter_mm) {
        const bool used = expected.hits.count(tool) || expected.slots.count(tool);
        const int in_job = job_tool(tool);
        // The range test also guards the index into the diameters below. A tool that is defined
        // but makes no hit or slot is not compared.
        if (in_job < 1 || in_job > 255 || !used)
            continue;
        // Database units become inches and then millimetres, so files in either unit are compared
        // in one. With the tolerance below, a 0.8 mm tool may read as 0.7989 to 0.8011.
        const double got_mm = g_tool_table.diameters[in_job] / db_per_inch() * 25.4;
        EXPECT_NEAR(got_mm, mm, 0.0011) << "T" << tool;
    }
}

INSTANTIATE_TEST_SUITE_P(SharedTestData, NcDrillFiles, ::testing::ValuesIn(k_shared_drill_files));

TEST_F(NcReaderTest, ArcRoutesKeepTheirDirectionAndLength) {
    ASSERT_TRUE(read_file(data("tracespace/gerbers/drill/arc-route.drl")));
    const auto& paths = result->paths;
    ASSERT_EQ(paths.size(), 2u);
    // A quarter circle of radius 0.25 inch is about 0.3927 inch long; each path has two of them,
    // about 0.785 inch, and may be off by 2 database units.
    const double quarter = M_PI / 2 * 0.25 * db_per_inch();
    for (const auto& p : paths) {
        EXPECT_NEAR(p->length(), 2 * quarter, 2.0);
        EXPECT_EQ(p->tool, 1);
        EXPECT_TRUE(p->path.has_arcs());
    }
    // The first arc of each path is clockwise (G02), the second counter-clockwise (G03).
    for (const auto& p : paths) {
        std::vector<bool> ccw;
        // Vertices differ in size, so the index has to advance by vertex_size; a fixed step would
        // read an arc's radius or flags as a new vertex.
        for (int32_t i = 0; i < p->path.used; i += p->path.vertex_size(i))
            if (p->path.is_arc_vertex(i))
                ccw.push_back((p->path.coords[i + 4] & ARC_VERTEX_CCW) != 0);
        ASSERT_FALSE(ccw.empty());
        // Only the two ends are checked, because one arc may be stored as several quadrant pieces
        // and the number of entries is not fixed.
        EXPECT_FALSE(ccw.front());
        EXPECT_TRUE(ccw.back());
    }
    // Routing must not leave hits behind, and it marks the tool as a rout tool.
    EXPECT_EQ(count_for_tool(0, 1), 0);
    EXPECT_EQ(g_tool_table.types[1], k_tool_rout);

    // The project's own rendering: per path ("M"), its arcs ("A rx ry rot large sweep x y") in
    // thousandths of an inch with Y down, so sweep 1 is clockwise with Y up.
    std::ifstream svg_in(data("tracespace/gerbers/drill/arc-route.svg"));
    ASSERT_TRUE(svg_in.good());
    const std::string svg((std::istreambuf_iterator<char>(svg_in)),
                          std::istreambuf_iterator<char>());
    std::istringstream d(svg.substr(svg.find("d=\"") + 3));
    std::vector<std::vector<std::pair<double, bool>>> svg_paths; // radius, clockwise
    std::string word;
    // Reading a number stops before the closing quote, so the quote turns up at the start of the
    // next word and ends the loop.
    while (d >> word && word.find('"') == std::string::npos) {
        if (word[0] == 'M') {
            svg_paths.emplace_back();
            // The x is joined to the M, so only the y is left to skip; the start point is not
            // compared.
            d >> word;
        } else if (word[0] == 'A') {
            double r = std::stod(word.substr(1)), ry, rot, large, sweep, x, y;
            d >> ry >> rot >> large >> sweep >> x >> y;
            EXPECT_EQ(large, 0);
            svg_paths.back().push_back({r, sweep == 1});
        }
    }
    ASSERT_EQ(svg_paths.size(), paths.size());
    for (size_t k = 0; k < paths.size(); ++k) {
        const lPOLY& poly = paths[k]->path;
        std::vector<std::pair<double, bool>> ours;
        for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i))
            if (poly.is_arc_vertex(i)) {
                // The radius is three places after the start of the vertex and the flags four.
                // 0.25 inch becomes 250, the scale of the drawing, and a missing CCW flag means
                // clockwise, as sweep 1 does there.
                const std::pair<double, bool> arc{poly.coords[i + 3] / db_per_inch() * 1000,
                                                  !(poly.coords[i + 4] & ARC_VERTEX_CCW)};
                // Quadrant pieces of one arc count once.
                if (ours.empty() || ours.back() != arc)
                    ours.push_back(arc);
            }
        // This has to stop the test on a mismatch, since the loop below indexes both lists with
        // the same a.
        ASSERT_EQ(ours.size(), svg_paths[k].size()) << "path " << k;
        for (size_t a = 0; a < ours.size(); ++a) {
            EXPECT_NEAR(ours[a].first, svg_paths[k][a].first, 0.01);
            EXPECT_EQ(ours[a].second, svg_paths[k][a].second) << "path " << k << " arc " << a;
        }
    }
}

TEST_F(NcReaderTest, LinearRouteIsOnePathOfTwoEdges) {
    ASSERT_TRUE(read_file(data("tracespace/gerbers/drill/linear-route.drl")));
    ASSERT_EQ(result->paths.size(), 1u);
    const double inch = db_per_inch();
    // Each edge runs 0.25 inch along both axes, so it is about 0.3536 inch long and the path about
    // 0.7071.
    EXPECT_NEAR(result->paths[0]->length(), 2 * std::hypot(0.25, 0.25) * inch, 2.0);
}

} // namespace
