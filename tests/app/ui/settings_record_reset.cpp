// Linked into the window tests' program: the settings record is put back as it was when the
// program's tests began, whenever a test ends. Each test starts the program over its own empty
// settings folder, and a start that finds no settings file keeps the record it has: in one
// process the next test took over what the test before left (the view's options, the snap
// flags, the tools' remembered values), while ctest, one test a process, never saw it.

#include "foundation/APP_SETTINGS.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SettingsRecordReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        at_start_ = std::make_unique<APP_SETTINGS>(g_app_settings);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (at_start_)
            g_app_settings = *at_start_;
    }

private:
    std::unique_ptr<APP_SETTINGS> at_start_;
};

const bool g_settings_record_reset_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsRecordReset);
    return true;
}();

} // namespace
