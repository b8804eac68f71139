// The drill-to-pad alignment search: a shifted copy of the drill points is put back exactly,
// points within the tolerance pass, a point beyond it gives the closest-match reason, and an
// empty drill set has no pads to match. Distances here are in database units of 100 per mil.
#include "layers_dcodes/layer_alignment.h"

#include "database/LYDESC.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <random>
#include <string>

namespace {

constexpr int k_mil = 100;

// A pad field of a board: a grid of component pads with some holes among them.
struct FIELD {
    std::vector<lPOINT> pads;
    std::vector<lPOINT> drills;
};

FIELD make_field(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coord(0, 4000);
    FIELD f;
    for (int i = 0; i < 400; ++i)
        f.pads.emplace_back(coord(random) * 25 * k_mil / 10, coord(random) * 25 * k_mil / 10);
    for (size_t i = 0; i < f.pads.size(); i += 3)
        f.drills.push_back(f.pads[i]);
    return f;
}

std::vector<lPOINT> shifted(std::vector<lPOINT> points, int dx, int dy) {
    for (lPOINT& p : points)
        p = lPOINT(p.x + dx, p.y + dy);
    return points;
}

struct AlignCase {
    const char* name;
    int dx, dy;    // the drill layer's shift against the pads
    int wobble;    // one drill point moved further by this in x
    int tolerance; // database units
    bool found;
};

class AlignPointSets : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignPointSets, FindsTheShiftBackOrSaysWhy) {
    const AlignCase& c = GetParam();
    const FIELD f = make_field(7);
    std::vector<lPOINT> drills = shifted(f.drills, c.dx, c.dy);
    drills[drills.size() / 2].x += c.wobble;
    CString message;
    const lPOINT d = align_point_sets(drills, f.pads, c.tolerance, &message);
    if (c.found) {
        EXPECT_EQ(d.x, -c.dx);
        EXPECT_EQ(d.y, -c.dy);
    } else {
        EXPECT_EQ(d.x, INT32_MAX);
        const std::string text = message.GetString();
        EXPECT_EQ(text.rfind("Closest match at ", 0), 0u) << text;
        EXPECT_NE(text.find(" is off by "), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignPointSets,
    ::testing::Values(
        AlignCase{"ShiftedBy13AndMinus7", 13 * k_mil, -7 * k_mil, 0, 2 * k_mil, true},
        AlignCase{"AlreadyAligned", 0, 0, 0, 2 * k_mil, true},
        AlignCase{"OneMilInsideTolerance", 13 * k_mil, -7 * k_mil, 1 * k_mil, 2 * k_mil, true},
        AlignCase{"FiveMilAgainstTwo", 13 * k_mil, -7 * k_mil, 5 * k_mil, 2 * k_mil, false},
        AlignCase{"FarAway", 400000 * k_mil, 0, 0, 2 * k_mil, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlignPointSets, NoDrillsHasNoPadsToMatch) {
    CString message;
    const lPOINT d = align_point_sets({}, {lPOINT(0, 0)}, 10, &message);
    EXPECT_EQ(d.x, INT32_MAX);
    EXPECT_STREQ(message.GetString(), "There are no pads to match");
}

// Holes without a pad anywhere near are left out, but half the holes must meet pads.
TEST(AlignPointSets, HolesWithoutPadsAreLeftOutWhileHalfMatch) {
    CString message;
    const std::vector<lPOINT> pads = {lPOINT(1000, 0), lPOINT(2000, 0)};
    const lPOINT d = align_point_sets({lPOINT(1005, 3), lPOINT(2005, 3), lPOINT(50000, 50000)},
                                      pads, 10, &message);
    EXPECT_EQ(d, lPOINT(-5, -3));
    const lPOINT none = align_point_sets({lPOINT(0, 0), lPOINT(100000, 0), lPOINT(200000, 0)},
                                         {lPOINT(0, 0)}, 10, &message);
    EXPECT_EQ(none.x, INT32_MAX);
    EXPECT_STREQ(message.GetString(), "At most 1 of the 3 holes meet a pad within the tolerance");
}

} // namespace

namespace {

// Align Visible Layers to a guide: layer 2 holds a copy of the guide's D10 pad 500 units to the
// right and a smaller D11 pad 100 units to the right. The match rule decides which one is
// brought under the guide: the same D code and the same shape and size take the D10 copy, the
// same shape alone the nearer D11 pad.
struct GuideRuleCase {
    const char* name;
    int rule;
    int32_t moved_by;
};

class AlignToGuide : public TraceRepairEnv, public ::testing::WithParamInterface<GuideRuleCase> {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        define_test_dcode(10, k_shape_circle, 300, 0);
        define_test_dcode(11, k_shape_circle, 200, 0);
        for (int l : {1, 2})
            LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
        pad(1, 1, dcode_slot_of(10), {1000, 1000}); // the guide, selected
        pad(0, 1, dcode_slot_of(11), {9000, 9000});
        pad(0, 2, dcode_slot_of(10), {1500, 1000});
        pad(0, 2, dcode_slot_of(11), {1100, 1000});
        refresh_highest_layers(15);
    }
    static std::vector<lPOINT> pads_of_layer(int layer) {
        std::vector<lPOINT> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(static_cast<PAD_ITEM*>(i)->pos);
        std::sort(out.begin(), out.end(),
                  [](lPOINT a, lPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return out;
    }
};

TEST_P(AlignToGuide, TheRuleChoosesTheMatchingPad) {
    const GuideRuleCase& c = GetParam();
    const std::vector<lPOINT> layer1 = pads_of_layer(1), layer2 = pads_of_layer(2);
    ALIGN_CHOICES choices;
    choices.mode = 3;
    choices.rule = c.rule;
    EXPECT_EQ(align_visible_layers(choices, 1), 1) << "one layer moved";
    EXPECT_EQ(pads_of_layer(1), layer1) << "the guide's layer stays";
    EXPECT_EQ(pads_of_layer(2), shifted(layer2, -c.moved_by, 0));
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(pads_of_layer(2), layer2);
}

INSTANTIATE_TEST_SUITE_P(Rules, AlignToGuide,
                         ::testing::Values(GuideRuleCase{"SameDCode", 0, 500},
                                           GuideRuleCase{"SameShape", 1, 100},
                                           GuideRuleCase{"SameShapeAndSize", 2, 500}),
                         [](const ::testing::TestParamInfo<GuideRuleCase>& info) {
                             return std::string(info.param.name);
                         });

// The guide is counted among the selected elements of the Visible layers: one selected on a
// hidden layer does not make a second guide.
TEST_F(AlignToGuide, ASelectionOnAHiddenLayerIsNoSecondGuide) {
    LAYER_DESCRIPTORS[3].state &= ~LAYER_VISIBLE;
    pad(1, 3, dcode_slot_of(11), {3000, 3000});
    refresh_highest_layers(15);
    const std::vector<lPOINT> layer2 = pads_of_layer(2);
    ALIGN_CHOICES choices;
    choices.mode = 3;
    choices.rule = 0;
    g_last_error_text.Empty();
    EXPECT_EQ(align_visible_layers(choices, 1), 1) << g_last_error_text.GetString();
    EXPECT_EQ(pads_of_layer(2), shifted(layer2, -500, 0));
}

TEST_F(AlignToGuide, NeedsExactlyOneSelectedElement) {
    pad(1, 2, dcode_slot_of(11), {3000, 3000});
    refresh_highest_layers(15);
    const std::vector<lPOINT> layer2 = pads_of_layer(2);
    ALIGN_CHOICES choices;
    choices.mode = 3;
    g_last_error_text.Empty();
    EXPECT_EQ(align_visible_layers(choices, 1), -1);
    EXPECT_NE(std::string(g_last_error_text.GetString())
                  .find("More than one element is currently selected.\n"),
              std::string::npos)
        << g_last_error_text.GetString();
    deselect_all();
    g_last_error_text.Empty();
    EXPECT_EQ(align_visible_layers(choices, 1), -1);
    EXPECT_NE(std::string(g_last_error_text.GetString())
                  .find("Currently there are no elements selected.\n"),
              std::string::npos);
    EXPECT_EQ(pads_of_layer(2), layer2);
}

} // namespace
