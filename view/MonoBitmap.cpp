/*
 * Implements a raster of one bit per pixel, the leftmost pixel in the highest bit of its byte,
 * with the set operations the layer accumulators are built from. Sizing only fixes the geometry;
 * the buffer comes from allocate or the first clear and may be null after a failed allocation, so
 * most whole-raster operations test it. A band of rows (band_lo_ to band_hi_) must cover every row
 * that may hold set bits, because clearing, combining and scanning look no further. used_rows_
 * caches the result of the scan, -1 meaning unknown, and is reset by operations that change
 * pixels. In a drawing, absorb moves one raster's content into the next according to the dirty and
 * scratch flags, invert_if_negative settles polarity, and transfer puts the result on the frame
 * and empties the raster.
 */
#include "view/MonoBitmap.h"

#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

// Entry i keeps the pixels of a byte from position i to its right end; entry 3 is 0x1F.
const uint8_t g_lead_masks[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
// Entry i keeps the first i + 1 pixels, so a partial last byte of k pixels uses entry k - 1: width
// 35 leaves 3 pixels and takes entry 2, 0xE0.
const uint8_t g_trail_masks[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// align must be a power of two, since align - 1 serves as the mask of the remainder: 33 with 32
// gives 32 + 32 = 64, while 64 stays 64.
uint32_t round_up_pow2(uint32_t v, uint32_t align) {
    if ((v & (align - 1)) == 0)
        return v;
    return (v & ~(align - 1)) + align;
}

MonoBitmap::~MonoBitmap() {
    drop_redraw_suspension();
}

// A nonzero mapped is both the sign that the memory came from mmap and the length munmap needs;
// zero means calloc memory.
void MonoBitmap::FreeBuffer::operator()(uint8_t* p) const {
    if (mapped)
        ::munmap(p, mapped);
    else
        std::free(p);
}

namespace {

// Rasters of at least this many bytes are mapped directly in huge pages where the system
// allows: a large raster then costs one page fault per 2 MB written instead of one per 4 KB.
constexpr size_t k_huge_raster_bytes = size_t(4) << 20;
// Also the rounding unit of the mapping, which has to be a power of two for the mask in allocate:
// a raster of 5 MB is mapped as 6 MB.
constexpr size_t k_huge_page_bytes = size_t(2) << 20;

} // namespace

// Changes the geometry without clearing or allocating, so a kept buffer still holds its old bytes.
// Negative sizes throw before any field is touched.
void MonoBitmap::set_size(int32_t w, int32_t h) {
    if (w < 0 || h < 0)
        throw_error("Bad raster size %d x %d", w, h);
    // Each row is padded to whole 32-bit words and gets one spare word more: width 33 pads to 64
    // pixels and takes (64 + 32) / 8 = 12 bytes. The products are formed in 64 bits so that the
    // limit test sees the true size before it is narrowed.
    const uint32_t padded = round_up_pow2(static_cast<uint32_t>(w), 32);
    const uint64_t stride = (uint64_t(padded) + 32) / 8;
    const uint64_t size = stride * static_cast<uint64_t>(h);
    if (size > 0xFFFFFFFFull)
        throw_error("Cannot allocate more than 4G bytes");
    // Has to be taken before the fields below are overwritten.
    const bool same_rows = stride_ == stride && rows_ == h;
    width_ = w;
    height_ = rows_ = h;
    padded_width_ = static_cast<int32_t>(padded);
    stride_ = static_cast<uint32_t>(stride);
    size_ = static_cast<uint32_t>(size);
    // A buffer too small for the new geometry goes, so that nothing runs past it; the next
    // clear or allocate makes a fitting one. A kept buffer's bytes now fall on other rows.
    if (bits_ && allocated_ < size_)
        release_buffer();
    else if (bits_ && !same_rows)
        mark_all_rows();
}

void MonoBitmap::release_buffer() {
    bits_.reset();
    allocated_ = 0;
    mark_no_rows();
}

// Returns the factor finally applied to both sides, 1.0 when the size fitted; megabytes of 0 means
// no limit. No buffer is made here.
double MonoBitmap::set_size_limited(int32_t w, int32_t h, uint32_t megabytes) {
    set_size(w, h);
    double factor = 1.0;
    const uint64_t limit = uint64_t(megabytes) << 20;
    // Bytes grow with the product of the sides, hence the square root: 8 MB against a limit of 2
    // MB starts at sqrt(0.25) = 0.5.
    if (megabytes != 0 && size_ > limit) {
        // Shrink both sides by the same factor, so the picture keeps its aspect; the stride's
        // padding makes the first estimate slightly optimistic, hence the re-check.
        factor = std::sqrt(double(limit) / double(size_));
        // Each round scales the original w and h again, so rounding does not add up, and the floor
        // of one pixel keeps a very narrow raster from vanishing.
        for (;;) {
            const int32_t nw = std::max<int32_t>(1, static_cast<int32_t>(w * factor));
            const int32_t nh = std::max<int32_t>(1, static_cast<int32_t>(h * factor));
            set_size(nw, nh);
            if (size_ <= limit || (nw == 1 && nh == 1))
                break;
            factor *= 0.99;
        }
    }
    set_window_size(width_ - 1, height_ - 1);
    return factor;
}

void MonoBitmap::set_size_and_window(int32_t w, int32_t h) {
    set_size(w, h);
    set_window_size(w - 1, h - 1);
    allocate();
}

// Discards the old content. The old buffer is released before the new one is requested, so the two
// never take up memory together. On failure bits_ stays null and allocated_ is 0.
void MonoBitmap::allocate() {
    size_ = static_cast<uint32_t>(uint64_t(rows_) * stride_);
    release_buffer();
    // Four spare bytes so that word-wise scans may read one word past the last row.
    // Zeroed by the allocator: a large buffer comes as fresh pages, which cost nothing until
    // a row is written.
    const size_t bytes = (size_t(size_) + 4) & ~size_t(3);
    if (bytes >= k_huge_raster_bytes) {
        // A fresh anonymous mapping is zero by definition (calloc's memory may come from a
        // heap whose pages are reused).
        const size_t mapped = (bytes + k_huge_page_bytes - 1) & ~(k_huge_page_bytes - 1);
        void* p =
            ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // The huge page advice is optional: its result is ignored, and the mapping works with
        // ordinary pages too.
        if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            ::madvise(p, mapped, MADV_HUGEPAGE);
#endif
            bits_ = std::unique_ptr<uint8_t[], FreeBuffer>(static_cast<uint8_t*>(p),
                                                           FreeBuffer{mapped});
        }
    } else {
        bits_ = std::unique_ptr<uint8_t[], FreeBuffer>(static_cast<uint8_t*>(std::calloc(bytes, 1)),
                                                       FreeBuffer{});
    }
    allocated_ = bits_ ? bytes : 0;
    mark_no_rows();
    used_rows_ = -1;
}

// Leaves a zeroed raster but does not touch the dirty, scratch or negative flags.
void MonoBitmap::clear() {
    if (!bits_)
        allocate();
    else
        clear_band();
    used_rows_ = -1;
}

// Relies on the band covering all set bits; a row written outside it would survive the clearing.
// The limits are clamped because the band may reach past the current rows. used_rows_ is left to
// the caller.
void MonoBitmap::clear_band() {
    const int32_t lo = std::max(band_lo_, 0);
    const int32_t hi = std::min(band_hi_, rows_ - 1);
    if (bits_ && lo <= hi) {
        const size_t from = size_t(lo) * stride_;
        const size_t to = std::min(size_t(hi + 1) * stride_, size_t(size_));
        if (from < to)
            std::memset(bits_.get() + from, 0, to - from);
    }
    mark_no_rows();
}

void MonoBitmap::release() {
    release_buffer();
    size_ = 0;
    dirty = false;
    scratch = false;
    used_rows_ = -1;
    drop_redraw_suspension();
}

// The flag lets one raster count once however often this is called, so that a single drop, at the
// latest in the destructor, balances it.
void MonoBitmap::hold_redraw_suspension() {
    if (holds_redraw_)
        return;
    holds_redraw_ = true;
    suspend_redraw(true);
}

void MonoBitmap::drop_redraw_suspension() {
    if (!holds_redraw_)
        return;
    holds_redraw_ = false;
    suspend_redraw(false);
}

// src must hold h rows of src_row_bytes each. Shorter source rows leave the rest of the row zero
// from allocate, longer ones are cut at the stride.
void MonoBitmap::assign_from_bits(const uint8_t* src, int32_t w, int32_t h,
                                  uint32_t src_row_bytes) {
    set_size(w, h);
    allocate();
    if (!bits_)
        return;
    mark_all_rows();
    const uint32_t n = std::min(src_row_bytes, stride_);
    const uint32_t whole = static_cast<uint32_t>(w) >> 3;
    for (int32_t r = 0; r < h; ++r) {
        uint8_t* d = raw_row(r);
        std::memcpy(d, src + size_t(r) * src_row_bytes, n);
        // Bits beyond the width stay clear, whatever the source's padding holds.
        if (whole < n) {
            // With width 10, whole is 1 and the mask is 0xC0: two pixels of byte 1 stay, and the
            // bytes copied after it are zeroed.
            d[whole] &= (w & 7) ? g_trail_masks[(w & 7) - 1] : 0;
            std::memset(d + whole + 1, 0, n - whole - 1);
        }
    }
}

// Packs the rows closer in place, for instance without the spare word: width 33 with align 8 goes
// from 12 to 5 bytes per row. Rows can only get narrower.
void MonoBitmap::restride(uint32_t align) {
    const uint32_t new_stride = round_up_pow2(static_cast<uint32_t>(width_), align) / 8;
    if (new_stride == stride_)
        return;
    if (new_stride > stride_)
        throw_error("Cannot widen raster rows to %u bytes", new_stride);
    if (bits_) {
        // Rows move towards the start in ascending order, so no row is overwritten before it has
        // been moved; row 0 is already in place. stride_ changes only afterwards because the
        // source rows are still found by the old one.
        for (int32_t r = 1; r < rows_; ++r)
            std::memmove(bits_.get() + size_t(r) * new_stride, raw_row(r), new_stride);
    }
    stride_ = new_stride;
    size_ = static_cast<uint32_t>(uint64_t(rows_) * stride_);
}

// Returns the position after the last byte written, so that several rasters can be written one
// after another. Without a buffer nothing is written and dst comes back unchanged.
uint8_t* MonoBitmap::copy_rows_out(uint8_t* dst, size_t dst_size, uint32_t row_bytes) const {
    if (row_bytes > stride_)
        throw_error("Raster rows have %u bytes, not %u", stride_, row_bytes);
    const uint64_t need = uint64_t(rows_) * row_bytes;
    if (need > dst_size)
        throw_error("Buffer of %zu bytes too small for %d rows of %u bytes", dst_size, rows_,
                    row_bytes);
    if (!bits_)
        return dst;
    for (int32_t r = 0; r < rows_; ++r) {
        std::memcpy(dst, row(r), row_bytes);
        dst += row_bytes;
    }
    return dst;
}

// Copies the measures only; the caller has to see to it that a buffer of that geometry follows.
void MonoBitmap::take_geometry(const MonoBitmap& other) {
    width_ = other.width_;
    height_ = other.height_;
    padded_width_ = other.padded_width_;
    rows_ = other.rows_;
    stride_ = other.stride_;
    size_ = other.size_;
}

// Exchanges the pixels while the dirty, scratch and negative flags stay where they are. A raster
// without a buffer takes the geometry of the one it receives; the other then keeps its own
// geometry and is left without a buffer.
void MonoBitmap::swap_buffers(MonoBitmap& other) {
    if (!bits_) {
        take_geometry(other);
    } else if (!other.bits_) {
        other.take_geometry(*this);
    } else if (size_ != other.size_ || stride_ != other.stride_) {
        // Buffers of different geometry keep their geometry with them.
        MonoBitmap temp;
        temp.take_geometry(*this);
        take_geometry(other);
        other.take_geometry(temp);
    }
    swap_buffer_state(other);
    used_rows_ = -1;
    other.used_rows_ = -1;
}

void MonoBitmap::swap_buffer_state(MonoBitmap& other) {
    std::swap(bits_, other.bits_);
    std::swap(allocated_, other.allocated_);
    std::swap(band_lo_, other.band_lo_);
    std::swap(band_hi_, other.band_hi_);
}

// Moves the content by exchanging buffers instead of copying bytes, replacing whatever the target
// held. This raster ends up empty and not dirty, ready for the next element or layer. If it was
// not dirty, only the target's flag changes.
void MonoBitmap::hand_over(MonoBitmap& target) {
    if (!dirty) {
        target.dirty = false;
        return;
    }
    if (!target.bits_ || target.size_ != size_) {
        // The target cannot give back a buffer of this geometry: this raster gets a new one.
        target.release_buffer();
        target.take_geometry(*this);
    }
    swap_buffer_state(target);
    // The target's old buffer is cleared over the rows it used; a new one comes zeroed.
    if (bits_)
        clear_band();
    else if (!lazy_buffer)
        allocate();
    target.used_rows_ = used_rows_;
    used_rows_ = -1;
    target.dirty = true;
    dirty = false;
}

// Returns the former state of the pixel. Nothing is checked here: the buffer must exist and the
// coordinates lie inside it. Column 10 is byte 1, mask 0x80 >> 2 = 0x20.
bool MonoBitmap::set_pixel(int32_t x, int32_t y, bool on) {
    uint8_t& b = (on ? row_to_set(y) : raw_row(y))[x >> 3];
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    const bool was = b & mask;
    if (on)
        b |= mask;
    else
        b &= uint8_t(~mask);
    used_rows_ = -1;
    return was;
}

bool MonoBitmap::get_pixel(int32_t x, int32_t y) const {
    return (row(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

bool MonoBitmap::test_and_set_in_window(int32_t x, int32_t y) {
    // The casts turn negative coordinates into huge ones, so one comparison covers both ends.
    // g_clip_size itself is still a valid coordinate. A false result means either outside or
    // previously clear.
    if (static_cast<uint32_t>(x) > static_cast<uint32_t>(g_clip_size.w) ||
        static_cast<uint32_t>(y) > static_cast<uint32_t>(g_clip_size.h) || !bits_ ||
        x >= padded_width_ || y >= rows_)
        return false;
    return set_pixel(x, y, true);
}

// Gives the column of the byte's leftmost pixel: offset 27 with a stride of 12 is byte 3 of its
// row, column 24.
int32_t MonoBitmap::column_of(const uint8_t* byte) const {
    return static_cast<int32_t>((byte - bits_.get()) % stride_) * 8;
}

bool MonoBitmap::any_set() const {
    return bits_ && next_nonzero_byte(bits_.get()) != nullptr;
}

// Searches to the end of the raster across row boundaries, padding included, so set padding bits
// are found as well.
const uint8_t* MonoBitmap::next_nonzero_byte(const uint8_t* from) const {
    if (!bits_)
        return nullptr;
    const uint8_t* end = bits_.get() + size_;
    return next_nonzero_byte_in(from, from < end ? size_t(end - from) : 0);
}

const uint8_t* MonoBitmap::next_nonzero_byte_in(const uint8_t* from, size_t count) const {
    if (!bits_)
        return nullptr;
    const uint8_t* end = bits_.get() + size_;
    const uint8_t* stop = from + std::min<size_t>(count, from < end ? size_t(end - from) : 0);
    for (const uint8_t* p = from; p < stop; ++p)
        if (*p)
            return p;
    return nullptr;
}

// Returns the last non-empty row plus one, not the number of non-empty rows: if only row 6 has
// pixels, the result is 7. Zero is cached like any other result.
int32_t MonoBitmap::used_rows() {
    if (used_rows_ >= 0)
        return used_rows_;
    used_rows_ = 0;
    const int32_t lo = std::max(band_lo_, 0);
    const int32_t hi = std::min(band_hi_, rows_ - 1);
    if (!bits_ || stride_ == 0 || lo > hi)
        return 0;
    // The stride is a multiple of four, so the rows of the band are scanned backwards word by
    // word; rows past the band hold nothing.
    const size_t words = std::min(size_t(hi + 1) * stride_, size_t(size_)) / 4;
    const size_t first = size_t(lo) * stride_ / 4;
    for (size_t i = words; i-- > first;) {
        uint32_t w;
        std::memcpy(&w, bits_.get() + i * 4, 4);
        if (w) {
            used_rows_ = static_cast<int32_t>((i * 4) / stride_) + 1;
            break;
        }
    }
    return used_rows_;
}

// Counts within the width only; the padding is masked off, so the result holds even after
// invert_all has set it.
int64_t MonoBitmap::count_pixels() {
    const int32_t n = used_rows();
    int64_t count = 0;
    const uint32_t whole = static_cast<uint32_t>(width_) >> 3;
    const uint8_t last_mask = (width_ & 7) ? g_trail_masks[(width_ & 7) - 1] : 0;
    for (int32_t r = 0; r < n; ++r) {
        const uint8_t* p = raw_row(r);
        for (uint32_t i = 0; i < whole; ++i) {
            if (p[i] == 0xFF)
                count += 8;
            else if (p[i])
                count += std::popcount(p[i]);
        }
        if (last_mask)
            count += std::popcount(uint8_t(p[whole] & last_mask));
    }
    return count;
}

// Flips the padding and the spare word too, unlike invert. Rows that were empty are now full, so
// the band must become the whole raster.
void MonoBitmap::invert_all() {
    if (!bits_)
        return;
    uint8_t* p = bits_.get();
    for (uint32_t i = 0; i < size_; ++i)
        p[i] = uint8_t(~p[i]);
    mark_all_rows();
    used_rows_ = -1;
}

// Leaves the bits beyond the width as they are; were they set, any_set and used_rows would report
// content where no pixel is.
void MonoBitmap::invert() {
    if (!bits_)
        return;
    const uint32_t whole = static_cast<uint32_t>(width_) >> 3;
    for (int32_t r = 0; r < rows_; ++r) {
        uint8_t* p = raw_row(r);
        for (uint32_t i = 0; i < whole; ++i)
            p[i] = uint8_t(~p[i]);
        if (width_ & 7)
            p[whole] ^= g_trail_masks[(width_ & 7) - 1];
    }
    mark_all_rows();
    used_rows_ = -1;
}

// Combines this raster's rows into the target's, byte by byte over the rows of this raster's
// band (rows outside it are zero, which leaves the target as it is for every operation here).
template <class Op> void MonoBitmap::combine_into(MonoBitmap& target, Op op) const {
    const int32_t lo = std::max(band_lo_, 0);
    const int32_t hi = std::min(band_hi_, rows_ - 1);
    if (!bits_ || !target.bits_ || lo > hi)
        return;
    // Bytes are matched by offset, not by row. With unequal strides a source row falls on other
    // target rows, which is why the whole target is then marked.
    const size_t n = std::min(size_, target.size_);
    const size_t from = std::min(size_t(lo) * stride_, n);
    const size_t to = std::min(size_t(hi + 1) * stride_, n);
    const uint8_t* s = bits_.get();
    uint8_t* d = target.bits_.get();
    for (size_t i = from; i < to; ++i)
        d[i] = op(d[i], s[i]);
    if (target.stride_ == stride_) {
        target.band_lo_ = std::min(target.band_lo_, lo);
        target.band_hi_ = std::max(target.band_hi_, hi);
    } else {
        target.mark_all_rows();
    }
    target.used_rows_ = -1;
}

// The direction is the reverse of or_into and and_not_into: here this raster is the target.
void MonoBitmap::xor_from(const MonoBitmap& other) {
    other.combine_into(*this, [](uint8_t d, uint8_t s) { return uint8_t(d ^ s); });
}

void MonoBitmap::or_into(MonoBitmap& target) const {
    combine_into(target, [](uint8_t d, uint8_t s) { return uint8_t(d | s); });
}

void MonoBitmap::and_not_into(MonoBitmap& target) const {
    // Clearing never adds rows; the band the target had still covers what is left.
    const int32_t lo = target.band_lo_, hi = target.band_hi_;
    combine_into(target, [](uint8_t d, uint8_t s) { return uint8_t(d & ~s); });
    if (target.stride_ == stride_) {
        target.band_lo_ = lo;
        target.band_hi_ = hi;
    }
}

// Row r uses the low byte of entry r & 7, repeated across the row; row 10 takes entry 2. Bits are
// only cleared, so the band still covers what remains.
void MonoBitmap::stipple(const uint16_t pattern[8]) {
    const int32_t n = used_rows();
    for (int32_t r = 0; r < n; ++r) {
        uint8_t* p = raw_row(r);
        const uint8_t m = uint8_t(pattern[r & 7] & 0xFF);
        for (uint32_t i = 0; i < stride_; ++i)
            p[i] &= m;
    }
    used_rows_ = -1;
}

// Mirrors about the padded width, not the width: column x goes to padded_width_ - 1 - x, so with
// width 33 column 0 lands on 63. The spare word stays out of it, and since no row changes place,
// band and used_rows_ remain valid.
void MonoBitmap::mirror_rows() {
    if (!bits_)
        return;
    // Built once, on the first call: each byte with its bits in reverse order, 0x01 becoming 0x80.
    // Reversing the bytes alone would leave each group of eight pixels unmirrored.
    static const auto reversed = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            uint8_t v = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b))
                    v |= uint8_t(0x80 >> b);
            t[i] = v;
        }
        return t;
    }();
    const uint32_t n = static_cast<uint32_t>(padded_width_) / 8;
    for (int32_t r = 0; r < rows_; ++r) {
        uint8_t* p = raw_row(r);
        std::reverse(p, p + n);
        for (uint32_t i = 0; i < n; ++i)
            p[i] = reversed[p[i]];
    }
}

// Clears rows 0 and n completely and, between them, the first and the last bit of each row's
// storage; that last bit belongs to the row's final byte, not to column width - 1.
void MonoBitmap::clear_frame(int32_t n) {
    if (!bits_ || n < 0 || n >= rows_)
        return;
    std::memset(raw_row(0), 0, stride_);
    std::memset(raw_row(n), 0, stride_);
    for (int32_t r = 1; r < n; ++r) {
        uint8_t* p = raw_row(r);
        p[0] &= 0x7F;
        p[stride_ - 1] &= 0xFE;
    }
    used_rows_ = -1;
}

// Merges the source by its polarity and always leaves it empty with its flags reset. paint_all
// makes a scratch source paint as well.
void MonoBitmap::absorb(MonoBitmap& source, bool paint_all, bool scratch_pass) {
    if (!source.dirty) {
        source.scratch = false;
        return;
    }
    // In this pass scratch content is collected as painted bits and marks this raster as scratch;
    // any other content is dropped.
    if (scratch_pass) {
        if (source.scratch) {
            if (!dirty)
                source.hand_over(*this);
            else
                source.or_into(*this);
            scratch = true;
        }
    } else {
        const bool paint = paint_all || !source.scratch;
        // Into an empty raster the source is handed over without a byte-wise merge. A scratch
        // source is simply dropped there, as there is nothing to take away from.
        if (!dirty) {
            if (paint)
                source.hand_over(*this);
        } else if (paint) {
            source.or_into(*this);
        } else {
            source.and_not_into(*this);
        }
    }
    // Only the rows the source was drawn on need clearing, not the whole raster.
    source.clear_band();
    source.used_rows_ = -1;
    source.dirty = false;
    source.scratch = false;
}

// The flag is used up by the first call on a dirty raster, so a second call cannot flip the pixels
// back. It is used up in the selected pass too, although nothing is inverted there; a raster that
// is not dirty keeps it.
void MonoBitmap::invert_if_negative() {
    if (!dirty || !negative)
        return;
    negative = false;
    if (!(g_render_flags & k_render_selected_pass) && bits_)
        invert();
}

// Sends only the rows up to the last used one. An empty raster counts as success and leaves
// no_transfer alone. Otherwise the pixels are cleared even when the blit fails, and dirty is left
// to the caller.
bool MonoBitmap::transfer(RgbFrame& frame, uint32_t rop, int32_t x, int32_t y) {
    const int32_t n = used_rows();
    if (n == 0) {
        used_rows_ = -1;
        return true;
    }
    no_transfer = false;
    const bool ok = frame.blit_mono(bits_.get(), stride_, padded_width_, n, x, y, rop);
    clear_band();
    used_rows_ = -1;
    return ok;
}
