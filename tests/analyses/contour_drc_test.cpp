// The contour check on small jobs with known answers: the gap kinds (trace to trace, trace to
// pad, pad to pad) against their rules and option bits, the annular rings of holes set off
// their pads (codes 5 to 9), the automation entry's method names and the layer check's error
// 180, and the errors of the check run (134 is the same-net run's; 180 here).
#include "analyses/drc/drc_checks.h"
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/engines/contour_drc.h"
#include "analyses/result_windows.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture for small hand-placed jobs: the helpers put pads and traces on sublayer 1 of table 0,
// and run() checks them against the rules member. Tests change only the fields they need, mostly
// rules.options, and positions and sizes share one unit with the rules.
class ContourDrc : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        clear_dcode_table();
        g_drc_violations.clear();
        result_windows() = RESULT_WINDOWS();
        // Sizes are diameters, and the arithmetic in the tables below depends on them: the pad has
        // radius 1000, the trace half width 200, the hole radius 500 and the plane radius 10000.
        // Changing one shifts every expected gap or ring built on it.
        define(10, 2000); // pad
        define(11, 400);  // trace
        define(12, 1000); // hole
        define(13, 20000); // plane pour
        rules.trace_trace = rules.trace_pad = rules.pad_pad = 1000;
        rules.drill_outer = rules.drill_other = rules.drill_plane = rules.drill_thermal = 200;
        rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
        rules.max_errors = 1000;
    }
    void TearDown() override {
        g_drc_violations.clear();
        clear_database(true, false);
        NcImportEnv::TearDown();
    }
    static void define(int dcode, int size) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = size;
        define_dcode(a, dcode);
    }
    // The state bits are added with OR, so a layer stays picked until a test clears that bit
    // itself; type and board number are overwritten on each call.
    static void layer(int l, int type, int bnum) {
        layer_desc(l).type = uint8_t(type);
        layer_desc(l).bnum = uint8_t(bnum);
        layer_desc(l).state |= LAYER_VISIBLE | LAYER_PICKED;
    }
    static void pad(int l, int dcode, int x, int y) {
        EL_PLACE{0, l, 1}.add_region(KIND_PAD, dcode_slot_of(dcode));
        add_pad_item(lPOINT(x, y));
        ELEMENT_TABLES[0].raise_highest(l);
    }
    // The points are the centre line. The round aperture carries the copper 200 beyond each end,
    // so callers place an end 200 short of where the copper should stop.
    static void trace(int l, int x1, int y1, int x2, int y2) {
        EL_PLACE{0, l, 1}.add_region(KIND_TRACE, dcode_slot_of(11));
        add_trace_item(END_PTS{lPOINT(x1, y1), lPOINT(x2, y2)});
        ELEMENT_TABLES[0].raise_highest(l);
    }
    // Each call fills a fresh vector, so two runs within one test never add up.
    std::vector<CDRCViolation> run() {
        std::vector<CDRCViolation> out;
        LAYER_CHOOSER_BASE all = LAYER_CHOOSER_BASE::all_layers();
        run_contour_engine(rules, all, out);
        return out;
    }
    DRC_PARAMETERS rules;
};

// Copper of the first element ends at x = 0. For a trace, second_x is its left copper edge; for a
// pad it is the centre, so the gap is second_x less the radius of 1000.
struct GapCase {
    const char* name;
    int second_x; // where the second element starts (the first ends at 0)
    bool second_is_pad;
    bool first_is_pad;
    int32_t code; // 0 none
    int32_t distance;
};

TEST_F(ContourDrc, GapKindsAsATable) {
    // Pads of 2000 (radius 1000), traces of 400 (half width 200), all rules 1000.
    const GapCase cases[] = {
        {"trace to trace 800", 800, false, false, k_drc_trace_trace, 800},
        {"trace to pad 700", 1700, true, false, k_drc_trace_pad, 700},
        {"pad to pad 900", 1900, true, true, k_drc_pad_pad, 900},
        {"pad to pad at the rule", 2000, true, true, 0, 0},
        {"trace to trace wide apart", 5000, false, false, 0, 0},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_database(true, false);
        layer(1, k_lt_cpu, 1);
        // Both forms end at 0: the pad as -1000 + 1000, the trace as -200 + 200. A second pad at
        // 1700 thus leaves 700, and one at 2000 leaves exactly the rule of 1000, which must not be
        // reported.
        if (c.first_is_pad)
            pad(1, 10, -1000, 0);
        else
            trace(1, -5000, 0, -200, 0);
        if (c.second_is_pad)
            pad(1, 10, c.second_x, 0);
        else
            trace(1, c.second_x + 200, 0, c.second_x + 5000, 0);
        const std::vector<CDRCViolation> found = run();
        if (c.code == 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].code, c.code);
        EXPECT_NEAR(found[0].distance, c.distance, 1);
        EXPECT_EQ(found[0].board_layer, 1);
    }
}

// The pad reaches 1000 and the trace begins at 1700 - 200 = 1500, a gap of 500 under the rule of
// 1000. With one pad and one trace there is no other pair, so only the trace to pad bit can change
// the result.
TEST_F(ContourDrc, OptionBitsSwitchTheGapKindsOff) {
    layer(1, k_lt_cpu, 1);
    pad(1, 10, 0, 0);
    trace(1, 1700, 0, 9000, 0);
    rules.options = k_drc_opt_trace_trace | k_drc_opt_pad_pad;
    EXPECT_TRUE(run().empty());
    rules.options |= k_drc_opt_trace_pad;
    EXPECT_EQ(run().size(), 1u);
}

struct RingCase {
    const char* name;
    int type;      // of the copper layer
    int offset;    // of the hole from the pad's centre
    bool has_pad;  // copper at the hole
    bool second_hole; // a second hole in the same copper (planes: a thermal)
    int32_t code;  // 0 none
};

// The ring left is the copper radius less offset less 500, against a rule of 200. An offset of 400
// in the small pad leaves 1000 - 400 - 500 = 100, and 9400 in the plane also leaves 100; the
// centred hole leaves 500 and passes.
TEST_F(ContourDrc, AnnularRingCodesAsATable) {
    const RingCase cases[] = {
        {"outer ring", k_lt_cpu, 400, true, false, k_drc_ring_outer},
        {"outer ring fine", k_lt_cpl, 0, true, false, 0},
        {"inner signal ring", k_lt_p01, 400, true, false, k_drc_ring},
        {"plane ring", k_lt_pw1, 9400, true, false, k_drc_ring_plane},
        {"thermal ring", k_lt_pw1, 9400, true, true, k_drc_ring_thermal},
        {"outer, no pad", k_lt_cpu, 0, false, false, k_drc_ring_no_pad},
        {"inner, no pad (a clearance)", k_lt_p01, 0, false, false, 0},
    };
    rules.options = k_drc_opt_annular_ring;
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear_database(true, false);
        layer(1, c.type, 1);
        layer(2, k_lt_dri, 2);
        const bool plane = c.type == k_lt_pw1;
        if (c.has_pad)
            pad(1, plane ? 13 : 10, 0, 0);
        else
            pad(1, 10, 50000, 0); // copper elsewhere
        pad(2, 12, c.offset, 0);
        // This hole keeps a ring of 10000 - 5000 - 500 = 4500, so it breaks no rule itself. Its
        // presence in the same copper is what turns the expected code from plane to thermal.
        if (c.second_hole)
            pad(2, 12, -5000, 0);
        std::vector<CDRCViolation> found = run();
        if (c.code == 0) {
            EXPECT_TRUE(found.empty()) << found.size();
            continue;
        }
        // Only the first finding is examined, so further ones are tolerated here, unlike in the
        // gap table.
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].code, c.code);
        EXPECT_EQ(found[0].x1, c.offset);
        // Without copper at the hole there is no ring width to compare.
        if (c.code != k_drc_ring_no_pad) {
            const int radius = plane ? 10000 : 1000;
            EXPECT_NEAR(found[0].distance, radius - c.offset - 500, 1);
        }
    }
}

TEST_F(ContourDrc, DrcMethodNamesAndTheLayerCheck) {
    g_verbosity = 0;
    // DRC() takes only a method name, so the rules must be stored first. The two pads placed below
    // are 2500 - 2000 = 500 apart, which gives the single violation counted.
    store_drc_parameters(rules);
    layer(1, k_lt_cpu, 1);
    pad(1, 10, 0, 0);
    pad(1, 10, 2500, 0);
    EXPECT_EQ(DRC("cont"), 1);
    EXPECT_EQ(g_drc_violations.items[0].code, k_drc_pad_pad);
    EXPECT_EQ(g_drc_method, 2);
    EXPECT_EQ(DRC("V"), 1);
    EXPECT_EQ(g_drc_method, 1);
    EXPECT_EQ(DRC("clear"), 0);
    EXPECT_TRUE(g_drc_violations.empty());
    // Cleared so that 136 can only come from the next call; the later checks for 180 do the same.
    g_last_error_code = 0;
    EXPECT_EQ(DRC("Bogus"), -1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(DRC(""), -1);

    struct LayerCase {
        int type;
        const char* tail;
    };
    for (const LayerCase& c : {LayerCase{k_lt_sku, "as auxiliary layers."},
                               LayerCase{k_lt_via, "as auxiliary layers."}}) {
        layer_desc(1).type = uint8_t(c.type);
        g_last_error_code = 0;
        EXPECT_EQ(DRC("Contour"), -1);
        EXPECT_EQ(g_last_error_code, 180);
        EXPECT_NE(g_last_error_text.Find(c.tail), -1) << g_last_error_text.GetString();
    }
    // A script that chose no layer checks the active layers with data: a copper one runs.
    layer_desc(1).state &= uint8_t(~LAYER_PICKED);
    layer_desc(1).type = uint8_t(k_lt_cpu);
    g_last_error_code = 0;
    // The two pads are still on the layer, so the one violation is their 500 gap again.
    EXPECT_EQ(DRC("Contour"), 1) << g_last_error_text.GetString();
    // None of them copper: the message names the layer and what to set where.
    layer_desc(1).type = uint8_t(k_lt_oth);
    g_last_error_code = 0;
    EXPECT_EQ(DRC("Contour"), -1);
    EXPECT_EQ(g_last_error_code, 180);
    const std::string text = g_last_error_text.GetString();
    EXPECT_EQ(text.find("auxiliary"), std::string::npos) << text;
    for (const char* part :
         {"layer 1 (OTH)", "Setup > Layers", "LayerType", "LayerBoardNum", "ChosenLayers"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

} // namespace
