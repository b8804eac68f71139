// The tool-setup text protocol: the code-0 list (257 lines, parameters in the order written),
// the list fed back as code 1 leaving the tool table byte for byte as it was (also after real
// drill files and with parameters in the other unit system), the spec's example line, and every
// failure answered as "Error: ..." without touching the table: a wrong unit word, tool numbers
// outside 1..255 (checked before any use), bad numbers, renumbering without arguments or room,
// unknown codes. The tool-setup folder is created before it is seeded.
#include "export/tool_setup_callback.h"

#include "database/DCODE_TABLE.h"
#include "database/TOOL_TABLE.h"
#include "foundation/units.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Splits on "\r\n" and keeps what follows the last separator, so the result has at least one
// element: empty text gives one empty line, and "a\r\n" gives "a" and "". A lone "\n" does not
// split.
std::vector<std::string> lines_of(const CString& text) {
    std::vector<std::string> out;
    std::string s = text.GetString();
    size_t start = 0;
    for (;;) {
        const size_t at = s.find("\r\n", start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        // Steps over both characters of the separator. When it ends the text, start equals the
        // size, where find() fails and substr() still legally gives an empty string.
        start = at + 2;
    }
}

// The whole tool table as bytes: diameters, types, uses and the parameter records.
std::string table_bytes() {
    std::string out;
    const TOOL_TABLE& t = g_tool_table;
    out.append(reinterpret_cast<const char*>(t.diameters), sizeof t.diameters);
    out.append(reinterpret_cast<const char*>(t.types), sizeof t.types);
    out.append(reinterpret_cast<const char*>(t.uses), sizeof t.uses);
    // Appended member by member, not as one block, so padding bytes inside a record cannot make
    // two equal tables differ.
    for (const TOOL_PARAMS& p : t.params) {
        // The reals are compared as bits: a value that comes back from its text one rounding step
        // away counts as a change.
        const double d[5] = {p.speed, p.feed, p.extra_rate, p.retract, p.depth};
        out.append(reinterpret_cast<const char*>(d), sizeof d);
        out.append(reinterpret_cast<const char*>(&p.hits), sizeof p.hits);
        out.append(reinterpret_cast<const char*>(&p.units), sizeof p.units);
    }
    return out;
}

class ToolSetupCallback : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        // The table is global, so tools left by an earlier test would show up in the list and in
        // the byte comparisons.
        g_tool_table.reset();
    }
    // The code-0 list as a code-1 argument: its lines without the last (the current tool),
    // joined by "\n".
    static std::string list_as_lines() {
        const std::vector<std::string> lines = lines_of(tool_setup_callback(0, ""));
        std::string arg;
        // Of 257 lines this takes 256: the unit word and tools 1 to 255. Each gets a "\n", the
        // last one too, so the argument also tries bare line feeds and a trailing line end.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            arg += lines[i] + "\n";
        return arg;
    }
};

TEST_F(ToolSetupCallback, ListHoldsUnitLineToolsAndCurrentToolInTheWrittenOrder) {
    set_display_unit(k_unit_mm);
    // The cast truncates to whole database units, and the list must still print the size as 0.8.
    g_tool_table.diameters[3] = static_cast<int32_t>(db_units_per(k_unit_mm) * 0.8);
    g_tool_table.types[3] = k_tool_via;
    TOOL_PARAMS& p = g_tool_table.params[3];
    // Units 2 goes with the "mm" display unit, so the parameters are expected in the list without
    // conversion.
    p.units = 2;
    // Six different values let each column name its field: the row's ending 2, 1, 4, 5, 6, 3 can
    // come from one order of fields alone.
    p.speed = 1;
    p.feed = 2;
    p.extra_rate = 3;
    p.retract = 4;
    p.depth = 5;
    p.hits = 6;
    const std::vector<std::string> lines = lines_of(tool_setup_callback(0, nullptr));
    // One unit line, 255 tools and the current tool.
    ASSERT_EQ(lines.size(), 257u);
    EXPECT_EQ(lines[0], "mm");
    // p8 feed, p0 speed, p24 retract, p32 depth, p40 hits, p16 extra rate.
    EXPECT_EQ(lines[3], "3\tVia\t0.8\t0\t0\t2\t1\t4\t5\t6\t3");
    // A tool without parameters: zeros and one hit.
    const std::string tail = "\t0\t0\t0\t0\t0\t0\t1\t0";
    // Without this check a short line would make the size difference below wrap around and
    // substr() throw.
    ASSERT_GT(lines[1].size(), tail.size());
    EXPECT_EQ(lines[1].substr(0, 4), "1\t?\t");
    EXPECT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail);
    EXPECT_EQ(lines[256], "0");
}

TEST_F(ToolSetupCallback, ListFedBackChangesNothing) {
    // The same database values must survive being written and read in each unit, where they give
    // different decimals.
    for (int unit : {k_unit_mil, k_unit_mm, k_unit_inch, k_unit_micron}) {
        set_display_unit(unit);
        g_tool_table.reset();
        // Tools 1, 8, 15 and so on to 253. The types run through 1, 2, 3, 4, 5, 0, and the odd
        // diameters (tool 8 gets 9879) are not round sizes, so too few printed digits would show
        // as a change.
        for (int t = 1; t <= 255; t += 7) {
            g_tool_table.diameters[t] = 1234 * t + 7;
            g_tool_table.types[t] = static_cast<uint8_t>(t % 6);
        }
        // Parameters kept in English units in a job shown in another system, and awkward reals.
        TOOL_PARAMS& p = g_tool_table.params[8];
        p.units = 1;
        p.speed = 12000.123456789;
        p.feed = 1.0 / 3.0;
        p.extra_rate = 2.5;
        p.retract = 100.0 / 7.0;
        p.depth = 0.0625;
        p.hits = 3;
        const std::string before = table_bytes();
        // The argument is built by a code-0 call made after the snapshot, so the comparison below
        // covers listing as well as reading. "OK " with nothing after it means that no tool
        // changed.
        EXPECT_EQ(tool_setup_callback(1, list_as_lines().c_str()), "OK ") << unit;
        EXPECT_TRUE(table_bytes() == before) << "unit " << unit;
    }
}

TEST_F(ToolSetupCallback, RealDrillFilesFedBackChangeNothing) {
    for (const char* f : {"gerbv/example/ekf2/drill0.exc", "gerbv/example/ekf2/drill1.exc",
                          "gerbv/example/hellboard/hellboard.plated-drill.cnc"}) {
        const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + f;
        ASSERT_TRUE(std::filesystem::exists(path)) << "missing test file " << path;
        ASSERT_TRUE(import_nc_file(path.c_str(), 1 + int(f[0] == 'g')));
    }
    // Taken after all the imports, so the round trip runs over the tools they left together.
    const std::string before = table_bytes();
    EXPECT_EQ(tool_setup_callback(1, list_as_lines().c_str()), "OK ");
    EXPECT_TRUE(table_bytes() == before);
}

TEST_F(ToolSetupCallback, ExampleLineMakesAViaWithoutParameters) {
    set_display_unit(k_unit_mm);
    // The nine-field form leaves out the two columns that follow the diameter in the list. Its
    // zeros with one hit are what the list prints for a tool without parameters, so units stays 0.
    EXPECT_EQ(tool_setup_callback(1, "mm\n3\tVia\t0.8\t0\t0\t0\t0\t1\t0"), "OK One tool changed");
    EXPECT_EQ(g_tool_table.types[3], k_tool_via);
    EXPECT_EQ(g_tool_table.diameters[3], int32_t(std::lround(db_units_per(k_unit_mm) * 0.8)));
    EXPECT_EQ(g_tool_table.params[3].units, 0);
    // Parameters are stored in the order the list writes them.
    EXPECT_EQ(tool_setup_callback(1, "mm\r\n4\tPlated\t1\t2\t1\t4\t5\t6\t3\r\n"),
              "OK One tool changed");
    const TOOL_PARAMS& p = g_tool_table.params[4];
    // The line itself has no unit field; the 2 comes from the "mm" on the first line.
    EXPECT_EQ(p.units, 2);
    EXPECT_EQ(p.feed, 2);
    EXPECT_EQ(p.speed, 1);
    EXPECT_EQ(p.retract, 4);
    EXPECT_EQ(p.depth, 5);
    EXPECT_EQ(p.hits, 6);
    EXPECT_EQ(p.extra_rate, 3);
}

struct BadCase {
    const char* name;
    int code;
    const char* argument;
    const char* reply;
};

// Deriving from the fixture gives each case a freshly reset table; the second base supplies the
// case.
class ToolSetupRefusals : public ToolSetupCallback,
                          public ::testing::WithParamInterface<BadCase> {};

TEST_P(ToolSetupRefusals, AnswerAnErrorAndKeepTheTable) {
    set_display_unit(k_unit_mil);
    // One filled slot, so that a refusal which had cleared or moved something would show in the
    // bytes.
    g_tool_table.diameters[5] = 4321;
    const std::string before = table_bytes();
    EXPECT_EQ(std::string(tool_setup_callback(GetParam().code, GetParam().argument).GetString()),
              GetParam().reply);
    EXPECT_TRUE(table_bytes() == before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolSetupRefusals,
    ::testing::Values(
        BadCase{"WrongUnits", 1, "furlongs\n3\tVia\t1", "Error: Wrong units: furlongs"},
        BadCase{"ToolZero", 1, "mils\n0\tVia\t1",
                "Error: Line 2: invalid tool number '0' (must be between 1 and 255)"},
        BadCase{"Tool256", 1, "mils\n256\tVia\t1",
                "Error: Line 2: invalid tool number '256' (must be between 1 and 255)"},
        BadCase{"HugeTool", 1, "mils\n99999999999999999999\tVia\t1",
                "Error: Line 2: invalid tool number '99999999999999999999' (must be between 1 "
                "and 255)"},
        BadCase{"BadDiameter", 1, "mils\n3\tVia\tabc", "Error: Line 2: bad diameter 'abc'"},
        BadCase{"HugeDiameter", 1, "mils\n3\tVia\t1e300",
                "Error: Line 2: diameter 1e300 out of range"},
        BadCase{"ShortLine", 1, "mils\n3\tVia", "Error: Line 2: tool, type and diameter expected"},
        BadCase{"FewParameters", 1, "mils\n3\tVia\t1\t2",
                "Error: Line 2: 4 fields, 3, 9 or 11 expected"},
        BadCase{"NoArguments", 6, "", "Error: Arguments expected"},
        BadCase{"StartZero", 6, "0|3", "Error: Arguments expected"},
        BadCase{"ToolOutOfRange", 6, "10|300",
                "Error: Line 2: invalid tool number '300' (must be between 1 and 255)"},
        BadCase{"NoRoom", 6, "255|5|6", "Error: Not enough empty tool codes after 255"},
        BadCase{"UnknownCode", 99, "", "Error: Unknown op code: 99"},
        BadCase{"NegativeCode", -1, nullptr, "Error: Unknown op code: -1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToolSetupCallback, EmptyChangeAndReportName) {
    EXPECT_EQ(tool_setup_callback(1, ""), "OK ");
    EXPECT_EQ(tool_setup_callback(1, nullptr), "OK ");
    EXPECT_EQ(tool_setup_callback(2, ""), "0");
}

// Nothing creates the data folder here, so the call has to make the whole path before it can copy
// the file.
TEST_F(ToolSetupCallback, FolderIsCreatedThenSeeded) {
    TestFolder folder;
    const std::string data = folder.file("data");
    const std::string program = folder.file("program");
    std::filesystem::create_directories(program + "/CAM");
    folder.write("program/CAM/tools.txt", "T1 0.8\n");
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv() may invalidate the string that getenv() returned. Later the
    // pointer is tested for null and not read.
    const std::string saved_value = saved ? saved : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const CString made = tool_setup_folder(program.c_str());
    // The environment is put back before the checks. An unset variable is unset again, since an
    // empty one is a different state.
    if (saved)
        setenv("XDG_DATA_HOME", saved_value.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(std::string(made.GetString()), data + "/Quillon/CAM/");
    EXPECT_EQ(read_whole_file(data + "/Quillon/CAM/tools.txt"), "T1 0.8\n");
}

} // namespace
