/*
 * Exercises custom properties from their text form through to storage on board elements. Texts
 * such as "Height=1.60" are parsed into a property whose definition lives in the shared
 * g_prop_registry, so the first use of a name fixes its kind and later texts with that name are
 * judged against it. That makes the order of calls inside a test matter. The later tests put
 * properties into lists and onto pads, and check that copies own their nodes and that freeing
 * returns the memory.
 */
#include "database/EL_PROP.h"
#include "database/db_services.h"
#include "support/database_props_env.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

class CustomProperties : public PropertiesEnv {
protected:
    // Parses one item and hands back the property even when parsing fails; a refused text then
    // shows as kind "Undefined" and formats as "?". Pass ok where a refusal has to be told apart,
    // since the returned value alone does not assert anything.
    static EL_PROP from_text(const char* text, bool allow_new = true, bool* ok = nullptr) {
        EL_PROP p;
        const bool result = p.set_from_text(text, allow_new);
        if (ok)
            *ok = result;
        return p;
    }
};

TEST_F(CustomProperties, KindsFromValueTexts) {
    // The rows share one registry and run in order. "Plated" without a value defines a Boolean,
    // which is why "Plated=1.5" is refused two rows later, and "Ratio2" needs a name of its own
    // because "Ratio" is already a Number. A leading minus or an exponent makes the value Text,
    // and "Pin=?" fails because no earlier row defined Pin.
    const struct {
        const char* item;
        bool ok;
        const char* kind;
        const char* formatted;
    } cases[] = {{"Plated", true, "Boolean", "Plated=True"},
                 {"Plated=false", true, "Boolean", "Plated=False"},
                 {"Plated=1.5", false, "Undefined", "?"},
                 {"Height=1.60", true, "Number", "Height=1.6"},
                 {"Offset=-5", true, "Text", "Offset=-5"},
                 {"Ratio=.5", true, "Number", "Ratio=0.5"},
                 {"Ratio2=1e3", true, "Text", "Ratio2=1e3"},
                 {"Note = (hello) world", true, "Text", "Note=hello"},
                 {"Twice=1.2.3", true, "Text", "Twice=1.2.3"},
                 {"?=x", false, "Undefined", "?"},
                 {"Pin=?", false, "Undefined", "?"}};
    for (const auto& c : cases) {
        bool ok = false;
        const EL_PROP p = from_text(c.item, true, &ok);
        EXPECT_EQ(ok, c.ok) << c.item;
        EXPECT_STREQ(p.kind_name(), c.kind) << c.item;
        EXPECT_EQ(p.format(false).str(), c.formatted) << c.item;
    }
    EXPECT_TRUE(from_text("Plated=FALSE").is_false());
    EXPECT_FALSE(from_text("Height=2").is_false());
}

TEST_F(CustomProperties, PatternsMatchAnyValueAndReadBack) {
    // Pin must be defined by an ordinary value first; a pattern for an unknown name is refused.
    const EL_PROP a = from_text("Pin=1");
    const EL_PROP b = from_text("Pin=2");
    bool ok = false;
    const EL_PROP pattern = from_text("Pin=?", true, &ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(pattern.kind_name(), "Pattern");
    EXPECT_TRUE(pattern.equals(a));
    // The pattern matches from either side, while the two concrete values 1 and 2 stay unequal.
    EXPECT_TRUE(b.equals(pattern));
    EXPECT_FALSE(a.equals(b));
    EXPECT_EQ(pattern.format(false).str(), "Pin=?");
    EXPECT_EQ(pattern.format(true).str(), "?");
    // The full form "Pin=?" is what can be parsed again; the short form "?" has lost the name.
    const EL_PROP again = from_text(pattern.format(false));
    EXPECT_TRUE(again.equals(pattern));
    EXPECT_EQ(again.word, pattern.word);
    EXPECT_FALSE(pattern.equals(from_text("Other=1")));
    EXPECT_TRUE(EL_PROP().equals(EL_PROP()));
}

TEST_F(CustomProperties, TextValuesAreInternedAndNumbersCompareAsReals) {
    const EL_PROP a = from_text("Name=abc");
    const EL_PROP b = from_text("Name=abc");
    const EL_PROP c = from_text("Name=ABC");
    // Equal texts share one interned word, so the words themselves can be compared. Case counts:
    // "ABC" is a different value.
    EXPECT_EQ(a.word, b.word);
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(c));
    EXPECT_TRUE(from_text("H=1.50").equals(from_text("H=1.5")));
    // Name already exists as a text definition, so asking for it as a number yields null instead
    // of a second definition.
    EXPECT_EQ(g_prop_registry.find_or_add("Name", k_prop_number), nullptr);
    EXPECT_EQ(g_prop_registry.find_kind("abc", k_prop_text_value)->name.str(), "abc");
    // The value "abc" sits in the registry under its own kind, and the lookup of definitions must
    // not return it.
    EXPECT_EQ(find_property_def("abc"), nullptr);
    EXPECT_NE(find_property_def("Name"), nullptr);
    // A text value that is the name of a definition cannot be interned.
    bool ok = true;
    from_text("Label=Name", true, &ok);
    EXPECT_FALSE(ok);
    // The clash works in the other direction too: "abc" is already a text value and cannot become
    // a property name.
    EXPECT_FALSE(from_text("abc=1").has_value());
}

TEST_F(CustomProperties, NewNamesOnlyWhenAllowed) {
    bool ok = true;
    from_text("Fresh=1", false, &ok);
    EXPECT_FALSE(ok);
    // A refused name must leave no definition behind. Once Fresh exists, the flag no longer
    // matters and "Fresh=2" is accepted with allow_new false.
    EXPECT_EQ(g_prop_registry.find("Fresh"), nullptr);
    from_text("Fresh=1", true, &ok);
    EXPECT_TRUE(ok);
    from_text("Fresh=2", false, &ok);
    EXPECT_TRUE(ok);
}

TEST_F(CustomProperties, ListsKeepOnePropertyPerDefinition) {
    PROP_LIST list;
    prop_list_set(list, from_text("A=1"));
    prop_list_set(list, from_text("B=x"));
    // Setting A again replaces its value, so the size stays at 2 and the head reads "A=2".
    prop_list_set(list, from_text("A=2"));
    EXPECT_EQ(prop_list_size(list), 2);
    EXPECT_EQ(list.head->format(false).str(), "A=2");
    // The byte size is 4 for the list plus 16 for each property: 4 + 2 * 16 = 36.
    EXPECT_EQ(prop_list_byte_size(list), 36);
    PROP_LIST copy;
    prop_list_append_all(copy, list);
    // Appending does not look for duplicates, unlike prop_list_set: the second call brings the
    // copy to four nodes, 4 + 4 * 16 = 68 bytes.
    prop_list_append_all(copy, list);
    EXPECT_EQ(prop_list_byte_size(copy), 68);
    // Only the first B goes, which leaves A, A, B in list order.
    prop_list_remove_first_if(copy, [](const EL_PROP& p) { return p.def->name == "B"; });
    CString texts;
    prop_list_for_each_const(copy, [&](const EL_PROP& p) { texts += p.format(false) + ";"; });
    EXPECT_EQ(texts.str(), "A=2;A=2;B=x;");
    prop_list_free(copy);
    prop_list_free(list);
    PROP_LIST empty;
    EXPECT_EQ(prop_list_byte_size(empty), 4);
}

TEST_F(CustomProperties, ComponentPinText) {
    PROP_REGISTRY& r = g_prop_registry;
    PROP_LIST list;
    prop_list_set(list, EL_PROP(r.component_pin_def(), "2"));
    // A pin number without a component name gives no text; the name alone gives "R1", and both
    // give "R1-2".
    EXPECT_EQ(prop_list_component_pin_text(list).str(), "");
    prop_list_set(list, EL_PROP(r.component_name_def(), "R1"));
    EXPECT_EQ(prop_list_component_pin_text(list).str(), "R1-2");
    prop_list_free(list);
    // A freed list can be filled again straight away.
    prop_list_set(list, EL_PROP(r.component_name_def(), "R1"));
    EXPECT_EQ(prop_list_component_pin_text(list).str(), "R1");
    prop_list_free(list);
    EXPECT_EQ(r.rotation_def()->kind, k_prop_text);
    EXPECT_EQ(r.reserved_def(1, "_Component_Type"), r.component_type_def());
}

TEST_F(CustomProperties, ElementsCopyAndFreeTheirProperties) {
    REGION* r = pad(0, 1, 0, 10, 0, 0);
    dbp_set_property(DBP{r, r->first_item()}, from_text("Plated"));
    ITEM_LINK* copy = copy_item(KIND_PAD, r->first_item());
    PROP_LIST* props = item_props(KIND_PAD, copy);
    ASSERT_NE(props->head, nullptr);
    // The copied pad must hold a node of its own; with a shared head, freeing the copy would free
    // the original's property too.
    EXPECT_NE(props->head, item_props(KIND_PAD, r->first_item())->head);
    EXPECT_EQ(props->head->format(false).str(), "Plated=True");
    free_item(KIND_PAD, copy);
    g_prop_registry.clear();
    EXPECT_EQ(g_prop_registry.size(), 0);
    // The reserved definitions remain obtainable after the registry has been emptied.
    EXPECT_NE(g_prop_registry.component_name_def(), nullptr);
}

// A copy keeps every property in nodes of its own, and a freed list leaves nothing: the heap in
// use is the same after 20,000 lists made and freed (a dropped list leaked its nodes once,
// LeakSanitizer in the net-info tests, and a copy lost them).
TEST_F(CustomProperties, PropertyListsAreCopiedAndFreedWhole) {
    const EL_PROP a = from_text("A=1"), b = from_text("B=x");
    PROP_LIST list;
    prop_list_set(list, a);
    prop_list_set(list, b);
    PROP_LIST copy;
    prop_list_copy(copy, list);
    EXPECT_EQ(prop_list_size(copy), 2) << "the copy keeps the properties";
    EXPECT_NE(copy.head, list.head);
    prop_list_free(copy);
    EXPECT_EQ(copy.head, nullptr);
    // Read after a, b and list exist, so their memory is part of the baseline. The 64 KiB of slack
    // is under two bytes for each of the 40,000 nodes, so leaked nodes could not hide in it.
    const size_t in_use = mallinfo2().uordblks;
    for (int n = 0; n < 20000; ++n) {
        PROP_LIST made;
        prop_list_set(made, a);
        prop_list_set(made, b);
        prop_list_free(made);
    }
    // Nothing of 40,000 nodes stays (a sanitizer's allocator reports no figures: 0 == 0).
    EXPECT_LT(mallinfo2().uordblks, in_use + 64 * 1024);
    // Freed only after the second reading, because its nodes were counted in the first.
    prop_list_free(list);
}

} // namespace
