// The report file: sections appended through the output-file protocol with "\r\n" line ends,
// the opening rules (blank name, unwritable file, job-file names, a second open), the closing
// message, and a failed report that leaves the old file byte for byte.
#include "database/REPORT_FILE.h"

#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "platform/AtomicOutputFile.h"
#include "platform/CRegistry.h"
#include "platform/settings_folder.h"
#include "support/database_test_env.h"
#include "support/file_size_limit.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <sys/resource.h>

#include <csignal>

namespace {

namespace fs = std::filesystem;

// The database fixture: the tool report counts the uses of every aperture chained to a tool,
// so an earlier test's job must not linger.
class ReportFileTest : public DatabaseTestEnv {
protected:
    // The base fixture is set up first and torn down last. The global report name is cleared on
    // both sides because open falls back to it when given a null path, so a leftover name would
    // change the blank-name test.
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        g_report_file.Empty();
    }
    void TearDown() override {
        g_report_file.Empty();
        DatabaseTestEnv::TearDown();
    }
    TestFolder folder;
};

TEST_F(ReportFileTest, AppendsAHeaderedSectionWithCrLfAfterTheOldText) {
    const std::string path = folder.file("report.txt");
    folder.write("report.txt", "old text\n");
    REPORT_FILE report;
    ASSERT_TRUE(report.open("Job Report", true, path.c_str(), true));
    report.section(" Tool  Type", 11);
    report.write_transcode_line(true, 3, 12);
    report.write_transcode_line(false, 10, 11);
    report.dash_line(0);
    // While the report is open its output sits in one temporary file; close puts it in place and
    // brings the count back to 0.
    EXPECT_EQ(temporary_files_in_flight(), 1);
    EXPECT_EQ(report.close(nullptr), CString());
    EXPECT_EQ(temporary_files_in_flight(), 0);
    const std::string text = folder.read("report.txt");
    // The old text's bare "\n" must survive unchanged, while everything added ends in "\r\n". The
    // date follows the ctime layout, where a one-digit day is padded with a space, hence [ 0-9].
    // Section rules are 11 dashes, the width passed in, whereas dash_line(0) gives 65.
    const std::regex expected(
        "old text\n\r\n\r\n   ---- Job Report ----   "
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n\r\n"
        "\r\n-----------\r\n Tool  Type\r\n-----------\r\n"
        "T3   --> T12\r\nD10   --> D11\r\n\r\n-{65}\r\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(ReportFileTest, WithoutAppendTheOldTextIsReplaced) {
    folder.write("r.txt", "old\r\n");
    REPORT_FILE report;
    ASSERT_TRUE(report.open("T", true, folder.file("r.txt").c_str(), false));
    report.close(nullptr);
    EXPECT_EQ(folder.read("r.txt").find("old"), std::string::npos);
}

// Opening an already open report succeeds but leaves the first title in force, so nested report
// writers can each call open and share one header.
TEST_F(ReportFileTest, ASecondOpenWritesNoSecondHeader) {
    REPORT_FILE report;
    const std::string path = folder.file("twice.txt");
    ASSERT_TRUE(report.open("First", true, path.c_str(), true));
    EXPECT_TRUE(report.open("Second", true, path.c_str(), true));
    report.close(nullptr);
    const std::string text = folder.read("twice.txt");
    EXPECT_NE(text.find("---- First ----"), std::string::npos);
    EXPECT_EQ(text.find("Second"), std::string::npos);
}

// A true result from open doesn't mean there is a file: with the name optional, a blank one
// returns true and leaves the report closed. Callers that need to know must ask is_open(). The
// optional case runs first so that the error code is still 0 when checked.
TEST_F(ReportFileTest, ABlankNameIsError133OnlyWhenRequired) {
    REPORT_FILE report;
    EXPECT_TRUE(report.open("T", false, nullptr, true));
    EXPECT_FALSE(report.is_open());
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_FALSE(report.open("T", true, "", true));
    EXPECT_EQ(g_last_error_code, 133);
}

TEST_F(ReportFileTest, AFileThatCannotBeWrittenIsError130OnlyWhenRequired) {
    const std::string path = folder.file("no such folder/report.txt");
    REPORT_FILE report;
    EXPECT_TRUE(report.open("T", false, path.c_str(), true));
    EXPECT_FALSE(report.is_open());
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_FALSE(report.open("T", true, path.c_str(), true));
    EXPECT_EQ(g_last_error_code, 130);
    EXPECT_NE(g_last_error_text.Find("File/Report/Set Name"), -1);
    // Writing to a report that did not open does nothing.
    report.printf("%d\n", 5);
    // The message comes back without the "Report added to" suffix, since no file was written.
    EXPECT_EQ(report.close("Done"), CString("Done"));
}

TEST_F(ReportFileTest, TheNameOfAJobFileBecomesItsTxtName) {
    // The zero byte is added as a char; inside a string literal it would end the conversion to
    // std::string and "body" would be lost.
    const std::string job = std::string("Brantley Technology Tarn JOB V12") + '\0' + "body";
    folder.write("board.bin", job);
    REPORT_FILE report;
    ASSERT_TRUE(report.open("T", true, folder.file("board.bin").c_str(), true));
    // The report moves to the same base name with .txt, so the job file is never the output, and
    // its bytes are compared after the close.
    EXPECT_EQ(std::string(report.name.GetString()), folder.file("board.txt"));
    report.close(nullptr);
    EXPECT_EQ(folder.read("board.bin"), job);
    EXPECT_TRUE(fs::exists(folder.file("board.txt")));
}

TEST_F(ReportFileTest, ARelativeNameIsResolvedAgainstTheCurrentFolderAtOpen) {
    fs::current_path(folder.path());
    g_report_file = "sub.txt";
    REPORT_FILE report;
    // The null path selects g_report_file. The report's name becomes absolute at open, so a later
    // change of the current folder can't redirect it.
    ASSERT_TRUE(report.open("T", true, nullptr, true));
    EXPECT_EQ(fs::path(report.name.GetString()), folder.path() / "sub.txt");
    const CString message = report.close("Done");
    // Find returning 0 means the message starts with this text. The folder part in between isn't
    // compared.
    EXPECT_TRUE(message.Find("Done. Report added to \"") == 0) << message.GetString();
    EXPECT_NE(message.Find("sub.txt\""), -1) << message.GetString();
}

TEST_F(ReportFileTest, AFailedWriteLeavesTheOldReportByteForByte) {
    // A file-size limit makes the new section's write fail (as a full disk would).
    folder.write("kept.txt", "first report\r\n");
    REPORT_FILE report;
    ASSERT_TRUE(report.open("T", true, folder.file("kept.txt").c_str(), true));
    // Set only after open has succeeded, so the failure falls on writing the body: 1 << 20 is
    // 1048576 bytes against a limit of 65536.
    FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.active());
    report.puts(std::string(1 << 20, 'x').c_str());
    const CString message = report.close("Done");
    limit.restore();
    EXPECT_EQ(folder.read("kept.txt"), "first report\r\n");
    EXPECT_EQ(g_last_error_code, 25);
    EXPECT_EQ(temporary_files_in_flight(), 0);
    // One directory entry means only kept.txt remains, so the failed write left no temporary file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(ReportFileTest, TheNameIsKeptInTheSettingsSection) {
    TestFolder settings;
    const CString old_folder = g_cfg_folder;
    // Sends the settings to a scratch folder, so the test doesn't touch the user's own. The old
    // value is put back at the end because the variable is global.
    g_cfg_folder = (settings.path().string() + "/").c_str();
    g_report_file = "reports/out.txt";
    ASSERT_TRUE(save_report_file_name("Software\\Test\\Quillon"));
    CString stored;
    // Reads the value through CRegistry rather than load_report_file_name, which pins the
    // "\\Settings" subkey and the value name; a matching mistake in save and load would otherwise
    // go unnoticed.
    EXPECT_TRUE(CRegistry().GetString("Software\\Test\\Quillon\\Settings", "ReportFile", stored));
    EXPECT_EQ(stored, CString("reports/out.txt"));
    g_report_file = "other";
    load_report_file_name("Software\\Test\\Quillon");
    EXPECT_EQ(g_report_file, CString("reports/out.txt"));
    // A section with no stored name empties the global instead of keeping the previous one.
    load_report_file_name("Software\\Test\\Nothing");
    EXPECT_TRUE(g_report_file.IsEmpty());
    g_cfg_folder = old_folder;
}

TEST_F(ReportFileTest, AJobWithoutToolsHasOnlyTheToolTableFrame) {
    // Chained apertures add to a tool's use count, so they are cleared along with the table;
    // otherwise their tools could add rows.
    clear_aperture_tables();
    g_tool_table = TOOL_TABLE(); // no uses, no chained apertures
    const std::string path = folder.file("tools.txt");
    REPORT_FILE report;
    ASSERT_TRUE(report.open("T", true, path.c_str(), false));
    write_tool_report(report);
    report.close(nullptr);
    const std::string text = folder.read("tools.txt");
    const std::string dashes(32, '-');
    // Two dash lines meet because no tool rows stand between the heading and the total.
    const std::string expected = "\r\n" + dashes + "\r\n Tool  Type       Size    Holes\r\n" +
                                 dashes + "\r\n" + dashes +
                                 "\r\nTotal                     0     \r\n" + dashes + "\r\n";
    // Searches instead of comparing the whole file, since the header above holds the current date.
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST(DescribeCoordFormat, NamesEveryFlag) {
    // 5 and 2 are opposite in their low three bits, so between the two cases each of the three
    // descriptive words switches to its alternative. The other two numbers become the digits
    // before and after the point, as in 2.4.
    EXPECT_EQ(DescribeCoordFormat(COORD_FORMAT{5, 3, 3}),
              CString("3.3, Leading zeros suppressed, Incremental, Metric"));
    EXPECT_EQ(DescribeCoordFormat(COORD_FORMAT{2, 2, 4}),
              CString("2.4, Trailing zeros suppressed, Absolute, English"));
}

} // namespace
