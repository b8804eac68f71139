// A negative layer of a real board written as DXF is the inverse of its image within its
// extent grown by 2000 resolution units. Each board layer is exported twice as hatches ("Export
// all data as polygons"), once as it is and once marked negative; dxf_hatch_areas.py (beside
// this file: python3-ezdxf reads the hatches, python3-shapely measures them by the even-odd rule
// of DXF hatches) finds no audit error, the two drawings do not overlap, together they fill
// exactly the layer's extent grown by the margin, the positive's area is the layer's and the
// negative's that extent's less the positive's, within 0.1 %.
#include "database/LYDESC.h"
#include "database/layer_operations.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "foundation/units.h"
#include "polysets/GRP_QT.h"
#include "support/boolean_engine_guard.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/program_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class DxfNegativeBoard : public BatchRunEnv, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        saved_flags_ = g_app_settings.get(settings_field::dxf_export_flags);
        g_app_settings.set(settings_field::dxf_export_flags, 1); // all data as polygons
    }
    void TearDown() override {
        g_app_settings.set(settings_field::dxf_export_flags, saved_flags_);
        reset_layer_desc(1);
        BatchRunEnv::TearDown();
    }
    std::string write(const std::string& name) {
        GERBER_EXPORT_REQUEST req;
        req.kind = EXPORT_DXF;
        const std::string where = folder.path().string();
        req.folder = where.c_str();
        req.name = name.c_str();
        req.quiet = true;
        EXPORT_LAYER l;
        l.layer = 1;
        l.name = "L1";
        req.layers.push_back(l);
        const GERBER_EXPORT_RESULT r = export_layers(req);
        EXPECT_TRUE(r.ok) << name << ": " << g_last_error_text.GetString();
        return folder.file(name);
    }
    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
    EngineGuard engine_;

private:
    uint8_t saved_flags_ = 0;
};

TEST_P(DxfNegativeBoard, NegativeIsTheImageInvertedWithinTheGrownExtent) {
    const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    clear_job();
    ASSERT_TRUE(g_batch_gerber_importer(CString(source.c_str())).imported) << source;
    layer_desc(1).state |= LAYER_VISIBLE; // an inactive layer's area is empty
    const lRECT extent = extent_all_tables(true, false, true, 1);
    ASSERT_FALSE(extent.is_inverted());
    // The layer's area as the program builds it (in square mils), for the positive's hatches.
    double image_area = 0;
    {
        GRP_QT area(1, 1);
        area.load_layer(true, true, false, 0);
        for (const lPOLYGROUP* g = area.groups.head; g; g = g->next)
            image_area += std::fabs(g->area());
        area.release(true);
        image_area /= db_units_per(k_unit_mil) * db_units_per(k_unit_mil);
    }
    ASSERT_GT(image_area, 0);
    const std::string positive = write("positive.dxf");
    layer_desc(1).state |= LAYER_NEGATIVE;
    const std::string negative = write("negative.dxf");

    const std::string output =
        program_output(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                       "/tests/export/dxf_hatch_areas.py '" + positive + "' '" + negative + "'");
    ASSERT_FALSE(output.empty()) << "the ezdxf and shapely oracle printed nothing";
    const nlohmann::json j = nlohmann::json::parse(output);
    EXPECT_EQ(int(j["errors"]), 0) << output;
    EXPECT_GT(int(j["hatches"][0]), 0) << output;
    EXPECT_GT(int(j["hatches"][1]), 0) << output;
    const double pos = j["positive"], neg = j["negative"], overlap = j["overlap"],
                 united = j["union"];
    const auto& box = j["union_box"];
    const auto& image = j["positive_box"];
    // The grown extent: 2000 resolution units round the image, in mils (the drawing's unit).
    const double mil = db_units_per(k_unit_mil), grow = 2000.0 * RESOLUTION / mil;
    EXPECT_NEAR(double(box[0]), extent.xmin / mil - grow, 0.01) << output;
    EXPECT_NEAR(double(box[1]), extent.ymin / mil - grow, 0.01) << output;
    EXPECT_NEAR(double(box[2]), extent.xmax / mil + grow, 0.01) << output;
    EXPECT_NEAR(double(box[3]), extent.ymax / mil + grow, 0.01) << output;
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(double(image[k]), double(box[k]) + grow - 0.01) << output;
        EXPECT_LE(double(image[k + 2]), double(box[k + 2]) - grow + 0.01) << output;
    }
    EXPECT_NEAR(pos, image_area, 1e-3 * image_area) << "the hatches hold the layer's area";
    const double area = (double(box[2]) - double(box[0])) * (double(box[3]) - double(box[1]));
    EXPECT_NEAR(united, area, 1e-3 * neg) << "the two together fill the grown extent";
    EXPECT_LT(overlap, 1e-3 * neg) << "the negative leaves out the image";
    EXPECT_NEAR(neg, area - pos, 1e-3 * neg) << output;
}

INSTANTIATE_TEST_SUITE_P(BoardLayers, DxfNegativeBoard,
                         ::testing::Values("tracespace/boards/arduino-uno/arduino-uno.sol",
                                           "tracespace/boards/8bit-mixtape/mixtape.gbl",
                                           "tracespace/boards/core/core.GTL"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = fs::path(info.param).filename().string();
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
