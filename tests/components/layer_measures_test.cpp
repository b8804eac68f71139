// The guarded layer Boolean entry points on ekf2's l1 and gnd against shapely (the layers'
// outlines exported as a polygons file), with their texts and their layer check; Area Range's
// inclusive limits, kept in the settings; the ratio rule on a turned pad (aspect 4, area 1.33333) and its refusal of
// a wall thickness of 0.
#include "components/layer_measures.h"

#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/undo_execution.h"
#include "export/polygons_file.h"
#include "foundation/APP_SETTINGS.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "layers_dcodes/layer_booleans.h"
#include "polyops/set_operations.h"
#include "support/database_test_dcode.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

class LayerMeasuresTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_boolean_engine();
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        for (int l = 1; l <= 4; ++l)
            reset_layer_desc(l);
    }
    TestFolder folder_;
};

double relative(double a, double b) {
    return std::fabs(a - b) / std::max(1.0, std::fabs(b));
}

TEST_F(LayerMeasuresTest, BooleansOfEkf2AgreeWithShapelyAndWithEachOther) {
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, "gerbv/example/ekf2/l1.grb", 1));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, "gerbv/example/ekf2/gnd.grb", 2));
    // The layers' outlines as the program exports them, for the oracle; each layer is merged
    // once, for both the export and its area.
    POLYGONS_BY_BOARD_LAYER exported;
    double merged[3] = {0, 0, 0};
    for (int l = 1; l <= 2; ++l) {
        lPOLYGROUP_CHAIN area = layer_area(l);
        merged[l] = area.area();
        while (lPOLYGROUP* g = area.pop_front())
            exported.add_group(l, g);
    }
    const std::string file = folder_.file("layers.pol");
    ASSERT_TRUE(exported.write_polygons_file(file.c_str(), false));
    std::istringstream oracle(
        program_output("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                       "/tests/components/layer_boolean_oracle.py' '" + file + "'"));
    double want[5] = {0, 0, 0, 0, 0};
    for (double& w : want)
        ASSERT_TRUE(oracle >> w);
    ASSERT_GT(want[3], 0);

    const double a = merged[1], b = merged[2];
    EXPECT_LT(relative(a, want[0]), 0.005);
    EXPECT_LT(relative(b, want[1]), 0.005);
    clear_undo();
    std::string status;
    const auto run = [&](int (*entry)(int, int)) {
        const int n = entry(1, 2);
        EXPECT_GT(n, 0);
        status = g_status_text.str();
        const double got = layer_area(1).area();
        EXPECT_TRUE(undo_last_step());
        return std::pair<int, double>{n, got};
    };
    const auto [n_or, area_or] = run(run_layers_or);
    EXPECT_EQ(box_texts().back(), count_found_text(n_or, "polygon", "resulting").str());
    const auto [n_and, area_and] = run(run_layers_and);
    EXPECT_EQ(status, "Layer 1 changed");
    const auto [n_minus, area_minus] = run(run_layers_minus);
    EXPECT_EQ(box_texts().back(), count_found_text(n_minus, "polygon", "resulting").str());
    EXPECT_LT(relative(area_or, want[2]), 0.005);
    EXPECT_LT(relative(area_and, want[3]), 0.005);
    EXPECT_LT(relative(area_minus, want[4]), 0.005);
    EXPECT_LT(relative(area_or, a + b - area_and), 0.005);
    EXPECT_NEAR(layer_area(1).area(), a, 1e-6 * a) << "undo gave layer 1 back";
}

TEST_F(LayerMeasuresTest, LayerChecksAndNoChange) {
    const int big = define_test_dcode(10, k_shape_circle, 10000, 0);
    const int small = define_test_dcode(11, k_shape_circle, 1000, 0);
    pad(0, 1, 1, small, 0, 0);
    pad(0, 2, 1, big, 0, 0);
    for (const auto& [x, y] : {std::pair{0, 2}, {1, 256}, {256, 1}}) {
        g_last_error_code = 0;
        EXPECT_EQ(run_layers_or(x, y), 0);
        EXPECT_EQ(g_last_error_code, 158) << x << " " << y;
        EXPECT_EQ(run_layers_and(x, y), 0);
        EXPECT_EQ(run_layers_minus(x, y), 0);
    }
    // Layer 1 lies wholly inside layer 2: AND changes nothing.
    EXPECT_EQ(run_layers_and(1, 2), 0);
    EXPECT_EQ(g_status_text.str(), "No change");
    // One polygon out of the union: the text of the count 1.
    EXPECT_EQ(run_layers_or(1, 2), 1);
    EXPECT_EQ(box_texts().back().rfind("One", 0), 0u) << box_texts().back();
}

TEST_F(LayerMeasuresTest, AreaRangeTakesBothLimits) {
    EXPECT_TRUE(area_in_range(100, 100, 200));
    EXPECT_TRUE(area_in_range(200, 100, 200));
    EXPECT_FALSE(area_in_range(99.999, 100, 200));
    EXPECT_FALSE(area_in_range(200.001, 100, 200));
}

TEST_F(LayerMeasuresTest, AreaRangeLimitsLiveInTheSettings) {
    const std::array<uint8_t, 10> before = [] {
        std::array<uint8_t, 10> b{};
        std::memcpy(b.data(), g_app_settings.image() + 4312, b.size());
        return b;
    }();
    // Never set: both undefined, so nothing can pass the upper limit.
    set_area_range(VALUE_WITH_UNITS{}, VALUE_WITH_UNITS{});
    EXPECT_EQ(area_range_low().unit, -1);
    EXPECT_TRUE(std::isinf(area_range_high().to_db_area()));
    // A float keeps 0.1 and 2.5 as typed (read back through its shortest text), each with its
    // own unit, in the ten bytes from 4312 only.
    const std::array<uint8_t, 4> after_image = [] {
        std::array<uint8_t, 4> a{};
        std::memcpy(a.data(), g_app_settings.image() + 4322, a.size());
        return a;
    }();
    set_area_range(VALUE_WITH_UNITS{0.1, 3}, VALUE_WITH_UNITS{2.5, 1});
    EXPECT_EQ(area_range_low().value, 0.1);
    EXPECT_EQ(area_range_low().unit, 3);
    EXPECT_EQ(area_range_high().value, 2.5);
    EXPECT_EQ(area_range_high().unit, 1);
    EXPECT_EQ(std::memcmp(g_app_settings.image() + 4322, after_image.data(), after_image.size()), 0);
    // An undefined unit or a number that is no number is stored as no limit.
    set_area_range(VALUE_WITH_UNITS{5, -1}, VALUE_WITH_UNITS{std::nan(""), 1});
    EXPECT_EQ(area_range_low().unit, -1);
    EXPECT_EQ(area_range_high().unit, -1);
    std::memcpy(g_app_settings.image() + 4312, before.data(), before.size());
}

TEST_F(LayerMeasuresTest, RatiosOfATurnedPadAndTheThicknessGuard) {
    const double per_mm = g_db_units_per_mil * 1000 / 25.4;
    APERTURE r;
    r.reset(k_shape_rectangle);
    r.x = int32_t(std::lround(1.0 * per_mm));
    r.y = int32_t(std::lround(0.5 * per_mm));
    r.set_rotation(30);
    ASSERT_TRUE(define_dcode(r, 10));
    REGION* region = pad(0, 1, 1, dcode_slot_of(10), 0, 0);
    const DBP element{region, region->first_item()};
    RATIO_RULE rule;
    rule.thickness = int32_t(std::lround(0.125 * per_mm));
    rule.measure = 0;
    EXPECT_NEAR(element_ratio(rule, element), 4.0, 0.01);
    rule.measure = 1;
    EXPECT_NEAR(element_ratio(rule, element), 1.33333, 0.005);
    rule.comparison = 0;
    rule.threshold = 1.3;
    EXPECT_TRUE(ratio_rule_passes(rule, element));
    rule.comparison = 1;
    EXPECT_FALSE(ratio_rule_passes(rule, element));
    // A wall thickness of 0 is no divisor: no ratio, and the selection refuses it.
    rule.thickness = 0;
    EXPECT_EQ(element_ratio(rule, element), 0);
    EXPECT_FALSE(ratio_rule_passes(rule, element));
    EXPECT_EQ(select_by_ratio(rule), -1);
    EXPECT_EQ(box_texts().back(), "Wall thickness must be larger than 0");
    const CString text = ratio_report_text(RATIO_RULE{0, 1, 0, 4}, 3, 7, "0.125 mm");
    EXPECT_EQ(text.str(), "Selected 3 elements in layer 7 using:\nd = dimension of bounding box\n"
                          "ratio = min(d.x, d.y) / (0.125 mm)\nRule: ratio > 4");
}

} // namespace
