// Stencil windows: the count exchange by rotation, the windows of one pad against shapely (the
// grid and the three diagonal modes), the X = 3, Y = 2 window sizes, a gap wider than the pad,
// and the windows step on the board: pads replaced by their windows in one undo step, the model
// shape picking its pads, the report, and Undo giving back the pads exactly.
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"
#include "stencil/stencil_settings.h"
#include "stencil/stencil_windows.h"

#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "foundation/exceptions.h"
#include "polysets/aperture_outlines.h"
#include "support/boolean_engine_guard.h"
#include "support/database_undo_env.h"
#include "support/foundation_units_scope.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace {

APERTURE rectangle(int32_t w, int32_t h, double rotation = 0) {
    APERTURE a;
    a.reset(k_shape_rectangle);
    a.x = w;
    a.y = h;
    a.set_rotation(rotation);
    return a;
}

std::vector<double> piece_areas(const lPOLYGROUP_CHAIN& chain) {
    std::vector<double> out;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        out.push_back(std::fabs(g->area()));
    std::sort(out.begin(), out.end());
    return out;
}

// Shapely's pieces for the pad box and the model's windows values.
std::vector<double> oracle_areas(const lRECT& box, const STENCIL_OPTIONS& o, int cx, int cy) {
    std::ostringstream command;
    command << "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                   "/tests/stencil/windows_oracle.py' "
            << box.xmin << ' ' << box.ymin << ' ' << box.xmax << ' ' << box.ymax << ' ' << o.gap
            << ' ' << cx << ' ' << cy << ' ' << (o.diagonal ? 1 : 0) << ' ' << int(o.diagonal_mode)
            << ' ' << o.segments_x << ' ' << o.segments_y;
    std::istringstream in(program_output(command.str()));
    std::vector<double> out;
    for (double a; in >> a;)
        out.push_back(a);
    return out;
}

class StencilWindowsTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        units_.emplace(100, k_unit_mil);
        clear_current_stencil_model();
    }
    void TearDown() override {
        clear_current_stencil_model();
        units_.reset();
        UndoTestEnv::TearDown();
    }
    // A windows model with the given counts and gap, no reduce/expand and sharp corners.
    static STENCIL_MODEL windows(int nx, int ny, int32_t gap) {
        STENCIL_MODEL m(STENCIL_WINDOWS);
        m.options.segments_x = nx;
        m.options.segments_y = ny;
        m.options.gap = gap;
        EXPECT_EQ(m.options.set_reduce_expand("0"), "");
        m.options.radius = 0;
        return m;
    }
    static std::vector<POLY_ITEM*> polygons(int table, int layer) {
        std::vector<POLY_ITEM*> out;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(static_cast<POLY_ITEM*>(i));
        return out;
    }
    std::optional<UnitsScope> units_;
    EngineGuard engine_;
};

TEST_F(StencilWindowsTest, CountsAreExchangedForQuarterTurnsOnly) {
    const struct {
        double rotation;
        bool swapped;
    } cases[] = {{0, false},   {45, false}, {46, true},   {90, true},    {100, true},
                 {134, true},  {135, false}, {180, false}, {270, true},  {-90, true},
                 {360, false}, {450, true}};
    for (const auto& c : cases)
        EXPECT_EQ(windows_counts_swapped(c.rotation), c.swapped) << c.rotation;
}

TEST_F(StencilWindowsTest, GridWindowsOfThreeByTwo) {
    // A 60 x 40 mil pad, gap 5 mil: two vertical strips and one horizontal one.
    STENCIL_MODEL m = windows(3, 2, 500);
    const lPOLYGROUP_CHAIN pieces = split_pad(m, rectangle(6100, 4000));
    ASSERT_EQ(pieces.count(), 6);
    for (const lPOLYGROUP* g = pieces.head; g; g = g->next) {
        const lRECT b = g->outline()->box;
        EXPECT_EQ(b.width(), (6100 - 2 * 500) / 3);
        EXPECT_EQ(b.height(), (4000 - 500) / 2);
    }
    const std::vector<double> want = oracle_areas(lRECT(-3050, -2000, 3050, 2000), m.options, 3, 2);
    const std::vector<double> got = piece_areas(pieces);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1.0) << i;

    // X = 1, Y = 1: the pad itself; reduce/expand applies.
    STENCIL_MODEL one = windows(1, 1, 500);
    ASSERT_EQ(one.options.set_reduce_expand("-10%"), "");
    const lPOLYGROUP_CHAIN whole = split_pad(one, rectangle(6000, 4000));
    ASSERT_EQ(whole.count(), 1);
    EXPECT_DOUBLE_EQ(std::fabs(whole.area()), 4800.0 * 3200.0); // 10% off each side

    // A gap wider than the pad leaves nothing: the pad is kept.
    STENCIL_MODEL wide = windows(2, 2, 9000);
    EXPECT_TRUE(split_pad(wide, rectangle(6000, 4000)).is_empty());
    // Reduced to nothing.
    STENCIL_MODEL gone = windows(2, 2, 500);
    ASSERT_EQ(gone.options.set_reduce_expand("-60%"), "");
    EXPECT_TRUE(split_pad(gone, rectangle(6000, 4000)).is_empty());
}

TEST_F(StencilWindowsTest, DiagonalWindowsAgreeWithShapely) {
    for (uint8_t mode = 0; mode < 3; ++mode) {
        for (const auto& counts : {std::pair{3, 2}, std::pair{2, 4}}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(counts.first) + "x" +
                         std::to_string(counts.second));
            STENCIL_MODEL m = windows(counts.first, counts.second, 400);
            m.options.diagonal = true;
            m.options.diagonal_mode = mode;
            const lPOLYGROUP_CHAIN pieces = split_pad(m, rectangle(6000, 4000));
            const std::vector<double> want =
                oracle_areas(lRECT(-3000, -2000, 3000, 2000), m.options, counts.first, counts.second);
            // Areas with the perimeter of each piece, in area order.
            std::vector<std::pair<double, double>> got;
            for (const lPOLYGROUP* g = pieces.head; g; g = g->next)
                got.emplace_back(std::fabs(g->area()), g->perimeter());
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got.size(), want.size());
            ASSERT_FALSE(got.empty());
            double total_got = 0, total_want = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                // The slanted cut edges run through integer vertices: an edge may lie up to a
                // unit off the exact line (a missing or misplaced cut is far more).
                EXPECT_NEAR(got[i].first, want[i], std::max(1.0, got[i].second)) << i;
                total_got += got[i].first;
                total_want += want[i];
            }
            EXPECT_NEAR(total_got, total_want, 2e-3 * total_want);
        }
    }
}

TEST_F(StencilWindowsTest, QuarterTurnedPadsExchangeTheCounts) {
    // Three windows along the board's X axis, whichever way the pad is turned.
    STENCIL_MODEL m = windows(3, 1, 500);
    for (const double rotation : {0.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(rotation);
        const bool quarter = rotation == 90.0 || rotation == 270.0;
        const lPOLYGROUP_CHAIN pieces = split_pad(m, rectangle(6100, 4000, rotation));
        ASSERT_EQ(pieces.count(), 3);
        for (const lPOLYGROUP* g = pieces.head; g; g = g->next) {
            const lRECT b = g->outline()->box;
            EXPECT_EQ(b.width(), quarter ? (4000 - 1000) / 3 : (6100 - 1000) / 3);
            EXPECT_EQ(b.height(), quarter ? 6100 : 4000);
        }
    }
}

TEST_F(StencilWindowsTest, PadsOnTheBoardAreReplacedAndUndoGivesThemBack) {
    ASSERT_TRUE(define_dcode(rectangle(6300, 4000), 20));
    ASSERT_TRUE(define_dcode(rectangle(3000, 3000), 21));
    const int big = slot(20), small = slot(21);
    pad(1, 1, 1, big, 100000, 50000);
    pad(1, 1, 1, big, 120000, 50000);
    pad(1, 1, 1, big, 140000, 50000);
    pad(1, 1, 1, small, 160000, 50000);
    pad(0, 1, 1, big, 100000, 90000); // not selected
    clear_undo();
    const auto before = job_signature();
    g_app_settings.set(settings_field::windows_num_x, 3);
    g_app_settings.set(settings_field::windows_num_y, 2);
    g_app_settings.set(settings_field::windows_gap, 500);
    ASSERT_TRUE(set_stencil_value_text(0, "0"));
    // Four pads of two apertures selected: the shape is empty and every one is split.
    ASSERT_TRUE(generate_from_settings(STENCIL_WINDOWS, 0));
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_TRUE(g_current_stencil_model->model_shape.IsEmpty());
    EXPECT_EQ(polygons(0, 1).size(), 3u * 6 + 6);
    EXPECT_EQ(g_status_text.str(), "4 pads replaced with 24 polygons");
    for (POLY_ITEM* p : polygons(0, 1)) {
        const lRECT b = p->group.outline()->box;
        EXPECT_TRUE(b.xmin >= 100000 - 3150 && b.xmax <= 160000 + 1500) << b.xmin;
    }
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    EXPECT_TRUE(polygons(0, 1).empty());
    EXPECT_FALSE(undo_available()) << "one undo step";

    // A model that names the 30 x 30 aperture splits only those pads.
    STENCIL_MODEL named = windows(2, 2, 500);
    named.model_shape = model_shape_text(rectangle(3000, 3000));
    EXPECT_EQ(named.model_shape.str(), "R 3 3 mil");
    {
        UndoStepScope step; // the caller's edit bracket
        ASSERT_EQ(apply_current_model(named), 4);
    }
    EXPECT_EQ(polygons(0, 1).size(), 4u);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

TEST_F(StencilWindowsTest, NothingMadeKeepsTheCurrentModelAndBadShapesChangeNothing) {
    ASSERT_TRUE(define_dcode(rectangle(6300, 4000), 20));
    pad(1, 1, 1, slot(20), 100000, 50000);
    clear_undo();
    const auto before = job_signature();
    auto kept = std::make_unique<STENCIL_MODEL>(STENCIL_WINDOWS);
    STENCIL_MODEL* previous = kept.get();
    g_current_stencil_model = std::move(kept);
    // A gap wider than the pad: nothing converted, the model stays.
    g_app_settings.set(settings_field::windows_gap, 90000);
    EXPECT_FALSE(generate_from_settings(STENCIL_WINDOWS, 0));
    EXPECT_EQ(g_current_stencil_model.get(), previous);
    EXPECT_EQ(g_status_text.str(), "No pads were converted");
    EXPECT_EQ(job_signature(), before);

    // Unreadable sizes in the model shape: "Invalid dimensions", -1, the board unchanged.
    STENCIL_MODEL bad = windows(2, 2, 500);
    bad.model_shape = "R x y mil";
    EXPECT_EQ(apply_current_model(bad), -1);
    EXPECT_EQ(g_last_error_text.str(), "Invalid dimensions");
    EXPECT_EQ(job_signature(), before);
    // Shape texts: the same letter and sizes within 0.1 mil compare equal.
    EXPECT_TRUE(same_model_shape("R 60 40 mil", "R 60.09 39.95 mil"));
    EXPECT_FALSE(same_model_shape("R 60 40 mil", "R 60.2 40 mil"));
    EXPECT_FALSE(same_model_shape("R 60 40 mil", "O 60 40 mil"));
}

TEST_F(StencilWindowsTest, StencilFromModelSplitsOnlyTheNamedShape) {
    ASSERT_TRUE(define_dcode(rectangle(6000, 4000), 20));
    ASSERT_TRUE(define_dcode(rectangle(6000, 4200), 21)); // 0.2 mil off
    pad(1, 1, 1, slot(20), 100000, 50000);
    pad(1, 1, 1, slot(21), 120000, 50000);
    clear_undo();
    STENCIL_MODEL m = windows(2, 1, 500);
    m.model_shape = model_shape_text(rectangle(6000, 4000));
    const CString text = m.to_text();
    EXPECT_EQ(StencilFromModel(text), 2);
    EXPECT_EQ(polygons(0, 1).size(), 2u);
    EXPECT_EQ(g_current_stencil_model, nullptr) << "never kept";
    EXPECT_EQ(StencilFromModel("Korvath Stencil Definition V4\nWindows"), -1);
    EXPECT_EQ(g_last_error_text.str(), "Unsupported model file version: 4");
}

} // namespace
