#include "foundation/BUSY_GUARD.h"
#include "support/foundation_test_env.h"

#include <string>

namespace {

class MessagesTest : public FoundationTestEnv, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        g_verbosity = static_cast<signed char>(GetParam());
    }
    bool interactive() const { return GetParam() >= 1; }
};

TEST_P(MessagesTest, ErrorIsABoxOrTheStatusLine) {
    show_status("Ready");
    show_error("Can't open %s", "100%.gbr");
    EXPECT_EQ(g_last_error_text, "Can't open 100%.gbr");
    if (interactive()) {
        EXPECT_EQ(box_texts(), std::vector<std::string>{"Can't open 100%.gbr"});
        EXPECT_EQ(sink.beeps, std::vector<unsigned>{MB_ICONSTOP});
        EXPECT_EQ(g_status_text, "Ready");
    } else {
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_TRUE(sink.beeps.empty());
        EXPECT_EQ(g_status_text, "Can't open 100%.gbr");
    }
}

TEST_P(MessagesTest, InfoShowsABoxAndAlwaysTheStatusLine) {
    show_info("%d layers", 4);
    EXPECT_EQ(g_status_text, "4 layers");
    EXPECT_EQ(sink.boxes.size(), interactive() ? 1u : 0u);
    if (interactive()) {
        EXPECT_EQ(sink.boxes[0].style, MB_OK | MB_ICONINFORMATION);
    }
}

TEST_P(MessagesTest, QuestionsTakeTheirDefaultWhenQuiet) {
    sink.next_answer = IDNO;
    if (interactive()) {
        EXPECT_FALSE(ask_continue("Layer %d is empty", 3));
        EXPECT_EQ(box_texts(), std::vector<std::string>{"Layer 3 is empty.\nContinue?"});
        EXPECT_EQ(sink.boxes[0].caption, "Quillon");
        sink.next_answer = 0;
        EXPECT_EQ(ask_question_box("Keep?", false, true), 0);
        EXPECT_EQ(sink.boxes.back().style, MB_YESNOCANCEL | MB_DEFBUTTON2);
        sink.next_answer = IDCANCEL;
        EXPECT_EQ(ask_question_box("Keep?", true, true), -1);
    } else {
        EXPECT_TRUE(ask_continue("Layer %d is empty", 3));
        EXPECT_TRUE(ask_yes_no("Overwrite"));
        EXPECT_EQ(ask_question_box("Keep?", false, false), 0);
        EXPECT_TRUE(sink.boxes.empty());
    }
}

TEST_P(MessagesTest, MessageModes) {
    show_message(1, "one", MB_ICONEXCLAMATION);
    EXPECT_EQ(sink.boxes.size(), interactive() ? 1u : 0u);
    EXPECT_EQ(g_status_text, interactive() ? "" : "one");
    show_message(2, "two", MB_ICONEXCLAMATION);
    EXPECT_EQ(g_status_text, "two");
    show_message(-1, "50% read", 0);
    EXPECT_EQ(g_status_text, "50% read...");
    EXPECT_EQ(g_progress_active, 1);
    show_message(0, "zero", 0);
    EXPECT_EQ(g_status_text, "zero");
    EXPECT_EQ(g_progress_active, 0);
}

INSTANTIATE_TEST_SUITE_P(Verbosity, MessagesTest, ::testing::Values(-1, 0, 1, 2));

using StatusLineTest = FoundationTestEnv;

TEST_F(StatusLineTest, LineBreaksBecomeBlanks) {
    show_status("two\r\nwords");
    EXPECT_EQ(g_status_text, "two words");
    EXPECT_EQ(sink.panes[1], "two words");
}

TEST_F(StatusLineTest, NullProgressEmptiesOnlyAProgressText) {
    show_status("Done");
    clear_progress_text();
    EXPECT_EQ(g_status_text, "Done");
    show_progress("Reading");
    EXPECT_EQ(g_status_text, "Reading...");
    clear_progress_text();
    EXPECT_EQ(g_status_text, "");
}

TEST_F(StatusLineTest, AbortedReplacesOnlyAProgressText) {
    show_done();
    show_aborted_if_progress();
    EXPECT_EQ(g_status_text, "Done");
    show_working();
    show_aborted_if_progress();
    EXPECT_EQ(g_status_text, "Aborted");
    EXPECT_EQ(g_progress_active, 0);
}

TEST_F(StatusLineTest, PromptsComeFromStringResources) {
    foundation_hooks().load_string_resource = [](unsigned id) {
        return id == 501 ? CString("Pick the first corner\nFrame select") : CString();
    };
    show_command_prompt(501);
    EXPECT_EQ(sink.panes[0], "Pick the first corner");
    show_command_prompt(0);
    EXPECT_EQ(sink.panes[0], "");
    TOOL_PROMPT tool{1, 501, ""};
    EXPECT_TRUE(show_tool_prompt(tool));
    EXPECT_EQ(tool.tip, "Frame select");
    EXPECT_EQ(sink.panes[0], "Pick the first corner");
    TOOL_PROMPT plain{0, 501, ""};
    EXPECT_FALSE(show_tool_prompt(plain));
}

TEST_F(StatusLineTest, BackgroundModeSuspendsRedrawing) {
    int lock_before = g_ui_lock;
    set_messages_mode(-1);
    EXPECT_EQ(g_verbosity, -1);
    EXPECT_EQ(g_ui_lock, lock_before + 1);
    set_messages_mode(-1);
    EXPECT_EQ(g_ui_lock, lock_before + 1);
    set_messages_mode(0);
    EXPECT_EQ(g_ui_lock, lock_before);
    set_messages_mode(7);
    EXPECT_EQ(g_verbosity, 0);
    set_messages_mode(1);
    EXPECT_STREQ(messages_mode_name(-1), "Background");
    EXPECT_STREQ(messages_mode_name(2), "Detailed");
    EXPECT_EQ(messages_mode_name(3), nullptr);
    EXPECT_EQ(messages_mode_from_name("batch"), 0);
    EXPECT_EQ(messages_mode_from_name("Loud"), -2);
}

TEST_F(StatusLineTest, WaitForKeyIsTrueForEnter) {
    EXPECT_TRUE(wait_for_key());
    sink.next_key = 27;
    EXPECT_FALSE(wait_for_key());
}

} // namespace
