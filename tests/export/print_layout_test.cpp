// The page set-up of printing without a printer: pages by content, the area, fit and factor
// scales, the title and layer-info lines, the options kept in the settings.
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "export/print_layout.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PrintLayout : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        reset_all_layer_descs();
        APERTURE& a = g_dcode_table.entries[1].aperture;
        a.reset(k_shape_circle);
        a.x = 100;
    }
    void TearDown() override {
        g_dcode_table.entries[1].aperture.reset(k_shape_undefined);
        clear_database(true, false);
        reset_all_layer_descs();
        DatabaseTestEnv::TearDown();
    }
    UnitsScope units{1000, k_unit_mil};
};

PRINT_DEVICE letter_300() {
    PRINT_DEVICE d;
    d.dpi_x = d.dpi_y = 300;
    d.page_w = 2400; // 8 inch
    d.page_h = 3150; // 10.5 inch
    d.line_height = 40;
    d.average_char_width = 20;
    return d;
}

// All board layers: layers on board layers 1, 2 and 4 give three pages, each titled by its first
// layer's name.
TEST_F(PrintLayout, AllBoardLayersGiveOnePageEach) {
    const int boards[] = {1, 2, 2, 4};
    for (int layer = 1; layer <= 4; ++layer) {
        pad(0, layer, 1, 1, layer * 1000, 0);
        LAYER_DESCRIPTORS[layer].bnum = uint8_t(boards[layer - 1]);
        LAYER_DESCRIPTORS[layer].name.Format("/jobs/layer%d.gbr", layer);
    }
    ELEMENT_TABLES[0].raise_highest(4);
    PRINT_OPTIONS o;
    o.content = k_print_all_board_layers;
    const std::vector<PRINT_PAGE> pages = print_pages(o, 1);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].layers, (std::vector<int>{2, 3}));
    EXPECT_EQ(pages[2].board_layer, 4);
    const CString title = print_title_line(o, pages[1], "/jobs/board.bin", 1.5, 0);
    EXPECT_EQ(std::string(title.GetString()).substr(0, 29), "/jobs/layer2.gbr Scale=1.50  ");
    EXPECT_EQ(title.GetLength(), 16 + 13 + 24);

    o.content = k_print_current_board_layer;
    const std::vector<PRINT_PAGE> current = print_pages(o, 3);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].layers, (std::vector<int>{2, 3}));
    EXPECT_EQ(std::string(print_title_line(o, current[0], "/jobs/board.bin", 2, 0).GetString())
                  .substr(0, 38),
              "board.bin (Board layer 2) Scale=2.00  ");
    o.set(k_print_full_path, true);
    o.content = k_print_visible_layers;
    EXPECT_EQ(std::string(print_title_line(o, current[0], "/jobs/board.bin", 2, 0).GetString())
                  .substr(0, 45),
              "/jobs/board.bin (Visible layers) Scale=2.00  ");

    // Hidden layers do not print: no board layer, no page.
    for (int layer = 1; layer <= 4; ++layer)
        LAYER_DESCRIPTORS[layer].state &= uint8_t(~LAYER_VISIBLE);
    o.content = k_print_all_board_layers;
    EXPECT_TRUE(print_pages(o, 1).empty());
}

TEST_F(PrintLayout, FitAndFactorScales) {
    PRINT_OPTIONS o;
    const PRINT_DEVICE d = letter_300();
    // By factor 1.0: one inch (1000 units of a mil database) is 300 printer pixels.
    o.set(k_print_fit, false);
    o.scale_factor = 1.0;
    PRINT_GEOMETRY g = set_up_print_geometry(o, lRECT(0, 0, 2000, 1000), d, 1000);
    EXPECT_DOUBLE_EQ(g.scale_x, 0.3);
    EXPECT_DOUBLE_EQ(g.shown_scale, 1.0);
    double l, t, r, b;
    g.page_rect(l, t, r, b);
    EXPECT_DOUBLE_EQ(r - l, 600);
    EXPECT_DOUBLE_EQ(l, (2400 - 600) / 2.0);
    // A factor that makes the area larger than the page cuts it around its centre.
    o.scale_factor = 10;
    g = set_up_print_geometry(o, lRECT(0, 0, 2000, 1000), d, 1000);
    EXPECT_EQ(g.area.xmin, 600); // 2400 pixels are 800 units
    EXPECT_EQ(g.area.xmax, 1400);
    // Fit: the wider side fills the page less its margins (0.32 inch = 96 pixels each).
    o.set(k_print_fit, true);
    g = set_up_print_geometry(o, lRECT(0, 0, 2000, 1000), d, 1000);
    EXPECT_EQ(g.margin_x, 96);
    EXPECT_DOUBLE_EQ(g.scale_x, (2400 - 192) / 2000.0);
    EXPECT_NEAR(g.shown_scale, 1000 * g.scale_x / 300, 1e-12);
    // An empty area fits at scale 1.
    g = set_up_print_geometry(o, lRECT(0, 0, 0, 0), d, 1000);
    EXPECT_DOUBLE_EQ(g.scale_x, 1.0);
    // Mirror X: the area's left edge prints on the right.
    o.mirror_x = true;
    g = set_up_print_geometry(o, lRECT(0, 0, 2000, 1000), d, 1000);
    EXPECT_GT(g.page_x(0), g.page_x(2000));
    // The header pushes the print down to at least its height.
    o.set(k_print_header, true);
    o.set(k_print_layer_line, true);
    o.set(k_print_fit, false);
    o.scale_factor = 1;
    g = set_up_print_geometry(o, lRECT(0, 0, 1000, 10000), d, 1000);
    EXPECT_EQ(g.header_height, 80);
    EXPECT_GE(g.origin_y, 80);
}

TEST_F(PrintLayout, ScreenInsideAFrameOutsideItIsRefused) {
    PRINT_OPTIONS o;
    o.content = k_print_screen;
    o.inside_frame_only = true;
    lRECT area;
    EXPECT_FALSE(print_area(o, {}, lRECT(0, 0, 100, 100), lRECT(200, 200, 300, 300), area));
    EXPECT_TRUE(print_area(o, {}, lRECT(0, 0, 100, 100), lRECT(50, 50, 300, 300), area));
    EXPECT_EQ(area.xmin, 50);
    EXPECT_EQ(area.xmax, 100);
    // The frame bit grows the data's extent to the frame.
    pad(0, 1, 1, 1, 1000, 1000);
    ELEMENT_TABLES[0].raise_highest(1);
    o.content = k_print_visible_layers;
    o.inside_frame_only = false;
    o.set(k_print_frame, true);
    PRINT_PAGE page;
    page.layers = {1};
    ASSERT_TRUE(print_area(o, {page}, lRECT(), lRECT(0, 0, 5000, 5000), area));
    EXPECT_EQ(area.xmax, 5000);
    EXPECT_EQ(area.xmin, 0);
}

// The layer line lists layers while they stay within half the line and shortens the job path.
TEST_F(PrintLayout, LayerLineIsCutAtHalfThePage) {
    PRINT_PAGE page;
    for (int layer = 1; layer <= 6; ++layer) {
        LAYER_DESCRIPTORS[layer].name = "layer_name_x";
        page.layers.push_back(layer);
    }
    // 100 characters a line: items of 22 characters, two fit within 50.
    const CString line = print_layer_line(page, "/some/long/folder/board.gbr", 2000, 20);
    const std::string s = line.GetString();
    EXPECT_NE(s.find(" L2: layer_name_x ("), std::string::npos) << s;
    EXPECT_EQ(s.find(" L3:"), std::string::npos) << s;
    EXPECT_NE(s.find("board.bin"), std::string::npos) << s;
    EXPECT_LE(line.GetLength(), 100);
    EXPECT_EQ(print_layer_line(page, "b.bin", 2000, 0).Find(" L1:"), -1);
}

TEST_F(PrintLayout, OptionsLiveInTheSettings) {
    PRINT_OPTIONS o;
    o.content = k_print_current_board_layer;
    o.flags = k_print_header | k_print_raster | 1;
    o.scale_factor = 2.5;
    o.mirror_x = true;
    o.inside_frame_only = true;
    o.header_offset = 42;
    o.to_settings();
    const PRINT_OPTIONS back = PRINT_OPTIONS::from_settings();
    EXPECT_EQ(back.content, o.content);
    EXPECT_EQ(back.flags, o.flags);
    EXPECT_DOUBLE_EQ(back.scale_factor, 2.5);
    EXPECT_TRUE(back.mirror_x);
    EXPECT_TRUE(back.inside_frame_only);
    EXPECT_EQ(back.header_offset, 42);
    EXPECT_TRUE(back.uses_raster(true));
    // White on black and screen colours always use the raster method.
    PRINT_OPTIONS v;
    EXPECT_FALSE(v.uses_raster(true));
    EXPECT_TRUE(v.uses_raster(false));
    v.flags = 2;
    EXPECT_TRUE(v.uses_raster(true));
    PRINT_OPTIONS bad;
    bad.scale_factor = 0;
    bad.header_offset = 999;
    bad.content = 9;
    bad.clamp();
    EXPECT_DOUBLE_EQ(bad.scale_factor, k_print_min_factor);
    EXPECT_EQ(bad.header_offset, 300);
    EXPECT_EQ(bad.content, 0);
}

} // namespace
