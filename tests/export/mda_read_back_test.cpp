// Real board layers written as MDA Autoplot and read back through the Gerber import: the MDA
// aperture list (APR ... EOA) defines every D code the layer uses again, each aperture with the
// extent of the original within a mil, and the layer keeps its pads, traces and arcs.
#include "database/DCODE_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/element_counts.h"
#include "database/element_items.h"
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
