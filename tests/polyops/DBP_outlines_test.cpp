// Element outlines through their handles. Every flash, draw, arc and region of the tracespace
// feature files has the area that shapely (Debian python3-shapely, run by
// shapely_outline_oracle.py beside this file, reading the file's own aperture definitions)
// gives the same element, within 0.5 %; current_element_area and the Small Area selection agree
// with it. Small fixtures: the neutral answers of an empty handle, a zero-size aperture, the
// custom outline cache keyed by aperture and freed, the centre-line test of intersects_groups,
// and Invalid Polygons against shapely's validity on self-touching and self-crossing rings.
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/DBP_outlines.h"
#include "polyops/selection_area.h"
#include "support/boolean_engine_guard.h"
#include "support/database_custom_definition.h"
#include "support/database_test_dcode.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/test_data_guard.h"
#include "view/area_selections.h"
#include "view/selection_aperture_env.h"
#include "view/selection_state.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_data = QUILLON_TESTDATA_DIR;
const char* const k_python = "/usr/bin/python3";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/polyops/shapely_outline_oracle.py";

// A fatal assertion returns only from this function, not from its caller. In
// FeatureFileOutlines::SetUp it still keeps the test body from running, because GoogleTest skips
// the body after a fatal failure in SetUp; elsewhere a caller needs ASSERT_NO_FATAL_FAILURE to
// stop with it.
void require_shapely() {
    ASSERT_TRUE(fs::exists(k_python)) << k_python << " is missing";
    ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
}

// Runs the oracle on the lines; the answers by element id ("skip" gives -1).
// Runs the oracle on the lines (with a mode argument when given); its output file's text.
std::string run_oracle_text(const std::string& lines, const std::string& name,
                            const char* mode = "") {
    const TestFolder folder;
    const fs::path in = folder.path() / (name + ".in"), out = folder.path() / (name + ".out");
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the command below reads it.
    std::ofstream(in) << lines;
    // The single quotes keep a space in the folder path from splitting an argument. An empty mode
    // leaves just a trailing blank, so the oracle then sees two arguments.
    const std::string cmd = std::string(k_python) + " " + k_oracle + " '" + in.string() + "' '" +
                            out.string() + "' " + mode;
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. After a failed command the callers still get whatever text there is, and notice by
    // the number of answers or by a failed read.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read_whole_file(out.string());
}

// The answers by element id ("skip" gives -1).
std::map<int, double> run_oracle(const std::string& lines, const std::string& name) {
    std::map<int, double> answers;
    std::istringstream read(run_oracle_text(lines, name));
    std::string id, value;
    // The output is pairs of words: "0 15.5" and "1 skip" become {0: 15.5, 1: -1}. An area is not
    // negative, so -1 cannot be mistaken for one. A repeated id would overwrite its entry and
    // leave the map too small for the caller's size check.
    while (read >> id >> value)
        answers[std::stoi(id)] = value == "skip" ? -1.0 : std::stod(value);
    return answers;
}

// A handle with the oracle line that describes the same element. The id inside the line is the
// element's index in the vector from layer_elements, which is how an answer finds its way back to
// its handle.
struct ELEMENT {
    DBP handle;
    std::string line;
};

// Every element of layer 1 of the unselected table, with its oracle line.
std::vector<ELEMENT> layer_elements() {
    std::vector<ELEMENT> out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                // The id is the size before the push, so ids run 0, 1, 2 without gaps; an element
                // of an unexpected kind is left out and uses up no id.
                const int id = static_cast<int>(out.size());
                // The slot is tested before it indexes the table, since a region without an
                // aperture carries k_no_dcode_slot. Such a region gets number 0.
                const int dcode = r->slot >= 0 && r->slot < k_no_dcode_slot
                                      ? g_dcode_table.entries[r->slot].number
                                      : 0;
                std::ostringstream line;
                // Seventeen significant digits carry a double to the oracle unchanged; the
                // stream's default of six would round large coordinates.
                line.precision(17);
                switch (r->kind) {
                case KIND_PAD: {
                    const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                    line << "P " << id << " " << dcode << " " << p.x << " " << p.y;
                    break;
                }
                case KIND_TRACE: {
                    const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
                    line << "T " << id << " " << dcode << " " << e.p1.x << " " << e.p1.y << " "
                         << e.p2.x << " " << e.p2.y;
                    break;
                }
                case KIND_ARC: {
                    const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                    // The ends go out as absolute points. Where start and end coincide they cannot
                    // tell a full turn from an empty arc, so the line closes with a flag, 1 for a
                    // full circle.
                    const lPOINT s0 = a.start_abs(), s1 = a.end_abs();
                    line << "A " << id << " " << dcode << " " << a.centre.x << " " << a.centre.y
                         << " " << s0.x << " " << s0.y << " " << s1.x << " " << s1.y << " "
                         << (a.is_full_circle() ? 1 : 0);
                    break;
                }
                case KIND_POLYGON:
                    // A polygon has no aperture, so its line holds the rings straight after the
                    // id, with no D-code number between them.
                    line << "G " << id;
                    write_group_rings(line, static_cast<POLY_ITEM*>(i)->group, 0.05);
                    break;
                default:
                    ADD_FAILURE() << "an element of kind " << int(r->kind) << " on a Gerber layer";
                    // Inside the switch, continue belongs to the item loop: the failure is
                    // recorded, no line is stored and the walk goes on with the next item.
                    continue;
                }
                out.push_back({DBP{r, i}, line.str()});
            }
    return out;
}

// Gives the names relative to the gerbers folder, as "pads/name.gbr", which serve both as the path
// to import and as the source of the test name. A folder that does not exist makes
// directory_iterator throw.
std::vector<std::string> feature_files() {
    std::vector<std::string> files;
    for (const char* folder : {"strokes", "arc-strokes", "pads", "regions"})
        for (const auto& e : fs::directory_iterator(k_data + "/tracespace/gerbers/" + folder))
            if (e.path().extension() == ".gbr")
                files.push_back(std::string(folder) + "/" + e.path().filename().string());
    // The order of a directory walk is unspecified; sorting gives the test cases the same order on
    // every machine.
    std::sort(files.begin(), files.end());
    return files;
}

// An empty job with the selection services, ready for whole-file Gerber imports into layer 1.
class OutlineEnv : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        reset_all_layer_descs();
        // The import options and kind are globals that outlive a test, so they are set here for
        // each one and do not carry over from the case before.
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
    }
    void TearDown() override {
        // The cached outline is global too and belongs to an aperture of this test. It is freed
        // before the base class tears down, so that a later test using the same slot cannot be
        // answered with this test's shape.
        free_cached_outline();
        reset_all_layer_descs();
        SelectionApertureEnv::TearDown();
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole test including the cleanup.
    EngineGuard engine_;
};

class FeatureFileOutlines : public OutlineEnv, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        OutlineEnv::SetUp();
        // Comes after the base SetUp, so that the environment is complete when TearDown runs,
        // which GoogleTest does even if this check fails.
        require_shapely();
    }
};

TEST_P(FeatureFileOutlines, AreaAgreesWithShapely) {
    const std::string path = k_data + "/tracespace/gerbers/" + GetParam();
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();
    keep_reports_out_of_test_data();
    const std::vector<ELEMENT> elements = layer_elements();
    ASSERT_FALSE(elements.empty());
    std::ostringstream lines;
    // The F line names the Gerber file and the scale and has to come first. The element lines
    // carry just positions and D-code numbers; the number is what ties an element to the aperture
    // definition the oracle reads for itself.
    lines << "F " << path << " " << g_db_units_per_mil << "\n";
    for (const ELEMENT& e : elements)
        lines << e.line << "\n";
    std::string name = GetParam();
    // The name becomes a file name in the test folder, where a slash would point into a subfolder
    // that does not exist: "pads/a.gbr" turns into "pads_a.gbr".
    std::replace(name.begin(), name.end(), '/', '_');
    const std::map<int, double> expected = run_oracle(lines.str(), name);
    // The map holds one entry per distinct id, so equal sizes mean that no element was dropped or
    // answered twice before the ids are looked up below.
    ASSERT_EQ(expected.size(), elements.size());
    int judged = 0;
    std::vector<double> areas;
    for (size_t id = 0; id < elements.size(); ++id) {
        const DBP& h = elements[id].handle;
        const std::unique_ptr<lPOLYGROUP_CHAIN> shape = outline(h);
        // An element without an outline counts as area 0, so it is still compared with shapely's
        // answer and still takes part in the Small Area count.
        const double area = shape ? shape->area() : 0.0;
        areas.push_back(area);
        // current_element_area takes no argument and reads the element from this global, so the
        // cursor must be set just before the call.
        g_walk_cursor = h;
        EXPECT_DOUBLE_EQ(current_element_area(), area) << elements[id].line;
        const double want = expected.at(static_cast<int>(id));
        // A skipped element is not compared, but it leaves judged one short, so the check after
        // the loop fails instead of passing over an unmodelled shape.
        if (want < 0)
            continue;
        ++judged;
        // The tolerance is relative: an expected 10000 allows 50 either way, while an expected 0
        // demands exactly 0.
        EXPECT_NEAR(area, want, want * 0.005) << h.description().GetString() << "\n"
                                              << elements[id].line;
        if (shape) {
            for (const lPOLYGROUP* g = shape->head; g; g = g->next)
                EXPECT_GT(g->area(), 0) << "an outline comes counter-clockwise";
        }
    }
    EXPECT_EQ(judged, static_cast<int>(elements.size())) << "every element is modelled";

    // Small Area at the median area selects exactly the elements below it.
    std::vector<double> sorted = areas;
    // A copy is sorted, because areas must stay in id order. With areas 1, 2, 2, 3, 9 the
    // threshold is sorted[2] = 2 and one element lies below it: the comparison is strict, so
    // elements of exactly the threshold size are not counted. If all areas are equal the expected
    // count is 0.
    std::sort(sorted.begin(), sorted.end());
    const double threshold = sorted[sorted.size() / 2];
    int below = 0;
    for (double a : areas)
        below += a < threshold ? 1 : 0;
    EXPECT_EQ(select_small_area(threshold), below);
}

INSTANTIATE_TEST_SUITE_P(Tracespace, FeatureFileOutlines, ::testing::ValuesIn(feature_files()),
                         [](const auto& info) { return param_text_name(info.param); });

// The area and circumference of a whole selected copper layer against shapely's union of the
// same elements (its area and boundary length) within 0.1 %. Shapely's answers are committed
// (tests/polyops/data/copper_layer_unions.txt, written by
// scripts/make_copper_layer_union_fixture.sh) with a print of the element lines they were computed
// from; a layer whose lines are no longer those fails its case (shapely then runs here) until the
// line is written again.
class CopperLayerArea : public OutlineEnv, public ::testing::WithParamInterface<const char*> {};

// FNV-1a of the text, as 16 hexadecimal digits.
std::string text_print(const std::string& text) {
    // Each byte is folded in by an exclusive or and a multiplication that wraps modulo 2^64, so
    // the order of the bytes matters too. Reading them as unsigned char keeps a byte above 127
    // from being sign-extended across the high bits.
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    // Sixteen digits and the terminating null. The zero padding in the format keeps the length
    // fixed for small values as well.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string copper_union_fixture() {
    return std::string(QUILLON_SOURCE_DIR) + "/tests/polyops/data/copper_layer_unions.txt";
}

// The expected numbers come by one of two ways. Normally they are read from the fixture, and
// shapely is run only if no line matches. With QUILLON_WRITE_COPPER_UNIONS set, the fixture is not
// read, shapely computes the numbers and they are appended to the file the variable names. The
// comparison at the end runs either way.
TEST_P(CopperLayerArea, SelectionAreaAgreesWithShapelysUnion) {
    const std::string path = k_data + "/tracespace/boards/" + GetParam();
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();
    keep_reports_out_of_test_data();
    std::ostringstream elements;
    // The scale goes into the print along with the element lines, since the same numbers at
    // another scale mean another shape. The file path stays out and is added only for the oracle,
    // so the print does not depend on where the checkout lies.
    elements << g_db_units_per_mil << "\n";
    for (const ELEMENT& e : layer_elements())
        elements << e.line << "\n";
    const std::string print = text_print(elements.str());
    double area = 0, length = 0;
    bool committed = false;
    const char* write_to = std::getenv("QUILLON_WRITE_COPPER_UNIONS");
    if (!write_to) {
        std::ifstream in(copper_union_fixture());
        std::string line, board, their_print;
        while (!committed && std::getline(in, line)) {
            std::istringstream words(line);
            // The classic locale reads a point as the decimal sign whatever the global locale is;
            // the line is written under the same one.
            words.imbue(std::locale::classic());
            double a = 0, l = 0;
            if (line.empty() || line[0] == '#' || !(words >> board >> their_print >> a >> l) ||
                board != GetParam())
                continue;
            // A line for this board with another print leaves committed false and the search goes
            // on. The area and length taken from it do no harm, because shapely's answer then
            // replaces them.
            committed = their_print == print;
            area = a, length = l;
        }
        // The failure is not fatal on purpose of the flow below: the case is already marked as
        // failed, yet shapely still runs and the layer is still compared.
        if (!committed)
            ADD_FAILURE() << "no line for " << GetParam() << " with print " << print << " in "
                          << copper_union_fixture()
                          << ": run scripts/make_copper_layer_union_fixture.sh";
    }
    if (!committed) {
        // The wrapper ends this test as well when shapely is missing; a bare call would return
        // here and go on to run the oracle.
        ASSERT_NO_FATAL_FAILURE(require_shapely());
        std::string name = GetParam();
        std::replace(name.begin(), name.end(), '/', '_');
        std::istringstream answer(
            run_oracle_text("F " + path + " " + elements.str(), name, "union"));
        answer.imbue(std::locale::classic());
        // Extraction fails on an empty answer or on a word that is not a number, so the zeros set
        // above are not taken for a result.
        ASSERT_TRUE(answer >> area >> length) << "an element the oracle does not model";
        if (write_to) {
            std::ostringstream line;
            line.imbue(std::locale::classic());
            // With seventeen digits the doubles read back from the fixture are the very ones
            // shapely gave.
            line.precision(17);
            line << GetParam() << " " << print << " " << area << " " << length << "\n";
            // Appending lets the cases of one run collect their lines in a single file, one per
            // board.
            std::ofstream(write_to, std::ios::app) << line.str();
        }
    }
    select_all(true);
    // Makes sure there is something to measure before the totals are compared.
    ASSERT_GT(count_selected_elements(), 0);
    // Measured over the selection as a whole. Since the reference is a union, copper where traces
    // and pads overlap has to count once, and edges buried inside other copper must not add to the
    // circumference.
    const AREA_AND_CIRCUMFERENCE m = selection_area_and_circumference();
    EXPECT_NEAR(m.area, area, area * 0.001);
    EXPECT_NEAR(m.circumference, length, length * 0.001);
}

INSTANTIATE_TEST_SUITE_P(Tracespace, CopperLayerArea,
                         ::testing::Values("arduino-uno/arduino-uno.cmp", "core/core.GBL",
                                           "8bit-mixtape/mixtape.gtl"),
                         [](const auto& info) { return param_text_name(info.param); });

class DbpOutlines : public OutlineEnv {
protected:
    DBP add_pad(int slot, lPOINT at) {
        // The place is table 0, layer 1, sublayer 1. The region comes first because add_pad_item
        // is given just a position; the aperture slot is known to the region alone.
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot);
        EXPECT_TRUE(add_pad_item(at));
        ELEMENT_TABLES[0].raise_highest(1);
        // The insertion leaves the cursor on the new item. It is returned by value, so the handle
        // stays on this pad when a later insertion moves the cursor.
        return g_walk_cursor;
    }
    DBP add_trace(int slot, END_PTS seg) {
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, slot);
        EXPECT_TRUE(add_trace_item(seg));
        ELEMENT_TABLES[0].raise_highest(1);
        return g_walk_cursor;
    }
    // Returns the slot in the D-code table, which is what add_pad expects, and not the D-code
    // number that was passed in.
    int custom_dcode(int number, const std::vector<uint8_t>& definition) {
        APERTURE a;
        a.reset(k_shape_custom);
        EXPECT_TRUE(
            a.set_custom_definition(definition.data(), static_cast<uint32_t>(definition.size())));
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }
};

std::vector<uint8_t> square_definition(int32_t side) {
    PrimListBuffer list;
    list.append_outline(1, {{0, 0}, {side, 0}, {side, side}, {0, side}});
    MACRO_BUILDER builder("Square", 2);
    builder.add_list(list.header());
    const S_HEADER* def = builder.finish();
    const auto* p = reinterpret_cast<const uint8_t*>(def);
    // The bytes are copied out, header included, so the result does not depend on the builder,
    // which ends with this function.
    return std::vector<uint8_t>(p, p + def->total_bytes());
}

TEST_F(DbpOutlines, EmptyHandleAnswersNeutralValues) {
    const DBP none;
    EXPECT_EQ(outline(none), nullptr);
    EXPECT_TRUE(outline_polygons(none).is_empty());
    EXPECT_EQ(point_on_element(none), g_neutral_point);
    EXPECT_EQ(custom_pad_outline(none), nullptr);
    // The square is a real area, so the false below is due to the empty handle and not to empty
    // groups.
    lPOLYGROUP_CHAIN square;
    square.assign_polygon(lPOLY(lRECT(0, 0, 100, 100)));
    EXPECT_FALSE(intersects_groups(none, square));
    g_walk_cursor = none;
    EXPECT_EQ(current_element_area(), 0.0);
}

TEST_F(DbpOutlines, PadOfZeroSizeApertureHasNoOutline) {
    const DBP pad = add_pad(define_test_dcode(10, k_shape_circle, 0, 0), {500, 500});
    EXPECT_EQ(outline(pad), nullptr);
    EXPECT_TRUE(outline_polygons(pad).is_empty());
    // Without an outline there is still a point to answer: the pad's own position.
    EXPECT_EQ(point_on_element(pad), lPOINT(500, 500));
}

TEST_F(DbpOutlines, TraceOutlineIsOrientedAndMatchesTheRoundEndedBand) {
    const DBP trace =
        add_trace(define_test_dcode(11, k_shape_circle, 100, 0), END_PTS{{0, 0}, {1000, 0}});
    const std::unique_ptr<lPOLYGROUP_CHAIN> shape = outline(trace);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->count(), 1);
    EXPECT_FALSE(shape->head->polygons->is_clockwise());
    // A band of 1000 by 100 plus two half discs of radius 50 gives about 107854. The tolerance of
    // 500 leaves room for round ends made of straight chords.
    EXPECT_NEAR(shape->area(), 1000 * 100 + M_PI * 50 * 50, 0.005 * 1000 * 100);
    EXPECT_EQ(point_on_element(trace), lPOINT(500, 0));
}

// The cache answers the outline of the aperture it was asked for, not the last one it built.
TEST_F(DbpOutlines, CustomOutlineCacheIsKeptPerAperture) {
    const DBP holed = add_pad(custom_dcode(20, outline_with_hole_definition()), {0, 0});
    const DBP square = add_pad(custom_dcode(21, square_definition(200)), {5000, 0});
    // A 400 by 300 rectangle less a hole of radius 50: 120000 - 7854 = 112146.
    const double holed_area = 400.0 * 300 - M_PI * 50 * 50;
    ASSERT_NE(custom_pad_outline(holed), nullptr);
    EXPECT_NEAR(custom_pad_outline(holed)->area(), holed_area, holed_area * 0.005);
    ASSERT_NE(custom_pad_outline(square), nullptr);
    EXPECT_NEAR(custom_pad_outline(square)->area(), 40000, 200);
    // Asks for the first aperture again after the second was built; a cache that ignored the
    // aperture would answer about 40000 here.
    EXPECT_NEAR(outline(holed)->area(), holed_area, holed_area * 0.005);
    const std::unique_ptr<lPOLYGROUP_CHAIN> moved = outline(square);
    ASSERT_NE(moved, nullptr);
    // The pad sits at x = 5000 and the square is 200 wide, so an outline left at the origin would
    // fall far short of 4000.
    EXPECT_GE(moved->get_bbox().xmin, 4000) << "the custom outline is moved to the pad";
    // The point on a pad with a hole lies in its dark area.
    const lPOINT p = point_on_element(holed);
    EXPECT_TRUE(outline(holed)->contains_point(p)) << p.x << ", " << p.y;
}

// A pad with a custom outline is measured to that outline (its boundary, from inside too); asked
// for the centre only, and for other pads, the distance is the handle's own.
TEST_F(DbpOutlines, DistanceToACustomPadIsToItsOutline) {
    const DBP square = add_pad(custom_dcode(21, square_definition(200)), {5000, 0});
    const std::unique_ptr<lPOLYGROUP_CHAIN> shape = outline(square);
    ASSERT_NE(shape, nullptr);
    // The test points are taken from the outline's box, so the test need not assume which point of
    // the square lies on the pad position.
    const lRECT box = shape->get_bbox();
    ASSERT_EQ(box.xmax - box.xmin, 200);
    // At mid-height and 300 to the right of the box, the nearest boundary point is straight
    // across, at (xmax, right.y), and the distance is 300.
    const lPOINT right(box.xmax + 300, (box.ymin + box.ymax) / 2);
    lPOINT at;
    EXPECT_EQ(distance_to(square, right, &at, false), 300);
    EXPECT_EQ(at, lPOINT(box.xmax, right.y));
    const int32_t centre = square.distance_to(right, nullptr);
    EXPECT_EQ(distance_to(square, right, nullptr, true), centre);
    EXPECT_GT(centre, 300);
    // The middle of a 200-unit square is 100 from its sides. A distance of 0 would mean that the
    // inside counts as touching.
    const lPOINT middle((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
    EXPECT_EQ(distance_to(square, middle, nullptr, false), 100);
    const DBP round = add_pad(define_test_dcode(10, k_shape_circle, 100, 0), {0, 0});
    // A 3-4-5 triangle: 300 and 400 give 500, the distance to the centre. Measured to the edge of
    // this disc of radius 50 it would be 450.
    EXPECT_EQ(distance_to(round, {300, 400}, &at, false), 500);
    EXPECT_EQ(at, lPOINT(0, 0));
    // The answer for an empty handle is -1, which stays distinct from 0, a point lying on the
    // element.
    EXPECT_EQ(distance_to(DBP{}, right, nullptr, false), -1);
}

// An edit of the aperture is seen once the cache is freed, as every edit bracket does.
TEST_F(DbpOutlines, FreedCacheIsRebuiltFromTheEditedAperture) {
    const int slot = custom_dcode(22, square_definition(200));
    const DBP pad = add_pad(slot, {0, 0});
    ASSERT_NE(custom_pad_outline(pad), nullptr);
    EXPECT_NEAR(custom_pad_outline(pad)->area(), 40000, 200);
    const std::vector<uint8_t> bigger = square_definition(400);
    // The definition changes in place and the slot stays the same, so the slot alone cannot show
    // that a cached outline is out of date. The cache has to be freed before the next question,
    // which must then give 400 * 400 = 160000.
    ASSERT_TRUE(g_dcode_table.entries[slot].aperture.set_custom_definition(
        bigger.data(), static_cast<uint32_t>(bigger.size())));
    free_cached_outline();
    ASSERT_NE(custom_pad_outline(pad), nullptr);
    EXPECT_NEAR(custom_pad_outline(pad)->area(), 160000, 800);
}

struct INTERSECT_CASE {
    const char* name;
    END_PTS trace;
    bool meets;
};

class IntersectsGroups : public DbpOutlines,
                         public ::testing::WithParamInterface<INTERSECT_CASE> {};

// A 1000-unit square with a 400-unit hole in its middle; traces are tested by their centre line.
TEST_P(IntersectsGroups, TracesByTheirCentreLine) {
    lPOLYGROUP_CHAIN groups;
    groups.assign_polygon(lPOLY(lRECT(0, 0, 1000, 1000)));
    lPOLY hole(lRECT(300, 300, 700, 700));
    groups.head->add_hole(new lPOLY(hole));
    // Oriented after the hole is added, so that the call covers the outline and the hole together.
    groups.orient(true);
    const DBP trace = add_trace(define_test_dcode(11, k_shape_circle, 200, 0), GetParam().trace);
    EXPECT_EQ(intersects_groups(trace, groups), GetParam().meets);
}

// The trace is 200 wide, so its band reaches 100 to either side. At x = 1050 the band covers x
// from 950 and overlaps the square, yet the centre line stays outside and the answer is false.
// From (400,400) to (600,600) the line stays within the hole, while the line at x = 500 crosses
// filled area below and above the hole.
const INTERSECT_CASE k_intersect_cases[] = {
    {"crossing_the_outline", {{-500, 500}, {200, 500}}, true},
    {"wholly_inside_the_area", {{100, 100}, {200, 200}}, true},
    {"wholly_in_the_hole", {{400, 400}, {600, 600}}, false},
    {"beside_with_its_band_over_the_edge", {{1050, 0}, {1050, 1000}}, false},
    {"far_away", {{5000, 5000}, {6000, 5000}}, false},
    {"through_the_hole_across", {{500, -100}, {500, 1100}}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, IntersectsGroups, ::testing::ValuesIn(k_intersect_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbpOutlines, PadsAreTestedByTheirArea) {
    lPOLYGROUP_CHAIN groups;
    groups.assign_polygon(lPOLY(lRECT(0, 0, 1000, 1000)));
    groups.orient(true);
    // The disc has radius 100: at x = 1050 it reaches back to 950, inside the square; at x = 1200
    // it ends at 1100, clear of the edge at 1000.
    const int slot = define_test_dcode(10, k_shape_circle, 200, 0);
    EXPECT_TRUE(intersects_groups(add_pad(slot, {1050, 500}), groups)) << "its disc overlaps";
    EXPECT_FALSE(intersects_groups(add_pad(slot, {1200, 500}), groups)) << "its disc is 100 off";
}

TEST_F(DbpOutlines, LaterSublayersStopAtTheStopNumber) {
    const int slot = define_test_dcode(10, k_shape_circle, 200, 0);
    add_pad(slot, {500, 500});
    EL_PLACE{0, 1, 2}.add_region(KIND_PAD, slot);
    ASSERT_TRUE(add_pad_item({500, 500}));
    lPOLYGROUP_CHAIN groups;
    groups.assign_polygon(lPOLY(lRECT(0, 0, 1000, 1000)));
    groups.orient(true);
    LAYER_DATA& layer = ELEMENT_TABLES[0].layers[1];
    // Both sublayers hold the same pad inside the square, so the answer depends only on which ones
    // are looked at. With the tail as stop number nothing later remains; with the head, the tail's
    // pad is found.
    EXPECT_FALSE(later_sublayers_touch_groups(layer.tail->number, layer, groups));
    EXPECT_TRUE(later_sublayers_touch_groups(layer.head->number, layer, groups));
    // The same sublayers against a distant square show that the true above came from contact and
    // not from the mere presence of a later sublayer.
    lPOLYGROUP_CHAIN far;
    far.assign_polygon(lPOLY(lRECT(5000, 5000, 6000, 6000)));
    far.orient(true);
    EXPECT_FALSE(later_sublayers_touch_groups(layer.head->number, layer, far));
}

// Invalid Polygons against shapely's is_valid on rings that cross or touch.
struct RING_CASE {
    const char* name;
    std::vector<std::vector<lPOINT>> rings; // the outline, then holes
};

// Rings are listed without repeating the first point; the closing edge is implied. In the bowtie
// the two diagonals cross at (500,500), in the spike the vertex (500,0) lies on the bottom edge,
// and the two holes overlap from 400 to 600 in both directions.
const RING_CASE k_ring_cases[] = {
    {"square", {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}}},
    {"bowtie", {{{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}}},
    {"figure_eight_touching_at_a_vertex",
     {{{0, 0}, {500, 500}, {1000, 0}, {1000, 1000}, {500, 500}, {0, 1000}}}},
    {"spike_touching_an_edge", {{{0, 0}, {1000, 0}, {1000, 1000}, {500, 0}, {0, 1000}}}},
    {"hole_inside",
     {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
      {{300, 300}, {300, 700}, {700, 700}, {700, 300}}}},
    {"hole_crossing_the_outline",
     {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
      {{300, 300}, {300, 1200}, {700, 1200}, {700, 300}}}},
    {"two_holes_crossing",
     {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
      {{100, 100}, {100, 600}, {600, 600}, {600, 100}},
      {{400, 400}, {400, 900}, {900, 900}, {900, 400}}}},
    {"star_crossing_itself", {{{500, 0}, {800, 1000}, {0, 350}, {1000, 350}, {200, 1000}}}},
};

TEST_F(DbpOutlines, InvalidPolygonsAreThoseShapelyFindsInvalid) {
    require_shapely();
    std::ostringstream script;
    script << "from shapely.geometry import Polygon\n";
    std::vector<DBP> polygons;
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    for (const RING_CASE& c : k_ring_cases) {
        auto group = std::make_unique<lPOLYGROUP>(
            lPOLY(c.rings[0].data(), static_cast<int>(c.rings[0].size())));
        // Writes one print statement per case, in table order. The trailing commas are valid in
        // Python lists, and a case without holes passes an empty list.
        script << "print(Polygon([";
        for (const lPOINT& p : c.rings[0])
            script << "(" << p.x << "," << p.y << "),";
        script << "], [";
        for (size_t h = 1; h < c.rings.size(); ++h) {
            group->add_hole(new lPOLY(c.rings[h].data(), static_cast<int>(c.rings[h].size())));
            script << "[";
            for (const lPOINT& p : c.rings[h])
                script << "(" << p.x << "," << p.y << "),";
            script << "],";
        }
        script << "]).is_valid)\n";
        // release() hands the group over to the element table, so it must not be used through the
        // pointer afterwards.
        ASSERT_TRUE(add_polygon_item(group.release())) << c.name;
        // Taken right after the insertion, since the next one moves the cursor.
        polygons.push_back(g_walk_cursor);
    }
    ELEMENT_TABLES[0].raise_highest(1);
    const TestFolder folder;
    const fs::path dir = folder.path();
    std::ofstream(dir / "validity.py") << script.str();
    const std::string cmd = std::string(k_python) + " '" + (dir / "validity.py").string() +
                            "' > '" + (dir / "validity.out").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream answers(dir / "validity.out");
    int invalid = 0;
    for (size_t i = 0; i < polygons.size(); ++i) {
        std::string valid;
        // The script prints one word per case, True or False, in the order the polygons were
        // added. If it printed fewer, the test stops here instead of judging on an empty word.
        ASSERT_TRUE(answers >> valid);
        const bool shapely_invalid = valid == "False";
        invalid += shapely_invalid ? 1 : 0;
        EXPECT_EQ(polygon_is_invalid(static_cast<POLY_ITEM*>(polygons[i].item)->group),
                  shapely_invalid)
            << k_ring_cases[i].name;
    }
    // The command goes over the whole table, so its count matches only because the table holds no
    // polygons but the ones added here.
    EXPECT_EQ(select_invalid_polygons(), invalid);
}

} // namespace
