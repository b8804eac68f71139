#include "gerber_nc_import/import_dispatch.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_test_support.h"

#include <filesystem>
#include <fstream>

namespace {

class GerberImport : public GerberReaderTest {
protected:
    void SetUp() override {
        GerberReaderTest::SetUp();
        clear_database(true, false);
        init_gerber_options(g_import_options, true);
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_database(true, false);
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

} // namespace
