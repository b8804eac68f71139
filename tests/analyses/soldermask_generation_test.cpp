// Soldermask generation: the swell methods and the fixed amount on apertures (a table), then a
// real pad layer swelled onto an empty layer (every pad once, its aperture grown by the amount,
// the layer named and typed), rounded corners only where they fit, generation onto the padmaster
// itself, an undefined D code and a refused warning 25 that leave the soldermask layer as it was
// and no new D codes, and the automation setups refusing bad values.
#include "analyses/layercompare/layer_compare.h"
#include "analyses/soldermask/soldermask_generation.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/TEXT_BLOCK.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/text_geometry.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

struct SwellCase {
    std::string name;
    int shape, x, y;
    uint8_t mode, method;
    double percentage;
    int amount;
    bool ok;
    int want_x, want_y;
};

class SoldermaskSwell : public ::testing::TestWithParam<SwellCase> {};

TEST_P(SoldermaskSwell, GrowsTheApertureByTheOptions) {
    const SwellCase& c = GetParam();
    APERTURE a;
    a.reset(c.shape);
    a.x = c.x;
    a.y = c.y;
    SOLDERMASK_SWELL s;
    s.mode = c.mode;
    s.method = c.method;
    s.percentage = c.percentage;
    s.amount = c.amount;
    EXPECT_EQ(s.apply(a), c.ok);
    if (c.ok) {
        const lPOINT size = a.get_size(true);
        EXPECT_NEAR(size.x, c.want_x, 1);
        EXPECT_NEAR(size.y, c.want_y, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, SoldermaskSwell,
    ::testing::Values(
        SwellCase{"fixed", k_shape_rectangle, 1000, 500, 1, 0, 0, 200, true, 1200, 700},
        SwellCase{"max_dimension", k_shape_rectangle, 1000, 500, 0, 0, 110, 0, true, 1100, 600},
        SwellCase{"independent", k_shape_rectangle, 1000, 500, 0, 1, 110, 0, true, 1100, 550},
        SwellCase{"scale", k_shape_rectangle, 1000, 500, 0, 2, 110, 0, true, 1100, 550},
        SwellCase{"area_grow", k_shape_rectangle, 1000, 500, 0, 3, 110, 0, true, 1033, 533},
        SwellCase{"area_scale", k_shape_rectangle, 1000, 500, 0, 4, 110, 0, true, 1049, 524},
        SwellCase{"area_shrink", k_shape_rectangle, 1000, 500, 0, 3, 50, 0, true, 809, 309},
        SwellCase{"circle", k_shape_circle, 1000, 0, 0, 1, 120, 0, true, 1200, 1200},
        SwellCase{"hundred_0", k_shape_rectangle, 1000, 500, 0, 0, 100, 0, true, 1000, 500},
        SwellCase{"hundred_3", k_shape_rectangle, 1000, 500, 0, 3, 100, 0, true, 1000, 500},
        SwellCase{"hundred_4", k_shape_rectangle, 1000, 500, 0, 4, 100, 0, true, 1000, 500},
        SwellCase{"other_method", k_shape_rectangle, 1000, 500, 0, 9, 150, 0, true, 1000, 500}),
    [](const auto& info) { return info.param.name; });

class SoldermaskGeneration : public ImportedBoardEnv {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        using namespace settings_field;
        g_app_settings.set(soldermask_swell_mode, uint8_t(1));
        g_app_settings.set(soldermask_fixed_amount, int32_t(4000)); // 4 mil
        g_app_settings.set(soldermask_tolerance, int32_t(0));
        g_app_settings.set(soldermask_flags, uint8_t(k_mask_new_dcodes));
        g_app_settings.set(soldermask_round_index, uint8_t(2));
        g_soldermask = SOLDERMASK_RUN_OPTIONS{};
        g_soldermask.first_new_dcode = 500;
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, k_pads, 1));
        LAYER_DESCRIPTORS[1].name = "rs232_cm.top";
    }
    // Pad count per aperture extent of a layer.
    static std::map<std::pair<int, int>, int> pads_by_size(int layer) {
        std::map<std::pair<int, int>, int> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        if (const APERTURE* a = aperture_of_slot(r->slot)) {
                            const lPOINT e = a->get_size(true);
                            out[{e.x, e.y}] += r->item_count();
                        }
        return out;
    }
    static int dcode_count() {
        int n = 0;
        for_each_dcode([&](DIX_DESC&) { ++n; });
        return n;
    }
    static constexpr const char* k_pads = "gerbv/example/orcad/rs232_cm.top";
};

TEST_F(SoldermaskGeneration, EveryPadIsCopiedGrownByTheAmount) {
    const auto source = pads_by_size(1);
    int pads = 0;
    std::map<std::pair<int, int>, int> expected;
    for (const auto& [size, n] : source) {
        pads += n;
        expected[{size.first + 4000, size.second + 4000}] += n;
    }
    ASSERT_GT(pads, 20);
    EXPECT_EQ(generate_soldermask(1, 3), pads);
    EXPECT_EQ(pads_by_size(3), expected);
    EXPECT_EQ(LAYER_DESCRIPTORS[3].name, CString("rs232_cm.msk"));
    EXPECT_EQ(LAYER_DESCRIPTORS[3].type, k_lt_msu);
    // A second run onto the same layer, cleared first: the same pads, not twice as many.
    g_app_settings.set(settings_field::soldermask_flags, uint8_t(k_mask_new_dcodes | k_mask_clear_first));
    LAYER_DESCRIPTORS[3].name = "kept";
    EXPECT_EQ(generate_soldermask(1, 3), pads);
    EXPECT_EQ(pads_by_size(3), expected);
    EXPECT_EQ(LAYER_DESCRIPTORS[3].name, CString("kept"));
    // Onto the padmaster itself: added beside the pads, nothing cleared or renamed.
    EXPECT_EQ(generate_soldermask(1, 1), pads);
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name, CString("rs232_cm.top"));
    int on_one = 0;
    for (const auto& [size, n] : pads_by_size(1))
        on_one += n;
    EXPECT_EQ(on_one, 2 * pads);
}

TEST_F(SoldermaskGeneration, RoundedCornersOnlyWhereTwiceTheRadiusFits) {
    const int r = define_test_dcode(301, k_shape_rectangle, 10000, 6000);
    const int q = define_test_dcode(302, k_shape_rectangle, 3000, 3000);
    const int c = define_test_dcode(303, k_shape_circle, 8000, 0);
    pad(0, 5, 1, r, 0, 0);
    pad(0, 5, 1, q, 50000, 0);
    pad(0, 5, 1, c, 90000, 0);
    g_app_settings.set(settings_field::soldermask_fixed_amount, int32_t(0));
    g_soldermask.corner_radius = VALUE_WITH_UNITS(0.2, k_unit_mil); // 2000 units
    EXPECT_EQ(generate_soldermask(5, 6), 3);
    std::map<int, int> shapes;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[6].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            shapes[aperture_of_slot(r->slot)->shape] += r->item_count();
    EXPECT_EQ(shapes[k_shape_rounded_rect], 1) << "10000 x 6000 takes corners of 2000";
    EXPECT_EQ(shapes[k_shape_rectangle] + shapes[k_shape_square], 1) << "3000 x 3000 does not";
    EXPECT_EQ(shapes[k_shape_circle], 1);
}

TEST_F(SoldermaskGeneration, AFailedRunLeavesTheMaskLayerAndTheDCodesAsTheyWere) {
    // The soldermask layer holds a pad; the run is to clear it first.
    const int kept = define_test_dcode(310, k_shape_circle, 700, 0);
    pad(0, 3, 1, kept, 100, 100);
    g_app_settings.set(settings_field::soldermask_flags,
                       uint8_t(k_mask_new_dcodes | k_mask_clear_first));
    const int dcodes = dcode_count();
    // An undefined D code on the padmaster: error 50.
    const int undefined = define_test_dcode(311, k_shape_circle, 500, 0);
    g_dcode_table.entries[undefined].aperture.reset(k_shape_undefined);
    pad(0, 1, 1, undefined, 0, 0);
    EXPECT_EQ(generate_soldermask(1, 3), -1);
    EXPECT_EQ(g_last_error_code, 50);
    EXPECT_EQ(pads_by_size(3), (std::map<std::pair<int, int>, int>{{{700, 700}, 1}}));
    EXPECT_EQ(dcode_count(), dcodes + 1);
    g_dcode_table.entries[undefined].aperture.reset(k_shape_circle);
    g_dcode_table.entries[undefined].aperture.x = 500;
    const int imported = dcode_count();
    // No room for new D codes past D99999 after the first: warning 25, refused.
    g_soldermask.first_new_dcode = 99999;
    g_verbosity = 1;
    sink.next_answer = IDNO;
    EXPECT_EQ(generate_soldermask(1, 3), -1);
    EXPECT_EQ(pads_by_size(3), (std::map<std::pair<int, int>, int>{{{700, 700}, 1}}));
    EXPECT_EQ(dcode_count(), imported) << "the D codes made for the stopped run are gone";
    EXPECT_GE(imported, dcodes);
}

// Text on the padmaster goes onto the soldermask with the traces option only: a text in a font
// of the catalogue is drawn anew with its pen swelled, the strokes of a text in another font
// are copied as loose elements of the swelled D code.
TEST_F(SoldermaskGeneration, TextIsDrawnWithTheSwelledPenOrCopiedStrokeByStroke) {
    const int pen = define_test_dcode(320, k_shape_circle, 1000, 0);
    const auto text_block = [&](const char* text, int32_t x) {
        TEXT_BLOCK* b = create_text_block(get_insert_list(0, 5, 1), pen);
        set_text_font(*b, k_font_4x7);
        b->text = text;
        b->origin = lPOINT{x, 0};
        b->style.height = 70000;
        EXPECT_TRUE(text_element_make_geometry(*b));
        static_cast<REGION*>(b->owner)->recompute_extent();
        return b;
    };
    text_block("AB", 0);
    TEXT_BLOCK* other = text_block("C", 500000);
    // The dot-matrix font draws its dots as pads.
    int strokes = 0;
    for (REGION* r = other->first; r; r = r->next)
        if (r->kind == KIND_TRACE || r->kind == KIND_PAD)
            strokes += r->item_count();
    ASSERT_GT(strokes, 0);
    other->font_name = "No Such Font";
    g_app_settings.set(settings_field::soldermask_flags, uint8_t(k_mask_new_dcodes));
    EXPECT_EQ(generate_soldermask(5, 6), 0) << "pads only: the text stays behind";
    g_app_settings.set(settings_field::soldermask_flags,
                       uint8_t(k_mask_new_dcodes | k_mask_traces));
    EXPECT_GT(generate_soldermask(5, 6), 0);
    int blocks = 0, loose = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[6].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            const APERTURE* a = aperture_of_slot(r->slot);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->x, 5000) << "the pen grown by 4 mil";
            if (r->kind == KIND_TEXT) {
                ++blocks;
                EXPECT_EQ(r->text_block()->text.str(), "AB");
                EXPECT_EQ(r->text_block()->origin, lPOINT(0, 0));
                EXPECT_NE(r->text_block()->first, nullptr) << "its strokes are drawn";
            } else if (r->kind == KIND_TRACE || r->kind == KIND_PAD) {
                loose += r->item_count();
            }
        }
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(loose, strokes);
}

TEST_F(SoldermaskGeneration, AutomationSetupsRefuseBadValuesAndChangeNothing) {
    using namespace settings_field;
    const uint8_t flags = g_app_settings.get(soldermask_flags);
    const uint8_t method = g_app_settings.get(soldermask_method);
    EXPECT_FALSE(SoldermaskSetupDCodes(1, 1, -1.0, 100));
    EXPECT_FALSE(SoldermaskSetupDCodes(1, 1, 1.0, 3));
    EXPECT_FALSE(SoldermaskSetupSwell(0, 0.0, 1, 1.0, 0, 0));
    EXPECT_FALSE(SoldermaskSetupSwell(0, 110.0, 7, 1.0, 0, 0));
    EXPECT_FALSE(SoldermaskSetupSwell(1, 110.0, 1, -2.0, 0, 0));
    EXPECT_EQ(g_app_settings.get(soldermask_flags), flags);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_TRUE(SoldermaskSetupSwell(1, 120.0, 3, 2.5, 1, 1));
    EXPECT_EQ(g_app_settings.get(soldermask_fixed_amount), int32_t(std::lround(2.5 * g_user_unit_factor)));
    EXPECT_EQ(g_app_settings.get(soldermask_method), method) << "the method is kept by percentage only";
    EXPECT_TRUE(SoldermaskSetupSwell(0, 120.0, 3, 2.5, 1, 1));
    EXPECT_EQ(g_app_settings.get(soldermask_method), 3);
    EXPECT_EQ(g_app_settings.get(soldermask_flags) & (k_mask_heat_reliefs | k_mask_traces),
              k_mask_heat_reliefs | k_mask_traces);
    EXPECT_EQ(GenerateSoldermask(0, 3, 0, 0, 0), -1);
    EXPECT_EQ(GenerateSoldermask(1, 256, 0, 0, 0), -1);
}

// KiCad's own plot of its ecc83 demo board (tests/app/data/kicad_ecc83, made once by
// scripts/plot_kicad_board.py): the board's mask expansion is 0, so KiCad's mask openings are its
// pads as they are (the copper file also flashes a 0.35 mm dot inside each pad). The mask made
// from the front copper's pads with that expansion as a fixed swell covers the same area as
// KiCad's mask layer (the copper compare finds nothing); a swell of 4 mil does not.
class SoldermaskKicadOracle : public ImportedBoardEnv {
protected:
    void import_plot(const char* name, int layer) {
        const std::string source =
            std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/kicad_ecc83/" + name;
        const std::string copy = folder.file(name);
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(import_gerber_file(copy.c_str(), layer)) << g_last_error_text.GetString();
    }
};

TEST_F(SoldermaskKicadOracle, TheBoardsExpansionAsAFixedSwellGivesKicadsOwnMask) {
    ASSERT_NO_FATAL_FAILURE(import_plot("ecc83-pp-F_Cu.gbr", 1));
    ASSERT_NO_FATAL_FAILURE(import_plot("ecc83-pp-F_Mask.gbr", 2));
    using namespace settings_field;
    g_app_settings.set(soldermask_swell_mode, uint8_t(1));
    g_app_settings.set(soldermask_fixed_amount, int32_t(0));
    g_app_settings.set(soldermask_tolerance, int32_t(0));
    g_app_settings.set(soldermask_flags, uint8_t(k_mask_new_dcodes | k_mask_clear_first));
    // The finest rounding of the new D codes' sizes (KiCad's are in microns).
    g_app_settings.set(soldermask_round_index, uint8_t(4));
    g_soldermask = SOLDERMASK_RUN_OPTIONS{};
    g_soldermask.first_new_dcode = 500;
    const int pads = generate_soldermask(1, 3);
    ASSERT_GT(pads, 30);
    // KiCad's mask file is a negative image (its flashes are the openings), as ours is.
    ASSERT_NE(LAYER_DESCRIPTORS[2].state & LAYER_NEGATIVE, 0u);
    LAYER_DESCRIPTORS[3].state |= LAYER_NEGATIVE;
    const int32_t tolerance = int32_t(std::lround(0.5 * g_db_units_per_mil));
    EXPECT_EQ(compare_layer_lists({3}, {2}, k_compare_copper, 1000, tolerance), 0);
    g_app_settings.set(soldermask_fixed_amount, int32_t(std::lround(4 * g_db_units_per_mil)));
    ASSERT_EQ(generate_soldermask(1, 3), pads);
    EXPECT_GT(compare_layer_lists({3}, {2}, k_compare_copper, 1000, tolerance), 0);
}

} // namespace
