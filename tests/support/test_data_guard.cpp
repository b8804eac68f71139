#include "support/test_data_guard.h"

#include "database/DCODE_TRANSCODER.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Each test runs in a process of its own (ctest), so the report setting is "none" when it starts.
// A test that loads a settings file or an application start brings the default back; should it
// then import from the shared folders, its report lands there. The guard names the test's process
// as the writer of any report that appeared while it ran, so the fault cannot pass unseen.
class TestDataGuard : public ::testing::Environment {
public:
    void SetUp() override {
        keep_reports_out_of_test_data();
        started_ = fs::file_time_type::clock::now();
    }

    void TearDown() override {
        std::error_code ec;
        const fs::path root(QUILLON_TESTDATA_DIR);
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().filename() != k_transcode_report_file)
                continue;
            const fs::file_time_type written = fs::last_write_time(it->path(), ec);
            if (!ec && written >= started_)
                ADD_FAILURE() << "a transcode report was written into the shared test data: "
                              << it->path().string()
                              << " (tests import copies or keep the report setting at none)";
        }
    }

private:
    fs::file_time_type started_{};
};

[[maybe_unused]] ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new TestDataGuard);

} // namespace
