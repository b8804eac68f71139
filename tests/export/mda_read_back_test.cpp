// Real board layers written as MDA Autoplot and read back through the Gerber import: the MDA
// aperture list (APR ... EOA) defines every D code the layer uses again, each aperture with the
// extent of the original within a mil, and the layer keeps its pads, traces and arcs.
#include "database/DCODE_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "export/export_settings.h"
#include "export/mda_output.h"
#include "fine_gerber_import_env.h"
#include "gerber_nc_import/import_dispatch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

namespace {

class MdaReadBack : public FineGerberImportEnv,
                    public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        saved_ = g_app_settings.get(settings_field::mda_options);
    }
    void TearDown() override {
        g_app_settings.set(settings_field::mda_options, saved_);
        FineGerberImportEnv::TearDown();
    }
    uint8_t saved_ = 0;
};

// The extents of the defined apertures by D code.
std::map<int, lRECT> aperture_boxes() {
    std::map<int, lRECT> out;
    for (int d = 10; d < 10000; ++d)
        if (const APERTURE* a = find_dcode_aperture(d); a && a->shape != k_shape_undefined)
            out[d] = a->bounding_box(true);
    return out;
}

TEST_P(MdaReadBack, AperturesAndElementsComeBack) {
    // Apertures in mils and in database units, with and without line ends.
    for (const uint8_t options : {uint8_t(MDA_LINE_ENDS | MDA_APERTURES_IN_MILS), uint8_t(0)}) {
        SCOPED_TRACE(int(options));
        g_app_settings.set(settings_field::mda_options, options);
        clear_database(true, false);
        clear_dcode_table();
        const std::string source =
            std::string(QUILLON_TESTDATA_DIR "/tracespace/boards/") + GetParam();
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1)) << g_last_error_text.GetString();
        const ELEMENT_COUNTS before = layer_kind_counts_both(1, false);
        const std::map<int, lRECT> boxes = aperture_boxes();
        ASSERT_FALSE(boxes.empty());
        ASSERT_TRUE(export_layers(request(EXPORT_MDA, {layer_named(1, "m.mda")})).ok)
            << g_last_error_text.GetString();
        ASSERT_NE(folder.read("m.mda").find("APR,"), std::string::npos);

        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(folder.file("m.mda").c_str(), 1))
            << g_last_error_text.GetString();
        const ELEMENT_COUNTS after = layer_kind_counts_both(1, false);
        for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC})
            EXPECT_EQ(after.n[kind], before.n[kind]) << "kind " << kind;
        const double mil = db_units_per(k_unit_mil);
        const std::map<int, lRECT> read = aperture_boxes();
        int compared = 0;
        for (const auto& [d, box] : boxes) {
            const auto it = read.find(d);
            // A D code the layer does not use is not listed.
            if (it == read.end())
                continue;
            ++compared;
            EXPECT_NEAR(it->second.xmin, box.xmin, mil) << "D" << d;
            EXPECT_NEAR(it->second.ymin, box.ymin, mil) << "D" << d;
            EXPECT_NEAR(it->second.xmax, box.xmax, mil) << "D" << d;
            EXPECT_NEAR(it->second.ymax, box.ymax, mil) << "D" << d;
        }
        EXPECT_GE(compared, 3);
    }
}

// A merged paint and scratch pair: the paint layer's file names the scratch layer's, which is
// read after it onto the layer above, scratch, with the colour, type and board layer of the
// paint layer; the job's plotter resolution travels as the addressing and comes back as the
// Setup menu stores it.
TEST_F(MdaReadBack, AMergedPairComesBackAsPaintAndScratchLayers) {
    g_app_settings.set(settings_field::mda_options,
                       uint8_t(MDA_LINE_ENDS | MDA_MERGE_PAINT_SCRATCH));
    const std::string source =
        std::string(QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno/arduino-uno.cmp");
    ASSERT_TRUE(import_gerber_file(source.c_str(), 1)) << g_last_error_text.GetString();
    ASSERT_TRUE(import_gerber_file(source.c_str(), 2)) << g_last_error_text.GetString();
    const ELEMENT_COUNTS counts = layer_kind_counts_both(1, false);
    layer_desc(2).state |= LAYER_SCRATCH;
    const uint8_t resolution = g_job_setup.plotter_resolution;
    g_job_setup.plotter_resolution = '5'; // 8000 dpi: eighth steps
    const GERBER_EXPORT_RESULT r = export_layers(
        request(EXPORT_MDA, {layer_named(1, "paint.mda"), layer_named(2, "scratch.mda")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    ASSERT_NE(folder.read("paint.mda").find("G04%ADRS=EIGHTH;%*"), std::string::npos);

    clear_database(true, false);
    clear_dcode_table();
    g_job_setup.plotter_resolution = 0;
    layer_desc(3).set_color_index(7);
    layer_desc(3).type = k_lt_sig;
    layer_desc(3).bnum = 9;
    ASSERT_TRUE(import_gerber_file(folder.file("paint.mda").c_str(), 3))
        << g_last_error_text.GetString();
    EXPECT_EQ(g_job_setup.plotter_resolution, '5');
    g_job_setup.plotter_resolution = resolution;
    for (int layer : {3, 4}) {
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC})
            EXPECT_EQ(c.n[kind], counts.n[kind]) << "layer " << layer << " kind " << kind;
    }
    EXPECT_FALSE(layer_has_data(5));
    EXPECT_EQ(layer_desc(3).state & LAYER_SCRATCH, 0u);
    EXPECT_NE(layer_desc(4).state & LAYER_SCRATCH, 0u);
    EXPECT_EQ(layer_desc(4).colour, layer_desc(3).colour);
    EXPECT_EQ(layer_desc(4).type, layer_desc(3).type);
    EXPECT_EQ(layer_desc(4).bnum, layer_desc(3).bnum);
    for (int layer = 1; layer <= 5; ++layer)
        reset_layer_desc(layer);
}

INSTANTIATE_TEST_SUITE_P(Layers, MdaReadBack,
                         ::testing::Values("arduino-uno/arduino-uno.cmp",
                                           "arduino-uno/arduino-uno.sol",
                                           "8bit-mixtape/mixtape.gtl"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(name.rfind('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
