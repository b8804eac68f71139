/*
 * Turns a DibImage into .bmp bytes and back. Saving checks the image, assembles the whole file in
 * memory and passes it to write_file_atomically in one piece. Loading reads the whole file and
 * checks header, depth, masks, colour table and pixel range in that order, since each step relies
 * on the sizes checked before it. Only then are the rows copied or converted into a local image,
 * which is moved to the caller at the end.
 */
#include "foundation/bmp_files.h"

#include "foundation/file_helpers.h"
#include "platform/AtomicOutputFile.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;

// Copies with memcpy because fields may lie at unaligned offsets, such as the header at 14. It
// checks no bounds: the caller must have compared at + sizeof(T) with the data size.
template <class T> T read_at(const std::vector<uint8_t>& data, size_t at) {
    T v;
    std::memcpy(&v, data.data() + at, sizeof(T));
    return v;
}

template <class T> void put(std::vector<uint8_t>& out, T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

// __builtin_ctz is undefined for 0, hence the test.
int lowest_bit(uint32_t mask) {
    return mask ? __builtin_ctz(mask) : 0;
}

// The value of a masked channel scaled to 0..255.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    if (!mask)
        return 0;
    const uint32_t max = mask >> lowest_bit(mask);
    const uint32_t v = (pixel & mask) >> lowest_bit(mask);
    // Adding max / 2 rounds to nearest. With mask 0x7C00, max is 31, so 16 gives (4080 + 15) / 31
    // = 132 and 31 gives 255.
    return uint8_t((v * 255 + max / 2) / max);
}

} // namespace

DibImage DibImage::make(int32_t width, int32_t height, uint16_t bits_per_pixel) {
    DibImage d;
    d.width = width;
    d.height = height;
    d.bits_per_pixel = bits_per_pixel;
    if (bits_per_pixel <= 8)
        d.palette.assign(size_t(1) << bits_per_pixel, 0);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes and take 16.
    d.bits.assign(size_t(d.row_stride()) * uint32_t(height), 0);
    return d;
}

bool save_bitmap_as_bmp(const char* path, const DibImage& image, double dots_per_inch) {
    const uint16_t bpp = image.bits_per_pixel;
    if (image.width <= 0 || image.height <= 0 ||
        !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32))
        return false;
    const uint32_t image_bytes = image.row_stride() * uint32_t(image.height);
    // Bits beyond the last row are allowed, but are not written.
    if (image.bits.size() < image_bytes)
        return false;
    const uint32_t colours = bpp <= 8 ? (1u << bpp) : 0;
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = image.width;
    h.biHeight = image.height;
    h.biPlanes = 1;
    h.biBitCount = bpp;
    h.biCompression = BI_RGB;
    h.biSizeImage = image_bytes;
    h.biXPelsPerMeter = image.x_pels_per_meter;
    h.biYPelsPerMeter = image.y_pels_per_meter;
    if (dots_per_inch != 0) {
        // An inch is 0.0254 m: 300 dpi gives 11811.02, stored as 11811. Halves round away from
        // zero for both signs.
        const double ppm = dots_per_inch / 0.0254;
        h.biXPelsPerMeter = h.biYPelsPerMeter =
            int32_t(ppm < 0 ? -std::floor(-ppm + 0.5) : std::floor(ppm + 0.5));
    }
    h.biClrUsed = colours;
    // The full colour table is written for depths up to 8, so 8-bit pixels start at 14 + 40 + 1024
    // = 1078.
    const uint32_t bits_offset = 14 + 40 + 4 * colours;
    std::vector<uint8_t> out;
    out.reserve(bits_offset + image_bytes);
    // Stored low byte first, this is 'B', 'M'.
    put<uint16_t>(out, 0x4D42);
    put<uint32_t>(out, bits_offset + image_bytes);
    put<uint16_t>(out, 0);
    put<uint16_t>(out, 0);
    put<uint32_t>(out, bits_offset);
    put(out, h);
    // Entries the palette lacks are written as black, and the fourth byte is cleared.
    for (uint32_t i = 0; i < colours; ++i)
        put<uint32_t>(out, i < image.palette.size() ? image.palette[i] & 0xFFFFFF : 0);
    out.insert(out.end(), image.bits.begin(), image.bits.begin() + image_bytes);
    return write_file_atomically(path, out.data(), out.size());
}

bool load_bmp_file(const char* path, DibImage& out, BITMAPINFOHEADER* header) {
    const std::vector<uint8_t> data = read_file_bytes(path);
    if (data.size() < 14 + 40 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t bits_offset = read_at<uint32_t>(data, 10);
    const uint32_t header_size = read_at<uint32_t>(data, 14);
    if (!(header_size == 40 || header_size == 52 || header_size == 56 || header_size == 108 ||
          header_size == 124) ||
        14ull + header_size > data.size())
        return false;
    // The longer headers begin with the same 40 bytes, so this read serves all accepted sizes.
    BITMAPINFOHEADER h = read_at<BITMAPINFOHEADER>(data, 14);
    const uint16_t bpp = h.biBitCount;
    const int64_t width = h.biWidth;
    // A negative height means rows stored top-down. INT32_MIN becomes 0 and is refused by the next
    // check.
    const int64_t height = h.biHeight == INT32_MIN ? 0 : std::abs(int64_t(h.biHeight));
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000 || h.biPlanes != 1)
        return false;
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        return false;
    const bool masked = h.biCompression == BI_BITFIELDS;
    if (!(h.biCompression == BI_RGB || (masked && (bpp == 16 || bpp == 32))))
        return false;

    // The colour masks: in the V4/V5 header, or three words after the V3 header.
    uint32_t masks[3] = {0, 0, 0};
    // The masks start at byte 54 in either case. After a 40-byte header they are extra data and
    // push the colour table back by 12; the longer headers, 52 bytes and up, already contain them.
    size_t table_at = 14ull + header_size;
    if (masked) {
        size_t masks_at = 14 + 40;
        if (header_size == 40) {
            table_at += 12;
            if (table_at > data.size())
                return false;
        }
        for (int i = 0; i < 3; ++i)
            masks[i] = read_at<uint32_t>(data, masks_at + 4 * i);
    } else if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }

    uint32_t colours = 0;
    if (bpp <= 8) {
        // Zero means a full table, 256 entries for 8 bits.
        colours = h.biClrUsed ? h.biClrUsed : (1u << bpp);
        if (colours > (1u << bpp))
            return false;
    }
    // The table must end before the pixels as well as inside the file. Without a table, this still
    // keeps the pixels behind the header and masks.
    if (table_at + 4ull * colours > data.size() || table_at + 4ull * colours > bits_offset)
        return false;

    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    if (uint64_t(bits_offset) + stride * uint64_t(height) > data.size())
        return false;

    DibImage img;
    img.width = int32_t(width);
    img.height = int32_t(height);
    img.x_pels_per_meter = h.biXPelsPerMeter;
    img.y_pels_per_meter = h.biYPelsPerMeter;
    img.bits_per_pixel = bpp == 16 ? 24 : bpp;
    for (uint32_t i = 0; i < colours; ++i)
        img.palette.push_back(read_at<uint32_t>(data, table_at + 4 * i) & 0xFFFFFF);
    // A short table is filled up with black, so each possible pixel index has an entry.
    if (bpp <= 8)
        img.palette.resize(size_t(1) << bpp, 0);
    const uint32_t out_stride = img.row_stride();
    img.bits.assign(size_t(out_stride) * uint32_t(height), 0);
    const bool top_down = h.biHeight < 0;
    // These rows already have the layout and stride of a DibImage and can be copied whole.
    const bool plain =
        bpp <= 8 || bpp == 24 ||
        (bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = data.data() + bits_offset + stride * uint64_t(row);
        // Top-down rows are turned over: with height 3, file row 0 goes to row 2.
        uint8_t* dst = img.bits.data() + out_stride * uint64_t(top_down ? height - 1 - row : row);
        if (plain) {
            std::memcpy(dst, src, std::min<uint64_t>(stride, out_stride));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            uint32_t pixel = bpp == 16 ? read_at<uint16_t>(data, size_t(src - data.data()) + 2 * x)
                                       : read_at<uint32_t>(data, size_t(src - data.data()) + 4 * x);
            // The step is 3 bytes for 16-bit sources and 4 for 32-bit ones, whose fourth byte
            // stays 0.
            uint8_t* p = dst + x * (img.bits_per_pixel / 8);
            p[0] = channel(pixel, masks[2]);
            p[1] = channel(pixel, masks[1]);
            p[2] = channel(pixel, masks[0]);
        }
    }
    // This is the header as read: a 16-bit top-down file still shows depth 16 and a negative
    // height here.
    if (header)
        *header = h;
    out = std::move(img);
    return true;
}
