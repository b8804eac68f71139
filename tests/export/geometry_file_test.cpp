// The geometry file: the writer's records for every kind (clear polarity, drill holes, arcs,
// polygons with holes, open and closed rout paths), reading them back into an empty layer, the
// reasons of bad lines, the unit rules (no "Units": the display unit; coordinates checked in
// double), per-layer files beside the job, and every Gerber layer of the tracespace boards
// written and read back with the same elements.

#include "automation/export_automation.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "export/geometry_file.h"
#include "fine_gerber_import_env.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/boolean_engine_guard.h"
#include "support/merged_layer_area.h"
#include "support/oracle_record.h"
#include "support/program_output.h"
#include "tracespace_board_layers.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Binary mode keeps the "\r\n" line ends that the tests compare. A file that can't be opened gives
// an empty string, so the failure shows up in the caller's expectations.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// reader opens the file. An existing file is replaced.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
// The counts from kind 0 up to and including KIND_PATH, joined into one string, so that a failed
// comparison prints the two rows of numbers side by side.
std::string counts_text(const ELEMENT_COUNTS& c) {
    std::string s;
    for (int k = 0; k <= KIND_PATH; ++k)
        s += std::to_string(c.n[k]) + " ";
    return s;
}

// The areas of the polygon items of a layer (outline less holes), sorted, each with its sign
// ("-" on a clear sublayer).
std::vector<std::pair<double, char>> polygon_areas(int layer) {
    std::vector<std::pair<double, char>> out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    // The cast relies on the kind test above it: the items of a KIND_POLYGON
                    // region are POLY_ITEMs.
                    const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                    double a = 0;
                    // The first polygon of a group is the outline and the ones after it are holes.
                    // fabs drops the winding direction, which the reader may change for holes. A
                    // one inch square with a quarter inch square hole gives 1 - 0.0625 = 0.9375
                    // square inches, held here in squared database units.
                    for (const lPOLY* p = g.polygons; p; p = p->next)
                        a += p == g.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
                    out.emplace_back(a, r->is_scratch() ? '-' : '+');
                }
    // Pairs sort by area, then by sign, so two layers holding the same polygons in a different
    // order give equal lists.
    std::sort(out.begin(), out.end());
    return out;
}

// The first lines of the records, sorted, an arc's centre and a path's box left out.
std::multiset<std::string> record_lines(const std::string& text) {
    // A multiset keeps duplicates, so a record lost from a pair of identical ones still makes the
    // comparison fail.
    std::multiset<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Lines indented with a tab are the segments inside a polygon or path; they are left out
        // because their order and start may differ after a read.
        if (line.empty() || line[0] == '\t')
            continue;
        if (line.rfind("Arc", 0) == 0)
            line = line.substr(0, line.find(", ("));
        // "Path, T8, X1, Y1, P12" becomes "Path, T8, P12". The prefix includes the T so that
        // "Path, End" is left alone: it has no ", P" part, and substr would throw on the failed
        // find.
        if (line.rfind("Path, T", 0) == 0)
            line = line.substr(0, line.find(", X")) + line.substr(line.find(", P"));
        out.insert(line);
    }
    return out;
}

// The layer the reader fills. It is a file-level variable because target_layer, installed as the
// current layer service, takes no arguments; a test changes it between reads without installing
// the service again.
int g_target_layer = 2;
std::string g_test_job_folder;
// Reads the variable when called, so a test may install this function first and set the folder
// afterwards, as long as both happen before the export.
CString test_job_folder() {
    return CString(g_test_job_folder.c_str());
}
int target_layer() {
    return g_target_layer;
}

} // namespace

// Fixture whose tests mostly build elements on layer 1, write them to a file in a scratch folder
// and read them back into layer 2. The services it installs are globals, so TearDown has to undo
// them for the next test.
class GeometryFileTest : public FineGerberImportEnv {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        // Must follow the base SetUp, which puts the fine resolution in force: 1,000,000 units per
        // inch, so inch / 4 is 250,000.
        inch = int32_t(db_units_per(k_unit_inch)); // at the fine resolution
        g_db_services.current_layer = target_layer;
        g_target_layer = 2;
        for (int l = 1; l <= 4; ++l)
            LAYER_DESCRIPTORS[l].state |= LAYER_VISIBLE;
    }
    void TearDown() override {
        // The callbacks go first, in the reverse order of SetUp, before the base class empties the
        // job and drops the fine resolution.
        reset_current_layer_services();
        g_geometry_job_folder = nullptr;
        FineGerberImportEnv::TearDown();
    }
    // Returns a string by value, so file(...).c_str() is valid only within the statement that
    // calls it.
    std::string file(const char* name) { return folder.file(name); }
    EngineGuard engine;
    // Writes the text to in.geo, replacing the previous one, and reads it into the given layer.
    // The layer is not emptied first, and it stays the target after the call.
    bool read(const std::string& text, int layer = 2) {
        write_text(file("in.geo"), text);
        g_target_layer = layer;
        return read_geometry_file(file("in.geo").c_str(), 0);
    }
    LAYER_CHOOSER_BASE layer_set(int layer) {
        LAYER_CHOOSER_BASE set;
        set.set(layer, true);
        return set;
    }
};

TEST_F(GeometryFileTest, RecordsOfEveryKindAndTheirReadBack) {
    const int d10 = define(10, k_shape_circle, 0.01);
    // A drill aperture carries its tool number in y, and the file names the tool instead of the D
    // code: slot 20 with y = 3 is written as "Hole, T3".
    APERTURE drill;
    drill.reset(k_shape_drill);
    drill.x = mils(20);
    drill.y = 3; // tool 3
    ASSERT_TRUE(define_dcode(drill, 20));
    add_pad(1, 1, d10, at(1, 2));
    add_pad(1, 1, dcode_slot_of(20), at(0.5, 0.25));
    add_trace(1, 1, d10, at(0, 0), at(1.5, 0));
    // The record holds the start, a point halfway along, the end and the centre. With radius 1
    // around (1, 1) the halfway point lies at 45 degrees: 1 + 0.7071068 = 1.7071068 in both x and
    // y.
    add_arc(1, d10, at(1, 1), at(1, 2), at(2, 1)); // a clockwise quarter from the top
    add_polygon(1, 1, lRECT(0, 0, inch, inch), {lRECT(inch / 4, inch / 4, inch / 2, inch / 2)});
    // The X and Y of a polygon's or path's first record are the size of its box, not a position:
    // this square runs from 2 to 3 inches in x and still gives "X1, Y1".
    add_polygon(1, 2, lRECT(2 * inch, 0, 3 * inch, inch)); // a clear sublayer
    // An open rout path of three vertices and a closed one.
    lPOLY open;
    for (lPOINT p : {at(4, 0), at(5, 0), at(5, 1)})
        open.insert_point(open.used, p.x, p.y);
    // Without this flag the outline would count as closed. The expected text has two segments for
    // the three vertices and then "Path, End", with no segment back to X4, Y0.
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(open, 7, 0, 0)));
    ROUTING_PATH closed(lPOLY(lRECT(6 * inch, 0, 7 * inch, inch)), 8, 0, 0);
    // Set before the path is moved into the database; it comes out as the "P12" of the record,
    // while the 8 above becomes "T8".
    closed.path_number = 12;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, std::move(closed)));

    ASSERT_TRUE(write_geometry_file(layer_set(1), file("all.geo").c_str(), true));
    const std::string text = text_of(file("all.geo"));
    EXPECT_EQ(text.rfind("Korvath geometry file V2\r\nUnits, inch\r\n", 0), 0u) << text;
    // The line ends belong to most of the strings, so "Y2" can't match the start of a longer
    // number. The last string spans three records to check that they follow one another.
    for (const char* line :
         {"Pad, D10, X1, Y2\r\n", "Hole, T3, X0.5, Y0.25\r\n",
          "Straight, D10, X0, Y0, X1.5, Y0\r\n",
          "Arc, D10, X1, Y2, X1.7071068, Y1.7071068, X2, Y1, (X1, Y1)\r\n",
          "Polygon, Start, X1, Y1, E4, H1\r\n", "Polygon, Hole, X0.25, Y0.25, E4\r\n",
          "-Polygon, Start, X1, Y1, E4, H0\r\n", "Polygon, End\r\n", "Path, T8, X1, Y1, P12\r\n",
          "Path, End\r\n", "\tStraight, X4, Y0, X5, Y0\r\n\tStraight, X5, Y0, X5, Y1\r\nPath, End"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The only hole belongs to the dark polygon on sublayer 1, so no hole record may carry the
    // clear sign.
    EXPECT_EQ(text.find("-Polygon, Hole"), std::string::npos);

    // Read into the empty layer 2: the same elements.
    g_target_layer = 2;
    ASSERT_TRUE(read_geometry_file(file("all.geo").c_str(), 0)) << g_last_error_text.GetString();
    EXPECT_EQ(counts_text(layer_kind_counts_both(2, false)),
              counts_text(layer_kind_counts_both(1, false)));
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].extent(false, false, true),
              ELEMENT_TABLES[0].layers[1].extent(false, false, true));
    // Counts and extents would miss a shape that changed inside its box; the merged area catches
    // that.
    EXPECT_NEAR(merged_layer_area(2), merged_layer_area(1), 1e-9 * merged_layer_area(1));
    // Written again, the file is the same.
    ASSERT_TRUE(write_geometry_file(layer_set(2), file("again.geo").c_str(), true));
    // The same records (the reader puts items in front, orients holes clockwise, gives paths
    // no lead and recomputes arc centres from three points): compared without the order, the
    // arc centres and the path boxes.
    EXPECT_EQ(record_lines(text_of(file("again.geo"))), record_lines(text));
}

TEST_F(GeometryFileTest, ClearRecordsGoToAClearSublayerAndCaseIsIgnored) {
    // Mixed case, a plural keyword, a leading "+" for dark and a comment after ";" must all be
    // accepted.
    ASSERT_TRUE(
        read("Korvath geometry file V2\nunits, MIL\n-straight, d11, x0, y0, x100, y0 ; cut\n"
             "+pads, D12, X5, Y5\npad, D12, X7, Y5\n"));
    std::pair<bool, bool> found{false, false}; // a clear trace, two dark pads
    walk_layer_data(
        ELEMENT_TABLES[0].layers[2], false, true, true,
        [](REGION* r, void* ctx) {
            auto* f = static_cast<std::pair<bool, bool>*>(ctx);
            if (r->kind == KIND_TRACE)
                f->first = r->sublayer_is_scratch();
            // Assigned for each pad region, so both pads must share one region: split in two, each
            // region would hold one item and the result would be false.
            if (r->kind == KIND_PAD)
                f->second = !r->sublayer_is_scratch() && r->item_count() == 2;
            return true;
        },
        &found);
    EXPECT_TRUE(found.first);
    EXPECT_TRUE(found.second);
    const lRECT box = ELEMENT_TABLES[0].layers[2].extent(false, false, true);
    EXPECT_EQ(box.xmax, mils(100));
}

TEST_F(GeometryFileTest, WithoutUnitsTheDisplayUnitIsUsed) {
    // If this scale were applied, X1 would not land on exactly one inch below.
    g_file_scale = 2.54; // left over from earlier work
    ASSERT_TRUE(read("Korvath geometry file V2\nPad, D10, X1, Y0.5\n"));
    const lRECT box = ELEMENT_TABLES[0].layers[2].extent(false, false, true);
    EXPECT_EQ(box.xmin, inch);
    EXPECT_EQ(box.ymin, inch / 2);
}

TEST_F(GeometryFileTest, EmptyAndCommentOnlyFilesReadWithoutSignature) {
    // The signature is demanded once a record appears, as the first case of
    // BadLinesGiveTheirReasons shows; blank lines and comments don't count as records.
    EXPECT_TRUE(read(""));
    EXPECT_TRUE(read("\n  ; nothing\n\n"));
    EXPECT_EQ(counts_text(layer_kind_counts_both(2, false)), counts_text(ELEMENT_COUNTS()));
}

TEST_F(GeometryFileTest, BadLinesGiveTheirReasons) {
    const std::string head = "Korvath geometry file V2\nUnits, inch\n";
    // The whole file, the line the message must quote and the reason after it. An empty reason
    // leaves just the quoted line to be checked.
    struct CASE {
        std::string body;
        const char* line;
        const char* reason;
    };
    // X4294967.296 is 4,294,967,296,000 units, exactly 1000 times 2^32, so cut to 32 bits it would
    // pass as 0. The points of the invalid arc lie on one straight line, and a path without
    // segments is reported at its "Path, End".
    const std::vector<CASE> cases = {
        {"Pad, D10, X1, Y1\n", "Pad, D10, X1, Y1", "File must start with the file signature"},
        {head + "Pad, 10, X1, Y1\n", "Pad, 10, X1, Y1",
         "\"10\": D Code syntax is D followed by a number"},
        {head + "Pad, D10, Q1, Y1\n", "Pad, D10, Q1, Y1",
         "\"Q1\": coordinate must begin with X or Y"},
        {head + "Pad, D10, X1, X1\n", "Pad, D10, X1, X1",
         "\"X1\": coordinate must begin with X or Y"},
        {head + "Pad, D10, X1000000, Y1\n", "Pad, D10, X1000000, Y1",
         "Coordinate exceeds largest allowed value"},
        // Far beyond 32 bits: refused, never wrapped into range.
        {head + "Pad, D10, X4294967.296, Y0\n", "Pad, D10, X4294967.296, Y0",
         "Coordinate exceeds largest allowed value"},
        {head + "Arc, D10, X0, Y0, X1, Y1, X2, Y2\n", "Arc, D10, X0, Y0, X1, Y1, X2, Y2",
         "Invalid arc"},
        {head + "Path, T300, X1, Y1, P1\n", "Path, T300, X1, Y1, P1", "Invalud tool number"},
        {head + "Path, T3, X1, Y1, Q1\n", "Path, T3, X1, Y1, Q1", "Invalid precedence"},
        {head + "Path, T3, X1, Y1, P1\n\tStraight, X0, Y0, X1, Y0\nPolygon, End\n", "Polygon, End",
         "Missing \"End\""},
        {head + "Path, T3, X1, Y1, P1\nPath, End\n", "Path, End", "Invalid routing path"},
        {head + "Circle, D10, X1, Y1\n", "Circle, D10, X1, Y1", ""},
        {head + "Units, furlong\n", "Units, furlong", ""},
        {head + "Polygon, Begin\n", "Polygon, Begin", ""},
        {head + "Polygon, Start\n\tStraight, X0, Y0, X1, Y0\n", "\tStraight, X0, Y0, X1, Y0", ""},
        {head + "Pad, D3, X1, Y1\n", "Pad, D3, X1, Y1", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.body);
        // Emptied so that the message of the previous case can't satisfy this one.
        g_last_error_text.Empty();
        EXPECT_FALSE(read(c.body));
        // The message quotes the line trimmed, so the leading tab of a segment line is removed
        // here too.
        const std::string expected = std::string("Could not process line:\n") +
                                     CString(c.line).Trim().GetString() + "\n" + c.reason;
        EXPECT_NE(std::string(g_last_error_text.GetString()).find(expected), std::string::npos)
            << g_last_error_text.GetString();
    }
    // Lines before the bad one stay.
    EXPECT_FALSE(read(head + "Pad, D10, X1, Y1\nPad, D10, Q1, Y1\n", 3));
    // Layer 3 was not a target of the cases above, so the one pad can only come from this file.
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_PAD], 1);
    // A layer beyond 255.
    g_last_error_code = 0;
    // The text itself is valid and holds no records, so the layer number is what makes the read
    // fail.
    EXPECT_FALSE(read(head, 256));
    EXPECT_EQ(g_last_error_code, 158);
}

TEST_F(GeometryFileTest, PerLayerFilesUseTheNamePartInTheJobFolder) {
    const int d10 = define(10, k_shape_circle, 0.01);
    add_pad(1, 1, d10, at(1, 1));
    add_pad(3, 1, d10, at(2, 1));
    // One name with forward slashes and one with backslashes: from both, just the part between the
    // last separator and the extension is kept, giving top.geo and bottom.geo in the job folder.
    LAYER_DESCRIPTORS[1].name = "/elsewhere/boards/top.gbr";
    LAYER_DESCRIPTORS[3].name = "C:\\cam\\bottom.gbr";
    const std::string job_folder = folder.path().string() + "/";
    g_geometry_job_folder = test_job_folder;
    g_test_job_folder = job_folder;
    ASSERT_TRUE(export_geometry_files("", "All", true)) << g_last_error_text.GetString();
    EXPECT_NE(text_of(job_folder + "top.geo").find("Pad, D10, X1, Y1"), std::string::npos);
    EXPECT_NE(text_of(job_folder + "bottom.geo").find("Pad, D10, X2, Y1"), std::string::npos);
    // The automation member writes one file for a named path.
    ASSERT_TRUE(Export(file("one.geo").c_str(), "P", "1-3"));
    // The range 1-3 also covers layer 2, which holds nothing here; the pads of layers 1 and 3 end
    // up in the same file.
    const std::string one = text_of(file("one.geo"));
    EXPECT_NE(one.find("X1, Y1"), std::string::npos);
    EXPECT_NE(one.find("X2, Y1"), std::string::npos);
}

TEST_F(GeometryFileTest, TracespaceLayersWrittenAndReadBackAlike) {
    const std::string shapely =
        oracle_version("/usr/bin/python3 -c 'import shapely; print(shapely.__version__)'");
    // Checked before the records are looked at, so shapely must be installed even when every layer
    // has a recorded result; its version is part of the key.
    ASSERT_NE(shapely, "none") << "python3-shapely is not installed";
    const std::string script =
        std::string(QUILLON_SOURCE_DIR) + "/tests/export/geometry_file_areas.py";
    ORACLE_RECORD record("tests/export/fixtures/geometry_file_areas.txt");
    size_t polygons = 0;
    for (const std::string& source : tracespace_board_gerber_layers()) {
        SCOPED_TRACE(source);
        // Both layers and the D codes are emptied for each source, or the elements and apertures
        // of the previous board would mix with this one's.
        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1));
        ASSERT_TRUE(write_geometry_file(layer_set(1), file("t.geo").c_str(), true));
        g_target_layer = 2;
        ASSERT_TRUE(read_geometry_file(file("t.geo").c_str(), 0)) << g_last_error_text.GetString();
        EXPECT_EQ(counts_text(layer_kind_counts_both(2, false)),
                  counts_text(layer_kind_counts_both(1, false)));
        const lRECT a = ELEMENT_TABLES[0].layers[1].extent(false, false, true);
        const lRECT b = ELEMENT_TABLES[0].layers[2].extent(false, false, true);
        // Seven inch decimals at 1,000,000 units per inch: within one unit.
        EXPECT_LE(std::abs(a.xmin - b.xmin), 1);
        EXPECT_LE(std::abs(a.ymin - b.ymin), 1);
        EXPECT_LE(std::abs(a.xmax - b.xmax), 1);
        EXPECT_LE(std::abs(a.ymax - b.ymax), 1);
        const double area1 = merged_layer_area(1), area2 = merged_layer_area(2);
        // The tolerance is relative: a layer whose merged area is 0 must read back as exactly 0.
        EXPECT_NEAR(area2, area1, 1e-6 * area1);

        // Every polygon record's area by shapely (tests/export/geometry_file_areas.py reads the
        // file on its own) against the polygons of both layers, in square inches. What the
        // comparison found (shapely's polygon count, areas apart, signs apart) is kept in a
        // record (oracle_record.h) keyed by the file, our areas, the script and shapely's
        // version: a layer whose file or areas changed is measured by shapely again.
        const std::string text = text_of(file("t.geo"));
        // The script's areas are compared in square inches, so the file has to be in inches.
        ASSERT_NE(text.find("Units, inch\r\n"), std::string::npos) << text.substr(0, 60);
        // The cast comes first because the product, 10^12, doesn't fit in 32 bits.
        const double square_inch = double(inch) * inch;
        const std::vector<std::pair<double, char>> ours[2] = {polygon_areas(1), polygon_areas(2)};
        ORACLE_DIGEST digest;
        digest.add(shapely).add_file(script).add(std::string_view(text)).add(square_inch);
        // The areas of both layers go into the key, so a change in the reader alone, which alters
        // layer 2 but not the file, also leads to a new measurement.
        for (const auto& layer : ours)
            for (const auto& [a, sign] : layer)
                digest.add(a).add(int64_t(sign));
        // Keeps what follows "/boards/", 8 characters long, so the key doesn't depend on where the
        // checkout lies. Every source path must contain that part.
        const std::string case_name = source.substr(source.rfind("/boards/") + 8);
        double theirs_count = 0;
        int apart = 0, signs_apart = 0;
        // A recorded mismatch fails again on later runs until something in the key changes. A
        // record without exactly three values is ignored and measured afresh.
        if (const auto v = record.find(case_name, digest.value()); v && v->size() == 3) {
            theirs_count = (*v)[0];
            apart = int((*v)[1]);
            signs_apart = int((*v)[2]);
            EXPECT_EQ(apart, 0) << "polygon areas differ from shapely's (recorded)";
            EXPECT_EQ(signs_apart, 0) << "polygon signs differ from shapely's (recorded)";
        } else {
            std::istringstream lines(
                program_output("/usr/bin/python3 '" + script + "' '" + file("t.geo") + "'"));
            std::vector<std::pair<double, char>> theirs;
            double area = 0;
            char sign = 0;
            // Reads pairs of an area and a sign until the output ends or stops parsing.
            while (lines >> area >> sign)
                theirs.emplace_back(area, sign);
            // The same order as polygon_areas, so polygons are paired by rank. Dividing our areas
            // by a constant doesn't disturb that order.
            std::sort(theirs.begin(), theirs.end());
            theirs_count = double(theirs.size());
            for (int layer : {1, 2}) {
                const std::vector<std::pair<double, char>>& o = ours[layer - 1];
                // A count mismatch leaves the test here, before anything is recorded, and keeps
                // the loop below within both lists.
                ASSERT_EQ(o.size(), theirs.size()) << "layer " << layer;
                for (size_t k = 0; k < o.size(); ++k) {
                    // Seven decimals of an inch on every vertex: the area of a band that wide.
                    const double tolerance = 1e-6 * theirs[k].first + 1e-12;
                    // The comparison adds 0 or 1, and a polygon wrong in both layers counts twice.
                    // The 1e-12 in the tolerance is one squared database unit, which matters for
                    // very small polygons.
                    apart += std::abs(o[k].first / square_inch - theirs[k].first) > tolerance;
                    EXPECT_NEAR(o[k].first / square_inch, theirs[k].first, tolerance)
                        << "layer " << layer << ", polygon " << k;
                    signs_apart += o[k].second != theirs[k].second;
                    EXPECT_EQ(o[k].second, theirs[k].second) << "layer " << layer << ", " << k;
                }
            }
            // Reached even when areas or signs differed, since EXPECT lets the test go on; the
            // mismatch counts are stored with the result.
            record.keep(case_name, digest.value(),
                        {theirs_count, double(apart), double(signs_apart)});
        }
        // Applies to recorded and fresh results alike; for a recorded one it is the only check of
        // the polygon count.
        for (const auto& o : ours)
            EXPECT_EQ(double(o.size()), theirs_count);
        polygons += size_t(theirs_count);
    }
    // Guards against a run that compared nothing, with no board layers found or none holding
    // polygons.
    EXPECT_GT(polygons, 0u) << "no board layer held polygons";
}
