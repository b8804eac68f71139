/*
 * Checks that changing the unit system or the database resolution rescales a whole job: pads,
 * traces, arcs, components, routing paths, apertures, tools and settings. The tests build a small
 * job, convert it, and compare its coordinates, D-code use counts and undo state with values
 * worked out from the factors 2.54 and 10. Refused or declined conversions must leave everything
 * as it was. Unit, resolution, tool table and settings are global, so the order of the set-up
 * calls matters: coordinates are read in whatever units are in force when they are added.
 */
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/database_units.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "support/database_coordinates.h"
#include "support/database_units_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class DatabaseUnits : public UnitsTestEnv {
protected:
    // add_arc_item() is given no place of its own, so the region has to be added first.
    static REGION* arc(int table, int layer, int slot_, const lARC& a) {
        REGION* r = EL_PLACE{table, layer, 1}.add_region(KIND_ARC, slot_);
        add_arc_item(a);
        return r;
    }

    // Every coordinate of the job's pads, traces and arc ends, in a fixed order.
    static std::vector<int64_t> coordinates() { return job_coordinates(); }

    // The default extent leaves room for inch to millimetre: 300,000,000 times 2.54 is
    // 762,000,000, under the limit of 1,000,000,000. A fixed seed gives the same job on each run.
    void random_job(unsigned seed, int32_t extent = 300000000) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int32_t> coord(-extent, extent);
        for (int i = 0; i < 40; ++i) {
            pad(i % 2, 1 + i % 3, 1, slot(10), coord(rng), coord(rng));
            trace(0, 2, 1, slot(11), END_PTS(coord(rng), coord(rng), coord(rng), coord(rng)));
        }
        for (int i = 0; i < 10; ++i) {
            const lPOINT c(coord(rng) / 2, coord(rng) / 2);
            const int32_t r = 1000 + static_cast<int32_t>(rng() % 1000000);
            lARC a;
            a.centre = c;
            // Start and end are offsets from the centre, which makes this a quarter circle of
            // radius r.
            a.start = lPOINT(r, 0);
            a.end = lPOINT(0, r);
            a.complete(false);
            arc(0, 3, slot(12), a);
        }
    }
};

TEST_F(DatabaseUnits, SnappedScaling) {
    // Results one unit off a round value can be pulled onto it: at factor 1, 2539 and 2541 both
    // give 2540, and 101 gives 100. Others are only rounded: 1001 times 2.54 is 2542.54 and gives
    // 2543, and 39 times 2.54 is 99.06 and stays 99.
    const struct {
        int32_t v;
        double f;
        int32_t expected;
    } cases[] = {{1000, 2.54, 2540}, {999, 2.54, 2537},  {-1000, 2.54, -2540},
                 {39, 2.54, 99},     {1001, 2.54, 2543}, {2539, 1.0, 2540},
                 {2541, 1.0, 2540},  {101, 1.0, 100},    {0, 2.54, 0}};
    for (const auto& c : cases) {
        // scale_coordinate_snap() takes no factor argument; it reads this global.
        g_file_scale = c.f;
        int32_t v = c.v;
        scale_coordinate_snap(&v);
        EXPECT_EQ(v, c.expected) << c.v;
    }
}

TEST_F(DatabaseUnits, RangesAndTexts) {
    // xmin lies beyond xmax, so the rectangle is refused, and its x range is also reset to 0 in
    // the caller's copy.
    lRECT r(10, 0, 5, 5);
    EXPECT_FALSE(validate_rect(r));
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.xmax, 0);
    // The limit itself is still allowed: 1,000,000,000 passes here, and a point at -1,000,000,001
    // is refused below.
    lRECT ok(-5, -5, 1000000000, 5);
    EXPECT_TRUE(validate_rect(ok));
    EXPECT_FALSE(is_valid_size(-1));
    EXPECT_FALSE(is_positive_size(0));
    EXPECT_FALSE(is_valid_db_point(lPOINT(0, -1000000001)));
    EXPECT_EQ(resolution_text().str(), "0.1 microinch");
    EXPECT_EQ(extent_limit_text().str(), "100 inches");
    EXPECT_EQ(db_unit_decimals(), 7);
    set_display_unit(k_unit_mm);
    EXPECT_EQ(resolution_text().str(), "nanometer");
    set_coarse_resolution();
    EXPECT_EQ(resolution_text().str(), "10 nanometer");
    EXPECT_EQ(extent_limit_text().str(), "10 meters");
    EXPECT_EQ(db_unit_decimals(), 6);
    EXPECT_DOUBLE_EQ(english_to_db_units(100), 254);
    // 3 times 2.54 is 7.62, rounded to 8.
    EXPECT_EQ(english_to_db_units_int(3), 8);
    EXPECT_DOUBLE_EQ(metric_to_db_units(254), 254);
    // Resolution is global, so the fine setting is put back before the test ends.
    set_fine_resolution();
}

TEST_F(DatabaseUnits, SameSystemChangesNothing) {
    pad(0, 1, 1, slot(10), 12345, 6789);
    // Record one undo step so that its survival can be checked: a real conversion discards the
    // undo steps.
    undo_step(true);
    undo_record_item(1, layer(0, 1).head->first, layer(0, 1).head->first->first_item());
    undo_step(false);
    // Mil and inch share one database unit, so only the display unit changes and no coordinate is
    // scaled.
    EXPECT_TRUE(set_units_convert(k_unit_mil, true));
    EXPECT_EQ(current_user_unit(), k_unit_mil);
    EXPECT_EQ(coordinates(), (std::vector<int64_t>{12345, 6789}));
    EXPECT_TRUE(undo_available());
}

TEST_F(DatabaseUnits, InchToMillimetreAndBackStaysWithinOneUnit) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        clear_database(true, true);
        random_job(seed);
        const std::vector<int64_t> before = coordinates();
        // The use count has to survive both conversions, since elements are rescaled and not added
        // or lost.
        const uint32_t flashes = find_dcode(10)->flashes;
        ASSERT_TRUE(set_units_convert(k_unit_mm, false));
        EXPECT_TRUE(METRIC_UNITS);
        EXPECT_EQ(find_dcode(10)->aperture.x, 2540);
        ASSERT_TRUE(set_units_convert(k_unit_inch, false));
        EXPECT_FALSE(METRIC_UNITS);
        const std::vector<int64_t> after = coordinates();
        ASSERT_EQ(after.size(), before.size());
        // Rounding to whole units may cost one unit over the round trip. Values are compared index
        // by index, so the conversion must also keep the elements in their order.
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_LE(std::llabs(after[i] - before[i]), 1) << "seed " << seed << " at " << i;
        EXPECT_EQ(find_dcode(10)->aperture.x, 1000);
        EXPECT_EQ(find_dcode(10)->flashes, flashes);
    }
}

TEST_F(DatabaseUnits, CoarseToFineAndBackIsExact) {
    set_coarse_resolution();
    set_display_unit(k_unit_inch);
    // The smaller extent is needed because coarse to fine multiplies by ten: 90,000,000 becomes
    // 900,000,000, still inside the limit.
    random_job(7, 90000000);
    const std::vector<int64_t> before = coordinates();
    ASSERT_TRUE(set_database_resolution(true));
    EXPECT_EQ(g_status_text.str(), "Changed to 0.1 microinch resolution");
    const std::vector<int64_t> fine = coordinates();
    for (size_t i = 0; i < before.size(); i += 7)
        EXPECT_EQ(fine[i], before[i] * 10);
    ASSERT_TRUE(set_database_resolution(false));
    // No tolerance here: each fine value is a whole multiple of ten, so dividing brings back the
    // exact coordinate.
    EXPECT_EQ(coordinates(), before);
    // Asking for the resolution already in force counts as success.
    EXPECT_TRUE(set_database_resolution(false));
}

// A resolution change leaves the job as a job file gives it back: drill apertures still take
// their tool's diameter from the tool table, and no arc has a centre that fitting it again moves.
TEST_F(DatabaseUnits, ResolutionChangeKeepsToolLinksAndSettledArcs) {
    set_coarse_resolution();
    set_display_unit(k_unit_inch);
    random_job(11, 90000000);
    APERTURE drill;
    drill.reset(k_shape_drill);
    // For a drill, y holds the tool number and x the diameter. Defining the D code links it to
    // tool 7, which is why x is read back from the table entry below and not set here.
    drill.y = 7;
    drill.set_own_tool_type(k_tool_plated);
    ASSERT_TRUE(define_dcode(drill, 30));
    ASSERT_FALSE(find_dcode(30)->aperture.has_own_tool_type());
    const int32_t diameter = find_dcode(30)->aperture.x;
    ASSERT_GT(diameter, 0);
    ASSERT_TRUE(set_database_resolution(true));
    const APERTURE& linked = find_dcode(30)->aperture;
    EXPECT_FALSE(linked.has_own_tool_type()) << "still in the tool's chain";
    EXPECT_EQ(linked.x, diameter * 10);
    // Changing the tool must reach D30 as well; that works only while the aperture is still linked
    // to tool 7.
    EXPECT_TRUE(g_tool_table.set_diameter(7, diameter * 5));
    EXPECT_EQ(find_dcode(30)->aperture.x, diameter * 5);
    int arcs = 0;
    for (SUBLAYER* s = layer(0, 3).head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i && r->kind == KIND_ARC; i = i->next) {
                const lARC kept = static_cast<ARC_ITEM*>(i)->arc;
                // The fit runs on a copy so that its centre can be compared with the stored one.
                lARC again = kept;
                EXPECT_FALSE(again.complete(false)) << "arc " << arcs;
                EXPECT_EQ(again.centre, kept.centre) << "arc " << arcs;
                ++arcs;
            }
    // random_job() makes ten arcs; without this count the loop could pass by finding none.
    EXPECT_EQ(arcs, 10);
}

TEST_F(DatabaseUnits, TooLargeJobIsRefusedAndKept) {
    // 500,000,000 times 2.54 is 1,270,000,000, beyond the limit of 1,000,000,000.
    pad(0, 1, 1, slot(10), 500000000, 0);
    undo_step(true);
    undo_record_item(1, layer(0, 1).head->first, layer(0, 1).head->first->first_item());
    undo_step(false);
    EXPECT_FALSE(set_units_convert(k_unit_mm, false));
    EXPECT_EQ(g_last_error_code, 126);
    EXPECT_FALSE(METRIC_UNITS);
    EXPECT_EQ(current_user_unit(), k_unit_inch);
    EXPECT_EQ(coordinates(), (std::vector<int64_t>{500000000, 0}));
    EXPECT_TRUE(undo_available());
    // Coarse to fine multiplies by ten: the same test applies.
    set_coarse_resolution();
    // Choose inches again after the switch to coarse, so that the refusal below comes from the
    // factor of ten alone.
    set_display_unit(k_unit_inch);
    EXPECT_FALSE(set_database_resolution(true));
    EXPECT_EQ(RESOLUTION, 100);
    set_fine_resolution();
}

TEST_F(DatabaseUnits, ApertureThatCannotScaleLeavesTheJobWhole) {
    // 900,000,000 is a valid size now, but times 2.54 it is 2,286,000,000, beyond both the limit
    // and a 32-bit integer. The pad's coordinates would scale without trouble, so the refusal
    // comes from the aperture.
    define_dcode(circle(900000000), 13);
    pad(0, 1, 1, slot(10), 1000, 2000);
    g_app_settings.set(settings_field::frame_margin_x, 1000);
    EXPECT_FALSE(set_units_convert(k_unit_mm, false));
    EXPECT_EQ(g_last_error_code, 75);
    EXPECT_FALSE(METRIC_UNITS);
    EXPECT_EQ(coordinates(), (std::vector<int64_t>{1000, 2000}));
    // D10 could be scaled by itself, so its old size shows that no part of the D-code table was
    // left converted.
    EXPECT_EQ(find_dcode(10)->aperture.x, 1000);
    EXPECT_EQ(find_dcode(13)->aperture.x, 900000000);
    EXPECT_EQ(g_app_settings.get(settings_field::frame_margin_x), 1000);

    // Through the foundation's unit change (the job reader's path) the same holds.
    const int box[4] = {0, 0, 1000, 2000};
    // On this path a refusal arrives as an exception and not as a false result.
    EXPECT_THROW(change_unit_system(k_unit_mm, box), KRV_EXC_BASE);
    EXPECT_FALSE(METRIC_UNITS);
    EXPECT_EQ(coordinates(), (std::vector<int64_t>{1000, 2000}));
}

TEST_F(DatabaseUnits, SettingsToolsAndDegenerateElements) {
    g_app_settings.set(settings_field::frame_margin_x, 1000);
    g_app_settings.set(settings_field::stored_frame, StoredRect{-10, 0, 10, 20});
    g_tool_table.set_diameter(3, 1000);
    // Centimetres are metric too, so the database factor is the same 2.54 as for millimetres.
    ASSERT_TRUE(set_units_convert(k_unit_cm, false));
    EXPECT_EQ(g_app_settings.get(settings_field::frame_margin_x), 2540);
    // -10 times 2.54 is -25.4 and rounds to -25; for y2, 20 times 2.54 is 50.8 and rounds to 51.
    EXPECT_EQ(g_app_settings.get(settings_field::stored_frame).x1, -25);
    EXPECT_EQ(g_app_settings.get(settings_field::stored_frame).y2, 51);
    EXPECT_EQ(g_tool_table.diameters[3], 2540);
    // A trace of 3 units shrinks to nothing at a tenth.
    trace(0, 1, 1, slot(11), END_PTS(0, 0, 3, 0));
    pad(0, 1, 1, slot(10), 30, 30);
    ASSERT_TRUE(set_database_resolution(false));
    // The dropped trace must also give back its use of D11, or the count would no longer match the
    // job.
    EXPECT_EQ(find_dcode(11)->traces, 0u);
    EXPECT_EQ(coordinates(), (std::vector<int64_t>{3, 3}));
    EXPECT_EQ(sink.boxes.size(), 0u);
}

TEST_F(DatabaseUnits, DeclinedConversionChangesNothing) {
    pad(0, 1, 1, slot(10), 10, 10);
    undo_step(true);
    undo_record_item(1, layer(0, 1).head->first, layer(0, 1).head->first->first_item());
    undo_step(false);
    // The second argument true makes the conversion ask first; this is the answer it will get.
    sink.next_answer = IDNO;
    EXPECT_FALSE(set_units_convert(k_unit_mm, true)) << "No is a cancel, not a success";
    EXPECT_FALSE(METRIC_UNITS);
    EXPECT_EQ(current_user_unit(), k_unit_inch);
    EXPECT_EQ(coordinates(), (std::vector<int64_t>{10, 10}));
    EXPECT_TRUE(undo_available());
    // A conversion that happens leaves no step in the old units.
    sink.next_answer = IDYES;
    EXPECT_TRUE(set_units_convert(k_unit_mm, true));
    EXPECT_TRUE(METRIC_UNITS);
    EXPECT_FALSE(undo_available());
}

TEST_F(DatabaseUnits, MajorArcWithCloseEndsConvertsPiecewise) {
    lARC a;
    a.centre = lPOINT(0, 0);
    // The ends are 3 units apart on a radius of 1000. At a tenth, -0.3 rounds to 0 and both ends
    // become (100, 0), so a single arc could no longer tell a nearly full turn from nothing.
    a.start = lPOINT(1000, -3);
    a.end = lPOINT(1000, 0);
    a.complete(false);
    ASSERT_TRUE(a.is_major());
    arc(0, 1, slot(12), a);
    ASSERT_NE(layer(0, 1).head, nullptr);
    ASSERT_TRUE(set_database_resolution(false));
    ASSERT_NE(layer(0, 1).head, nullptr);
    int arcs = 0;
    for (REGION* r = layer(0, 1).head->first; r; r = r->next)
        if (r->kind == KIND_ARC)
            arcs += r->item_count();
    EXPECT_GT(arcs, 1);
    // The D code's arc count has to grow with the pieces, one use for each arc item.
    EXPECT_EQ(find_dcode(12)->arcs, static_cast<uint32_t>(arcs));
}

TEST_F(DatabaseUnits, ArcsThatCollapseBecomePadsOrTraces) {
    for (int l : {2, 3}) {
        lARC a;
        a.centre = lPOINT(1000, 1000);
        // Layer 2 gets an arc of radius 3, which shrinks to a point at a tenth and becomes a pad.
        // Layer 3 gets radius 40, which becomes 4 and stays an arc.
        a.start = lPOINT(0, l == 2 ? 3 : 40);
        a.end = lPOINT(l == 2 ? 3 : 40, 0);
        a.complete(false);
        ASSERT_FALSE(a.is_major());
        arc(0, l, slot(12), a);
    }
    ASSERT_TRUE(set_database_resolution(false));
    EXPECT_EQ(find_dcode(12)->arcs, 1u);
    EXPECT_EQ(find_dcode(12)->flashes, 1u);
    ASSERT_NE(layer(0, 2).head, nullptr);
    EXPECT_EQ(layer(0, 2).head->first->kind, KIND_PAD);
    EXPECT_EQ(layer(0, 2).head->first->next, nullptr);
    // The pad sits where the arc's centre was: 1000 divided by ten.
    EXPECT_EQ(coordinates()[0], 100);
}

} // namespace

TEST_F(DatabaseUnits, ComponentsMoveWithTheUnits) {
    auto package = std::make_unique<KRV::Package>();
    package->units = k_unit_mil;
    package->outlines.push_back({{{KRV::k_point_vertex, -10, -10},
                                  {KRV::k_point_vertex, 10, -10},
                                  {KRV::k_point_vertex, 10, 10},
                                  {KRV::k_point_vertex, -10, 10}}});
    KRV::g_packages.packages.push_back(std::move(package));
    EL_PLACE{0, 1, 1}.add_region(KIND_COMPONENT, NO_SLOT);
    auto* item = new COMP_ITEM(std::make_shared<KRV::ComponentInfo>(0, lPOINT(1000000, -3000)));
    // The test goes on using item after both conversions, so components have to be converted in
    // place and not replaced.
    cursor_insert_item(item);
    const int32_t side = item->extent().xmax - item->extent().xmin; // 20 mils
    ASSERT_TRUE(set_units_convert(k_unit_mm, false));
    // 1,000,000 times 2.54 is 2,540,000 and -3000 times 2.54 is -7620. The position is scaled
    // directly, while the extent also depends on the package outline, which is given in mils.
    EXPECT_EQ(item->center(), lPOINT(2540000, -7620));
    EXPECT_EQ(item->extent().xmax - item->extent().xmin, round_to_int(side * 2.54));
    // The group's box was computed during the conversion, in the new units already.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].head->first->box, item->extent());
    ASSERT_TRUE(set_units_convert(k_unit_inch, false));
    EXPECT_EQ(item->center(), lPOINT(1000000, -3000));
    EXPECT_EQ(item->extent().xmax - item->extent().xmin, side);
    // The package store is global; emptying it keeps this package out of later tests.
    KRV::g_packages.clear();
}
namespace {

TEST_F(DatabaseUnits, RoutingPathsConvertWithTheJob) {
    g_tool_table.set_diameter(3, 1000);
    // A compensated ring with a net, and a path of 3 units that vanishes at a tenth.
    ROUTING_PATH ring(lPOLY(lRECT{0, 0, 100000, 50000}), 3, 0,
                      k_rout_compensated | k_rout_positive_side);
    // The net is no length, so it must come through the conversion unscaled.
    ring.net = 5 << 6;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, std::move(ring)));
    REGION* group = g_walk_cursor.region;
    ASSERT_TRUE(set_units_convert(k_unit_mm, false));
    // The same region must still head the sublayer: the path is converted in place, and item stays
    // usable for the way back.
    ASSERT_EQ(layer(0, 1).head->first, group);
    auto* item = static_cast<PATH_ITEM*>(group->first_item());
    EXPECT_EQ(item->path.path.box, lRECT(0, 0, 254000, 127000));
    EXPECT_EQ(item->path.net, 5 << 6);
    EXPECT_EQ(item->path.compensation_flags, k_rout_compensated | k_rout_positive_side);
    EXPECT_EQ(g_tool_table.diameters[3], 2540);
    // The group's box follows its path, the compensation included.
    EXPECT_EQ(group->box, item->path.bounding_box(false));
    ASSERT_TRUE(set_units_convert(k_unit_inch, false));
    EXPECT_EQ(item->path.path.box, lRECT(0, 0, 100000, 50000));

    const lPOINT tiny[] = {{0, 0}, {3, 0}};
    lPOLY open(tiny, 2);
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 2, 1}, ROUTING_PATH(open, 3, 0, 0)));
    // The ring and the short path each hold one use of tool 3. When the short path vanishes its
    // use is released, and its emptied layer loses the sublayer too.
    EXPECT_EQ(g_tool_table.uses[3], 2u);
    ASSERT_TRUE(set_database_resolution(false));
    EXPECT_EQ(g_tool_table.uses[3], 1u);
    EXPECT_EQ(layer(0, 2).head, nullptr);
    set_fine_resolution();
}

// Converting a sublayer whose elements all vanish frees it: the walk over the layer's sublayers
// must not read the next one from it afterwards (AddressSanitizer showed the read; without it
// the freed record usually still holds the link). The sublayer after it is converted too.
TEST_F(DatabaseUnits, ASublayerThatVanishesIsNotReadAfterItIsFreed) {
    g_tool_table.set_diameter(3, 1000);
    const lPOINT tiny[] = {{0, 0}, {3, 0}};
    lPOLY open(tiny, 2);
    open.flags |= POLY_OPEN;
    // The vanishing path has to be in the first sublayer: only then does the walk still need a
    // next sublayer after freeing the one it stands on.
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 2, 1}, ROUTING_PATH(open, 3, 0, 0)));
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 2, 2},
                                   ROUTING_PATH(lPOLY(lRECT{0, 0, 100000, 50000}), 3, 0, 0)));
    ASSERT_EQ(layer(0, 2).count, 2);
    ASSERT_TRUE(set_database_resolution(false));
    ASSERT_EQ(layer(0, 2).count, 1);
    // The survivor keeps its number 2 although it is now the first in the list.
    EXPECT_EQ(layer(0, 2).head->number, 2);
    const auto* item = static_cast<PATH_ITEM*>(layer(0, 2).head->first->first_item());
    EXPECT_EQ(item->path.path.box, lRECT(0, 0, 10000, 5000));
    set_fine_resolution();
}

} // namespace
