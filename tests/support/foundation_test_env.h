#pragma once
// A fixture for code that reports through the message functions: installs a recording headless
// sink (no stream output), empties the hooks, and resets the verbosity, status and error state
// before and after each test. Use it as a base (or through FoundationTestEnv::reset()).

#include "foundation/FoundationHooks.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/HeadlessMessageSink.h"

#include <gtest/gtest.h>

class FoundationTestEnv : public ::testing::Test {
protected:
    void SetUp() override {
        previous_sink_ = set_message_sink(&sink);
        reset();
    }
    void TearDown() override {
        reset();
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
};
