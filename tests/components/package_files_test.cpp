// Package geometry and the package files: the one placement order (mirror, turn, move) for
// every placed result, mirrored arcs, the box and pin rules, the default package, the package
// text records (reading table, errors, write-read-write identity) and the package file writes
// that fail loudly and keep the old file.
#include "camcommon/package.pb.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "components/odb_package_map.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "support/boolean_engine_guard.h"
#include "support/components_packages.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace components_test;

namespace {

class PackageFilesTest : public ::testing::Test {
protected:
    void SetUp() override { KRV::g_packages.clear(); }
    void TearDown() override { KRV::g_packages.clear(); }
};

lPOINT centre_of(const lRECT& b) {
    return lPOINT((b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2);
}

// A package in mils: an asymmetric body, pin 1 at (30, 10), pin 2 a half disc at (-20, 0)
// whose arc bulges to the left, one stencil opening over pin 1.
std::unique_ptr<KRV::Package> asymmetric_package() {
    auto p = std::make_unique<KRV::Package>();
    p->name = "ASYM";
    p->units = 1;
    p->outlines.push_back(square(5, 0, 40));
    p->pins.push_back({"1", square(30, 10, 4)});
    KRV::PackagePolygon half;
    half.points = {{KRV::k_point_vertex, -20, -6},
                   {KRV::k_point_vertex, -20, 6},
                   {KRV::k_point_centre_ccw, -20, 0},
                   {KRV::k_point_vertex, -20, -6}};
    p->pins.push_back({"2", half});
    p->stencilOutlines.push_back(square(30, 10, 3));
    p->compute_box();
    return p;
}

TEST_F(PackageFilesTest, MirroredTurnedPartPlacesEveryResultMirrorThenTurnThenMove) {
    const uint32_t id = add_package(asymmetric_package());
    const double s = db_units_per(1);
    const lPOINT centre(500000, -300000);
    const struct {
        double degrees;
        bool mirror;
    } cases[] = {{0, false}, {90, true}, {90, false}, {270, true}, {180, true}, {30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.degrees) + (c.mirror ? " mirrored" : ""));
        KRV::ComponentInfo part(id, centre);
        part.ccwDegrees = c.degrees;
        part.mirrorX = c.mirror;
        // Where pin 1's centre (30, 10) must land: x negated, then turned, then moved.
        const double a = c.degrees * 0.017453292519943295;
        const double x = (c.mirror ? -30.0 : 30.0) * s, y = 10.0 * s;
        const lPOINT expected(round_to_int(x * std::cos(a) - y * std::sin(a)) + centre.x,
                              round_to_int(x * std::sin(a) + y * std::cos(a)) + centre.y);
        const auto drawn = part.placed_footprint();
        const lPOLYGROUP* drawn_pin1 = drawn->head->next;
        ASSERT_NE(drawn_pin1, nullptr);
        const std::unique_ptr<lPOLYGROUP_CHAIN> pins = part.placed_pins();
        ASSERT_EQ(pins->count(), 2);
        const lPOLYGROUP* placed_pin1 = pins->head->next; // the last pin comes first
        const std::unique_ptr<lPOLYGROUP_CHAIN> stencil = part.placed_stencil();
        const std::vector<KRV::PIN_POINT> points = part.placed_pin_points();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(centre_of(drawn_pin1->outline()->box).x, expected.x, 2);
        EXPECT_NEAR(centre_of(drawn_pin1->outline()->box).y, expected.y, 2);
        EXPECT_EQ(centre_of(placed_pin1->outline()->box), centre_of(drawn_pin1->outline()->box));
        EXPECT_EQ(centre_of(stencil->head->outline()->box), centre_of(drawn_pin1->outline()->box));
        EXPECT_NEAR(points[0].point.x, expected.x, 2);
        EXPECT_NEAR(points[0].point.y, expected.y, 2);
        // The drawn footprint and the placed groups are the same polygons.
        const std::unique_ptr<lPOLYGROUP_CHAIN> groups = part.placed_footprint_groups();
        EXPECT_EQ(groups->get_bbox(), drawn->get_bbox());
        EXPECT_EQ(part.placed_outline()->get_bbox(), drawn->head->outline()->box);
        // A caller's chain placed the same way: the package's own pin chain.
        std::unique_ptr<lPOLYGROUP_CHAIN> own = KRV::g_packages.packages[id]->pin_chain();
        part.place_chain(*own);
        EXPECT_NEAR(centre_of(own->head->next->outline()->box).x, expected.x, 2);
        EXPECT_NEAR(centre_of(own->head->next->outline()->box).y, expected.y, 2);
    }
}

TEST_F(PackageFilesTest, MirrorXKeepsArcsTheMirrorImage) {
    // The half disc of pin 2 bulges left (to x = -26); mirrored it must bulge right (x = 26).
    KRV::PackagePolygon half = asymmetric_package()->pins[1].outline;
    half.mirror_x();
    EXPECT_EQ(half.points[2].kind, KRV::k_point_centre_cw);
    std::unique_ptr<lPOLY> poly(half.to_lpoly(1000.0));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->box, lRECT(20000, -6000, 26000, 6000));
    // Mirroring twice gives the records back.
    half.mirror_x();
    EXPECT_EQ(half.points[2].kind, KRV::k_point_centre_ccw);
    EXPECT_EQ(half.points[0].x, -20);
}

TEST_F(PackageFilesTest, ConversionsBoxAndPins) {
    // circle_polygon: four quarter arcs of radius 1.
    std::unique_ptr<lPOLY> circle(KRV::PackagePolygon::circle_polygon(2).to_lpoly(1000.0));
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->is_circle());
    EXPECT_EQ(circle->box, lRECT(-1000, -1000, 1000, 1000));
    // from_lpoly of a closed square: five vertices, back to the same polygon.
    std::unique_ptr<lPOLY> sq(square(1, 2, 1).to_lpoly(1000.0));
    ASSERT_NE(sq, nullptr);
    const KRV::PackagePolygon back = KRV::PackagePolygon::from_lpoly(*sq, 0.001);
    ASSERT_EQ(back.points.size(), 5u);
    EXPECT_EQ(back.points.front().x, back.points.back().x);
    std::unique_ptr<lPOLY> again(back.to_lpoly(1000.0));
    EXPECT_EQ(again->box, sq->box);
    // The box ignores arc centres; all left of the origin gives a negative xmax.
    KRV::Package p;
    p.pins.push_back({"1", square(-10, 0, 2)});
    p.compute_box();
    EXPECT_EQ(p.xmax, -8);
    KRV::Package none;
    none.compute_box();
    EXPECT_GT(none.xmin, none.xmax);
    // Pins: 1-based renaming, names in order, chain last pin first.
    auto two = two_pin_package("T", 50);
    EXPECT_TRUE(two->set_pin_name(2, "B"));
    EXPECT_FALSE(two->set_pin_name(3, "C"));
    EXPECT_EQ(two->pin_names(), (std::vector<CString>{"1", "B"}));
    const std::unique_ptr<lPOLYGROUP_CHAIN> chain = two->pin_chain();
    EXPECT_GT(centre_of(chain->head->outline()->box).x, 0); // pin 2 first
    EXPECT_EQ(two->footprint_chain()->count(), 3);
    EXPECT_EQ(two->size(), std::make_pair(round_to_int(100 * db_units_per(1)),
                                          round_to_int(100 * db_units_per(1))));
    EXPECT_DOUBLE_EQ(two->mils_to_units(1000), 1000);
}

TEST_F(PackageFilesTest, AddUniqueComparesPinGeometryOnly) {
    EngineGuard engine;
    add_package(two_pin_package("FIRST", 50));
    auto same = two_pin_package("OTHER NAME", 50);
    same->outlines.clear();
    EXPECT_EQ(KRV::g_packages.add_unique(same), 0);
    EXPECT_NE(same, nullptr); // stays with the caller
    auto different = two_pin_package("WIDER", 80);
    EXPECT_EQ(KRV::g_packages.add_unique(different), 1);
    EXPECT_EQ(different, nullptr);
    EXPECT_EQ(KRV::g_packages.size(), 2u);
}

TEST_F(PackageFilesTest, DefaultPackage) {
    EXPECT_EQ(KRV::g_packages.add_default_package("X"), 0);
    const KRV::Package& p = *KRV::g_packages.packages[0];
    EXPECT_EQ(p.name, "X");
    EXPECT_EQ(p.units, 3);
    EXPECT_EQ(p.xmin, -1.5);
    EXPECT_EQ(p.ymax, 1.5);
    ASSERT_EQ(p.outlines.size(), 1u);
    ASSERT_EQ(p.pins.size(), 2u);
    EXPECT_EQ(p.pins[0].name, "1");
    EXPECT_EQ(p.pins[1].name, "2");
    std::unique_ptr<lPOLY> hook(p.pins[1].outline.to_lpoly(p.units_scale()));
    EXPECT_NE(hook, nullptr);
    // A name with blanks is kept whole.
    EXPECT_EQ(KRV::g_packages.add_default_package("3 TERM BLOCK"), 1);
    EXPECT_EQ(KRV::g_packages.packages[1]->name, "3 TERM BLOCK");
}

KRV::PackageStore read_text(const std::string& text) {
    KRV::PackageStore store;
    std::istringstream in(text);
    store.read_odb_stream(in);
    return store;
}

TEST_F(PackageFilesTest, PackageTextRecords) {
    // MICRON, as the writer writes it, reads back.
    KRV::PackageStore micron = read_text(
        "UNITS=MICRON\nPKG P 0 -500 -500 500 500\r\nCT\nCE\nPIN 1\nSQ 0 0 100\n");
    ASSERT_EQ(micron.size(), 1u);
    EXPECT_EQ(micron.packages[0]->units, 4);
    EXPECT_EQ(micron.packages[0]->pins.size(), 1u);
    // A units line between packages applies after it; mechanical pins are skipped; a lower
    // case y is counter-clockwise; a PIN right after PKG is taken as the (empty) outline.
    KRV::PackageStore two = read_text("PKG A 0 0 0 0 0\n"
                                      "CT\nOB 0 0 I\nOS 1 0\nOC 0 0 0.5 0 y\nOE\nCE\n"
                                      "PIN 1 S 0 0 0 E S\nRC 0 0 1 1\n"
                                      "PIN 2 S 0 0 0 M S\nRC 2 2 1 1\n"
                                      "UNITS=MM\n"
                                      "PKG B 0 -1 -1 1 1\nPIN 1\nCR 0 0 0.5\n"
                                      "PKG C 0 -1 -1 1 1\nCT\nCE\nPIN 1\nCR 0 0 0.00001\n");
    ASSERT_EQ(two.size(), 3u);
    const KRV::Package& a = *two.packages[0];
    EXPECT_EQ(a.units, 0);
    ASSERT_EQ(a.pins.size(), 1u);
    EXPECT_EQ(a.outlines[0].points[2].kind, KRV::k_point_centre_ccw);
    EXPECT_EQ(a.xmax, 1); // an empty box is computed from the vertices
    EXPECT_EQ(two.packages[1]->units, 3);
    EXPECT_TRUE(two.packages[1]->outlines.empty());
    EXPECT_TRUE(two.packages[1]->pins.empty()); // its shape line was skipped
    EXPECT_TRUE(two.packages[2]->pins.empty()); // a circle below the least radius
    // Errors.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"UNITS=FOO\n", "Unknown units: FOO"},
        {"PKG A 0 0 0\n", "Expected at least 7 items"},
        {"PKG A 0 0 0 1 1\n", "Expecting outline element"},
        {"PKG A 0 0 0 1 1\nCT\nOB 0 0 I\n", "Expecting OE"},
        {"PKG A 0 0 0 1 1\nCT\nXX\n", "Expecting OB"},
        {"PKG A 0 0 0 1 1\nCT\n", "Expecting CE"},
        {"PKG A 0 0 0 1 1\nCT\nOB 0 0 I\nOC 1 1 0\n", "At least 6 items for OC"},
        {"PKG A 0 0 0 1 1\nCT\nOB 0 0 I\nXY 1 1\n", "Expecting OE/OS/OC"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            read_text(b.text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), b.error);
        }
    }
}

// The package file beside an ODB++ component file: its packages merged by name and the file's
// package numbers mapped to the job's indexes; a file that does not read changes nothing.
TEST_F(PackageFilesTest, OdbPackageFileMapsItsNumbersToTheJobsPackages) {
    KRV::g_packages.add_default_package("B");
    const TestFolder folder;
    folder.write("good.eda.txt", "PKG A 0 -1 -1 1 1\nPIN 1\nCR 0 0 0.5\n"
                                 "PKG B 0 -1 -1 1 1\nPIN 1\nCR 0 0 0.5\n");
    std::map<int, uint32_t> map;
    EXPECT_EQ(KRV::import_odb_package_map(folder.file("good.eda.txt").c_str(), map), 1);
    EXPECT_EQ(map, (std::map<int, uint32_t>{{0, 1}, {1, 0}}));
    ASSERT_EQ(KRV::g_packages.size(), 2u);
    EXPECT_STREQ(KRV::g_packages.packages[1]->name.GetString(), "A");
    // Read again: nothing new, the same map.
    std::map<int, uint32_t> again;
    EXPECT_EQ(KRV::import_odb_package_map(folder.file("good.eda.txt").c_str(), again), 0);
    EXPECT_EQ(again, map);
    for (const char* name : {"bad.eda.txt", "missing.eda.txt"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "bad.eda.txt")
            folder.write(name, "PKG C 0 -1 -1 1 1\nPIN 1\nCR 0 0 0.5\nPKG D 0 0 0\n");
        std::map<int, uint32_t> none;
        EXPECT_THROW(KRV::import_odb_package_map(folder.file(name).c_str(), none),
                     std::runtime_error);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(KRV::g_packages.size(), 2u) << "a file that does not read adds nothing";
    }
}

TEST_F(PackageFilesTest, PackageTextWriteReadWriteIsIdentical) {
    KRV::PackageStore store;
    store.packages.push_back(asymmetric_package());
    store.packages.push_back(two_pin_package("R0805", 50));
    store.add_default_package("DEFAULT");
    auto micron = two_pin_package("MICRO", 400);
    micron->units = 4;
    store.packages.push_back(std::move(micron));
    std::ostringstream first;
    store.write_odb_stream(first, "Tue Dec 15 08:00:00 2026");
    EXPECT_NE(first.str().find("UNITS=MICRON\r\n"), std::string::npos);
    EXPECT_NE(first.str().find("PIN 1\r\nSQ "), std::string::npos); // square pads
    std::istringstream in(first.str());
    KRV::PackageStore back;
    back.read_odb_stream(in);
    ASSERT_EQ(back.size(), store.size());
    std::ostringstream second;
    back.write_odb_stream(second, "Tue Dec 15 08:00:00 2026");
    EXPECT_EQ(first.str(), second.str());
}

TEST_F(PackageFilesTest, PackageFileWritesFailLoudlyAndKeepTheOldFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("pkgfiles_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    add_package(asymmetric_package());
    const std::string path = (dir / "lib.krvpkg").string();
    KRV::g_packages.save_proto_file(path.c_str());
    KRV::PackageStore read;
    read.load_proto_file(path.c_str());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read.packages[0]->same_image(*KRV::g_packages.packages[0]));
    // A folder that does not exist: an error naming the path, no success.
    const std::string nowhere = (dir / "missing" / "lib.krvpkg").string();
    EXPECT_THROW(KRV::g_packages.save_proto_file(nowhere.c_str()), std::runtime_error);
    EXPECT_THROW(KRV::g_packages.write_odb_file(nowhere.c_str()), std::runtime_error);
    EXPECT_THROW(read.load_proto_file(nowhere.c_str()), std::runtime_error);
    // Import by extension merges by name: the same file again adds nothing.
    EXPECT_EQ(KRV::import_package_file(path.c_str()), 0);
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST_F(PackageFilesTest, FromCamOverlapsAndDesignatorClasses) {
    // Three pin groups in chain order become pins 1, 2, 3; the box covers outline and pins.
    lPOLYGROUP_CHAIN pins;
    for (int x : {0, 100, 200})
        pins.push_back(new_poly_group(square(x, 0, 10).to_lpoly(1.0)));
    std::unique_ptr<lPOLY> body(square(100, 0, 150).to_lpoly(1.0));
    lPOLYGROUP outline;
    outline.polygons = body.release();
    const std::unique_ptr<KRV::Package> p =
        KRV::Package::from_cam("CAM", nullptr, &outline, pins, nullptr, 1);
    EXPECT_EQ(p->pin_names(), (std::vector<CString>{"1", "2", "3"}));
    EXPECT_EQ(p->manufacturerPartNumber, "Unknown");
    EXPECT_NEAR(p->xmin, -50 / db_units_per(1), 1e-9);
    EXPECT_NEAR(p->xmax, 250 / db_units_per(1), 1e-9);
    EXPECT_FALSE(p->has_overlapping_pins());
    auto touching = two_pin_package("T", 50);
    touching->pins.push_back({"3", square(-20, 0, 10)}); // overlaps pin 1 at -25
    EXPECT_TRUE(touching->has_overlapping_pins());

    const struct {
        const char* designator;
        bool passive, connector, resistor;
    } classes[] = {{"C1", true, false, false},  {"CON3", false, true, false},
                   {"con3", false, true, false}, {"R7", true, false, true},
                   {"r7", false, false, false},  {"J2", false, true, false},
                   {"U1", true, false, false},   {"", false, false, false}};
    for (const auto& c : classes) {
        KRV::ComponentInfo part;
        part.refDesignator = c.designator;
        EXPECT_EQ(part.is_polarised_or_passive(), c.passive) << c.designator;
        EXPECT_EQ(part.is_connector(), c.connector) << c.designator;
        EXPECT_EQ(part.is_resistor(), c.resistor) << c.designator;
    }
}

} // namespace
