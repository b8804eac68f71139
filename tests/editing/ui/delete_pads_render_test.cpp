// Delete Pads on a real layer with duplicates added: the stacked pads go, and the layer written
// back as RS-274X renders in gerbv like the source file (nothing the board showed was lost).

#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "editing/unused_pads.h"
#include "export/fine_gerber_import_env.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_dispatch.h"
#include "export/gerbv_render.h"
#include "support/export_gerber_env.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Imports a Gerber file into layer 1 of table 0, adds copies of some pads there, runs remove_pads
// on that layer and exports what is left. gerbv then draws the source and the export over one
// window, and their pixels are compared. The steps share global state (the element tables,
// g_delete_pads, the import sink), so their order matters.
class DeletePadsRender : public FineGerberImportEnv {};

TEST_F(DeletePadsRender, DuplicatesRemovedRenderLikeTheSource) {
    const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/orcad/rs232_cm.top";
    ASSERT_TRUE(import_gerber_file(source.c_str(), 1));
    const bool negative = g_import_sink.layer_negative();
    // A duplicate of every third pad.
    std::vector<std::pair<int, lPOINT>> copies;
    // k runs on across regions and sublayers, so pads 0, 3, 6 and so on are taken. They are only
    // gathered here, because adding them now would grow the lists being walked.
    int k = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (k++ % 3 == 0)
                        copies.push_back({r->slot, static_cast<PAD_ITEM*>(i)->pos});
    ASSERT_GT(copies.size(), 10u);
    for (const auto& [slot, p] : copies) {
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot);
        ASSERT_TRUE(add_pad_item(p));
    }
    g_delete_pads = DELETE_PADS_SETTINGS{};
    g_delete_pads.flags = DELETE_PADS_STACKED;
    // A lower bound, since stacked pads of the source layer itself count too.
    EXPECT_GE(remove_pads(LAYER_CHOOSER_BASE::range_of(1, 1), 0), int(copies.size()));

    GERBER_EXPORT_REQUEST req = request(EXPORT_RS274X, {layer_named(1, "cleaned.gbr", 5, negative)});
    req.settings.coord = {COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS, 3, 6};
    GERBER_EXPORT_RESULT r = export_layers(req);
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();

    const double db_per_inch = db_units_per(k_unit_inch);
    const lRECT box = ELEMENT_TABLES[0].layers[1].extent(true, false, true);
    // A 0.05 inch margin on each side, hence the 0.1 added to width and height.
    const double x0 = box.xmin / db_per_inch - 0.05, y0 = box.ymin / db_per_inch - 0.05;
    const double w = (box.xmax - box.xmin) / db_per_inch + 0.1;
    const double h = (box.ymax - box.ymin) / db_per_inch + 0.1;
    // Holds the image to about 6 million pixels: 6 x 4 inches gives sqrt(6e6 / 24) = 500 dpi.
    const int dpi = int(std::min(1000.0, std::sqrt(6e6 / (w * h))));
    // gerbv reads its window sizes with a decimal point: not in the comma locale of these tests.
    const char* locale = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer from getenv; afterwards locale is only
    // tested for null.
    const std::string saved = locale ? locale : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    RENDERED_IMAGE a = render_with_gerbv(source, folder.file("src.png"), dpi, w, h, x0, y0);
    RENDERED_IMAGE b =
        render_with_gerbv(r.files[0].GetString(), folder.file("out.png"), dpi, w, h, x0, y0);
    if (locale)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    ASSERT_FALSE(a.dark.empty());
    const long diff = differing_pixels(a, b);
    // The tolerance follows the source's dark area: 200000 dark pixels allow 1000 differing ones.
    EXPECT_LE(double(diff), 0.005 * double(a.dark_count()))
        << diff << " of " << a.dark_count() << " at " << dpi << " dpi";
}

} // namespace
