// Selecting components by name: which elements carry a name in each grouping (components by
// reference designator or package, pads and polygons by their component properties), what the
// two lists of the Components window hold, moving chosen names between them, and Select One
// selecting every component of a shared designator.
#include "view/component_selection.h"

#include "components/COMP_ITEM.h"
#include "database/DBP.h"
#include "database/EL_PLACE.h"
#include "database/component_attributes.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "support/components_packages.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

using namespace components_test;

namespace {

class ComponentSelection : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        KRV::g_packages.clear();
        g_component_grouping = 0;
        package_ = add_package(two_pin_package("SOT23", 20));
        add_package(two_pin_package("0603", 10));
    }
    void TearDown() override {
        KRV::g_packages.clear();
        g_component_grouping = 0;
        UndoTestEnv::TearDown();
    }
    // A component of the package at a point on a layer of a table.
    void component(int table, int layer, const char* designator, uint32_t package, int32_t x) {
        EL_PLACE{table, layer, 1}.add_region(KIND_COMPONENT, NO_SLOT);
        auto record = std::make_shared<KRV::ComponentInfo>(package, lPOINT(x, 0));
        record->refDesignator = designator;
        cursor_insert_item(new COMP_ITEM(record));
        refresh_highest_layers(15);
    }
    // A pad carrying component properties.
    static void named_pad(int table, int layer, const char* name, const char* type, int32_t x) {
        REGION* r = pad(table, layer, 1, slot(10), x, 0);
        ITEM_LINK* item = r->first_item();
        while (item && static_cast<PAD_ITEM*>(item)->pos.x != x)
            item = item->next;
        ASSERT_NE(item, nullptr);
        const DBP e{r, item};
        set_component_name(e, name);
        if (type)
            set_component_type(e, type);
        refresh_highest_layers(15);
    }
    static std::set<std::string> names(std::initializer_list<const char*> list) {
        std::set<std::string> out;
        for (const char* n : list)
            out.insert(n);
        return out;
    }
    uint32_t package_ = 0;
};

TEST_F(ComponentSelection, ListsHoldTheNamesOfEachTable) {
    component(0, 1, "U1", package_, 0);
    component(1, 1, "U2", package_, 5000);
    named_pad(0, 2, "R12", "0603", 100);
    pad(0, 2, 1, slot(11), 900, 0); // no name: never listed
    // A scratch group is left out.
    REGION* scratch = pad(0, 3, 2, slot(10), 0, 0);
    set_component_name(DBP{scratch, scratch->first_item()}, "HIDDEN");
    refresh_highest_layers(15);
    const COMPONENT_NAME_LISTS by_name = component_name_lists(0);
    EXPECT_EQ(by_name.visible, names({"R12", "U1"}));
    EXPECT_EQ(by_name.selected, names({"U2"}));
    const COMPONENT_NAME_LISTS by_type = component_name_lists(1);
    EXPECT_EQ(by_type.visible, names({"0603", "SOT23"}));
    EXPECT_EQ(by_type.selected, names({"SOT23"}));
}

TEST_F(ComponentSelection, AChosenNameMovesThePadsOfThatComponentToo) {
    component(0, 1, "R12", package_, 0);
    named_pad(0, 2, "R12", nullptr, 100);
    named_pad(0, 2, "R13", nullptr, 300);
    EXPECT_EQ(move_chosen_components(1, names({"R12"}), 0), 2);
    EXPECT_EQ(component_name_lists(0).selected, names({"R12"}));
    EXPECT_EQ(component_name_lists(0).visible, names({"R13"}));
    EXPECT_EQ(move_chosen_components(-1, names({"R12"}), 0), 2);
    EXPECT_TRUE(component_name_lists(0).selected.empty());
}

TEST_F(ComponentSelection, APackageNameSelectsEveryElementOfThatPackage) {
    component(0, 1, "U1", package_, 0);
    component(0, 1, "U2", package_, 5000);
    component(0, 1, "C1", 1, 9000);
    named_pad(0, 2, "C2", "SOT23", 100);
    EXPECT_EQ(move_chosen_components(1, names({"SOT23"}), 1), 3);
    EXPECT_EQ(component_name_lists(1).visible, names({"0603"}));
}

TEST_F(ComponentSelection, SelectOneSelectsEveryComponentOfTheName) {
    component(0, 1, "U7", package_, 0);
    component(0, 2, "U7", package_, 4000);
    component(0, 2, "U8", package_, 8000);
    named_pad(1, 3, "U7", nullptr, 100); // a selected pad: deselected, pads are not components
    EXPECT_EQ(component_designators(), names({"U7", "U8"}));
    EXPECT_EQ(select_components_named("U7"), 2);
    EXPECT_EQ(count_selected_elements(), 2);
}

TEST_F(ComponentSelection, NoComponentsMeansNoDesignators) {
    named_pad(0, 1, "R1", nullptr, 0);
    EXPECT_TRUE(component_designators().empty());
}

} // namespace
