// Info To Clipboard When Selecting: a new selection of one pad or polygon puts the width and
// height of its outline's box, its perimeter and its area on the clipboard, in mils here (1000
// database units per mil); other elements, additions to a selection and the switch off leave the
// clipboard alone. Standard round and rectangular shapes are measured exactly, others through
// their aperture's outline.
#include "database/EL_PLACE.h"
#include "database/element_clipboard.h"
#include "database/element_insert.h"
#include "foundation/APP_SETTINGS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "support/foundation_units_scope.h"
#include "view/outline_info_text.h"
#include "view/selection_aperture_env.h"
#include "view/selection_engine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class InfoToClipboardTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        clipboard_access().put_text = [this](const CString& text) {
            clipboard_.push_back(text.GetString());
            return true;
        };
        g_app_settings.set(settings_field::info_to_clipboard, uint8_t(1));
    }
    void TearDown() override {
        g_app_settings.set(settings_field::info_to_clipboard, uint8_t(0));
        clipboard_access() = CLIPBOARD_ACCESS();
        SelectionApertureEnv::TearDown();
    }
    // Selects every element with the mode; the clipboard texts written meanwhile.
    std::vector<std::string> select_everything(int mode) {
        clipboard_.clear();
        select_by_predicates(
            mode, [](const REGION*) { return true; }, [](const DBP&) { return true; });
        return clipboard_;
    }

    std::vector<std::string> clipboard_;
    UnitsScope units_{100, k_unit_mil};
};

struct PAD_CASE {
    const char* name;
    int shape;
    int32_t x, y;
    double rotation;
    const char* expected; // width height perimeter area
    // Outlines with slanted edges have their vertices on whole database units: their measures
    // are compared number by number within this much.
    double tolerance = 0;
};

std::vector<double> numbers_of(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (double v; in >> v;)
        out.push_back(v);
    return out;
}

class PadInfoTest : public InfoToClipboardTest, public ::testing::WithParamInterface<PAD_CASE> {};

TEST_P(PadInfoTest, OnePadSelectedPutsItsMeasures) {
    const PAD_CASE& c = GetParam();
    const int slot = dcode(10, c.shape, c.x, c.y);
    g_dcode_table.entries[slot].aperture.rotation = c.rotation;
    pad(0, 1, 1, slot, 50000, 50000);
    const std::vector<std::string> got = select_everything(0);
    if (c.tolerance == 0) {
        EXPECT_EQ(got, std::vector<std::string>{c.expected});
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    const std::vector<double> have = numbers_of(got[0]), want = numbers_of(c.expected);
    ASSERT_EQ(have.size(), want.size()) << got[0];
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(have[i], want[i], c.tolerance) << got[0];
}

const PAD_CASE k_pads[] = {
    // Diameter, diameter, circumference (pi d) and area (pi d^2 / 4).
    {"Round", k_shape_circle, 10000, 0, 0, "10 10 31.416 78.54"},
    {"Square", k_shape_square, 4000, 0, 0, "4 4 16 16"},
    {"Rectangle", k_shape_rectangle, 6000, 2000, 0, "6 2 16 12"},
    {"RectangleTurnedQuarter", k_shape_rectangle, 6000, 2000, 90, "2 6 16 12"},
    // Two half circles of radius 1 and a straight middle of 4: 8 + 2 pi and 12 - (4 - pi).
    {"Obround", k_shape_obround, 6000, 2000, 0, "6 2 14.283 11.142"},
    {"ObroundStanding", k_shape_obround, 2000, 6000, 0, "2 6 14.283 11.142"},
    // Through the aperture's outline. A diamond 6 corner to corner (sides 3 sqrt 2) with a hole
    // of 2: perimeter 12 sqrt 2 + 2 pi, area 18 - pi; turned by 45 degrees it is an upright square.
    {"DiamondWithHole", k_shape_diamond, 6000, 2000, 0, "6 6 23.254 14.858"},
    {"DiamondTurnedEighth", k_shape_diamond, 6000, 2000, 45, "4.243 4.243 23.254 14.858", 0.006},
    // An octagon 6 across flats: sides 6 tan 22.5, area 8 * 3 * 3 tan 22.5.
    {"Octagon", k_shape_octagon, 6000, 0, 0, "6 6 19.882 29.823", 0.006},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PadInfoTest, ::testing::ValuesIn(k_pads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InfoToClipboardTest, APolygonWithAHoleGivesItsNetArea) {
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    const lPOINT outline[4] = {{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}};
    auto* group = new lPOLYGROUP(lPOLY(outline, 4));
    const lPOINT hole[4] = {{2000, 2000}, {4000, 2000}, {4000, 4000}, {2000, 4000}};
    group->add_hole(new lPOLY(hole, 4));
    ASSERT_TRUE(add_polygon_item(group));
    // 10 x 10 with a 2 x 2 hole: perimeter 40 + 8, area 100 - 4.
    EXPECT_EQ(select_everything(0), std::vector<std::string>{"10 10 48 96"});
}

TEST_F(InfoToClipboardTest, TracesAdditionsSeveralElementsAndTheSwitchOffLeaveTheClipboard) {
    const int slot = dcode(10, k_shape_circle, 1000, 0);
    trace(0, 1, 1, slot, END_PTS{lPOINT(0, 0), lPOINT(5000, 0)});
    EXPECT_TRUE(select_everything(0).empty()) << "a trace";
    select_all(false);
    clear_database(true, true);

    pad(0, 1, 1, slot, 0, 0);
    EXPECT_TRUE(select_everything(1).empty()) << "an addition";
    select_all(false);
    pad(0, 1, 1, slot, 9000, 0);
    EXPECT_TRUE(select_everything(0).empty()) << "two pads";
    select_all(false);
    clear_database(true, true);

    pad(0, 1, 1, slot, 0, 0);
    g_app_settings.set(settings_field::info_to_clipboard, uint8_t(0));
    EXPECT_TRUE(select_everything(0).empty()) << "the switch off";
}

} // namespace
