// The pad-pattern, validation and measure rows driven from their menus on gerbv's protel-pnp
// board opened through the program (a private copy), offscreen, with pictures of their dialogs
// under build/tests/ui_captures: Find Similar Footprints selects every part whose pads repeat
// the two pads of one top 0805_REFL (the placement file's positions are the oracle);
// Validate Components with a package per footprint made from one part's own pads, the
// placement fixture and a board outline round the copper; Validation Options; Area Range with
// both limits equal and kept over a restart; Validate
// Ratios with its rule text; the layer Boolean OR row through the guarded entry point.
#include "chosen_file_driver.h"
#include "protel_part_pads.h"
#include "real_app_env.h"

#include "analyses/component_validation.h"
#include "app/component_file_commands.h"
#include "app/dialogs/CSelectPadsByRatio.h"
#include "app/dialogs/CompValOptionsDlg.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/landing_commands.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/layer_measures.h"
#include "components/pad_patterns.h"
#include "database/DBP.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
#include "editing/package_commands.h"
#include "foundation/units.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CPickTwoLayersDlg.h"
#include "polyops/DBP_outlines.h"
#include "polysets/simple_pad_queries.h"
#include "view/flash_collection.h"
#include "view/markers.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const std::string k_protel = QUILLON_TESTDATA_DIR "/gerbv/example/protel-pnp";
// The other footprints whose two pads are those of an 0805_REFL, with their top parts matched.
const std::string k_same_pads = "";

class LandingCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        g_marker_list.clear();
        RealAppEnv::TearDown();
    }

    int layer_named(const char* suffix) {
        return layer_named_with_suffix(suffix);
    }

    double mil() const { return db_units_per(1); }

    // Selects the pads of the layer within `radius` mil of the point (mil); their number.
    int select_pads_near(int layer, double x, double y, double radius) {
        const double m = mil();
        return select_by_predicates(
            0, [layer](const REGION* r) { return r->layer() == layer && r->kind == KIND_PAD; },
            [&](const DBP& e) {
                const lPOINT p = static_cast<PAD_ITEM*>(e.item)->pos;
                return std::hypot(p.x / m - x, p.y / m - y) <= radius;
            });
    }

    // The selected pads of the layer, in mil.
    std::vector<std::pair<double, double>> selected_pads(int layer) {
        std::vector<std::pair<double, double>> out;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        out.emplace_back(p.x / mil(), p.y / mil());
                    }
        return out;
    }
};

TEST_F(LandingCommandsTest, FindSimilarFootprintsSelectsEveryRepeatOfAn0805) {
    open_board_copy(k_protel, "protel");
    ASSERT_FALSE(HasFatalFailure());
    const int gtl = layer_named(".GTL");
    ASSERT_GT(gtl, 0);
    const std::vector<PROTEL_PART> parts = protel_parts(k_protel);
    // R259: a top 0805_REFL turned by 180.
    ASSERT_EQ(select_pads_near(gtl, 3079.992, 1584.638, 70), 2);
    app->main_frame()->update_menu_states();
    run_menu_item(k_cmd_find_similar_footprints);
    save_ui_capture(app->main_frame(), "find_similar_footprints.png");
    int n = -1;
    ASSERT_EQ(std::sscanf(g_status_text.GetString(), "%d patterns selected", &n), 1)
        << g_status_text.str();
    const std::vector<std::pair<double, double>> pads = selected_pads(gtl);
    EXPECT_EQ(int(pads.size()), 2 * (n + 1));
    // Each top part's pads lie within 70 mil of its middle: the parts with both pads selected.
    std::map<std::string, int> matched_by_footprint;
    int matched = 0;
    for (const PROTEL_PART& p : parts) {
        if (!p.top)
            continue;
        int near = 0;
        for (const auto& [x, y] : pads)
            near += std::hypot(x - p.x, y - p.y) <= 70 ? 1 : 0;
        if (near == 2) {
            ++matched_by_footprint[p.footprint];
            ++matched;
        }
    }
    // Every top 0805_REFL, and the parts of other footprints with the same two pads (none on
    // this board: its 0805 and NFM21C parts have pads of other sizes).
    EXPECT_EQ(matched_by_footprint["0805_REFL"], 105);
    std::string others;
    for (const auto& [f, count] : matched_by_footprint)
        if (f != "0805_REFL")
            others += f + "=" + std::to_string(count) + " ";
    EXPECT_EQ(others, k_same_pads);
    EXPECT_EQ(matched, n + 1);
}

// Components > Convert Footprints to Components on the pads of one top 0805_REFL: every repeat
// of the two pads becomes a component of one generated package on the copper layer, numbered
// from the typed prefix (upper-cased), and the matched pads are gone.
TEST_F(LandingCommandsTest, ConvertFootprintsToComponentsMakesAComponentPerRepeatOfAn0805) {
    open_board_copy(k_protel, "protel");
    ASSERT_FALSE(HasFatalFailure());
    const int gtl = layer_named(".GTL");
    ASSERT_GT(gtl, 0);
    ASSERT_EQ(select_pads_near(gtl, 3079.992, 1584.638, 70), 2);
    const auto pads_near_parts = [&] {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[gtl].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            ++n;
        return n;
    };
    const int pads_before = pads_near_parts();
    KRV::g_packages.packages.clear();
    std::string caption;
    g_modal_driver = [&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        auto edits = d.findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 1);
        edits[0]->setText("c");
        save_ui_capture(&d, "convert_footprints_prefix.png");
        d.accept();
    };
    app->main_frame()->update_menu_states();
    run_menu_item(k_cmd_convert_footprints);
    EXPECT_EQ(caption, "Reference Designator Prefix");
    std::set<std::string> names;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[gtl].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_COMPONENT)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        names.insert(static_cast<COMP_ITEM*>(i)->ref_designator().str());
    // The 105 top 0805_REFL parts (Find Similar Footprints finds the same ones).
    EXPECT_EQ(names.size(), 105u);
    EXPECT_TRUE(names.count("C1") && names.count("C105")) << *names.begin();
    EXPECT_EQ(pads_near_parts(), pads_before - 2 * 105);
    ASSERT_EQ(KRV::g_packages.size(), 1u);
    EXPECT_EQ(KRV::g_packages.packages[0]->name, "AutoGenerated");
    EXPECT_EQ(g_status_text.str(), "105 components converted");
    KRV::g_packages.packages.clear();
}

TEST_F(LandingCommandsTest, ValidateComponentsOnTheBoardWithItsOutline) {
    open_board_copy(k_protel, "protel");
    ASSERT_FALSE(HasFatalFailure());
    const int gtl = layer_named(".GTL");
    ASSERT_GT(gtl, 0);
    // A package for every footprint of the top side, made from one part's own copper pads
    // (turned back about its middle when the footprint has turned parts only).
    std::vector<LAYER_PAD> pads;
    const std::vector<LAYER_PAD> openings = collect_layer_pads(layer_named(".GTS"));
    for (const LAYER_PAD& p : collect_layer_pads(gtl))
        for (const LAYER_PAD& o : openings)
            if (simple_pad_contains_point(o, p.x, p.y)) {
                pads.push_back(p);
                break;
            }
    std::vector<PROTEL_PART> top;
    for (const PROTEL_PART& p : protel_parts(k_protel))
        if (p.top)
            top.push_back(p);
    std::set<std::string> made;
    for (const PROTEL_PART& r : top) {
        if (made.count(r.footprint))
            continue;
        const std::vector<const LAYER_PAD*> mine = protel_own_pads(r, top, pads, mil());
        if (mine.empty())
            continue;
        const lPOINT c{int32_t(std::lround(r.x * mil())), int32_t(std::lround(r.y * mil()))};
        const int target = protel_package_layers(mine, r.degrees, c, mil());
        ASSERT_GT(target, 0) << r.footprint;
        ASSERT_TRUE(KRV::create_package_from_cam_data(target, c, r.footprint.c_str(), ""))
            << r.footprint << " " << g_last_error_text.str();
        LAYER_DESCRIPTORS[target].state &= ~LAYER_VISIBLE;
        made.insert(r.footprint);
    }
    EXPECT_EQ(made.size(), 36u); // all but the key far off the board
    // The placement fixture through Components > Import.
    const std::string pnp = folder.file("protel_pnp.krvpnp");
    std::filesystem::copy_file(
        std::string(QUILLON_SOURCE_DIR) + "/tests/components/data/protel_pnp.krvpnp", pnp);
    g_modal_driver = [&](QDialog& dialog) {
        if (dynamic_cast<CShowTextDialog*>(&dialog))
            dialog.accept();
        else
            choose_file(dialog, pnp);
    };
    run_menu_item(k_cmd_import_components);
    // A board outline 100 mil round the copper.
    const lRECT copper = ELEMENT_TABLES[0].layers[gtl].extent(false, false, true);
    const int bol = ELEMENT_TABLES[0].find_empty_layer_run(1);
    ASSERT_GT(bol, 0);
    LAYER_DESCRIPTORS[bol].type = k_lt_bol;
    LAYER_DESCRIPTORS[bol].state |= LAYER_VISIBLE;
    const int32_t m100 = int32_t(std::lround(100 * mil()));
    EL_PLACE{0, bol, 1}.add_region(KIND_POLYGON, NO_SLOT);
    add_polygon_item(new lPOLYGROUP(lPOLY(
        lRECT(copper.xmin - m100, copper.ymin - m100, copper.xmax + m100, copper.ymax + m100))));
    ELEMENT_TABLES[0].raise_highest(bol);
    set_display_unit(1);
    // Parts of footprints that have no package made from pads here (the key, the bottom
    // connector) were given the default footprint, whose pins are no pads: they are taken out.
    ASSERT_GT(select_by_predicates(
                  0, [](const REGION* r) { return r->kind == KIND_COMPONENT; },
                  [&](const DBP& e) {
                      return !made.count(static_cast<COMP_ITEM*>(e.item)->package_name().str());
                  }),
              0);
    delete_selected_on_visible_layers();
    deselect_all();
    int validated = 0;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_COMPONENT)
                        validated += r->item_count();
    EXPECT_GT(validated, 270);

    const auto texts = [] {
        std::multiset<std::string> out;
        for (const GX_MARKER& m : g_marker_list.markers)
            out.insert(m.text.str());
        return out;
    };
    run_menu_item(k_cmd_validate_components);
    save_ui_capture(app->main_frame(), "validate_components.png");
    EXPECT_EQ(g_status_text.str().rfind("Layers ", 0), 0u) << g_status_text.str();
    {
        // Every pin lies on its own pad: none is disconnected or on too small a pad.
        const std::multiset<std::string> found = texts();
        std::string all;
        for (const GX_MARKER& m : g_marker_list.markers)
            all += m.text.str() + " @" + std::to_string(m.box[0] / mil()) + "," +
                   std::to_string(m.box[1] / mil()) + "\n";
        EXPECT_EQ(found.count("Disconnected pin"), 0u) << all;
        EXPECT_EQ(found.count("Pad too small"), 0u) << all;
        EXPECT_EQ(found.count("No connection to copper"), 0u) << all;
        // The only findings: the two footprints of U200 (SOL-28 and SSOP-28 on one place) and
        // U100 (OPTO1, its outline the box of its pins) with DZ100 beside it, each of a pair.
        EXPECT_EQ(found.count("Component overlaps other component"), 4u) << all;
        EXPECT_EQ(found.size(), 4u) << all;
    }
    // Parts whose pads are the outermost copper lie 100 mil from this outline: closer than the
    // margin already. R260's markers come on top of these.
    const size_t outside = texts().count("Component outside board outline");
    const size_t closer = texts().count("Component closer than 120 to board outline");

    // R260 moved off the board, then 100 mil inside its left edge.
    COMP_ITEM* r260 = nullptr;
    for (int t = 0; t < 2 && !r260; ++t)
        for (int l = 1; l <= 255 && !r260; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s && !r260; s = s->next)
                for (REGION* r = s->first; r && !r260; r = r->next)
                    if (r->kind == KIND_COMPONENT)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            if (static_cast<COMP_ITEM*>(i)->ref_designator() == "R260")
                                r260 = static_cast<COMP_ITEM*>(i);
    ASSERT_NE(r260, nullptr);
    const lPOINT home = r260->center();
    r260->move_by(copper.xmax + 2000 * int32_t(mil()) - home.x, 0);
    run_menu_item(k_cmd_validate_components);
    EXPECT_EQ(texts().count("Component outside board outline"), outside + 1);
    // Turned by 90 its outline reaches about 40 mil left of its centre: 100 mil from the edge.
    const lRECT box = r260->extent();
    const int32_t left = copper.xmin - m100;
    r260->move_by(left + m100 - box.xmin, 0);
    run_menu_item(k_cmd_validate_components);
    EXPECT_EQ(texts().count("Component closer than 120 to board outline"), closer + 1)
        << g_status_text.str();
}

TEST_F(LandingCommandsTest, ValidationOptionsDialogKeepsItsAnswers) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    set_comp_val_margin(VALUE_WITH_UNITS(120, 1));
    set_comp_val_connectors_also(true);
    int shown = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CompValOptionsDlg*>(&dialog);
        ASSERT_NE(d, nullptr);
        ++shown;
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Components Validation Options");
        if (shown == 1) {
            EXPECT_EQ(d->edit(CompValOptionsDlg::k_id_margin)->text().toStdString(), "120 mil");
            EXPECT_TRUE(d->connectors()->isChecked());
            save_ui_capture(&dialog, "validation_options.png");
            d->edit(CompValOptionsDlg::k_id_margin)->setText("3 mm");
            d->connectors()->setChecked(false);
            dialog.accept();
        } else {
            EXPECT_EQ(d->edit(CompValOptionsDlg::k_id_margin)->text().toStdString(), "3 mm");
            EXPECT_FALSE(d->connectors()->isChecked());
            dialog.reject();
        }
    };
    run_menu_item(k_cmd_validation_options);
    EXPECT_EQ(comp_val_margin().unit, 3);
    EXPECT_DOUBLE_EQ(comp_val_margin().value, 3);
    EXPECT_FALSE(comp_val_connectors_also());
    run_menu_item(k_cmd_validation_options);
    EXPECT_EQ(shown, 2);
    // Convert Footprints to Components waits for selected pads.
    app->main_frame()->update_menu_states();
    ASSERT_NE(app->main_frame()->action(k_cmd_convert_footprints), nullptr);
    EXPECT_FALSE(app->main_frame()->action(k_cmd_convert_footprints)->isEnabled());
}

TEST_F(LandingCommandsTest, AreaRangeTakesBothLimitsAndRatiosShowTheirRule) {
    open_board_copy(k_protel, "protel");
    ASSERT_FALSE(HasFatalFailure());
    const int gtl = layer_named(".GTL");
    ASSERT_GT(gtl, 0);
    for (int l = 1; l <= 255; ++l)
        if (l != gtl && layer_has_data(l))
            LAYER_DESCRIPTORS[l].state &= ~LAYER_VISIBLE;
    g_selection_state.layer = gtl;
    // D16 (R 36 x 36 mil): 1296 square mil.
    g_modal_driver = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CDialogTwoAreas*>(&dialog);
        ASSERT_NE(d, nullptr) << dialog.windowTitle().toStdString();
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Range of Areas");
        save_ui_capture(&dialog, "area_range.png");
        d->edit(1280)->setText("1296 milSq");
        d->edit(1281)->setText("1296 milSq");
        dialog.accept();
    };
    run_menu_item(k_cmd_area_range);
    int selected = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[gtl].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const std::unique_ptr<lPOLYGROUP_CHAIN> o = outline(DBP{r, i});
                ASSERT_TRUE(o);
                EXPECT_NEAR(o->area() / (mil() * mil()), 1296, 0.01);
                ++selected;
            }
    EXPECT_GT(selected, 0);
    free_cached_outline();

    // Validate Ratios on the current layer with its rule text.
    g_selection_state.layer = gtl;
    g_modal_driver = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CSelectPadsByRatio*>(&dialog);
        ASSERT_NE(d, nullptr) << dialog.windowTitle().toStdString();
        save_ui_capture(&dialog, "validate_ratios.png");
        d->edit(k_id_wall_thickness)->setText("5 mil");
        d->radio(k_id_aspect_radio)->setChecked(true);
        d->edit(k_id_aspect_ratio)->setText("4");
        d->radio(k_id_larger_radio)->setChecked(true);
        dialog.accept();
    };
    run_menu_item(k_cmd_validate_ratios);
    // The status line shows the lines of the information box side by side.
    EXPECT_NE(g_status_text.str().find("ratio = min(d.x, d.y) / (5 mil)"), std::string::npos)
        << g_status_text.str();
    EXPECT_NE(g_status_text.str().find("Rule: ratio > 4"), std::string::npos);
    EXPECT_NE(g_status_text.str().find(" in layer " + std::to_string(gtl) + " using:"),
              std::string::npos);

    // The limits are kept in the settings: after a restart the dialog offers them again.
    stop();
    start({});
    ASSERT_FALSE(HasFatalFailure());
    open_board_copy(k_protel, "protel_again");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(area_range_low().value, 1296);
    EXPECT_EQ(area_range_high().value, 1296);
    EXPECT_EQ(area_range_high().unit, 1); // mil
    std::string offered;
    g_modal_driver = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CDialogTwoAreas*>(&dialog);
        ASSERT_NE(d, nullptr) << dialog.windowTitle().toStdString();
        offered = d->edit(1280)->text().toStdString() + " / " + d->edit(1281)->text().toStdString();
        dialog.reject();
    };
    run_menu_item(k_cmd_area_range);
    EXPECT_EQ(offered.substr(0, 4), "1296") << offered;
    EXPECT_NE(offered.find(" / 1296"), std::string::npos) << offered;
}

TEST_F(LandingCommandsTest, LayerOrRowRunsTheGuardedEntryPoint) {
    open_board_copy(k_protel, "protel");
    ASSERT_FALSE(HasFatalFailure());
    const int gtl = layer_named(".GTL"), gbl = layer_named(".GBL");
    ASSERT_GT(gtl, 0);
    ASSERT_GT(gbl, 0);
    g_modal_driver = [&](QDialog& dialog) {
        auto* picker = dynamic_cast<CPickTwoLayersDlg*>(&dialog);
        ASSERT_NE(picker, nullptr);
        save_ui_capture(&dialog, "layers_or.png");
        ASSERT_TRUE(picker->first_combo()->select_layer(gtl));
        ASSERT_TRUE(picker->second_combo()->select_layer(gbl));
        dialog.accept();
    };
    run_menu_item(34090);
    int n = -1;
    char noun[32] = {0};
    EXPECT_EQ(std::sscanf(g_status_text.GetString(), "%d %31s resulting", &n, noun), 2)
        << g_status_text.str();
    EXPECT_GT(n, 0);
}

} // namespace
