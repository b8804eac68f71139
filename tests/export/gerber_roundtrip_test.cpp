// Every Gerber board layer of the shared test data is imported, exported as RS-274X and as X2,
// and checked two ways: each output imports back with the same element counts per kind, and
// gerbv renders each output like the source file.

#include "database/element_counts.h"
#include "fine_gerber_import_env.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerbv_render.h"
#include "support/export_gerber_env.h"
#include "tracespace_board_layers.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
std::string counts_text(const ELEMENT_COUNTS& c) {
    std::string s;
    for (int k = 0; k <= KIND_POLYGON; ++k)
        s += std::to_string(c.n[k]) + " ";
    return s;
}
} // namespace

class GerberRoundTripTest : public FineGerberImportEnv {};

TEST_F(GerberRoundTripTest, BoardLayersExportAndReadBackAlike) {
    std::vector<std::string> files = tracespace_board_gerber_layers();
    ASSERT_GE(files.size(), 20u);
    const double db_per_inch = db_units_per(k_unit_inch);
    for (const std::string& source : files) {
        SCOPED_TRACE(source);
        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1));
        ELEMENT_COUNTS original = layer_kind_counts_both(1, false);
        lRECT box = ELEMENT_TABLES[0].layers[1].extent(true, false, true);
        ASSERT_FALSE(box.is_inverted());
        // The window: the layer's box with a margin, at most about 6 million pixels.
        double x0 = box.xmin / db_per_inch - 0.05, y0 = box.ymin / db_per_inch - 0.05;
        double w = (box.xmax - box.xmin) / db_per_inch + 0.1;
        double h = (box.ymax - box.ymin) / db_per_inch + 0.1;
        int dpi = int(std::min(1000.0, std::sqrt(6e6 / (w * h))));

        for (EXPORT_KIND kind : {EXPORT_RS274X, EXPORT_X2}) {
            SCOPED_TRACE(kind == EXPORT_X2 ? "X2" : "RS-274X");
            std::string name = std::string(kind == EXPORT_X2 ? "x2_" : "x_") + "out.gbr";
            // The file's image polarity, as the import found it.
            GERBER_EXPORT_REQUEST req =
                request(kind, {layer_named(1, name.c_str(), 5, g_import_sink.layer_negative())});
            req.settings.coord = {COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS, 3, 6};
            GERBER_EXPORT_RESULT r = export_layers(req);
            ASSERT_TRUE(r.ok) << g_last_error_text.GetString();

            // Read back into layer 2.
            ASSERT_TRUE(import_gerber_file(r.files[0], 2));
            ELEMENT_COUNTS again = layer_kind_counts_both(2, false);
            EXPECT_EQ(counts_text(again), counts_text(original));
            ELEMENT_TABLES[0].layers[2].delete_elements(false);

            // Rendered over the same window as the source.
            RENDERED_IMAGE a = render_with_gerbv(source, folder.file("src.png"), dpi, w, h, x0, y0);
            RENDERED_IMAGE b = render_with_gerbv(r.files[0].GetString(), folder.file("out.png"),
                                                 dpi, w, h, x0, y0);
            ASSERT_FALSE(a.dark.empty());
            long diff = differing_pixels(a, b);
            EXPECT_LE(double(diff), 0.005 * double(a.dark_count()))
                << diff << " of " << a.dark_count() << " at " << dpi << " dpi";
        }
    }
}
