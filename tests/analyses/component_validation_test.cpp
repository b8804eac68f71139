// Validate Components on a small board built in the tables: a resistor on its copper passes; a
// pin off copper gives "Disconnected pin"; a component off the board "Component outside board
// outline"; one 100 mil inside the edge the closer-than marker with the margin 120; connectors
// are skipped when the option is off; components of a 2 x 2 step-and-repeat block are checked
// once per copy at the copy's offset; copies of a block that overlap each other are reported
// (the overlap check applies the copy offsets as the other checks do).
#include "analyses/component_validation.h"

#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/units.h"
#include "polyops/set_operations.h"
#include "support/database_test_dcode.h"
#include "support/database_undo_env.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int k_cpu = 1, k_cmu = 2, k_bol = 3;

class ComponentValidationTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_boolean_engine();
        clear_dcode_table();
        g_marker_list.clear();
        for (int l = 1; l <= 4; ++l)
            reset_layer_desc(l);
        LAYER_DESCRIPTORS[k_cpu].type = k_lt_cpu;
        LAYER_DESCRIPTORS[k_cmu].type = k_lt_cmu;
        LAYER_DESCRIPTORS[k_bol].type = k_lt_bol;
        set_display_unit(1);
        KRV::g_packages.packages.clear();
        saved_ = g_app_settings;
        set_comp_val_margin(VALUE_WITH_UNITS(120, 1));
        set_comp_val_connectors_also(true);
        mil_ = int32_t(std::lround(g_db_units_per_mil));
        // RES: outline 120 x 60 mil, pins 30 x 30 mil at -40 and +40.
        auto p = std::make_unique<KRV::Package>();
        p->name = "RES";
        p->units = 1;
        p->outlines.push_back(KRV::PackagePolygon::from_lpoly(lPOLY(lRECT(-60, -30, 60, 30)), 1));
        for (int x : {-40, 40}) {
            KRV::PackagePin pin;
            pin.name.Format("%d", x < 0 ? 1 : 2);
            pin.outline = KRV::PackagePolygon::from_lpoly(lPOLY(lRECT(x - 15, -15, x + 15, 15)), 1);
            p->pins.push_back(pin);
        }
        p->compute_box();
        KRV::g_packages.packages.push_back(std::move(p));
        copper_ = define_test_dcode(10, k_shape_circle, 44 * mil_, 0);
        // The board: 5000 x 3000 mil.
        EL_PLACE{0, k_bol, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(new lPOLYGROUP(lPOLY(lRECT(0, 0, 5000 * mil_, 3000 * mil_))));
    }
    void TearDown() override {
        g_marker_list.clear();
        KRV::g_packages.packages.clear();
        g_app_settings = saved_;
        UndoTestEnv::TearDown();
    }

    lPOINT at(int x_mil, int y_mil) const { return {x_mil * mil_, y_mil * mil_}; }
    void copper(int x_mil, int y_mil) { pad(0, k_cpu, 1, copper_, x_mil * mil_, y_mil * mil_); }
    void component(const char* name, int x_mil, int y_mil) {
        EL_PLACE{0, k_cmu, 1}.add_region(KIND_COMPONENT, NO_SLOT);
        auto c = std::make_shared<KRV::ComponentInfo>(0, at(x_mil, y_mil));
        c->refDesignator = name;
        cursor_insert_item(new COMP_ITEM(std::move(c)));
    }
    void block_component(const char* name, int x_mil, int y_mil, int nx, int ny, int dx, int dy) {
        SR_BLOCK* sr =
            sr_block(ELEMENT_TABLES[0].layers[k_cmu].get_sublayer(1), nx, ny, dx * mil_, dy * mil_);
        g_insert_list_override = sr;
        component(name, x_mil, y_mil);
        g_insert_list_override = nullptr;
    }
    // Text and place (mil) of every marker, sorted.
    std::multiset<std::pair<std::string, lPOINT>> markers() const {
        std::multiset<std::pair<std::string, lPOINT>> out;
        for (const GX_MARKER& m : g_marker_list.markers) {
            const lPOINT p = m.location();
            out.insert({m.text.str(), {p.x / mil_, p.y / mil_}});
        }
        return out;
    }

    APP_SETTINGS saved_;
    int32_t mil_ = 1;
    int copper_ = 0;
};

TEST_F(ComponentValidationTest, ChecksOfOneSide) {
    copper(960, 1000), copper(1040, 1000);
    component("R1", 1000, 1000); // on its copper
    copper(1460, 1000);
    component("R2", 1500, 1000); // second pin off copper
    component("R3", 7000, 1000); // off the board
    component("R4", 160, 1500);  // 100 mil inside the left edge
    component("J1", 2000, 1000); // a connector on nothing
    const VALIDATION_RESULT r = run_component_validation();
    EXPECT_EQ(r.report.str(), "Layers 2 <-> 1: errors found");
    const std::multiset<std::pair<std::string, lPOINT>> want = {
        {"Disconnected pin", {1540, 1000}},
        {"Component outside board outline", {7000, 1000}},
        {"Component closer than 120 to board outline", {50, 1470}},
        {"Disconnected pin", {1960, 1000}},
        {"Disconnected pin", {2040, 1000}},
    };
    EXPECT_EQ(markers(), want);
    EXPECT_EQ(r.markers, 5);

    // Connectors off: J1 gives nothing; the job is unchanged by the runs.
    set_comp_val_connectors_also(false);
    const int before = ELEMENT_TABLES[0].count_elements();
    run_component_validation();
    EXPECT_EQ(markers().count({"Disconnected pin", {1540, 1000}}), 1u);
    EXPECT_EQ(markers().size(), 3u);
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), before);
}

TEST_F(ComponentValidationTest, BlockCopiesAreCheckedAtTheirOffsets) {
    copper(2960, 2000), copper(3040, 2000);
    block_component("R5", 3000, 2000, 2, 2, 300, 300);
    run_component_validation();
    std::multiset<std::pair<std::string, lPOINT>> want;
    for (const lPOINT off : {lPOINT(300, 0), lPOINT(0, 300), lPOINT(300, 300)})
        for (int x : {2960, 3040})
            want.insert({"Disconnected pin", {x + off.x, 2000 + off.y}});
    EXPECT_EQ(markers(), want);
}

TEST_F(ComponentValidationTest, OverlappingCopiesOfABlockAreReported) {
    for (int x : {3960, 4040, 4060, 4140})
        copper(x, 500);
    block_component("R6", 4000, 500, 2, 1, 100, 0);
    run_component_validation();
    const std::multiset<std::pair<std::string, lPOINT>> want = {
        {"Component overlaps other component", {4000, 500}},
        {"Component overlaps other component", {4100, 500}},
    };
    EXPECT_EQ(markers(), want);
}

TEST_F(ComponentValidationTest, NoPairGivesNoReport) {
    LAYER_DESCRIPTORS[k_cpu].type = k_lt_cpl; // copper of the other side only
    component("R1", 1000, 1000);
    EXPECT_TRUE(validate_components_enabled());
    EXPECT_TRUE(run_component_validation().report.IsEmpty());
    validate_components();
    EXPECT_EQ(box_texts().back(), "No matching component and copper layers found");
}

TEST_F(ComponentValidationTest, OptionsKeepTheirUnit) {
    set_comp_val_margin(VALUE_WITH_UNITS(CString("3mm")));
    EXPECT_EQ(comp_val_margin().unit, 3);
    EXPECT_DOUBLE_EQ(comp_val_margin().value, 3);
    set_pad_spacing_setting(VALUE_WITH_UNITS(0.25, 3));
    EXPECT_DOUBLE_EQ(pad_spacing_setting().value, 0.25);
    APP_SETTINGS fresh;
    EXPECT_DOUBLE_EQ(fresh.get(settings_field::comp_val_margin_value), 120);
    EXPECT_EQ(fresh.get(settings_field::comp_val_margin_unit), 1);
    EXPECT_EQ(fresh.get(settings_field::comp_val_connectors_also), 1);
}

} // namespace
