// Render jobs by board layer: the planes of the caller-buffer render, the grown and own areas,
// via layers drawn into a board layer, a scratch first layer, board layers kept apart off
// screen; and the database visitor and flash collector the same callers use.
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/layer_types.h"
#include "database/sr_blocks.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/foundation_units_scope.h"
#include "support/view_slot_apertures_env.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/REX_APP_PARAMS.h"
#include "view/database_visitor.h"
#include "view/flash_collection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

const lRECT k_area(-2000, -2000, 2000, 2000); // 400 x 400 pixels at 10 units a pixel

class RenderJob : public SlotAperturesEnv {
protected:
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        for (int layer = 1; layer <= 4; ++layer)
            reset_layer_desc(layer); // Visible, board layer = layer number
        rectangle(1, 1000, 1000);    // 100 x 100 pixels
        circle(2, 600);              // radius 30 pixels
        g_op_board_layer = 0;
    }
    void TearDown() override {
        for (int layer = 1; layer <= 4; ++layer)
            reset_layer_desc(layer);
        g_op_board_layer = 0;
        SlotAperturesEnv::TearDown();
    }
    static double pixel_mils() { return 10.0 / g_db_units_per_mil; }
    static double dpi() { return db_units_per(k_unit_inch) / 10.0; }
    static int64_t board_pixels(int board, int via_mode = 0) {
        RENDER_JOB job(false, &k_area, pixel_mils(), false, nullptr, nullptr, 0, true);
        job.set_via_mode(via_mode);
        g_op_board_layer = board;
        EXPECT_EQ(job.render_board_layer(), 1);
        return job.raster().count_pixels();
    }
    // Pixel of database point (x, y) in a plane of 40 x 40 pixels (rows of 6 bytes) centred on 0.
    static bool plane_pixel(const std::vector<uint8_t>& buffer, int plane, int x, int y) {
        const int px = 20 + x / 100, py = 19 - y / 100;
        return (buffer[size_t(plane) * 6 * 40 + size_t(py) * 6 + size_t(px / 8)] >> (7 - px % 8)) &
               1;
    }
};

TEST_F(RenderJob, CallerBufferGetsOnePlanePerBoardLayer) {
    rectangle(1, 1000, 1000);
    pad(0, 1, 1, 1, -1000, 0); // board layer 1: a square left of the centre
    pad(1, 1, 1, 2, 1000, 0);  // selected disc right of the centre, board layer 1 too
    // 40 x 40 pixels at 100 units a pixel: rows of 6 bytes (40 rounded up to 48 pixels).
    const double coarse = db_units_per(k_unit_inch) / 100.0;
    std::vector<uint8_t> buffer(3 * 6 * 40 + 4, 0xAB);
    ASSERT_EQ(render_to_buffer(0, 0, coarse, 40, 40, "1, 3", 2, buffer.data(), 3 * 6 * 40), 6u);
    EXPECT_TRUE(plane_pixel(buffer, 0, -1000, 0));
    EXPECT_TRUE(plane_pixel(buffer, 0, 1000, 0)) << "a board layer holds its selected elements";
    EXPECT_FALSE(plane_pixel(buffer, 0, 0, 1500));
    // Board layer 3 has nothing to render: an all-zero plane.
    for (size_t i = 6 * 40; i < 2 * 6 * 40; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    // The extra plane holds the selected elements only.
    EXPECT_FALSE(plane_pixel(buffer, 2, -1000, 0));
    EXPECT_TRUE(plane_pixel(buffer, 2, 1000, 0));
    EXPECT_EQ(buffer[3 * 6 * 40], 0xAB);
    // Layer states and the current board layer are as they were.
    EXPECT_EQ(layer_desc(2).state, LAYER_VISIBLE);
    EXPECT_EQ(g_op_board_layer, 0);

    // A bad number fails after the planes before it were copied.
    std::fill(buffer.begin(), buffer.end(), 0xAB);
    EXPECT_EQ(render_to_buffer(0, 0, coarse, 40, 40, "1,300", 0, buffer.data(), buffer.size()), 0u);
    EXPECT_TRUE(plane_pixel(buffer, 0, -1000, 0));
    EXPECT_EQ(buffer[6 * 40], 0xAB);
    // A buffer that cannot hold every plane is refused before anything is written.
    std::fill(buffer.begin(), buffer.end(), 0xAB);
    EXPECT_EQ(render_to_buffer(0, 0, coarse, 40, 40, "1,2", 2, buffer.data(), 3 * 6 * 40 - 1), 0u);
    EXPECT_EQ(buffer[0], 0xAB);
    // w = 20 gives rows of 4 bytes.
    EXPECT_EQ(render_to_buffer(0, 0, dpi(), 20, 20, "1", 0, buffer.data(), buffer.size()), 4u);
}

TEST_F(RenderJob, GrowAddsFourPixelsAtEverySide) {
    const UnitsScope units{100, k_unit_mil}; // 1000 units a mil
    const lRECT area(0, 0, 100000, 50000);
    RENDER_JOB job(false, &area, 1.0, true, nullptr, nullptr, 0, true);
    ASSERT_TRUE(job.ready());
    EXPECT_EQ(job.area(), lRECT(-4000, -4000, 104000, 54000));
    EXPECT_EQ(job.raster().width(), 108);
    EXPECT_EQ(job.raster().height(), 58);
    EXPECT_NEAR(job.pixel_size(), 1.0, 1e-9);
}

TEST_F(RenderJob, OwnBoxFollowsTheBoardLayer) {
    pad(0, 1, 1, 1, 0, 0);   // 1000 x 1000 at the centre, board layer 1
    pad(0, 2, 1, 2, 800, 0); // disc of 600 on board layer 2
    RENDER_JOB job(true, &k_area, pixel_mils(), false, nullptr, nullptr, 0, true);
    ASSERT_TRUE(job.ready());
    g_op_board_layer = 1;
    ASSERT_EQ(job.render_board_layer(), 1);
    EXPECT_EQ(job.area(), lRECT(-500, -500, 500, 500));
    EXPECT_EQ(job.raster().count_pixels(), 100 * 100);
    g_op_board_layer = 2;
    ASSERT_EQ(job.render_board_layer(), 1);
    EXPECT_EQ(job.area(), lRECT(500, -300, 1100, 300));
    g_op_board_layer = 4;
    EXPECT_EQ(job.render_board_layer(), -1);
}

TEST_F(RenderJob, ViaLayersJoinTheBoardLayerAsPaintOrHoles) {
    pad(0, 1, 1, 1, 0, 0); // the square on board layer 1
    // A via layer without a span counts for the board layers next to its own (2).
    pad(0, 3, 1, 2, 500, 0); // disc on the square's right edge
    layer_desc(3).type = k_lt_via;
    layer_desc(3).bnum = 2;
    const double disc = 3.14159265 * 30 * 30;
    const int64_t square = board_pixels(1, 0);
    EXPECT_EQ(square, 100 * 100);
    EXPECT_NEAR(double(board_pixels(1, 1)), square + disc / 2, disc * 0.05);
    EXPECT_NEAR(double(board_pixels(1, 2)), square - disc / 2, disc * 0.05);
}

TEST_F(RenderJob, AScratchFirstLayerIsReported) {
    struct Case {
        unsigned state;
        const char* text;
    };
    const Case cases[] = {
        {LAYER_VISIBLE | LAYER_SCRATCH,
         "Layer 1 is the first layer in board layer 1 and is scratch"},
        {LAYER_VISIBLE | LAYER_SCRATCH | LAYER_NEGATIVE,
         "Layer 1 is the first layer in board layer 1 and is both\nscratch and negative."},
    };
    pad(0, 1, 1, 1, 0, 0);
    for (const Case& c : cases) {
        sink.boxes.clear();
        layer_desc(1).state = static_cast<uint8_t>(c.state);
        RENDER_JOB job(false, &k_area, pixel_mils(), false, nullptr, nullptr, 0, true);
        EXPECT_FALSE(render_job_layers(job, 1, 0));
        ASSERT_EQ(box_texts().size(), 1u);
        EXPECT_NE(box_texts()[0].find(c.text), std::string::npos) << box_texts()[0];
        EXPECT_EQ(layer_desc(1).state, c.state) << "layer states are restored";
    }
}

TEST_F(RenderJob, BoardLayersStayApartOffScreen) {
    pad(0, 1, 1, 1, -1500, -1500); // a corner square on board layer 1
    pad(0, 2, 1, 1, 0, 0);         // a negative layer on board layer 2: all but its square
    layer_desc(2).state = LAYER_VISIBLE | LAYER_NEGATIVE;
    pad(1, 3, 1, 2, 1500, 1500); // a selected disc
    const int64_t all = 400 * 400;
    for (uint32_t mode : {1u, 3u}) {
        SCOPED_TRACE(mode);
        RENDER_JOB job(false, &k_area, pixel_mils(), false, nullptr, nullptr, 0, true);
        ASSERT_TRUE(job.render_layers(mode));
        // The later negative board layer must not invert the corner square of the first.
        const int64_t expected = all - 100 * 100;
        EXPECT_NEAR(double(job.raster().count_pixels()), double(expected), all * 0.001);
    }
    RENDER_JOB job(false, &k_area, pixel_mils(), false, nullptr, nullptr, 0, true);
    ASSERT_TRUE(job.render_layers(2));
    EXPECT_NEAR(double(job.raster().count_pixels()), 3.14159265 * 30 * 30, 30);
}

class CountingVisitor : public INSPECT_DATABASE {
public:
    bool test(const REGION& group) override { return group.kind != KIND_TRACE; }
    void visit(REGION& group, ITEM_LINK&) override { ++visits[group.kind]; }
    int visits[8] = {};
};

TEST_F(RenderJob, InspectionEntersBlocksOnlyWhenAskedAndOnce) {
    pad(0, 1, 1, 1, 0, 0);
    trace(0, 1, 1, 1, END_PTS({0, 0}, {100, 0})); // refused by the test
    SR_BLOCK* block = sr_block(layer(0, 1).head, 3, 2, 1000, 1000);
    pad_in(block, 2, 0, 0);
    pad_in(block, 2, 50, 0);
    pad(1, 2, 1, 1, 0, 0); // selected
    const LAYER_CHOOSER_BASE layers = LAYER_CHOOSER_BASE::range_of(1, 2);
    struct Case {
        bool descend, selected_only;
        int pads;
    };
    for (const Case& c : {Case{false, false, 2}, Case{true, false, 4}, Case{true, true, 1}}) {
        CountingVisitor v;
        v.descend = c.descend;
        v.selected_only = c.selected_only;
        v.run(layers);
        EXPECT_EQ(v.visits[KIND_PAD], c.pads) << c.descend << c.selected_only;
        EXPECT_EQ(v.visits[KIND_TRACE], 0);
    }
}

TEST_F(RenderJob, FlashesAreCollectedPerPlacedPad) {
    pad(0, 1, 1, 2, 100, 200); // a round pad
    SR_BLOCK* block = sr_block(layer(0, 1).head, 2, 3, 1000, 2000);
    pad_in(block, 1, 0, 0); // a rectangle, repeated six times
    pad(0, 1, 2, 1, 0, 0);  // a scratch part: not collected
    rectangle(3, 500, 0);   // no height: not collected
    pad(0, 1, 1, 3, 0, 0);
    pad(1, 1, 1, 2, -100, 0); // selected pads come after the unselected ones
    const std::vector<FLASH_RECORD> flashes = collect_flashes(1);
    ASSERT_EQ(flashes.size(), 8u);
    std::set<std::pair<int, int>> copies;
    for (const FLASH_RECORD& f : flashes)
        if (f.type == 3) {
            EXPECT_EQ(f.size_x, 1000);
            EXPECT_EQ(f.size_y, 1000);
            copies.insert({f.x, f.y});
        }
    EXPECT_EQ(copies.size(), 6u);
    EXPECT_TRUE(copies.count({1000, 4000}));
    EXPECT_EQ(flashes.back().x, -100);
    EXPECT_EQ(flashes.back().type, 0);
    EXPECT_TRUE(collect_flashes(0).empty());
}

TEST_F(RenderJob, CopiesOnTheSamePixelsAreDrawnOnce) {
    // 10^10 copies of a square one unit apart (a step-and-repeat block that once rendered copy by
    // copy for hours): at 1000 units a pixel they fall on about 100 x 100 pixel offsets.
    const lRECT area(-2000, -2000, 102000, 102000);
    pad(0, 1, 1, 1, 0, 0); // the sublayer, and a pad under the first copy
    SR_BLOCK* block = sr_block(layer(0, 1).head, 100000, 100000, 1, 1);
    pad_in(block, 1, 0, 0); // 1000 x 1000 units
    const double pixel = 1000.0 / g_db_units_per_mil;
    int64_t copies_pixels = 0;
    {
        RENDER_JOB job(false, &area, pixel, false, nullptr, nullptr, 0, true);
        ASSERT_TRUE(job.render_layers(1));
        copies_pixels = job.raster().count_pixels();
    }
    // The same area as one square over every copy.
    clear_database(true, false);
    rectangle(3, 100999, 100999);
    pad(0, 1, 1, 3, 49999, 49999);
    RENDER_JOB job(false, &area, pixel, false, nullptr, nullptr, 0, true);
    ASSERT_TRUE(job.render_layers(1));
    const int64_t square_pixels = job.raster().count_pixels();
    EXPECT_GT(square_pixels, 100 * 100);
    EXPECT_NEAR(double(copies_pixels), double(square_pixels), 2 * 102 + 1);
}

class RealBoardFlashes : public SlotAperturesEnv {
protected:
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        clear_database(true, false);
        init_gerber_options(g_import_options, true);
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_database(true, false);
        SlotAperturesEnv::TearDown();
    }
    UnitsScope units{1000, k_unit_mil};
};

TEST_F(RealBoardFlashes, EveryDescribedPadOfACopperLayerIsCollected) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.cmp";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1));
    const ELEMENT_COUNTS counts = layer_kind_counts_both(1, false);
    ASSERT_GT(counts.n[KIND_PAD], 100);
    const std::vector<FLASH_RECORD> flashes = collect_flashes(1);
    EXPECT_EQ(int(flashes.size()), counts.n[KIND_PAD]);
    const lRECT extent = layers_extent({1});
    for (const FLASH_RECORD& f : flashes) {
        ASSERT_TRUE(f.type == 0 || f.type == 3) << f.type;
        ASSERT_TRUE(extent.contains(lPOINT(f.x, f.y)));
        ASSERT_GT(f.size_x, 0);
    }
}

TEST(RexAppParams, FillsItsFieldsAndKeepsTheOthers) {
    REX_APP_PARAMS params;
    params.message = "old message";
    params.db_units_per_pixel = 2.5;
    params.raster_width = 77;
    params.tail = 9;
    int resolution = 0;
    init_rex_params(params, true, 1, 2, reinterpret_cast<uintptr_t>(&resolution));
    EXPECT_EQ(params.element_tables, ELEMENT_TABLES);
    EXPECT_EQ(params.layer_descriptors, LAYER_DESCRIPTORS);
    EXPECT_EQ(params.units, &METRIC_UNITS);
    EXPECT_EQ(params.flag, 1u);
    EXPECT_EQ(params.a, 1u);
    EXPECT_EQ(params.b, 2u);
    // Caller values may be addresses: they keep their full width.
    EXPECT_EQ(reinterpret_cast<int*>(params.c), &resolution);
    EXPECT_TRUE(params.message.IsEmpty());
    EXPECT_EQ(params.tail, 0u);
    EXPECT_EQ(params.db_units_per_pixel, 2.5);
    EXPECT_EQ(params.raster_width, 77);
}

} // namespace
