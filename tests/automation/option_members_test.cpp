/*
 * Sends reads and writes of option members as JSON text that is parsed, prepared and run, then
 * checks what a second request reads back. A table holds the cases that need a single write; the
 * separate tests cover sequences in which an earlier value or flag must survive a later write. The
 * settings, the import options and the last error code are global, so the fixture saves the first
 * two, zeroes the third before each test and puts the saved copies back afterwards. A refused
 * value shows in the error code and in what reads back, not as a fault in the answer.
 */
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/core_members.h"
#include "automation/option_members.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_settings.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

class OptionMembers : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        install_core_automation_members();
        g_last_error_code = 0;
        // Both copies are taken before the test body sends its first write, so they hold what the
        // process had before the test.
        saved_settings_ = g_app_settings;
        saved_import_ = g_import_options;
    }
    void TearDown() override {
        // The members write the settings and the import options of the process: later tests
        // read Gerber and job files with the defaults.
        g_app_settings = saved_settings_;
        apply_import_settings(g_app_settings);
        // Assigned after apply_import_settings, so the import options end exactly as saved,
        // whatever that call derives from the settings.
        g_import_options = saved_import_;
        clear_member_handlers();
        FoundationTestEnv::TearDown();
    }
    // The request is dumped to text and parsed again, so a test value goes through the same JSON
    // reading as a line from a client. A fault found while preparing is returned in place of an
    // answer, and the member is then not run.
    json call(const json& request) {
        const AutomationRequest parsed = parse_request_line(request.dump());
        const PreparedCall prepared = prepare_call(parsed);
        if (!prepared.fault.is_null())
            return prepared.fault;
        return run_prepared_call(parsed.id, prepared, server);
    }
    // Returns the whole answer, so that a caller can look for a fault; the value travels as the
    // only element of the argument list.
    json put(const char* member, const json& value) {
        return call({{"id", 1}, {"member", member}, {"kind", "put"}, {"args", {value}}});
    }
    // Without a kind the request is a read. Only the result is kept, so an answer that has none
    // reads as null.
    json get(const char* member) { return call({{"id", 2}, {"member", member}})["result"]; }
    CScriptServer server;
    // The resolution matters to the number formats: at 100 here "Right=7" is refused, while
    // SevenDecimalsPassAtTheFineResolutionOnly stores it at 1000.
    UnitsScope units{100, k_unit_inch};
    APP_SETTINGS saved_settings_;
    IMPORT_OPTIONS saved_import_;
};

// One write and what reads back (null: what read before the write), with the error it leaves
// (0: none).
struct OptionCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    const char* member;
    json value;
    json read;
    int error;
};

class OptionRoundTrips : public OptionMembers, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionRoundTrips, ReadBackWhatWasStored) {
    const OptionCase& c = GetParam();
    // Read before the write, because a case with a null read expects this same value afterwards.
    const json before = get(c.member);
    const json answer = put(c.member, c.value);
    ASSERT_FALSE(answer.contains("fault")) << answer.dump();
    EXPECT_EQ(get(c.member), c.read.is_null() ? before : c.read);
    // Checked after the second read, so a read must leave the error of the write in place.
    EXPECT_EQ(g_last_error_code, c.error);
}

// Texts read back in the member's own order and spelling: "Time stamp=Yes" written first comes
// back as "Time stamp=True" in fourth place. Items that a write leaves out keep their stored
// state, as "English" does in ExportFormatItems. Unknown words are not treated alike: "Foo" in the
// rotation text is passed over without an error, while "Sideways" in a format text gives 136.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionRoundTrips,
    ::testing::Values(
        OptionCase{"SameFromS", "ToolsDestinationLayer", "s", "Same", 0},
        OptionCase{"LayerTwelve", "ToolsDestinationLayer", "12", "12", 0},
        OptionCase{"NoNumberIsSame", "ToolsDestinationLayer", "x", "Same", 0},
        OptionCase{"EmptyIsSame", "ToolsDestinationLayer", "", "Same", 0},
        OptionCase{"RasterInRange", "RasterResolution", 0.5, 0.5, 0},
        OptionCase{"FlashMode3", "GerberOutputFlash", 3, 3, 0},
        OptionCase{"EobExactlyOne", "ImportEOBCR", true, true, 0},
        OptionCase{"RotationWords", "ImportAMRotation", "CW, Aperture", "CW, Aperture", 0},
        OptionCase{"RotationUnknownIgnored", "ImportAMRotation", "Automatic, Foo", nullptr, 0},
        OptionCase{"DrillOptions", "ExportDrillOptions",
                   "Time stamp=Yes, Both X&Y=False, Tool parameters=T, S&R codes=no, "
                   "INCH/METRIC line=true",
                   "Tool parameters=True, Both X&Y=False, S&R codes=False, Time stamp=True, "
                   "INCH/METRIC line=True",
                   0},
        OptionCase{"HpglAllItems", "ImportHPGLOptions",
                   "DCode=500, Zero-length Draws=Make pads, Auto-Select text D Code=Y, Ignore IP "
                   "commands=F, Isotropic scaling=True, Ignore Polygon Fills=no",
                   "DCode=500, Auto-Select text D Code=True, Ignore IP commands=False, Isotropic "
                   "scaling=True, Ignore Polygon Fills=False, Zero-length Draws=Make pads",
                   0},
        OptionCase{"HpglDcodeOutOfRange", "ImportHPGLOptions", "DCode=99900", nullptr, 136},
        OptionCase{"HpglIgnoreAsKeyRefused", "ImportHPGLOptions", "Ignore", nullptr, 136},
        OptionCase{"HpglBooleanWithoutValue", "ImportHPGLOptions", "Isotropic scaling", nullptr,
                   136},
        OptionCase{"ImportFormatItems", "GerberImportFormat",
                   "Left=3, Right=5, Metric, Leading, Absolute, Quadrant, ASCII",
                   "Left=3, Right=5, Absolute, Metric, ASCII, Leading, Quadrant", 0},
        OptionCase{"ExportFormatItems", "GerberExportFormat",
                   "incremental, 360-degree, trailing, EIA, Left=2, Right=6, All, Decimal",
                   "Left=2, Right=6, Incremental, English, EIA, Trailing, 360-Degree", 0},
        OptionCase{"RightSevenRefused", "GerberExportFormat", "Right=7", nullptr, 136},
        OptionCase{"RightEightRefused", "GerberImportFormat", "Right=8", nullptr, 136},
        OptionCase{"LeftWithoutNumber", "GerberImportFormat", "Left", nullptr, 136},
        OptionCase{"UnknownFormatKey", "GerberExportFormat", "Sideways", nullptr, 136}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// Storing 2.0 first gives the refusal a known value to keep. The code is 115 here, unlike the 136
// of the other refusals in these tests.
TEST_F(OptionMembers, RasterResolutionOutOfRangeIsError115AndKeepsTheValue) {
    put("RasterResolution", 2.0);
    put("RasterResolution", 25.0);
    EXPECT_EQ(g_last_error_code, 115);
    EXPECT_EQ(get("RasterResolution"), 2.0);
}

// Tries the nearest value outside each end of the range, -1 and 4, after storing 2.
TEST_F(OptionMembers, FlashModeOutsideZeroToThreeIsIgnored) {
    put("GerberOutputFlash", 2);
    put("GerberOutputFlash", -1);
    put("GerberOutputFlash", 4);
    EXPECT_EQ(get("GerberOutputFlash"), 2);
}

TEST_F(OptionMembers, KnockoutZeroClearsTheBitAndAValueSetsIt) {
    put("ExportGBXKnockout", 0.01);
    EXPECT_NEAR(get("ExportGBXKnockout").get<double>(), 0.01, 1e-9);
    put("ExportGBXKnockout", 0);
    EXPECT_EQ(get("ExportGBXKnockout"), 0.0);
    // A read of 0.0 alone would not show whether the flag or just the length was cleared, so the
    // bit is tested in the settings themselves.
    EXPECT_EQ(g_app_settings.get(settings_field::automation_option_flags) & k_option_knockout, 0);
    put("ExportGBXKnockout", -1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(get("ExportGBXKnockout"), 0.0);
}

// The two formats start out different so that the source of each item shows. Only "EBCDIC, Metric,
// Left=3" is written last, yet the export format also changes from Right=2 to Right=4 and from
// Incremental to Absolute, which are the import format's values. Its EIA code alone stays. Reading
// GerberDataFormat gives the import format's text.
TEST_F(OptionMembers, DataFormatWritesTheExportFlagsButNotItsCode) {
    put("GerberExportFormat", "EIA, Incremental, Right=2");
    put("GerberImportFormat", "ASCII, Absolute, Leading, Quadrant, English, Right=4");
    put("GerberDataFormat", "EBCDIC, Metric, Left=3");
    EXPECT_EQ(get("GerberImportFormat"),
              "Left=3, Right=4, Absolute, Metric, EBCDIC, Leading, Quadrant");
    EXPECT_EQ(get("GerberExportFormat"),
              "Left=3, Right=4, Absolute, Metric, EIA, Leading, Quadrant");
    EXPECT_EQ(get("GerberDataFormat"), get("GerberImportFormat"));
}

TEST_F(OptionMembers, SevenDecimalsPassAtTheFineResolutionOnly) {
    UnitsScope fine(1000, k_unit_inch);
    put("GerberExportFormat", "Right=7, Left=1");
    EXPECT_EQ(g_last_error_code, 0);
    const std::string text = get("GerberExportFormat");
    // rfind with position 0 can match only at the start of the text, so this is a prefix test; the
    // items after the two digit counts are left open.
    EXPECT_EQ(text.rfind("Left=1, Right=7, ", 0), 0u) << text;
    put("GerberExportFormat", "Right=8");
    EXPECT_EQ(g_last_error_code, 136);
    // The readers keep seven decimals too: the import format does not fall back to its default.
    g_last_error_code = 0;
    put("GerberImportFormat", "Left=3, Right=7, Metric");
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_EQ(get("GerberImportFormat").get<std::string>().rfind("Left=3, Right=7, ", 0), 0u);
}

// A list is applied item by item and is not rolled back. From "Left=5, Right=9, Metric", Left=5 is
// stored, Right=9 is refused and Metric is not reached, so the English written before still reads
// back.
TEST_F(OptionMembers, ARefusedItemStopsTheListAfterTheEarlierItems) {
    put("GerberImportFormat", "English");
    put("GerberImportFormat", "Left=5, Right=9, Metric");
    EXPECT_EQ(g_last_error_code, 136);
    const std::string text = get("GerberImportFormat");
    EXPECT_NE(text.find("Left=5"), std::string::npos);
    EXPECT_NE(text.find("English"), std::string::npos);
}

// G54 is set and then cleared after its neighbours were written, so a write that replaced the
// other flags would show in the 2-digit or newline option.
TEST_F(OptionMembers, BitsOfOneByteAreIndependent) {
    put("GerberOutputG54", true);
    put("GerberOutputNewline", false);
    put("GerberOutput2Digits", true);
    put("GerberOutputG54", false);
    EXPECT_EQ(get("GerberOutput2Digits"), true);
    EXPECT_EQ(get("GerberOutputG54"), false);
    EXPECT_EQ(get("GerberOutputNewline"), false);
    put("ZoomShowAll_Include0", false);
    EXPECT_EQ(get("ZoomShowAll_Include0"), false);
    // The number 1 is accepted for a boolean option and reads back as true.
    put("ZoomShowAll_Include0", 1);
    EXPECT_EQ(get("ZoomShowAll_Include0"), true);
}

// With the fixture's inch units, 0.005 is five mils both ways. A negative length is refused and
// the earlier one stays.
TEST_F(OptionMembers, SnapToleranceIsALengthInTheDisplayUnit) {
    put("SnapTolerance", 0.005);
    EXPECT_NEAR(get("SnapTolerance").get<double>(), 0.005, 1e-9);
    put("SnapTolerance", -0.1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_NEAR(get("SnapTolerance").get<double>(), 0.005, 1e-9);
}

} // namespace
