// The quote form's command protocol, headless: the argument grammar, the interpreter's result
// codes, the file-name checks, the layer polygon cache and a script of job, file and view verbs
// on a job made from the ekf2 example board. The quote window and its neighbours are a double
// (g_quote_hooks) that records what the verbs asked of them.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "database/job_file.h"
#include "foundation/exceptions.h"
#include "platform/CException.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "polysets/GRP_QT.h"
#include "support/boolean_engine_guard.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/quote_form.h"
#include "view/RenderState.h"
#include "view/markers.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opens in binary so that the "\r\n" endings the trace tests compare arrive unchanged. A file that
// cannot be opened reads as an empty string, not as a failure.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits a line by calling the interpreter's own item reader until the list text is empty, so the
// loop ends only because each call takes something off the front. An empty line gives an empty
// vector, without a single call.
std::vector<std::string> items_of(const char* text) {
    ITEM_LIST list(", ");
    list.text = text;
    std::vector<std::string> out;
    while (!list.text.IsEmpty())
        out.push_back(take_protocol_item(list).GetString());
    return out;
}

// A trace window that counts its waits and answers Next at once.
struct TraceDouble : IQuoteTraceWindow {
    // Both counters are static because the interpreter holds the window once the hook has made it,
    // and it may be gone when a test wants the numbers. SetUp does not reset them, so a test that
    // counts waits zeroes the counter first.
    static int waits;
    static int alive;
    TraceDouble() { ++alive; }
    // Runs through the interface's virtual destructor, so alive falling back to 0 shows that the
    // window was really deleted, not merely forgotten.
    ~TraceDouble() override { --alive; }
    void wait_for_next(const char*) override { ++waits; }
};
int TraceDouble::waits = 0;
int TraceDouble::alive = 0;

// Fixture whose hooks write into its own members: a test runs a command line through the form,
// then looks at the result code and at what the hooks recorded. Tests may replace a single hook
// after SetUp to run code of their own in the middle of a command.
class QuoteProtocolTest : public BatchRunEnv {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        g_verbosity = 1;
        // Unit 0 is inches here: the tests expect "inch" from the first GetUnits and convert
        // coordinates with db_units_per(0).
        set_display_unit(0);
        // Starts from an empty set of hooks, because some tests install lambdas that capture their
        // locals by reference and these must not be called from a later test.
        g_quote_hooks = QUOTE_HOOKS();
        g_quote_hooks.show_quote_window = [this](int state) { window_states.push_back(state); };
        // Records the width even when it refuses it, so tiled holds the last width asked for. Up
        // to 1000 is accepted: 5000 makes the verb fail with code 5, 800 passes.
        g_quote_hooks.tile_quote_window = [this](int width) {
            tiled = width;
            return width <= 1000;
        };
        g_quote_hooks.set_quote_window_title = [this](const char* t) { title = t; };
        g_quote_hooks.status_message_window = [this](const char* t) { messages.push_back(t); };
        // The window is handed over with its ownership; no test deletes it, and the count of
        // living windows drops when Debug, 0 runs.
        g_quote_hooks.create_trace_window = []() -> IQuoteTraceWindow* { return new TraceDouble; };
        DFM_debug_flags = 0;
        form.open(folder);
    }
    void TearDown() override {
        form.close();
        // The extra folder widens where commands may read and write. Left set, it would let a
        // later test's out-of-folder names through and spoil the checks that expect code 5.
        g_quote_extra_folder.Empty();
        DFM_debug_flags = 0;
        g_marker_list.clear();
        BatchRunEnv::TearDown();
    }

    COMMAND_REQUEST run(const std::string& line) { return form.run(line); }

    // The newest message box text, or an empty string when no box was shown, since back() on an
    // empty vector is undefined.
    std::string last_box() const {
        const std::vector<std::string> texts = box_texts();
        return texts.empty() ? std::string() : texts.back();
    }

    // Sums the element counts over layers 1 to 255. Tests take it before and after a command to
    // see whether the board gained, lost or kept its elements.
    int64_t element_total() {
        int64_t n = 0;
        for (int layer = 1; layer <= 255; ++layer)
            n += layer_kind_counts_both(layer, false).total();
        return n;
    }

    // Imports the three Gerber files onto layers 1, 2 and 3. A failed ASSERT leaves just this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void make_ekf2_job() {
        static const char* const files[] = {"l0.grb", "l1.grb", "l2.grb"};
        for (int i = 0; i < 3; ++i)
            ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(
                folder, std::string("gerbv/example/ekf2/") + files[i], i + 1));
    }

    // Declared before the form, so it is destroyed after it: members go in reverse order, and the
    // folder outlives the form that was opened on it.
    TestFolder folder;
    QuoteForm form;
    std::vector<int> window_states;
    int tiled = 0;
    std::string title;
    std::vector<std::string> messages;
};

TEST(QuoteGrammar, ItemsFollowTheProtocolsCommaRules) {
    struct Case {
        const char* line;
        std::vector<std::string> items;
    };
    // Two commas in a row count as one separator, yet a blank between them makes an empty item,
    // and a trailing comma adds nothing. A decimal comma splits a number: "1,5" arrives as the two
    // items 1 and 5, so fractions need a point.
    const Case cases[] = {
        {"A,,B", {"A", "B"}},
        {"A, ,B", {"A", "", "B"}},
        {"A,", {"A"}},
        {"  A  ,  B  ", {"A", "B"}},
        {"MoveCursor, True, 1,5, 2", {"MoveCursor", "True", "1", "5", "2"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items_of(c.line), c.items) << c.line;
}

// A verb added out of order could be missed by the binary search although it is in the table. The
// strict less-than also rules out two names that differ just in case, as the lookup ignores case.
TEST(QuoteGrammar, VerbTableIsSortedForItsBinarySearch) {
    int count = 0;
    const QUOTE_VERB* verbs = quote_verbs(count);
    // Stops here on a nearly empty table, for which the loops below would pass without checking
    // anything.
    ASSERT_GT(count, 20);
    for (int i = 1; i < count; ++i)
        EXPECT_LT(strcasecmp(verbs[i - 1].name, verbs[i].name), 0) << verbs[i].name;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(find_quote_verb(verbs[i].name), verbs[i].handler);
    EXPECT_EQ(find_quote_verb("getunits"), verb_GetUnits);
    EXPECT_EQ(find_quote_verb("GETUNITS"), verb_GetUnits);
    // A prefix of a real verb must not match: the whole name is compared.
    EXPECT_EQ(find_quote_verb("GetUnit"), nullptr);
}

// Code 0 is success, 4 an unknown verb, 5 an empty line or a bad argument, and -1 the answer to
// DFMCancel.
TEST_F(QuoteProtocolTest, ResultCodesOfTheInterpreter) {
    struct Case {
        const char* line;
        int code;
        const char* answer;
    };
    // The order matters, because all lines run on one form and keep its state: GetUnits answers
    // "mil" only after SetUnits, MILS, and "inch" again once the unit is set back. Verbs and unit
    // names ignore case, while the flag "true" is refused where "True" is taken.
    const Case cases[] = {
        {"GetUnits", 0, "inch\n"},
        {"getunits", 0, "inch\n"},
        {"NoSuchVerb, 1", 4, ""},
        {"", 5, ""},
        {"   ", 5, ""},
        {"StopAfterXErrors, 0, True", 5, ""},
        {"StopAfterXErrors, x, True", 5, ""},
        {"StopAfterXErrors, 10, true", 5, ""},
        {"StopAfterXErrors, 10, True", 0, ""},
        {"Debug, 16", 5, ""},
        {"Debug, 8", 5, ""},
        {"Debug, 0", 0, ""},
        {"SetUnits, furlongs", 5, ""},
        {"SetUnits, MILS", 0, ""},
        {"GetUnits", 0, "mil\n"},
        {"SetUnits, inch", 0, ""}, // the singular name that GetUnits answers is taken too
        {"GetUnits", 0, "inch\n"},
        {"TileTolvane, 0", 5, ""},
        {"TileTolvane, 20001", 5, ""},
        {"TileTolvane, 5000", 5, ""}, // the double refuses: the main window would be too narrow
        {"TileTolvane, 800", 0, ""},
        {"SetWindowTitle,    ", 5, ""},
        {"SetWindowTitle, Quote 12, rev B", 0, ""},
        {"MaximizeTolvane", 0, ""},
        {"ZoomIn, Sideways", 5, ""},
        {"CreateBitmapFile, True, Screen colors, 0.5, out.bmp", 5, ""},
        {"ShowNextError, 3, Pos, 1, 2", 5, ""},
        {"DFMCancel", -1, ""},
    };
    for (const Case& c : cases) {
        const COMMAND_REQUEST r = run(c.line);
        EXPECT_EQ(r.code, c.code) << c.line;
        EXPECT_EQ(std::string(r.answer.GetString()), c.answer) << c.line;
        // Must hold after failures too; a busy state left behind would turn the following commands
        // into code 8.
        EXPECT_FALSE(is_command_running());
    }
    // The title keeps its comma, so this verb takes the rest of the line as one text instead of
    // one item. The title line with blanks alone was refused.
    EXPECT_EQ(title, "Quote 12, rev B");
    // The accepted width came after the refused 5000. The single window state 1 is from
    // MaximizeTolvane.
    EXPECT_EQ(tiled, 800);
    EXPECT_EQ(window_states, std::vector<int>{1});
}

TEST_F(QuoteProtocolTest, FailureTextsNameTheCommandAndTheWords) {
    run("ZoomIn, Sideways");
    const std::string shown = last_box();
    // The box shows the full command line, then the word that was refused, then the words that
    // would have been accepted.
    EXPECT_NE(shown.find("ZoomIn, Sideways\nBad argument: Sideways\nShould be one of:False, True, "
                         "Home, HoweWithFrame, Frame"),
              std::string::npos)
        << shown;
    run("CreateBitmapFile, True, Screen colors, 0.5, out.bmp");
    EXPECT_NE(last_box().find("Bad argument: Resolution"),
              std::string::npos);
    // With an empty command there is no line to show, so the text is looked for from the line
    // break on.
    run("");
    EXPECT_NE(last_box().find("\nBad or missing arguments"),
              std::string::npos);
    run("Debug, 16");
    run("ShowNextError, 3, Position, 1, 2, 3");
    // A DEBUG_EXCEPTION is error 15 "Unknown exception"; this one is a valid marker.
    const COMMAND_REQUEST invalid = run("ShowNextError, 300, Position, 1, 2");
    EXPECT_EQ(invalid.code, 5);
    // Layer 300 lies above the highest layer, 255.
    EXPECT_NE(last_box().find("Unknown exception"),
              std::string::npos);
}

// Puts text straight into the argument list and calls the readers without the interpreter, so the
// exceptions reach the test instead of becoming result codes.
TEST_F(QuoteProtocolTest, LayerReadersTakeAtoiButCheckTheRange) {
    struct Case {
        const char* text;
        int layer; // -1: refused
    };
    // As with atoi, reading stops at the first character that is not a digit: "12x" gives 12 and
    // "7.9" gives 7. "x" gives 0, which falls outside 1 to 255 and is refused like a written "0".
    const Case cases[] = {{"12x", 12}, {"0", -1}, {"256", -1}, {"x", -1}, {"255", 255}, {"7.9", 7}};
    for (const Case& c : cases) {
        quote->arguments.text = c.text;
        if (c.layer < 0)
            EXPECT_THROW(next_layer(), KRV_EXCEPTION) << c.text;
        else
            EXPECT_EQ(next_layer(), c.layer) << c.text;
    }
    // 0 stands for all layers, which cannot be confused with a number because next_layer refuses
    // 0.
    quote->arguments.text = "all";
    EXPECT_EQ(next_layer_or_all(), 0);
    // This reader is stricter than next_layer, which takes the same "12x" as 12.
    quote->arguments.text = "12x";
    EXPECT_THROW(next_layer_or_all(), KRV_EXCEPTION);
    for (const char* word : {"On", "True", "Yes"}) {
        quote->arguments.text = word;
        EXPECT_TRUE(next_bool());
    }
    // Flags are compared with exact case, and a number is no substitute for a word.
    for (const char* word : {"on", "TRUE", "yes", "1"}) {
        quote->arguments.text = word;
        EXPECT_THROW(next_bool(), KRV_EXCEPTION) << word;
    }
}

// With a limit of 3 the first three lines are written and the fourth call ends the answer, either
// by throwing or, with stop_silently, by returning false.
TEST_F(QuoteProtocolTest, CountedAnswersStopAtTheLineLimit) {
    CString answer;
    quote->line_limit = 3;
    {
        // The scope directs the counted lines into this string. It is left by the exception here,
        // and the text written before the throw must survive that, as must the idle state checked
        // below.
        ANSWER_SCOPE scope(answer);
        EXPECT_THROW(
            {
                for (int i = 0; i < 10; ++i)
                    append_counted_answer("line %d\n", i);
            },
            TOO_MANY_ERRORS);
    }
    EXPECT_EQ(std::string(answer.GetString()), "line 0\nline 1\nline 2\n");
    EXPECT_FALSE(is_command_running());
    answer.Empty();
    // The count outlives the scope. Without this reset the second half would start at the limit
    // and write nothing.
    quote->line_count = 0;
    quote->stop_silently = 1;
    {
        ANSWER_SCOPE scope(answer);
        int written = 0;
        for (int i = 0; i < 10; ++i)
            written += append_counted_answer("x\n") ? 1 : 0;
        // The loop calls on after the limit without an exception; calls 4 to 10 report that they
        // wrote nothing.
        EXPECT_EQ(written, 3);
    }
}

TEST_F(QuoteProtocolTest, ACommandArrivingWhileAnotherRunsIsRefusedWithCode8) {
    // Declared outside the hook so that its result can be read after the outer command has
    // finished.
    COMMAND_REQUEST inner;
    // The hook runs in the middle of SetWindowTitle, which makes it the place to send a second
    // command while the first is still running. The second one gets 8 with no answer, and the
    // outer command still ends with 0.
    g_quote_hooks.set_quote_window_title = [&](const char*) {
        inner.command = "GetUnits";
        quote->process_cmd(inner);
    };
    const COMMAND_REQUEST outer = run("SetWindowTitle, busy");
    EXPECT_EQ(outer.code, 0);
    EXPECT_EQ(inner.code, 8);
    EXPECT_EQ(std::string(inner.answer.GetString()), "");
}

TEST_F(QuoteProtocolTest, CancelsErrorsAndFileFaultsGiveTheirCodes) {
    struct Case {
        std::function<void()> act;
        int code;
    };
    // A reported error -1 counts as a cancel, 7, like throw_user_cancel; other reported errors
    // give 5. A file exception, thrown as a pointer in the MFC manner, gives 6. QUOTE_EXCEPTION
    // brings its own code, and a type the interpreter does not know, such as an int, ends as 5.
    const Case cases[] = {
        {[] { throw_user_cancel(); }, 7},
        {[] { report_error(-1); }, 7},
        {[] { report_error(15, "reported, then returned"); }, 5},
        {[] { throw new CFileException("Can't write file 'x'"); }, 6},
        {[] { throw QUOTE_EXCEPTION{2}; }, 2},
        {[] { throw 42; }, 5},
    };
    for (const Case& c : cases) {
        // SetWindowTitle serves as the carrier: its hook is called from inside the interpreter, so
        // whatever it throws meets the interpreter's own handlers.
        g_quote_hooks.set_quote_window_title = [&](const char*) { c.act(); };
        const COMMAND_REQUEST r = run("SetWindowTitle, x");
        EXPECT_EQ(r.code, c.code);
        EXPECT_FALSE(is_command_running());
    }
}

TEST_F(QuoteProtocolTest, DebugEightMakesEveryCommandWaitAndZeroRemovesTheWindow) {
    // The counter is static and may hold waits from an earlier test; the totals below are
    // absolute.
    TraceDouble::waits = 0;
    const CString trace = CString((folder.path().string() + "/trace.txt").c_str());
    EXPECT_EQ(run("Debug, 8, trace.txt").code, 0);
    ASSERT_NE(quote->trace_window, nullptr);
    EXPECT_EQ(TraceDouble::alive, 1);
    run("GetUnits");
    run("GetUnits");
    EXPECT_EQ(TraceDouble::waits, 2); // the Debug line itself came before the window
    EXPECT_EQ(run("Debug, 0").code, 0);
    EXPECT_EQ(TraceDouble::alive, 0);
    EXPECT_EQ(quote->trace_window, nullptr);
    EXPECT_EQ(TraceDouble::waits, 3); // Debug, 0 waited too
    run("GetUnits");
    EXPECT_EQ(TraceDouble::waits, 3);
    // The trace file holds the commands from Debug, 8 up to Debug, 0.
    const std::string text = file_text(trace.GetString());
    // The Debug line is logged with its own result, so the file is already open when that command
    // ends. The line that closes the trace leaves no entry.
    EXPECT_NE(text.find("> Debug, 8, trace.txt\r\n= 0\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Debug, 0"), std::string::npos) << text;
}

// A trace entry is "> " with the command, the answer lines indented by two blanks, "= " with the
// code and, after an error, "! " with its text. Every line ends in "\r\n".
TEST_F(QuoteProtocolTest, DebugTracesEachCommandWithItsAnswerCodeAndError) {
    const std::string trace = folder.file("trace.txt");
    EXPECT_EQ(run("Debug, 1, trace.txt").code, 0);
    EXPECT_EQ(quote->trace_window, nullptr) << "only the bit of value 8 single-steps";
    const COMMAND_REQUEST units = run("GetUnits");
    ASSERT_EQ(units.code, 0);
    ASSERT_FALSE(units.answer.IsEmpty());
    EXPECT_EQ(run("Frobnicate, 1").code, 4);
    EXPECT_EQ(run("SetActiveLayer, 256").code, 5);
    const std::string answer = units.answer.GetString();
    std::string expected = "> Debug, 1, trace.txt\r\n= 0\r\n> GetUnits\r\n";
    // Turns the answer into trace lines. For "inch\n" the break is at 4, the line becomes "
    // inch\r\n", and the next start, 5, equals the size, so no empty line follows. An answer
    // without a final break is taken to its end.
    for (size_t at = 0; at < answer.size();) {
        size_t end = answer.find('\n', at);
        if (end == std::string::npos)
            end = answer.size();
        std::string line = answer.substr(at, end - at);
        // A line that already ends in "\r" loses it, as the "\r\n" added below would double it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        expected += "  " + line + "\r\n";
        at = end + 1;
    }
    expected += "= 0\r\n> Frobnicate, 1\r\n= 4\r\n> SetActiveLayer, 256\r\n= 5\r\n! ";
    const std::string text = file_text(trace);
    // Compares just up to "! ", so the test does not depend on the wording of the error.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // Searching from the end of the expected part keeps the echoed command line above from
    // satisfying the check.
    EXPECT_NE(text.find("SetActiveLayer", expected.size()), std::string::npos)
        << "the error names the command: " << text;
    // Debug, 0 ends the trace; a new Debug starts a new file.
    EXPECT_EQ(run("Debug, 0").code, 0);
    run("GetUnits");
    EXPECT_EQ(file_text(trace), text);
    EXPECT_EQ(run("Debug, 2, trace.txt").code, 0);
    // The second trace replaces the old contents of the same file instead of adding to them.
    EXPECT_EQ(file_text(trace), "> Debug, 2, trace.txt\r\n= 0\r\n");
    // A trace file outside the work folder is refused; nothing is written there.
    TestFolder outside;
    const std::string elsewhere = (outside.path() / "trace.txt").string();
    EXPECT_EQ(run(("Debug, 1, " + elsewhere).c_str()).code, 5);
    EXPECT_EQ(run("Debug, 1, ../trace.txt").code, 5);
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "trace.txt"));
}

// Tries the ways a name can point elsewhere: absolute paths, "..", a drive prefix, backslashes and
// a link. Reading and writing verbs are both covered, and the code is 5 in each case.
TEST_F(QuoteProtocolTest, NamesLeadingOutOfTheWorkFolderAreRefusedTouchingNothing) {
    ASSERT_NO_FATAL_FAILURE(make_ekf2_job());
    const int64_t before = element_total();
    ASSERT_GT(before, 0);
    TestFolder outside;
    outside.write("secret.bin", "not a job");
    // The link's own name lies inside the work folder and just its target is outside, so a check
    // of the text alone would let it pass.
    std::filesystem::create_symlink(outside.path() / "secret.bin", folder.path() / "link.bin");
    // The folder has to exist for two of the lines: "sub/../../secret.bin" climbs out through a
    // real folder, and "LoadBinFile, sub" names a folder instead of a file.
    std::filesystem::create_directory(folder.path() / "sub");
    const std::string absolute = (outside.path() / "secret.bin").string();
    const std::string lines[] = {
        "LoadBinFile, " + absolute,
        "LoadBinFile, ../secret.bin",
        "LoadBinFile, sub/../../secret.bin",
        "LoadBinFile, link.bin",
        "LoadBinFile, C:secret.bin",
        "LoadBinFile, sub",
        "SaveBinFile, ../out.bin, All, False, All",
        "SaveBinFile, " + (outside.path() / "out.bin").string() + ", All, False, All",
        "ExportGeometryFile, ..\\out.txt, All",
        "ShowErrors, True, link.bin",
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(run(line.c_str()).code, 5) << line;
        // A refused load must leave the board alone, so the name has to be checked before anything
        // is cleared or read in.
        EXPECT_EQ(element_total(), before) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "out.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "out.bin"));
    // A missing file inside the folder is a file error (6); the extra folder lets a name in.
    EXPECT_EQ(run("LoadBinFile, missing.bin").code, 6);
    // The same save that was refused with 5 above now gives 0; the extra folder is the only thing
    // that changed.
    g_quote_extra_folder = CString(outside.path().string().c_str());
    EXPECT_EQ(run(("SaveBinFile, " + (outside.path() / "out.bin").string() + ", All, False, All")
                      .c_str())
                  .code,
              0);
    EXPECT_TRUE(std::filesystem::exists(outside.path() / "out.bin"));
}

TEST_F(QuoteProtocolTest, ALayerConvertsOnceUntilTheDataChanges) {
    EngineGuard engine;
    ASSERT_NO_FATAL_FAILURE(make_ekf2_job());
    // The counter is global and keeps running, so the test compares differences from this value.
    const uint64_t start = g_layer_polygon_conversions;
    {
        GRP_QT a(1), b(1);
        get_layer_polygons(a);
        get_layer_polygons(b);
        EXPECT_EQ(g_layer_polygon_conversions, start + 1);
        // The second group must be filled as fully as the first although no new conversion ran.
        EXPECT_EQ(a.count(), b.count());
        EXPECT_GT(a.count(), 0);
    }
    // A verb's own change does not go through the document's flag...
    CString answer;
    {
        // The call inside is the same as the one made later without a scope. The surrounding
        // ANSWER_SCOPE alone marks the change as a verb's own, and the converted layer stays in
        // use.
        ANSWER_SCOPE scope(answer);
        mark_quote_data_changed(true);
    }
    GRP_QT c(1);
    get_layer_polygons(c);
    EXPECT_EQ(g_layer_polygon_conversions, start + 1);
    // ...an edit made from a menu meanwhile does.
    mark_quote_data_changed(true);
    GRP_QT d(1);
    get_layer_polygons(d);
    EXPECT_EQ(g_layer_polygon_conversions, start + 2);
}

TEST_F(QuoteProtocolTest, ShowErrorsReadsMarkerLines) {
    // The first line is a title and is not read as a marker. The blank line is skipped, and "\r\n"
    // endings work as well as the plain "\n" used below.
    folder.write("errors.txt", "Spacing problems\r\n\r\n3, Position, 1.5, 2\r\n"
                               "4, ArrowHead, 0, 0, 1, 1\r\n");
    EXPECT_EQ(run("ShowErrors, False, nothing.txt").code, 0); // only closes: the file is not read
    EXPECT_EQ(run("ShowErrors, True, errors.txt").code, 0);
    ASSERT_EQ(g_marker_list.markers.size(), 2u);
    // Position markers have kind 1 and arrow heads kind 2, kept in the order of the file.
    EXPECT_EQ(g_marker_list.markers.front().kind, 1);
    EXPECT_EQ(g_marker_list.markers.front().layer, 3);
    EXPECT_EQ(g_marker_list.markers.back().kind, 2);
    const lRECT box = g_marker_list.markers.front().int_box();
    // File coordinates are in the display unit, inches here: 1.5 is multiplied by the database
    // units per inch and rounded.
    EXPECT_EQ(box.xmin, int32_t(std::lround(1.5 * db_units_per(0))));
    folder.write("bad.txt", "Title\n3, Pos, 1, 2\n");
    EXPECT_EQ(run("ShowErrors, True, bad.txt").code, 5);
    // After a bad line no markers remain, neither those of the earlier file nor a part of this
    // one.
    EXPECT_TRUE(g_marker_list.markers.empty());
    folder.write("title.txt", "Only a title\n");
    EXPECT_EQ(run("ShowErrors, True, title.txt").code, 0);
    EXPECT_TRUE(g_marker_list.markers.empty());
}

TEST_F(QuoteProtocolTest, ShowErrorsFitsTheMarkersIntoEightyPercentOfTheView) {
    // The client size is global view state, so it is kept here and put back at the end of the
    // test.
    const ClipSize client = g_clip_size;
    g_view_calibration.init(96, 96, 1080, 0, 0);
    set_client_size(801, 601);
    recalc_scale();
    folder.write("marks.txt", "Title\n1, ArrowHead, 0, 0, 1, 1\n1, Position, 3, 1.5\n");
    ASSERT_EQ(run("ShowErrors, True, marks.txt").code, 0);
    // The markers reach from 0, 0 to 3, 1.5, so their common box is 3 by 1.5 inches.
    const double w = 3 * db_units_per(0), h = 1.5 * db_units_per(0);
    // The axis that fills more of the view decides, hence the larger share. In this window of
    // about 4 to 3 it is the width: 3 / 0.8 shows 3.75 inches across, while the height fills only
    // about 0.53.
    const double shown = std::max(w / double(g_view_box.xmax - g_view_box.xmin),
                                  h / double(g_view_box.ymax - g_view_box.ymin));
    EXPECT_NEAR(shown, 0.8, 0.003);
    // The share alone would also be right for a view lying beside the markers, so their position
    // is checked too.
    EXPECT_TRUE(g_view_box.contains_rect(lRECT(0, 0, int32_t(w), int32_t(h))));
    set_client_size(client.w, client.h);
}

TEST_F(QuoteProtocolTest, StatusMessagesGoToOneWindow) {
    run("DisplayStatusMessage, True, Step 1");
    run("DisplayStatusMessage, True, Step 2");
    run("DisplayStatusMessage, True");
    // The verb adds "..." to a text, but passes an empty string without dots when none is given.
    EXPECT_EQ(messages, (std::vector<std::string>{"Step 1...", "Step 2...", ""}));
}

// A script of job, file and view verbs on a job made from the ekf2 board.
TEST_F(QuoteProtocolTest, ScriptOnTheEkf2Job) {
    ASSERT_NO_FATAL_FAILURE(make_ekf2_job());
    const int64_t elements = element_total();
    const std::string customer = folder.file("customer.bin");
    // Saved before the script starts and compared byte for byte at the end, so any step that wrote
    // to this file would show.
    ASSERT_TRUE(save_job_copy(customer.c_str()));
    const std::string saved_before = read_whole_file(customer);
    // Saves layer 2 alone; the script's first step loads it back as layer 7.
    ASSERT_TRUE(save_job_file(folder.file("layer.bin").c_str(), 14, 3 | 4,
                              LAYER_CHOOSER_BASE::range_of(2, 2), 1));
    folder.write("marks.txt", "ekf2 check\n1, Position, 1, 1\n2, Arrow, 0.5, 0.5, 1.5, 1.0\n");

    struct Step {
        const char* line;
        int code;
        const char* answer; // null: not compared
    };
    // The steps build on each other. Layer 7 is loaded before DeleteData removes it, and inches
    // are set again before the frame and cursor coordinates, which would mean millimetres
    // otherwise.
    const Step steps[] = {
        {"LoadBinFile, layer.bin, 4, 7, Inner, SIG", 0, ""},
        {"SetUnits, mm", 0, ""},
        {"GetUnits", 0, "mm\n"},
        {"SetUnits, inches", 0, ""},
        {"SetFrame, 0, 0, 2, 1.5", 0, ""},
        {"SetFrameFromData, 0.1", 0, ""},
        {"ZoomIn, True", 0, ""},
        {"ZoomIn, home", 0, ""},
        {"MoveCursor, True, 1, 0.5", 0, ""},
        {"GetCursorPosition", 0, nullptr},
        {"GetScreen", 0, nullptr},
        {"CreateBitmapFile, True, Black on White, 200, frame.bmp", 0, ""},
        {"ExportGeometryFile, geometry.txt, 1-3", 0, ""},
        {"SaveBinFile, work.bin, All, False, All", 0, ""},
        {"DeleteData, 7", 0, ""},
        {"ShowErrors, True, marks.txt", 0, ""},
        {"ShowNextError, 2, Position, 1.5, 1, Short at pad", 0, ""},
        {"DisplayStatusMessage, False, Checking", 0, ""},
        {"DeleteSelected", 0, ""},
        {"DFMCancel", -1, ""},
    };
    for (const Step& s : steps) {
        const COMMAND_REQUEST r = run(s.line);
        EXPECT_EQ(r.code, s.code) << s.line << "\n" << g_last_error_text.GetString();
        if (s.answer)
            EXPECT_EQ(std::string(r.answer.GetString()), s.answer) << s.line;
        if (std::string(s.line) == "GetCursorPosition")
            EXPECT_EQ(std::string(r.answer.GetString()), "1, 0.5\n");
        // GetScreen answers more than the cursor, so just its first line is compared.
        if (std::string(s.line) == "GetScreen")
            EXPECT_EQ(std::string(r.answer.GetString()).rfind("1, 0.5\n", 0), 0u)
                << r.answer.GetString();
        if (std::string(s.line).rfind("LoadBinFile", 0) == 0) {
            EXPECT_EQ(std::string(layer_desc(7).name.GetString()), "Inner");
            EXPECT_EQ(layer_desc(7).bnum, 4);
            EXPECT_GT(layer_kind_counts_both(7, false).total(), 0);
            // The loaded layer is added to the board rather than replacing it.
            EXPECT_GT(element_total(), elements);
        }
        if (std::string(s.line).rfind("DeleteData", 0) == 0) {
            EXPECT_EQ(layer_kind_counts_both(7, false).total(), 0);
        }
    }
    // With a layer the cursor snaps to the nearest element of the criterion; the user's
    // selection state comes back.
    const int layer_before = g_selection_state.layer;
    const uint8_t mode_before = g_selection_state.type_filter;
    // Sets the cursor to a known point again, so an answer other than "1, 0.5" can come only from
    // the snap.
    run("MoveCursor, True, 1, 0.5");
    const COMMAND_REQUEST snapped = run("GetCursorPosition, 1, Pads");
    EXPECT_EQ(snapped.code, 0);
    EXPECT_NE(std::string(snapped.answer.GetString()), "1, 0.5\n");
    EXPECT_EQ(quote->current_layer, 1);
    EXPECT_EQ(g_selection_state.layer, layer_before);
    EXPECT_EQ(g_selection_state.type_filter, mode_before);
    // A bitmap's headers take far less than 1000 bytes, so a file of this size holds pixels too.
    EXPECT_TRUE(std::filesystem::file_size(folder.file("frame.bmp")) > 1000);
    EXPECT_NE(read_whole_file(folder.file("geometry.txt")).find("Korvath geometry file"),
              std::string::npos);
    // Layer 7 came and went within the script, so the total is back at its starting value.
    EXPECT_EQ(element_total(), elements);
    // The customer's saved job is as it was.
    EXPECT_EQ(read_whole_file(customer), saved_before);
    // Emptied first, so that the count below comes from the saved job alone and not from what was
    // still loaded.
    clear_database(true, false);
    ASSERT_TRUE(open_job_file(customer.c_str(), false));
    EXPECT_EQ(element_total(), elements);
}

} // namespace
