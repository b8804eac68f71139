// Pad pattern capture, the similar-group search and the footprint operations on patterns built
// directly in the element tables: every refusal of the capture (and that it changes nothing),
// the reference angle, repeats turned by a quarter found at k = 1 and 3 with anchors that turn
// back onto the board, one match per pad, the tolerance, the tie-break of the candidate tree,
// the designator counter and the spacing correction's round pads that overlap too far.
#include "components/pad_patterns.h"

#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/undo_recording.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

lPOINT turn(lPOINT p, double degrees) {
    const double r = degrees * 0.017453292519943295;
    return {int32_t(std::lround(p.x * std::cos(r) - p.y * std::sin(r))),
            int32_t(std::lround(p.x * std::sin(r) + p.y * std::cos(r)))};
}

class PadPatternsTest : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
        for (int l = 1; l <= 4; ++l)
            reset_layer_desc(l);
        KRV::g_packages.packages.clear();
    }
    void TearDown() override {
        KRV::g_packages.packages.clear();
        DatabaseTestEnv::TearDown();
    }

    // A slot of an aperture of shape s (x by y) turned by rotation.
    int slot(int number, int s, int32_t x, int32_t y, double rotation = 0) {
        APERTURE a;
        a.reset(s);
        a.x = x;
        a.y = y;
        a.set_rotation(rotation);
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }

    // The L-shaped three-pad group (0, 0), (2000, 0), (0, 1000) turned by theta about its first
    // pad and moved to at, in a table of layer 1.
    void group(int table, lPOINT at, double theta, int pad_slot_r0, int pad_slot_r90) {
        const bool quarter = std::fmod(std::fabs(theta), 180.0) == 90.0;
        for (const lPOINT p : {lPOINT(0, 0), lPOINT(2000, 0), lPOINT(0, 1000)})
            pad(table, 1, 1, quarter ? pad_slot_r90 : pad_slot_r0, at.x + turn(p, theta).x,
                at.y + turn(p, theta).y);
    }

    static int elements() {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            n += ELEMENT_TABLES[t].count_elements();
        return n;
    }
};

TEST_F(PadPatternsTest, CaptureRefusalsLeaveTheBoardUnchanged) {
    const int r = slot(10, k_shape_rectangle, 600, 400);
    const int o = slot(11, k_shape_obround, 600, 400);
    const int c = slot(12, k_shape_circle, 500, 0);
    const int r45 = slot(13, k_shape_rectangle, 600, 400, 45);
    const int r90 = slot(14, k_shape_rectangle, 600, 400, 30);
    struct CASE {
        const char* name;
        int mode;
        std::function<void()> build;
        std::string text;
    } cases[] = {
        {"nothing selected", 1, [&] { pad(0, 1, 1, r, 0, 0); }, "Could not find any selected pads"},
        {"two layers", 1, [&] { pad(1, 1, 1, r, 0, 0), pad(1, 2, 1, r, 0, 0); },
         "All selected elements must be in one layer"},
        {"a trace", 1,
         [&] {
             pad(1, 1, 1, r, 0, 0), trace(1, 1, 1, c, END_PTS{{0, 0}, {100, 0}});
         },
         "Selection must contain only pads"},
        {"scratch pad", 1, [&] { pad(1, 1, 1, r, 0, 0), pad(1, 1, 2, r, 500, 0); },
         "Selection must contain only pads"},
        {"three pairs", 0,
         [&] { pad(1, 1, 1, r, 0, 0), pad(1, 1, 1, r, 1000, 0), pad(1, 1, 1, r, 2000, 0); },
         "Selection contains too many pads"},
        {"pair of obround", 0, [&] { pad(1, 1, 1, o, 0, 0), pad(1, 1, 1, o, 1000, 0); },
         "Selection must contain rectangular pads only"},
        {"round in component", 1, [&] { pad(1, 1, 1, c, 0, 0); },
         "Shape " + std::string(aperture_of_slot(c)->describe().GetString()) +
             " in selection is not supported"},
        {"0 and 45", 1, [&] { pad(1, 1, 1, r, 0, 0), pad(1, 1, 1, r45, 1000, 0); },
         "Component pads rotations are not orthogonal"},
        {"0, 30 and 45", 1,
         [&] { pad(1, 1, 1, r, 0, 0), pad(1, 1, 1, r45, 1000, 0), pad(1, 1, 1, r90, 3000, 0); },
         "Component pads have more than two different rotations"},
    };
    for (const CASE& k : cases) {
        clear_database(true, true);
        for (int l = 1; l <= 2; ++l)
            reset_layer_desc(l);
        k.build();
        const int before = elements();
        LANDING_PATTERN p(k.mode);
        try {
            capture_selection(p);
            ADD_FAILURE() << k.name << ": accepted";
        } catch (const KRV_EXC_BASE& e) {
            EXPECT_EQ(e.message().str(), k.text) << k.name;
        }
        EXPECT_EQ(elements(), before) << k.name;
    }
}

TEST_F(PadPatternsTest, CaptureAnglesAndRotationReduction) {
    const int r = slot(10, k_shape_rectangle, 600, 400);
    // Mode 0: the angle of the line from the second landing to the first (items are listed
    // newest first: (0, 0) is the second).
    pad(1, 1, 1, r, 0, 0);
    pad(1, 1, 1, r, 1000, 1000);
    LANDING_PATTERN pair(0);
    PATTERN_ORIGIN o = capture_selection(pair);
    EXPECT_NEAR(o.angle, 45.0, 1e-9);
    EXPECT_EQ(o.layer, 1);
    EXPECT_EQ(pair.landings.front().centre, lPOINT(0, 0));

    // Mode 1 with 0 and 90: angle 0. A rectangle turned by 135 counts as -45 (fmod 180).
    clear_database(true, true);
    const int r90 = slot(11, k_shape_rectangle, 600, 400, 90);
    pad(1, 1, 1, r, 0, 0);
    pad(1, 1, 1, r90, 2000, 0);
    LANDING_PATTERN comp(1);
    o = capture_selection(comp);
    EXPECT_EQ(o.angle, 0);
    EXPECT_EQ(comp.rotations, (std::set<int32_t>{0}));

    clear_database(true, true);
    const int r135 = slot(12, k_shape_rectangle, 600, 400, 135);
    const int r45 = slot(13, k_shape_rectangle, 600, 400, 45);
    pad(1, 1, 1, r135, 0, 0);
    pad(1, 1, 1, r45, 2000, 0);
    LANDING_PATTERN turned(1);
    o = capture_selection(turned);
    EXPECT_EQ(turned.rotations, (std::set<int32_t>{-45, 45}));
    EXPECT_EQ(o.angle, -45);
}

TEST_F(PadPatternsTest, TurnedRepeatsAreFoundOnceEachWithAnchorsOnTheBoard) {
    // Pads of 60 x 40 mil, groups 2 inch apart.
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    const int r0 = slot(10, k_shape_rectangle, 60 * mil, 40 * mil);
    const int r90 = slot(11, k_shape_rectangle, 60 * mil, 40 * mil, 90);
    const int big = slot(12, k_shape_rectangle, 61 * mil, 40 * mil);
    const int32_t step = 2000 * mil;
    const auto scaled_group = [&](int table, lPOINT at, double theta) {
        const bool quarter = std::fmod(std::fabs(theta), 180.0) == 90.0;
        for (const lPOINT p : {lPOINT(0, 0), lPOINT(200 * mil, 0), lPOINT(0, 100 * mil)}) {
            const lPOINT q = turn(p, theta);
            pad(table, 1, 1, quarter ? r90 : r0, at.x + q.x, at.y + q.y);
        }
    };
    scaled_group(1, {0, 0}, 0); // the selection
    const std::map<double, lPOINT> copies = {
        {0, {step, 0}}, {90, {0, step}}, {180, {-step, 0}}, {270, {step, step}}};
    for (const auto& [theta, at] : copies)
        scaled_group(0, at, theta);
    // A group with one pad 1 mil wider is no repeat; one whose pad lies less than 0.1 mil off is.
    const int32_t t = landing_tolerance();
    pad(0, 1, 1, r0, 2 * step, 0), pad(0, 1, 1, big, 2 * step + 200 * mil, 0),
        pad(0, 1, 1, r0, 2 * step, 100 * mil);
    pad(0, 1, 1, r0, 3 * step, 0), pad(0, 1, 1, r0, 3 * step + 200 * mil + t - 1, 0),
        pad(0, 1, 1, r0, 3 * step, 100 * mil);

    LANDING_PATTERN p(2);
    capture_selection(p);
    std::vector<std::pair<lPOINT, double>> matches;
    const int pads = find_similar(
        p, 1, [&](lPOINT a, double angle) { matches.emplace_back(a, angle); }, SIMILAR_KEEP);
    EXPECT_EQ(pads, 3 * 6);
    std::set<lPOINT> found;
    std::map<lPOINT, double> angle_at;
    for (const auto& [a, angle] : matches) {
        const lPOINT board = turn(a, angle);
        EXPECT_TRUE(found.insert(board).second) << "matched twice";
        angle_at[board] = angle;
    }
    const std::set<lPOINT> expected = {{0, 0},     {step, 0},    {0, step},
                                       {-step, 0}, {step, step}, {3 * step, 0}};
    EXPECT_EQ(found, expected);
    // Quarter turns: 90 at k = 3 (angle -270), 270 at k = 1 (angle -90).
    EXPECT_EQ(angle_at[lPOINT(0, step)], -270);
    EXPECT_EQ(angle_at[lPOINT(step, step)], -90);
}

TEST_F(PadPatternsTest, SelectActionAddsTheRepeatsToTheSelection) {
    const int r0 = slot(10, k_shape_rectangle, 600, 400);
    const int r90 = slot(11, k_shape_rectangle, 600, 400, 90);
    group(1, {0, 0}, 0, r0, r90);
    group(0, {20000, 0}, 0, r0, r90);
    group(0, {0, 20000}, 90, r0, r90);
    pad(0, 1, 1, r0, 90000, 0); // a lone pad stays unselected
    EXPECT_EQ(find_similar_footprints(), 2);
    EXPECT_EQ(g_status_text.str(), "2 patterns selected");
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 9);
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), 1);
    // Nothing similar: 0 and the selection unchanged.
    deselect_all();
    clear_database(true, true);
    group(1, {0, 0}, 0, r0, r90);
    EXPECT_EQ(find_similar_footprints(), 0);
    EXPECT_EQ(g_status_text.str(), "No patterns selected");
}

TEST_F(PadPatternsTest, CandidateTreeTakesTheEqualCandidateAbove) {
    std::vector<LANDING> ls(2);
    ls[0].centre = {0, -10};
    ls[1].centre = {0, 10};
    int i = 0;
    for (LANDING& l : ls) {
        l.aperture.reset(k_shape_circle);
        l.aperture.x = 100;
        l.build_outline();
        l.element = reinterpret_cast<ITEM_LINK*>(&ls[size_t(i++)]);
    }
    const auto all = [](const LANDING&, uint32_t) { return true; };
    CANDIDATE_TREE tree(ls, 100);
    const LANDING* best = tree.nearest_match({0, 0}, 100, all);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->centre, lPOINT(0, 10));
    // Left and right on the axis: the right one.
    ls[0].centre = {-10, 0};
    ls[1].centre = {10, 0};
    CANDIDATE_TREE axis(ls, 100);
    EXPECT_EQ(axis.nearest_match({0, 0}, 100, all)->centre, lPOINT(10, 0));
    axis.remove(ls[1].element);
    EXPECT_EQ(axis.nearest_match({0, 0}, 100, all)->centre, lPOINT(-10, 0));
    EXPECT_EQ(axis.nearest_match({0, 0}, 5, all), nullptr);
}

TEST_F(PadPatternsTest, ConversionNumbersDesignatorsAcrossConversions) {
    const int r0 = slot(10, k_shape_rectangle, 600, 400);
    const int r90 = slot(11, k_shape_rectangle, 600, 400, 90);
    undo_step(true); // keep the undo stack open as a command would not
    undo_step(false);
    group(1, {0, 0}, 0, r0, r90);
    group(0, {20000, 0}, 0, r0, r90);
    group(0, {0, 20000}, 90, r0, r90);
    EXPECT_EQ(convert_footprints_to_components("u"), 3);
    EXPECT_EQ(conversion_prefix(), "U");
    std::set<std::string> names;
    lPOINT turned_centre{0, 0};
    double turned_angle = -1, plain_angle = -1;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind == KIND_PAD)
                    ADD_FAILURE() << "a matched pad is left";
                if (r->kind != KIND_COMPONENT)
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const auto* c = static_cast<COMP_ITEM*>(i);
                    names.insert(c->ref_designator().str());
                    if (c->center().y > 10000) {
                        turned_centre = c->center();
                        turned_angle = c->rotation();
                    } else {
                        plain_angle = c->rotation();
                    }
                }
            }
    EXPECT_EQ(names, (std::set<std::string>{"U1", "U2", "U3"}));
    ASSERT_EQ(KRV::g_packages.size(), 1u);
    EXPECT_EQ(KRV::g_packages.packages[0]->name, "AutoGenerated");
    // The turned copy's centre is the middle of its pads' centres.
    EXPECT_EQ(turned_centre, lPOINT(-500, 21000));
    // A quarter turn apart from the others (the package is made upright from this pattern).
    EXPECT_NEAR(std::fmod(std::fabs(turned_angle - plain_angle), 180.0), 90, 1e-9);

    // The next conversion with the same prefix goes on at U4; an empty prefix resets to R. The
    // components made are selected: the next pads are picked alone.
    deselect_all();
    group(1, {0, 50000}, 0, r0, r90);
    EXPECT_EQ(convert_footprints_to_components("U"), 1);
    bool u4 = false;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_COMPONENT)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        u4 |= static_cast<COMP_ITEM*>(i)->ref_designator() == "U4";
    EXPECT_TRUE(u4);
    EXPECT_EQ(convert_footprints_to_components(""), 0);
    EXPECT_EQ(conversion_prefix(), "R");
}

TEST_F(PadPatternsTest, SpacingCorrectionRowsGetBarsAndRoundPadsShrink) {
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    const int r0 = slot(10, k_shape_rectangle, 20 * mil, 40 * mil);
    // Two rows of three pads 25 mil apart (5 mil gaps): bars of 10 mil between neighbours.
    for (int i = 0; i < 3; ++i) {
        pad(1, 1, 1, r0, i * 25 * mil, 0);
        pad(1, 1, 1, r0, i * 25 * mil, 200 * mil);
    }
    EXPECT_EQ(correct_pad_spacing(10 * mil), 4);
    EXPECT_EQ(g_status_text.str(), "4 corrections added");
    int scratch_polygons = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON && r->is_scratch())
                scratch_polygons += r->item_count();
    EXPECT_EQ(scratch_polygons, 4);

    // Far enough apart: refused with the spacing in the text.
    clear_database(true, true);
    for (int i = 0; i < 3; ++i)
        pad(1, 1, 1, r0, i * 100 * mil, 0), pad(1, 1, 1, r0, i * 100 * mil, 200 * mil);
    EXPECT_EQ(correct_pad_spacing(10 * mil), 0);
    EXPECT_NE(g_last_error_text.str().find("All pads are spaced apart by more than"),
              std::string::npos);
}

TEST_F(PadPatternsTest, RoundPadsOverlappingTooFarKeepTheirSize) {
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    const int c = slot(10, k_shape_circle, 20 * mil, 0);
    // A row of round pads: two overlap (centres 2 mil apart), the third is 24 mil away.
    pad(1, 1, 1, c, 0, 0);
    pad(1, 1, 1, c, 2 * mil, 0);
    pad(1, 1, 1, c, 26 * mil, 0);
    EXPECT_EQ(correct_pad_spacing(10 * mil), 3);
    // Every circle has a positive radius: none is degenerate or missing.
    int circles = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                        ASSERT_NE(g.polygons, nullptr);
                        EXPECT_GT(std::fabs(g.polygons->area()), 0);
                        ++circles;
                    }
    EXPECT_EQ(circles, 3);
    const std::vector<std::string> boxes = box_texts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "2 pads are too close to a neighbour to be made smaller: left at full "
                            "size");
}

} // namespace
