// The job report: the whole text of a small known job (layer table, D codes with their counts,
// the size order, the D-code layers in the map's bucket order, the D codes of each layer), the
// report of an empty job, and the automation texts of the NC export format.
#include "export/job_report.h"

#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/aperture_services.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class JobReportTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        // The D codes count their uses as in the program.
        clear_aperture_tables();
        install_tool_diameters();
        reset_all_layer_descs();
        g_report_file = folder.file("report.txt").c_str();
    }
    void TearDown() override {
        g_report_file.Empty();
        reset_all_layer_descs();
        clear_database(true, true);
        clear_aperture_tables();
        GerberExportEnv::TearDown();
    }
    std::string report_text() const {
        std::string text = folder.read("report.txt");
        std::string out;
        for (char c : text)
            if (c != '\r')
                out += c;
        return out;
    }
    TestFolder folder;
};

TEST_F(JobReportTest, AJobWithoutDataSaysSo) {
    ASSERT_TRUE(generate_job_report("/jobs/empty.bin"));
    const std::string text = report_text();
    EXPECT_NE(text.find("Job: /jobs/empty.bin\nUnits = inch\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Drill Export format: 2.4, Trailing zeros suppressed, Absolute, English"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("No data\n" + std::string(65, '-') + "\n"), std::string::npos) << text;
    EXPECT_EQ(g_status_text.Find("Done. Report added to \""), 0) << g_status_text.GetString();
}

TEST_F(JobReportTest, DcodesAreListedWithTheirCountsSizesAndLayers) {
    // D10 (round 20 mil) and D200 (square 10 mil) on layers 1 and 2; D11 defined but unused.
    const int d10 = define(10, k_shape_circle, 0.02);
    const int d200 = define(200, k_shape_square, 0.01);
    define(11, k_shape_circle, 0.03);
    add_pad(1, 1, d10, at(0, 0));
    add_pad(1, 1, d10, at(1, 0));
    add_trace(1, 1, d200, at(0, 0), at(1, 1));
    add_pad(2, 1, d200, at(0.5, 0.5));
    ASSERT_TRUE(generate_job_report("job.bin"));
    const std::string text = report_text();
    const std::string d43(43, '-'), d20(20, '-'), d28(28, '-');
    const std::string dcodes = "\n" + d43 +
                               "\n D       X      Y         COUNTS\n Code    Size   Size    Traces "
                               "(Arcs) Pads\n" +
                               d43 + "\n";
    ASSERT_NE(text.find(dcodes), std::string::npos) << text;
    // The size order: the 10-mil square before the 20-mil circle.
    const size_t by_size = text.find("  ***Ordered by size***");
    ASSERT_NE(by_size, std::string::npos) << text;
    EXPECT_LT(text.find("  200  S", by_size), text.find("   10  C", by_size)) << text;
    // The layers of each D code in the map's order: with two D codes listed the map has 97
    // buckets; D200 falls in bucket 59, D10 in bucket 66.
    const std::string layers = " D Code  Layers\n" + d20 + "\n  200    1-2\n  10     1\n" + d20;
    EXPECT_NE(text.find(layers), std::string::npos) << text;
    const std::string layer1 = d28 + "\nDCode  Traces  Pads   Total\n" + d28 +
                               "\n10     0       2       2      \n200    1       0       1      \n";
    EXPECT_NE(text.find(layer1), std::string::npos) << text;
    EXPECT_EQ(text.find("  11 "), std::string::npos) << "D11 is unused";
}

TEST(NextHashSize, SmallestListedPrimeAboveTheCountWithMargin) {
    EXPECT_EQ(next_hash_size(2), 97);
    EXPECT_EQ(next_hash_size(82), 241); // 98.4 rounds to 98
    EXPECT_EQ(next_hash_size(200), 241);
    EXPECT_EQ(next_hash_size(1000000), 200003);
}

class DrillExportFormatText : public GerberExportEnv {
protected:
    void TearDown() override {
        set_nc_export_options(NC_EXPORT_OPTIONS{});
        GerberExportEnv::TearDown();
    }
};

TEST_F(DrillExportFormatText, WordsSetTheFormatAndReadBack) {
    set_nc_export_options(NC_EXPORT_OPTIONS{});
    EXPECT_EQ(drill_export_format_text(),
              CString("Left=2, Right=4, Absolute, English, ASCII, Trailing, Excellon"));
    CString error;
    ASSERT_TRUE(set_drill_export_format("Left=3, Right=3, Metric, Leading, Sieb & Meyer", &error))
        << error.GetString();
    EXPECT_EQ(drill_export_format_text(),
              CString("Left=3, Right=3, Absolute, Metric, ASCII, Leading, Sieb & Meyer"));
    EXPECT_FALSE(set_drill_export_format("Left=9", &error));
    EXPECT_FALSE(set_drill_export_format("Sideways", &error));
    EXPECT_EQ(nc_export_options().format.integer_digits, 3) << "a refused text changes nothing";
    ASSERT_TRUE(set_export_rout_options("AllG, G40", &error));
    EXPECT_EQ(export_rout_options_text(), CString("G40, AllG"));
}

} // namespace
