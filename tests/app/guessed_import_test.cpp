// The guessed-type import through the real program: a folder's files of no recognised kind are
// passed over and named on the status line, data far from the origin offer to be moved to it
// (warning 62), and every file is read in the format its guess found.

#include "app/CTarnDoc.h"
#include "app/app_state.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_entry_points.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string k_arduino = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno";

class GuessedImportTest : public ShellHooksEnv {
protected:
    GuessedImportTest() : ShellHooksEnv(true) {}
    void SetUp() override {
        ShellHooksEnv::SetUp();
        saved_settings_ = g_gerber_import_settings;
        g_app_state = 2;
        g_app_mode = APP_MODE();
        doc = std::make_unique<CTarnDoc>();
        // Interactive, so that questions are asked (the test sink answers them).
        g_verbosity = 1;
    }
    void TearDown() override {
        doc.reset();
        g_gerber_import_settings = saved_settings_;
        clear_database(true, false);
        g_app_mode = APP_MODE();
        ShellHooksEnv::TearDown();
    }
    int boxes_containing(const std::string& text) const {
        int n = 0;
        for (const std::string& box : box_texts())
            n += box.find(text) != std::string::npos;
        return n;
    }
    std::string copy_from_arduino(const std::string& name) {
        const std::string to = folder.file(name);
        fs::copy_file(k_arduino + "/" + name, to);
        return to;
    }
    static lRECT job_extent() { return ELEMENT_TABLES[0].extent(false, false, true); }

    std::unique_ptr<CTarnDoc> doc;
    TestFolder folder;
    GERBER_IMPORT_SETTINGS saved_settings_;
};

// Files of no known kind beside the board are passed over without a question and named once.
TEST_F(GuessedImportTest, FolderPassesOverFilesOfNoKnownKindAndNamesThem) {
    copy_from_arduino("arduino-uno.gko");
    copy_from_arduino("arduino-uno.drd");
    folder.write("notes.txt", "Board notes: nothing a reader knows.\n");
    folder.write("photo.raw", std::string("\x01\x02\x03\x04garbage\x05", 12));
    ASSERT_TRUE(doc->OnOpenDocument(folder.path().string().c_str()))
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), 2);
    EXPECT_GT(count_elements_limited(3, LAYER_CHOOSER_BASE::range_of(1, 1), 1 << 30), 0);
    EXPECT_GT(count_elements_limited(3, LAYER_CHOOSER_BASE::range_of(2, 2), 1 << 30), 0);
    EXPECT_EQ(boxes_containing("Unknown file type"), 0);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "Imported: \"" + folder.path().string() +
                  "\"; 2 files skipped (no known type): notes.txt, photo.raw");
}

// The fault this replaces: an unknown file sorted before the board asked, and No (or Escape)
// left nothing loaded. No answer ever drops the board's files now.
TEST_F(GuessedImportTest, AnUnknownFileBeforeTheBoardNeverStopsIt) {
    folder.write("a_notes.txt", "Board notes: nothing a reader knows.\n");
    copy_from_arduino("arduino-uno.gko");
    sink.next_answer = IDNO;
    EXPECT_TRUE(doc->OnOpenDocument(folder.path().string().c_str()))
        << g_last_error_text.GetString();
    EXPECT_EQ(boxes_containing("Unknown file type"), 0);
    EXPECT_EQ(highest_layer_in_use(), 1);
    EXPECT_EQ(layer_desc(1).type, k_lt_bol);
}

// A real outline moved by (30, 20) inches: every X and Y of the copy's data blocks grows by that
// much (parameter blocks, between '%', stay as they are).
std::string moved_copy(const std::string& text, long dx, long dy) {
    std::string out;
    bool parameter = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '%')
            parameter = !parameter;
        if (parameter || (c != 'X' && c != 'Y') || i + 1 >= text.size() ||
            !std::isdigit((unsigned char)text[i + 1])) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && std::isdigit((unsigned char)text[end]))
            ++end;
        const long v = std::stol(text.substr(i + 1, end - i - 1)) + (c == 'X' ? dx : dy);
        out += c + std::to_string(v);
        i = end;
    }
    return out;
}

class FarAwayData : public GuessedImportTest {
protected:
    void SetUp() override {
        GuessedImportTest::SetUp();
        // The outline in 2.4 inches, leading zeros omitted.
        const std::string original = k_arduino + "/arduino-uno.gko";
        ASSERT_TRUE(doc->OnOpenDocument(original.c_str())) << g_last_error_text.GetString();
        original_extent = job_extent();
        original_count = count_elements_limited(3, LAYER_CHOOSER_BASE::range_of(1, 1), 1 << 30);
        clear_database(true, false);
        folder.write("moved.gbr", moved_copy(read_whole_file(original), 300000, 200000));
        moved = folder.file("moved.gbr");
        IMPORT_FILE_INFO info;
        info.name = moved.c_str();
        ASSERT_TRUE(guess_file_type(info));
        ASSERT_TRUE(info.far_away);
        centre_x = std::floor((info.x_min + info.x_max) / 2);
        centre_y = std::floor((info.y_min + info.y_max) / 2);
        ASSERT_GT(centre_x, 30);
        ASSERT_GT(centre_y, 20);
        sink.boxes.clear();
    }
    lRECT original_extent;
    int original_count = 0;
    std::string moved;
    double centre_x = 0, centre_y = 0;
};

TEST_F(FarAwayData, AcceptedTheyComeInMovedByTheirFlooredCentre) {
    ASSERT_TRUE(doc->OnOpenDocument(moved.c_str()))
        << g_last_error_text.GetString() << " / " << g_status_text.GetString() << " / "
        << (box_texts().empty() ? "" : box_texts().back());
    char expected[64];
    std::snprintf(expected, sizeof expected, "offset by (%g, %g) inches", -centre_x, -centre_y);
    EXPECT_EQ(boxes_containing(expected), 1) << expected;
    EXPECT_EQ(count_elements_limited(3, LAYER_CHOOSER_BASE::range_of(1, 1), 1 << 30),
              original_count);
    // The data sit where the original's lie, moved by (30, 20) inches less the offset.
    const double per_inch = g_db_units_per_mil * 1000.0;
    const lRECT got = job_extent();
    const double dx = (30 - centre_x) * per_inch, dy = (20 - centre_y) * per_inch;
    EXPECT_NEAR(got.xmin, original_extent.xmin + dx, 2);
    EXPECT_NEAR(got.xmax, original_extent.xmax + dx, 2);
    EXPECT_NEAR(got.ymin, original_extent.ymin + dy, 2);
    EXPECT_NEAR(got.ymax, original_extent.ymax + dy, 2);
}

TEST_F(FarAwayData, DeclinedNothingIsImported) {
    sink.next_answer = IDNO;
    EXPECT_FALSE(doc->OnOpenDocument(moved.c_str()));
    EXPECT_EQ(boxes_containing("exceed largest allowed value"), 1);
    EXPECT_EQ(highest_layer_in_use(), 0);
}

// Data near the origin are read where they lie, without a question.
TEST_F(GuessedImportTest, DataNearTheOriginAskNothing) {
    const std::string path = k_arduino + "/arduino-uno.gko";
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(boxes_containing("exceed largest allowed value"), 0);
}

// An RS-274D board with its GAPFile aperture list, imported as a folder: the list defines the D
// codes, the drawing reads in the format its coordinates show (thousandths of an inch). The
// cross-check is the same drawing with an extended-Gerber header written from the list.
TEST_F(GuessedImportTest, Rs274dBoardWithItsApertureListReadsAsWithAHeader) {
    const std::string ekf = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf";
    fs::copy_file(ekf + "/ekf.gap", folder.file("ekf.gap"));
    fs::copy_file(ekf + "/l1.off", folder.file("l1.off"));
    g_verbosity = 0;
    ASSERT_TRUE(doc->OnOpenDocument(folder.path().string().c_str()))
        << g_last_error_text.GetString();
    ASSERT_EQ(highest_layer_in_use(), 1);
    const int count = count_elements_limited(3, LAYER_CHOOSER_BASE::range_of(1, 1), 1 << 30);
    const lRECT extent = job_extent();
    EXPECT_GT(count, 10000);
    const double per_inch = g_db_units_per_mil * 1000.0;
    EXPECT_NEAR(extent.xmax / per_inch, 8.84, 0.05);
    EXPECT_NEAR(extent.ymax / per_inch, 5.99, 0.05);

    // The header: format 2.3 in inches, one %AD per line of the list.
    std::string header = "%FSLAX23Y23*%\n%MOIN*%\n";
    static const std::regex k_gap_line(R"((?:^|\n)D([0-9]+) +(ROUND|SQUARE) +([0-9.]+))");
    const std::string gap = read_whole_file(ekf + "/ekf.gap");
    for (auto it = std::sregex_iterator(gap.begin(), gap.end(), k_gap_line);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const double inches = std::stod(m[3].str()) / 1000.0;
        char line[80];
        std::snprintf(line, sizeof line, "%%ADD%s%c,%.4f*%%\n", m[1].str().c_str(),
                      m[2] == "ROUND" ? 'C' : 'R', inches);
        header += line;
        if (m[2] == "SQUARE")
            header.insert(header.size() - 3, "X" + std::to_string(inches).substr(0, 6));
    }
    std::string body = read_whole_file(ekf + "/l1.off");
    body.resize(body.find('\0') == std::string::npos ? body.size() : body.find('\0'));
    const std::string with_header = folder.file("l1_x.gbr");
    {
        FILE* f = std::fopen(with_header.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs((header + body).c_str(), f);
        std::fclose(f);
    }
    clear_database(true, false);
    ASSERT_TRUE(doc->OnOpenDocument(with_header.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(count_elements_limited(3, LAYER_CHOOSER_BASE::range_of(1, 1), 1 << 30), count);
    const lRECT expected = job_extent();
    EXPECT_NEAR(extent.xmin, expected.xmin, per_inch * 0.001);
    EXPECT_NEAR(extent.xmax, expected.xmax, per_inch * 0.001);
    EXPECT_NEAR(extent.ymin, expected.ymin, per_inch * 0.001);
    EXPECT_NEAR(extent.ymax, expected.ymax, per_inch * 0.001);
}

// An aperture list opened on its own is no data file.
TEST_F(GuessedImportTest, ApertureListOpenedAloneIsRefused) {
    g_verbosity = 0;
    const std::string list =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/protel-pnp/SE_SG_IF_V2.apr";
    EXPECT_FALSE(doc->OnOpenDocument(list.c_str()));
    EXPECT_EQ(g_last_error_code, 28);
}

} // namespace
