// Generate Polygon Outlines: pads become polygons grown by the margins (a 20 mil pad with a 2
// mil margin gives a 24 mil circle), pads below the minimum size stay, traces only with
// "TracesAlso", a destination layer keeps the pads and takes the outlines (the next source
// layer's on the next layer); the settings text reads back into the same settings and refuses
// what it cannot read; each run is one undo step that gives the elements back.

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/outline_generation.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/polygon_edit_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Rounds to the nearest whole database unit, so the tests compare integers that were made the same
// way on both sides.
int32_t mil(double m) {
    return int32_t(std::lround(m * db_units_per(k_unit_mil)));
}

// `polygon_box` takes in the boxes of all polygons counted, so it measures a single outline only
// when `polygons` is 1.
struct KIND_COUNT {
    int pads = 0, traces = 0, polygons = 0;
    lRECT polygon_box;
};

// Goes through both element tables and every sublayer of the layer. Regions of other kinds are
// passed over, so outlines drawn as F-traces add to none of the three counts.
KIND_COUNT count_layer(int layer) {
    KIND_COUNT c;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_PAD)
                        ++c.pads;
                    else if (r->kind == KIND_TRACE)
                        ++c.traces;
                    else if (r->kind == KIND_POLYGON) {
                        ++c.polygons;
                        // The cast to POLY_ITEM holds only for items of a polygon region, so it
                        // has to stay inside this branch.
                        lRECT b;
                        poly_chain_bbox(b, static_cast<POLY_ITEM*>(i)->group.polygons);
                        c.polygon_box.include(b);
                    }
                }
    return c;
}

class OutlineGeneration : public PolygonEditEnv {
protected:
    // The D-codes the tests draw with: 10 is a 20 mil circle, 11 a 5 mil one and 12 an 8 mil one.
    // The base class is set up first, as the D-codes are defined in the database it prepares.
    void SetUp() override {
        PolygonEditEnv::SetUp();
        ASSERT_TRUE(define_dcode(circle(mil(20)), 10));
        ASSERT_TRUE(define_dcode(circle(mil(5)), 11));
        ASSERT_TRUE(define_dcode(circle(mil(8)), 12));
    }
    // add_pad_item is given only the point, so the region that sets the layer, kind and D-code
    // must be added just before it.
    static void pad(int layer, int dcode, lPOINT at) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot(dcode));
        ASSERT_TRUE(add_pad_item(at));
    }
    static void trace(int layer, int dcode, END_PTS seg) {
        EL_PLACE{0, layer, 1}.add_region(KIND_TRACE, slot(dcode));
        ASSERT_TRUE(add_trace_item(seg));
    }
    // Runs the command between undo_step(true) and undo_step(false), so that one undo_last_step
    // takes back everything it did. A `destination` of 0 puts the outlines on the source layer in
    // place of the elements.
    OUTLINE_COUNTS generate(std::vector<int> layers, int destination, OUTLINE_PARAMS p) {
        LAYER_CHOOSER_BASE set;
        for (int l : layers)
            set.set(l, true);
        OUTLINE_COUNTS counts;
        undo_step(true);
        counts = generate_polygon_outlines(set, destination, p);
        undo_step(false);
        return counts;
    }
};

TEST_F(OutlineGeneration, MarginGrowsAPadOnEachSideAndUndoGivesItBack) {
    pad(1, 10, {0, 0});
    // The pad is placed before the undo record is cleared and the signature taken, so the undo
    // below can only lead back to the job with the pad in it.
    clear_undo();
    const auto signature = job_signature();
    OUTLINE_PARAMS p;
    // The margin fields hold twice the margin of one side: 2 x 2 mil here adds 2 mil on each side,
    // 20 + 2 + 2 = 24 mil.
    p.x_margin2 = p.y_margin2 = 2 * mil(2);
    const OUTLINE_COUNTS counts = generate({1}, 0, p);
    EXPECT_EQ(counts.outlined, 1);
    EXPECT_EQ(std::string(g_status_text.GetString()), "One polygon generated");
    const KIND_COUNT c = count_layer(1);
    EXPECT_EQ(c.pads, 0);
    ASSERT_EQ(c.polygons, 1);
    EXPECT_NEAR(c.polygon_box.width(), mil(24), 2);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

TEST_F(OutlineGeneration, PadsBelowTheMinimumSizeStay) {
    pad(1, 11, {0, 0});
    pad(1, 10, {mil(100), 0});
    OUTLINE_PARAMS p;
    // The limit lies between the two pads: 5 mil is below it and stays a pad, 20 mil is above it
    // and becomes a polygon.
    p.min_size = mil(10);
    generate({1}, 0, p);
    const KIND_COUNT c = count_layer(1);
    EXPECT_EQ(c.pads, 1);
    EXPECT_EQ(c.polygons, 1);
}

TEST_F(OutlineGeneration, TracesOnlyWithTracesAlso) {
    pad(1, 10, {0, 0});
    // The trace runs 50 mil above the pad's centre, well clear of it, so the two outlines can't
    // touch.
    trace(1, 12, END_PTS({0, mil(50)}, {mil(100), mil(50)}));
    OUTLINE_PARAMS p;
    generate({1}, 0, p);
    KIND_COUNT c = count_layer(1);
    EXPECT_EQ(c.traces, 1);
    EXPECT_EQ(c.polygons, 1);
    p.flags = k_outline_traces_also;
    // The pad is already a polygon from the first run, so only the trace is left to convert: one
    // polygon from before plus one new one makes two.
    generate({1}, 0, p);
    c = count_layer(1);
    EXPECT_EQ(c.traces, 0);
    EXPECT_EQ(c.polygons, 2);
}

TEST_F(OutlineGeneration, ADestinationKeepsThePadsAndTakesTheOutlinesLayerByLayer) {
    pad(1, 10, {0, 0});
    pad(2, 10, {mil(100), 0});
    pad(2, 10, {mil(200), 0});
    OUTLINE_PARAMS p;
    // Layer 1's outlines go to layer 5 and layer 2's to layer 6, which is why the layers hold
    // different numbers of pads: swapped destinations would show.
    const OUTLINE_COUNTS counts = generate({1, 2}, 5, p);
    EXPECT_EQ(counts.made, 3);
    EXPECT_EQ(count_layer(1).pads, 1);
    EXPECT_EQ(count_layer(2).pads, 2);
    EXPECT_EQ(count_layer(5).polygons, 1);
    EXPECT_EQ(count_layer(6).polygons, 2);
}

TEST_F(OutlineGeneration, FTraceOutputDrawsTheOutlineWithFTraces) {
    pad(1, 10, {0, 0});
    OUTLINE_PARAMS p;
    p.flags = k_outline_f_traces;
    const OUTLINE_COUNTS counts = generate({1}, 0, p);
    // `outlined` counts the pad that was converted, `made` the elements drawn for it.
    EXPECT_EQ(counts.outlined, 1);
    EXPECT_GT(counts.made, 0);
    EXPECT_EQ(count_layer(1).pads, 0);
    EXPECT_EQ(count_layer(1).polygons, 0);
}

// The settings text read back gives the same settings.
struct SettingsCase {
    const char* name;
    uint8_t flags;
    double min_mil, x_mil, y_mil;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one OutlineGeneration already has.
class OutlineSettingsText : public OutlineGeneration,
                            public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(OutlineSettingsText, RoundTrips) {
    const SettingsCase& c = GetParam();
    OUTLINE_PARAMS p;
    p.flags = c.flags;
    p.min_size = mil(c.min_mil);
    p.x_margin2 = 2 * mil(c.x_mil);
    p.y_margin2 = 2 * mil(c.y_mil);
    const CString text = outline_settings_text(p);
    OUTLINE_PARAMS back;
    // Starts with exactly the flags that `p` doesn't have, so the text must both set and clear
    // them: for the defaults both bits are on beforehand and have to be switched off.
    back.flags = uint8_t(~c.flags & (k_outline_traces_also | k_outline_f_traces));
    CString bad;
    ASSERT_TRUE(parse_outline_settings(text.GetString(), back, &bad)) << bad.GetString();
    EXPECT_EQ(back.flags, p.flags) << text.GetString();
    EXPECT_EQ(back.min_size, p.min_size) << text.GetString();
    EXPECT_EQ(back.x_margin2, p.x_margin2) << text.GetString();
    EXPECT_EQ(back.y_margin2, p.y_margin2) << text.GetString();
}

// Margins may be negative, unlike the minimum size. The odd values check that the text carries
// enough digits to come back to the same whole unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineSettingsText,
    ::testing::Values(SettingsCase{"Defaults", 0, 0, 0, 0},
                      SettingsCase{"TracesAndF", k_outline_traces_also | k_outline_f_traces, 10,
                                   2, 3},
                      SettingsCase{"NegativeMargins", k_outline_traces_also, 0.5, -1.25, -7},
                      SettingsCase{"OddUnits", k_outline_f_traces, 12.3456, 0.0001, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutlineGeneration, SettingsTextRefusesWhatItCannotRead) {
    // Unknown names, values that are no number or out of range, and items without "=". In "F=True,
    // Bar" a good item comes before the bad one.
    const char* const bad[] = {"Foo=1",        "MinSize=-1", "TracesAlso=maybe", "XMargin=abc",
                               "MinSize",      "F=True, Bar", "YMargin=1e300",   "MinSize=2e12"};
    for (const char* text : bad) {
        OUTLINE_PARAMS p;
        // A value other than the default, so that a change made before the refusal shows: settings
        // are taken over completely or not at all.
        p.min_size = 7;
        CString item;
        EXPECT_FALSE(parse_outline_settings(text, p, &item)) << text;
        EXPECT_EQ(p.min_size, 7) << text;
        EXPECT_EQ(p.flags, 0) << text;
        EXPECT_FALSE(item.IsEmpty()) << text;
    }
    // An item with NUL bytes (a client's text may hold them) is named with them shown as '?'.
    {
        OUTLINE_PARAMS p;
        CString item;
        // The length is given because a string made from the bare literal would end at its first
        // NUL and be empty.
        EXPECT_FALSE(parse_outline_settings(std::string("\0T\0r, F=1", 10), p, &item));
        EXPECT_STREQ(item.GetString(), "?T?r");
    }
    OUTLINE_PARAMS p;
    // Spaces around items and lower-case names and values are accepted, and the pointer for the
    // bad item may be null.
    EXPECT_TRUE(parse_outline_settings("  DCode=12 , f=true ", p, nullptr));
    EXPECT_EQ(p.flags, k_outline_f_traces);
}

} // namespace
