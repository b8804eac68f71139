#pragma once
// MonoBitmap: the program's one-bit-per-pixel raster. The element, stamp and accumulator rasters
// of the drawing pipeline, and every raster that printing, bitmap export and raster checks render
// into, are of this type.
//
// Layout: row r starts at bits() + r * stride(); pixel x of a row is bit 7 - (x & 7) of byte
// x >> 3 (the most significant bit is the leftmost pixel), as in a monochrome device-independent
// bitmap. The padded width is the width rounded up to 32 pixels and every row carries one spare
// 32-bit word beyond it, so stride = (padded width + 32) / 8 bytes, a multiple of 4. Nothing
// ever sets the spare bits through the pixel writers (callers clip to the window).
//
// The raster owns its buffer, which is allocated zeroed (fresh pages cost nothing until they
// are written). An allocation failure leaves a null buffer, and the operations that need one
// then do nothing. Coordinates given to the pixel functions are not checked unless the function
// says so.
//
// Set rows: the raster keeps the band of rows that may hold set bits (a row outside it is all
// zero). The span writers and set_pixel widen it by the rows they write; anything that takes
// a writable row() or bits() widens it to the whole raster, since it may write anywhere.
// Clearing, combining and the used-row scan work over the band only, so a raster with little
// content costs little to clear or combine, however large it is.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

class RgbFrame;

class MonoBitmap {
public:
    MonoBitmap() = default;
    ~MonoBitmap();
    MonoBitmap(const MonoBitmap&) = delete;
    MonoBitmap& operator=(const MonoBitmap&) = delete;

    // Geometry and storage. set_size does not allocate (it drops a buffer too small for the new
    // geometry); it throws KRV_EXCEPTION "Cannot allocate more than 4G bytes" when rows x
    // stride does not fit in 32 bits.
    void set_size(int32_t w, int32_t h);
    // set_size, then, when megabytes is not 0 and the raster would need more than that, the
    // raster is shrunk keeping its aspect until it fits. Sets the clip window of the drawing
    // state to the resulting size less one. Returns the factor applied to both sides (1.0 when
    // the raster fits), so that the caller can scale its mapping by the same amount.
    double set_size_limited(int32_t w, int32_t h, uint32_t megabytes);
    // set_size, the clip window (w - 1, h - 1), allocate (used for the stamp raster).
    void set_size_and_window(int32_t w, int32_t h);
    void allocate();
    void clear();
    void release();

    void assign_from_bits(const uint8_t* src, int32_t w, int32_t h, uint32_t src_row_bytes);
    // Packs the rows in place to a stride of the width rounded up to align bits (a power of
    // two); used to hand rows to a file writer.
    void restride(uint32_t align);
    // Copies the first row_bytes of each row consecutively to dst, which holds dst_size bytes.
    // Throws KRV_EXCEPTION when the rows do not fit or row_bytes exceeds the stride; returns
    // the end of what was written.
    uint8_t* copy_rows_out(uint8_t* dst, size_t dst_size, uint32_t row_bytes) const;
    // Exchanges the buffers; a raster without one takes the other's geometry, and buffers of
    // different geometry take theirs along.
    void swap_buffers(MonoBitmap& other);
    // Moves dirty content to target: target takes this buffer (and its geometry when it had
    // none) and this raster gets the target's old buffer zeroed (a new one when the target had
    // none, unless lazy_buffer is set: then this raster is left without a buffer). Not dirty:
    // both lose dirty.
    void hand_over(MonoBitmap& target);

    // Pixel access.
    bool set_pixel(int32_t x, int32_t y, bool on);
    // Sets the pixel when it lies inside the clip window; returns its previous value.
    bool test_and_set_in_window(int32_t x, int32_t y);
    bool get_pixel(int32_t x, int32_t y) const;
    int32_t column_of(const uint8_t* byte) const;
    bool any_set() const;
    const uint8_t* next_nonzero_byte(const uint8_t* from) const;
    const uint8_t* next_nonzero_byte_in(const uint8_t* from, size_t count) const;
    int32_t used_rows();
    int64_t count_pixels();

    // Bulk operations on rasters of the same geometry.
    void invert_all();
    void invert();
    void xor_from(const MonoBitmap& other);
    void or_into(MonoBitmap& target) const;
    void and_not_into(MonoBitmap& target) const;
    void stipple(const uint16_t pattern[8]);
    void mirror_rows();
    void clear_frame(int32_t n);

    // Combination of the pipeline: this raster is the target.
    void absorb(MonoBitmap& source, bool paint_all, bool scratch_pass);
    void invert_if_negative();

    // Copies the used rows onto the frame at (x, y), padded width by used rows, with the
    // raster operation rop (SRCCOPY, SRCPAINT, SRCINVERT or SRCAND). Set pixels take the
    // frame's background colour and clear pixels its text colour. Afterwards the buffer is
    // zeroed. Returns true (an empty raster transfers nothing).
    bool transfer(RgbFrame& frame, uint32_t rop, int32_t x, int32_t y);

    // Writable access counts as a write anywhere (the band becomes the whole raster).
    uint8_t* bits() {
        mark_all_rows();
        return bits_.get();
    }
    const uint8_t* bits() const { return bits_.get(); }
    uint8_t* row(int32_t r) {
        mark_all_rows();
        return bits_.get() + static_cast<size_t>(r) * stride_;
    }
    const uint8_t* row(int32_t r) const { return bits_.get() + static_cast<size_t>(r) * stride_; }
    // Row r for a writer that sets bits in that row only (r within the raster).
    uint8_t* row_to_set(int32_t r) {
        band_lo_ = std::min(band_lo_, r);
        band_hi_ = std::max(band_hi_, r);
        return bits_.get() + static_cast<size_t>(r) * stride_;
    }
    bool has_buffer() const { return bits_ != nullptr; }
    // The rows that may hold set bits, first to last; empty (first > last) when none may.
    int32_t first_set_row() const { return band_lo_; }
    int32_t last_set_row() const { return band_hi_; }
    uint32_t size() const { return size_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t padded_width() const { return padded_width_; }
    int32_t rows() const { return rows_; }
    uint32_t stride() const { return stride_; }
    void invalidate_used_rows() { used_rows_ = -1; }

    bool dirty = false;
    bool scratch = false;
    char tag = ' ';
    bool no_transfer = false;
    // Accumulators only: the content must be inverted before it is combined.
    bool negative = false;
    // Set on the drawing pipeline's rasters while a drawing runs: a raster that hands its
    // buffer to one without a buffer stays without one until it is drawn into again, so that
    // content moving through the accumulators costs one buffer, not one per raster.
    bool lazy_buffer = false;
    // Set while this raster holds a redraw suspension (suspend_redraw) taken by a render-scale
    // set-up; release() and the destructor give it back, so the suspensions stay balanced.
    void hold_redraw_suspension();
    bool holds_redraw_suspension() const { return holds_redraw_; }

private:
    // Frees a buffer from calloc, or unmaps one mapped directly (mapped bytes not 0).
    struct FreeBuffer {
        FreeBuffer() noexcept : mapped(0) {}
        explicit FreeBuffer(size_t bytes) noexcept : mapped(bytes) {}
        void operator()(uint8_t* p) const;
        size_t mapped;
    };
    void take_geometry(const MonoBitmap& other);
    uint8_t* raw_row(int32_t r) const { return bits_.get() + static_cast<size_t>(r) * stride_; }
    void mark_all_rows() {
        band_lo_ = 0;
        band_hi_ = rows_ - 1;
    }
    void mark_no_rows() {
        band_lo_ = INT32_MAX;
        band_hi_ = -1;
    }
    // Zeroes the rows of the band; afterwards no row may hold set bits.
    void clear_band();
    void swap_buffer_state(MonoBitmap& other);
    template <class Op> void combine_into(MonoBitmap& target, Op op) const;
    void drop_redraw_suspension();
    void release_buffer();

    std::unique_ptr<uint8_t[], FreeBuffer> bits_;
    uint32_t size_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t padded_width_ = 0;
    int32_t rows_ = 0;
    uint32_t stride_ = 0;
    size_t allocated_ = 0; // bytes of the buffer
    int32_t used_rows_ = -1;
    int32_t band_lo_ = INT32_MAX;
    int32_t band_hi_ = -1;
    bool holds_redraw_ = false;
};

// Leading masks (pixels from x & 7 to the end of the byte) and trailing masks (pixels from the
// start of the byte through x & 7), shared with the span writers.
extern const uint8_t g_lead_masks[8];
extern const uint8_t g_trail_masks[8];

// v when it is divisible by align, else v with the low bits cleared plus align (align a power
// of two).
uint32_t round_up_pow2(uint32_t v, uint32_t align);
