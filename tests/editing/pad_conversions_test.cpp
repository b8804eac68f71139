// Convert Circles To Pads and Pads To Holes / Holes To Pads: which elements change, which D codes
// serve them (reused, one per diameter, made before anything moves), the messages, and that Undo
// and the way back give the same elements; partial arcs become rout paths of the twin's tool.
#include "editing/pad_conversions.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/HeadlessMessageSink.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PadConversions : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        g_tool_table.reset();
        install_path_item_ops();
    }
    void TearDown() override {
        g_tool_table.reset();
        UndoTestEnv::TearDown();
    }
    static void arc(int table, int layer, int sublayer, int slot, const lARC& a) {
        EL_PLACE{table, layer, sublayer}.add_region(KIND_ARC, slot);
        add_arc_item(a);
    }
    // A quarter of a circle: from +x clockwise to -y.
    static lARC quarter(lPOINT centre, int32_t r) {
        lARC a;
        a.centre = centre;
        a.radius = r;
        a.start = lPOINT(r, 0);
        a.end = lPOINT(0, -r);
        a.update_quadrants();
        return a;
    }
    static int define(int number, int shape, int32_t x) {
        APERTURE a;
        a.reset(shape);
        a.x = x;
        a.y = 0;
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }
    // Pads of one table and layer as "x,y Dn", sorted.
    static std::vector<std::string> pads_of(int table, int layer) {
        std::vector<std::string> out;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const auto* p = static_cast<PAD_ITEM*>(i);
                        out.push_back(std::to_string(p->pos.x) + "," + std::to_string(p->pos.y) +
                                      " D" + std::to_string(g_dcode_table.entries[r->slot].number));
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct WidthCase {
    const char* name;
    bool include_width;
    std::vector<int32_t> diameters; // of the new pads' D codes, by circle
};

class CircleWidths : public PadConversions, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(CircleWidths, OneDcodePerFinalDiameter) {
    const WidthCase& c = GetParam();
    const int narrow = define(20, k_shape_circle, 4);
    const int wide = define(21, k_shape_circle, 6);
    arc(1, 1, 1, narrow, lARC::make_circle(lPOINT(0, 0), 10));
    arc(1, 1, 1, wide, lARC::make_circle(lPOINT(1000, 0), 10));
    EXPECT_EQ(convert_circles_to_pads(c.include_width), 2);
    EXPECT_STREQ(g_status_text.GetString(), "2 circles converted");
    std::vector<int32_t> got;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            ASSERT_EQ(r->kind, KIND_PAD) << "the circles are gone";
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                got.push_back(g_dcode_table.entries[r->slot].aperture.x);
        }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.diameters);
}

const WidthCase k_width_cases[] = {
    {"WithoutTheWidth", false, {20, 20}},
    {"WithTheWidth", true, {24, 26}},
};
INSTANTIATE_TEST_SUITE_P(Cases, CircleWidths, ::testing::ValuesIn(k_width_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PadConversions, CirclesReuseARoundDcodeAndLeaveOtherArcsAlone) {
    const int drawn = define(20, k_shape_circle, 4);
    define(30, k_shape_circle, 200); // the diameter of the circle below
    arc(1, 2, 1, drawn, lARC::make_circle(lPOINT(0, 0), 100));
    arc(1, 2, 1, drawn, quarter(lPOINT(500, 0), 100));           // partial: stays
    arc(0, 2, 1, drawn, lARC::make_circle(lPOINT(900, 0), 100)); // not selected: stays
    pad(1, 3, 1, slot(10), 7, 7); // selected before: deselected after
    const int dcodes = g_dcode_table.count;
    const auto before = job_signature();
    EXPECT_EQ(convert_circles_to_pads(false), 1);
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_EQ(pads_of(1, 2), std::vector<std::string>{"0,0 D30"});
    EXPECT_EQ(pads_of(0, 3), std::vector<std::string>{"7,7 D10"});
    EXPECT_EQ(find_dcode(20)->arcs, 2u);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(find_dcode(30)->flashes, 0u);
    EXPECT_EQ(find_dcode(20)->arcs, 3u);
}

TEST_F(PadConversions, NoCircleChangesNothing) {
    arc(1, 1, 1, slot(10), quarter(lPOINT(0, 0), 100));
    const auto before = job_signature();
    const int dcodes = g_dcode_table.count;
    EXPECT_EQ(convert_circles_to_pads(true), 0);
    EXPECT_STREQ(g_status_text.GetString(), "No circles converted");
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(g_dcode_table.count, dcodes);
}

TEST_F(PadConversions, ADcodeThatCannotBeMadeLeavesTheCirclesInPlace) {
    arc(1, 1, 1, slot(10), lARC::make_circle(lPOINT(0, 0), 100));
    // Every number from D1000 up taken, so no new round D code can be made.
    APERTURE square;
    square.reset(k_shape_square);
    square.x = 5;
    for (int n = 1000; g_dcode_table.count < k_dcode_slots && n <= k_max_dcode_number; ++n)
        if (!find_dcode(n))
            define_dcode(square, n);
    const auto before = job_signature();
    EXPECT_EQ(convert_circles_to_pads(false), -1);
    EXPECT_EQ(job_signature(), before);
}

TEST_F(PadConversions, PadsToHolesAndBackGiveTheSamePads) {
    for (int i = 0; i < 5; ++i)
        pad(1, 1, 1, slot(10), i * 3000, 0);
    pad(1, 1, 1, slot(11), 0, 5000);
    pad(0, 1, 1, slot(10), 0, 9000); // not selected: stays a pad
    const auto before = job_signature();
    LAYER_CHOOSER_BASE layers;
    layers.set(1, true);
    EXPECT_EQ(transcode_pads_and_holes(1, layers), 6);
    for (const std::string& p : pads_of(1, 1))
        EXPECT_EQ(find_dcode(std::stoi(p.substr(p.find('D') + 1)))->aperture.shape, k_shape_drill)
            << p;
    EXPECT_EQ(pads_of(0, 1), std::vector<std::string>{"0,9000 D10"});
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), "6 elements transcoded from \"C\" to \"N\" in layer 1");
    EXPECT_EQ(transcode_pads_and_holes(0, layers), 6);
    EXPECT_EQ(job_signature(), before);
}

// The chosen layers narrow the selection; they never stand for it. A board with nothing selected
// used to have every round pad and trace of those layers transcoded.
TEST_F(PadConversions, NothingSelectedTranscodesNothing) {
    for (int i = 0; i < 4; ++i)
        pad(0, 1, 1, slot(10), i * 3000, 0);
    const auto before = job_signature();
    const int dcodes = g_dcode_table.count;
    EXPECT_EQ(automation_convert_pads_to_holes("All"), 0);
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(g_dcode_table.count, dcodes) << "no twin is made for unselected pads";
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), "No elements transcoded");
}

TEST_F(PadConversions, OtherShapesAreIgnoredAndListed) {
    const int square = define(15, k_shape_square, 500);
    pad(1, 1, 1, square, 0, 0);
    LAYER_CHOOSER_BASE layers;
    layers.set(1, true);
    const auto before = job_signature();
    EXPECT_EQ(transcode_pads_and_holes(1, layers), 0);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(
        box_texts().back(),
        "No elements transcoded\nD Codes of shape different than \"C\" have been ignored: 15");
    EXPECT_EQ(job_signature(), before);
}

TEST_F(PadConversions, PartialArcsBecomeRoutPathsAndCirclesFollowTheTwin) {
    arc(1, 1, 1, slot(10), quarter(lPOINT(0, 0), 5000));
    arc(1, 1, 1, slot(10), lARC::make_circle(lPOINT(20000, 0), 5000));
    pad(1, 1, 2, slot(10), 0, 0); // scratch sublayer: never transcoded
    LAYER_CHOOSER_BASE layers;
    layers.set(1, true);
    EXPECT_EQ(transcode_pads_and_holes(1, layers), 2);
    int paths = 0, circles_on_drill = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind == KIND_PATH) {
                    ++paths;
                    EXPECT_EQ(r->slot, find_tool_by_diameter(1000));
                }
                if (r->kind == KIND_ARC &&
                    g_dcode_table.entries[r->slot].aperture.shape == k_shape_drill)
                    ++circles_on_drill;
                if (r->kind == KIND_PAD)
                    EXPECT_EQ(r->slot, slot(10)) << "the scratch pad keeps its D code";
            }
    EXPECT_EQ(paths, 1);
    EXPECT_EQ(circles_on_drill, 1);
    // Holes to pads makes no rout path back.
    EXPECT_EQ(transcode_pads_and_holes(0, layers), 1);
}

// An abort after some groups were moved (a partial arc already made a path, pads on their twin):
// every element is back on its own D code, no twin or tool is left, no step is kept. The abort
// key is found pressed at the third poll.
class AbortKeyAfterPolls : public HeadlessMessageSink {
public:
    explicit AbortKeyAfterPolls(int polls) : HeadlessMessageSink(nullptr), polls_(polls) {}
    bool poll_abort_key() override { return --polls_ < 0; }

private:
    int polls_;
};

TEST_F(PadConversions, AFailedWalkGivesBackEveryElementAsItWas) {
    arc(1, 1, 1, slot(10), quarter(lPOINT(0, 0), 5000));
    for (int i = 0; i < 4; ++i)
        pad(1, 1, 1, slot(10), i * 3000, 7000);
    pad(1, 2, 1, slot(11), 0, 0);
    pad(1, 3, 1, slot(10), 0, 0);
    const auto before = job_signature();
    const int dcodes = g_dcode_table.count;
    const size_t steps = g_undo.nodes.size();
    const std::vector<int32_t> diameters(std::begin(g_tool_table.diameters),
                                         std::end(g_tool_table.diameters));
    const std::vector<uint8_t> types(std::begin(g_tool_table.types), std::end(g_tool_table.types));
    LAYER_CHOOSER_BASE layers;
    for (int l = 1; l <= 3; ++l)
        layers.set(l, true);
    AbortKeyAfterPolls abort_key(2);
    IMessageSink* const saved_sink = set_message_sink(&abort_key);
    const int result = transcode_pads_and_holes(1, layers);
    set_message_sink(saved_sink);
    clear_user_abort();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_EQ(
        std::vector<int32_t>(std::begin(g_tool_table.diameters), std::end(g_tool_table.diameters)),
        diameters);
    EXPECT_EQ(std::vector<uint8_t>(std::begin(g_tool_table.types), std::end(g_tool_table.types)),
              types);
    EXPECT_EQ(g_undo.nodes.size(), steps);
}

TEST_F(PadConversions, AutomationRefusesABadLayerText) {
    EXPECT_EQ(automation_convert_pads_to_holes("3-1"), -1);
    EXPECT_EQ(automation_convert_pads_to_holes("x"), -1);
    EXPECT_TRUE(box_texts().empty());
}

} // namespace
