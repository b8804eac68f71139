// Stencil value texts and the reduce/expand options: the value check as a table (normal forms,
// the syntax, too-long and too-large refusals, micron accepted), the reduce/expand lists, the
// amounts and the centre shift, the corner radius, and the defaults a model takes from the
// stencil settings.
#include "stencil/stencil_model.h"
#include "stencil/stencil_settings.h"

#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cmath>

namespace {

// Settings and units are process-wide, so each test starts and ends with default settings and runs
// at 100 database units to the mil, with mil as the display unit.
class StencilValuesTest : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        g_app_settings.reset_to_defaults();
        units_.emplace(100, k_unit_mil);
    }
    // Undoes SetUp in reverse, so the units scope ends before the base fixture is torn down.
    void TearDown() override {
        units_.reset();
        g_app_settings.reset_to_defaults();
        DatabaseTestEnv::TearDown();
    }
    // Optional, so that the scope can open in SetUp and close in TearDown instead of living as
    // long as the fixture object.
    std::optional<UnitsScope> units_;
};

// Starts with a line break because the message is the refused text followed by this; for an empty
// text this is the whole message.
const char* const k_syntax = "\nCheck syntax. Example: -10.0mil or 5%";

TEST_F(StencilValuesTest, ValueTextsAreCheckedAndNormalised) {
    struct CASE {
        const char* text;
        bool ok;
        // What the checked text holds afterwards: the normal form when accepted, the message when
        // refused. Length is judged on the normal form: "-1234.56789mil" has 14 characters, but
        // the added space makes it 15.
        std::string result;
    } cases[] = {
        {"5,5mil", true, "5.5 mil"},
        {".5mm", true, "0.5 mm"},
        {"10", true, "10 mil"}, // the display unit
        {"5 %", true, "5%"},
        {"-10.0mil", true, "-10 mil"},
        {"+2inch", true, "2 inch"},
        {"0", true, "0"},
        {"0%", true, "0"},
        {"5%%", true, "5%"},
        {"5milmil", true, "5 mil"},
        {"250micron", true, "250 micron"},
        {"1000000%", true, "1000000%"},
        {"5mils", false, std::string("5mils") + k_syntax},
        {"5 MIL", false, std::string("5 MIL") + k_syntax},
        {"5.", false, std::string("5.") + k_syntax},
        {"1e3", false, std::string("1e3") + k_syntax},
        {"", false, k_syntax},
        {" 5mil", false, std::string(" 5mil") + k_syntax},
        {"abc", false, std::string("abc") + k_syntax},
        // The normal form would not fit the 14 characters of a settings slot.
        {"-1234.56789mil", false, "-1234.56789 mil is too long (max 14 chars)"},
        // 20,000,000 mil is 2e9 database units.
        {"20000000mil", false, "20000000 mil is too large"},
    };
    for (const CASE& c : cases) {
        // A fresh copy for each case, since the check overwrites its argument.
        CString text(c.text);
        EXPECT_EQ(is_valid_stencil_value(text), c.ok) << c.text;
        EXPECT_EQ(text.str(), c.result) << c.text;
    }
}

TEST_F(StencilValuesTest, MicronNormalFormsPassAgainInAMicronDisplay) {
    // Overrides the fixture's mil display until the test body ends, so a bare 12 reads as microns.
    UnitsScope microns(100, k_unit_micron);
    CString text("12");
    ASSERT_TRUE(is_valid_stencil_value(text));
    EXPECT_EQ(text.str(), "12 micron");
    // Stored and checked again at the next OK of a page.
    EXPECT_TRUE(is_valid_stencil_value(text)) << text.str();
    EXPECT_EQ(text.str(), "12 micron");
}

TEST_F(StencilValuesTest, ReduceExpandAmountsAndCentreShift) {
    STENCIL_OPTIONS o;
    ASSERT_EQ(o.set_reduce_expand("-5%"), "");
    // Percentages become amounts only here, where the size is known: 5% of 100 is 5 for left and
    // right, 5% of 60 is 3 for the other two. Both sides of an axis count, so 100 - 5 - 5 = 90 and
    // 60 - 3 - 3 = 54.
    const STENCIL_SIZE s = o.apply_reduce_expand(100, 60);
    EXPECT_EQ((std::array<int32_t, 4>{o.amounts[0], o.amounts[1], o.amounts[2], o.amounts[3]}),
              (std::array<int32_t, 4>{-5, -5, -3, -3}));
    EXPECT_EQ(s.w, 90);
    EXPECT_EQ(s.h, 54);
    EXPECT_EQ(o.centre_shift(), lPOINT(0, 0));
    // Four equal sides are written as one item; differing sides, as further down, as the full
    // list.
    EXPECT_EQ(o.reduce_expand_text(), "-5%");

    // Left 0 and right 10 mil: the centre moves by 5 mil towards +x.
    ASSERT_EQ(o.set_reduce_expand("0, 10mil, 0, 0"), "");
    const int32_t mil = int32_t(g_db_units_per_mil);
    const STENCIL_SIZE t = o.apply_reduce_expand(100 * mil, 50 * mil);
    EXPECT_EQ(t.w, 110 * mil);
    EXPECT_EQ(t.h, 50 * mil);
    EXPECT_EQ(o.centre_shift(), lPOINT(5 * mil, 0));
    EXPECT_EQ(o.reduce_expand_text(), "0, 10 mil, 0, 0");

    // Swapped: width and height exchanged before and after.
    STENCIL_MODEL m(STENCIL_HOMEBASE);
    ASSERT_EQ(m.options.set_reduce_expand("-10%, 0, 0, 0"), "");
    // 200 x 100 is exchanged to 100 x 200, left takes 10 to give 90 x 200, and the exchange back
    // gives 200 x 90. Without the exchange the result would be 180 x 100.
    const STENCIL_SIZE u = m.reduced_size(200, 100, true);
    EXPECT_EQ(u.w, 200);
    EXPECT_EQ(u.h, 90); // left took 10% of the exchanged width (100)
}

TEST_F(StencilValuesTest, ReduceExpandListsTakeOneOrFourItems) {
    struct CASE {
        const char* text;
        std::string error;
        // The sides after the call, also after a refusal: items are stored as they are read, so
        // "1, 2" fails yet leaves the first two sides changed. A fifth item and beyond are not
        // even checked.
        std::array<const char*, 4> sides;
    } cases[] = {
        {"-2mil", "", {"-2 mil", "-2 mil", "-2 mil", "-2 mil"}},
        {" 1, 2, 3, 4 ", "", {"1 mil", "2 mil", "3 mil", "4 mil"}},
        {"1, 2, 3, 4, 5, junk", "", {"1 mil", "2 mil", "3 mil", "4 mil"}},
        {"1, 2", "1, 2: must contain 1 or 4 items", {"1 mil", "2 mil", "-5%", "-5%"}},
        {"1, 2, 3", "1, 2, 3: must contain 1 or 4 items", {"1 mil", "2 mil", "3 mil", "-5%"}},
        {"", ": must contain 1 or 4 items", {"-5%", "-5%", "-5%", "-5%"}},
        {"1, 5mils, 3, 4", std::string("5mils") + k_syntax, {"1 mil", "-5%", "-5%", "-5%"}},
    };
    for (const CASE& c : cases) {
        // New options for each case, so a remaining "-5%" default marks a side the call did not
        // reach.
        STENCIL_OPTIONS o;
        EXPECT_EQ(o.set_reduce_expand(c.text).str(), c.error) << c.text;
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(o.reduce_expand[side].str(), c.sides[size_t(side)]) << c.text << " " << side;
    }
}

TEST_F(StencilValuesTest, CornerRadiusTexts) {
    STENCIL_OPTIONS o;
    EXPECT_TRUE(o.set_corner_radius(""));
    EXPECT_EQ(o.radius, 0);
    EXPECT_TRUE(o.set_corner_radius("3"));
    EXPECT_EQ(o.radius, 3 * int32_t(g_db_units_per_mil));
    EXPECT_TRUE(o.set_corner_radius("0.1mm"));
    // A mil is 0.0254 mm, so 0.1 mm is about 3.937 mil, or 393.7 units, rounded to 394.
    EXPECT_EQ(o.radius, int32_t(std::lround(0.1 / 0.0254 * g_db_units_per_mil)));
    EXPECT_FALSE(o.set_corner_radius("-1"));
    // 2e9 units would still fit an int32_t, so the accepted range ends below the type's own limit.
    EXPECT_FALSE(o.set_corner_radius("20000000mil"));
}

TEST_F(StencilValuesTest, ModelsTakeTheirDefaultsFromTheSettings) {
    {
        const STENCIL_MODEL m;
        EXPECT_EQ(m.kind, STENCIL_NONE);
        EXPECT_EQ(m.pattern.mode, 1);
        EXPECT_TRUE(m.homebase_nose.IsEmpty());
        EXPECT_EQ(m.options.reduce_expand[3].str(), "-5%");
        EXPECT_EQ(m.options.segments_x, 2);
        // In database units: 100 mil at the fixture's scale.
        EXPECT_EQ(m.options.gap, 10000);
        EXPECT_EQ(m.options.radius, 0) << "round the corners is off by default";
    }
    const STENCIL_MODEL h(STENCIL_HOMEBASE);
    EXPECT_EQ(h.pattern.mode, 0);
    // These defaults have no space before the unit, unlike the normal form the value check writes.
    EXPECT_EQ(h.homebase_nose.str(), "100mil");
    EXPECT_EQ(h.homebase_shoulder.str(), "400mil");
    EXPECT_EQ(h.feet.str(), "50mil");
    EXPECT_EQ(STENCIL_MODEL(STENCIL_COMPONENT).pattern.mode, 1);
    EXPECT_TRUE(STENCIL_MODEL(STENCIL_WINDOWS).homebase_nose.IsEmpty());

    // Asymmetric sides, round corners, facing out, diagonal, the variants.
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_LEFT, "1 mil"));
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_TOP, "4 mil"));
    // The refusal must leave the slot alone; the "4 mil" expected below proves it.
    EXPECT_FALSE(set_stencil_value_text(STENCIL_SLOT_TOP, "123456789012345")) << "15 characters";
    // Turns on all bits together, so the checks below show that the flags reach the model, not
    // which bit drives which option.
    g_app_settings.set(settings_field::stencil_flags, uint8_t(0xFF));
    g_app_settings.set(settings_field::stencil_flags2, uint8_t(0x01));
    g_app_settings.set(settings_field::windows_diagonal_mode, uint8_t(2));
    g_app_settings.set(settings_field::rounded_radius, 777);
    // Built after the settings are changed, because a model takes its defaults when constructed.
    const STENCIL_MODEL a(STENCIL_INVERTED_HOMEBASE);
    EXPECT_EQ(a.options.reduce_expand[0].str(), "1 mil");
    EXPECT_EQ(a.options.reduce_expand[1].str(), "-5%");
    EXPECT_EQ(a.options.reduce_expand[3].str(), "4 mil");
    EXPECT_EQ(a.options.radius, 777);
    EXPECT_TRUE(a.options.facing_out && a.options.diagonal);
    EXPECT_EQ(a.options.diagonal_mode, 2);
    EXPECT_TRUE(a.split && a.rounded && a.simple);
    // The flags are still all set here, so the false result comes from the kind.
    EXPECT_FALSE(STENCIL_MODEL(STENCIL_COMPONENT).split) << "variants only for kinds 1 to 3";
}

} // namespace
