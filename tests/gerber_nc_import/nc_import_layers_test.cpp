// NC programs imported into the job: each program of a file on its own layer, the layer typed
// as a drill layer, and a FileFunction span that makes a via-drill layer only when it lies
// within the job's layers without covering all of them.

#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/nc_import.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

namespace {

class NcImportLayers : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        reset_all_layer_descs();
        g_import_transform = IMPORT_TRANSFORM{};
        g_nc_drill_settings = NC_DRILL_SETTINGS{};
        g_nc_import_options = NC_IMPORT_OPTIONS{};
        init_rout_path_numbering();
    }
    void TearDown() override {
        clear_aperture_tables();
        reset_all_layer_descs();
        DatabaseTestEnv::TearDown();
    }

    bool import(const std::string& text, int layer) {
        folder.write("board.drl", text);
        return import_nc_file(folder.file("board.drl").c_str(), layer);
    }

    // A pad on each of layers 1 to n: a job of n layers.
    static void fill_layers(int n) {
        for (int l = 1; l <= n; ++l)
            pad(0, l, 1, 10, 0, 0);
    }

    UnitsScope units{1000, 0};
    TestFolder folder;
};

const std::string k_header = "M48\nINCH,TZ\nT1C0.01\n%\nT1\n";

TEST_F(NcImportLayers, EndOfProgramInTheMiddleStartsTheNextLayer) {
    // Two programs, an empty one between them: two layers, each a drill layer.
    ASSERT_TRUE(import(k_header + "X0Y0\nM30\nM30\nT1\nX01Y0\nX02Y0\nM30\n", 3));
    EXPECT_TRUE(layer_has_data(3));
    EXPECT_TRUE(layer_has_data(4));
    EXPECT_FALSE(layer_has_data(5));
    EXPECT_EQ(layer_desc(3).type, k_lt_dri);
    EXPECT_EQ(layer_desc(4).type, k_lt_dri);
    EXPECT_EQ(g_import_sink.layer(), 4);
    // A program ending the file opens nothing.
    ASSERT_TRUE(import(k_header + "X0Y0\nM30\n", 6));
    EXPECT_TRUE(layer_has_data(6));
    EXPECT_FALSE(layer_has_data(7));
}

TEST_F(NcImportLayers, NoLayerAboveTheLast) {
    ASSERT_THROW(import(k_header + "X0Y0\nM30\nX01Y0\nM30\n", 255), KRV_EXC_BASE);
    EXPECT_TRUE(layer_has_data(255));
    EXPECT_EQ(g_last_error_code, 158);
}

TEST_F(NcImportLayers, FileFunctionSpanWithinTheJobMakesAViaLayer) {
    struct {
        const char* span;
        int layers;
        int type;
        const char* name;
    } const cases[] = {
        {"2,3", 6, k_lt_via, "L2L3 top"}, // inside a six-layer job
        {"1,6", 6, k_lt_dri, "top"},      // every layer: a through-hole drill layer
        {"2,8", 6, k_lt_dri, "top"},      // beyond the job's layers
        {"2,3", 0, k_lt_dri, "top"},      // an empty job
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span);
        clear_database(true, true);
        reset_all_layer_descs();
        fill_layers(c.layers);
        layer_desc(7).name = "top";
        ASSERT_TRUE(import(std::string("M48\n;#@! TF.FileFunction,Plated,") + c.span + ",PTH\n" +
                               k_header.substr(4) + "X0Y0\nM30\n",
                           7));
        EXPECT_EQ(layer_desc(7).type, c.type);
        EXPECT_EQ(layer_desc(7).name, c.name);
    }
    // An existing span in the name is replaced.
    clear_database(true, true);
    fill_layers(6);
    layer_desc(7).name = "L1L2 top";
    ASSERT_TRUE(import(
        "M48\n;#@! TF.FileFunction,Plated,3,4,PTH\n" + k_header.substr(4) + "X0Y0\nM30\n", 7));
    EXPECT_EQ(layer_desc(7).name, "L3L4 top");
}

} // namespace
