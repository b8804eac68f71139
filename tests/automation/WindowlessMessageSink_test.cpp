/*
 * Exercises the message sink that stands in when there is no window: it answers boxes itself and
 * tells on the status line what it decided. The first suite checks the button choice as a plain
 * function of the style bits. The fixture then stacks the windowless sink on the recording sink of
 * the test environment, so each test can look below it: `sink.boxes` shows whether a box got
 * through, and `sink.panes[1]` holds the last text said instead. Errors are checked through the
 * global error code, text and counter.
 */
#include "automation/WindowlessMessageSink.h"

#include "foundation/CAMUserMessages.h"
#include "foundation/error_count.h"
#include "foundation/messages.h"
#include "foundation/prompt_answers.h"
#include "support/foundation_test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BoxCase {
    const char* name;
    unsigned style;
    int answer;
};

class WindowlessBoxes : public ::testing::TestWithParam<BoxCase> {};

// The answer depends on the style alone, so no sink is built here. The MB_DEFBUTTON bits pick a
// position among the buttons of the box: MB_YESNOCANCEL with MB_DEFBUTTON3 gives the third,
// IDCANCEL, and without such a bit the first, IDYES.
TEST_P(WindowlessBoxes, TakeTheirDefaultButton) {
    EXPECT_EQ(WindowlessMessageSink::default_answer(GetParam().style), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, WindowlessBoxes,
    ::testing::Values(BoxCase{"ok", MB_OK | MB_ICONINFORMATION, IDOK},
                      BoxCase{"ok_cancel", MB_OKCANCEL, IDOK},
                      BoxCase{"ok_cancel_default_cancel", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                      BoxCase{"yes_no", MB_YESNO | MB_ICONQUESTION, IDYES},
                      BoxCase{"yes_no_default_no", MB_YESNO | MB_DEFBUTTON2, IDNO},
                      BoxCase{"three_way", MB_YESNOCANCEL, IDYES},
                      BoxCase{"three_way_default_no", MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
                      BoxCase{"three_way_default_cancel", MB_YESNOCANCEL | MB_DEFBUTTON3,
                              IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

class WindowlessSink : public FoundationTestEnv {
protected:
    // The base set-up comes first, then the new sink goes on top of `sink` and becomes the one
    // that the message functions use.
    void SetUp() override {
        FoundationTestEnv::SetUp();
        windowless_ = std::make_unique<WindowlessMessageSink>(sink);
        set_message_sink(windowless_.get());
    }
    // The global pointer goes back to `sink` before the windowless one is destroyed; in the other
    // order it would dangle while the base tears down.
    void TearDown() override {
        set_message_sink(&sink);
        windowless_.reset();
        FoundationTestEnv::TearDown();
    }
    std::unique_ptr<WindowlessMessageSink> windowless_;
};

TEST_F(WindowlessSink, AQuestionInInteractiveModeIsAnsweredAndSaidOnTheStatusLine) {
    set_messages_mode(1);
    // The second argument comes back as the answer: false gives 0 here, true gives 1 on the next
    // call.
    EXPECT_EQ(ask_question_box("Do you want to overwrite file 'a.gbr'", false, false), 0);
    EXPECT_EQ(ask_question_box("Continue", true, false), 1);
    EXPECT_TRUE(sink.boxes.empty()) << "no box reached the sink below";
    EXPECT_EQ(std::string(sink.panes[1].GetString()), "Continue (answered Yes)");
    // An error box is a reported error, whatever number it had.
    const unsigned before = g_errors_shown;
    // The counter is global and may already be above zero, so the test compares it with its value
    // just before.
    show_error("Can't write file '%s'", "x.geo");
    EXPECT_EQ(g_errors_shown, before + 1);
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(std::string(sink.panes[1].GetString()), "Can't write file 'x.geo'");
    EXPECT_EQ(message_sink().wait_for_key(), 27) << "nobody presses a key: Esc at once";
}

TEST_F(WindowlessSink, AChoiceTakesTheCallsAnswerOrTheFirstWithAWarning) {
    CAMUserMessages messages("Import", false);
    const std::vector<CString> steps = {"board", "row", "turned"};
    {
        // The prepared answer is matched without regard to case, and the result has the spelling
        // of the list: "ROW" yields "row". The block ends the scope, so the next Choose finds no
        // answer and falls back to "board".
        PROMPT_ANSWER_SCOPE answer("Pick Step to Import", "ROW");
        EXPECT_EQ(std::string(messages.Choose("Pick Step to Import", steps).GetString()), "row");
    }
    EXPECT_EQ(std::string(messages.Choose("Pick Step to Import", steps).GetString()), "board");
    EXPECT_EQ(std::string(sink.panes[1].GetString()),
              "WARNING: \"Pick Step to Import\": \"board\" was taken, the first of 3 choices");
    EXPECT_EQ(g_last_error_code, 0);
    // An answer that matches no choice is an error, not a reason to take the first one: the result
    // is empty and the text lists what was possible.
    PROMPT_ANSWER_SCOPE answer("pick step to import", "strip");
    EXPECT_TRUE(messages.Choose("Pick Step to Import", steps).IsEmpty());
    EXPECT_EQ(g_last_error_code, k_unnumbered_error);
    EXPECT_EQ(std::string(g_last_error_text.GetString()),
              "Error 42:\n\"strip\" is not one of the choices of \"Pick Step to Import\": board, "
              "row, turned");
}

TEST_F(WindowlessSink, ADialogIsRefusedWithItsTitleAndAProgressDialogStaysHeadless) {
    // True means that the dialog must not open; the reason is left in the last error.
    EXPECT_TRUE(message_sink().refuse_window("Import Gerber Files"));
    EXPECT_EQ(g_last_error_code, k_unnumbered_error);
    EXPECT_NE(
        std::string(g_last_error_text.GetString()).find("\"Import Gerber Files\" needs a window"),
        std::string::npos)
        << g_last_error_text.GetString();
    EXPECT_NE(dynamic_cast<HeadlessProgressDialog*>(
                  message_sink().create_progress_dialog("Import", true).get()),
              nullptr);
    // The sink below (a user's) lets dialogs open.
    EXPECT_FALSE(sink.refuse_window("Import Gerber Files"));
}

} // namespace
