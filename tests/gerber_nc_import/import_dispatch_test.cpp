#include "gerber_nc_import/import_dispatch.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "database/import_take_back.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

class GerberImport : public GerberReaderTest {
protected:
    void SetUp() override {
        GerberReaderTest::SetUp();
        // A new job, as the program clears one: no elements and no D codes.
        clear_database(true, false);
        clear_aperture_tables();
        init_gerber_options(g_import_options, true);
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_database(true, false);
        clear_aperture_tables();
        GerberReaderTest::TearDown();
    }
    std::string write(const std::string& text) {
        const std::string path = folder + "/import.gbr";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(GerberImport, QueuedObjectsBecomeElementsOfTheirDCode) {
    const std::string path =
        write("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11R,0.02X0.01*%D10*G75*X0Y0D02*"
              "G02X1000Y0I500J0D01*G01X2000Y0D01*X3000Y3000D03*D11*X5Y5D03*"
              "G36*X0Y0D02*X100D01*Y100D01*X0D01*G37*M02*");
    ASSERT_TRUE(import_gerber_file(path.c_str(), 2));
    const ELEMENT_COUNTS c = layer_kind_counts_both(2, false);
    EXPECT_EQ(c.n[KIND_PAD], 2);
    EXPECT_EQ(c.n[KIND_TRACE], 1);
    EXPECT_EQ(c.n[KIND_ARC], 1);
    EXPECT_EQ(c.n[KIND_POLYGON], 1);
    ASSERT_NE(find_dcode(10), nullptr);
    EXPECT_EQ(find_dcode(10)->aperture.shape, k_shape_circle);
    EXPECT_EQ(find_dcode(10)->aperture.x, 100000);
    EXPECT_EQ(find_dcode(11)->aperture.shape, k_shape_rectangle);
    EXPECT_EQ(layer_kind_counts_both(1, false).total(), 0);
    EXPECT_NE(std::string(g_status_text.GetString()).find("Imported"), std::string::npos);
}

TEST_F(GerberImport, SeveralFilesGoToConsecutiveLayers) {
    std::vector<CString> paths;
    for (int k = 0; k < 3; ++k) {
        const std::string path = folder + "/f" + std::to_string(k) + ".gbr";
        std::ofstream(path, std::ios::binary)
            << "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X" << k + 1 << "Y1D03*M02*";
        paths.push_back(path.c_str());
    }
    EXPECT_EQ(import_gerber_files(paths, 3), 3);
    for (int layer = 3; layer <= 5; ++layer)
        EXPECT_EQ(layer_kind_counts_both(layer, false).n[KIND_PAD], 1) << layer;
    EXPECT_STREQ(g_status_text.GetString(), "3 files imported");
}

TEST_F(GerberImport, PolarityChangesStackSublayers) {
    // Dark, clear, dark: three sublayers in that order, so the last dark pad shows over the
    // clear one.
    const std::string path =
        write("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D03*%LPC*%X0Y0D03*%LPD*%X0Y0D03*"
              "G36*X0Y0D02*X100D01*Y100D01*X0D01*G37*M02*");
    ASSERT_TRUE(import_gerber_file(path.c_str(), 4));
    std::vector<int> numbers;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[4].head; s; s = s->next)
        numbers.push_back(s->number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ELEMENT_TABLES[0].layers[4].tail->first->kind, KIND_POLYGON);
}

TEST_F(GerberImport, PolarityPartsOfAStepAndRepeatBlockGetTheirOwnSublayers) {
    // Each polarity part inside a block is repeated in its own sublayer, in the file's order;
    // what comes before the block stays a plain group.
    struct Part {
        int nx, ny; // 0: not in a block
        int32_t dcode;
    };
    const struct {
        const char* file;
        std::vector<Part> parts;
    } cases[] = {
        {"multi-polarity.gbr", {{3, 2, 10}, {3, 2, 11}, {3, 2, 12}}},
        {"multi-polarity-over-self.gbr",
         {{2, 2, 10}, {2, 2, 11}, {2, 2, 12}, {2, 2, 13}, {2, 2, 14}}},
        {"multi-polarity-over-existing.gbr", {{0, 0, 12}, {0, 0, 11}, {2, 2, 10}, {2, 2, 13}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new job for each file, as above: the file's D codes keep their numbers (the
        // transcoder would map a number that an earlier file's elements still use to another).
        clear_database(true, false);
        clear_aperture_tables();
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/tracespace/gerbers/step-repeats/" + c.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1));
        size_t k = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next, ++k) {
            ASSERT_LT(k, c.parts.size());
            const Part& want = c.parts[k];
            EXPECT_EQ(s->number, int(k + 1));
            const REGION* r = s->first;
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->next, nullptr);
            if (want.nx) {
                ASSERT_EQ(r->kind, KIND_SR);
                EXPECT_EQ(r->sr_block()->nx, want.nx);
                EXPECT_EQ(r->sr_block()->ny, want.ny);
                r = r->block_first();
                ASSERT_NE(r, nullptr);
            }
            ASSERT_EQ(r->kind, KIND_PAD);
            EXPECT_EQ(r->slot, dcode_slot_of(want.dcode));
        }
        EXPECT_EQ(k, c.parts.size());
    }
}

TEST_F(GerberImport, AFullCircleInsideARegionContourIsCutIn) {
    // A 1.0 x 0.8 inch region whose contour runs round a 0.3 inch circle: the circle is a hole.
    const std::string path = std::string(QUILLON_TESTDATA_DIR) +
                             "/tracespace/gerbers/regions/region-with-arc-cut-in.gbr";
    ASSERT_TRUE(std::filesystem::exists(path));
    g_verbosity = 1;
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1));
    EXPECT_TRUE(sink.boxes.empty());
    const REGION* r = ELEMENT_TABLES[0].layers[1].head->first;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->kind, KIND_POLYGON);
    const auto* item = static_cast<const POLY_ITEM*>(r->first_item());
    ASSERT_NE(item, nullptr);
    const double per_inch = 1000.0 * g_db_units_per_mil;
    const double area = std::abs(item->group.area()) / (per_inch * per_inch);
    EXPECT_NEAR(area, 0.8 - 3.14159265358979 * 0.09, 0.001);
}

TEST_F(GerberImport, AnUnterminatedDefinitionIsReportedAndTheReadGoesOn) {
    // Line 175 holds "%ADD181C,.031*X.015%": the definition up to "*" stands, the tail is
    // reported with its file and line, and the rest of the file is read.
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/polarity/6_vbat.gbr";
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(read_file(path));
    ASSERT_FALSE(reader->problems().empty());
    const std::string first = reader->problems().front().GetString();
    EXPECT_NE(first.find("6_vbat.gbr', line 175: Parameter statement does not end"),
              std::string::npos)
        << first;
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1));
    ASSERT_NE(find_dcode(181), nullptr);
    EXPECT_EQ(find_dcode(181)->aperture.shape, k_shape_circle);
    EXPECT_EQ(find_dcode(181)->aperture.x, std::lround(31 * g_db_units_per_mil));
    const ELEMENT_COUNTS c = layer_kind_counts_both(1, false);
    EXPECT_EQ(c.n[KIND_PAD], result->count(0));
    EXPECT_EQ(c.n[KIND_TRACE], result->count(1));
    EXPECT_GT(c.n[KIND_TRACE], 1000);
}

TEST_F(GerberImport, WithACallbackNothingReachesTheDatabase) {
    std::vector<std::pair<int, int32_t>> seen;
    g_import_sink.set_object_callback([&](int kind, const void*, int32_t dcode) {
        seen.push_back({kind, dcode});
    });
    const std::string path = write("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11C,0.02*%D10*"
                                   "X0Y0D02*X100D01*X5Y5D03*D11*X6Y6D03*M02*");
    const bool ok = import_gerber_file(path.c_str(), 1);
    g_import_sink.set_object_callback({});
    ASSERT_TRUE(ok);
    EXPECT_EQ(layer_kind_counts_both(1, false).total(), 0);
    // The flash of D10 comes before its draw, as every queue emits its kinds in order.
    const std::vector<std::pair<int, int32_t>> expected{{0, 10}, {1, 10}, {0, 11}};
    EXPECT_EQ(seen, expected);
}

TEST_F(GerberImport, DrawsWithOtherAperturesAreConfirmed) {
    const std::string path = write("%FSLAX24Y24*%%MOIN*%%ADD10O,0.02X0.01*%D10*"
                                   "X0Y0D02*X100D01*M02*");
    g_verbosity = 1;
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)); // the default answer keeps the trace
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_TRACE], 1);
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(std::string(sink.boxes.back().text.GetString()).find("D10 is mapped"),
              std::string::npos);
    clear_database(true, false);
    sink.next_answer = IDNO;
    EXPECT_THROW(import_gerber_file(path.c_str(), 1), KRV_EXCEPTION);
    EXPECT_EQ(layer_kind_counts_both(1, false).total(), 0);
}

TEST_F(GerberImport, AFailedReadAddsNothing) {
    const std::string path = write("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1Y1D03*"
                                   "X99999999999999999999999Y0D03*M02*");
    EXPECT_FALSE(import_gerber_file(path.c_str(), 1));
    EXPECT_EQ(layer_kind_counts_both(1, false).total(), 0);
}

// A read that is thrown away whole when any file of it fails (the start's read made ahead of
// time) copies nothing before each file: a file that would be taken back is only noted.
TEST_F(GerberImport, WithoutTakeBacksAFailedReadIsNoted) {
    struct ROW {
        const char* what;
        const char* text;
        bool fails;
    };
    const ROW rows[] = {
        {"a good file", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1Y1D03*M02*", false},
        {"a file out of range",
         "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1Y1D03*X99999999999999999999999Y0D03*M02*", true},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.what);
        clear_database(true, false);
        const std::string path = write(row.text);
        {
            const IMPORT_TAKE_BACK_OFF no_copies;
            EXPECT_EQ(import_gerber_file(path.c_str(), 1), !row.fails);
            EXPECT_EQ(IMPORT_TAKE_BACK_OFF::skipped(), row.fails);
        }
        // Outside it a failed file is put back as ever.
        clear_database(true, false);
        EXPECT_EQ(import_gerber_file(path.c_str(), 1), !row.fails);
        EXPECT_EQ(layer_kind_counts_both(1, false).total() == 0, row.fails);
    }
}

TEST_F(GerberImport, CustomAperturesReachTheTable) {
    const std::string path = write("%FSLAX24Y24*%%MOIN*%%AMT*1,1,0.05,0,0*21,0,0.02,0.01,0,0,0*"
                                   "7,0.1,0,0.08,0.06,0.01,0*%%ADD20T*%D20*X0Y0D03*M02*");
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1));
    ASSERT_NE(find_dcode(20), nullptr);
    EXPECT_EQ(find_dcode(20)->aperture.shape, k_shape_custom);
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_PAD], 1);
}

TEST_F(GerberImport, SharedBoardFilesGiveTheReadersObjects) {
    const char* files[] = {
        "tracespace/gerbers/arc-strokes/multi-quadrant-I-to-III.gbr",
        "tracespace/gerbers/regions/region-with-arc-cut-in.gbr",
        "gerbv/example/protel-pnp/SE_SG_IF_V2.GTL",
        "gerbv/example/jj/l1-2.grb",
    };
    int layer = 1;
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(path));
        ASSERT_TRUE(read_file(path));
        ASSERT_TRUE(import_gerber_file(path.c_str(), layer));
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        EXPECT_EQ(c.n[KIND_PAD], result->count(0));
        EXPECT_EQ(c.n[KIND_TRACE], result->count(1));
        EXPECT_EQ(c.n[KIND_ARC], result->count(2));
        EXPECT_EQ(c.n[KIND_POLYGON], result->count(3));
        ++layer;
    }
}

TEST_F(GerberImport, AFileEndedByALimitLeavesTheJobAsItWas) {
    const std::string head = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%";
    ASSERT_TRUE(import_gerber_file(write(head + "D10*X0Y0D03*X1000Y0D03*M02*").c_str(), 1));
    ASSERT_EQ(layer_kind_counts_both(1, false).n[KIND_PAD], 2);
    // 10^10 copies of a flash: refused at the SR statement, before anything is placed.
    const std::string path =
        write(head + "\n%SRX100000Y100000I0.00001J0.00001*%\nD10*X0Y0D03*M02*");
    EXPECT_FALSE(import_gerber_file(path.c_str(), 2));
    EXPECT_EQ(g_last_error_code, 74);
    EXPECT_EQ(layer_kind_counts_both(2, false).total(), 0);
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_PAD], 2);
    EXPECT_NE(std::string(g_status_text.GetString()).find("line 2: reading ended"),
              std::string::npos)
        << g_status_text.GetString();
}

// A file that ends without its end code was most likely cut short: what it holds comes in, and a
// warning names the file; an end code of either kind, or data after M02, gives none.
struct EndCodeCase {
    const char* label;
    const char* tail;
    bool warned;
};

const EndCodeCase k_end_codes[] = {
    {"m02", "M02*", false},
    {"m30", "M30*", false},
    {"data_after_m02", "M02*X2000Y0D03*", false},
    {"none", "", true},
    {"cut_in_a_block", "X3000Y", true},
};

class EndCodeTest : public GerberImport, public ::testing::WithParamInterface<EndCodeCase> {};

TEST_P(EndCodeTest, AFileWithoutItsEndCodeIsKeptWithAWarningNamingIt) {
    const std::string path =
        write(std::string("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D03*X1000Y0D03*") +
              GetParam().tail);
    g_verbosity = 1;
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();
    EXPECT_GE(layer_kind_counts_both(1, false).n[KIND_PAD], 2) << "what the file holds stays";
    const std::string status = g_status_text.GetString();
    EXPECT_EQ(status.find("(with warnings)") != std::string::npos, GetParam().warned) << status;
    bool warned = false;
    for (const std::string& text : box_texts())
        warned = warned || (text.find("Missing Gerber EOF code") != std::string::npos &&
                            text.find("import.gbr") != std::string::npos);
    EXPECT_EQ(warned, GetParam().warned);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndCodeTest, ::testing::ValuesIn(k_end_codes),
                         [](const auto& info) { return std::string(info.param.label); });

// A folder import that stops at a file it cannot read says where it stopped and how many files
// came in; the files before it stay.
TEST_F(GerberImport, AFolderImportThatStopsEarlyNamesTheFileAndTheCount) {
    const std::string board = folder + "/board";
    std::filesystem::create_directories(board);
    const std::string head = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*";
    std::ofstream(board + "/a.gbr", std::ios::binary) << head << "X1Y1D03*M02*";
    std::ofstream(board + "/b.gbr", std::ios::binary)
        << head << "X1Y1D03*X99999999999999999999999Y0D03*M02*";
    std::ofstream(board + "/c.gbr", std::ios::binary) << head << "X2Y2D03*M02*";
    g_verbosity = 1;
    EXPECT_FALSE(import_directory(board.c_str()));
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_PAD], 1) << "a.gbr stays";
    bool named = false;
    for (const std::string& text : box_texts())
        named = named || (text.find("Import stopped at '") != std::string::npos &&
                          text.find("b.gbr': 1 of 3 files imported") != std::string::npos);
    EXPECT_TRUE(named) << ::testing::PrintToString(box_texts());
}

// The closing report of one file: the name, the warning mark, and "Aborted" for a failed read
// only while progress shows (a quiet run leaves the status alone).
TEST(ImportResult, ReportsTheFileTheWarningsAndAnAbort) {
    const unsigned char progress = g_progress_active;
    g_status_text = "before";
    import_result(true, "top.gbr", false);
    EXPECT_STREQ(g_status_text.GetString(), "Imported top.gbr");
    import_result(true, "top.gbr", true);
    EXPECT_STREQ(g_status_text.GetString(), "Imported top.gbr (with warnings)");
    g_status_text = "before";
    g_progress_active = false;
    import_result(false, "top.gbr", true);
    EXPECT_STREQ(g_status_text.GetString(), "before");
    g_progress_active = true;
    import_result(false, "top.gbr", false);
    EXPECT_STREQ(g_status_text.GetString(), "Aborted");
    g_progress_active = progress;
}

} // namespace
