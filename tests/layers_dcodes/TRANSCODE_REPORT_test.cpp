// The import's renumberings written through the job's report file once its owner filled the
// import's hooks: the import folder's "Transcode Report.txt" and the report file of "In Report
// File" (or, without a report file name, the program's own report) both get a report section ("----
// Transcoding '<file>' ----", the lines, a closing line) appended after what they held.
#include "layers_dcodes/TRANSCODE_REPORT.h"

#include "database/DCODE_TRANSCODER.h"
#include "foundation/APP_SETTINGS.h"
#include "platform/settings_folder.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class ImportReportThroughReportFile : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        saved_report_file_ = g_report_file;
    }
    void TearDown() override {
        g_report_file = saved_report_file_;
        g_dcode_transcoder.begin_file(CString());
        FoundationTestEnv::TearDown();
    }
    // One file whose D10 went to D100 and D11 to D101, inside an import scope on the folder.
    void import_one(int mode, const char* file) {
        g_app_settings.set(settings_field::transcode_report_mode, uint8_t(mode));
        TRANSCODE_REPORT_SCOPE scope(folder.path().c_str());
        g_dcode_transcoder.begin_file(file);
        g_dcode_transcoder.assign(10, 1, 100);
        g_dcode_transcoder.assign(11, 2, 101);
        g_dcode_transcoder.end_file();
    }
    static size_t count_of(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
    TestFolder folder;
    CString saved_report_file_;
};

TEST_F(ImportReportThroughReportFile, ToTheImportFolderAppendsAReportSection) {
    {
        std::ofstream old(folder.file(k_transcode_report_file), std::ios::binary);
        old << "kept\r\n";
    }
    import_one(1, "a.gbr");
    import_one(1, "b.gbr");
    const std::string text = folder.read(k_transcode_report_file);
    EXPECT_EQ(text.rfind("kept\r\n", 0), 0u) << text;
    EXPECT_EQ(count_of(text, "---- Transcoding 'a.gbr' ----"), 1u) << text;
    EXPECT_EQ(count_of(text, "---- Transcoding 'b.gbr' ----"), 1u) << text;
    EXPECT_EQ(count_of(text, "D10   --> D100\r\nD11   --> D101\r\n"), 2u) << text;
    EXPECT_EQ(count_of(text, std::string(65, '-') + "\r\n"), 2u) << text;
}

// A folder import: the files' sections are kept until the import ends, then the report is
// written once with every section in the order of the files, each with its header and closing line.
TEST_F(ImportReportThroughReportFile, OneImportWritesAllItsFilesSectionsWhenItEnds) {
    g_app_settings.set(settings_field::transcode_report_mode, uint8_t(1));
    {
        TRANSCODE_REPORT_SCOPE scope(folder.path().c_str());
        for (const char* file : {"a.gbr", "b.gbr"}) {
            g_dcode_transcoder.begin_file(file);
            g_dcode_transcoder.assign(10, 1, 100);
            g_dcode_transcoder.end_file();
        }
        EXPECT_FALSE(std::filesystem::exists(folder.file(k_transcode_report_file)))
            << "written when the import ends";
    }
    const std::string text = folder.read(k_transcode_report_file);
    const size_t a = text.find("---- Transcoding 'a.gbr' ----");
    const size_t b = text.find("---- Transcoding 'b.gbr' ----");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    EXPECT_LT(a, b);
    EXPECT_EQ(count_of(text, "D10   --> D100\r\n"), 2u) << text;
    const std::string closing = std::string(65, '-') + "\r\n";
    EXPECT_EQ(count_of(text, closing), 2u) << text;
    EXPECT_LT(text.find(closing), b) << "the first section is closed before the second";
}

TEST_F(ImportReportThroughReportFile, InReportFileWritesTheJobsReportFile) {
    g_report_file = folder.file("job report.txt").c_str();
    import_one(2, "a.gbr");
    const std::string text = folder.read("job report.txt");
    EXPECT_EQ(count_of(text, "---- Transcoding 'a.gbr' ----"), 1u) << text;
    EXPECT_EQ(count_of(text, "D10   --> D100\r\n"), 1u) << text;
    EXPECT_FALSE(std::filesystem::exists(folder.file(k_transcode_report_file)));
}

// Without a report file name the report goes to the program's own folder, made for it, and
// never into the folder imported.
TEST_F(ImportReportThroughReportFile, InReportFileWithoutANameWritesTheProgramsReport) {
    g_report_file.Empty();
    const CString saved_cfg = g_cfg_folder;
    g_cfg_folder = folder.file("program/settings").c_str();
    import_one(2, "a.gbr");
    const std::string report = folder.file("program/settings/Transcode Report.txt");
    g_cfg_folder = saved_cfg;
    EXPECT_FALSE(std::filesystem::exists(folder.file(k_transcode_report_file)));
    ASSERT_TRUE(std::filesystem::exists(report)) << g_status_text.GetString();
    EXPECT_EQ(count_of(folder.read("program/settings/Transcode Report.txt"),
                       "---- Transcoding 'a.gbr' ----"),
              1u);
}

} // namespace
