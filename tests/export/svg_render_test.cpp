// The SVG pictures of real boards against our own bitmaps: each Gerber layer of the tracespace
// boards is imported, written as an SVG picture (print_to_svg), checked with `xmllint --noout`,
// rendered by rsvg-convert at the picture's own size and compared with our renderer's bitmap of
// the picture's area at the picture's scale. Pixels more than half in the layer colour are the
// layer's dark pixels; no differing blob is wider than 2 pixels, and the dark counts agree within
// 0.5 % plus what snapping to whole picture units moves (a third of a pixel per edge pixel).
// Black and white backgrounds, and negative layers (the layer colour is then the background).
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_operations.h"
#include "database/layer_palette.h"
#include "export/SVG_WRITER.h"
#include "export/print_to_svg.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/oracle_record.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include "gerbv_render.h"
#include "tracespace_board_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

// Files whose dark counts are not compared (the blob rule still holds), with the reason.
const GERBV_EXCLUSION k_shape_only[] = {
    {"tracespace/boards/8bit-mixtape/mixtape.gto", GerbvExcluded::shape,
     "silkscreen text of strokes one or two picture units wide: whole-unit widths and rsvg's "
     "antialiased edges decide whole strokes"},
    {"tracespace/boards/arduino-uno/arduino-uno.gko", GerbvExcluded::shape,
     "an outline of strokes one or two picture units wide"},
};

class SvgRender : public BatchRunEnv {
protected:
    // Imports the file as layer 1; false when it does not import.
    bool import(const std::string& path) {
        clear_job();
        const BATCH_IMPORT_RESULT r = g_batch_gerber_importer(CString(path.c_str()));
        return r.imported && r.format_found && render_any_layer_with_data(1);
    }

    // Writes the picture of layer 1 and compares it with our bitmap.
    void check_layer(const std::string& name, bool white, bool negative) {
        SCOPED_TRACE(name + (white ? " on white" : " on black") + (negative ? ", negative" : ""));
        if (negative)
            LAYER_DESCRIPTORS[1].state |= LAYER_NEGATIVE;
        const std::string svg = folder.file("picture.svg");
        ASSERT_TRUE(print_to_svg(svg.c_str(), false, white));

        const std::string text = folder.read("picture.svg");
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(text, m, std::regex("width=\"([0-9]+)\" height=\"([0-9]+)\"")));
        const int w = std::stoi(m[1]), h = std::stoi(m[2]);
        // The picture's area in database units, as the writer maps it.
        const lRECT box = extent_all_tables(true, true, true, 1);
        SVG_WRITER probe("", box, "black");
        const double s = probe.scale();
        lRECT area;
        area.xmin = int32_t(std::lround(box.xmin - SVG_WRITER::k_margin / s));
        area.ymax = int32_t(std::lround(box.ymax + SVG_WRITER::k_margin / s));
        area.xmax = int32_t(std::lround(area.xmin + w / s));
        area.ymin = int32_t(std::lround(area.ymax - h / s));
        RENDER_JOB job(false, &area, 1.0 / (s * g_db_units_per_mil), false, nullptr, nullptr, 0,
                       true);
        ASSERT_TRUE(job.ready());
        ASSERT_TRUE(job.render_layer_list({1}));
        const MonoBitmap& ours = job.raster();
        const int cw = std::min(w, int(ours.width())), ch = std::min(h, int(ours.height()));
        ASSERT_LE(std::abs(ours.width() - w), 1);
        ASSERT_LE(std::abs(ours.height() - h), 1);

        // rsvg blends an edge pixel's colour in proportion to its coverage, channel by channel:
        // on the channel where the layer colour and the background differ most, a pixel more
        // than half covered is the layer's. (A gray level in linear light, as libpng's gray
        // conversion gives, would move that point for dark colours on black.)
        const uint32_t colour = layer_rgb_on(1, white ? "white" : "black");
        const int background = white ? 255 : 0;
        int channel = 0, span = 0;
        for (int k = 0; k < 3; ++k) {
            const int d = int((colour >> (8 * k)) & 0xFF) - background;
            if (std::abs(d) > std::abs(span)) {
                span = d;
                channel = k;
            }
        }
        ASSERT_NE(span, 0) << "the layer colour is the background";
        // What xmllint and rsvg-convert answer is kept in a record (oracle_record.h), keyed by
        // the picture, our bitmap, the rule for the layer's pixels and the programs' versions.
        ORACLE_DIGEST digest;
        digest.add(versions).add(std::string_view(text)).add(int64_t(channel)).add(int64_t(span));
        digest.add(int64_t(background));
        digest.add_pixels([&](int x, int y) { return ours.get_pixel(x, y); }, cw, ch);
        const std::string case_name = fs::relative(name, QUILLON_TESTDATA_DIR).string() +
                                      (white ? ":white" : ":black") + (negative ? ":negative" : "");
        DARK_COMPARISON c;
        if (const auto v = record.find(case_name, digest.value()); v && v->size() == 4) {
            EXPECT_EQ((*v)[0], 0) << "xmllint found the picture malformed";
            c = {int64_t((*v)[1]), int64_t((*v)[2]), int64_t((*v)[3])};
        } else {
            const int lint = std::system(("xmllint --noout '" + svg + "'").c_str());
            ASSERT_EQ(lint, 0);
            const std::string png = folder.file("picture.png");
            fs::remove(png);
            ASSERT_EQ(std::system(("rsvg-convert -w " + std::to_string(w) + " -h " +
                                   std::to_string(h) + " -o '" + png + "' '" + svg + "'")
                                      .c_str()),
                      0);
            std::vector<uint8_t> rgb;
            int pw = 0, ph = 0;
            ASSERT_TRUE(read_png_rgb(png, rgb, pw, ph));
            ASSERT_EQ(pw, w);
            ASSERT_EQ(ph, h);
            c = compare_dark([&](int x, int y) { return ours.get_pixel(x, y); },
                             [&](int x, int y) {
                                 const int v = rgb[(size_t(y) * w + x) * 3 + channel];
                                 // Negative: the background word's pixels are the clear ones.
                                 return 2 * (v - background) * (span > 0 ? 1 : -1) > std::abs(span);
                             },
                             cw, ch);
            record.keep(case_name, digest.value(),
                        {double(lint), double(c.ours), double(c.theirs), double(c.wide)});
        }
        // The picture's coordinates, radii and widths are whole picture units: each edge may
        // move by up to half a pixel, a rounding that differs from edge to edge. Beyond 0.5 %,
        // the counts may differ by a third of the edge pixels of our image (dark pixels with a
        // light neighbour); the tracespace layers differ by at most 0.26 of them (mixtape.gml).
        const int64_t edge =
            edge_pixels([&](int x, int y) { return ours.get_pixel(x, y); }, cw, ch);
        const std::string relative = fs::relative(name, QUILLON_TESTDATA_DIR).string();
        if (!find_exclusion(k_shape_only, relative)) {
            EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + edge / 3 + 2)
                << "dark pixels: ours " << c.ours << ", rsvg " << c.theirs << ", edge pixels "
                << edge;
        }
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
        if (negative)
            LAYER_DESCRIPTORS[1].state &= uint8_t(~LAYER_NEGATIVE);
    }

    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
    ORACLE_RECORD record{"tests/export/fixtures/svg_render.txt"};
    std::string versions;
};

TEST_F(SvgRender, BoardLayersAgreeWithOurBitmaps) {
    const std::string rsvg = oracle_version("rsvg-convert --version");
    ASSERT_NE(rsvg, "none") << "rsvg-convert (librsvg2-bin) is not installed";
    const std::string xmllint = oracle_version("xmllint --version 2>&1");
    ASSERT_NE(xmllint, "none") << "xmllint (libxml2-utils) is not installed";
    versions = rsvg + "; " + xmllint;
    const std::vector<std::string> files = tracespace_board_gerber_layers();
    ASSERT_GT(files.size(), 10u);
    int k = 0;
    for (const std::string& file : files) {
        if (!import(file)) {
            ADD_FAILURE() << file << " does not import";
            continue;
        }
        // Layer colours differ from layer to layer; a few layers on white and as negatives.
        check_layer(file, false, false);
        if (k % 4 == 1)
            check_layer(file, true, false);
        if (k % 4 == 2)
            check_layer(file, true, true);
        if (k % 4 == 3)
            check_layer(file, false, true);
        ++k;
    }
}

} // namespace
