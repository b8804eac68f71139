// The parameter-file run against gerbv's PNG export, file by file: the gerbv regression inputs
// that gerbv renders with its default options and the tracespace boards, each rendered by both
// over the same window (the data's extent, grown by a margin and snapped to the pixel grid) at
// the same resolution. The dark pixel counts agree within 0.5 %, and no differing blob is wider
// than 2 pixels (nothing is left of the difference after an erosion by a 3 x 3 square).
//
// At 1000 dots per inch the whole set (about a hundred files, gerbv run eight at a time) takes
// about half a minute; gerbv's answers are kept in tests/export/fixtures (oracle_record.h), so
// gerbv draws only the files whose picture of ours changed. Files left out, or compared by shape
// only, are in the table below with the reason. QUILLON_GERBV_ONLY and QUILLON_GERBV_DIFF_DIR
// help to look at one difference.
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "export/BatchBitmap.h"
#include "foundation/bmp_files.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/oracle_record.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/RasterImages.h"

#include "gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int k_dpi = 1000;
constexpr double k_margin_inch = 0.05;

const std::string k_data = QUILLON_TESTDATA_DIR;

// Files left out of the comparison, or compared by shape only, each with the reason. Paths
// relative to the test data.
const char* const k_snap = "gerbv snaps to whole pixels";

const GERBV_EXCLUSION k_excluded[] = {
    // Not extended Gerber: the batch run takes RS-274X only (it reports them as such).
    {"gerbv/example/ekf2/drill0.exc", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/example/ekf2/drill1.exc", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/example/ekf2/drill20.exc", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/example/ekf2/drill30.exc", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/example/nollezappare/ThruHolePlated.ncd", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/example/orcad/thruhole.tap", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/example/orcad/rs232_cm.drd", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/example/pick-and-place/LED.xy", GerbvExcluded::skip, "pick-and-place list"},
    {"gerbv/example/numpres/numpres.pcb.output_plated-drill.grb", GerbvExcluded::skip,
     "Excellon drill file"},
    {"gerbv/example/numpres/numpres.pcb.output_unplated-drill.grb", GerbvExcluded::skip,
     "Excellon drill file"},
    // Malformed input: line 175 reads "%ADD181C,.031*X.015%". gerbv reads on; our reader asks
    // whether to ignore the statement, and the unattended run stops with an error there.
    {"gerbv/example/polarity/6_vbat.gbr", GerbvExcluded::skip, "malformed aperture definition"},
    // Named by tests.list but not part of the shared test data.
    {"gerbv/test/inputs/test-image-rotation-1-rotated.gbx", GerbvExcluded::skip,
     "not in the test data"},
    // Made by an earlier gerbv test (a merge) at run time; not in the test data.
    {"gerbv/test/inputs/test-merge-a_b_temporary.gbx", GerbvExcluded::skip,
     "made by gerbv's own test run"},
    {"gerbv/test/inputs/test-drill-trailing-zero-1.exc", GerbvExcluded::skip,
     "Excellon drill file"},
    {"gerbv/test/inputs/test-drill-leading-zero-1.exc", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/test/inputs/test-drill-repeat-1.exc", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/test/inputs/test-drill-slot-drilled-g85.exc", GerbvExcluded::skip,
     "Excellon drill file"},
    {"gerbv/test/inputs/test-drill-spaces.exc", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/test/inputs/test-out-of-bounds-drill-tool.exc", GerbvExcluded::skip,
     "Excellon drill file"},
    {"gerbv/test/inputs/LimeSDR-QPCIe_1v2-RoundHoles.drl", GerbvExcluded::skip,
     "Excellon drill file"},
    {"gerbv/test/inputs/Altium_inch_file_format.drl", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/test/inputs/Altium_file_format_inch.drl", GerbvExcluded::skip, "Excellon drill file"},
    {"gerbv/test/inputs/empty.xnc", GerbvExcluded::skip, "Excellon drill file"},
    {"tracespace/boards/8bit-mixtape/mixtape.txt", GerbvExcluded::skip, "Excellon drill file"},
    {"tracespace/boards/arduino-uno/arduino-uno.drd", GerbvExcluded::skip, "Excellon drill file"},
    {"tracespace/boards/core/core.TXT", GerbvExcluded::skip, "Excellon drill file"},
    // gerbv is wrong or reads the file otherwise.
    // gerbv's non-antialiased PNG output snaps coordinates and widths to whole pixels (a stroke
    // 2.5 pixels wide becomes 3): on files of many small pads and thin strokes the dark counts
    // drift apart by 0.6 to 8 % while no differing blob is wider than 2 pixels.
    // A solder mask of some thousand small pads: 1 % of the dark pixels lie on their edges.
    {"gerbv/example/amacro-ref/stp0.grb", GerbvExcluded::shape, k_snap},
    {"gerbv/example/ekf2/sieb0.grb", GerbvExcluded::shape, k_snap},
    {"gerbv/example/exposure/example.grb", GerbvExcluded::shape, k_snap},
    {"gerbv/example/orcad/rs232_cm.asb", GerbvExcluded::shape, k_snap},
    {"gerbv/example/orcad/rs232_cm.smb", GerbvExcluded::shape, k_snap},
    {"gerbv/example/orcad/rs232_cm.smt", GerbvExcluded::shape, k_snap},
    {"gerbv/example/trailing/cd1r2.1_sieb0.off", GerbvExcluded::shape, k_snap},
    {"gerbv/example/trailing/cd1r2.1_sieb1.off", GerbvExcluded::shape, k_snap},
    {"gerbv/test/inputs/test-aperture-circle-flash-1.gbx", GerbvExcluded::shape, k_snap},
    {"gerbv/test/inputs/test-aperture-circle-full.gbx", GerbvExcluded::shape, k_snap},
    {"gerbv/test/inputs/test-circular-interpolation-zero-error.gbx", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/8bit-mixtape/mixtape.gto", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/8bit-mixtape/mixtape.gtp", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/8bit-mixtape/mixtape.gts", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.GBL", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.GBO", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.GBP", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.GBS", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.GTO", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.GTP", GerbvExcluded::shape, k_snap},
    {"tracespace/boards/core/core.GTS", GerbvExcluded::shape, k_snap},
    // Arcs: gerbv draws single-quadrant arcs and arcs stroked with rectangular apertures wrongly
    // (its sweep of a rectangle along an arc, and its quadrant choice).
    {"gerbv/test/inputs/test-aperture-circle-1.gbx", GerbvExcluded::skip,
     "gerbv: single-quadrant arcs"},
    {"gerbv/test/inputs/test-aperture-obround-1.gbx", GerbvExcluded::skip,
     "gerbv: single-quadrant arcs"},
    {"gerbv/test/inputs/test-aperture-rectangle-1.gbx", GerbvExcluded::skip,
     "gerbv: arcs stroked with a rectangular aperture"},
    {"gerbv/test/inputs/test-circular-interpolation-1.gbx", GerbvExcluded::skip,
     "gerbv: single-quadrant arcs"},
    // A polygon aperture with more modifiers than a polygon takes ("P,0.040X10X25X0.025X0.025X
    // 0.0150"): gerbv and this program read the surplus hole modifiers differently.
    {"gerbv/test/inputs/test-aperture-polygon-flash-1.gbx", GerbvExcluded::skip,
     "surplus polygon modifiers read differently"},
    // "%ADD074R,0.035*%": a rectangle with one size. We read it as a 0.035 inch square; gerbv
    // leaves the missing height 0 and flashes nothing. The SO pads are round-ended strokes with
    // such a flash at one end, so they show a square end here and a round one in gerbv.
    {"gerbv/example/ekf2/stp0.grb", GerbvExcluded::skip,
     "gerbv: one-size rectangle flashes nothing"},
    {"gerbv/example/ekf2/stp1.grb", GerbvExcluded::skip,
     "gerbv: one-size rectangle flashes nothing"},
    {"gerbv/example/ekf2/sieb1.grb", GerbvExcluded::skip,
     "gerbv: one-size rectangle flashes nothing"},
    // The moire "6,0,0,1.0,0.1,0.2,2,0.01,1,40": its crosshair is 1.0 long, so its arms end on
    // the outer ring's edge (radius 0.5). gerbv lengthens each arm by half its 0.01 thickness:
    // four 5-pixel bumps outside the ring where the arms meet it (38 pixels of wide blobs).
    {"gerbv/example/am-test/am-test.gbx", GerbvExcluded::skip, "gerbv: moire crosshair too long"},
    // A crash reproducer with a broken aperture list: gerbv draws nothing at all.
    {"gerbv/test/inputs/parse_aperture_strtok.1.poc", GerbvExcluded::skip, "gerbv draws nothing"},

    // Image and layer directives this program reads differently from gerbv on purpose. Image
    // justify (IJ), image offset (IO), layer rotation (RO) and knockout (KO) are not among the
    // directives the import applies: it warns that they are unsupported and, answered Yes (as a
    // batch run does), reads on with the picture where the coordinates put it. Axis select (AS)
    // is accepted without effect. A scale factor (SF) scales aperture sizes along each axis as
    // well as coordinates, where gerbv scales coordinates only (its traces stay 0.025 inch wide).
    {"gerbv/test/inputs/test-image-justify-1.gbx", GerbvExcluded::skip, "IJ unsupported"},
    {"gerbv/test/inputs/test-image-justify-2.gbx", GerbvExcluded::skip, "IJ unsupported"},
    {"gerbv/test/inputs/test-image-offset-1.gbx", GerbvExcluded::skip, "IO unsupported"},
    {"gerbv/test/inputs/test-image-offset-2.gbx", GerbvExcluded::skip, "IO unsupported"},
    {"gerbv/test/inputs/test-layer-axis-select-1.gbx", GerbvExcluded::skip, "AS has no effect"},
    {"gerbv/test/inputs/test-layer-rotation-1.gbx", GerbvExcluded::skip, "RO unsupported"},
    {"gerbv/test/inputs/test-layer-scale-factor-1.gbx", GerbvExcluded::skip,
     "SF also scales apertures"},
    {"gerbv/test/inputs/test-layer-knockout-1.gbx", GerbvExcluded::skip, "KO unsupported"},
    {"gerbv/test/inputs/test-layer-knockout-2.gbx", GerbvExcluded::skip, "KO unsupported"},

};

// The inputs of the tests.list lines without options, relative to the test data.
std::vector<std::string> gerbv_default_inputs() {
    std::vector<std::string> out;
    std::ifstream list(k_data + "/gerbv/test/tests.list");
    EXPECT_TRUE(list) << "gerbv/test/tests.list is missing";
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '|');) {
            f.erase(0, f.find_first_not_of(" \t\r"));
            f.erase(f.find_last_not_of(" \t\r") + 1);
            fields.push_back(f);
        }
        if (fields.size() != 2 || fields[1].find(' ') != std::string::npos)
            continue;
        out.push_back(fs::path("gerbv/test/inputs/" + fields[1]).lexically_normal().string());
    }
    return out;
}

std::vector<std::string> tracespace_board_files() {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(k_data + "/tracespace/boards")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "LICENSE" && name != "manifest.json")
            out.push_back(fs::relative(entry.path(), k_data).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Window {
    double x = 0, y = 0; // lower-left corner, inches
    int w = 0, h = 0;    // pixels
};

// With QUILLON_GERBV_DIFF_DIR set, each compared image is written there as a PNG: black where
// both are dark, red where only ours is, blue where only gerbv's is.
void write_difference(const std::string& name, const MonoBitmap& ours,
                      const std::vector<uint8_t>& theirs, int w, int h) {
    const char* dir = std::getenv("QUILLON_GERBV_DIFF_DIR");
    if (!dir)
        return;
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');
    write_dark_difference_png(
        std::string(dir) + "/" + file + ".png", [&](int x, int y) { return ours.get_pixel(x, y); },
        [&](int x, int y) { return theirs[size_t(y) * w + x] < 128; }, w, h);
}

class GerbvComparison : public BatchRunEnv {
protected:
    // The window of the file's data, or false when it does not import.
    bool data_window(const std::string& path, Window& window) {
        clear_job();
        const BATCH_IMPORT_RESULT r = g_batch_gerber_importer(CString(path.c_str()));
        if (!r.imported || !r.format_found)
            return false;
        std::vector<int> layers;
        for (int layer = 1; layer <= 255; ++layer)
            if (render_any_layer_with_data(layer))
                layers.push_back(layer);
        const lRECT box = layers_extent(layers);
        clear_job();
        if (box.is_inverted())
            return false;
        const double per_inch = db_units_per(k_unit_inch);
        const double x1 = std::floor((box.xmin / per_inch - k_margin_inch) * k_dpi);
        const double y1 = std::floor((box.ymin / per_inch - k_margin_inch) * k_dpi);
        const double x2 = std::ceil((box.xmax / per_inch + k_margin_inch) * k_dpi);
        const double y2 = std::ceil((box.ymax / per_inch + k_margin_inch) * k_dpi);
        window = {x1 / k_dpi, y1 / k_dpi, int(x2 - x1), int(y2 - y1)};
        return true;
    }

    // Our picture of the window: the bitmap parameter file run over it. False (with a failure
    // added) when it cannot be made.
    bool our_picture(const std::string& file, const Window& window, MonoBitmap& ours) {
        char frame[256];
        std::snprintf(frame, sizeof frame, "(%.6f,%.6f)(%.6f,%.6f)", window.x, window.y,
                      window.x + double(window.w) / k_dpi, window.y + double(window.h) / k_dpi);
        clear_job();
        folder.write("run.prm", "Gerber=" + k_data + "/" + file +
                                    "\noutput=out.bmp\nunits=inch\ndpi=" + std::to_string(k_dpi) +
                                    "\nframe=" + frame + "\n");
        if (!run_bmp_parameter_file(folder.file("run.prm").c_str())) {
            ADD_FAILURE() << "the run failed: " << folder.read("out.txt");
            return false;
        }
        DibImage image;
        if (!load_bmp_file(folder.file("out.bmp").c_str(), image, nullptr)) {
            ADD_FAILURE() << "no bitmap written";
            return false;
        }
        mono_from_bmp_image(image, ours, true);
        return true;
    }

    // Compares our picture with gerbv's PNG; false (with a failure added) when gerbv's picture
    // is missing or of another size.
    bool compare_with_gerbv(const std::string& file, const std::string& png, const MonoBitmap& ours,
                            DARK_COMPARISON& c) {
        std::vector<uint8_t> theirs;
        int w = 0, h = 0;
        if (!read_png_gray(png, theirs, w, h)) {
            ADD_FAILURE() << "gerbv wrote no image";
            return false;
        }
        if (ours.width() != w || ours.height() != h) {
            ADD_FAILURE() << "sizes differ: " << ours.width() << " x " << ours.height() << ", gerbv "
                          << w << " x " << h;
            return false;
        }
        write_difference(file, ours, theirs, w, h);
        c = compare_dark([&](int x, int y) { return ours.get_pixel(x, y); },
                         [&](int x, int y) { return theirs[size_t(y) * w + x] < 128; }, w, h);
        return true;
    }

    // What gerbv is given for a window of a file and what our picture of it is, for the record
    // of its answers.
    static uint64_t case_key(const std::string& version, const std::string& file,
                             const Window& window, const MonoBitmap& ours) {
        ORACLE_DIGEST d;
        d.add(version).add_file(k_data + "/" + file).add(int64_t(k_dpi));
        d.add(window.x).add(window.y).add(int64_t(window.w)).add(int64_t(window.h));
        d.add_raster(ours);
        return d.value();
    }

    // A comparison done or recorded: checked against the rules of the test.
    static void check(const DARK_COMPARISON& c, double tolerance) {
        if (tolerance >= 0) {
            EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * tolerance + 1)
                << "dark pixels: ours " << c.ours << ", gerbv " << c.theirs;
        }
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }

    // gerbv's PNG of a window of a file.
    static std::string gerbv_command(const std::string& path, const std::string& png,
                                     const Window& window) {
        char command[4096];
        std::snprintf(command, sizeof command,
                      "-x png -B 0 --dpi=%d --origin=%.6fx%.6f --window_inch=%.6fx%.6f -b #FFFFFF "
                      "-f #000000FF -o '%s' '%s'\n",
                      k_dpi, window.x, window.y, (window.w + 0.001) / k_dpi,
                      (window.h + 0.001) / k_dpi, png.c_str(), path.c_str());
        return command;
    }

    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
};

// gerbv's answers are kept in a record (tests/support/oracle_record.h) keyed by the file, the
// window, gerbv's version and our picture: a file whose picture changed is drawn by gerbv again.
TEST_F(GerbvComparison, BitmapsAgreeWithGerbv) {
    const std::string version = oracle_version("gerbv --version");
    ASSERT_NE(version, "none") << "gerbv is not installed";
    ORACLE_RECORD record("tests/export/fixtures/gerbv_comparison.txt");
    std::vector<std::string> files = gerbv_default_inputs();
    ASSERT_GT(files.size(), 50u);
    for (const std::string& f : tracespace_board_files())
        files.push_back(f);
    // gerbv's macro examples whose macro names hold spaces and slashes.
    for (const char* f : {"gerbv/example/amacro-ref/1.grb", "gerbv/example/amacro-ref/stp0.grb"})
        files.push_back(f);

    // The cases gerbv has to draw: not recorded for this picture.
    struct Job {
        std::string file, png;
        uint64_t key = 0;
        double tolerance = 0;
        std::unique_ptr<MonoBitmap> ours;
    };
    std::vector<Job> jobs;
    std::string script;
    int compared = 0;
    for (const std::string& file : files) {
        const std::string path = k_data + "/" + file;
        const GERBV_EXCLUSION* e = find_exclusion(k_excluded, file);
        if (e && e->how == GerbvExcluded::skip)
            continue;
        // QUILLON_GERBV_ONLY narrows the run to the files whose name contains it (to look at a
        // difference).
        if (const char* only = std::getenv("QUILLON_GERBV_ONLY");
            only && file.find(only) == std::string::npos)
            continue;
        SCOPED_TRACE(file);
        ASSERT_TRUE(fs::exists(path)) << path;
        Window window;
        if (!data_window(path, window)) {
            ADD_FAILURE() << file << " does not import";
            continue;
        }
        auto ours = std::make_unique<MonoBitmap>();
        if (!our_picture(file, window, *ours))
            continue;
        ++compared;
        // Files compared by shape only: the dark counts are not compared.
        const double tolerance = e ? -1.0 : 0.005;
        const uint64_t key = case_key(version, file, window, *ours);
        if (const auto v = record.find(file, key);
            v && v->size() == 3 && !std::getenv("QUILLON_GERBV_DIFF_DIR")) {
            check({int64_t((*v)[0]), int64_t((*v)[1]), int64_t((*v)[2])}, tolerance);
            continue;
        }
        Job job{file, folder.file("gerbv_" + std::to_string(jobs.size()) + ".png"), key, tolerance,
                std::move(ours)};
        script += gerbv_command(path, job.png, window);
        jobs.push_back(std::move(job));
    }
    EXPECT_GT(compared, 60);
    if (jobs.empty())
        return;
    folder.write("gerbv.args", script);
    // A file gerbv cannot render shows up below as a missing image.
    const std::string run =
        "xargs -P 8 -L 1 gerbv < '" + folder.file("gerbv.args") + "' > /dev/null 2>&1";
    EXPECT_NE(std::system(run.c_str()), -1);

    for (const Job& job : jobs) {
        SCOPED_TRACE(job.file);
        DARK_COMPARISON c;
        if (!compare_with_gerbv(job.file, job.png, *job.ours, c))
            continue;
        record.keep(job.file, job.key, {double(c.ours), double(c.theirs), double(c.wide)});
        check(c, job.tolerance);
    }
}

// Step-and-repeat panels through the drawing walk: the whole panel, and a window onto one
// corner of it (the copies outside the window are not walked), each within 0.1 % of gerbv's
// dark pixels (two listed files within 0.3 %). gerbv's answers are kept as above.
TEST_F(GerbvComparison, StepAndRepeatPanelsWholeAndZoomedAgreeWithGerbv) {
    const std::string version = oracle_version("gerbv --version");
    ASSERT_NE(version, "none") << "gerbv is not installed";
    ORACLE_RECORD record("tests/export/fixtures/gerbv_step_repeat.txt");
    std::vector<std::string> files = {"gerbv/example/dan/top_sr.gbx"};
    for (const auto& entry : fs::directory_iterator(k_data + "/tracespace/gerbers/step-repeats"))
        if (entry.path().extension() == ".gbr")
            files.push_back(fs::relative(entry.path(), k_data).string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 5u);
    for (const std::string& file : files) {
        const std::string path = k_data + "/" + file;
        Window whole;
        ASSERT_TRUE(data_window(path, whole)) << file;
        // The lower left third of the data, at the same resolution.
        const Window zoomed{whole.x, whole.y, std::max(whole.w / 3, 8), std::max(whole.h / 3, 8)};
        for (const auto& [name, window] : {std::pair{"whole", whole}, std::pair{"zoomed", zoomed}}) {
            SCOPED_TRACE(file + " " + name);
            // Listed cases: clear parts stepped over dark ones put many more edges into the
            // picture, where gerbv's pixel rule and ours differ by up to half a pixel; they agree
            // within 0.3 % (the differences are at most 2 pixels wide, checked below).
            const bool many_clear_edges = file.find("multi-polarity-over-") != std::string::npos;
            const double tolerance = many_clear_edges ? 0.003 : 0.001;
            MonoBitmap ours;
            if (!our_picture(file, window, ours))
                continue;
            const std::string case_name = file + ":" + name;
            const uint64_t key = case_key(version, file, window, ours);
            DARK_COMPARISON c;
            if (const auto v = record.find(case_name, key); v && v->size() == 3) {
                c = {int64_t((*v)[0]), int64_t((*v)[1]), int64_t((*v)[2])};
            } else {
                const std::string png = folder.file(std::string("sr_") + name + ".png");
                folder.write("gerbv.args", gerbv_command(path, png, window));
                const std::string run =
                    "xargs -L 1 gerbv < '" + folder.file("gerbv.args") + "' > /dev/null 2>&1";
                EXPECT_NE(std::system(run.c_str()), -1);
                if (!compare_with_gerbv(file, png, ours, c))
                    continue;
                record.keep(case_name, key, {double(c.ours), double(c.theirs), double(c.wide)});
                fs::remove(png);
            }
            EXPECT_GT(c.theirs, 0);
            check(c, tolerance);
        }
    }
}

} // namespace
