#include "foundation/BmpFile.h"

#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;
constexpr size_t FILE_HEADER_SIZE = 14;
constexpr size_t INFO_HEADER_SIZE = 40;

uint32_t row_bytes(int32_t width, uint16_t bit_count) {
    return static_cast<uint32_t>(((uint64_t(width) * bit_count + 31) / 32) * 4);
}

void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

uint16_t get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Writes data to a new file beside path and renames it over path only when every byte is out.
bool write_file_replacing(const char* path, const std::vector<uint8_t>& data) {
    std::string folder(path);
    const size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
    std::string temp = folder + (folder.back() == '/' ? "" : "/") + ".bmpXXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        show_error("Can't %s file \"%s\".\n%s", "write", path, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (done != data.size() || !closed) {
        ::unlink(temp.c_str());
        show_error("Can't %s file \"%s\".\n%s", "write", path,
                   std::strerror(done != data.size() ? saved : errno));
        return false;
    }
    // mkstemp makes the file private; a written picture gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.c_str(), 0666 & ~mask);
    if (std::rename(temp.c_str(), path) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        show_error("Can't %s file \"%s\".\n%s", "write", path, std::strerror(err));
        return false;
    }
    return true;
}

bool bad_file(const char* path, const char* what) {
    show_error("\"%s\" is not a valid bitmap file: %s", path, what);
    return false;
}

int mask_shift(uint32_t mask) {
    if (mask == 0)
        return 0;
    int s = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A component of a bit-field pixel scaled to 8 bits.
uint8_t field(uint32_t pixel, uint32_t mask) {
    if (mask == 0)
        return 0;
    const int shift = mask_shift(mask);
    const uint32_t max = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255u / max);
}

} // namespace

void BMP_IMAGE::create(int32_t w, int32_t h, uint16_t bits_per_pixel) {
    if (bits_per_pixel != 1 && bits_per_pixel != 4 && bits_per_pixel != 8 && bits_per_pixel != 24 &&
        bits_per_pixel != 32)
        throw_error("Bitmaps of %u bits per pixel are not supported", bits_per_pixel);
    if (w <= 0 || h <= 0)
        throw_error("Bad bitmap size %d x %d", w, h);
    const uint64_t s = row_bytes(w, bits_per_pixel);
    if (s * uint64_t(h) > 0x7FFFFFFFull)
        throw_error("Cannot allocate a bitmap of %d x %d pixels", w, h);
    width = w;
    height = h;
    bit_count = bits_per_pixel;
    stride = static_cast<uint32_t>(s);
    bits.assign(static_cast<size_t>(s * uint64_t(h)), 0);
    palette.assign(bits_per_pixel <= 8 ? (size_t(1) << bits_per_pixel) : 0, 0);
}

uint32_t BMP_IMAGE::colour_at(int32_t x, int32_t y) const {
    const uint8_t* r = row(y);
    switch (bit_count) {
    case 1:
    case 4:
    case 8: {
        const uint32_t bit = uint32_t(x) * bit_count;
        const uint32_t index =
            (r[bit >> 3] >> (8 - bit_count - (bit & 7))) & ((1u << bit_count) - 1);
        return index < palette.size() ? palette[index] : 0;
    }
    default: {
        const uint8_t* p = r + size_t(x) * (bit_count / 8);
        return uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
    }
}

bool save_bitmap_as_bmp(const char* path, const BMP_IMAGE& image, double dots_per_inch) {
    const uint32_t colours = image.bit_count <= 8 ? (1u << image.bit_count) : 0;
    const uint32_t image_size = image.stride * uint32_t(image.height);
    if (image.width <= 0 || image.height <= 0 || image.bits.size() < image_size) {
        show_error("Can't %s file \"%s\".\n%s", "write", path, "The bitmap is empty");
        return false;
    }
    const uint32_t offset = uint32_t(FILE_HEADER_SIZE + INFO_HEADER_SIZE) + 4 * colours;
    int32_t xppm = image.x_pels_per_metre;
    int32_t yppm = image.y_pels_per_metre;
    if (dots_per_inch != 0)
        xppm = yppm = static_cast<int32_t>(std::round(dots_per_inch / 0.0254));

    std::vector<uint8_t> out;
    out.reserve(size_t(offset) + image_size);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image_size);
    put16(out, 0);
    put16(out, 0);
    put32(out, offset);
    put32(out, INFO_HEADER_SIZE);
    put32(out, uint32_t(image.width));
    put32(out, uint32_t(image.height));
    put16(out, 1);
    put16(out, image.bit_count);
    put32(out, BI_RGB);
    put32(out, image_size);
    put32(out, uint32_t(xppm));
    put32(out, uint32_t(yppm));
    put32(out, 0);
    put32(out, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint32_t c = i < image.palette.size() ? image.palette[i] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    for (int32_t y = image.height; y-- > 0;) {
        const uint8_t* r = image.row(y);
        out.insert(out.end(), r, r + image.stride);
    }
    return write_file_replacing(path, out);
}

bool load_bmp_file(const char* path, BMP_IMAGE& out, BITMAPINFOHEADER* header) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        show_error("Can't %s file \"%s\".\n%s", "read", path, std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    const bool read_error = std::ferror(f);
    std::fclose(f);
    if (read_error) {
        show_error("Can't %s file \"%s\".\n%s", "read", path, "Read error");
        return false;
    }
    if (data.size() < FILE_HEADER_SIZE + 12 || data[0] != 'B' || data[1] != 'M')
        return bad_file(path, "no \"BM\" header");
    const uint64_t length = data.size();
    const uint32_t bits_offset = get32(&data[10]);
    const uint8_t* h = &data[FILE_HEADER_SIZE];
    const uint32_t header_size = get32(h);

    BITMAPINFOHEADER info;
    info.biSize = header_size;
    size_t palette_entry = 4;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (header_size == 12) {
        info.biWidth = get16(h + 4);
        info.biHeight = get16(h + 6);
        info.biPlanes = get16(h + 8);
        info.biBitCount = get16(h + 10);
        palette_entry = 3;
    } else if (header_size == 40 || header_size == 52 || header_size == 56 || header_size == 64 ||
               header_size == 108 || header_size == 124) {
        if (length < FILE_HEADER_SIZE + header_size)
            return bad_file(path, "the header is cut short");
        info.biWidth = int32_t(get32(h + 4));
        info.biHeight = int32_t(get32(h + 8));
        info.biPlanes = get16(h + 12);
        info.biBitCount = get16(h + 14);
        info.biCompression = get32(h + 16);
        info.biSizeImage = get32(h + 20);
        info.biXPelsPerMeter = int32_t(get32(h + 24));
        info.biYPelsPerMeter = int32_t(get32(h + 28));
        info.biClrUsed = get32(h + 32);
        info.biClrImportant = get32(h + 36);
        if (header_size >= 52)
            for (int i = 0; i < (header_size >= 56 ? 4 : 3); ++i)
                masks[i] = get32(h + 40 + 4 * i);
    } else {
        return bad_file(path, "unknown header size");
    }
    if (header)
        *header = info;

    const uint16_t bpp = info.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return bad_file(path, "unsupported bits per pixel");
    const bool bitfields =
        info.biCompression == BI_BITFIELDS || info.biCompression == BI_ALPHABITFIELDS;
    if (info.biCompression != BI_RGB && !(bitfields && (bpp == 16 || bpp == 32)))
        return bad_file(path, "compressed bitmaps are not supported");
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == INT32_MIN)
        return bad_file(path, "bad size");
    const bool top_down = info.biHeight < 0;
    const int32_t height = top_down ? -info.biHeight : info.biHeight;
    const int32_t width = info.biWidth;

    // The colour table (or the masks of a 40-byte header) follow the header.
    uint64_t table_pos = FILE_HEADER_SIZE + header_size;
    if (bitfields && header_size == 40) {
        if (length < table_pos + 12)
            return bad_file(path, "the colour masks are cut short");
        for (int i = 0; i < 3; ++i)
            masks[i] = get32(&data[table_pos + 4 * i]);
        table_pos += 12;
    }
    if (!bitfields && bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (!bitfields && bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    uint32_t colours = 0;
    if (bpp <= 8) {
        colours = info.biClrUsed ? info.biClrUsed : (1u << bpp);
        if (colours > (1u << bpp))
            return bad_file(path, "too many colours");
        if (length < table_pos + uint64_t(colours) * palette_entry)
            return bad_file(path, "the colour table is cut short");
    }
    const uint64_t src_stride = row_bytes(width, bpp);
    if (uint64_t(bits_offset) + src_stride * uint64_t(height) > length)
        return bad_file(path, "the pixel data is cut short");
    if (bits_offset < table_pos)
        return bad_file(path, "the pixel data overlaps the header");

    const uint16_t out_bpp = bpp <= 8 ? bpp : 24;
    try {
        out.create(width, height, out_bpp);
    } catch (const KRV_EXCEPTION&) {
        return bad_file(path, "the bitmap is too large");
    }
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* e = &data[table_pos + size_t(i) * palette_entry];
        out.palette[i] = uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16);
    }
    out.x_pels_per_metre = info.biXPelsPerMeter;
    out.y_pels_per_metre = info.biYPelsPerMeter;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t file_row = top_down ? y : height - 1 - y;
        const uint8_t* src = &data[bits_offset + size_t(file_row) * src_stride];
        uint8_t* dst = out.row(y);
        if (bpp <= 8 || bpp == 24) {
            std::memcpy(dst, src, std::min<size_t>(src_stride, out.stride));
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = bpp == 16 ? get16(src + 2 * size_t(x)) : get32(src + 4 * size_t(x));
            dst[3 * x] = field(p, masks[2]);
            dst[3 * x + 1] = field(p, masks[1]);
            dst[3 * x + 2] = field(p, masks[0]);
        }
    }
    return true;
}
