// Custom properties of the selection: what two pads share and what only one carries, reading and
// setting them as the automation properties do (each change one undo step that Undo takes back
// whole), and the checks of the property dialog as a table.

#include "editing/custom_props.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

namespace {

// Fixture for tests of properties on selected pads. Both helpers use ASSERT macros, which return
// from the helper alone, so after a failure in one of them the calling test still runs on.
class CustomProps : public UndoTestEnv {
protected:
    // A selected pad of D10 on layer 3 carrying the properties.
    static void selected_pad(int x, std::initializer_list<const char*> props) {
        // The first argument is the table: 1 holds the selected elements, and the selection is all
        // the property functions look at. Callers pass a different x for each pad.
        REGION* r = pad(1, 3, 1, slot(10), x, 0);
        for (const char* text : props) {
            EL_PROP p;
            ASSERT_TRUE(p.set_from_text(text, true)) << text;
            dbp_set_property(DBP{r, r->first_item()}, p);
        }
    }

    static void undo() {
        CString message;
        ASSERT_TRUE(undo_last_step(&message));
    }
};

TEST_F(CustomProps, CommonAndSomeOfTwoPads) {
    selected_pad(0, {"Side=Top", "Signal=GND"});
    selected_pad(1000, {"Side=Top", "Signal=VCC"});
    const SELECTION_PROPS props = collect_selection_props();
    ASSERT_EQ(props.common.size(), 1u);
    EXPECT_EQ(props.common[0].format(false).str(), "Side=Top");
    // Name and value together make an entry, so the single name Signal gives two here, one for GND
    // and one for VCC.
    ASSERT_EQ(props.some.size(), 2u);
    EXPECT_EQ(get_custom_properties().str(), "Side=Top");
    // A name that is present without one shared value reads as "?", while a name that no selected
    // pad carries reads as an empty string.
    EXPECT_EQ(get_custom_property("Signal").str(), "?");
    EXPECT_EQ(get_custom_property("Side").str(), "Top");
    EXPECT_EQ(get_custom_property("Nothing").str(), "");
}

TEST_F(CustomProps, SettingAValueOrQuestionMarkIsOneUndoStep) {
    selected_pad(0, {"Side=Top", "Signal=GND"});
    selected_pad(1000, {"Side=Top", "Signal=VCC"});
    const std::vector<std::string> before = job_signature();

    // The result counts the pads changed, here both, and -1 stands for a refusal.
    EXPECT_EQ(set_custom_property("Signal", "PWR"), 2);
    EXPECT_EQ(get_custom_property("Signal").str(), "PWR");
    undo();
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(get_custom_property("Signal").str(), "?");

    // Written instead of read, "?" removes the property from both pads, so putting back a mixed
    // value just as it was read would delete it.
    EXPECT_EQ(set_custom_property("Signal", "?"), 2);
    EXPECT_EQ(get_custom_properties().str(), "Side=Top");
    EXPECT_EQ(get_custom_property("Signal").str(), "");
    undo();
    EXPECT_EQ(job_signature(), before);

    // Reserved names and values without a property are refused.
    EXPECT_EQ(set_custom_property("_Component_Name", "U1"), -1);
    EXPECT_EQ(set_custom_property("", "x"), -1);
}

TEST_F(CustomProps, SettingTheListReplacesItAndDropsFalseBooleans) {
    selected_pad(0, {"Side=Top", "Signal=GND"});
    selected_pad(1000, {"Side=Top"});
    const std::vector<std::string> before = job_signature();
    // Three entries go in and two are kept: Fiducial=False is not stored, and Side and Signal
    // vanish because the new list does not name them.
    EXPECT_EQ(set_custom_properties("Tested=True, Fiducial=False, Layer2=Inner"), 2);
    EXPECT_EQ(get_custom_properties().str(), "Tested=True, Layer2=Inner");
    EXPECT_EQ(get_custom_property("Fiducial").str(), "");
    undo();
    EXPECT_EQ(job_signature(), before);
}

struct ENTRY_CASE {
    const char* name;
    const char* field_name;
    const char* value;
    const char* message; // empty: accepted, giving `result`
    // Tells which field is at fault, true for the value and false for the name; it is compared
    // only when a message is expected.
    bool value_field;
    const char* result;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ENTRY_CASE; failures then show the case name instead of raw bytes.
void PrintTo(const ENTRY_CASE& c, std::ostream* os) {
    *os << c.name;
}

class CustomPropEntry : public CustomProps, public ::testing::WithParamInterface<ENTRY_CASE> {};

TEST_P(CustomPropEntry, TheDialogsChecks) {
    // Parsing alone makes Count known as a number and Label as a text, with no pad involved. The
    // cases NumberGivenText and TextWithoutValue depend on it, whereas Checked stays unknown and
    // so becomes a boolean.
    EL_PROP count;
    ASSERT_TRUE(count.set_from_text("Count=3", true));
    EL_PROP label;
    ASSERT_TRUE(label.set_from_text("Label=abc", true));
    const ENTRY_CASE& c = GetParam();
    CString result;
    bool value_field = false;
    const CString message = check_custom_property_entry(c.field_name, c.value, result, value_field);
    EXPECT_EQ(message.str(), c.message);
    if (*c.message)
        EXPECT_EQ(value_field, c.value_field);
    else
        EXPECT_EQ(result.str(), c.result);
}

const char* const k_reserved =
    "Strings starting with an underscore\nare reserved for system properties";

INSTANTIATE_TEST_SUITE_P(
    Cases, CustomPropEntry,
    ::testing::Values(
        ENTRY_CASE{"UnderscoreName", "_Secret", "1", k_reserved, false, ""},
        ENTRY_CASE{"UnderscoreValue", "Label", "_x", k_reserved, true, ""},
        ENTRY_CASE{"NumberGivenText", "Count", "many",
                   "'many' is not a valid value for property 'Count'\n(Property type is <Number>)",
                   true, ""},
        ENTRY_CASE{"TextWithoutValue", "Label", "",
                   "'' is not a valid value for property 'Label'\n'Name' and 'Value' cannot be "
                   "the same",
                   true, ""},
        ENTRY_CASE{"NumberAccepted", "Count", "7", "", false, "Count=7"},
        ENTRY_CASE{"NewBoolean", "Checked", "", "", false, "Checked=True"},
        ENTRY_CASE{"EmptyNameIsNothing", "", "x", "", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
