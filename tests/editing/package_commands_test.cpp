// The package and component commands over the element database: the browser's answer and
// preselection, Delete Unused Packages renumbering components so each keeps its footprint,
// Generate CAM Data read back by Create from CAM Data (same pin area), the selected pad as pin 1,
// the replaced package's components redrawn, the import that warns about a failing file, the
// export that reports no success after a failed write, the stencil copies of a step-and-repeat
// block, the pin arrangement classes behind Change Orientation, the designator tool, each undone
// by one undo step, and the transfer that changes nothing without a component layer.
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/component_layers.h"
#include "components/component_pads.h"
#include "components/component_tools.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/component_attributes.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/sr_blocks.h"
#include "database/undo_execution.h"
#include "editing/package_commands.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/set_operations.h"
#include "support/components_packages.h"
#include "support/database_undo_env.h"
#include "view/selection_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace components_test;

namespace {

// A package with pins at the given centres (20 mil squares) and a body around them.
std::unique_ptr<KRV::Package> package_with_pins(const char* name,
                                                const std::vector<std::pair<double, double>>& at) {
    // Pins are named "1", "2", ... in the order of the list, so the pin at index n is named n + 1.
    // The transfer test relies on that to work out which name a pad must get.
    auto p = std::make_unique<KRV::Package>();
    p->name = name;
    // Unit 1 is mil, the same number given to set_display_unit and db_units_per in this fixture,
    // so all the coordinates passed in are mils.
    p->units = 1;
    // The third argument of square is half a side: the body runs from -200 to 200 in both
    // directions. Centres passed in should stay well inside that, or the pins stick out of the
    // body.
    p->outlines.push_back(square(0, 0, 200));
    int n = 0;
    for (const auto& [x, y] : at)
        p->pins.push_back({CString(std::to_string(++n)), square(x, y, 10)});
    // The box is derived from the outlines and pins, so it has to be computed after both are
    // filled in.
    p->compute_box();
    return p;
}

// Two pins on each of the four sides, counter-clockwise from the lower left. A quarter turn maps
// the set onto itself: (-50, -100) turned by 90 degrees is (100, -50), the third entry.
std::vector<std::pair<double, double>> quad_pins() {
    return {{-50, -100}, {50, -100}, {100, -50}, {100, 50},
            {50, 100},   {-50, 100}, {-100, 50}, {-100, -50}};
}

// Only a half turn maps these four pins onto themselves: (-50, -100) becomes (50, 100), while a
// quarter turn would give (100, -50), where no pin is. This is the difference from quad_pins that
// the orientation test depends on.
std::vector<std::pair<double, double>> two_row_pins() {
    return {{-50, -100}, {50, -100}, {50, 100}, {-50, 100}};
}

// Fixture for the tests that need the element database. The package store is global, so it is
// emptied before and after each test; package numbers therefore start at 0 in every test and can
// be written as literals.
class PackageCommandsTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_boolean_engine();
        RESOLUTION = 100;
        set_display_unit(1); // mil
        KRV::g_packages.clear();
        // The process id keeps test processes running at the same time from sharing, and deleting,
        // each other's folder.
        dir_ = fs::temp_directory_path() / ("quillon_pkgcmd_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        KRV::g_packages.clear();
        std::error_code ec;
        // The overload with an error code does not throw when something cannot be removed, so the
        // base class teardown below is still reached.
        fs::remove_all(dir_, ec);
        UndoTestEnv::TearDown();
    }
    // A component of package p at (x, y) mils on a component layer (type CMU unless bottom).
    COMP_ITEM* place(int layer, uint32_t p, double x, double y, const char* ref,
                     bool bottom = false) {
        // The type is set on every call, so placing a component also turns the layer into a
        // component layer. Placing on two layers gives two component layers, which the transfer
        // test uses on purpose.
        LAYER_DESCRIPTORS[layer].type = bottom ? k_lt_cml : k_lt_cmu;
        const double mil = db_units_per(1);
        // The cast cuts off the fraction of a database unit. Expected positions elsewhere are
        // built with the same cast, which is why they can be compared for equality.
        auto record =
            std::make_shared<KRV::ComponentInfo>(p, lPOINT{int32_t(x * mil), int32_t(y * mil)});
        record->refDesignator = ref;
        // Each component gets a region of its own. Tests that select a component move its whole
        // region to the other table, and a shared region would take its neighbours along.
        EL_PLACE{0, layer, 1}.add_region(KIND_COMPONENT, NO_SLOT);
        auto* item = new COMP_ITEM(record);
        cursor_insert_item(item);
        return item;
    }
    // Finds the region that holds an item now, by comparing pointers over both tables and layers 1
    // to 255. Items change region or table when they are selected, so tests ask again before each
    // use instead of keeping a handle. An item that is not found gives an empty handle.
    static DBP handle_of(COMP_ITEM* item) {
        // Table 0 holds the unselected elements and table 1 the selected ones.
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            if (i == item)
                                return DBP{r, i};
        return DBP{};
    }
    // The one component of the job (its record).
    static const KRV::ComponentInfo* only_component() {
        const KRV::ComponentInfo* found = nullptr;
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        if (r->kind == KIND_COMPONENT)
                            found = static_cast<COMP_ITEM*>(r->first_item())->component.get();
        return found;
    }
    // Signature of a chain: every group's box.
    static std::vector<std::string> boxes(const lPOLYGROUP_CHAIN& chain) {
        // One string of four numbers per group, in chain order. Comparing two results therefore
        // also compares the number and order of the groups, but not the shape of an outline inside
        // its box.
        std::vector<std::string> out;
        for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
            lRECT b;
            poly_chain_bbox(b, g->outline());
            out.push_back(std::to_string(b.xmin) + " " + std::to_string(b.ymin) + " " +
                          std::to_string(b.xmax) + " " + std::to_string(b.ymax));
        }
        return out;
    }
    fs::path dir_;
};

// The answer is a number, optionally followed by tab-separated fields. White space around the
// number is accepted, text without a number gives 0, and -1 is passed on as it is. The delete
// request is recognised by its exact word in any later field, so "7\tX\tDeleteUnused" still asks
// for deletion.
TEST(ViewerAnswer, ReadsIndexAndDeleteRequest) {
    struct CASE {
        const char* answer;
        int index;
        bool delete_unused;
    } cases[] = {{"3\tDeleteUnused", 3, true},
                 {" 2 \r\n", 2, false},
                 {"-1", -1, false},
                 {"abc", 0, false},
                 {"4\tOther", 4, false},
                 {"", 0, false},
                 {"-1\tDeleteUnused", -1, true},
                 {"7\tX\tDeleteUnused", 7, true}};
    for (const CASE& c : cases) {
        // Fresh for each row, so that a request found in one row cannot show up in the next.
        bool del = false;
        EXPECT_EQ(KRV::read_viewer_answer(c.answer, del), c.index) << c.answer;
        EXPECT_EQ(del, c.delete_unused) << c.answer;
    }
}

TEST_F(PackageCommandsTest, BrowserGetsStoreUsedNumbersAndPreselection) {
    for (int i = 0; i < 4; ++i)
        add_package(two_pin_package(("P" + std::to_string(i)).c_str(), 100));
    // Package 2 is placed before package 0, so the expected "0 2" also shows that the used numbers
    // come in ascending order and not in the order of placing.
    COMP_ITEM* a = place(4, 2, 0, 0, "R1");
    place(3, 0, 500, 0, "R2");
    std::string got_bytes, got_used;
    int got_pre = -5;
    // Stands in for the browser: it keeps what it is given and answers with package 1, which
    // choose_package must then return.
    const KRV::PACKAGE_VIEWER viewer = [&](const std::string& bytes, int pre,
                                           const std::string& used) {
        got_bytes = bytes;
        got_pre = pre;
        got_used = used;
        return std::string("1");
    };
    // Nothing selected: no preselection.
    EXPECT_EQ(KRV::g_packages.choose_package(-1, viewer), 1);
    EXPECT_EQ(got_pre, -1);
    EXPECT_EQ(got_used, "0 2");
    KRV::PackageStore copy;
    // Reading the bytes into a second store shows that the browser receives the complete store,
    // the two unused packages included.
    copy.read_proto(got_bytes.data(), got_bytes.size());
    EXPECT_EQ(copy.size(), 4u);
    // One component selected: its package; two selected: none.
    select_all(true);
    EXPECT_EQ(KRV::g_packages.choose_package(-1, viewer), 1);
    EXPECT_EQ(got_pre, -1);
    select_all(false);
    // Putting the region into table 1 is what selects the component. Only a is selected now, and
    // it uses package 2.
    move_region_to_table(handle_of(a).region, 1);
    KRV::g_packages.choose_package(-1, viewer);
    EXPECT_EQ(got_pre, 2);
    // An explicit preselection is passed as it is.
    KRV::g_packages.choose_package(3, viewer);
    EXPECT_EQ(got_pre, 3);
}

TEST_F(PackageCommandsTest, DeleteUnusedAnswerRenumbersAndKeepsFootprints) {
    // Every package has its own pin distance: pins at -40 and 40 for P0, -60 and 60 for P1, up to
    // -140 and 140 for P5. A component pointed at the wrong package after renumbering would
    // therefore show a different footprint.
    for (int i = 0; i < 6; ++i)
        add_package(package_with_pins(("P" + std::to_string(i)).c_str(),
                                      {{-double(20 * i + 40), 0}, {double(20 * i + 40), 0}}));
    // Packages 5, 1 and 0 are in use, so 2, 3 and 4 are the three to be removed. Components 1 and
    // 0 can keep their numbers, only 5 has to change.
    COMP_ITEM* five = place(3, 5, 100, 200, "U5");
    COMP_ITEM* one = place(3, 1, -300, 0, "U1");
    COMP_ITEM* zero = place(3, 0, 0, -400, "U0");
    const auto before5 = boxes(*five->component->placed_footprint());
    const auto before1 = boxes(*one->component->placed_footprint());
    // Some step to be dropped.
    {
        // The scope has to end before the step counts as finished, hence the extra braces.
        // Recorded components carry package numbers, and bringing one back after renumbering could
        // name the wrong package, so the deletion is expected to drop the stack.
        UndoStepScope step;
        undo_record_item(1, handle_of(zero).region, zero);
    }
    const auto delete_unused = [](const std::string&, int, const std::string&) {
        return std::string("3\tDeleteUnused");
    };
    EXPECT_EQ(KRV::g_packages.choose_package(-1, delete_unused), 3);
    ASSERT_EQ(KRV::g_packages.size(), 3u);
    // The number alone would prove little; together with the name in slot 2 and the unchanged
    // boxes below it shows that component and package moved together.
    EXPECT_EQ(five->package_id(), 2u); // 5 moved to 2
    EXPECT_EQ(one->package_id(), 1u);
    EXPECT_EQ(zero->package_id(), 0u);
    EXPECT_EQ(KRV::g_packages.packages[2]->name, "P5");
    EXPECT_EQ(boxes(*five->component->placed_footprint()), before5);
    EXPECT_EQ(boxes(*one->component->placed_footprint()), before1);
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(g_status_text.str(), "3 unused packages removed");
    // Nothing more to remove: the undo stack stays.
    {
        UndoStepScope step;
        undo_record_item(1, handle_of(zero).region, zero);
    }
    ASSERT_TRUE(undo_available());
    // With all three remaining packages in use no number changes, so recorded steps stay valid and
    // must survive.
    EXPECT_EQ(KRV::delete_unused_packages(), 0);
    EXPECT_TRUE(undo_available());
    EXPECT_EQ(g_status_text.str(), "No unused packages removed");
}

TEST_F(PackageCommandsTest, GeneratedCamDataMakesTheSamePackageAgain) {
    // The single stencil opening sits over pin 1 and is smaller than the pin, so it can be told
    // from the pad when the data is read back.
    auto source = package_with_pins("SO4", two_row_pins());
    source->stencilOutlines.push_back(square(-50, -100, 8));
    const uint32_t p = add_package(std::move(source));
    // Three empty layers in a row are needed, because the drawing fills first to first + 2. The
    // pins go on the middle one, as the check for the selected pin 1 shows.
    const int first = ELEMENT_TABLES[0].find_empty_layer_run(3);
    ASSERT_GT(first, 0);
    const double mil = db_units_per(1);
    // A point away from the origin: pins read back without subtracting the centre would be off by
    // 1000 and 500 mils and fail the comparison of pin 1.
    const lPOINT at{int32_t(1000 * mil), int32_t(500 * mil)};
    ASSERT_TRUE(KRV::generate_package_cam_data(int(p), first, at));
    EXPECT_EQ(g_status_text.str(),
              "Added to Layers " + std::to_string(first) + "-" + std::to_string(first + 2));
    EXPECT_EQ(KRV::g_packages.current, int(p));
    EXPECT_EQ(KRV::g_packages.last_cam_layer, first + 2);
    EXPECT_EQ(LAYER_DESCRIPTORS[first].colour, 7);
    EXPECT_EQ(LAYER_DESCRIPTORS[first + 1].colour, 10);
    EXPECT_EQ(LAYER_DESCRIPTORS[first + 2].colour, 8);
    // Pin 1 is selected, the rest are not.
    EXPECT_TRUE(ELEMENT_TABLES[1].layers[first + 1].has_data());
    // The same layer and centre as for the drawing. Pin 1 is carried over by the selection left in
    // table 1, so nothing may change the selection between the two calls.
    ASSERT_TRUE(KRV::create_package_from_cam_data(first, at, "COPY", "PN-1"));
    // The name is new, so the package is appended behind the source and becomes the current one.
    ASSERT_EQ(KRV::g_packages.current, int(p) + 1);
    const KRV::Package& copy = *KRV::g_packages.packages[size_t(KRV::g_packages.current)];
    EXPECT_TRUE(copy.same_pin_area(*KRV::g_packages.packages[p]));
    EXPECT_EQ(copy.pins.size(), 4u);
    EXPECT_EQ(copy.stencilOutlines.size(), 1u);
    EXPECT_EQ(copy.manufacturerPartNumber, "PN-1");
    EXPECT_EQ(copy.pin_points()[0].point, KRV::g_packages.packages[p]->pin_points()[0].point);
    // The whole drawing is one undo step.
    ASSERT_TRUE(undo_available());
    // Creating the package must not record a step of its own, otherwise this undo would take that
    // one back and the three layers would still hold data.
    undo_last_step();
    for (int l = first; l <= first + 2; ++l)
        EXPECT_FALSE(layer_has_data(l)) << l;
}

TEST_F(PackageCommandsTest, CamDataRulesAndRefusals) {
    const double mil = db_units_per(1);
    // Adds one pad with aperture D10 in a region of its own. Table 1 makes it a selected pad.
    const auto pad = [&](int table, int layer, double x, double y) {
        EL_PLACE{table, layer, 1}.add_region(KIND_PAD, slot(10));
        add_pad_item(lPOINT{int32_t(x * mil), int32_t(y * mil)});
    };
    // Four pads, the one at (100, 0) selected: it becomes pin 1; no outline layer, so the
    // outline is the pads' box.
    pad(0, 5, -100, 0);
    pad(0, 5, 0, 100);
    // Drawn third, yet expected as the first pin: the selection decides, not the drawing order.
    pad(1, 5, 100, 0);
    pad(0, 5, 0, -100);
    ASSERT_TRUE(KRV::create_package_from_cam_data(5, lPOINT{0, 0}, "PADS", "Unknown"));
    const KRV::Package& made = *KRV::g_packages.packages.back();
    ASSERT_EQ(made.pins.size(), 4u);
    EXPECT_EQ(made.pin_points()[0].point, (lPOINT{int32_t(100 * mil), 0}));
    ASSERT_EQ(made.outlines.size(), 1u);
    // 200 mils between the outer pad centres plus a pad.
    EXPECT_GT(made.xmax - made.xmin, 200.0);
    EXPECT_LT(made.xmax - made.xmin, 220.0);
    // Only layer 5 took part, so it is also the last layer of the data.
    EXPECT_EQ(KRV::g_packages.last_cam_layer, 5);
    // The crosshair outside the outline.
    EXPECT_FALSE(KRV::create_package_from_cam_data(5, lPOINT{int32_t(900 * mil), 0}, "X", "Y"));
    EXPECT_EQ(g_last_error_text.str(),
              "Cursor is outside outline\n.Cursor position should be center of package");
    EXPECT_EQ(KRV::g_packages.current, -1);
    // No pins at all.
    EXPECT_FALSE(KRV::create_package_from_cam_data(40, lPOINT{0, 0}, "X", "Y"));
    EXPECT_EQ(g_last_error_text.str(), "Could not find pin elements");
}

// Saving over an existing package keeps its number, so placed components refer to the new shape
// without being touched, but their extents have to be brought up to date. The test reads the
// extent of the same item before and after.
TEST_F(PackageCommandsTest, ReplacedPackageRedrawsItsComponents) {
    const uint32_t p = add_package(two_pin_package("REP", 50));
    COMP_ITEM* part = place(2, p, 0, 0, "R9");
    const lRECT before = part->extent();
    const double mil = db_units_per(1);
    // A wider pad pair drawn as CAM data, saved over the package of the same name.
    EL_PLACE{0, 7, 1}.add_region(KIND_PAD, slot(10));
    add_pad_item(lPOINT{int32_t(-400 * mil), 0});
    add_pad_item(lPOINT{int32_t(400 * mil), 0});
    // The answer to the question about overwriting has to be waiting before the call. "rep" finds
    // "REP", so names are matched without regard to case.
    sink.next_answer = IDYES;
    ASSERT_TRUE(KRV::create_package_from_cam_data(7, lPOINT{0, 0}, "rep", "Unknown"));
    EXPECT_EQ(KRV::g_packages.size(), 1u);
    EXPECT_EQ(KRV::g_packages.current, 0);
    const lRECT after = part->extent();
    // The pins were 50 mils apart and are now 800, a growth of about 750. Asking for more than 600
    // leaves room for differing pad and outline sizes.
    EXPECT_GT(after.xmax - after.xmin, before.xmax - before.xmin + int32_t(600 * mil));
}

TEST_F(PackageCommandsTest, ImportWarnsAboutAFailingFileAndCountsOnlyNewPackages) {
    add_package(two_pin_package("A", 50));
    add_package(two_pin_package("B", 50));
    // A file with A and B (known), a file with C (new), a broken package file.
    KRV::PackageStore known, fresh;
    // These have another pin distance than the stored A and B, so it is the name that makes a
    // package known, not its shape.
    known.packages.push_back(two_pin_package("A", 60));
    known.packages.push_back(two_pin_package("B", 60));
    fresh.packages.push_back(two_pin_package("C", 60));
    const std::string f1 = (dir_ / "known.krvpkg").string(), f2 = (dir_ / "fresh.krvpkg").string(),
                      f3 = (dir_ / "broken.krvpkg").string();
    known.save_proto_file(f1.c_str());
    fresh.save_proto_file(f2.c_str());
    std::ofstream(f3, std::ios::binary) << "\xff\xff\xff not a package file";
    // The import adds to this counter instead of setting it, so the caller starts it at zero and
    // can sum over several files: 0 for the known file, 1 for the fresh one, 0 for the broken one.
    int count = 0;
    EXPECT_TRUE(KRV::import_package_file(f1.c_str(), count));
    EXPECT_TRUE(KRV::import_package_file(f2.c_str(), count));
    EXPECT_FALSE(KRV::import_package_file(f3.c_str(), count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(KRV::g_packages.size(), 3u);
    // Has to stop the test when no box was shown, because back() on an empty vector is undefined.
    ASSERT_FALSE(sink.boxes.empty());
    const std::string warning = sink.boxes.back().text.str();
    EXPECT_NE(warning.find("broken.krvpkg"), std::string::npos) << warning;
    EXPECT_NE(warning.find("Failed to parse packages"), std::string::npos) << warning;
}

TEST_F(PackageCommandsTest, FailedExportShowsNoSuccessAndKeepsTheOldFile) {
    add_package(two_pin_package("A", 50));
    const std::string good = (dir_ / "lib.krvpkg").string();
    KRV::export_packages(good.c_str(), true);
    EXPECT_EQ(g_status_text.str(), "Exported to \"" + good + "\"");
    const auto size = fs::file_size(good);
    // The first export left its success message in the status line; without clearing it the check
    // below would find that old text.
    g_status_text.Empty();
    // A folder in the way of the target: the write fails and nothing claims success.
    const std::string bad = (dir_ / "missing" / "lib.krvpkg").string();
    EXPECT_THROW(KRV::export_packages(bad.c_str(), true), std::runtime_error);
    EXPECT_EQ(g_status_text.str().find("Exported to"), std::string::npos);
    EXPECT_EQ(fs::file_size(good), size);
    // The text form too.
    EXPECT_THROW(KRV::export_packages((dir_ / "missing" / "lib.txt").string().c_str(), false),
                 std::runtime_error);
    EXPECT_EQ(g_status_text.str().find("Exported to"), std::string::npos);
}

TEST_F(PackageCommandsTest, StencilLayersCopyEveryStepAndRepeatCopy) {
    auto with_stencil = two_pin_package("ST", 100);
    with_stencil->stencilOutlines.push_back(square(-50, 0, 8));
    const uint32_t p = add_package(std::move(with_stencil));
    // The component inside a 2 x 2 step-and-repeat block.
    LAYER_DESCRIPTORS[3].type = k_lt_cmu;
    // Copies 1000 mils apart with pins 100 mils apart never touch, so each polygon stays separate
    // and the counts below are exact.
    const int32_t step = int32_t(1000 * db_units_per(1));
    // While the override is set, insertions go into the block instead of the layer's own list. It
    // must be reset after placing, or everything inserted later would end up in the block too.
    g_insert_list_override =
        create_sr_block(get_insert_list(0, 3, 1), 2, 2, step, step, next_block_id());
    place(3, p, 0, 0, "R1");
    g_insert_list_override = nullptr;
    const int first = KRV::generate_stencil_layers();
    ASSERT_GT(first, 3);
    EXPECT_EQ(LAYER_DESCRIPTORS[first].type, k_lt_stu);
    EXPECT_EQ(LAYER_DESCRIPTORS[first].name, "Stencil upper");
    // One opening times 2 x 2 copies. The footprint count below follows the same way: two pins
    // times four copies is 8.
    EXPECT_EQ(g_status_text.str(), "4 stencil polygons generated");
    // Footprints: both pins of each copy.
    const int prints = KRV::generate_footprint_layers();
    ASSERT_GT(prints, first);
    EXPECT_EQ(LAYER_DESCRIPTORS[prints].name, "Footprint upper");
    EXPECT_EQ(g_status_text.str(), "8 footprint polygons generated");
    // Without stencil data: said so, no layer.
    KRV::g_packages.packages[p]->stencilOutlines.clear();
    const int again = KRV::generate_stencil_layers();
    EXPECT_GT(again, 0);
    EXPECT_FALSE(layer_has_data(again));
    EXPECT_EQ(g_status_text.str(), "There was no stencil data associated with the components");
}

// Class 1 is a single row or no pins, 2 is two opposite rows, 4 is pins on all four sides, and 5
// is a pin inside the box of the pin centres. In "inside" the pin at (50, 50) lies within the box
// from 0 to 100.
TEST_F(PackageCommandsTest, PinLayoutClasses) {
    struct CASE {
        const char* name;
        std::vector<std::pair<double, double>> pins;
        int layout;
    } cases[] = {
        {"none", {}, 1},
        {"line", {{0, 0}, {50, 0}, {100, 0}}, 1},
        {"two rows", two_row_pins(), 2},
        {"quad", quad_pins(), 4},
        {"inside", {{0, 0}, {100, 100}, {0, 100}, {50, 50}}, 5},
        // Rows are taken with the landing tolerance of the stencil rows: a pin 0.05 mil
        // off its row is still on it, one 5 mil off is inside the box.
        {"near its row",
         {{-50, -100}, {0, -99.95}, {50, -100}, {50, 100}, {0, 100}, {-50, 100}},
         2},
        {"off its row", {{-50, -100}, {0, -95}, {50, -100}, {50, 100}, {0, 100}, {-50, 100}}, 5}};
    for (const CASE& c : cases)
        EXPECT_EQ(package_with_pins(c.name, c.pins)->pin_layout_class(), c.layout) << c.name;
}

TEST_F(PackageCommandsTest, OrientationAndDesignatorToolsAreUndoneStepByStep) {
    const uint32_t quad = add_package(package_with_pins("QFP", quad_pins()));
    const uint32_t rows = add_package(package_with_pins("SO", two_row_pins()));
    COMP_ITEM* q = place(3, quad, 0, 0, "U1");
    COMP_ITEM* s = place(3, rows, 2000, 0, "U2");
    const double mil = db_units_per(1);
    // The tools find the component under the crosshair.
    EXPECT_EQ(KRV::component_at_point(lPOINT{0, 0}).item, q);
    EXPECT_EQ(KRV::component_at_point(lPOINT{int32_t(2000 * mil), 0}).item, s);
    // U1's body ends at 200 mils and U2's begins at 1800, so 900 lies in neither.
    EXPECT_TRUE(KRV::component_at_point(lPOINT{int32_t(900 * mil), 0}).empty());
    std::vector<double> turns;
    for (int i = 0; i < 4; ++i)
        turns.push_back(KRV::change_orientation(KRV::component_at_point(lPOINT{0, 0})));
    EXPECT_EQ(turns, (std::vector<double>{90, 180, 270, 0}));
    turns.clear();
    for (int i = 0; i < 3; ++i)
        turns.push_back(KRV::change_orientation(handle_of(s)));
    EXPECT_EQ(turns, (std::vector<double>{180, 0, 180}));
    // Entered in lower case, stored in upper case.
    KRV::change_reference_designator(handle_of(s), "r5");
    EXPECT_EQ(handle_of(s).item ? static_cast<COMP_ITEM*>(handle_of(s).item)->ref_designator()
                                : CString(),
              "R5");
    // Each change is one step: the designator, then the last turn come back.
    const auto ref_and_turn = [&](const char* ref) {
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* l = ELEMENT_TABLES[t].layers[3].head; l; l = l->next)
                for (REGION* r = l->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const KRV::ComponentInfo& c = *static_cast<COMP_ITEM*>(i)->component;
                        if (c.refDesignator == ref)
                            return c.ccwDegrees;
                    }
        return -1.0;
    };
    // The turns went 180, 0, 180 before the renaming. The first undo brings back U2 still at 180,
    // the second takes back the last turn and leaves 0.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(ref_and_turn("U2"), 180.0);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(ref_and_turn("U2"), 0.0);
}

TEST_F(PackageCommandsTest, InsertDialogStoresCounterClockwiseAndCancelKeepsNothing) {
    add_package(two_pin_package("A", 50));
    // Stands in for the dialog, which fills in the values by reference; a result of true means
    // accepted.
    const auto ok = [](CString& ref, double& cw, bool& mirror) {
        ref = "C7";
        cw = 90;
        mirror = true;
        return true;
    };
    auto made = KRV::create_component_interactively(10, 20, 0, ok);
    EXPECT_EQ(made->refDesignator, "C7");
    // The dialog's angle is clockwise and the record's counter-clockwise, so 90 becomes -90. It is
    // stored as it is, not brought into the range 0 to 360.
    EXPECT_EQ(made->ccwDegrees, -90.0);
    EXPECT_TRUE(made->mirrorX);
    EXPECT_EQ(made->center, (lPOINT{10, 20}));
    const auto cancel = [](CString&, double&, bool&) { return false; };
    EXPECT_TRUE(KRV::create_component_interactively(0, 0, 0, cancel)->refDesignator.IsEmpty());
    // A cancelled dialog still returns a record, but with an empty designator, and
    // insert_component must then insert nothing and report 0.
    EXPECT_EQ(KRV::insert_component(KRV::create_component_interactively(0, 0, 0, cancel)), 0);
}

TEST_F(PackageCommandsTest, TransferNamesEachPadByItsOwnPinOnEveryPadLayer) {
    const std::vector<std::pair<double, double>> at{
        {-100, 0}, {0, 50}, {100, 0}, {0, -50}, {50, 80}};
    const uint32_t p = add_package(package_with_pins("FIVE", at));
    place(9, p, 1000, 1000, "U3");
    place(10, p, 1000, 1000, "U4"); // a second top component layer: not used
    const double mil = db_units_per(1);
    // Copper, mask and paste pads under every pin (D10 is round and small).
    const int layers[3] = {2, 3, 4};
    const uint8_t types[3] = {k_lt_cpu, k_lt_msu, k_lt_spu};
    for (int k = 0; k < 3; ++k) {
        LAYER_DESCRIPTORS[layers[k]].type = types[k];
        EL_PLACE{0, layers[k], 1}.add_region(KIND_PAD, slot(10));
        for (const auto& [x, y] : at)
            add_pad_item(lPOINT{int32_t((1000 + x) * mil), int32_t((1000 + y) * mil)});
    }
    // Five pins on each of the copper, mask and paste layers. Every name must come from U3 on
    // layer 9, although U4 on layer 10 has its pins in the same places.
    EXPECT_EQ(KRV::transfer_component_info(), 15);
    for (int k = 0; k < 3; ++k)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layers[k]].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    CString name, pin;
                    component_name_and_pin(DBP{r, i}, name, pin);
                    EXPECT_EQ(name, "U3");
                    const lPOINT pos = static_cast<PAD_ITEM*>(i)->pos;
                    // Finds the pin by position, independently of the order of the pads in the
                    // list. A pad that matches no pin leaves n at 5 and expects the name "6",
                    // which fails the check.
                    size_t n = 0;
                    for (; n < at.size(); ++n)
                        if (pos == lPOINT{int32_t((1000 + at[n].first) * mil),
                                          int32_t((1000 + at[n].second) * mil)})
                            break;
                    EXPECT_EQ(pin.str(), std::to_string(n + 1)) << pos.x << "," << pos.y;
                }
    // One undo step takes every name back.
    ASSERT_TRUE(undo_last_step());
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (ITEM_LINK* i = s->first->first_item(); i; i = i->next) {
            CString name, pin;
            component_name_and_pin(DBP{s->first, i}, name, pin);
            EXPECT_TRUE(name.IsEmpty());
        }
}

TEST_F(PackageCommandsTest, SelectPadsOfPackageTakesTheCopperPadsUnderItsPins) {
    const uint32_t two = add_package(two_pin_package("TWO", 100));
    const uint32_t other = add_package(two_pin_package("OTHER", 100));
    place(9, two, 1000, 1000, "R1");
    place(9, other, 3000, 1000, "R2");
    const double mil = db_units_per(1);
    LAYER_DESCRIPTORS[2].type = k_lt_cpu;
    LAYER_DESCRIPTORS[3].type = k_lt_cpu;
    for (const int layer : {2, 3}) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot(10));
        // The first pair lies under R1's pins at 1000 - 50 and 1000 + 50, the second under R2's,
        // and 1500 under neither. On the one visible layer only R1's two pads may be taken.
        for (const double x : {950.0, 1050.0, 2950.0, 3050.0, 1500.0})
            add_pad_item(lPOINT{int32_t(x * mil), int32_t(1000 * mil)});
    }
    // Layer 3 hidden: not searched.
    LAYER_DESCRIPTORS[3].state &= uint8_t(~LAYER_VISIBLE);
    EXPECT_EQ(KRV::select_pads_of_package(int(two)), 2);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 2);
    // The selection of the previous call must be gone as well, so each call replaces the selection
    // instead of adding to it.
    EXPECT_EQ(KRV::select_pads_of_package(5), 0); // no component uses it: nothing selected
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0);
}

TEST_F(PackageCommandsTest, SelectSmdTakesNoPartOutOfAStepAndRepeatBlock) {
    const uint32_t p = add_package(two_pin_package("TWO", 100));
    const double mil = db_units_per(1);
    // Paste pads under the pins of R2's four copies and of R1.
    LAYER_DESCRIPTORS[2].type = k_lt_spu;
    EL_PLACE{0, 2, 1}.add_region(KIND_PAD, slot(10));
    // The first four centres are where the copies of R2 will be, one step of 1000 mils apart; the
    // last is for R1, which is placed only later. Its pads have no component over them during the
    // first call.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{
             {3000, 1000}, {4000, 1000}, {3000, 2000}, {4000, 2000}, {1000, 1000}})
        for (const double dx : {-50.0, 50.0})
            add_pad_item(lPOINT{int32_t((x + dx) * mil), int32_t(y * mil)});
    // R2 inside a 2 x 2 step-and-repeat block: found, but a block is never taken apart.
    LAYER_DESCRIPTORS[3].type = k_lt_cmu;
    const int32_t step = int32_t(1000 * mil);
    g_insert_list_override =
        create_sr_block(get_insert_list(0, 3, 1), 2, 2, step, step, next_block_id());
    place(3, p, 3000, 1000, "R2");
    g_insert_list_override = nullptr;
    // Makes sure that the message checked below comes from this call.
    g_last_error_text = "";
    EXPECT_EQ(KRV::select_smd_components(), 0);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0);
    EXPECT_EQ(g_last_error_text.str(), "Cannot select inside a step and repeat block");
    // A part of the layer's own: selected, the block left alone.
    COMP_ITEM* r1 = place(3, p, 1000, 1000, "R1");
    EXPECT_EQ(KRV::select_smd_components(), 1);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 1);
    EXPECT_TRUE(handle_of(r1).region->is_selected()) << "R1 is the one selected";
    // The status line counts the four copies of R2 that stay unselected.
    EXPECT_NE(g_status_text.str().find("; 4 inside step and repeat blocks cannot be selected"),
              std::string::npos)
        << g_status_text.str();
}

TEST_F(PackageCommandsTest, TransferWithoutComponentLayerChangesNothing) {
    EL_PLACE{0, 2, 1}.add_region(KIND_PAD, slot(10));
    add_pad_item(lPOINT{0, 0});
    LAYER_DESCRIPTORS[2].type = k_lt_cpu;
    // The transfer for one side is checked alone and then through the command for the whole job.
    // Neither may leave an empty undo step behind.
    EXPECT_EQ(KRV::transfer_side(0), 0);
    EXPECT_EQ(KRV::transfer_component_info(), 0);
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(g_status_text.str(), "No component infos transferred");
}

} // namespace
