// The JSON parameters file: which sections and keys it reads, how lengths are kept, and that a
// file failing anywhere (bad JSON, a missing key, a wrong type) changes no setting at all.
#include "analyses/dfm/DFM_PARAMETERS.h"
#include "editing/scale_swell.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace f = settings_field;

// Holds a value for every key a DFM section must have; optional ones such as holeSpacing are left
// out. The lengths mix mm, mil and inch so that one text covers the units, and activeRules is the
// largest 32-bit unsigned value. Other tests cut, extend or halve this text, so key order and the
// commas matter.
const char* const k_full_dfm = R"({"DFM": {
  "options": 3, "activeRules": 4294967295, "spacingViolationsOptions": 1,
  "widthViolationsOptions": true, "drillRules": 63,
  "spacingViolation": "0.1 mm", "spacingSameAny": "0.5 mil",
  "openAcidTrap": "2 mil", "closedAcidTrap": "3 mil", "acidTrapCorrectionSwell": "2 mil",
  "acidTrapAspectRatio": 0.4, "widthViolation": "5 mil", "sliverViolation": "2 mil",
  "annularRingOuter": "4 mil", "annularRingPlane": "4 mil", "drillClearanceOuter": "8 mil",
  "drillClearanceInner": "12 mil", "minThermalSpoke": "0.01 inch", "minSoldermaskWidth": "3 mil"
}})";

// Gives each test the global settings to change freely. The copy in saved_ is both what TearDown
// puts back and the baseline for the byte comparisons.
class DfmParameters : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        // Copied after the base SetUp, so the baseline includes whatever that step sets.
        saved_ = std::make_unique<APP_SETTINGS>(g_app_settings);
        g_verbosity = 0;
    }
    void TearDown() override {
        g_app_settings = *saved_;
        DatabaseTestEnv::TearDown();
    }
    // The error text of reading the text, "" when it was read.
    std::string read(const std::string& text) {
        // Only KRV_EXCEPTION becomes text; another exception type escapes and fails the test.
        try {
            restore_parameters_json_text(text.data(), text.size(), "test.json");
        } catch (const KRV_EXCEPTION& e) {
            return e.message().GetString();
        }
        return "";
    }
    bool image_unchanged() const {
        // Compares the whole image, so a stray write to a field of another section is caught too.
        return std::memcmp(saved_->image(), g_app_settings.image(), APP_SETTINGS::k_image_size) == 0;
    }
    std::unique_ptr<APP_SETTINGS> saved_;
};

TEST_F(DfmParameters, LengthsKeepTheirFormAndSwitchWordsTheirWidth) {
    ASSERT_EQ(read(k_full_dfm), "");
    EXPECT_EQ(g_app_settings.get(f::dfm_options), 3);
    EXPECT_EQ(g_app_settings.get(f::dfm_width_violations_options), 1); // a Boolean as number
    EXPECT_EQ(g_app_settings.get(f::dfm_drill_rules), 63u);
    // A value with unit keeps its value and unit.
    const VALUE_WITH_UNITS sv = g_app_settings.get(f::dfm_spacing_violation);
    EXPECT_DOUBLE_EQ(sv.value, 0.1);
    // The unit numbers used here are 0 for inch, 1 for mil and 3 for mm.
    EXPECT_EQ(sv.unit, 3);
    // A database length is converted when read.
    EXPECT_EQ(g_app_settings.get(f::dfm_open_acid_trap), VALUE_WITH_UNITS(2, 1).to_db());
    EXPECT_EQ(g_app_settings.get(f::dfm_drill_clearance_inner), VALUE_WITH_UNITS(12, 1).to_db());
    EXPECT_DOUBLE_EQ(g_app_settings.get(f::dfm_acid_trap_aspect_ratio), 0.4);
    EXPECT_EQ(dfm_min_thermal_spoke(g_app_settings).unit, 0);
    EXPECT_DOUBLE_EQ(dfm_min_thermal_spoke(g_app_settings).value, 0.01);
}

TEST_F(DfmParameters, OnlyTheDfmSectionChangesOnlyDfmFields) {
    ASSERT_EQ(read(k_full_dfm), "");
    const APP_SETTINGS after = g_app_settings;
    // Put the DFM fields back: every other byte must be as before.
    APP_SETTINGS restored = after;
    // Pairs of byte offset and size in the settings image, 19 in all, as many as the keys in
    // k_full_dfm. They are fixed numbers, so a DFM field that moves or changes size needs its pair
    // changed here.
    const uint32_t offsets[][2] = {{1128, 1}, {1136, 1}, {1152, 1}, {1256, 4}, {1260, 4},
                                   {2828, 16}, {1340, 16}, {1144, 4}, {1156, 4}, {1160, 4},
                                   {1164, 8}, {2352, 16}, {2368, 16}, {152, 4}, {164, 4},
                                   {1248, 4}, {1252, 4}, {1324, 12}, {1764, 16}};
    for (const auto& o : offsets)
        std::memcpy(restored.image() + o[0], saved_->image() + o[0], o[1]);
    EXPECT_EQ(std::memcmp(restored.image(), saved_->image(), APP_SETTINGS::k_image_size), 0);
}

// One rejected text. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct BadFileCase {
    const char* name;
    // A std::string because some cases are built at run time by cutting k_full_dfm.
    std::string text;
    const char* error_part;
};

// DfmParameters is already a test fixture, so only the parameter interface is added.
class DfmParametersBad : public DfmParameters, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(DfmParametersBad, ChangesNoSettingAndNamesTheProblem) {
    const std::string error = read(GetParam().text);
    // A text that was wrongly accepted gives "", in which no error part is found, so it fails here
    // as well.
    EXPECT_NE(error.find(GetParam().error_part), std::string::npos) << error;
    EXPECT_TRUE(image_unchanged()) << "a failed file must leave every setting as it was";
}

// Cuts a key, its value and the comma after it, so the rest stays valid JSON: for openAcidTrap,
// the piece "openAcidTrap": "2 mil", goes. The key must be present, with a comma after it and none
// inside its value; for the last key no comma is found and the closing braces would go too.
std::string without(const std::string& key) {
    std::string s = k_full_dfm;
    const size_t at = s.find("\"" + key + "\"");
    const size_t end = s.find(',', at);
    s.erase(at, end - at + 1);
    return s;
}

// NumberAsText puts a valid SwellSelection beside the bad DFM section, to check that a good
// section is not applied on its own. LengthAsNumber has the wrong JSON type, while NotALength has
// the right type but text that does not parse.
INSTANTIATE_TEST_SUITE_P(
    Cases, DfmParametersBad,
    ::testing::Values(
        // The old reader left the keys before "openAcidTrap" changed.
        BadFileCase{"MissingOpenAcidTrap", without("openAcidTrap"), "\"openAcidTrap\""},
        BadFileCase{"BrokenMidWay",
                    std::string(k_full_dfm).substr(0, std::strlen(k_full_dfm) / 2), "test.json"},
        BadFileCase{"NumberAsText",
                    R"({"SwellSelection": {"transcodeTo": "D10", "swellAmount": "1 mil",
                        "transcodeAll": true, "roundedCornersForPolygons": false},
                        "DFM": {"options": "3"}})",
                    "type must be number, but is string"},
        BadFileCase{"BooleanAsNumber",
                    R"({"SwellSelection": {"transcodeTo": "D10", "swellAmount": "1 mil",
                        "transcodeAll": 1, "roundedCornersForPolygons": false}})",
                    "type must be boolean, but is number"},
        BadFileCase{"LengthAsNumber",
                    R"({"SnapToPadmaster": {"options": 1, "tolerance": 5}})",
                    "type must be string, but is number"},
        BadFileCase{"NotALength",
                    R"({"SnapToPadmaster": {"options": 1, "tolerance": "wide"}})",
                    "is not a length"},
        BadFileCase{"SectionNotAnObject", R"({"DFM": 5})", "type must be object"},
        BadFileCase{"NotAnObject", R"([1, 2])", "must hold one JSON object"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

TEST_F(DfmParameters, OptionalKeysKeepTheCurrentValue) {
    const VALUE_WITH_UNITS before = g_app_settings.get(f::dfm_hole_spacing);
    ASSERT_EQ(read(k_full_dfm), "");
    EXPECT_EQ(g_app_settings.get(f::dfm_hole_spacing).value, before.value);
    std::string with = k_full_dfm;
    // The inserted piece ends with its own comma, so the text stays valid in front of
    // minThermalSpoke.
    with.insert(with.find("\"minThermalSpoke\""), "\"holeSpacing\": \"0.05 mm\", ");
    ASSERT_EQ(read(with), "");
    EXPECT_DOUBLE_EQ(g_app_settings.get(f::dfm_hole_spacing).value, 0.05);
    EXPECT_EQ(g_app_settings.get(f::dfm_hole_spacing).unit, 3);
}

TEST_F(DfmParameters, EmptySectionsAreSkippedAndSwellBitsAreSetOneByOne) {
    // 0x83 has bits 0, 1 and 7 set. The false transcodeAll clears bit 0, the true
    // roundedCornersForPolygons leaves bit 1 set, and bit 7 belongs to neither key, so 0x82
    // remains; writing the whole byte afresh would lose bit 7.
    g_app_settings.set(f::swell_flags, uint8_t(0x83));
    // An empty object, null and an empty array all count as an empty section, unlike the number 5
    // in SectionNotAnObject, which is an error.
    ASSERT_EQ(read(R"({"Netlist": {}, "Stencil": null, "Text": [],
        "SwellSelection": {"transcodeTo": "D10", "swellAmount": "1 mil",
                           "transcodeAll": false, "roundedCornersForPolygons": true}})"),
              "");
    EXPECT_EQ(g_app_settings.get(f::swell_flags), 0x82);
    // The amount is kept as written, in a global apart from g_app_settings.
    EXPECT_EQ(g_dfm_json_runtime.swell_amount, CString("1 mil"));
}

// This entry reports failure by returning false, where restore_parameters_json_text throws.
TEST_F(DfmParameters, AFileIsReadThroughTheAutomationEntry) {
    TestFolder folder;
    const std::string path = folder.file("rules.json");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(path) << k_full_dfm;
    EXPECT_TRUE(restore_parameters_from_file(path.c_str()));
    EXPECT_EQ(g_app_settings.get(f::dfm_options), 3);
    EXPECT_FALSE(restore_parameters_from_file(folder.file("missing.json").c_str()));
    std::ofstream(path) << without("drillRules");
    // The first read left 3 here. Starting from 0 shows whether the failing file, whose options
    // key is valid and comes before the missing drillRules, still wrote its 3.
    g_app_settings.set(f::dfm_options, uint8_t(0));
    EXPECT_FALSE(restore_parameters_from_file(path.c_str()));
    EXPECT_EQ(g_app_settings.get(f::dfm_options), 0);
}

} // namespace
