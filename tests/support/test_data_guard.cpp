#include "support/test_data_guard.h"

#include <gtest/gtest.h>

namespace {

class TestDataGuard : public ::testing::Environment {
public:
    void SetUp() override { keep_reports_out_of_test_data(); }
};

[[maybe_unused]] ::testing::Environment* const g_guard =
    ::testing::AddGlobalTestEnvironment(new TestDataGuard);

} // namespace
