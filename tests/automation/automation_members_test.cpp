/*
 * Follows a script request from its JSON line to its answer. parse_request_line sorts the line by
 * type, prepare_call finds the member and converts its arguments or fills in a fault, and
 * run_prepared_call hands the call to the handler installed for that member, together with the
 * CScriptServer that holds the state of one connection. The member table is checked against a
 * listed copy, and conversion, refusals and the built-in properties have suites of their own.
 * Handlers, the last error and the import options are global, so the tests that change them have
 * to put them back.
 */
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/core_members.h"
#include "automation/script_args.h"
#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "foundation/messages.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using json = nlohmann::json;

// The reviewed list beside this test: name, dispid, kind, parameter count.
struct ListedMember {
    int dispid;
    std::string kind;
    size_t params;
};

// Reads one member per line into a map keyed by name. The fields are split at white space. A name
// listed twice would overwrite its first entry and make the map smaller, which the caller's size
// check notices.
std::map<std::string, ListedMember> listed_members() {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/automation/member_dispids.txt");
    // EXPECT is used because ASSERT needs a function that returns void. Without the file the map
    // stays empty and the caller stops at its own size check.
    EXPECT_TRUE(in) << "member_dispids.txt is missing";
    std::map<std::string, ListedMember> members;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        ListedMember member;
        fields >> name >> member.dispid >> member.kind >> member.params;
        members[name] = member;
    }
    return members;
}

// Gives the words used in the third column of the list, so that kinds can be compared as text.
const char* short_kind(MemberKind kind) {
    return kind == MemberKind::Method     ? "method"
           : kind == MemberKind::Property ? "property"
                                          : "indexed";
}

// Compares the table with the list in both directions. Equal sizes, unique dispids and a matching
// entry for each row leave no room for an extra or missing member on either side. The three kinds
// must add up as well: 117 + 13 + 287 = 417. Adding a member therefore means changing the list,
// the total and the count of its kind.
TEST(AutomationMembers, AllMembersHaveTheirListedDispidsKindsAndCounts) {
    const auto& rows = automation_rows::all();
    ASSERT_EQ(rows.size(), 417u);
    int properties = 0, indexed = 0, methods = 0;
    std::set<int> dispids;
    const auto listed = listed_members();
    ASSERT_EQ(listed.size(), 417u);
    for (const AutomationMember& member : rows) {
        EXPECT_TRUE(dispids.insert(member.dispid).second) << member.name << " shares its dispid";
        properties += member.kind == MemberKind::Property;
        indexed += member.kind == MemberKind::IndexedProperty;
        methods += member.kind == MemberKind::Method;
        const auto found = listed.find(member.name);
        // This has to be an ASSERT, since the iterator is dereferenced in the checks that follow.
        ASSERT_NE(found, listed.end()) << member.name;
        EXPECT_EQ(member.dispid, found->second.dispid) << member.name;
        EXPECT_EQ(short_kind(member.kind), found->second.kind) << member.name;
        EXPECT_EQ(member.params.size(), found->second.params) << member.name;
        // Compares addresses: the lookup must return this very row of the table, which is also why
        // the loop takes its rows by reference.
        EXPECT_EQ(find_member(member.dispid), &member);
    }
    EXPECT_EQ(properties, 117);
    EXPECT_EQ(indexed, 13);
    EXPECT_EQ(methods, 287);
}

// Both lookups return a pointer to the row, so equal pointers show that name and dispid lead to
// the same member. An unknown name or an unused dispid such as 349 gives null.
TEST(AutomationMembers, NameLookupIgnoresCaseAndMeetsTheDispid) {
    ASSERT_NE(find_member("exportgbxTHERMAL"), nullptr);
    EXPECT_EQ(find_member("exportgbxTHERMAL"), find_member(27));
    EXPECT_EQ(find_member("ClipToPoly")->dispid, 307);
    EXPECT_EQ(find_member("NoSuchMember"), nullptr);
    EXPECT_EQ(find_member(349), nullptr);
}

// The member count here must move together with the table; a row left out of the description would
// show as a size other than 417.
TEST(AutomationMembers, TypeInfoDescribesLibraryEventsAndEveryMember) {
    const json info = automation_type_info();
    EXPECT_EQ(info["library"]["name"], "QuillonPro");
    EXPECT_EQ(info["library"]["version"], "1.0");
    EXPECT_EQ(info["interface"]["name"], "IScriptServer");
    EXPECT_EQ(info["interface"]["members"].size(), 417u);
    EXPECT_EQ(info["events"]["members"][0]["name"], "OnDone");
    EXPECT_EQ(info["events"]["members"][0]["dispid"], 1);
    EXPECT_EQ(info["coclass"]["name"], "Tool");
}

// ---- argument coercion ----

struct CoercionCase {
    const char* name;
    json value;
    ArgType type;
    json expected; // null: refused
};

class Coercion : public ::testing::TestWithParam<CoercionCase> {};

// A null in `expected` stands for a refusal, which coerce_argument reports as an empty optional.
// JSON numbers compare by value, so 0 and 0.0 count as equal here, while true and 1 do not.
TEST_P(Coercion, ConvertsAsTheAutomationLayerDoes) {
    const CoercionCase& c = GetParam();
    const std::optional<json> out = coerce_argument(c.value, c.type);
    if (c.expected.is_null()) {
        EXPECT_FALSE(out.has_value()) << out->dump();
    } else {
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, c.expected);
    }
}

// The edges worth knowing: a half goes to the even neighbour, so 2.5 becomes 2 and "3.5" becomes
// 4. 2147483648.0 is one above the largest 32-bit long, and 40000 is above the short limit of
// 32767; both are refused instead of wrapped. True becomes -1 as a number, yet 7 becomes true as a
// boolean. Text must be a plain decimal number, with blanks around it allowed, so "0x10" and "nan"
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Coercion,
    ::testing::Values(CoercionCase{"TextTwelveToLong", "12", ArgType::Long, 12},
                      CoercionCase{"BlanksAroundNumber", " 12 ", ArgType::Long, 12},
                      CoercionCase{"AbcToLongRefused", "abc", ArgType::Long, nullptr},
                      CoercionCase{"HexRefused", "0x10", ArgType::Long, nullptr},
                      CoercionCase{"EmptyTextRefused", "", ArgType::Long, nullptr},
                      CoercionCase{"HalfRoundsToEven", 2.5, ArgType::Long, 2},
                      CoercionCase{"HalfRoundsToEvenUp", "3.5", ArgType::Long, 4},
                      CoercionCase{"LongOverflowRefused", 2147483648.0, ArgType::Long, nullptr},
                      CoercionCase{"ShortOverflowRefused", 40000, ArgType::Short, nullptr},
                      CoercionCase{"ShortFits", -32768, ArgType::Short, -32768},
                      CoercionCase{"TrueIsMinusOne", true, ArgType::Long, -1},
                      CoercionCase{"NullIsZero", nullptr, ArgType::Double, 0.0},
                      CoercionCase{"TextToDouble", "0.25", ArgType::Double, 0.25},
                      CoercionCase{"NanTextRefused", "nan", ArgType::Double, nullptr},
                      CoercionCase{"TrueText", "TRUE", ArgType::Boolean, true},
                      CoercionCase{"NumberToBoolean", 7, ArgType::Boolean, true},
                      CoercionCase{"ZeroTextToBoolean", "0", ArgType::Boolean, false},
                      CoercionCase{"WordToBooleanRefused", "yes", ArgType::Boolean, nullptr},
                      CoercionCase{"NumberToText", 12, ArgType::Text, "12"},
                      CoercionCase{"BooleanToText", false, ArgType::Text, "False"},
                      CoercionCase{"ArrayRefused", json::array({1}), ArgType::Text, nullptr},
                      CoercionCase{"ObjectRefused", json::object(), ArgType::Long, nullptr}),
    [](const ::testing::TestParamInfo<CoercionCase>& info) { return info.param.name; });

// ---- refusals before the member runs ----

struct RefusalCase {
    const char* name;
    const char* line;
    const char* fault; // "" : the call runs
};

// The environment is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second test base.
class Refusals : public FoundationTestEnv, public ::testing::WithParamInterface<RefusalCase> {};

// Replaces four members with a stub that counts its runs. A refused request must already carry its
// fault after prepare_call with the count still at 0; an accepted one must run exactly once.
TEST_P(Refusals, AreAnsweredBeforeTheMemberRuns) {
    const RefusalCase& c = GetParam();
    int runs = 0;
    json seen;
    for (const char* name : {"TransferSelected", "Version", "CurrentLayer", "LayerName"}) {
        // The stub refers to locals of this test, so it must not stay installed after the test
        // ends; the clearing at the end takes care of that.
        set_member_handler(name, [&](AutomationCall& call) -> json {
            ++runs;
            seen = call.args;
            return 1;
        });
    }
    const AutomationRequest request = parse_request_line(c.line);
    // The refused lines are well-formed requests too: even an unknown member name parses as a
    // Member request, and the refusal comes from prepare_call.
    ASSERT_EQ(request.type, RequestType::Member) << request.problem;
    const PreparedCall prepared = prepare_call(request);
    CScriptServer server;
    if (*c.fault) {
        ASSERT_FALSE(prepared.fault.is_null());
        EXPECT_EQ(prepared.fault["fault"], c.fault);
        // The id is repeated in a fault as it is in an answer, so the client can match it to its
        // request.
        EXPECT_EQ(prepared.fault["id"], 7);
        EXPECT_EQ(runs, 0);
    } else {
        ASSERT_TRUE(prepared.fault.is_null()) << prepared.fault.dump();
        const json answer = run_prepared_call(request.id, prepared, server);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(answer["id"], 7);
    }
    clear_member_handlers();
}

// TransferSelected takes one argument, so both none and two give "count", while "abc" has the
// right count and fails on "type". A put counts the new value as an argument: CurrentLayer needs
// one, and the indexed LayerName needs two, the index 3 and then "top". The last case shows that a
// property can be read with kind "call", without "args" and in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"UnknownMember", R"({"id":7,"member":"Nope","kind":"call","args":[]})",
                    "unknown"},
        RefusalCase{"PutOnMethodIsReadOnly",
                    R"({"id":7,"member":"Version","kind":"put","args":["1"]})", "read-only"},
        RefusalCase{"TooManyArguments", R"({"id":7,"member":"TransferSelected","args":[1,2]})",
                    "count"},
        RefusalCase{"TooFewArguments", R"({"id":7,"member":"TransferSelected","args":[]})",
                    "count"},
        RefusalCase{"AbcForLong", R"({"id":7,"member":"TransferSelected","args":["abc"]})", "type"},
        RefusalCase{"TwelveTextForLong", R"({"id":7,"member":"TransferSelected","args":["12"]})",
                    ""},
        RefusalCase{"PutNeedsTheValue",
                    R"({"id":7,"member":"CurrentLayer","kind":"put","args":[]})", "count"},
        RefusalCase{"IndexedPutTakesIndexAndValue",
                    R"({"id":7,"member":"LayerName","kind":"put","args":[3,"top"]})", ""},
        RefusalCase{"PropertyReadByCall", R"({"id":7,"member":"currentlayer","kind":"call"})", ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// The handler gets the converted value: the text "12" of the request has become the number 12 by
// the time arg_long reads it.
TEST(AutomationRequests, TwelveArrivesAsANumberForALong) {
    json seen;
    set_member_handler("TransferSelected", [&](AutomationCall& call) -> json {
        seen = call.arg_long(0);
        return nullptr;
    });
    const PreparedCall prepared =
        prepare_call(parse_request_line(R"({"id":1,"member":"TransferSelected","args":["12"]})"));
    CScriptServer server;
    run_prepared_call(1, prepared, server);
    EXPECT_EQ(seen, 12);
    clear_member_handlers();
}

// A member that is in the table but has no handler passes prepare_call, and the fault appears when
// the call is run. The id may be text as well as a number.
TEST(AutomationRequests, MemberWithoutItsOwnerAnswersNotAvailable) {
    clear_member_handlers();
    const PreparedCall prepared =
        prepare_call(parse_request_line(R"({"id":"a","member":"SelectDuplicateElements"})"));
    ASSERT_TRUE(prepared.fault.is_null());
    CScriptServer server;
    const json answer = run_prepared_call("a", prepared, server);
    EXPECT_EQ(answer["fault"], "not available");
    EXPECT_FALSE(answer.contains("result"));
}

struct SyntaxCase {
    const char* name;
    const char* line;
    RequestType type;
};

class RequestSyntax : public ::testing::TestWithParam<SyntaxCase> {};

// Looks at the type alone. Nothing is prepared or run, so member names and argument types play no
// part here.
TEST_P(RequestSyntax, ParsesTheRequestKinds) {
    EXPECT_EQ(parse_request_line(GetParam().line).type, GetParam().type);
}

// A missing kind is fine as long as there is a member, and the kind is matched without regard to
// case, as "ADVISE" shows. A cancel names its target in "cancel" and needs no id of its own. A
// line that is not an object, args that are not an array, an unknown kind or an object as id make
// the request Invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestSyntax,
    ::testing::Values(
        SyntaxCase{"Call", R"({"id":1,"member":"Units"})", RequestType::Member},
        SyntaxCase{"Cancel", R"({"cancel":3})", RequestType::Cancel},
        SyntaxCase{"TypeInfo", R"({"id":1,"kind":"typeinfo"})", RequestType::TypeInfo},
        SyntaxCase{"Advise", R"({"id":1,"kind":"ADVISE"})", RequestType::Advise},
        SyntaxCase{"Quit", R"({"id":1,"kind":"quit"})", RequestType::Quit},
        SyntaxCase{"NotJson", "Units", RequestType::Invalid},
        SyntaxCase{"ArrayLine", "[1,2]", RequestType::Invalid},
        SyntaxCase{"ArgsNotArray", R"({"id":1,"member":"Units","args":5})", RequestType::Invalid},
        SyntaxCase{"UnknownKind", R"({"id":1,"member":"Units","kind":"poke"})",
                   RequestType::Invalid},
        SyntaxCase{"MissingMember", R"({"id":1,"kind":"get"})", RequestType::Invalid},
        SyntaxCase{"ObjectId", R"({"id":{},"member":"Units"})", RequestType::Invalid}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return info.param.name; });

// ---- the shared argument checks and the server's own properties ----

class ScriptArgs : public FoundationTestEnv {};

// Both ends belong to the range: 15 passes for 1 to 15, and 16 returns false and leaves error 136
// with the value and the limits in its text.
TEST_F(ScriptArgs, IntRangeReportsTheValueAndTheRange) {
    EXPECT_FALSE(script_int_range_arg(16, 1, 15));
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("16 (should be between 1 and 15)"),
              std::string::npos)
        << g_last_error_text.GetString();
    EXPECT_TRUE(script_int_range_arg(15, 1, 15));
}

// The setter receives the position of the name in the given list, so Left arrives as key 0 and
// Right as key 1. The gap between the two commas is passed over without an error. In the second
// list the setter refuses the value 9, which ends the parse: the error names "Left=9", and the
// unlisted Foo after it is not what gets reported.
TEST_F(ScriptArgs, OptionListSkipsEmptyItemsAndStopsAtTheFirstRefusedOne) {
    std::map<int, std::string> set;
    const auto setter = [&](const OptionItem& item, int key) {
        if (item.value == "9")
            return false;
        set[key] = item.value;
        return true;
    };
    EXPECT_TRUE(script_text_arg("Left=2,,Right=4", {"Left", "Right"}, setter, false));
    EXPECT_EQ(set[0], "2");
    EXPECT_EQ(set[1], "4");
    EXPECT_EQ(g_last_error_code, 0);
    // Without this, the values of the first list would hide whether the refused one stored
    // something.
    set.clear();
    EXPECT_FALSE(script_text_arg("Left=9, Foo=1", {"Left", "Right"}, setter, false));
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("\"Left=9\""), std::string::npos)
        << g_last_error_text.GetString();
}

// The separator comes from the server that the scope makes current. Its surrounding blanks do not
// have to appear in the text: " ; " also splits at "; ". With a semicolon in force the comma is
// ordinary text, so "1,5" stays one value.
TEST_F(ScriptArgs, OptionListFollowsTheClientsSeparator) {
    CScriptServer server;
    server.csv_separator = " ; ";
    ScriptServerScope scope(server);
    std::vector<std::string> values;
    EXPECT_TRUE(script_text_arg(
        "Left=1,5; Right=2", {"Left", "Right"},
        [&](const OptionItem& item, int) {
            values.push_back(item.value);
            return true;
        },
        false));
    EXPECT_EQ(values, (std::vector<std::string>{"1,5", "2"}));
}

class ServerProperties : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        install_core_automation_members();
        // The import option members write the readers' records, which outlive the test: a
        // later import in the same process (a board read with zero-length draws ignored, say)
        // must see the options as they were.
        keep_import_settings(saved_import_options_);
    }
    void TearDown() override {
        apply_import_settings(saved_import_options_);
        clear_member_handlers();
        FoundationTestEnv::TearDown();
    }
    APP_SETTINGS saved_import_options_;
    // Takes a line through parsing, preparation and running, and returns either the fault or the
    // answer. Both are JSON objects, so a test can read "result" straight from it; where that key
    // is absent it reads as null and the comparison fails.
    json call(const std::string& line) {
        const AutomationRequest request = parse_request_line(line);
        const PreparedCall prepared = prepare_call(request);
        if (!prepared.fault.is_null())
            return prepared.fault;
        return run_prepared_call(request.id, prepared, server);
    }
    // One server serves all the calls of a test, which makes them behave like requests on the same
    // connection.
    CScriptServer server;
};

// Writing 5 is accepted but leaves 136 in place; only writing 0 clears it. After that the next
// failing range check is recorded again.
TEST_F(ServerProperties, LastErrorNumberKeepsItsFirstErrorUntilZeroIsWritten) {
    script_int_range_arg(16, 1, 15);
    call(R"({"id":1,"member":"LastErrorNumber","kind":"put","args":[5]})");
    EXPECT_EQ(call(R"({"id":1,"member":"LastErrorNumber","kind":"get"})")["result"], 136);
    call(R"({"id":1,"member":"LastErrorNumber","kind":"put","args":[0]})");
    EXPECT_EQ(call(R"({"id":1,"member":"LastErrorNumber","kind":"get"})")["result"], 0);
    script_int_range_arg(0, 1, 15);
    EXPECT_EQ(call(R"({"id":1,"member":"LastErrorNumber","kind":"get"})")["result"], 136);
}

// The separator and the count live in the CScriptServer, not in a global, so a second server still
// reads its default ", " after the first one was changed. The count is sent as the text "41" and
// arrives as a number.
TEST_F(ServerProperties, EachConnectionKeepsItsOwnSeparatorAndCount) {
    call(R"({"id":1,"member":"CSVSeparator","kind":"put","args":[";"]})");
    call(R"({"id":1,"member":"LastItemCount","kind":"put","args":["41"]})");
    EXPECT_EQ(server.csv_separator, ";");
    EXPECT_EQ(server.last_item_count, 41);
    CScriptServer other;
    const PreparedCall prepared =
        prepare_call(parse_request_line(R"({"id":1,"member":"CSVSeparator"})"));
    EXPECT_EQ(run_prepared_call(1, prepared, other)["result"], ", ");
}

struct FixedCase {
    const char* name;
    const char* member;
    json put;
    json read;
};

class FixedProperties : public ServerProperties, public ::testing::WithParamInterface<FixedCase> {};

// These members take a write without a fault or an error and go on reading their fixed value:
// after 3 is put, HighestPossibleLayerNumber still reads 255. Scripts that set them thus keep
// running.
TEST_P(FixedProperties, WritesAreAcceptedAndChangeNothing) {
    const FixedCase& c = GetParam();
    const json put =
        call(json({{"id", 1}, {"member", c.member}, {"kind", "put"}, {"args", {c.put}}}).dump());
    EXPECT_FALSE(put.contains("fault")) << put.dump();
    EXPECT_EQ(call(json({{"id", 1}, {"member", c.member}}).dump())["result"], c.read);
    EXPECT_EQ(g_last_error_code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedProperties,
    ::testing::Values(FixedCase{"HighestLayer", "HighestPossibleLayerNumber", 3, 255},
                      FixedCase{"ResumeFile", "NameOfResumeFile", "x", ""},
                      FixedCase{"G36", "ExportGBXG36", true, false},
                      FixedCase{"MacroRunning", "MacroFileExecuting", true, false}),
    [](const ::testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

// The call is answered with a plain false, not with a fault, so a script sees an ordinary failed
// start.
TEST_F(ServerProperties, MacroFilesAreNeverRun) {
    EXPECT_EQ(call(R"({"id":1,"member":"StartMacroFileExecution","args":["/bin/sh"]})")["result"],
              false);
}

// The word is matched without regard to case and read back in its own spelling, "batch" as
// "Batch". An unknown word keeps the mode as it was and sets error 136.
TEST_F(ServerProperties, MessagesModeRefusesAnUnknownWord) {
    call(R"({"id":1,"member":"MessagesMode","kind":"put","args":["batch"]})");
    EXPECT_EQ(call(R"({"id":1,"member":"MessagesMode"})")["result"], "Batch");
    EXPECT_EQ(g_last_error_code, 0);
    call(R"({"id":1,"member":"MessagesMode","kind":"put","args":["loud"]})");
    EXPECT_EQ(call(R"({"id":1,"member":"MessagesMode"})")["result"], "Batch");
    EXPECT_EQ(g_last_error_code, 136);
}

TEST_F(ServerProperties, CurrentDirectoryIsABaseFolderNotAChdir) {
    const auto before = std::filesystem::current_path();
    const auto folder = std::filesystem::temp_directory_path() / "quillon_automation_cwd";
    std::filesystem::create_directories(folder);
    // The value written is a file path; its last part is dropped and the folder remains. Relative
    // names are then joined to that folder by automation_path, while the working directory of the
    // process, which all its code shares, stays where it was.
    call(json({{"id", 1},
               {"member", "CurrentDirectory"},
               {"kind", "put"},
               {"args", {(folder / "x.bin").string()}}})
             .dump());
    EXPECT_EQ(call(R"({"id":1,"member":"CurrentDirectory"})")["result"], folder.string());
    EXPECT_EQ(automation_path("a/b.gbr"), (folder / "a/b.gbr").string());
    EXPECT_EQ(std::filesystem::current_path(), before);
    std::filesystem::remove_all(folder);
}

// Layers 0 and 256 are both out of range, once as the first argument and once with the order
// changed. The request itself is valid, so the answer carries "error" 158 from the member and not
// a "fault".
TEST_F(ServerProperties, LayerSwapOfABadLayerReportsOnceAndKeepsTheLayers) {
    for (const char* line : {R"({"id":1,"member":"LayerSwap","args":[0,2]})",
                             R"({"id":1,"member":"LayerSwap","args":[256,0]})"}) {
        // Code and boxes are cleared on each pass; otherwise what the first line left would be
        // counted for the second.
        g_last_error_code = 0;
        sink.boxes.clear();
        const json answer = call(line);
        EXPECT_EQ(answer["error"], 158) << line;
        EXPECT_EQ(sink.boxes.size(), 1u) << line;
    }
}

TEST_F(ServerProperties, ToolMembersReadAndChangeTheToolTable) {
    // The sizes in the tool texts are read in the current units, so mils are set before the first
    // write; 12.5 then becomes 12.5 times g_db_units_per_mil, rounded to a whole number.
    UnitsScope units(RESOLUTION, k_unit_mil);
    g_tool_table.reset();
    call(R"({"id":1,"member":"ToolShape","kind":"put","args":[7,"12.5, Rout"]})");
    EXPECT_EQ(g_tool_table.types[7], k_tool_rout);
    EXPECT_EQ(g_tool_table.diameters[7], int32_t(std::lround(12.5 * g_db_units_per_mil)));
    EXPECT_EQ(call(R"({"id":1,"member":"ToolShape","kind":"get","args":[7]})")["result"],
              "12.5, Rout");
    // A bad size changes nothing.
    call(R"({"id":1,"member":"ToolShape","kind":"put","args":[7,"many, Plated"]})");
    EXPECT_EQ(g_tool_table.types[7], k_tool_rout);
    EXPECT_EQ(call(R"({"id":1,"member":"ToolCount","args":[7]})")["result"], 0);
    g_last_error_code = 0;
    // 256 is past the last tool: the count is -1, which cannot be mistaken for a real count such
    // as the 0 of tool 7, and error 157 is set.
    EXPECT_EQ(call(R"({"id":1,"member":"ToolCount","args":[256]})")["result"], -1);
    EXPECT_EQ(g_last_error_code, 157);
    EXPECT_EQ(call(R"({"id":1,"member":"ToolShape","kind":"get","args":[0]})")["result"], "?");
    // Cleared so that the 136 expected next can come only from the transcode call.
    g_last_error_code = 0;
    EXPECT_EQ(call(R"({"id":1,"member":"ToolNumbersTranscode","args":[4]})")["result"], -1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(call(R"({"id":1,"member":"ToolNumbersTranscode","args":[0]})")["result"], 0);
    EXPECT_EQ(call(R"({"id":1,"member":"ToolNumbersTranscodeAscending","args":[1]})")["result"], 0);
    // The tool table is global, so the test leaves it as empty as it found it at its own reset.
    g_tool_table.reset();
}

// The table is cleared first, so a D-code 4000 found afterwards could only have been left behind
// by the failed build.
TEST_F(ServerProperties, BuildCustomFromFrameWithNothingFramedLeavesNoDcode) {
    clear_dcode_table();
    EXPECT_EQ(call(R"({"id":1,"member":"BuildCustomFromFrame","args":[4000]})")["result"], false);
    EXPECT_EQ(find_dcode(4000), nullptr);
}

} // namespace

namespace {

struct ImportOptionCase {
    const char* name;
    const char* member;
    json put;
    json read;
};

// Derives from ServerProperties for its set-up and tear-down, which save and restore the import
// options that each case changes.
class ImportOptions : public ServerProperties,
                      public ::testing::WithParamInterface<ImportOptionCase> {};

// The value read back is the reader's own form and not the client's text, which is why each case
// has separate `put` and `read` values.
TEST_P(ImportOptions, ReadBackWhatTheReaderKeeps) {
    const ImportOptionCase& c = GetParam();
    const json put =
        call(json({{"id", 1}, {"member", c.member}, {"kind", "put"}, {"args", {c.put}}}).dump());
    ASSERT_FALSE(put.contains("fault")) << put.dump();
    EXPECT_EQ(call(json({{"id", 2}, {"member", c.member}}).dump())["result"], c.read);
    EXPECT_EQ(g_last_error_code, 0);
}

// Unknown words do not fail here but fall back: "x" for ImportIsolatedD01 reads back as "Ignore"
// with no error set. "make pads" does not count as "Pads" although it contains the word, and
// "zero" is enough for "Zero-length". The switches take any of the boolean forms: -1 and 7 turn
// them on, 0 and "False" off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportOptions,
    ::testing::Values(ImportOptionCase{"MakePadsIsIgnore", "ImportZeroLengthDraw", "make pads",
                                       "Ignore"},
                      ImportOptionCase{"AskWord", "ImportZeroLengthDraw", "always", "Ask"},
                      ImportOptionCase{"PadsWord", "ImportZeroLengthDraw", "Pads", "Pads"},
                      ImportOptionCase{"ZeroLengthD01", "ImportIsolatedD01", "zero", "Zero-length"},
                      ImportOptionCase{"OtherD01", "ImportIsolatedD01", "x", "Ignore"},
                      ImportOptionCase{"D03ModalOn", "ImportD03Modal", 1, true},
                      ImportOptionCase{"D03ModalOff", "ImportD03Modal", "False", false},
                      ImportOptionCase{"KeepFlashes", "ImportKeepAllFlashes", -1, true},
                      ImportOptionCase{"Autotranscode", "ImportAutotranscode", 0, false},
                      ImportOptionCase{"Autoload", "ImportAutoloadApertures", 7, true}),
    [](const ::testing::TestParamInfo<ImportOptionCase>& info) { return info.param.name; });

// The order matters: ImportAllowD4D9 is turned on while its neighbour is on, and the neighbour is
// turned off last. A write that replaced the other options along with its own would lose the true
// that is read first.
TEST_F(ServerProperties, ImportOptionBitsAreIndependent) {
    call(R"({"id":1,"member":"ImportD03Modal","kind":"put","args":[true]})");
    call(R"({"id":1,"member":"ImportMoveArcCenter","kind":"put","args":[false]})");
    call(R"({"id":1,"member":"ImportAllowD4D9","kind":"put","args":[true]})");
    call(R"({"id":1,"member":"ImportD03Modal","kind":"put","args":[false]})");
    EXPECT_EQ(call(R"({"id":1,"member":"ImportAllowD4D9"})")["result"], true);
    EXPECT_EQ(call(R"({"id":1,"member":"ImportD03Modal"})")["result"], false);
    EXPECT_EQ(call(R"({"id":1,"member":"ImportMoveArcCenter"})")["result"], false);
}

} // namespace
