/*
 * Exercises a one-bit-per-pixel raster through its public calls: sizing, bulk bit operations,
 * merging one raster into another and painting its bits onto a colour frame. Rasters get their
 * geometry from set_size before pixels are written, and are cleared before a test relies on their
 * contents. Raw row bytes are checked too, where the leftmost pixel is the top bit of byte 0. The
 * parameterised tests compare a transfer with a bit-by-bit reference, and the tracked band of set
 * rows with a full scan of the bytes.
 */
#include "view/MonoBitmap.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "view/DrawStyles.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

void init(MonoBitmap& b, int32_t w, int32_t h) {
    b.set_size(w, h);
    b.clear();
}

} // namespace

TEST(MonoBitmap, GeometryHasPaddedWidthAndSpareWord) {
    MonoBitmap b;
    b.set_size(100, 10);
    // The width is rounded up to 32 pixels, and each row then gets one extra 32-bit word: 100
    // pixels pad to 128, or 16 bytes, plus 4 gives a stride of 20, and 10 rows take 200 bytes. A
    // width already on the boundary still gets the word: 64 pixels are 8 + 4 = 12.
    EXPECT_EQ(b.padded_width(), 128);
    EXPECT_EQ(b.stride(), 20u);
    EXPECT_EQ(b.size(), 200u);
    b.set_size(64, 3);
    EXPECT_EQ(b.padded_width(), 64);
    EXPECT_EQ(b.stride(), 12u);
}

TEST(MonoBitmap, SizeBeyond4GThrows) {
    MonoBitmap b;
    try {
        // The stride would be 250,000,004 bytes and 100 rows need about 25 billion, far past what
        // a 32-bit size can hold, so the product has to be checked before it can wrap to a small
        // allocation.
        b.set_size(2000000000, 100);
        FAIL() << "no exception";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_STREQ(e.message(), "Cannot allocate more than 4G bytes");
    }
}

TEST(MonoBitmap, OverLargeRasterShrinksKeepingItsAspect) {
    // Regression: the raster used to become a square of fixed side whatever its shape, and the
    // new size was not checked against the limit.
    MonoBitmap b;
    // At full size this is 5004 bytes by 20000 rows, about 100 million bytes against a limit of 40
    // << 20 = 41,943,040. The returned factor shrinks both sides, and the width is truncated, not
    // rounded, from 40000 * f.
    const double f = b.set_size_limited(40000, 20000, 40);
    EXPECT_LT(f, 1.0);
    EXPECT_LE(b.size(), 40u << 20);
    EXPECT_NEAR(double(b.width()) / b.height(), 2.0, 0.01);
    EXPECT_EQ(b.width(), int32_t(40000 * f));
    EXPECT_EQ(g_clip_size.w, b.width() - 1);
    EXPECT_EQ(g_clip_size.h, b.height() - 1);

    MonoBitmap fits;
    EXPECT_EQ(fits.set_size_limited(1000, 500, 40), 1.0);
    EXPECT_EQ(fits.width(), 1000);
    EXPECT_EQ(g_clip_size.h, 499);
}

TEST(MonoBitmap, UsedRowsAndPixelCount) {
    MonoBitmap b;
    init(b, 10, 8);
    EXPECT_EQ(b.used_rows(), 0);
    EXPECT_FALSE(b.any_set());
    b.set_pixel(4, 3, true);
    EXPECT_EQ(b.used_rows(), 4);
    EXPECT_TRUE(b.any_set());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            b.set_pixel(x, y, true);
    EXPECT_EQ(b.count_pixels(), 80);
    // Inverting touches only the first width pixels of each row.
    b.invert();
    EXPECT_EQ(b.count_pixels(), 0);
    EXPECT_EQ(b.used_rows(), 0);
    b.invert();
    // Ten pixels fill byte 0 and the top two bits of byte 1, which is 0xC0; the six padding bits
    // there and all of byte 2 stay clear.
    EXPECT_EQ(b.row(0)[1], 0xC0);
    EXPECT_EQ(b.row(0)[2], 0x00);
}

TEST(MonoBitmap, TransferOfEmptyRasterDoesNothing) {
    MonoBitmap b;
    init(b, 10, 8);
    RgbFrame f(10, 8, 0x123456);
    EXPECT_TRUE(b.transfer(f, SRCPAINT, 0, 0));
    EXPECT_EQ(f.pixel(0, 0), 0x123456u);
}

TEST(MonoBitmap, AbsorbFollowsPolarity) {
    MonoBitmap target;
    init(target, 16, 4);
    MonoBitmap src;
    init(src, 16, 4);
    src.set_pixel(1, 1, true);
    src.dirty = true;
    src.scratch = true;
    // absorb empties the source as it merges, so the steps below set the source's pixels and flags
    // again. With both arguments false, the source's scratch flag picks the operation: set means
    // its pixels are erased from the target, clear means they are added.
    target.absorb(src, false, false);
    EXPECT_FALSE(target.any_set()) << "scratch into an empty target changes nothing";
    EXPECT_FALSE(target.dirty);
    EXPECT_FALSE(src.any_set());
    EXPECT_FALSE(src.dirty);

    src.set_pixel(1, 1, true);
    src.set_pixel(2, 1, true);
    src.dirty = true;
    // The scratch flag raised before the first call is not lowered here, yet this merge paints:
    // absorb resets the source's flag along with its pixels and dirty.
    target.absorb(src, false, false);
    EXPECT_TRUE(target.dirty);
    EXPECT_TRUE(target.get_pixel(1, 1));

    src.set_pixel(1, 1, true);
    src.dirty = true;
    src.scratch = true;
    target.absorb(src, false, false);
    EXPECT_FALSE(target.get_pixel(1, 1)) << "scratch clears the overlap";
    EXPECT_TRUE(target.get_pixel(2, 1));

    // Scratch pass: only scratch sources are taken, and they paint.
    src.set_pixel(5, 2, true);
    src.dirty = true;
    src.scratch = false;
    target.absorb(src, false, true);
    EXPECT_FALSE(target.get_pixel(5, 2));
    src.set_pixel(5, 2, true);
    src.dirty = true;
    src.scratch = true;
    target.absorb(src, false, true);
    EXPECT_TRUE(target.get_pixel(5, 2));
    EXPECT_TRUE(target.scratch);
}

TEST(MonoBitmap, HandOverSwapsBuffers) {
    MonoBitmap a;
    init(a, 20, 5);
    MonoBitmap t;
    a.set_pixel(3, 4, true);
    a.dirty = true;
    a.hand_over(t);
    EXPECT_TRUE(t.dirty);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(t.width(), 20);
    EXPECT_TRUE(t.get_pixel(3, 4));
    ASSERT_NE(a.bits(), nullptr);
    EXPECT_FALSE(a.any_set());
}

TEST(MonoBitmap, BulkOperations) {
    MonoBitmap a;
    init(a, 40, 3);
    MonoBitmap b;
    init(b, 40, 3);
    a.set_pixel(0, 0, true);
    a.set_pixel(39, 2, true);
    b.set_pixel(39, 2, true);
    a.or_into(b);
    EXPECT_TRUE(b.get_pixel(0, 0));
    b.xor_from(a);
    EXPECT_FALSE(b.any_set());
    b.set_pixel(7, 1, true);
    b.set_pixel(0, 0, true);
    a.and_not_into(b);
    EXPECT_FALSE(b.get_pixel(0, 0));
    EXPECT_TRUE(b.get_pixel(7, 1));

    MonoBitmap m;
    init(m, 40, 1);
    m.set_pixel(0, 0, true);
    m.set_pixel(10, 0, true);
    // Mirroring runs over the padded width, not the visible one: 40 pads to 64, so column x goes
    // to 63 - x, and 0 and 10 land on 63 and 53, both past the visible columns 0 to 39.
    m.mirror_rows();
    EXPECT_TRUE(m.get_pixel(63, 0));
    EXPECT_TRUE(m.get_pixel(53, 0));
    EXPECT_EQ(m.count_pixels(), 0) << "padded columns beyond the width are not counted";

    MonoBitmap s;
    init(s, 8, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            s.set_pixel(x, y, true);
    const uint16_t pattern[8] = {0x49, 0x25, 0x92, 0x4A, 0x29, 0x94, 0x52, 0xA4};
    s.stipple(pattern);
    EXPECT_EQ(s.row(0)[0], 0x49);
    EXPECT_EQ(s.row(2)[0], 0x92);
}

TEST(MonoBitmap, RestrideAndCopyRowsChecksTheBuffer) {
    MonoBitmap b;
    init(b, 20, 3);
    b.set_pixel(19, 2, true);
    std::vector<uint8_t> out(3 * 3);
    EXPECT_EQ(b.copy_rows_out(out.data(), out.size(), 3), out.data() + 9);
    EXPECT_EQ(out[8], 0x10);
    // Regression: the caller's buffer size is checked before anything is written.
    std::vector<uint8_t> small(8);
    EXPECT_THROW(b.copy_rows_out(small.data(), small.size(), 3), KRV_EXCEPTION);
    EXPECT_THROW(b.copy_rows_out(out.data(), out.size(), 100), KRV_EXCEPTION);

    // restride can drop the spare word: 32 bits give exactly 4 bytes a row against 8 before, and
    // the rows are moved so that their contents keep their place within each row.
    b.restride(32);
    EXPECT_EQ(b.stride(), 4u);
    EXPECT_EQ(b.size(), 12u);
    EXPECT_EQ(b.row(2)[2], 0x10);
}

TEST(MonoBitmap, AssignFromBitsDropsPaddingBits) {
    const uint8_t src[2 * 2] = {0xFF, 0xFF, 0x80, 0x7F};
    MonoBitmap b;
    b.assign_from_bits(src, 10, 2, 2);
    EXPECT_EQ(b.row(0)[0], 0xFF);
    EXPECT_EQ(b.row(0)[1], 0xC0);
    EXPECT_EQ(b.row(1)[1], 0x40);
    EXPECT_EQ(b.count_pixels(), 12);
}

TEST(MonoBitmap, ClearFrame) {
    MonoBitmap b;
    init(b, 16, 5);
    // invert_all also sets the padding and the spare word, unlike invert, which makes the frame
    // visible at the end of the stride: rows 0 and 3 are cleared whole, row 1 between them loses
    // its first and last bit, and row 4 lies outside the frame.
    b.invert_all();
    b.clear_frame(3);
    EXPECT_EQ(b.row(0)[0], 0);
    EXPECT_EQ(b.row(3)[1], 0);
    EXPECT_EQ(b.row(1)[0], 0x7F);
    EXPECT_EQ(b.row(1)[b.stride() - 1], 0xFE);
    EXPECT_EQ(b.row(4)[0], 0xFF);
}

TEST(MonoBitmap, RedrawSuspensionStaysBalanced) {
    const int start = g_ui_lock;
    {
        MonoBitmap b;
        // Holding is counted once per raster, however often it is asked for, and releasing without
        // a hold leaves the counter alone, so g_ui_lock does not drift when calls are not paired.
        b.hold_redraw_suspension();
        b.hold_redraw_suspension();
        EXPECT_EQ(g_ui_lock, start + 1);
        b.release();
        EXPECT_EQ(g_ui_lock, start);
        b.release();
        EXPECT_EQ(g_ui_lock, start);
        b.hold_redraw_suspension();
    }
    EXPECT_EQ(g_ui_lock, start) << "destruction gives the suspension back";
}

TEST(RgbFrame, MaskTransferFollowsTheColourRules) {
    MonoBitmap m;
    init(m, 4, 1);
    m.set_pixel(0, 0, true);
    m.set_pixel(1, 0, true);
    RgbFrame f(4, 1, 0x000000);
    f.set_pixel(1, 0, 0x0000FF);
    f.set_pixel(2, 0, 0x00FF00);
    f.set_background_colour(0xFF0000);
    f.set_text_colour(0);
    // Set bits take the frame's background colour and clear bits its text colour, so painting with
    // OR needs black text to leave the rest of the frame untouched.
    ASSERT_TRUE(m.transfer(f, SRCPAINT, 0, 0));
    EXPECT_EQ(f.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(f.pixel(1, 0), 0xFF00FFu) << "OR mixes colours";
    EXPECT_EQ(f.pixel(2, 0), 0x00FF00u) << "clear bits are black text: no change";
    EXPECT_FALSE(m.any_set()) << "the raster is cleared by the transfer";

    m.set_pixel(0, 0, true);
    m.set_pixel(1, 0, true);
    ASSERT_TRUE(m.transfer(f, SRCINVERT, 0, 0));
    EXPECT_EQ(f.pixel(0, 0), 0u) << "XOR of the same colour cancels";
    EXPECT_EQ(f.pixel(1, 0), 0x0000FFu);
    // A transfer beyond the frame is clipped.
    m.set_pixel(3, 0, true);
    EXPECT_TRUE(m.transfer(f, SRCPAINT, 2, 0));
    EXPECT_EQ(f.pixel(3, 0), 0u);
}

// A mask transfer gives, pixel for pixel, what the colour rule gives bit by bit, whatever the
// mask's bytes (clear, set, mixed), its place (left of the frame, not on a byte boundary, past
// the right edge) and the text colour (black and white let whole clear bytes be passed over).
struct MaskTransferCase {
    const char* label;
    uint32_t rop;
    uint32_t text;
    int32_t x;
    int32_t y;
};

// Black text under OR or XOR and white text under AND leave the frame unchanged where mask bits
// are clear; the grey, red and black-under-AND cases make clear bits count. At x = -13 the first
// visible mask column is 13, the sixth bit of byte 1, and at x = 21 only 24 of the 40 columns fit
// in 45.
const MaskTransferCase k_mask_transfers[] = {
    {"or_black_text", SRCPAINT, 0, 0, 0},
    {"or_grey_text", SRCPAINT, 0x404040, 3, 1},
    {"xor_black_text_left_of_the_frame", SRCINVERT, 0, -13, 0},
    {"xor_red_text", SRCINVERT, 0x0000FF, 5, -1},
    {"and_white_text", SRCAND, 0xFFFFFFFF, -3, 2},
    {"and_black_text", SRCAND, 0, 9, 0},
    {"copy_past_the_right_edge", SRCCOPY, 0x00FF00, 21, 0},
};

class MaskTransfer : public ::testing::TestWithParam<MaskTransferCase> {};

TEST_P(MaskTransfer, GivesTheColourRuleOfEveryBit) {
    const MaskTransferCase& c = GetParam();
    constexpr int32_t k_w = 45, k_h = 5, k_mask_w = 40, k_stride = 6;
    // Whole clear and set bytes, mixed ones and a run of them, row by row shifted.
    const uint8_t pattern[] = {0x00, 0xFF, 0x81, 0x00, 0x7E, 0xFF, 0x00, 0x01, 0x80, 0xFF};
    std::vector<uint8_t> bits(size_t(k_stride) * k_h);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = pattern[(i * 3 + i / k_stride) % std::size(pattern)];
    RgbFrame frame(k_w, k_h);
    for (int32_t y = 0; y < k_h; ++y)
        for (int32_t x = 0; x < k_w; ++x)
            frame.set_pixel(x, y, 0x00010203u * uint32_t(x + 7 * y) ^ 0x00A05000u);
    frame.set_background_colour(0x00C08040);
    frame.set_text_colour(c.text);
    RgbFrame expected = frame;
    for (int32_t my = 0; my < k_h; ++my)
        for (int32_t mx = 0; mx < k_mask_w; ++mx) {
            const int32_t fx = c.x + mx, fy = c.y + my;
            if (fx < 0 || fy < 0 || fx >= k_w || fy >= k_h)
                continue;
            const bool set = (bits[size_t(my * k_stride + (mx >> 3))] >> (7 - (mx & 7))) & 1;
            const uint32_t s = set ? 0x00C08040u : c.text;
            const uint32_t d = expected.pixel(fx, fy);
            expected.set_pixel(fx, fy,
                               c.rop == SRCPAINT    ? d | s
                               : c.rop == SRCINVERT ? d ^ s
                               : c.rop == SRCAND    ? d & s
                                                    : s);
        }
    ASSERT_TRUE(frame.blit_mono(bits.data(), k_stride, k_mask_w, k_h, c.x, c.y, c.rop));
    for (int32_t y = 0; y < k_h; ++y)
        for (int32_t x = 0; x < k_w; ++x)
            ASSERT_EQ(frame.pixel(x, y), expected.pixel(x, y)) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Rops, MaskTransfer, ::testing::ValuesIn(k_mask_transfers),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MonoBitmap, ResizingNeverRunsPastTheBuffer) {
    // Regression: a raster sized up after its buffer was made kept the small buffer, and the
    // next clear wrote past it.
    MonoBitmap b;
    init(b, 10, 10);
    // 10 x 10 takes 8 * 10 = 80 bytes and 500 x 400 takes 68 * 400 = 27,200, so set_size must
    // bring a larger buffer for the clear to stay inside it.
    b.set_size(500, 400);
    b.clear();
    ASSERT_NE(b.bits(), nullptr);
    b.set_pixel(499, 399, true);
    EXPECT_EQ(b.used_rows(), 400);
    // Swapping buffers of different sizes keeps each buffer with its geometry.
    MonoBitmap small;
    init(small, 8, 2);
    small.set_pixel(7, 1, true);
    b.swap_buffers(small);
    EXPECT_EQ(b.width(), 8);
    EXPECT_TRUE(b.get_pixel(7, 1));
    EXPECT_EQ(small.width(), 500);
    EXPECT_TRUE(small.get_pixel(499, 399));
}

// The band of set rows: whichever way bits reach a raster, clearing, combining and the used-row
// scan over the band must leave it exactly as a whole-raster operation would.
namespace {

struct BandCase {
    const char* name;
    // Writes into a cleared 100 x 40 raster.
    void (*write)(MonoBitmap& b);
};

void write_spans(MonoBitmap& b) {
    raster_span(b, 7, 3, 60, true);
    raster_span(b, 30, 0, 99, true);
}
void write_pixels(MonoBitmap& b) {
    b.set_pixel(5, 2, true);
    b.set_pixel(99, 39, true);
}
void write_through_row(MonoBitmap& b) {
    b.row(12)[3] = 0x5A; // a writer the raster cannot follow
}
void write_through_bits(MonoBitmap& b) {
    b.bits()[b.stride() * 25 + 1] = 0x81;
}
// Old row 30 starts at byte 600 with the 20-byte stride; width 200 gives 32 bytes a row, which
// puts it at byte 24 of row 18. A band still remembered as row 30 would lie outside the 20 rows.
void write_then_resize(MonoBitmap& b) {
    raster_span(b, 30, 0, 99, true);
    // The same buffer, read with another stride: the old row 30 lies on rows 18 and 19 now.
    b.set_size(200, 20);
}

const BandCase k_band_cases[] = {
    {"Spans", write_spans},
    {"Pixels", write_pixels},
    {"WritableRow", write_through_row},
    {"WritableBits", write_through_bits},
    {"ResizedBuffer", write_then_resize},
};

// Covers padding and spare words too, 800 bytes for 100 x 40, where count_pixels would pass over a
// stray bit beyond the width.
bool all_zero(const MonoBitmap& b) {
    for (uint32_t i = 0; i < b.size(); ++i)
        if (b.bits()[i])
            return false;
    return true;
}

// The reference: every row scanned.
int32_t scanned_used_rows(const MonoBitmap& b) {
    for (int32_t r = b.rows(); r-- > 0;)
        for (uint32_t i = 0; i < b.stride(); ++i)
            if (b.row(r)[i])
                return r + 1;
    return 0;
}

class MonoBitmapBand : public ::testing::TestWithParam<BandCase> {};

} // namespace

TEST_P(MonoBitmapBand, ClearLeavesNothing) {
    MonoBitmap b;
    init(b, 100, 40);
    GetParam().write(b);
    const MonoBitmap& view = b;
    EXPECT_EQ(b.used_rows(), scanned_used_rows(view));
    b.clear();
    EXPECT_TRUE(all_zero(view));
    EXPECT_EQ(b.used_rows(), 0);
}

TEST_P(MonoBitmapBand, AbsorbAndHandOverLeaveTheSourceEmpty) {
    MonoBitmap source, target;
    init(source, 100, 40);
    init(target, 100, 40);
    GetParam().write(source);
    if (source.size() != target.size())
        return; // the resized case has no partner of its geometry
    const MonoBitmap& src = source;
    std::vector<uint8_t> expected(src.bits(), src.bits() + src.size());
    raster_span(target, 20, 0, 99, true);
    // The span over columns 0 to 99 fills bytes 0 to 11 and the top four bits of byte 12, columns
    // 96 to 99.
    for (size_t r = 0; r < 100 / 8 + 1; ++r)
        expected[20 * src.stride() + r] |= uint8_t(r < 12 ? 0xFF : 0xF0);
    source.dirty = true;
    target.dirty = true;
    target.absorb(source, false, false); // paint: OR
    EXPECT_TRUE(all_zero(src));
    const MonoBitmap& tgt = target;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tgt.bits()));
    EXPECT_EQ(target.used_rows(), scanned_used_rows(tgt));

    // The target's buffer handed back to the source comes cleared.
    target.hand_over(source);
    EXPECT_TRUE(all_zero(tgt));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), src.bits()));
    source.dirty = true;
    source.scratch = true;
    target.dirty = false;
    raster_span(target, 20, 0, 99, true);
    target.dirty = true;
    // The source still holds row 20 from the merge, so erasing with it removes the whole span just
    // drawn in target.
    target.absorb(source, false, false); // scratch: AND NOT
    EXPECT_TRUE(all_zero(tgt));
    EXPECT_TRUE(all_zero(src));
}

INSTANTIATE_TEST_SUITE_P(Writers, MonoBitmapBand, ::testing::ValuesIn(k_band_cases),
                         [](const auto& info) { return std::string(info.param.name); });
