/*
 * Follows numbered errors and warnings from the text tables through formatting to a message box or
 * the status line, and checks the answer that comes back. The fixture's sink records the boxes and
 * supplies the pressed button from next_answer, while g_verbosity decides between a box and quiet
 * handling. An open MESSAGE_SCOPE remembers answers, so a repeated warning may return without a
 * box; the last codes and texts are globals that one call leaves for the next.
 */
#include "foundation/CamErrorMessages.h"
#include "foundation/exceptions.h"
#include "support/foundation_test_env.h"

#include <string>
#include <vector>

namespace {

using NumberedMessagesTest = FoundationTestEnv;

TEST_F(NumberedMessagesTest, TablesHaveEveryCodeAndOnlyTheUnusedOnesEmpty) {
    // The error table covers codes 0 to 198. An unused code inside it gives an empty text, while a
    // code outside gives null, so a caller must tell the two apart.
    for (int code = 0; code < 199; ++code) {
        bool unused = code == 0 || code == 13 || code == 44 || code == 153;
        ASSERT_NE(error_table_text(code), nullptr) << code;
        EXPECT_EQ(*error_table_text(code) == '\0', unused) << "error " << code;
    }
    for (int code = 0; code < 90; ++code) {
        bool unused = code == 0 || code == 13 || code == 45;
        ASSERT_NE(warning_table_text(code), nullptr) << code;
        EXPECT_EQ(*warning_table_text(code) == '\0', unused) << "warning " << code;
    }
    EXPECT_EQ(error_table_text(199), nullptr);
    EXPECT_EQ(error_table_text(-1), nullptr);
    EXPECT_EQ(warning_table_text(90), nullptr);
}

TEST_F(NumberedMessagesTest, EscapesInTableTextsSurviveFormatting) {
    // The first argument picks the table: true for errors, false for warnings. Percent signs and
    // backslashes that belong to a table text must come out as single characters.
    EXPECT_EQ(format_message(true, 196, "X1Y1"),
              "Hole coordinates found inside program header:\nX1Y1\n"
              "Program header (M48) must end with \"%\"");
    EXPECT_EQ(format_message(false, 60, "HKCU", "Quillon"),
              "Cannot write to registry key HKCU\\Quillon.\nRerun the program once as "
              "administrator or use \"Run\nas adminstrator\"");
    EXPECT_EQ(
        format_message(false, 41, "ADD10"),
        "AD directive not followed by a 'D':\nADD10\nTypical example: %ADD10C,0.002*%\nIgnore?");
    // A long argument is cut, here to its first 40 characters.
    EXPECT_EQ(format_message(true, 1, "G99*123456789012345678901234567890123456789012345"),
              "Invalid G code:\nG99*123456789012345678901234567890123456");
    // A code outside the table formats to an empty text, although the table lookup itself gives
    // null.
    EXPECT_EQ(format_message(true, 500), "");
}

TEST_F(NumberedMessagesTest, ReportErrorShowsBannerAndKeepsTheFirstCode) {
    // The percent sign in the file name must pass through as plain text and not be read as a
    // format.
    report_error(25, "read", "C:\\jobs\\top 100%.gbr");
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Error 25:\nCan't read file 'C:\\jobs\\top 100%.gbr'");
    EXPECT_EQ(sink.boxes[0].caption, "Quillon");
    EXPECT_EQ(g_last_error_code, 25);
    report_error(33, "x.drl");
    EXPECT_EQ(sink.boxes.size(), 2u);
    // The code stays at the first error while the text follows the newest one, so the two globals
    // can describe different errors: code 25 beside the text of error 33.
    EXPECT_EQ(g_last_error_code, 25);
    EXPECT_EQ(g_last_error_text, "Error 33:\nSyntax error in file 'x.drl'");
    // Code 0 clears the remembered code and shows no box.
    report_error(0);
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_EQ(sink.boxes.size(), 2u);
}

TEST_F(NumberedMessagesTest, QuietErrorGoesToTheStatusLine) {
    g_verbosity = 0;
    report_file_write_error("out.gbr");
    EXPECT_TRUE(sink.boxes.empty());
    // The status line takes the message with a blank in place of the line break; g_last_error_text
    // keeps the break.
    EXPECT_EQ(g_status_text, "Error 25: Can't write file 'out.gbr'");
    EXPECT_EQ(g_last_error_text, "Error 25:\nCan't write file 'out.gbr'");
}

TEST_F(NumberedMessagesTest, ReportErrorClearsTheProgressText) {
    show_progress("Reading");
    report_error(5);
    EXPECT_EQ(g_status_text, "");
}

TEST_F(NumberedMessagesTest, RefusedWarnOnceRecordsTheErrorQuietly) {
    sink.next_answer = IDNO;
    // The first argument is the action added to the box, the second the message number, and the
    // rest fill in the text. Code 157 lies beyond the warning table, so its text comes from the
    // errors. After a No, the status line gets the bare error without the action or the question.
    EXPECT_FALSE(warn_once("It will be replaced with T255", 157, 300));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "---WARNING---\nInvalid tool number: T300\nMust be between 1 "
                                  "and 255\nIt will be replaced with T255.\nContinue?");
    EXPECT_EQ(g_status_text, "Error 157: Invalid tool number: T300 Must be between 1 and 255");
    EXPECT_EQ(g_last_error_code, 157);
}

// The type sets the buttons and the answer taken when nobody is asked: 0 has just OK and gives
// true, 1 asks with Yes as default, 2 asks with No as default.
struct WarningCase {
    int verbosity;
    int type;
    int answer; // the button pressed; 0 takes the default
    bool expected;
    const char* box_text; // null: no box
    unsigned style;
};

class WarningBoxTest : public FoundationTestEnv,
                       public ::testing::WithParamInterface<WarningCase> {};

TEST_P(WarningBoxTest, AsksAsTheTypeSays) {
    const WarningCase& c = GetParam();
    g_verbosity = static_cast<signed char>(c.verbosity);
    sink.next_answer = c.answer;
    EXPECT_EQ(ask_warning(16, c.type, 3), c.expected);
    // ask_warning records its code plus 10000, which keeps warning 16 distinct from error 16;
    // warn_once records the plain number.
    EXPECT_EQ(g_last_warning_code, 10016);
    // A quiet row must return here, because there is no box for the checks below to index.
    if (!c.box_text) {
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_EQ(g_status_text, "WARNING: Layer 3 already contains data");
        return;
    }
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, c.box_text);
    EXPECT_EQ(sink.boxes[0].style, c.style);
    EXPECT_EQ(sink.boxes[0].caption, "Quillon");
}

// The box adds a full stop and "Continue?" to the table text; the quiet status line has neither.
const char k_layer_question[] = "---WARNING---\nLayer 3 already contains data.\nContinue?";

// Verbosity 0 and -1 are both quiet and take the type's default. MB_DEFBUTTON2 makes No the
// preselected button, in line with the false that type 2 gives when quiet.
INSTANTIATE_TEST_SUITE_P(
    Types, WarningBoxTest,
    ::testing::Values(
        WarningCase{0, 1, 0, true, nullptr, 0}, WarningCase{0, 2, 0, false, nullptr, 0},
        WarningCase{0, 0, 0, true, nullptr, 0}, WarningCase{-1, 3, 0, true, nullptr, 0},
        WarningCase{1, 0, 0, true, "---WARNING---\nLayer 3 already contains data.",
                    MB_OK | MB_ICONEXCLAMATION},
        WarningCase{1, 1, 0, true, k_layer_question, MB_YESNO | MB_ICONEXCLAMATION},
        WarningCase{1, 2, 0, false, k_layer_question,
                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2},
        WarningCase{1, 2, IDYES, true, k_layer_question,
                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2},
        WarningCase{1, 1, IDNO, false, k_layer_question, MB_YESNO | MB_ICONEXCLAMATION}));

TEST_F(NumberedMessagesTest, QuestionTextGetsNoSecondQuestion) {
    // This table text already ends in a question, so neither a full stop nor "Continue?" is added.
    ask_warning(6, 1, "a.xyz");
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text,
              "---WARNING---\nCannot import file 'a.xyz':\nUnknown file type.\nIgnore?");
    // Outside text is never a format, even when the warning text is built by the caller.
    EXPECT_TRUE(show_warning_text(1, false, "50% done?"));
    EXPECT_EQ(sink.boxes.back().text, "---WARNING---\n50% done?");
}

TEST_F(NumberedMessagesTest, ScopeRemembersAnswersUntilItEnds) {
    sink.next_answer = IDNO;
    {
        MESSAGE_SCOPE scope;
        EXPECT_FALSE(ask_warning(12, 1, 10));
        sink.next_answer = IDYES;
        // The answer is remembered by code, not by argument: layer 11 gets the No given for 10,
        // although the sink would now say Yes.
        EXPECT_FALSE(ask_warning(12, 1, 11));
        EXPECT_EQ(sink.boxes.size(), 1u);
        // Type 3 is asked every time, and its new answer is remembered.
        EXPECT_TRUE(ask_warning(12, 3, 12));
        EXPECT_EQ(sink.boxes.size(), 2u);
        EXPECT_TRUE(ask_warning(12, 1, 13));
        EXPECT_EQ(sink.boxes.size(), 2u);
        {
            // Set before the nested scope starts to show that an inner scope leaves the last code
            // alone, whereas an outermost one resets it to 0.
            g_last_error_code = 9;
            MESSAGE_SCOPE nested;
            EXPECT_EQ(g_last_error_code, 9);
            EXPECT_TRUE(ask_warning(12, 1, 14));
            EXPECT_EQ(sink.boxes.size(), 2u);
            // The inner scope holds no messages object of its own; the question above was answered
            // from the outer scope's memory.
            EXPECT_EQ(nested.error_messages(), nullptr);
        }
        EXPECT_NE(scope.error_messages(), nullptr);
        EXPECT_EQ(g_message_scope, &scope);
    }
    EXPECT_EQ(g_message_scope, nullptr);
    // With no scope open nothing is remembered, so the same warning brings up a box on both calls.
    ask_warning(12, 1, 15);
    EXPECT_EQ(sink.boxes.size(), 3u);
    ask_warning(12, 1, 16);
    EXPECT_EQ(sink.boxes.size(), 4u);
}

TEST_F(NumberedMessagesTest, ScopeStartResetsTheLastCodes) {
    g_last_error_code = 25;
    g_last_warning_code = 10012;
    MESSAGE_SCOPE scope;
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_EQ(g_last_warning_code, 0);
}

TEST_F(NumberedMessagesTest, WarnOnceAsksOncePerScope) {
    MESSAGE_SCOPE scope;
    sink.next_answer = IDNO;
    EXPECT_FALSE(warn_once("Block will be ignored", 37, 12, "X1Y1", "Bad"));
    // Unlike ask_warning, the repeat does not return the remembered No: it asks nothing and gives
    // true. A caller that must keep skipping has to remember the refusal itself.
    EXPECT_TRUE(warn_once("Block will be ignored", 37, 13, "X2Y2", "Bad"));
    EXPECT_EQ(sink.boxes.size(), 1u);
    sink.next_answer = 0;
    EXPECT_TRUE(warn_once(nullptr, 18, 3));
    EXPECT_EQ(g_last_warning_code, 18);
    EXPECT_EQ(sink.boxes.size(), 2u);
}

TEST_F(NumberedMessagesTest, WarnOnceAsksNothingWhenQuiet) {
    g_verbosity = 0;
    EXPECT_TRUE(warn_once(nullptr, 18, 3));
    EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(NumberedMessagesTest, ThreeWayWarning) {
    // The result is 0 for Yes, 1 for No and 2 for Cancel. Type 0 preselects the third button, so
    // the default answer is Cancel.
    EXPECT_EQ(ask_warning_3way(75, 0, 2, 4, 6, "X123"), 2);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].style, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3);
    EXPECT_EQ(
        sink.boxes[0].text.Find("---WARNING---\nToo many digits in coordinate using format 2.4\n"),
        0);
    MESSAGE_SCOPE scope;
    sink.next_answer = IDNO;
    EXPECT_EQ(ask_warning_3way(75, 1, 2, 4, 6, "X123"), 1);
    sink.next_answer = IDYES;
    // The remembered No comes back although the sink would now press Yes, and the box count stays
    // at 2.
    EXPECT_EQ(ask_warning_3way(75, 1, 2, 4, 6, "X123"), 1);
    EXPECT_EQ(sink.boxes.size(), 2u);
    g_verbosity = 0;
    // When quiet, types 1, 2 and 3 stand for Yes, No and Cancel. The codes differ from 75 so that
    // no remembered answer gets in the way.
    EXPECT_EQ(ask_warning_3way(74, 1), 0);
    EXPECT_EQ(ask_warning_3way(73, 2), 1);
    EXPECT_EQ(ask_warning_3way(72, 3, "B"), 2);
}

TEST_F(NumberedMessagesTest, RefusedWarningAbortsTheOperation) {
    sink.next_answer = IDNO;
    // run_guarded turns the refusal into a false result, the status "Aborted" and error code -1.
    EXPECT_FALSE(run_guarded([] { ask_warning_or_abort(73, 1); }));
    EXPECT_EQ(g_status_text, "Aborted");
    EXPECT_EQ(g_last_error_code, -1);
    // Without run_guarded around it the refusal reaches the caller as an exception, so code using
    // the aborting calls must run inside the guard or catch it.
    EXPECT_THROW(ask_warning_text_or_abort(2, "Go on"), USER_CANCEL_EXCEPTION);
}

TEST_F(NumberedMessagesTest, ErrorMessagesObjectAsksEachKeyOnce) {
    CamErrorMessages messages;
    sink.next_answer = IDNO;
    EXPECT_FALSE(messages.Warning("arcs", true, "%d arcs in %s", 3, "top"));
    // The key "arcs" decides what counts as a repeat, not the formatted text: 4 arcs is not asked
    // after 3 arcs, and the call gives true despite the earlier No.
    EXPECT_TRUE(messages.Warning("arcs", true, "%d arcs in %s", 4, "top"));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].text, "Warning:\n3 arcs in top.\nContinue?");
    messages.Error("bad %s", "100%");
    EXPECT_EQ(sink.boxes.back().text, "Error:\nbad 100%");
    g_verbosity = 0;
    // A key not asked before, so the false comes from the second argument, the answer used when
    // quiet.
    EXPECT_FALSE(messages.Warning("other", false, "x"));
}

} // namespace
