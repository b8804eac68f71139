/*
 * Checks the property list that the component attribute setters leave on a newly placed pad. Each
 * test places a pad, keeps the cursor to it, runs setters on it and compares the whole list as one
 * text. Because the list is walked in stored order, the expected strings pin down the order of the
 * properties as well as their values.
 */
#include "database/EL_PROP.h"
#include "database/component_attributes.h"
#include "support/database_props_env.h"

#include <gtest/gtest.h>

namespace {

class ComponentAttributes : public PropertiesEnv {
protected:
    // Relies on pad() leaving g_walk_cursor on the element it has just placed, so take the cursor
    // before anything else moves it.
    DBP new_pad() {
        pad(0, 2, 1, 10, 5, 5);
        return g_walk_cursor;
    }
    static CString props_text(const DBP& e) {
        CString out;
        prop_list_for_each_const(*item_props(e.region->kind, e.item),
                                 [&](const EL_PROP& p) { out += p.format(false) + ";"; });
        return out;
    }
};

TEST_F(ComponentAttributes, NameAndPinOnlyWhenGiven) {
    const struct {
        const char* name;
        const char* pin;
        const char* props;
        const char* read_name;
        const char* read_pin;
    } cases[] = {
        {"U1", "7", "_Component_Name=U1;_Component_Pin=7;", "U1", "7"},
        {"U1", "", "_Component_Name=U1;", "U1", ""},
        {"", "7", "_Component_Pin=7;", "", "7"},
        {nullptr, nullptr, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.props);
        const DBP e = new_pad();
        set_component_attributes(e, c.name, c.pin);
        EXPECT_EQ(props_text(e), c.props);
        // Both start as "x" so that a missing attribute must be seen to overwrite them with an
        // empty text.
        CString name("x"), pin("x");
        component_name_and_pin(e, name, pin);
        EXPECT_EQ(name, c.read_name);
        EXPECT_EQ(pin, c.read_pin);
    }
}

TEST_F(ComponentAttributes, SettingAgainReplacesAndTypeIsSeparate) {
    const DBP e = new_pad();
    set_component_attributes(e, "R1", "1");
    set_component_name(e, "R2");
    set_component_type(e, "0603");
    // An empty type does not clear the earlier one: 0603 is still expected below.
    set_component_type(e, "");
    EXPECT_EQ(props_text(e), "_Component_Name=R2;_Component_Pin=1;_Component_Type=0603;");
}

TEST_F(ComponentAttributes, InternedIds) {
    const PROP_DEF* u5 = g_prop_registry.find_or_add("U5", k_prop_text_value);
    const PROP_DEF* pin3 = g_prop_registry.find_or_add("3", k_prop_text_value);
    const DBP a = new_pad();
    set_component_attribute_ids(a, nullptr, pin3); // no name: nothing at all
    EXPECT_EQ(props_text(a), "");
    set_component_attribute_ids(a, u5, nullptr);
    EXPECT_EQ(props_text(a), "_Component_Name=U5;");
    set_component_attribute_ids(a, u5, pin3);
    EXPECT_EQ(props_text(a), "_Component_Name=U5;_Component_Pin=3;");
}

TEST_F(ComponentAttributes, TextThatNamesADefinitionIsLeftOut) {
    const DBP e = new_pad();
    // The name equals the name of a property definition, so only the pin is stored.
    set_component_attributes(e, "_Component_Pin", "2");
    EXPECT_EQ(props_text(e), "_Component_Pin=2;");
}

} // namespace
