// An MDA Autoplot file read through File > Import > Gerber... (32869) of the running program: a
// real board layer written as MDA with a custom aperture of curved outlines and a square-ended
// arc comes back with its elements, its apertures (curves as arcs, the arc with square ends) and
// the job's plotter resolution as the Setup menu shows it, and stays so when saved and opened.
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/job_file.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "export/mda_output.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include "chosen_file_driver.h"
#include "real_app_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MdaImportMenu : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        start({});
    }

    // The primitive types of D code `number` and how many of its outlines are curved.
    static std::vector<int> primitive_types(int number, int* curved) {
        std::vector<int> types;
        *curved = 0;
        const APERTURE* a = find_dcode_aperture(number);
        if (!a || a->shape != k_shape_custom)
            return types;
        for_each_primitive_fn(a->primitive_list(), [&](const PRIM_TYPE* p) {
            types.push_back(p->type);
            if (p->type == k_prim_polyset && p->to_poly_group()->has_arcs())
                ++*curved;
            return true;
        });
        return types;
    }
};

TEST_F(MdaImportMenu, AnMdaFileImportsThroughTheGerberRow) {
    // A silk layer with arc strokes.
    const std::string source =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/pick-and-place/LED.frontsilk.gbr";
    ASSERT_TRUE(app->document()->ImportFiles({CString(source.c_str())}))
        << g_last_error_text.GetString();
    const ELEMENT_COUNTS counts = layer_kind_counts_both(1, false);
    ASSERT_GT(counts.n[KIND_ARC], 0);

    // D900: a disc with a curved cut-out and a square-ended quarter arc, placed once.
    const int32_t mil = int32_t(db_units_per(k_unit_mil));
    PrimListBuffer list;
    list.append_polyset(1, lPOLYGROUP(lPOLY(0, 0, 60 * mil)));
    list.append_polyset(0, lPOLYGROUP(lPOLY(END_PTS({-10 * mil, 0}, {10 * mil, 0}), 8 * mil, 1)));
    lARC arc;
    arc.centre = lPOINT(0, 0);
    arc.start = lPOINT(40 * mil, 0);
    arc.end = lPOINT(0, 40 * mil);
    arc.complete(true);
    int32_t* b = list.append(1, k_prim_arc, 9)->body();
    const int32_t v[9] = {4 * mil,      arc.start.x,  arc.start.y, arc.end.x,    arc.end.y,
                          arc.centre.x, arc.centre.y, arc.radius,  arc.quadrants};
    std::copy(v, v + 9, b);
    MACRO_BUILDER builder("curved", 1);
    builder.add_list(list.header());
    APERTURE m;
    ASSERT_TRUE(builder.assign_to(m));
    ASSERT_TRUE(define_dcode(m, 900));
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(900));
    ASSERT_TRUE(add_pad_item(lPOINT(500 * mil, 500 * mil)));

    const uint8_t options = g_app_settings.get(settings_field::mda_options);
    g_app_settings.set(settings_field::mda_options, uint8_t(MDA_LINE_ENDS));
    g_job_setup.plotter_resolution = '4'; // 4000 dpi: quarter steps
    GERBER_EXPORT_REQUEST req;
    req.kind = EXPORT_MDA;
    req.folder = folder.path().string().c_str();
    req.layers = {export_layer_of(1)};
    req.layers[0].name = "board.mda";
    req.quiet = true;
    req.settings.time_stamp_header = false;
    req.settings.coord = {COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS, 2, 6};
    const bool written = export_layers(req).ok;
    g_app_settings.set(settings_field::mda_options, options);
    ASSERT_TRUE(written) << g_last_error_text.GetString();

    clear_database(true, false);
    clear_dcode_table();
    g_job_setup.plotter_resolution = 0;
    app->document()->SetModifiedFlag(false);
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), 32869, folder.file("board.mda"), &dialogs);
    EXPECT_EQ(dialogs, 1);
    const ELEMENT_COUNTS read = layer_kind_counts_both(1, false);
    for (int kind : {KIND_TRACE, KIND_ARC, KIND_POLYGON})
        EXPECT_EQ(read.n[kind], counts.n[kind]) << "kind " << kind;
    EXPECT_EQ(read.n[KIND_PAD], counts.n[KIND_PAD] + 1);
    int curved = 0;
    const std::vector<int> expected{k_prim_polyset, k_prim_polyset, k_prim_arc};
    EXPECT_EQ(primitive_types(900, &curved), expected);
    EXPECT_EQ(curved, 2);
    // The Setup menu shows the resolution the file's addressing asked for.
    app->main_frame()->update_menu_states();
    EXPECT_TRUE(app->main_frame()->action(33234)->isChecked()) << "4000 dpi";
    EXPECT_FALSE(app->main_frame()->action(33231)->isChecked()) << "Don't Care";

    // Saved and opened again, the job is the same.
    const std::vector<std::string> signature = layer_dcode_signature();
    const std::string saved = folder.file("board.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    clear_database(true, false);
    g_job_setup.plotter_resolution = 0;
    ASSERT_TRUE(app->document()->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(layer_dcode_signature(), signature);
    EXPECT_EQ(primitive_types(900, &curved), expected);
    EXPECT_EQ(curved, 2);
    EXPECT_EQ(g_job_setup.plotter_resolution, '4');
    g_job_setup.plotter_resolution = 0;
}

} // namespace
