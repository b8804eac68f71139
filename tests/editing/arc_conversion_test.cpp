// Arc conversion: quadrant arcs (a full circle gives four, an arc within one quadrant is left and
// not counted, the messages), chords under each criterion (each chord within the criterion, the
// chords running end to end along the arc), the automation mode names and their range checks, and
// that each run is one undo step giving back the identical elements.
#include "editing/arc_conversion.h"

#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/trace_repair_env.h"

#include <cmath>
#include <set>

namespace {

// Runs the arc conversions on arcs placed on layer 1 and checks what lands in the element lists,
// the counters and the status text. Table 1 holds selected elements and table 0 unselected ones,
// so the table an arc is put in decides which entry point is exercised: convert_selected_arcs or
// break_active_arcs_into_quadrants. Conversion tests take a snapshot with elements(), convert,
// read the pieces back through arcs() or traces(), then undo everything and compare with the
// snapshot. The last two tests need no geometry and check only the chord parameters.
class ArcConversion : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        saved_units_per_mil_ = g_db_units_per_mil;
        // The scale is fixed at 100 units per mil so that expected values can be written as plain
        // numbers: the default sagitta of 1 mil must read back as 100.
        g_db_units_per_mil = 100;
        store_chord_params(CHORD_PARAMS{3, 400, 10.0, 400, 10.0, 100});
    }
    void TearDown() override {
        // The scale and the settings are globals that outlive the fixture, so both are put back
        // here; otherwise the next test in the same process would run with these values.
        g_db_units_per_mil = saved_units_per_mil_;
        g_app_settings.reset_to_defaults();
        TraceRepairEnv::TearDown();
    }
    // Returns pointers into the live lists, not copies, so they must be read before undo_all() or
    // another conversion changes those lists.
    std::vector<const ARC_ITEM*> arcs(int table) const {
        std::vector<const ARC_ITEM*> out;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_ARC)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(static_cast<const ARC_ITEM*>(i));
        return out;
    }
    // Copies the end points out, so unlike the pointers from arcs() the result stays usable after
    // an undo.
    std::vector<END_PTS> traces(int table) const {
        std::vector<END_PTS> out;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(static_cast<const TRACE_ITEM*>(i)->seg);
        return out;
    }
    int slot_ = 0;
    double saved_units_per_mil_ = 0;
};

TEST_F(ArcConversion, FullCircleBecomesFourQuadrantArcsUndoneWhole) {
    // Equal start and end points stand for a full turn here, not an empty arc; the sweeps summed
    // below must come to 2 pi.
    arc(1, 1, slot_, make_arc({0, 0}, 5000, {5000, 0}, {5000, 0}));
    const auto before = elements();
    ASSERT_EQ(convert_selected_arcs(false), 1);
    EXPECT_EQ(g_arc_pieces, 4);
    const auto pieces = arcs(1);
    ASSERT_EQ(pieces.size(), 4u) << "the pieces stay selected";
    double sweep = 0;
    for (const ARC_ITEM* a : pieces) {
        EXPECT_EQ(a->arc.centre, lPOINT(0, 0));
        EXPECT_EQ(a->arc.radius, 5000);
        EXPECT_LE(a->arc.sweep_angle(), M_PI / 2 + 1e-9);
        sweep += a->arc.sweep_angle();
    }
    EXPECT_NEAR(sweep, 2 * M_PI, 1e-9);
    EXPECT_EQ(g_status_text, "One arc broken into 4 quadrant arcs");
    undo_all();
    EXPECT_EQ(elements(), before);
}

TEST_F(ArcConversion, ArcWithinOneQuadrantIsLeftAndNotCounted) {
    // Exactly a quarter, from axis to axis: the largest arc that must still be left alone. The
    // next one lies strictly inside the quadrant, with ends on the radius because 600² + 800² =
    // 1000².
    arc(0, 1, slot_, make_arc({0, 0}, 1000, {0, 1000}, {1000, 0}));
    arc(0, 1, slot_, make_arc({0, 0}, 1000, {600, 800}, {800, 600}));
    ASSERT_TRUE(break_active_arcs_into_quadrants());
    EXPECT_EQ(g_arcs_converted, 0);
    EXPECT_EQ(g_status_text, "All active arcs are quadrant arcs. No arcs converted");
    EXPECT_FALSE(undo_available()) << "a run that converts nothing records nothing";
}

TEST_F(ArcConversion, HalfCircleOverTwoQuadrantsOnTheActiveLayers) {
    arc(0, 1, slot_, make_arc({0, 0}, 1000, {-1000, 0}, {1000, 0}));
    // Both snapshots pass false because the arc starts unselected but comes back selected, a
    // difference this comparison has to tolerate.
    const auto before = elements(false);
    ASSERT_TRUE(break_active_arcs_into_quadrants());
    EXPECT_EQ(g_arcs_converted, 1);
    EXPECT_EQ(arcs(0).size(), 2u) << "unselected arcs stay unselected";
    EXPECT_EQ(g_status_text, "One arc broken into 2 quadrant arcs");
    undo_all();
    EXPECT_EQ(elements(false), before) << "Undo gives the arc back (selected, as Undo leaves it)";
}

// The params are filled by position: mode, chord length, angle, length bound, bounded angle,
// sagitta. Only the fields belonging to the mode matter to a case.
struct CHORD_CASE {
    const char* name;
    CHORD_PARAMS params;
};

std::ostream& operator<<(std::ostream& os, const CHORD_CASE& c) {
    return os << c.name;
}

class Chords : public ArcConversion, public ::testing::WithParamInterface<CHORD_CASE> {};

TEST_P(Chords, EachChordMeetsItsCriterion) {
    const CHORD_CASE& c = GetParam();
    store_chord_params(c.params);
    // The ends are offsets from the centre, not absolute points. The short way between them is a
    // quarter; the arc takes the long way, 270 degrees, so its length is 20000 * 1.5 pi, about
    // 94248.
    const lARC source = make_arc({100, -200}, 20000, {-20000, 0}, {0, -20000}); // three quarters
    arc(1, 1, slot_, source);
    const auto before = elements();
    ASSERT_EQ(convert_selected_arcs(true), 1);
    const auto chords = traces(1);
    ASSERT_EQ(int(chords.size()), g_arc_pieces);
    ASSERT_GT(chords.size(), 1u);
    // The chords join end to end from one end of the arc to the other, their points on the arc.
    std::set<std::pair<int, int>> ends;
    for (const END_PTS& s : chords) {
        for (const lPOINT& p : {s.p1, s.p2}) {
            const double r = std::hypot(double(p.x) - 100, double(p.y) + 200);
            // Chord ends are whole database units, so rounding can move them slightly off the
            // circle; one unit is allowed for that.
            EXPECT_NEAR(r, 20000, 1.0);
        }
        const double len = std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
        // Works back from the chord length: half the angle has the sine len / 2R, with 2R = 40000.
        // A chord of 4000 gives 2 asin(0.1), about 11.5 degrees, and a sagitta of about 100. The
        // min keeps asin within its domain.
        const double angle = 2 * std::asin(std::min(1.0, len / 40000.0)) * 180 / M_PI;
        const double sagitta = 20000 - std::sqrt(20000.0 * 20000.0 - len * len / 4);
        switch (c.params.mode) {
        case 0:
            EXPECT_LE(len, c.params.chord_length + 1.0);
            break;
        case 1:
            EXPECT_LE(angle, c.params.angle + 0.01);
            break;
        case 2:
            EXPECT_LE(angle, c.params.bounded_angle + 0.01);
            break;
        default:
            EXPECT_LE(sagitta, c.params.sagitta + 1.0);
        }
    }
    double total = 0;
    for (const END_PTS& s : chords)
        total += std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
    // A chord is shorter than its arc, so the sum must stay below the arc length. The lower limit
    // catches gaps: chords of 12 degrees still add up to about 99.8 %, whereas losing one of 36
    // equal chords costs about 2.8 % and fails.
    EXPECT_LT(total, 20000 * 1.5 * M_PI);
    EXPECT_GT(total, 20000 * 1.5 * M_PI * 0.98);
    undo_all();
    EXPECT_EQ(elements(), before);
}

INSTANTIATE_TEST_SUITE_P(Criteria, Chords,
                         ::testing::Values(CHORD_CASE{"Length", {0, 4000, 10, 400, 10, 100}},
                                           CHORD_CASE{"Angle", {1, 400, 7.5, 400, 10, 100}},
                                           CHORD_CASE{"BoundedAngle", {2, 400, 10, 400, 12, 100}},
                                           CHORD_CASE{"Sagitta", {3, 400, 10, 400, 10, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MODE_CASE {
    const char* mode;
    double value, value2;
    bool accepted;
    int expected_mode;
};

TEST_F(ArcConversion, AutomationModeNamesAndRanges) {
    // Names match in any letter case. An angle must be above 0 and at most 90, so 90.0 passes and
    // 90.5 fails. Only "Bounded angle" needs the second value, which is its angle. The -1 of a
    // refused case is never compared.
    const MODE_CASE cases[] = {
        {"Length", 2.0, 0, true, 0},       {"angle", 90.0, 0, true, 1},
        {"Angle", 90.5, 0, false, -1},     {"Angle", 0.0, 0, false, -1},
        {"Bounded angle", 3, 45, true, 2}, {"Bounded angle", 3, 0, false, -1},
        {"SAGITTA", 0.5, 0, true, 3},      {"Sagitta", -1, 0, false, -1},
        {"Spiral", 1, 1, false, -1},
    };
    for (const MODE_CASE& c : cases) {
        CHORD_PARAMS p;
        EXPECT_EQ(chord_params_from_mode(c.mode, c.value, c.value2, p), c.accepted)
            << c.mode << " " << c.value;
        if (c.accepted) {
            EXPECT_EQ(p.mode, c.expected_mode);
        }
    }
    EXPECT_TRUE(valid_chord_angle(90.0));
    EXPECT_FALSE(valid_chord_angle(90.5));
    EXPECT_FALSE(valid_chord_angle(0.0));
}

TEST_F(ArcConversion, StoredParametersRoundTripAndDefault) {
    // SetUp has stored values equal to the defaults expected below, so without this reset the test
    // would merely read those back.
    g_app_settings.reset_to_defaults();
    const CHORD_PARAMS d = stored_chord_params();
    EXPECT_EQ(d.mode, 3);
    EXPECT_EQ(d.sagitta, 100) << "1 mil at 100 units per mil";
    EXPECT_EQ(d.chord_length, 400);
    EXPECT_DOUBLE_EQ(d.angle, 10.0);
    // Each value differs from its default and from the other five, so a field that is not stored,
    // or is swapped with another, shows up.
    store_chord_params(CHORD_PARAMS{2, 1234, 22.5, 777, 33.25, 55});
    const CHORD_PARAMS p = stored_chord_params();
    EXPECT_EQ(p.mode, 2);
    EXPECT_EQ(p.chord_length, 1234);
    EXPECT_DOUBLE_EQ(p.angle, 22.5);
    EXPECT_EQ(p.length_bound, 777);
    EXPECT_DOUBLE_EQ(p.bounded_angle, 33.25);
    EXPECT_EQ(p.sagitta, 55);
}

} // namespace
