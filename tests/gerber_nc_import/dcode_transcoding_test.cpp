// Files imported one after the other into one job, each defining its own D codes: a D code the
// job's elements already use keeps its aperture, and the later file's elements carry the D code
// its definition was mapped to, with the renumbering in the transcode report.

#include "database/DCODE_TABLE.h"
#include "database/DCODE_TRANSCODER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/aperture_services.h"
#include "foundation/APP_SETTINGS.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/MessageSink.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/test_data_guard.h"

#include "gerber_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// D10 is a 0.1 inch round aperture in the first file (the board outline) and a 0.01 inch one in
// the second (its pads).
const char* const k_outline = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%D10*X0Y0D02*X10000D01*M02*";
const char* const k_pads = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11C,0.1*%"
                           "D10*X100Y100D03*X200Y100D03*D11*X5000Y5000D03*M02*";

class DcodeTranscodingImport : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        units_ = std::make_unique<UnitsScope>(1000, 0);
        clear_database(true, false);
        clear_aperture_tables();
        install_tool_diameters();
        saved_settings_ = g_gerber_import_settings;
        g_import_kind = 0;
        g_verbosity = 0;
    }
    void TearDown() override {
        g_gerber_import_settings = saved_settings_;
        keep_reports_out_of_test_data();
        clear_database(true, false);
        clear_aperture_tables();
        units_.reset();
        DatabaseTestEnv::TearDown();
    }

    bool import(const char* name, const char* text, int layer) {
        folder.write(name, text);
        return import_gerber_file(folder.file(name).c_str(), layer);
    }

    // Each D code the groups of a layer use (number -> aperture X), in table 0.
    static std::map<int, int32_t> layer_dcodes(int layer) {
        std::map<int, int32_t> out;
        for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                if (r->slot != NO_SLOT) {
                    const DIX_DESC& e = g_dcode_table.entries[r->slot];
                    out[e.number] = e.aperture.x;
                }
        return out;
    }

    TestFolder folder;
    std::unique_ptr<UnitsScope> units_;
    GERBER_IMPORT_SETTINGS saved_settings_;
};

constexpr int32_t k_inch = 10000000; // database units per inch at 1000 per mil

TEST_F(DcodeTranscodingImport, AUsedDcodeKeepsItsApertureAndTheLaterFileIsRenumbered) {
    g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
    ASSERT_TRUE(import("outline.gbr", k_outline, 1));
    ASSERT_TRUE(import("pads.gbr", k_pads, 2));
    // The outline is still drawn 0.1 inch wide.
    EXPECT_EQ(layer_dcodes(1), (std::map<int, int32_t>{{10, k_inch / 10}}));
    // The pads' D10 became a new D code; their D11 was free and keeps its number.
    EXPECT_EQ(layer_dcodes(2), (std::map<int, int32_t>{{11, k_inch / 10}, {100, k_inch / 100}}));
    const std::string report = folder.read(k_transcode_report_file);
    const size_t section = report.find("---- Transcoding '" + folder.file("pads.gbr") + "' ----");
    ASSERT_NE(section, std::string::npos) << report;
    EXPECT_NE(report.find("D10   --> D100\r\n", section), std::string::npos) << report;
    EXPECT_EQ(report.find("outline.gbr"), std::string::npos) << "the outline kept its D codes";
}

TEST_F(DcodeTranscodingImport, FilesThatAgreeShareTheirDcodesAndReportNothing) {
    g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
    ASSERT_TRUE(import("a.gbr", k_pads, 1));
    ASSERT_TRUE(import("b.gbr", k_pads, 2));
    EXPECT_EQ(layer_dcodes(1), layer_dcodes(2));
    EXPECT_EQ(layer_dcodes(2), (std::map<int, int32_t>{{10, k_inch / 100}, {11, k_inch / 10}}));
    EXPECT_FALSE(std::filesystem::exists(folder.file(k_transcode_report_file)));
}

TEST_F(DcodeTranscodingImport, WithoutAutoTranscodeARefusedChangeEndsTheFileAndKeepsTheJob) {
    g_gerber_import_settings.pick_and_load_flags &= uint8_t(~8u);
    ASSERT_TRUE(import("outline.gbr", k_outline, 1));
    g_verbosity = 1;
    sink.next_answer = IDNO;
    EXPECT_FALSE(import("pads.gbr", k_pads, 2));
    bool asked = false;
    for (const std::string& text : box_texts())
        asked = asked || text.find("D10 is used and will be changed") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_EQ(layer_dcodes(1), (std::map<int, int32_t>{{10, k_inch / 10}}));
    EXPECT_TRUE(layer_dcodes(2).empty());
}

// The D-code table has room for one more D code: the file takes it for its D50, draws with it,
// and then redefines the job's used D10, which needs a number of its own that the table cannot
// give (error 7). Nothing of the file stays: not its flash, not its D50.
TEST_F(DcodeTranscodingImport, AFileWhoseDcodesCannotAllBeNumberedLeavesNothingBehind) {
    ASSERT_TRUE(import("outline.gbr", k_outline, 1));
    APERTURE filler;
    filler.reset(k_shape_square);
    filler.x = 777;
    for (int n = 1000; g_dcode_table.count < k_dcode_slots - 1; ++n)
        ASSERT_TRUE(define_dcode(filler, n));
    const int dcodes = g_dcode_table.count;
    EXPECT_FALSE(import("late.gbr",
                        "%FSLAX24Y24*%%MOIN*%%ADD50C,0.05*%D50*X0Y0D03*"
                        "%ADD10C,0.01*%D10*X100Y100D03*M02*",
                        2));
    EXPECT_EQ(g_last_error_code, 7);
    EXPECT_FALSE(layer_has_data(2));
    EXPECT_EQ(find_dcode(50), nullptr);
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_EQ(layer_dcodes(1), (std::map<int, int32_t>{{10, k_inch / 10}}));
}

// Every group of a layer as "kind aperture items box", sorted: the file's shapes whatever
// numbers their D codes got.
std::vector<std::string> layer_shapes(int layer) {
    std::vector<std::string> out;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next) {
            if (!r->is_leaf())
                continue;
            const APERTURE* a = aperture_of_slot(r->slot);
            out.push_back(std::to_string(r->kind) + " " +
                          (a ? std::string(a->describe().GetString()) : std::string("-")) + " " +
                          std::to_string(r->item_count()) + " " + std::to_string(r->box.xmin) +
                          "," + std::to_string(r->box.ymin) + "," + std::to_string(r->box.xmax) +
                          "," + std::to_string(r->box.ymax));
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Two real boards' files in one job: rs232_cm.bot, then ekf2's l1.grb, which defines some of the
// same numbers differently. Each keeps its shapes, each renumbering is reported once, and the
// same file imported again brings no new D code and no report.
TEST_F(DcodeTranscodingImport, RealFilesOfTwoBoardsKeepTheirShapesInOneJob) {
    const std::string bot = QUILLON_TESTDATA_DIR "/gerbv/example/orcad/rs232_cm.bot";
    const std::string l1 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2/l1.grb";
    std::filesystem::copy_file(bot, folder.file("rs232_cm.bot"));
    std::filesystem::copy_file(l1, folder.file("l1.grb"));
    // Each alone, for its shapes.
    ASSERT_TRUE(import_gerber_file(folder.file("l1.grb").c_str(), 1));
    const auto l1_alone = layer_shapes(1);
    clear_database(true, false);
    clear_aperture_tables();
    g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
    ASSERT_TRUE(import_gerber_file(folder.file("rs232_cm.bot").c_str(), 1));
    const auto bot_alone = layer_shapes(1);
    ASSERT_TRUE(import_gerber_file(folder.file("l1.grb").c_str(), 2));
    EXPECT_EQ(layer_shapes(1), bot_alone);
    EXPECT_EQ(layer_shapes(2), l1_alone);
    const std::string report = folder.read(k_transcode_report_file);
    ASSERT_FALSE(report.empty()) << "l1.grb redefines numbers rs232_cm.bot uses";
    std::set<std::string> lines;
    size_t count = 0;
    for (size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
        if (report.compare(at, 1, "D") == 0) {
            lines.insert(report.substr(at, end - at));
            ++count;
        }
    EXPECT_GT(count, 0u);
    EXPECT_EQ(lines.size(), count) << report;
    // Again: nothing new.
    const int dcodes = g_dcode_table.count;
    ASSERT_TRUE(import_gerber_file(folder.file("l1.grb").c_str(), 3));
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_EQ(layer_shapes(3), l1_alone);
}

// The reader asks for transcoding for definitions of a parameter block when the option is on.
class ReaderTranscodeFlag : public GerberReaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReaderTranscodeFlag, FollowsTheAutoTranscodeOption) {
    options.set(k_import_auto_transcode, GetParam());
    ASSERT_TRUE(read_text("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%AMBOX*21,1,0.1,0.1,0,0,0*%"
                          "%ADD11BOX*%M02*"));
    EXPECT_EQ(result->transcoding, (std::map<int32_t, bool>{{10, GetParam()}, {11, GetParam()}}));
}

INSTANTIATE_TEST_SUITE_P(Option, ReaderTranscodeFlag, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "on" : "off");
                         });

} // namespace
