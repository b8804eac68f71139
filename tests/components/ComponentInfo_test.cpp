// Component records and items: copies, placement edits, comparison, footprint geometry and the
// package list's message form.
#include "camcommon/package.pb.h"
#include "camcommon/proto_io.h"
#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "database/element_items.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/transform.h"
#include "support/components_packages.h"

#include <gtest/gtest.h>

using namespace components_test;

namespace {

// Components hold only a package id and look the package up in the global KRV::g_packages.
// Clearing the store before and after each test makes the ids start from 0 again and keeps
// packages from leaking into other tests.
class ComponentInfoTest : public ::testing::Test {
protected:
    void SetUp() override { KRV::g_packages.clear(); }
    void TearDown() override { KRV::g_packages.clear(); }
};

TEST_F(ComponentInfoTest, CopiesAreIndependentOfTheOriginal) {
    const uint32_t id = add_package(two_pin_package("R0805", 50));
    COMP_ITEM original(std::make_shared<KRV::ComponentInfo>(id, lPOINT(1000, 2000)));
    original.component->refDesignator = "R1";
    const lRECT box = original.extent();
    ITEM_LINK* copy = copy_item(KIND_COMPONENT, &original);
    ASSERT_NE(copy, nullptr);
    auto* c = static_cast<COMP_ITEM*>(copy);
    // The item holds its record through a shared pointer. The copy must get a record of its own,
    // or the translation below would move the original as well.
    EXPECT_NE(c->component, original.component);
    EXPECT_TRUE(items_equal(KIND_COMPONENT, copy, &original));
    // Only the copy is moved, by 300 in x. The checks that follow look at both the centre and the
    // extent, so a box left over from before the move would show up.
    translate_item(KIND_COMPONENT, copy, lPOINT(300, 0));
    EXPECT_EQ(original.center(), lPOINT(1000, 2000));
    EXPECT_EQ(original.extent(), box);
    EXPECT_EQ(c->center(), lPOINT(1300, 2000));
    EXPECT_EQ(item_extent(KIND_COMPONENT, copy).xmin, box.xmin + 300);
    EXPECT_FALSE(items_equal(KIND_COMPONENT, copy, &original));
    // Components carry no net, so there is no net word to point at, while a property list is there
    // even if empty.
    EXPECT_EQ(item_net_word(KIND_COMPONENT, copy), nullptr);
    EXPECT_NE(item_props(KIND_COMPONENT, copy), nullptr);
    EXPECT_EQ(free_item(KIND_COMPONENT, copy), nullptr);
}

TEST_F(ComponentInfoTest, RotationStaysBelowAFullTurn) {
    COMP_ITEM item;
    item.rotate(350);
    item.rotate(350);
    // 350 + 350 is 700, and the remainder after 360 is 340.
    EXPECT_DOUBLE_EQ(item.rotation(), 340);
    item.rotate(-340);
    item.rotate(-90);
    EXPECT_DOUBLE_EQ(item.rotation(), -90); // the remainder keeps the sign
    // The angle is set directly here, then 270 + 270 = 540 leaves 180.
    item.component->ccwDegrees = 270;
    item.rotate(270);
    EXPECT_DOUBLE_EQ(item.rotation(), 180);
}

// One field is changed at a time and b is reset from a in between, so each inequality can come
// from that field alone. The designator is compared with regard to case: "U7" and "u7" differ.
TEST_F(ComponentInfoTest, SameAsComparesEveryPlacementField) {
    KRV::ComponentInfo a(3, lPOINT(10, 20));
    a.refDesignator = "U7";
    a.properties = "Value=10k";
    KRV::ComponentInfo b(a);
    EXPECT_TRUE(a.same_as(b));
    b.mirrorX = true;
    EXPECT_FALSE(a.same_as(b)); // the mirror flag alone
    b = a;
    b.refDesignator = "u7";
    EXPECT_FALSE(a.same_as(b));
    b = a;
    b.properties = "Value=1k";
    EXPECT_FALSE(a.same_as(b));
    b = a;
    b.ccwDegrees = 90;
    EXPECT_FALSE(a.same_as(b));
}

TEST_F(ComponentInfoTest, ByteSizeCountsTheTexts) {
    COMP_ITEM item;
    item.component->refDesignator = "C12";
    item.component->properties = "Value=100n";
    // A record counts a fixed 96 plus the lengths of its two texts, 3 for "C12" and 10 for
    // "Value=100n".
    EXPECT_EQ(item.component->byte_size(), 96u + 3 + 10);
    // The item adds its own 20 and the property list to the 109 of its record, 133 in all.
    EXPECT_EQ(item.byte_size(), 96u + 3 + 10 + 4 + 20); // an empty property list counts 4
}

TEST_F(ComponentInfoTest, FootprintIsMirroredThenTurnedThenMoved) {
    const uint32_t id = add_package(two_pin_package("SOT", 50));
    // Package coordinates are in the package's own unit; s turns them into database units. A scale
    // of zero would collapse all boxes to a point and make the comparisons below meaningless,
    // hence the fatal check.
    const double s = KRV::g_packages.find(id)->units_scale();
    ASSERT_GT(s, 0);
    KRV::ComponentInfo c(id, lPOINT(100000, 0));
    const auto chain = c.placed_footprint();
    EXPECT_EQ(chain->count(), 3); // the outline, then both pins
    EXPECT_EQ(c.footprint_outline_groups(), 1);
    // The outline reaches 50 package units from the origin on each side, so the extent is a square
    // of that half width around the centre.
    const int32_t half = round_to_int(50 * s);
    EXPECT_EQ(c.extent(), lRECT(100000 - half, -half, 100000 + half, half));
    // Pin 1 lies left of the origin; the mirror (applied first) puts it right of it, and the
    // turn by 90 degrees then above.
    c.rotate(90);
    // The calls come in the opposite order to the geometry, which shows that the record keeps an
    // angle and a flag and applies them in a fixed order. Pin 1 goes from (-25, 0) to (25, 0) by
    // the mirror and to (0, 25) by the turn. Turning first would have put it at (0, -25).
    c.mirror();
    const lPOLYGROUP* pin1 = c.placed_footprint()->head->next;
    ASSERT_NE(pin1, nullptr);
    const lRECT box = pin1->outline()->box;
    EXPECT_EQ((box.xmin + box.xmax) / 2, 100000);
    EXPECT_EQ((box.ymin + box.ymax) / 2, round_to_int(25 * s));
    // A mirror reverses the direction in which vertices run, so the placed outline has to be
    // turned round again to stay counterclockwise.
    EXPECT_FALSE(pin1->outline()->is_clockwise());
}

TEST_F(ComponentInfoTest, ArcRecordsMakeCircles) {
    auto p = std::make_unique<KRV::Package>();
    p->units = 1;
    // A full circle given by one centre between equal vertices, and a disc of four quarters.
    p->outlines.push_back({{{KRV::k_point_vertex, -100, 0},
                            {KRV::k_point_centre_ccw, 0, 0},
                            {KRV::k_point_vertex, -100, 0}}});
    // The vertices go (10, 0), (0, 10), (-10, 0), (0, -10) and back to the start, each quarter
    // with its own centre record.
    p->pins.push_back({"1",
                       {{{KRV::k_point_vertex, 10, 0},
                         {KRV::k_point_centre_ccw, 0, 0},
                         {KRV::k_point_vertex, 0, 10},
                         {KRV::k_point_centre_ccw, 0, 0},
                         {KRV::k_point_vertex, -10, 0},
                         {KRV::k_point_centre_ccw, 0, 0},
                         {KRV::k_point_vertex, 0, -10},
                         {KRV::k_point_centre_ccw, 0, 0},
                         {KRV::k_point_vertex, 10, 0}}}});
    // Malformed: a centre at the end, and a first record that is no vertex.
    p->pins.push_back({"2", {{{KRV::k_point_vertex, 0, 0}, {KRV::k_point_centre_cw, 1, 1}}}});
    p->pins.push_back({"3", {{{KRV::k_point_centre_cw, 1, 1}, {KRV::k_point_vertex, 0, 0}}}});
    // The scale has to be taken now, since the next statement gives the package away.
    const double s = p->units_scale();
    const uint32_t id = add_package(std::move(p));
    KRV::ComponentInfo c(id, lPOINT(0, 0));
    const auto chain = c.placed_footprint();
    // The outline and pin 1 remain. A malformed outline is left out by itself and does not keep
    // the rest of the footprint from being placed.
    ASSERT_EQ(chain->count(), 2); // the two that convert
    const int32_t r = round_to_int(100 * s);
    EXPECT_EQ(c.extent(), lRECT(-r, -r, r, r)); // the whole circle, not only its vertex
    // Outlines come before pins in the chain, so the entry after the head is pin 1. Its four
    // quarters must be recognised as one circle.
    const lPOLY* disc = chain->head->next->outline();
    EXPECT_TRUE(disc->is_circle());
}

TEST_F(ComponentInfoTest, UndefinedPackagesHaveDefaults) {
    // The store is empty, so id 5 leads to no package. Name, extent, first point and footprint all
    // have to cope with that, and the box shrinks to the centre.
    KRV::ComponentInfo unknown(5, lPOINT(7, 8));
    EXPECT_EQ(unknown.package_name(), "Unknown package ID");
    EXPECT_EQ(unknown.extent(), lRECT(7, 8, 7, 8));
    EXPECT_EQ(unknown.first_point(), lPOINT(7, 8));
    EXPECT_TRUE(unknown.placed_footprint()->is_empty());
    auto nameless = std::make_unique<KRV::Package>();
    // This id does exist, but its package has no name, which is a different default from the one
    // for an unknown id.
    const uint32_t id = add_package(std::move(nameless));
    EXPECT_EQ(KRV::ComponentInfo(id, lPOINT()).package_name(), "AutoGenerated");
}

TEST_F(ComponentInfoTest, LabelsComeFromTheInstalledMaker) {
    const uint32_t id = add_package(two_pin_package("AutoGenerated", 50));
    KRV::ComponentInfo c(id, lPOINT(0, 0));
    c.refDesignator = "U1";
    EXPECT_TRUE(c.designator_label()->empty()); // no stroke text: no labels
    // Static storage lets the lambda below use the vector without capturing it. Being static it
    // also survives into a repeated run of the test, so it is emptied first.
    static std::vector<CString> texts;
    texts.clear();
    KRV::g_component_label_maker = [](const CString& text, const lRECT& box, int32_t, bool,
                                      double) {
        texts.push_back(text);
        return KRV::SEGMENT_LIST{END_PTS{{box.xmin, box.ymin}, {box.xmax, box.ymax}}};
    };
    // The label asked for earlier was built without a maker and is empty, so the record must be
    // invalidated before it is asked again.
    c.invalidate();
    EXPECT_EQ(c.designator_label()->size(), 1u);
    // The maker is global and is taken out before the test ends, so that other tests again start
    // without labels.
    KRV::g_component_label_maker = nullptr;
    // The designator and the first pin; a package named exactly "AutoGenerated" has no
    // last-pin label.
    EXPECT_EQ(texts, (std::vector<CString>{"U1", "1"}));
}

TEST_F(ComponentInfoTest, PackagesReadBackFromTheirMessage) {
    auto p = two_pin_package("SOIC8", 100);
    // The pins are out of order, and "01" and "1" are the same number under two spellings.
    p->pins = {{"10", square(0, 0, 1)},
               {"2", square(1, 0, 1)},
               {"01", square(2, 0, 1)},
               {"1", square(3, 0, 1)}};
    p->sort_pins();
    // Four pins become three, since pins with equal numbers are merged. The order is by value: as
    // text "10" would come before "2".
    ASSERT_EQ(p->pins.size(), 3u);
    EXPECT_EQ(p->pins[0].name, "1");
    EXPECT_EQ(p->pins[0].outline.points[0].x, 2); // the later of "01" and "1"
    EXPECT_EQ(p->pins[2].name, "10");
    p->manufacturerPartNumber = "Caf\xE9"; // Latin-1: stored as UTF-8
    KRV::g_packages.packages.push_back(std::move(p));
    std::string bytes;
    ASSERT_TRUE(KRV::g_packages.write_proto(bytes));
    KRV::PackageStore back;
    // The bytes go in with their length, since a serialized message may contain zero bytes.
    back.read_proto(bytes.data(), bytes.size());
    ASSERT_EQ(back.size(), 1u);
    const KRV::Package& q = *back.packages[0];
    EXPECT_EQ(q.name, "SOIC8");
    EXPECT_EQ(q.units, 1);
    EXPECT_EQ(q.xmax, 100);
    // The single byte E9 comes back as the two bytes C3 A9; the conversion takes place on the way
    // through the message.
    EXPECT_EQ(q.manufacturerPartNumber, "Caf\xC3\xA9");
    // The search ignores case and gives the index in the store.
    EXPECT_EQ(back.find_by_name("soic8"), 0);
    std::string again;
    ASSERT_TRUE(back.write_proto(again));
    // Text that is already UTF-8 must pass unchanged. Converting it a second time would make these
    // bytes differ.
    EXPECT_EQ(again, bytes);

    // Two corners only, an unknown unit, zero factors: the reading defaults.
    KRVProto::Packages m;
    KRVProto::Package* raw = m.add_packages();
    // The corners are one text of numbers separated by any amount of blanks. With two given, xmin
    // and ymin are set and the others stay 0.
    raw->set_corners("  1   2 ");
    raw->set_units("furlong");
    std::string two;
    ASSERT_TRUE(serialize_message(m, two));
    KRV::PackageStore defaults;
    defaults.read_proto(two.data(), two.size());
    const KRV::Package& d = *defaults.packages[0];
    EXPECT_EQ(d.xmin, 1);
    EXPECT_EQ(d.ymin, 2);
    EXPECT_EQ(d.xmax, 0);
    // A unit name that is not recognised does not stop the read; it is kept as -1.
    EXPECT_EQ(d.units, -1);
    // The factor was never set and so arrives as 0, which is replaced by the default.
    EXPECT_EQ(d.padWidthLowFactor, 0.3);
    EXPECT_EQ(d.manufacturerPartNumber, "Unknown");

    // Names in the file's Windows code page (as another program writes them) read as UTF-8;
    // they used to fail the whole read with the library's "invalid UTF-8" log line.
    const std::string latin = "\x0A\x09\x0A\x07R\xE9sist\x80"; // "Résist€" in Windows-1252
    KRV::PackageStore eight_bit;
    eight_bit.read_proto(latin.data(), latin.size());
    ASSERT_EQ(eight_bit.size(), 1u);
    // The byte 80 becomes E2 82 AC, the euro sign. In Latin-1 it would be a control character, so
    // the code page matters here.
    EXPECT_EQ(eight_bit.packages[0]->name, "R\xC3\xA9sist\xE2\x82\xAC");
    std::string written;
    ASSERT_TRUE(eight_bit.write_proto(written));
    EXPECT_NE(written.find("R\xC3\xA9sist\xE2\x82\xAC"), std::string::npos);
    // A damaged message still fails as a whole and keeps the store.
    const std::string bad = "\x0A\x09\x0A\x01"; // a length running past the end
    EXPECT_THROW(defaults.read_proto(bad.data(), bad.size()), std::runtime_error);
    // The store still has the package of its earlier read, so the new content may replace the old
    // only after the whole message has parsed.
    EXPECT_EQ(defaults.size(), 1u);
}

TEST_F(ComponentInfoTest, MergingMapsPackagesByName) {
    add_package(two_pin_package("A", 10));
    add_package(two_pin_package("B", 10));
    std::vector<std::unique_ptr<KRV::Package>> incoming;
    incoming.push_back(two_pin_package("B", 20));
    incoming.push_back(two_pin_package("C", 20));
    incoming.push_back(two_pin_package("C", 30));
    std::vector<uint32_t> map;
    EXPECT_EQ(KRV::merge_packages(incoming, map), 2);
    // The map gives, for each incoming package, its id in the global store. B is found there as 1,
    // while both packages named C are added, as 2 and 3: incoming packages are not matched with
    // each other. The return value counts the added ones.
    EXPECT_EQ(map, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(KRV::g_packages.size(), 4u);
}

// A package of three small square pins at points no turn or mirror maps onto each other.
std::unique_ptr<KRV::Package> three_pin_package() {
    auto p = std::make_unique<KRV::Package>();
    p->name = "ODD";
    p->units = 1;
    // The distances from the origin differ as well as the directions, so a wrong turn or a missing
    // mirror moves at least one pin visibly.
    const int pins[3][2] = {{-30, 10}, {20, 0}, {0, -25}};
    for (int i = 0; i < 3; ++i) {
        const int x = pins[i][0], y = pins[i][1];
        // Each pin is a square of side 4 centred on its point, so the middle of its box is that
        // point again. The package has no outline, which leaves only the pins in the placed chain.
        p->pins.push_back({std::to_string(i + 1).c_str(),
                           {{{KRV::k_point_vertex, double(x - 2), double(y - 2)},
                             {KRV::k_point_vertex, double(x + 2), double(y - 2)},
                             {KRV::k_point_vertex, double(x + 2), double(y + 2)},
                             {KRV::k_point_vertex, double(x - 2), double(y + 2)}}}});
    }
    return p;
}

// The centres come in chain order. For the package above that is pin order, which lets the test
// compare them index by index.
std::vector<lPOINT> pin_centres(const KRV::ComponentInfo& c) {
    std::vector<lPOINT> out;
    for (const lPOLYGROUP* g = c.placed_footprint()->head; g; g = g->next) {
        const lRECT& b = g->outline()->box;
        out.push_back(lPOINT((b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2));
    }
    return out;
}

TEST_F(ComponentInfoTest, ElementTransformsCarryTheFootprintAlong) {
    // Whatever the placement, the transformed component's pins lie where the transform takes
    // the pins it had.
    enum What { turn, mirror_x, mirror_y };
    // degrees is the turn to apply and matters only for turn; rotation and mirrored describe the
    // placement the component starts from.
    const struct {
        What what;
        double degrees;
        double rotation;
        bool mirrored;
    } cases[] = {
        {turn, 90, 0, false},     {turn, 90, 30, true},     {turn, 37, 200, false},
        {turn, -123, 45, true},   {mirror_x, 0, 0, false},  {mirror_x, 0, 60, true},
        {mirror_y, 0, 15, false}, {mirror_y, 0, 300, true},
    };
    const uint32_t id = add_package(three_pin_package());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.what)) + " " + std::to_string(c.degrees) + " from " +
                     std::to_string(c.rotation) + (c.mirrored ? " mirrored" : ""));
        COMP_ITEM item(std::make_shared<KRV::ComponentInfo>(id, lPOINT(200000, -50000)));
        item.component->ccwDegrees = c.rotation;
        item.component->mirrorX = c.mirrored;
        // The centres are taken before the transform and then transformed as plain points, giving
        // an expectation that does not depend on how the component changes its angle and flag.
        std::vector<lPOINT> expected = pin_centres(*item.component);
        ASSERT_EQ(expected.size(), 3u);
        {
            // The points and the item must go through the same current_rotation, which is shared
            // state. The block ends the life of saved directly after both are done, before the new
            // centres are read.
            TRANSFORM_STATE saved;
            if (c.what == turn)
                current_rotation.set_angle_and_apply(c.degrees);
            else
                current_rotation.set_mirror_and_apply(c.what == mirror_x);
            for (lPOINT& p : expected)
                p.transform();
            ASSERT_TRUE(transform_item(KIND_COMPONENT, &item));
        }
        const std::vector<lPOINT> got = pin_centres(*item.component);
        ASSERT_EQ(got.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // Centres and corners are rounded to whole units at different stages on the two paths,
            // so a turn such as 37 degrees may differ by a unit or two.
            EXPECT_NEAR(got[i].x, expected[i].x, 2) << "pin " << i + 1;
            EXPECT_NEAR(got[i].y, expected[i].y, 2) << "pin " << i + 1;
        }
        // Either mirror flips the flag, and a turn leaves it. One flag is enough for both axes,
        // because a mirror in the other axis equals this one followed by a half turn.
        EXPECT_EQ(item.component->mirrorX, c.mirrored != (c.what != turn));
    }
}

} // namespace
