// The board outline polygon: the outline layers of the tracespace boards linked into their
// board, with the area that shapely's polygonize gives the same traces and arcs (Debian
// python3-shapely, shapely_polygonize_oracle.py beside this file) within 0.5 %; an empty set,
// a single polygon element of the first layer and a sliver outline.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/board_outline.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string k_data = QUILLON_TESTDATA_DIR;
const char* const k_python = "/usr/bin/python3";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/polyops/shapely_polygonize_oracle.py";

LAYER_CHOOSER_BASE layer_set(int layer) {
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    return set;
}

// A clockwise arc as a polyline, chords at most 0.05 units inside; the ends are the stored ends,
// so that the pieces meet where the file says.
void arc_line(std::ostringstream& out, const lARC& a) {
    // The point count goes first because it varies from arc to arc; a straight trace is written in
    // the same form with a count of 2.
    const std::vector<dPOINT> pts = densified_arc(a, 0.05);
    out << "L " << pts.size();
    for (const dPOINT& p : pts)
        out << " " << p.x << " " << p.y;
    out << "\n";
}

class BoardOutline : public NcImportEnv {
protected:
    EngineGuard engine_;
};

// WithParamInterface adds the file name to the same fixture that the TEST_F cases below use.
class BoardOutlineFiles : public BoardOutline, public ::testing::WithParamInterface<const char*> {};

TEST_P(BoardOutlineFiles, AreaAgreesWithShapelyPolygonize) {
    ASSERT_TRUE(fs::exists(k_python)) << k_python << " is missing";
    const std::string path = k_data + "/tracespace/boards/" + GetParam();
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();
    keep_reports_out_of_test_data();
    layer_desc(1).type = k_lt_bol;
    std::ostringstream lines;
    // 17 digits carry a double through text unchanged; the default of six would turn 1234567.5
    // into 1.23457e+06.
    lines.precision(17);
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    // The casts are unchecked, so the region's kind has to be tested first. Items
                    // of other kinds are passed over and do not reach the oracle.
                    if (r->kind == KIND_TRACE) {
                        const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
                        lines << "L 2 " << e.p1.x << " " << e.p1.y << " " << e.p2.x << " " << e.p2.y
                              << "\n";
                    } else if (r->kind == KIND_ARC) {
                        arc_line(lines, static_cast<ARC_ITEM*>(i)->arc);
                    }
                }
    const TestFolder folder;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(folder.file("edges.in")) << lines.str();
    const std::string cmd = std::string(k_python) + " " + k_oracle + " '" +
                            folder.file("edges.in") + "' '" + folder.file("area.out") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // Starting from 0 lets the check below also catch an output file that is absent or holds no
    // number, since a failed read leaves 0 here.
    double want = 0;
    std::ifstream(folder.file("area.out")) >> want;
    ASSERT_GT(want, 0) << "shapely finds a board";

    const std::unique_ptr<lPOLY> board = board_outline_polygon(layer_set(1));
    ASSERT_NE(board, nullptr);
    // Taking the absolute value keeps the sign of area() out of the comparison. The margin is
    // relative: a board of 2000000 square units may differ by 10000.
    EXPECT_NEAR(std::fabs(board->area()), want, want * 0.005);
}

// Test names may hold only letters, digits and underscores, so the paths, with their slashes, dots
// and hyphens, go through param_text_name.
INSTANTIATE_TEST_SUITE_P(Tracespace, BoardOutlineFiles,
                         ::testing::Values("arduino-uno/arduino-uno.gko", "core/core.MIL",
                                           "8bit-mixtape/mixtape.gml"),
                         [](const auto& info) { return param_text_name(info.param); });

TEST_F(BoardOutline, EmptySetHasNone) {
    EXPECT_EQ(board_outline_polygon(LAYER_CHOOSER_BASE{}), nullptr);
}

// Unlike the other tests that expect a board, this one does not set the layer's type to k_lt_bol.
TEST_F(BoardOutline, SinglePolygonOfTheFirstLayerIsTheBoard) {
    // add_polygon_item takes no place of its own, so the region that receives the polygon has to
    // be added first.
    EL_PLACE{0, 3, 1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(lRECT(0, 0, 5000, 3000)))));
    // With no import behind it, the test itself raises the table's highest layer to the one it
    // filled.
    ELEMENT_TABLES[0].raise_highest(3);
    const std::unique_ptr<lPOLY> board = board_outline_polygon(layer_set(3));
    ASSERT_NE(board, nullptr);
    // A plain rectangle needs no tolerance for chords or rounding: the area has to be 15000000.
    EXPECT_DOUBLE_EQ(std::fabs(board->area()), 5000.0 * 3000);
}

// A closed outline 10000 long and 100 wide: its inscribed circle covers 0.8 % of it.
TEST_F(BoardOutline, SliverOutlineIsNoBoard) {
    const int slot = define_test_dcode(10, k_shape_circle, 10, 0);
    EL_PLACE{0, 2, 1}.add_region(KIND_TRACE, slot);
    const lPOINT c[] = {{0, 0}, {10000, 0}, {10000, 100}, {0, 100}};
    // The modulo closes the ring: for k = 3 the trace runs from c[3] back to c[0]. Neighbouring
    // traces share their end points exactly, so no gap can be the reason for the null result.
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(add_trace_item(END_PTS{c[k], c[(k + 1) % 4]}));
    ELEMENT_TABLES[0].raise_highest(2);
    layer_desc(2).type = k_lt_bol;
    EXPECT_EQ(board_outline_polygon(layer_set(2)), nullptr);
    // Made wider, the same outline is a board.
    EL_PLACE{0, 2, 1}.add_region(KIND_TRACE, slot);
    // This ring starts at y = 1000, clear of the sliver, whose traces end at y = 100 and are not
    // removed by the test. Its inscribed circle has radius 2500 and covers about 39 % of it.
    const lPOINT d[] = {{0, 1000}, {10000, 1000}, {10000, 6000}, {0, 6000}};
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(add_trace_item(END_PTS{d[k], d[(k + 1) % 4]}));
    const std::unique_ptr<lPOLY> board = board_outline_polygon(layer_set(2));
    ASSERT_NE(board, nullptr);
    // One square unit of slack in 50000000 also shows that the sliver's 1000000 is not counted in.
    EXPECT_NEAR(std::fabs(board->area()), 10000.0 * 5000, 1.0);
}

} // namespace
