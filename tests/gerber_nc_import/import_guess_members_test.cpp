// The automation's ImportGuess and ImportGuessEx on a real Gerber file: the file comes in on the
// layer asked for; ImportGuessEx with an empty options text imports exactly as ImportGuess; its
// reading options take the place of what the guess found where the file says nothing (this
// file states its format but not its unit: Units=mm reads it 25.4 times smaller); an unknown
// option is error 136 and nothing is read; a file of no known kind gives false and leaves the
// job empty.
#include "automation/import_automation.h"

#include "database/ELEMENT_TABLE.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "foundation/messages.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string k_board_file = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2/l1.grb";

// The import may write beside the file it reads (a transcode report): the shared board file is
// read from a copy in the test's own folder.
class ImportGuessMembers : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        file_ = folder_.file("l1.grb");
        std::filesystem::copy_file(k_board_file, file_);
    }
    // An empty job with an empty D-code table, as before the first import.
    void clear_job() {
        clear_database(true, true);
        clear_aperture_tables();
    }
    TestFolder folder_;
    std::string file_;
};

std::string counts_of(int layer) {
    const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
    std::string text;
    for (int k = 0; k < 6; ++k)
        text += std::to_string(c.n[k]) + " ";
    return text;
}

TEST_F(ImportGuessMembers, EmptyOptionsImportAsImportGuessAndReadingOptionsAreTaken) {
    const std::string& k_file = file_;
    ASSERT_TRUE(ImportGuess(k_file.c_str(), 3)) << g_last_error_text.GetString();
    const std::string guessed = counts_of(3);
    EXPECT_NE(guessed, "0 0 0 0 0 0 ");
    EXPECT_FALSE(layer_has_data(1));
    clear_job();

    ASSERT_TRUE(ImportGuessEx(k_file.c_str(), 3, "")) << g_last_error_text.GetString();
    EXPECT_EQ(counts_of(3), guessed);
    clear_job();

    ASSERT_TRUE(ImportGuess(k_file.c_str(), 3));
    const lRECT inches = ELEMENT_TABLES[0].extent(false, false, true);
    clear_job();
    ASSERT_TRUE(ImportGuessEx(k_file.c_str(), 3, "Units=mm, Format=1.3"))
        << g_last_error_text.GetString();
    EXPECT_EQ(counts_of(3), guessed);
    const lRECT mm = ELEMENT_TABLES[0].extent(false, false, true);
    EXPECT_NEAR(double(inches.xmax - inches.xmin) / (mm.xmax - mm.xmin), 25.4, 0.05);
    clear_job();

    g_last_error_code = 0;
    EXPECT_FALSE(ImportGuessEx(k_file.c_str(), 3, "Units=mm, Colour=Blue"));
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("\"Colour=Blue\""), std::string::npos)
        << g_last_error_text.GetString();
    for (int layer = 1; layer <= 255; ++layer)
        EXPECT_FALSE(layer_has_data(layer)) << layer;
    // Only the copy's folder was written to.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(k_board_file).parent_path() /
                                         "Transcode Report.txt"));
}

TEST_F(ImportGuessMembers, AFileOfNoKnownKindIsNotImported) {
    const std::string noise = folder_.file("noise.dat");
    std::ofstream(noise, std::ios::binary) << std::string("\x01\x02\xff\xfe not a data file", 20);
    EXPECT_FALSE(ImportGuess(noise.c_str(), 2));
    EXPECT_FALSE(ImportGuessEx(noise.c_str(), 2, ""));
    for (int layer = 1; layer <= 255; ++layer)
        EXPECT_FALSE(layer_has_data(layer)) << layer;
}

} // namespace
