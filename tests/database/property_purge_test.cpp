#include "database/property_purge.h"

#include "database/EL_PROP.h"
#include "database/sr_blocks.h"
#include "support/database_props_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PropertyPurge : public PropertiesEnv {
protected:
    void TearDown() override {
        g_mark_selection_properties = nullptr;
        selection_list() = PROP_LIST();
        PropertiesEnv::TearDown();
    }

    // Sets name=value on the last added item (the walk cursor's).
    static void set_on_current(const char* name, const char* value) {
        EL_PROP p;
        ASSERT_TRUE(p.set(name, value)) << name;
        dbp_set_property(g_walk_cursor, p);
    }
    static bool registered(const char* name) { return g_prop_registry.find(name) != nullptr; }

    static PROP_LIST& selection_list() {
        static PROP_LIST list;
        return list;
    }
};

TEST_F(PropertyPurge, EmptyRegistryRemovesNothing) {
    EXPECT_EQ(purge_unused_property_definitions(), 0);
}

TEST_F(PropertyPurge, RemovesOnlyWhatNothingRefersTo) {
    pad(0, 1, 0, 10, 0, 0);
    set_on_current("Height", "12");
    set_on_current("Owner", "Alpha"); // Text: keeps its interned value "Alpha"
    g_prop_registry.find_or_add("Unused", k_prop_number);
    g_prop_registry.find_or_add("Stale", k_prop_text_value);
    EXPECT_EQ(purge_unused_property_definitions(), 2);
    EXPECT_TRUE(registered("Height"));
    EXPECT_TRUE(registered("Owner"));
    EXPECT_TRUE(registered("Alpha"));
    EXPECT_FALSE(registered("Unused"));
    EXPECT_FALSE(registered("Stale"));
}

TEST_F(PropertyPurge, TextValueNamingAnotherDefinitionKeepsIt) {
    // The registry keeps one entry per name, so the value's entry is the definition itself.
    const PROP_DEF* target = g_prop_registry.find_or_add("Target", k_prop_text);
    pad(0, 1, 0, 10, 0, 0);
    EL_PROP link;
    link.def = g_prop_registry.find_or_add("Link", k_prop_text);
    link.word = reinterpret_cast<uintptr_t>(target);
    dbp_set_property(g_walk_cursor, link);
    EXPECT_EQ(purge_unused_property_definitions(), 0);
    EXPECT_TRUE(registered("Target"));
}

TEST_F(PropertyPurge, DefinitionInsideStepAndRepeatBlockIsKept) {
    pad(0, 1, 0, 10, 0, 0); // makes the sublayer
    SR_BLOCK* block = sr_block(layer(0, 1).head, 2, 2, 100, 100);
    pad_in(block, 10, 5, 5);
    set_on_current("Nested", "7");
    EXPECT_EQ(purge_unused_property_definitions(), 0);
    EXPECT_TRUE(registered("Nested"));
}

TEST_F(PropertyPurge, DefinitionUsedOnlyBySelectionFilterIsKept) {
    EL_PROP p;
    ASSERT_TRUE(p.set("Filtered", "3"));
    prop_list_set(selection_list(), p);
    g_mark_selection_properties = [](const PROPERTY_LIST_VISIT& mark) { mark(selection_list()); };
    EXPECT_EQ(purge_unused_property_definitions(), 0);
    EXPECT_TRUE(registered("Filtered"));
    prop_list_free(selection_list());
}

// Regression: a property without a value was skipped while marking, so its definition was freed
// while the property still pointed at it. Elements refuse such a property (the job file cannot
// hold it), so it lives in the selection's property filter here.
TEST_F(PropertyPurge, PropertyWithoutValueKeepsItsDefinition) {
    EL_PROP empty_text; // a Text property whose value was never set
    empty_text.def = g_prop_registry.find_or_add("Note", k_prop_text);
    prop_list_set(selection_list(), empty_text);
    g_mark_selection_properties = [](const PROPERTY_LIST_VISIT& mark) { mark(selection_list()); };
    const EL_PROP* held = selection_list().head;
    ASSERT_NE(held, nullptr);
    ASSERT_FALSE(held->has_value());
    EXPECT_EQ(purge_unused_property_definitions(), 0);
    ASSERT_TRUE(registered("Note"));
    EXPECT_EQ(held->def, g_prop_registry.find("Note"));
    EXPECT_EQ(held->format(false).str(), "Note=?");
    prop_list_free(selection_list());
}

// An element takes only properties that the job file can store: a Text property without a value
// (the value is stored as the index of its interned text) and patterns are refused, and the
// element keeps what it had.
TEST_F(PropertyPurge, ElementRefusesPropertiesTheJobFileCannotHold) {
    pad(0, 1, 0, 10, 0, 0);
    set_on_current("Owner", "Alpha");
    EL_PROP empty_text;
    empty_text.def = g_prop_registry.find("Owner");
    EXPECT_FALSE(dbp_set_property(g_walk_cursor, empty_text));
    // The constructor cannot intern a text equal to a definition's name: no value.
    const EL_PROP named_like_definition(g_prop_registry.find("Owner"), "Owner");
    ASSERT_FALSE(named_like_definition.has_value());
    EXPECT_FALSE(dbp_set_property(g_walk_cursor, named_like_definition));
    EL_PROP pattern;
    ASSERT_TRUE(pattern.set("Owner", "?"));
    EXPECT_FALSE(dbp_set_property(g_walk_cursor, pattern));
    EXPECT_FALSE(dbp_set_property(g_walk_cursor, EL_PROP()));
    const PROP_LIST* props = item_props(KIND_PAD, g_walk_cursor.item);
    ASSERT_NE(props->head, nullptr);
    EXPECT_EQ(props->head->next, nullptr);
    EXPECT_EQ(props->head->format(false).str(), "Owner=Alpha");
}

} // namespace
