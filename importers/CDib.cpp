/*
 * Decodes an uncompressed or plainly masked BMP held in memory into its own copies of the pixel
 * rows and colour table, then answers colour queries by picture position. Read first clears the
 * previous picture, checks the headers, fills the palette and copies the pixels last, so any
 * failure leaves image_ empty. The pixel queries all go through row(), which turns a y from the
 * top into the stored row. They check neither coordinates nor state, so a caller must see Read
 * succeed and keep x and y inside width() and height().
 */
#include "importers/CDib.h"

#include "foundation/number_text.h"

#include <cstring>

namespace {

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more shifted by 24 would overflow the sign.
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

void CDib::Empty() {
    error_.Empty();
    image_.clear();
    palette_.clear();
    width_ = height_ = bits_ = 0;
    ppm_ = 0;
    top_down_ = green6_ = false;
    stride_ = 0;
}

// The size and colour fields are set along the way, so after a false return only error() means
// anything.
bool CDib::Read(const std::string& file) {
    Empty();
    const auto fail = [this](const char* text) {
        error_ = text;
        return false;
    };
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    const uint64_t length = file.size();
    // 26 bytes are the file header plus the smallest information header, which keeps every fixed
    // read up to h + 12 inside the data.
    if (length < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return fail("Read error");
    const uint64_t offset = u32(data + 10);
    const uint64_t header_size = u32(data + 14);
    // The information header and colour table lie between the file header and the pixels.
    if (header_size < 12 || offset < 14 + header_size || offset > length ||
        14 + header_size > length)
        return fail("Read error");
    const uint8_t* h = data + 14;
    int64_t width = 0, height = 0;
    uint32_t compression = 0, used_colours = 0;
    // The 12-byte header holds 16-bit sizes and no compression, resolution or colour count, so
    // those keep their zeros.
    if (header_size == 12) {
        width = u16(h + 4);
        height = int16_t(u16(h + 6));
        bits_ = u16(h + 10);
    } else {
        if (header_size < 40)
            return fail("Read error");
        width = int32_t(u32(h + 4));
        height = int32_t(u32(h + 8));
        bits_ = u16(h + 14);
        compression = u32(h + 16);
        ppm_ = int32_t(u32(h + 24));
        used_colours = u32(h + 32);
    }
    top_down_ = height < 0;
    // In 64 bits: abs(INT_MIN) does not overflow.
    if (width < 0)
        width = -width;
    if (height < 0)
        height = -height;
    if (width == 0 || height == 0 || width > 1'000'000 || height > 1'000'000)
        return fail("Read error");
    if (bits_ == 16 && compression == 3 && header_size >= 40) {
        // Bit fields: only the plain masks are read.
        const uint64_t masks_at = 14 + 40;
        if (masks_at + 12 > length)
            return fail("Read error");
        const uint32_t r = u32(data + masks_at), g = u32(data + masks_at + 4),
                       b = u32(data + masks_at + 8);
        if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
            green6_ = true;
        else if (!(r == 0x7C00 && g == 0x03E0 && b == 0x001F))
            return fail("Compressed bitmaps are not supported (bit fields)");
    } else if (bits_ == 32 && compression == 3 && header_size >= 40) {
        // Bit fields of a 32-bit file (as ImageMagick and most painters write them, alpha in the
        // top byte): the plain blue, green, red byte order is read; other masks are refused.
        const uint64_t masks_at = 14 + 40;
        if (masks_at + 12 > length)
            return fail("Read error");
        if (u32(data + masks_at) != 0x00FF0000 || u32(data + masks_at + 4) != 0x0000FF00 ||
            u32(data + masks_at + 8) != 0x000000FF)
            return fail("Compressed bitmaps are not supported (bit fields)");
    } else if (compression != 0) {
        static const char* const k_names[] = {"none", "RLE8", "RLE4", "bit fields", "JPEG", "PNG"};
        error_ = format_cstring("Compressed bitmaps are not supported (%s)",
                                compression < 6 ? k_names[compression] : "unknown");
        return false;
    }
    width_ = int(width);
    height_ = int(height);
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes of which 9 hold pixels.
    const uint64_t stride = (uint64_t(bits_) * uint64_t(width) + 31) / 32 * 4;
    const uint64_t size = stride * uint64_t(height);
    if (size > length - offset)
        return fail("Read error");
    stride_ = size_t(stride);
    // The colour table.
    if (bits_ <= 8) {
        // A stated count of 0 means the full table for the depth. The count is then cut to 256 and
        // to what fits before the pixels, so the palette may end up shorter than the indices
        // reach.
        uint64_t entries = used_colours ? used_colours : (uint64_t(1) << bits_);
        const uint64_t entry_size = header_size == 12 ? 3 : 4;
        const uint64_t table_at = 14 + header_size;
        if (entries > 256)
            entries = 256;
        if (table_at + entries * entry_size > offset)
            entries = (offset - table_at) / entry_size;
        for (uint64_t i = 0; i < entries; ++i) {
            const uint8_t* e = data + table_at + i * entry_size;
            palette_.push_back({e[2], e[1], e[0]});
        }
    }
    image_.assign(data + offset, data + offset + size);
    return true;
}

// A bottom-up file of height 3 stores the top row last: y 0 gives stored row 2.
const uint8_t* CDib::row(int y) const {
    // y from the top of the picture.
    const int stored = top_down_ ? y : height_ - 1 - y;
    return image_.data() + size_t(stored) * stride_;
}

// The leftmost pixel sits in the highest bits: at 4 bits, x = 3 reads the low half of byte 1; at 1
// bit, x = 10 reads bit 5 of byte 1.
int CDib::index(int x, int y) const {
    const uint8_t* r = row(y);
    switch (bits_) {
    case 1:
        return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (r[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    case 8:
        return r[x];
    default:
        return 0;
    }
}

CDib::RGB CDib::pixel(int x, int y) const {
    const uint8_t* r = row(y);
    switch (bits_) {
    case 1:
    case 4:
    case 8: {
        const int i = index(x, y);
        if (size_t(i) < palette_.size())
            return palette_[size_t(i)];
        // The index is spread over the full grey range: 1 becomes 255 at 1 bit, 15 * 17 = 255 at 4
        // bits.
        const uint8_t grey = uint8_t(bits_ == 1 ? i * 255 : bits_ == 4 ? i * 17 : i);
        return {grey, grey, grey};
    }
    case 16: {
        const uint16_t v = u16(r + 2 * x);
        if (green6_)
            return {uint8_t(((v >> 11) & 31) * 255 / 31), uint8_t(((v >> 5) & 63) * 255 / 63),
                    uint8_t((v & 31) * 255 / 31)};
        return {uint8_t(((v >> 10) & 31) * 255 / 31), uint8_t(((v >> 5) & 31) * 255 / 31),
                uint8_t((v & 31) * 255 / 31)};
    }
    case 24:
        return {r[3 * x + 2], r[3 * x + 1], r[3 * x]};
    case 32:
        return {r[4 * x + 2], r[4 * x + 1], r[4 * x]};
    default:
        return {};
    }
}
