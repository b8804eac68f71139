// The parameter-file run end to end on real Gerber files: the dark area of each bitmap against
// the area the file's shapes cover (worked out by hand from the file), and the reports of
// inputs that are no extended Gerber.
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "export/BatchBitmap.h"
#include "support/export_batch_env.h"
#include "support/export_bmp_checks.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

constexpr double k_pi = std::numbers::pi;

class BatchBitmapFiles : public BatchRunEnv {
protected:
    std::string report(bool expect_ok, const std::string& gerber, const std::string& extra) {
        clear_database(true, true);
        folder.write("run.prm", "Gerber=" + gerber + "\noutput=out.bmp\n" + extra);
        EXPECT_EQ(run_bmp_parameter_file(folder.file("run.prm").c_str()), expect_ok) << gerber;
        std::string text = folder.read("out.txt");
        std::erase(text, '\r');
        return text;
    }

    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
};

std::string tracespace(const std::string& name) {
    return std::string(QUILLON_TESTDATA_DIR) + "/tracespace/gerbers/" + name;
}

struct AreaCase {
    const char* file;
    double square_inches; // the dark area the file describes
};

// Areas from the files' own numbers (inches).
const AreaCase k_area_cases[] = {
    {"pads/circle.gbr", k_pi * 0.25 * 0.25},
    {"pads/rectangle-with-hole.gbr", 1.0 * 0.5 - k_pi * 0.125 * 0.125},
    {"strokes/circle-tool-single-segment.gbr", std::hypot(0.5, 0.3) * 0.2 + k_pi * 0.01},
    {"step-repeats/one-polarity.gbr", 6 * 0.25},
    // A 1.5 inch square with corners rounded to 0.5.
    {"regions/region-with-arcs.gbr", 1.5 * 1.5 - 4 * (0.25 - k_pi * 0.25 / 4)},
    // A square less a clear thermal ring (outer 0.5, inner 0.4) with two 0.1 gaps across it.
    {"macros/clear-with-thermal.gbr", 1.21 - (k_pi * (0.0625 - 0.04) - 4 * 0.05 * 0.1)},
};

TEST_F(BatchBitmapFiles, DarkAreaMatchesTheShapes) {
    const double dpi = 400;
    for (const AreaCase& c : k_area_cases) {
        const std::string path = tracespace(c.file);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(report(true, path, "dpi=400\n"), "OK\nOutput in " + folder.file("out.bmp"))
            << c.file;
        const BmpFacts facts = export_bmp_facts(folder.file("out.bmp"));
        const double expected = c.square_inches * dpi * dpi;
        EXPECT_NEAR(double(facts.dark), expected, expected * 0.01) << c.file;
    }
}

TEST_F(BatchBitmapFiles, FilesWithoutAFormatAreNoExtendedGerber) {
    folder.write("plain.gbr", "G54D10*\nX100Y100D03*\nM02*\n");
    EXPECT_EQ(report(false, folder.file("plain.gbr"), ""),
              "Error\nInput is not a Gerber Extended file. Format directive (FS...) not found.");
    EXPECT_EQ(report(false, folder.file("absent.gbr"), "").rfind("Error\n", 0), 0u);
}

// A negative image marks layer 1 negative for its own run only: clearing the job, or the next
// run on a positive image, leaves layer 1 positive.
TEST_F(BatchBitmapFiles, NegativeImageDoesNotOutliveItsRun) {
    const std::string negative =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/test/inputs/test-image-polarity-1.gbx";
    const std::string positive = tracespace("pads/circle.gbr");
    ASSERT_TRUE(std::filesystem::exists(negative)) << negative;
    ASSERT_TRUE(std::filesystem::exists(positive)) << positive;

    ASSERT_EQ(report(true, negative, "dpi=100\n").rfind("OK\n", 0), 0u);
    EXPECT_TRUE(is_layer_negative(1));
    clear_job();
    EXPECT_FALSE(is_layer_negative(1));

    ASSERT_EQ(report(true, negative, "dpi=100\n").rfind("OK\n", 0), 0u);
    ASSERT_TRUE(is_layer_negative(1));
    ASSERT_EQ(report(true, positive, "dpi=100\n").rfind("OK\n", 0), 0u);
    EXPECT_FALSE(is_layer_negative(1));
}

} // namespace
