/*
 * Installs and removes the job-file association inside a temporary folder and checks the written
 * MIME package and desktop entry as text. The paths checked depend on the environment that
 * ScratchHome sets, so it must exist before the first call. Quoting of the Exec line is also
 * tested alone, without files.
 */
#include "app/job_file_association.h"

#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Points HOME and XDG_DATA_HOME into a scratch folder for the test's life, so that nothing is
// ever written into the real home.
class ScratchHome {
public:
    explicit ScratchHome(const TestFolder& folder) {
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            // Copied before setenv runs, which may invalidate the pointer from getenv. The flag
            // tells an unset variable from an empty one, so the destructor can unset the first and
            // restore the second as empty.
            saved_.emplace_back(name, value ? value : "", value != nullptr);
        }
        setenv("HOME", folder.file("home").c_str(), 1);
        setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
    }
    ~ScratchHome() {
        for (const auto& [name, value, present] : saved_) {
            if (present)
                setenv(name.c_str(), value.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::tuple<std::string, std::string, bool>> saved_;
};

TEST(JobFileAssociation, InstallsForTheUserOnlyAndRemoves) {
    TestFolder folder;
    // Declared after the folder, so it is destroyed first and the environment is restored before
    // the folder object goes.
    ScratchHome home(folder);
    const char* exe = "/opt/my tools/quillon";
    EXPECT_FALSE(job_file_association_is_ours(exe));
    ASSERT_TRUE(install_job_file_association(exe, false));
    EXPECT_EQ(std::string(job_mime_package_path()),
              folder.file("data") + "/mime/packages/quillon-job.xml");
    const std::string package = read_whole_file(job_mime_package_path().GetString());
    EXPECT_NE(package.find("type=\"application/x-korvath-job\""), std::string::npos);
    EXPECT_NE(package.find("value=\"Brantley Technology Tarn JOB V\""), std::string::npos);
    const std::string entry = read_whole_file(desktop_entry_path().GetString());
    // The space in the path needs the quotes, while %f stays outside them as a field code for the
    // opened file.
    EXPECT_NE(entry.find("Exec=\"/opt/my tools/quillon\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-korvath-job;\n"), std::string::npos);
    EXPECT_TRUE(job_file_association_is_ours(exe));
    // The same installed entry counts as ours only for the program path it was installed with.
    EXPECT_FALSE(job_file_association_is_ours("/usr/bin/other"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("home")))
        << "with XDG_DATA_HOME set nothing goes below HOME";

    ASSERT_TRUE(remove_job_file_association(false));
    EXPECT_FALSE(std::filesystem::exists(job_mime_package_path().GetString()));
    EXPECT_FALSE(std::filesystem::exists(desktop_entry_path().GetString()));
    EXPECT_TRUE(remove_job_file_association(false)) << "removing twice is fine";
}

TEST(JobFileAssociation, ExecQuotingEscapesReservedCharacters) {
    EXPECT_STREQ(desktop_exec_quote("/a b/q"), "\"/a b/q\"");
    // Without the C++ escapes, /x$y`z"w\v becomes "/x\$y\`z\"w\\v".
    EXPECT_STREQ(desktop_exec_quote("/x$y`z\"w\\v"), "\"/x\\$y\\`z\\\"w\\\\v\"");
    // A percent sign starts a field code in an Exec line, so a literal one is doubled.
    EXPECT_STREQ(desktop_exec_quote("/100%/q"), "\"/100%%/q\"");
}

} // namespace
