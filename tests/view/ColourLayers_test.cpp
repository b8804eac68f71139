// Layer masks combined on a colour frame the way the drawing pipeline combines them: each mask in
// its layer's colour, mixed with what is there by OR (or XOR), written to a bitmap file and read
// back.

#include "foundation/bmp_files.h"
#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RasterImages.h"
#include "view/RasterPrimitives.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Colours keep red in the low byte and green in the next one.
constexpr uint32_t k_red = 0x0000FF;
constexpr uint32_t k_green = 0x00FF00;

class ColourLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window is given as 63 and 47, one less each way than the 64 x 48 frame.
        set_window_size(63, 47);
        size_element_raster_to_window();
        g_element_raster.clear();
        frame_ = RgbFrame(64, 48, 0);
        g_draw_callbacks.dc = &frame_;
    }
    void TearDown() override {
        // The frame dies with the fixture while the global pointer lives on, so it is cleared; the
        // XOR flag is reset for the tests that follow.
        g_draw_callbacks.dc = nullptr;
        g_element_raster.release();
        g_xor_layer_colours = false;
    }
    // One layer: its mask drawn by `draw`, transferred in `colour` with the current operation.
    template <class F> void layer(uint32_t colour, F draw) {
        // Nothing here clears the mask between layers, yet the tests expect the second transfer to
        // carry only the second shape. A failed assertion leaves this helper, not the calling
        // test.
        draw();
        set_colour(colour);
        ASSERT_TRUE(g_element_raster.transfer(frame_, g_blit_rop, 0, 0));
    }
    RgbFrame frame_;
};

} // namespace

TEST_F(ColourLayersTest, OverlappingLayersMixByOr) {
    layer(k_red, [] {
        set_disc(pixel_radii(10, 10));
        draw_disc(20, 24, k_disc_full);
    });
    // The box takes its columns first, 20 to 50, then its rows, 20 to 28. The disc has radius 10
    // around column 20, so column 12 is in the disc alone, 25 in both and 45 in the box alone.
    layer(k_green, [] { fill_box(20, 50, 20, 28); });
    EXPECT_EQ(frame_.pixel(12, 24), k_red);
    EXPECT_EQ(frame_.pixel(25, 24), k_red | k_green) << "overlap is yellow";
    EXPECT_EQ(frame_.pixel(45, 24), k_green);
    EXPECT_EQ(frame_.pixel(60, 5), 0u);

    // The process id keeps test runs going on at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("quillon_layers_" + std::to_string(::getpid()) + ".bmp");
    ASSERT_TRUE(save_frame_as_bmp(path.c_str(), frame_, 0));
    DibImage back;
    ASSERT_TRUE(load_bmp_file(path.c_str(), back, nullptr));
    std::filesystem::remove(path);
    EXPECT_EQ(dib_colour_at(back, 12, 24), k_red);
    EXPECT_EQ(dib_colour_at(back, 25, 24), k_red | k_green);
    EXPECT_EQ(dib_colour_at(back, 45, 24), k_green);
}

TEST_F(ColourLayersTest, XorModeCancelsEqualColours) {
    g_xor_layer_colours = true;
    // SetUp sized the raster with the flag still off, so the sizing is repeated now that it is on.
    size_element_raster_to_window();
    g_element_raster.clear();
    layer(k_red, [] { fill_box(10, 30, 10, 30); });
    layer(k_red, [] { fill_box(20, 40, 20, 40); });
    EXPECT_EQ(frame_.pixel(15, 15), k_red);
    // Pixel 25,25 lies in both boxes: red XOR red is 0, where OR would have left it red.
    EXPECT_EQ(frame_.pixel(25, 25), 0u) << "the same colour twice cancels";
    EXPECT_EQ(frame_.pixel(35, 35), k_red);
}

TEST_F(ColourLayersTest, MonoOutputIsWhiteOnBlackOrInverted) {
    set_disc(pixel_radii(8, 8));
    draw_disc(30, 20, k_disc_full);
    DibImage white_on_black;
    mono_to_bmp_image(g_element_raster, white_on_black);
    g_element_raster.invert();
    DibImage black_on_white;
    mono_to_bmp_image(g_element_raster, black_on_white);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(dib_colour_at(white_on_black, x, y) ^ 0xFFFFFF,
                      dib_colour_at(black_on_white, x, y));
    // The loop would also pass with the two images swapped; this pixel, the disc's centre, settles
    // which one is white on black.
    EXPECT_EQ(dib_colour_at(white_on_black, 30, 20), 0xFFFFFFu);
}
