// The combined SVG picture (all visible layers in one picture, a group per layer at opacity 0.6)
// of real boards against our own bitmaps: each layer's group, taken out alone at full opacity, is
// rendered by rsvg-convert at the picture's size and compared with our renderer's bitmap of that
// layer over the picture's area: no differing blob wider than 2 pixels, dark counts within 0.5 %
// plus a third of the edge pixels (coordinates are whole picture units, as in the layer pictures).
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/layer_operations.h"
#include "database/layer_palette.h"
#include "export/SVG_WRITER.h"
#include "export/print_to_svg.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/boolean_engine_guard.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include "gerbv_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The top-level groups of the combined picture that carry the layers' opacity: [begin, end) of
// each in the text.
std::vector<std::pair<size_t, size_t>> layer_groups(const std::string& text) {
    std::vector<std::pair<size_t, size_t>> out;
    const std::string mark = "fill-opacity=\"0.600000\"";
    size_t at = 0;
    while ((at = text.find("<g ", at)) != std::string::npos) {
        const size_t tag_end = text.find('>', at);
        if (tag_end == std::string::npos ||
            text.substr(at, tag_end - at).find(mark) == std::string::npos) {
            at += 3;
            continue;
        }
        int depth = 0;
        size_t p = at;
        for (;;) {
            const size_t open = text.find("<g", p + 1), close = text.find("</g>", p + 1);
            if (close == std::string::npos)
                return out;
            if (open != std::string::npos && open < close) {
                // A self-closed group does not nest.
                const size_t end = text.find('>', open);
                if (end != std::string::npos && text[end - 1] != '/')
                    ++depth;
                p = open;
            } else {
                p = close;
                if (depth-- == 0)
                    break;
            }
        }
        out.emplace_back(at, p + 4);
        at = p + 4;
    }
    return out;
}

class SvgCombinedRender : public BatchRunEnv {
protected:
    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
    EngineGuard engine_;
};

TEST_F(SvgCombinedRender, EachLayersGroupAgreesWithOurBitmapOfTheLayer) {
    ASSERT_EQ(std::system("rsvg-convert --version > /dev/null 2>&1"), 0)
        << "rsvg-convert (librsvg2-bin) is not installed";
    const std::string board = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/";
    const std::vector<std::string> files = {board + "arduino-uno/arduino-uno.cmp",
                                            board + "arduino-uno/arduino-uno.sol",
                                            board + "arduino-uno/arduino-uno.stc"};
    std::vector<int> layers;
    for (const std::string& f : files) {
        const int layer = int(layers.size()) + 1;
        ASSERT_TRUE(import_gerber_file(CString(f.c_str()), layer)) << f;
        LAYER_DESCRIPTORS[layer].state |= LAYER_VISIBLE;
        layers.push_back(layer);
    }
    ASSERT_EQ(svg_layers(), layers);
    for (const bool white : {false, true}) {
        SCOPED_TRACE(white ? "on white" : "on black");
        const std::string svg = folder.file("combined.svg");
        ASSERT_TRUE(print_to_svg(svg.c_str(), false, white)) << g_last_error_text.GetString();
        std::string text;
        {
            std::ifstream in(svg, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(text, m, std::regex("width=\"([0-9]+)\" height=\"([0-9]+)\"")));
        const int w = std::stoi(m[1]), h = std::stoi(m[2]);
        const auto groups = layer_groups(text);
        ASSERT_EQ(groups.size(), layers.size());

        // The picture's area in database units, as the writer maps it.
        LAYER_CHOOSER_BASE set;
        for (int layer : layers)
            set.set(layer, true);
        const lRECT box = extent_unselected_selected(true, true, true, &set);
        SVG_WRITER probe("", box, "black");
        const double s = probe.scale();
        lRECT area;
        area.xmin = int32_t(std::lround(box.xmin - SVG_WRITER::k_margin / s));
        area.ymax = int32_t(std::lround(box.ymax + SVG_WRITER::k_margin / s));
        area.xmax = int32_t(std::lround(area.xmin + w / s));
        area.ymin = int32_t(std::lround(area.ymax - h / s));

        for (size_t k = 0; k < layers.size(); ++k) {
            SCOPED_TRACE(files[k]);
            // The group alone, at full opacity.
            std::string group = text.substr(groups[k].first, groups[k].second - groups[k].first);
            group.replace(group.find("0.600000"), 8, "1");
            const std::string alone =
                text.substr(0, groups.front().first) + group + text.substr(groups.back().second);
            const std::string one = folder.file("layer.svg"), png = folder.file("layer.png");
            {
                std::ofstream out(one, std::ios::binary);
                out << alone;
            }
            fs::remove(png);
            ASSERT_EQ(std::system(("rsvg-convert -w " + std::to_string(w) + " -h " +
                                   std::to_string(h) + " -o '" + png + "' '" + one + "'")
                                      .c_str()),
                      0);
            std::vector<uint8_t> rgb;
            int pw = 0, ph = 0;
            ASSERT_TRUE(read_png_rgb(png, rgb, pw, ph));
            ASSERT_EQ(pw, w);
            ASSERT_EQ(ph, h);

            RENDER_JOB job(false, &area, 1.0 / (s * g_db_units_per_mil), false, nullptr, nullptr, 0,
                           true);
            ASSERT_TRUE(job.ready());
            ASSERT_TRUE(job.render_layer_list({layers[k]}));
            const MonoBitmap& ours = job.raster();
            ASSERT_LE(std::abs(ours.width() - w), 1);
            ASSERT_LE(std::abs(ours.height() - h), 1);
            const int cw = std::min(w, int(ours.width())), ch = std::min(h, int(ours.height()));

            // The channel where the layer colour and the background differ most decides a pixel
            // (more than half covered is the layer's), as for the layer pictures.
            const uint32_t colour = layer_rgb_on(layers[k], white ? "white" : "black");
            const int background = white ? 255 : 0;
            int channel = 0, span = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = int((colour >> (8 * c)) & 0xFF) - background;
                if (std::abs(d) > std::abs(span)) {
                    span = d;
                    channel = c;
                }
            }
            ASSERT_NE(span, 0) << "the layer colour is the background";
            const DARK_COMPARISON c =
                compare_dark([&](int x, int y) { return ours.get_pixel(x, y); },
                             [&](int x, int y) {
                                 const int v = rgb[(size_t(y) * w + x) * 3 + channel];
                                 return 2 * (v - background) * (span > 0 ? 1 : -1) > std::abs(span);
                             },
                             cw, ch);
            const int64_t edge =
                edge_pixels([&](int x, int y) { return ours.get_pixel(x, y); }, cw, ch);
            EXPECT_GT(c.ours, 0);
            EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + edge / 3 + 2)
                << "dark pixels: ours " << c.ours << ", rsvg " << c.theirs << ", edge pixels "
                << edge;
            EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
        }
    }
}

} // namespace
