// The drill files of the shared test data, each read by the NC reader into one layer and
// rendered off screen, against gerbv's PNG export of the same file over the same window (the
// holes' extent grown by a margin and snapped to the pixel grid) at the same resolution. As for
// the Gerber files, the dark pixel counts agree within 0.5 % and no differing blob is wider than
// 2 pixels.
//
// At 1000 dots per inch the set (about thirty files, gerbv run one at a time) takes a few
// seconds. Files left out, or compared by shape only, are in the table below with the reason;
// the rout-only files that gerbv cannot draw are checked against the area their tools sweep.
// QUILLON_GERBV_ONLY narrows the run to the files whose name contains it.
#include "database/LYDESC.h"
#include "foundation/units.h"
#include "gerber_nc_import/nc_import.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/gerber_nc_drill_files.h"
#include "support/oracle_record.h"
#include "view/RENDER_JOB.h"

#include "gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int k_dpi = 1000;
constexpr double k_margin_inch = 0.05;
constexpr int k_layer = 1;

const std::string k_data = QUILLON_TESTDATA_DIR;

// Files left out of the comparison, or compared by shape only, each with the reason.
const char* const k_snap = "gerbv snaps to whole pixels";

const GERBV_EXCLUSION k_excluded[] = {
    // No holes at all: nothing to compare.
    {"gerbv/test/inputs/empty.xnc", GerbvExcluded::skip, "no holes"},
    {"gerbv/test/inputs/test-out-of-bounds-drill-tool.exc", GerbvExcluded::skip, "no holes"},
    {"gerbv/example/numpres/numpres.pcb.output_unplated-drill.grb", GerbvExcluded::skip,
     "no holes"},

    // gerbv's non-antialiased PNG output snaps hole centres and diameters to whole pixels: on
    // files of many small holes the dark counts drift apart by 0.6 to 2.5 % while no differing
    // blob is wider than 2 pixels.
    {"gerbv/test/inputs/test-drill-spaces.exc", GerbvExcluded::shape, k_snap},
    {"gerbv/test/inputs/test-drill-leading-zero-1.exc", GerbvExcluded::shape, k_snap},
    {"gerbv/test/inputs/test-drill-trailing-zero-1.exc", GerbvExcluded::shape, k_snap},
    {"gerbv/test/inputs/test-drill-repeat-1.exc", GerbvExcluded::shape, k_snap},
    {"gerbv/example/hellboard/hellboard.plated-drill.cnc", GerbvExcluded::shape, k_snap},
    {"gerbv/example/numpres/numpres.pcb.output_plated-drill.grb", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.TXT", GerbvExcluded::shape, k_snap},
    {"gerbv/example/ekf2/drill0.exc", GerbvExcluded::shape, k_snap},
    // Nearly all holes 0.006 inch (6 pixels): ours are 30 % darker in all, no blob wider.
    {"gerbv/example/ekf2/drill20.exc", GerbvExcluded::shape, k_snap},
    {"gerbv/example/ekf2/drill30.exc", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/8bit-mixtape/mixtape.txt", GerbvExcluded::shape, k_snap},

    // The file reads otherwise here.
    // The file states only its units (M71, after the header). gerbv's own test reads it with a
    // project file that gives millimetres, trailing zeros omitted and 3 integer digits, which is
    // the format recognised here ("Y095885" is 95.885 mm); gerbv guessing alone reads it
    // otherwise.
    {"gerbv/test/inputs/test-drill-trailing-zero-suppression.exc", GerbvExcluded::skip,
     "gerbv's own guess of the format differs from the format its test project gives"},

    // gerbv does not read rout mode: it warns "Unsupported G00 (rout mode)" (and G01 to G03,
    // M15 to M17) and drops those blocks, so of a routed path it keeps only the blocks without
    // a G code, as drill hits. Our layers carry the routing paths stroked with their tool; the
    // test below checks them against the area the tool sweeps.
    {"gerbv/example/amacro-ref/jj1.drl", GerbvExcluded::skip,
     "gerbv: rout mode unsupported, path points without a G code drilled as holes"},
    {"tracespace/gerbers/drill/linear-route.drl", GerbvExcluded::skip,
     "gerbv: rout mode unsupported, nothing drawn"},
    {"tracespace/gerbers/drill/arc-route.drl", GerbvExcluded::skip,
     "gerbv: rout mode unsupported, nothing drawn"},

    // gerbv is wrong. The header says "INCH,LZ" (leading zeros kept) and ";FILE_FORMAT=2:3":
    // "Y0374" is 03.74 inches, as the mounting holes (T9) show, two at Y 0.394 and two at
    // Y 3.74. gerbv reads the four-digit coordinates as if leading zeros were left out
    // (0.374), the five-digit ones alike with us, and so moves about half the holes.
    {"gerbv/example/protel-pnp/SE_SG_IF_V2.TXT", GerbvExcluded::skip,
     "gerbv: four-digit coordinates read with leading zeros omitted despite LZ"},
    // gerbv reads the file otherwise. It gives conflicting ";FILE_FORMAT" comments on purpose
    // (4:3, then malformed ones, then 4:4) before "METRIC,LZ". Our layer's dark area, about
    // 284 square millimetres, is that of the file's holes (4235 hits, 286 mm2 summed per tool
    // over its blocks); gerbv's picture over the same window holds only about 60.
    {"gerbv/test/inputs/LimeSDR-QPCIe_1v2-RoundHoles.drl", GerbvExcluded::skip,
     "gerbv: holes placed otherwise under conflicting FILE_FORMAT comments"},
};

// One drill layer rendered at k_dpi over its extent grown by the margin, the window's corner on
// the pixel grid counted from the origin (so that gerbv can be given the same window).
struct LAYER_PICTURE {
    double x1 = 0, y1 = 0; // the window's lower left corner, pixels from the origin
    int w = 0, h = 0;
    size_t row_bytes = 0;
    std::vector<uint8_t> rows;
    bool dark(int x, int y) const {
        return (rows[size_t(y) * row_bytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    int64_t dark_count() const {
        int64_t n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += dark(x, y);
        return n;
    }
};

// False (and a test failure) when the layer holds nothing or does not render.
bool render_layer(LAYER_PICTURE& out) {
    const double per_inch = db_units_per(k_unit_inch);
    const double pixel = per_inch / k_dpi;
    const lRECT box = layers_extent({k_layer});
    if (box.is_inverted()) {
        ADD_FAILURE() << "no data on the layer";
        return false;
    }
    out.x1 = std::floor((box.xmin / per_inch - k_margin_inch) * k_dpi);
    out.y1 = std::floor((box.ymin / per_inch - k_margin_inch) * k_dpi);
    const double x2 = std::ceil((box.xmax / per_inch + k_margin_inch) * k_dpi);
    const double y2 = std::ceil((box.ymax / per_inch + k_margin_inch) * k_dpi);
    out.w = int(x2 - out.x1);
    out.h = int(y2 - out.y1);
    // render_to_buffer centres the window on (cx, cy), its lower left corner lying half the
    // window (rounded up) below and left of the centre.
    const double bw = std::round(out.w * pixel), bh = std::round(out.h * pixel);
    const auto cx = int32_t(std::llround(out.x1 * pixel + bw - std::floor((bw + 1) / 2)));
    const auto cy = int32_t(std::llround(out.y1 * pixel + bh - std::floor((bh + 1) / 2)));
    out.row_bytes = size_t((out.w + 15) / 16) * 2;
    out.rows.assign(out.row_bytes * out.h, 0);
    // The layer alone in its board layer.
    const std::string board = std::to_string(int(layer_desc(k_layer).bnum));
    const uint32_t row_bytes = render_to_buffer(cx, cy, k_dpi, out.w, out.h, board.c_str(), 0,
                                                out.rows.data(), out.rows.size());
    EXPECT_EQ(row_bytes, out.row_bytes);
    return row_bytes == out.row_bytes;
}

class DrillGerbvComparison : public BatchRunEnv {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        g_nc_drill_settings = NC_DRILL_SETTINGS{};
        g_nc_import_options = NC_IMPORT_OPTIONS{};
    }

    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
};

TEST_F(DrillGerbvComparison, DrillLayersAgreeWithGerbv) {
    const std::string version = oracle_version("gerbv --version");
    ASSERT_NE(version, "none") << "gerbv is not installed";
    ORACLE_RECORD record("tests/export/fixtures/drill_gerbv_comparison.txt");
    for (const char* file : k_shared_drill_files) {
        SCOPED_TRACE(file);
        const std::string path = k_data + "/" + file;
        const GERBV_EXCLUSION* excluded = find_exclusion(k_excluded, file);
        if (excluded && excluded->how == GerbvExcluded::skip)
            continue;
        if (const char* only = std::getenv("QUILLON_GERBV_ONLY");
            only && std::string(file).find(only) == std::string::npos)
            continue;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        clear_job();
        if (!import_nc_file(path.c_str(), k_layer)) {
            ADD_FAILURE() << "does not import";
            continue;
        }
        LAYER_PICTURE ours;
        if (!render_layer(ours))
            continue;
        const int w = ours.w, h = ours.h;
        const std::string gerbv_path = gerbv_readable_source(path, folder.file("source.exc"));
        // gerbv's answer is kept in a record (oracle_record.h), keyed by the file gerbv reads,
        // the window, its version and our picture: a file whose picture changed is drawn again.
        ORACLE_DIGEST digest;
        digest.add(version).add_file(gerbv_path).add(int64_t(k_dpi)).add(ours.x1).add(ours.y1);
        digest.add(int64_t(w)).add(int64_t(h));
        digest.add(
            std::string_view(reinterpret_cast<const char*>(ours.rows.data()), ours.rows.size()));
        DARK_COMPARISON c;
        if (const auto v = record.find(file, digest.value()); v && v->size() == 3) {
            c = {int64_t((*v)[0]), int64_t((*v)[1]), int64_t((*v)[2])};
        } else {
            const std::string png = folder.file("drill.png");
            std::filesystem::remove(png);
            const RENDERED_IMAGE theirs =
                render_with_gerbv(gerbv_path, png, k_dpi, (w + 0.001) / k_dpi, (h + 0.001) / k_dpi,
                                  ours.x1 / k_dpi, ours.y1 / k_dpi);
            if (theirs.dark.empty()) {
                ADD_FAILURE() << "gerbv wrote no image";
                continue;
            }
            ASSERT_EQ(theirs.width, w);
            ASSERT_EQ(theirs.height, h);
            c = compare_dark([&](int x, int y) { return ours.dark(x, y); },
                             [&](int x, int y) { return bool(theirs.dark[size_t(y) * w + x]); }, w,
                             h);
            record.keep(file, digest.value(), {double(c.ours), double(c.theirs), double(c.wide)});
        }
        if (!excluded) {
            EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + 1)
                << "dark pixels: ours " << c.ours << ", gerbv " << c.theirs;
        }
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }
}

// The rout-only files gerbv cannot draw, against the area their tools sweep along the paths,
// worked out from the files by hand (r the tool radius, L a path's length):
// - arc-route: two paths of two tangent quarter arcs of radius 0.25 inch, tool 0.25 inch: each
//   2rL + pi r^2 with L = pi / 4.
// - linear-route: one path of two 0.3536 inch legs meeting at a right angle: 2rL + pi r^2, plus
//   the round corner's outer quarter disc r^2 pi / 4, less the square r^2 where the legs'
//   inner halves overlap.
// - jj1: T03 (0.8 mm) runs down 0.5 mm and back up 1 mm, covering a 1 mm stroke; T02 (1 mm)
//   runs twice 0.3 mm out and 0.6 mm back: two 0.6 mm strokes. Each stroke 2rL + pi r^2.
TEST_F(DrillGerbvComparison, RoutLayersCoverTheAreaTheirToolsSweep) {
    constexpr double pi = 3.14159265358979;
    auto stroke = [&](double r, double length) { return 2 * r * length + pi * r * r; };
    const double mm = 1 / 25.4;
    const struct {
        const char* file;
        double square_inches;
    } cases[] = {
        {"tracespace/gerbers/drill/arc-route.drl", 2 * stroke(0.125, pi / 4)},
        {"tracespace/gerbers/drill/linear-route.drl",
         stroke(0.125, 2 * std::hypot(0.25, 0.25)) + 0.125 * 0.125 * (pi / 4 - 1)},
        {"gerbv/example/amacro-ref/jj1.drl",
         stroke(0.4 * mm, 1 * mm) + 2 * stroke(0.5 * mm, 0.6 * mm)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = k_data + "/" + c.file;
        clear_job();
        ASSERT_TRUE(import_nc_file(path.c_str(), k_layer));
        LAYER_PICTURE ours;
        if (!render_layer(ours))
            continue;
        const double expected = c.square_inches * k_dpi * k_dpi;
        EXPECT_NEAR(double(ours.dark_count()), expected, expected * 0.005);
    }
}

} // namespace
