// Every Gerber layer of the tracespace boards written as a DXF drawing and read back through the
// DXF import: the elements that come back are those the drawing's entities stand for (a round pad
// block is a pad again, a ring pad two wide arcs, a rectangle's SOLID and every hatch a polygon,
// a trace a trace, an arc an arc and a full circle two halves), and the layer read back covers
// the same area as the source: our bitmaps of both over the same window agree in dark pixels
// within 0.5 % and have no differing blob wider than 2 pixels.
#include "database/LYDESC.h"
#include "export/dxf_writer.h"
#include "export/export_settings.h"
#include "foundation/units.h"
#include "importers/DXF_IMPORT.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include "dxf_read_back_counts.h"
#include "gerbv_render.h"
#include "tracespace_board_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace dxf_read_back;

class DxfRoundTrip : public BatchRunEnv {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        saved_flags_ = g_app_settings.get(settings_field::dxf_export_flags);
    }
    void TearDown() override {
        g_app_settings.set(settings_field::dxf_export_flags, saved_flags_);
        BatchRunEnv::TearDown();
    }

    struct PIXELS {
        int w = 0, h = 0;
        std::vector<uint8_t> dark;
        bool at(int x, int y) const { return dark[size_t(y) * w + x] != 0; }
    };
    // Our bitmap of one layer over the window at the pixel size (mils).
    static PIXELS render(int layer, const lRECT& window, double pixel_mils) {
        RENDER_JOB job(false, &window, pixel_mils, false, nullptr, nullptr, 0, true);
        PIXELS p;
        EXPECT_TRUE(job.ready());
        if (!job.ready() || !job.render_layer_list({layer}))
            return p;
        const MonoBitmap& image = job.raster();
        p.w = image.width();
        p.h = image.height();
        p.dark.resize(size_t(p.w) * p.h);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                p.dark[size_t(y) * p.w + x] = image.get_pixel(x, y);
        return p;
    }

    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;

private:
    uint8_t saved_flags_ = 0;
};

TEST_F(DxfRoundTrip, BoardLayersComeBackWithTheirElementsAndArea) {
    const std::vector<std::string> files = tracespace_board_gerber_layers();
    ASSERT_GE(files.size(), 20u);
    DXF_EXPORT_OPTIONS options;
    options.unit = k_unit_mil;
    options.pads_at_trace_ends = false;
    DXF_IMPORT_OPTIONS read;
    read.scale = db_units_per(k_unit_mil);
    read.unit_name = "mil";
    read.override_units = true;
    int k = 0;
    for (const std::string& source : files) {
        SCOPED_TRACE(source);
        clear_job();
        const BATCH_IMPORT_RESULT imported = g_batch_gerber_importer(CString(source.c_str()));
        ASSERT_TRUE(imported.imported && imported.format_found);
        ASSERT_TRUE(render_any_layer_with_data(1));
        ASSERT_FALSE(render_any_layer_with_data(2));
        const KIND_COUNTS expected = counts_of(1, true);

        CString path = folder.file("layer" + std::to_string(k++) + ".dxf").c_str();
        std::vector<CString> written;
        ASSERT_TRUE(write_dxf_file(path, {1}, written, options)) << g_last_error_text.GetString();
        ASSERT_TRUE(import_dxf_with(path, 2, read)) << g_last_error_text.GetString();
        int last = 2;
        while (last < 255 && render_any_layer_with_data(last + 1))
            ++last;
        EXPECT_EQ(last, 2) << "everything comes back on one layer";
        const KIND_COUNTS again = counts_of(2, false);
        EXPECT_EQ(text_of(again), text_of(expected));

        // The same window around the source layer, at about 4 million pixels.
        const lRECT box = ELEMENT_TABLES[0].layers[1].extent(true, false, true);
        ASSERT_FALSE(box.is_inverted());
        lRECT window = box;
        const int32_t margin = int32_t(50 * g_db_units_per_mil);
        window.xmin -= margin;
        window.ymin -= margin;
        window.xmax += margin;
        window.ymax += margin;
        const double w_mils = (window.xmax - window.xmin) / g_db_units_per_mil;
        const double h_mils = (window.ymax - window.ymin) / g_db_units_per_mil;
        const double pixel = std::max(0.5, std::sqrt(w_mils * h_mils / 4e6));
        const PIXELS ours = render(1, window, pixel);
        const PIXELS back = render(2, window, pixel);
        ASSERT_GT(ours.w, 0);
        ASSERT_EQ(ours.w, back.w);
        ASSERT_EQ(ours.h, back.h);
        const DARK_COMPARISON c =
            compare_dark([&](int x, int y) { return ours.at(x, y); },
                         [&](int x, int y) { return back.at(x, y); }, ours.w, ours.h);
        EXPECT_GT(c.ours, 100);
        EXPECT_LE(std::abs(c.ours - c.theirs), c.ours * 0.005 + 1)
            << "dark pixels: source " << c.ours << ", read back " << c.theirs;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }
}

} // namespace
