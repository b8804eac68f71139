/*
 * Drives gerbv as an external process and turns its PNG output into a bitmap of dark and light
 * pixels that tests can compare. A render runs gerbv to completion, decodes the file it wrote
 * through libpng, then thresholds the gray levels. Comparisons work either on two such bitmaps or
 * on predicates asked per pixel, so a picture from another source needs no conversion first.
 * Failures on the rendering path are recorded as non-fatal test failures, and the caller still
 * gets a value back.
 */
#include "gerbv_render.h"

#include "foundation/programs.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

long RENDERED_IMAGE::dark_count() const {
    long n = 0;
    for (bool d : dark)
        n += d;
    return n;
}

RENDERED_IMAGE render_with_gerbv(const std::string& gerber_path, const std::string& png_path,
                                 int dpi, double w_inch, double h_inch, double x0, double y0) {
    RENDERED_IMAGE image;
    char window[64];
    // Nine significant digits keep fractional inches while dropping trailing zeros: 8.5 and 11
    // give "8.5x11".
    std::snprintf(window, sizeof window, "%.9gx%.9g", w_inch, h_inch);
    char origin[64];
    std::snprintf(origin, sizeof origin, "%.9gx%.9g", x0, y0);
    std::vector<CString> args = {"-x",
                                 "png",
                                 "-D",
                                 std::to_string(dpi).c_str(),
                                 "-W",
                                 window,
                                 "-O",
                                 origin,
                                 "-B",
                                 "0",
                                 "-b",
                                 "#FFFFFF",
                                 "-f",
                                 "#000000FF",
                                 "-o",
                                 png_path.c_str(),
                                 gerber_path.c_str()};
    int rc = run_and_wait("gerbv", args, true);
    // EXPECT rather than ASSERT, because a fatal assertion needs a void function; hence the
    // explicit return after it.
    EXPECT_EQ(rc, 0) << "gerbv is needed for this test (apt-get install gerbv)";
    if (rc != 0)
        return image;
    std::vector<uint8_t> pixels;
    if (!read_png_gray(png_path, pixels, image.width, image.height)) {
        ADD_FAILURE() << "cannot read " << png_path;
        return image;
    }
    image.dark.resize(pixels.size());
    // Gray 127 counts as dark and 128 as light.
    for (size_t i = 0; i < pixels.size(); ++i)
        image.dark[i] = pixels[i] < 128;
    return image;
}

bool read_png_gray(const std::string& path, std::vector<uint8_t>& gray, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format must be set between the two libpng calls: the first fills in the size, and
    // PNG_IMAGE_SIZE depends on both size and format.
    image.format = PNG_FORMAT_GRAY;
    gray.assign(PNG_IMAGE_SIZE(image), 0);
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) {
        // Releases what libpng still holds for the image; w, h and the buffer are already changed
        // by now, so callers must go by the return value.
        png_image_free(&image);
        return false;
    }
    return true;
}

bool read_png_rgb(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    // Three bytes a pixel in this format, so a 10 x 4 image takes 120 bytes.
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

long differing_pixels(const RENDERED_IMAGE& a, const RENDERED_IMAGE& b) {
    // Images of unequal size count as wholly different: 100 against 120 pixels gives 120. Two
    // empty images give 0, so a failed pair shows only through the failures recorded while
    // rendering.
    if (a.dark.size() != b.dark.size())
        return long(std::max(a.dark.size(), b.dark.size()));
    long n = 0;
    for (size_t i = 0; i < a.dark.size(); ++i)
        n += a.dark[i] != b.dark[i];
    return n;
}

DARK_COMPARISON compare_dark(const std::function<bool(int, int)>& ours,
                             const std::function<bool(int, int)>& theirs, int w, int h) {
    DARK_COMPARISON c;
    std::vector<uint8_t> diff(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool a = ours(x, y), b = theirs(x, y);
            c.ours += a;
            c.theirs += b;
            diff[size_t(y) * w + x] = a != b;
        }
    // A pixel counts as wide when its whole 3 x 3 neighbourhood differs. A strip 2 pixels across
    // adds nothing, a 3 x 3 blob adds 1 and a 5 x 4 blob adds 3 * 2 = 6. Starting at 1 and
    // stopping before the last row and column keeps the neighbourhood inside the image.
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy)
                for (int dx = -1; dx <= 1 && all; ++dx)
                    all = diff[size_t(y + dy) * w + x + dx];
            c.wide += all;
        }
    return c;
}

const GERBV_EXCLUSION* find_exclusion(std::span<const GERBV_EXCLUSION> table,
                                      const std::string& file) {
    for (const GERBV_EXCLUSION& e : table)
        if (file == e.file)
            return &e;
    return nullptr;
}

std::string gerbv_readable_source(const std::string& path, const std::string& copy_path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    std::string out, line;
    bool tool_zero_defined = false, t2_used = false;
    while (std::getline(lines, line)) {
        // A digit after "T0" means another tool, so "T01" is left alone, while a bare "T0",
        // "T0C0.006" and "T0" before a carriage return all match.
        const bool t0 =
            line.rfind("T0", 0) == 0 && (line.size() == 2 || !std::isdigit((unsigned char)line[2]));
        tool_zero_defined = tool_zero_defined || (t0 && line.size() > 2 && line[2] == 'C');
        t2_used = t2_used || (line.rfind("T2", 0) == 0 &&
                              (line.size() == 2 || !std::isdigit((unsigned char)line[2])));
        out += (t0 ? "T2" + line.substr(2) : line) + "\n";
    }
    // Without a sized tool 0 the rewritten text is dropped and no copy is made; an unreadable file
    // also ends here, as it yields no lines.
    if (!tool_zero_defined)
        return path;
    EXPECT_FALSE(t2_used) << path << " uses T2 itself";
    std::ofstream copy(copy_path, std::ios::binary);
    copy << out;
    EXPECT_TRUE(copy.good()) << copy_path;
    return copy_path;
}

int64_t edge_pixels(const std::function<bool(int, int)>& dark, int w, int h) {
    int64_t n = 0;
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x)
            if (dark(x, y) &&
                (!dark(x - 1, y) || !dark(x + 1, y) || !dark(x, y - 1) || !dark(x, y + 1)))
                ++n;
    return n;
}

bool write_dark_difference_png(const std::string& png_path,
                               const std::function<bool(int, int)>& ours,
                               const std::function<bool(int, int)>& theirs, int w, int h) {
    // Starts all white, so pixels light in both need no write; clearing two channels below leaves
    // pure red or pure blue.
    std::vector<uint8_t> rgb(size_t(w) * h * 3, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool a = ours(x, y), b = theirs(x, y);
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            if (a && b)
                p[0] = p[1] = p[2] = 0;
            else if (a)
                p[1] = p[2] = 0;
            else if (b)
                p[0] = p[1] = 0;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, png_path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}
