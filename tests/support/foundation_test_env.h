#pragma once
// A fixture for code that reports through the message functions: installs a recording headless
// sink (no stream output), empties the hooks, and resets the verbosity, status, error and quit
// state before and after each test, and puts back the working folder (opening or saving a job makes
// the job's folder current, and a test's scratch folder is gone once the test ends). Imports write
// no transcode report beside the files they read (keep_reports_out_of_test_data). Use it as a
// base (or through FoundationTestEnv::reset()).

#include "foundation/FoundationHooks.h"
#include "foundation/messages.h"
#include "foundation/programs.h"
#include "foundation/progress.h"
#include "platform/HeadlessMessageSink.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

class FoundationTestEnv : public ::testing::Test {
protected:
    void SetUp() override {
        previous_sink_ = set_message_sink(&sink);
        std::error_code ec;
        saved_cwd_ = std::filesystem::current_path(ec);
        reset();
    }
    void TearDown() override {
        reset();
        if (!saved_cwd_.empty()) {
            std::error_code ec;
            std::filesystem::current_path(saved_cwd_, ec);
            EXPECT_FALSE(ec) << "can't return to " << saved_cwd_;
        }
        set_message_sink(previous_sink_);
    }

    static void reset() {
        foundation_hooks() = FoundationHooks();
        g_verbosity = 1;
        g_progress_active = 0;
        g_status_text.Empty();
        g_last_error_text.Empty();
        g_last_error_code = 0;
        g_last_warning_code = 0;
        clear_user_abort();
        clear_posted_quit();
        keep_reports_out_of_test_data();
    }

    // The texts of all boxes shown so far, in order.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& box : sink.boxes)
            texts.push_back(box.text.str());
        return texts;
    }

    HeadlessMessageSink sink{nullptr};

private:
    IMessageSink* previous_sink_ = nullptr;
    std::filesystem::path saved_cwd_;
};
