/*
 * Runs two quick checks, one for a Gerber format directive and one for an NC program, on files of
 * the shared test data and compares both answers with a table. The answers are stated separately,
 * so a file of neither kind must give false twice.
 */
#include "gerber_nc_import/file_kind.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct KindCase {
    const char* file; // below the shared test data
    bool gerber;
    bool nc;
};

const KindCase k_cases[] = {
    {"tracespace/boards/arduino-uno/arduino-uno.cmp", true, false},
    {"tracespace/boards/arduino-uno/arduino-uno.drd", false, true},
    {"tracespace/boards/8bit-mixtape/mixtape.txt", false, true}, // Excellon header
    {"tracespace/boards/8bit-mixtape/manifest.json", false, false},
    {"gerbv/example/ekf2/drill0.exc", false, true},
    {"gerbv/example/numpres/numpres.pcb.output_plated-drill.grb", false, true}, // M48, .grb
    {"gerbv/example/orcad/thruhole.tap", false, true},
    {"gerbv/example/pick-and-place/LED.xy", false, false},
    {"gerbv/example/eaglecad1/top-cop.gbx", true, false},
    {"no/such/file.drl", false, false},
};

class FileKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(FileKindTest, ContentAndExtensionDecide) {
    const KindCase& c = GetParam();
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + c.file;
    // A missing file also gives false, so only rows that expect a true answer need the file to
    // exist; the last row names a missing one on purpose.
    if (c.gerber || c.nc) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_EQ(has_gerber_format_directive(path.c_str()), c.gerber) << c.file;
    EXPECT_EQ(looks_like_nc_program(path.c_str()), c.nc) << c.file;
}

INSTANTIATE_TEST_SUITE_P(Files, FileKindTest, ::testing::ValuesIn(k_cases));

} // namespace
