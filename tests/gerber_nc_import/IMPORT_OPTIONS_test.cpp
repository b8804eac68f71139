/*
 * Checks how init_gerber_options turns the global g_gerber_import_settings into an IMPORT_OPTIONS,
 * and when check_gerberx_options stops to ask the user. The tests change the global and then call
 * the function, so the fixture puts the default settings back after each test; otherwise one
 * test's settings would reach the next.
 */
#include "gerber_nc_import/IMPORT_OPTIONS.h"

#include "foundation/exceptions.h"
#include "support/foundation_test_env.h"

namespace {

class ImportOptions : public FoundationTestEnv {
protected:
    void TearDown() override {
        g_gerber_import_settings = GERBER_IMPORT_SETTINGS{};
        FoundationTestEnv::TearDown();
    }
};

TEST_F(ImportOptions, DefaultsGiveTheStandardFlags) {
    IMPORT_OPTIONS r;
    // The fields start with wrong values, so the checks fail if the call leaves them alone or only
    // adds bits: flags begins with all bits set, yet its low 13 must come out as 0x524.
    r.flags = 0xFFFFFFFF;
    r.zero_length_draws = 0;
    r.x2_file = 1;
    init_gerber_options(r, true);
    EXPECT_EQ(r.flags & 0x1FFF, 0x524u);
    EXPECT_EQ(r.zero_length_draws, 2u);
    EXPECT_EQ(r.x2_file, 0);
    EXPECT_EQ(r.rotation_centre, 1);
    EXPECT_EQ(r.negative_layer_start, 2);
    EXPECT_EQ(r.assume_d2_after_dcode, 1);
}

TEST_F(ImportOptions, SettingsAreTranslated) {
    g_gerber_import_settings.interpretation_flags = 0x01 | 0x02 | 0x04;
    g_gerber_import_settings.zero_length_setting = 1;
    g_gerber_import_settings.format.integer_digits = 3;
    IMPORT_OPTIONS r;
    init_gerber_options(r, false);
    EXPECT_TRUE(r.has(k_import_d03_modal));
    EXPECT_TRUE(r.has(k_import_d04_to_d09_allowed));
    EXPECT_TRUE(r.has(k_import_isolated_d01_is_draw));
    EXPECT_FALSE(r.has(k_import_keep_all_flashes));
    EXPECT_EQ(r.zero_length_draws, 1u);
    EXPECT_EQ(r.format.integer_digits, 3);
    // Setting and option are numbered differently: 1 stays 1, 2 becomes 0, and the default setting
    // gives 2.
    g_gerber_import_settings.zero_length_setting = 2;
    init_gerber_options(r, false);
    EXPECT_EQ(r.zero_length_draws, 0u);
}

TEST_F(ImportOptions, NonStandardSettingsAskOnlyInteractiveGerberImports) {
    g_gerber_import_settings.rs274x_flags = 1; // clockwise macro rotation
    IMPORT_OPTIONS r;
    g_verbosity = 0;
    check_gerberx_options(r, 0);
    g_verbosity = 2;
    check_gerberx_options(r, 1);
    EXPECT_TRUE(sink.boxes.empty());
    sink.next_answer = IDNO;
    // Verbosity 0 or a second argument of 1 is each enough to suppress the question. With neither,
    // the box appears and the answer IDNO ends in the exception.
    EXPECT_THROW(check_gerberx_options(r, 0), USER_CANCEL_EXCEPTION);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(std::string(sink.boxes[0].text.GetString()).find("non-standard settings"),
              std::string::npos);
}

} // namespace
