// Linked into every test program: the session log is forgotten when a test ends (closed, its
// folder and path dropped), so that the next test starts without a log as the program does at
// start-up. A test that wrote to the log left it open in its own folder; the next test in the
// same process found Help > Logfile enabled and wrote its lines beside the first one's, while
// ctest, one test a process, never saw it.

#include "foundation/log_file.h"

#include <gtest/gtest.h>

namespace {

class SessionLogReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { forget_log(); }
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SessionLogReset);
    return true;
}();

} // namespace
