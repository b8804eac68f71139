// Copper area by raster count: a layer covering the whole frame measures 100 % and the frame's
// area, with its report as a golden text; a real copper layer agrees with shapely's union area
// of its merged outlines (python3-shapely) within 0.5 % and with gerbv's picture of the file
// (its dark pixels over the frame) within 1 %; the numbered errors as a table; the automation's
// argument checks.
#include "analyses/copperarea/copper_area.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_operations.h"
#include "database/layer_types.h"
#include "export/gerbv_render.h"
#include "foundation/units.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/VIEW_OVERLAYS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>

namespace {

// Each test builds or imports layers, marks them picked, sets the job frame and then calls the
// calculation, which reads the frame, resolution and options from global settings and takes its
// layers from a chooser. Synthetic pads give exact percentages, while imported Gerber files are
// compared with a figure worked out by another tool over the same rectangle. Because those
// settings and the element tables are shared by the whole process, the fixture sets them before
// each test and puts the frame back and empties the database afterwards.
class CopperArea : public NcImportEnv {
protected:
    // The unit settings SetUp and the imports change go back when the test ends.
    UnitsSnapshot units_;
    void SetUp() override {
        NcImportEnv::SetUp();
        // Reports and areas follow the display unit, so the golden texts hold only in mil.
        set_display_unit(k_unit_mil);
        clear_dcode_table();
        // The golden report prints this value; tests that need a finer raster set their own after
        // SetUp.
        set_copper_area_resolution(2.0);
        set_copper_area_options(COPPER_AREA_OPTIONS());
        // Taken before a test moves the frame, so TearDown can put it back.
        saved_frame = job_frame();
    }
    void TearDown() override {
        set_frame_rect(saved_frame);
        clear_database(true, false);
        NcImportEnv::TearDown();
    }
    // Size and position are in database units and the pad is centred on x, y: 100 mil at x = -50
    // mil spans -100 to 0. The slot is looked up only after define_dcode has filled it, and the
    // pad goes into the region opened just before it.
    static void square_pad(int layer, int dcode, int size, int x, int y) {
        APERTURE a;
        a.reset(k_shape_square);
        a.x = size;
        define_dcode(a, dcode);
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, dcode_slot_of(dcode));
        add_pad_item(lPOINT(x, y));
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    // Without the picked flag, picked() would leave the layer out of the calculation.
    static void layer(int l, int type) {
        layer_desc(l).type = uint8_t(type);
        layer_desc(l).state |= LAYER_VISIBLE | LAYER_PICKED;
    }
    static LAYER_CHOOSER_BASE picked() {
        LAYER_CHOOSER_BASE s;
        s.init_from_predicate(is_layer_picked, 0);
        return s;
    }
    lRECT saved_frame;
    TestFolder folder;
};

TEST_F(CopperArea, FullFrameLayerIsAHundredPercentWithItsReport) {
    const int32_t mil = int32_t(g_db_units_per_mil);
    layer(1, k_lt_cpu);
    layer_desc(1).name = "top.gbr";
    // The pad is larger than the frame on purpose: it spans -200 to 200 mil, yet only the 200 x
    // 100 mil inside the frame may count, giving 20000 sq. mil and not 160000.
    square_pad(1, 10, 400 * mil, 0, 0);
    ASSERT_TRUE(set_frame_rect(lRECT{-100 * mil, -50 * mil, 100 * mil, 50 * mil}));
    CString report;
    const double percent = copper_area_calculate(picked(), false, &report);
    EXPECT_NEAR(percent, 100.0, 1e-9);
    EXPECT_NEAR(g_copper_area_result.area[1], 20000.0, 1e-6);
    EXPECT_NEAR(g_copper_area_result.frame_area, 20000.0, 1e-9);
    const std::string text = report.GetString();
    const std::string dashes(65, '-');
    const std::string golden = "Frame = 20000: (-100, -50) - (100, 50) mil\n"
                               "Resolution = 2 (mils)\n"
                               "Method: Layer by layer\n" +
                               dashes + "\nB# Pos  COPPER(%)  (sq. mil)  Name\n" + dashes +
                               "\n1   P    100.000%     20000.000    top.gbr\n";
    // The job line is checked by its prefix alone and then cut off, so the golden text starts at
    // the frame line.
    ASSERT_EQ(text.rfind("Job: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.find('\n') + 1), golden);
}

TEST_F(CopperArea, HalfCoveredFrameCombinedAndByValues) {
    const int32_t mil = int32_t(g_db_units_per_mil);
    layer(1, k_lt_cpu);
    layer(2, k_lt_cpl);
    layer_desc(2).bnum = 2;
    square_pad(1, 10, 100 * mil, -50 * mil, 0); // the left half of the frame
    square_pad(2, 11, 100 * mil, 50 * mil, 0);  // the right half
    ASSERT_TRUE(set_frame_rect(lRECT{-100 * mil, -50 * mil, 100 * mil, 50 * mil}));
    // Each pad covers 100 x 100 mil of the 200 x 100 mil frame, hence 10000 sq. mil and 50 % per
    // layer.
    EXPECT_EQ(std::string(GetCopperAreaValues("Layer by layer", 2.0, 0, 0).GetString()),
              "1)  50.0% 10000.000, 2)  50.0% 10000.000");
    // The halves do not overlap, so taken together they fill the frame.
    EXPECT_NEAR(CalculateCopperArea("Combined", 1.0, 0, 0), 100.0, 1e-9);
    // Only layer 2 has the type k_lt_cpl, so layer 1 drops out of the text.
    EXPECT_EQ(std::string(GetCopperAreaValues("OnlyLower", 2.0, 0, 0).GetString()),
              "2)  50.0% 10000.000");
}

struct ErrorCase {
    const char* name;
    // Stored as the numeric method in COPPER_AREA_OPTIONS, unlike the automation calls, which take
    // the method by name.
    int method;
    bool zero_frame;
    bool no_data;
    bool mask_below;
    int error;
};

// Every row starts from one k_lt_cpu layer numbered 2 and changes what its error needs, so the
// code can be traced to that change.
TEST_F(CopperArea, NumberedErrorsAsATable) {
    const ErrorCase cases[] = {
        {"zero frame", 0, true, false, false, 120},
        {"no data", 0, false, true, false, 175},
        {"only lower without a CPL layer", 4, false, false, false, 117},
        {"soldermask numbered below its copper", 3, false, false, true, 140},
    };
    const int32_t mil = int32_t(g_db_units_per_mil);
    g_verbosity = 0;
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows must not inherit elements or layer types: the pad of the zero-frame row would
        // otherwise still be there in the no-data row.
        clear_database(true, false);
        reset_all_layer_descs();
        // Cleared so that a row cannot pass on the code left by the one before.
        g_last_error_code = 0;
        layer(2, k_lt_cpu);
        if (!c.no_data)
            square_pad(2, 10, 20 * mil, 0, 0);
        if (c.mask_below) {
            layer(1, k_lt_msu);
            square_pad(1, 11, 30 * mil, 0, 0);
        }
        // The zero frame has a height of 50 mil but no width. Setting it succeeds; the calculation
        // is what reports 120.
        ASSERT_TRUE(set_frame_rect(c.zero_frame ? lRECT{0, 0, 0, 50 * mil}
                                                : lRECT{-50 * mil, -50 * mil, 50 * mil, 50 * mil}));
        COPPER_AREA_OPTIONS o;
        o.method = uint8_t(c.method);
        set_copper_area_options(o);
        EXPECT_EQ(copper_area_calculate(picked(), false), -1);
        EXPECT_EQ(g_last_error_code, c.error);
    }
    EXPECT_EQ(CalculateCopperArea("Sideways", 2.0, 0, 0), -1);
    g_last_error_code = 0;
    // A resolution of 25 is refused with its own code, 115, while the unknown method name above is
    // checked by its return value alone.
    EXPECT_EQ(CalculateCopperArea("Combined", 25.0, 0, 0), -1);
    EXPECT_EQ(g_last_error_code, 115);
    // The text form answers a failure with a question mark where the numeric form returns -1.
    EXPECT_EQ(std::string(GetCopperAreaValues("Combined", 0.001, 0, 0).GetString()), "?");
}

TEST_F(CopperArea, RealLayerAgreesWithShapelysUnionArea) {
    // Fails at once with an install hint, before the import and raster work.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
    EngineGuard engine;
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "gerbv/example/hellboard/hellboard.front.gbr", 1));
    layer(1, k_lt_cpu);
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 1));
    const lPOLYGROUP_CHAIN areas = merge_polarity_stack(stack);
    // The frame becomes the union of the outline boxes, so no copper lies outside it and shapely's
    // whole area can be set against the percentage.
    lRECT box = areas.head->outline()->box;
    for (const lPOLYGROUP* g = areas.head; g; g = g->next) {
        const lRECT& b = g->outline()->box;
        box = lRECT{std::min(box.xmin, b.xmin), std::min(box.ymin, b.ymin),
                    std::max(box.xmax, b.xmax), std::max(box.ymax, b.ymax)};
    }
    ASSERT_TRUE(set_frame_rect(box));
    set_copper_area_resolution(0.5);
    const double percent = copper_area_calculate(picked(), false);
    ASSERT_GT(percent, 0);
    const std::string in = folder.file("rings.txt");
    {
        // The inner block closes the stream, so the file is complete before Python opens it.
        std::ofstream out(in);
        // The default six significant digits would turn a floating-point 1234567 into 1.23457e+06
        // and shift the outline.
        out << std::setprecision(12);
        for (const lPOLYGROUP* g = areas.head; g; g = g->next) {
            out << "G";
            write_group_rings(out, *g, 0.5);
            out << "\n";
        }
    }
    // Each line holds a G, the ring count, then for each ring its point count and x y pairs. The
    // first ring is the outline and the rest are holes; buffer(0) rebuilds invalid polygons, and
    // the union counts overlapping copper once.
    const std::string script =
        "import sys\nfrom shapely.geometry import Polygon\nfrom shapely.ops import unary_union\n"
        "ps=[]\nfor line in open(sys.argv[1]):\n f=line.split()[1:]\n if not f: continue\n"
        " r=int(f[0]); at=1; rings=[]\n for _ in range(r):\n  n=int(f[at]); at+=1\n"
        "  rings.append([(float(f[at+2*k]),float(f[at+2*k+1])) for k in range(n)]); at+=2*n\n"
        " p=Polygon(rings[0],rings[1:])\n ps.append(p if p.is_valid else p.buffer(0))\n"
        "print('%.6f' % unary_union(ps).area)\n";
    folder.write("area.py", script);
    const std::string cmd = "/usr/bin/python3 " + folder.file("area.py") + " " + in;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    double area = 0;
    // A script that fails prints no number, so the scan does not return 1 and the test stops here.
    ASSERT_EQ(std::fscanf(pipe, "%lf", &area), 1);
    pclose(pipe);
    // Both areas are in square database units, so the ratio needs no conversion. Widening to
    // double first matters: sides of 2,000,000 units multiply to 4e12, beyond 32 bits.
    const double frame = (double(box.xmax) - box.xmin) * (double(box.ymax) - box.ymin);
    const double reference = area * 100.0 / frame;
    // The tolerance is relative: at 96 % copper it allows 0.48 percentage points.
    EXPECT_NEAR(percent, reference, reference * 0.005) << "shapely " << reference << " %";
}

TEST_F(CopperArea, RealLayersAgreeWithGerbvsDarkPixels) {
    EngineGuard engine;
    // A plane (about 96 % copper) and a board of traces and pads (about 23 %).
    for (const char* file : {"gerbv/example/hellboard/hellboard.front.gbr",
                             "tracespace/boards/arduino-uno/arduino-uno.cmp"}) {
        SCOPED_TRACE(file);
        // Both files go to layer 1, so the first one's elements would otherwise be counted with
        // the second.
        clear_database(true, false);
        clear_dcode_table();
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, file, 1));
        layer(1, k_lt_cpu);
        // The frame round the layer's drawn extent (apertures included).
        const lRECT box = extent_all_tables(true, false, true, 1);
        ASSERT_TRUE(box.xmax > box.xmin && box.ymax > box.ymin);
        ASSERT_TRUE(set_frame_rect(box));
        set_copper_area_resolution(0.5);
        const double percent = copper_area_calculate(picked(), false);
        ASSERT_GT(percent, 0);
        // gerbv over the same frame at 1000 dpi (one pixel a mil).
        const double inch = 1000.0 * g_db_units_per_mil;
        const RENDERED_IMAGE image = render_with_gerbv(
            std::string(QUILLON_TESTDATA_DIR) + "/" + file, folder.file("layer.png"), 1000,
            (double(box.xmax) - box.xmin) / inch, (double(box.ymax) - box.ymin) / inch,
            box.xmin / inch, box.ymin / inch);
        ASSERT_GT(image.width, 0);
        const double theirs =
            100.0 * double(image.dark_count()) / (double(image.width) * image.height);
        EXPECT_NEAR(percent, theirs, theirs * 0.01) << "gerbv " << theirs << " %";
        // A nearly blank picture would make the comparison above meaningless.
        EXPECT_GT(theirs, 5.0);
        // Kept in the test results in tenths of a percent, so 23.4 % is recorded as 234.
        RecordProperty(std::filesystem::path(file).filename().string() + "_gerbv_per_mille",
                       std::to_string(std::lround(theirs * 10)));
    }
}

} // namespace
