// NC programs imported into the job: each program of a file on its own layer, the layer typed
// as a drill layer, and a FileFunction span that makes a via-drill layer only when it lies
// within the job's layers without covering all of them.

#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/nc_import.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class NcImportLayers : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_aperture_db_services();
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

    // The routing paths stored on a layer of the unselected table.
    static std::vector<const ROUTING_PATH*> paths_on(int layer) {
        std::vector<const ROUTING_PATH*> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PATH)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(&static_cast<PATH_ITEM*>(i)->path);
        return out;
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

TEST_F(NcImportLayers, AProgramMergesIntoAnOccupiedLayerOnlyWhenAllowed) {
    pad(0, 4, 1, 10, 0, 0);
    const std::string two_programs = k_header + "X0Y0\nM30\nX01Y0\nM30\n";
    sink.next_answer = IDNO;
    EXPECT_THROW(import(two_programs, 3), USER_CANCEL_EXCEPTION);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.Find("Layer 4 already contains data"), -1);
    EXPECT_TRUE(layer_has_data(3));
    EXPECT_EQ(layer_desc(4).type, k_lt_sig); // untouched
    clear_database(true, true);
    pad(0, 4, 1, 10, 0, 0);
    sink.next_answer = IDYES;
    ASSERT_TRUE(import(two_programs, 3));
    EXPECT_EQ(layer_desc(4).type, k_lt_dri);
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

TEST_F(NcImportLayers, RoutPathsBecomeElementsOfTheirProgramsLayer) {
    // Two programs: a routed path and a hit, then a rout-only one with a compensated path.
    ASSERT_TRUE(import("M48\nINCH,TZ\nT1C0.02\nT2C0.1\n%\nT1\nG00X0Y0\nM15\nG01X0.1\nX0.1Y0.1\n"
                       "M16\nG05\nX0.2Y0.2\nM30\nT2\nG00X0Y0\nG42\nM15\nG01X0.1\nM16\nM30\n",
                       1));
    const auto first = paths_on(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->tool, 1);
    EXPECT_EQ(first[0]->vertex_count(), 3);
    EXPECT_EQ(first[0]->compensation(), 0);
    const auto second = paths_on(2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->tool, 2);
    EXPECT_EQ(second[0]->compensation(), 2);
    EXPECT_EQ(g_tool_table.types[2], k_tool_rout);
    EXPECT_EQ(g_import_sink.emitted(4), 2);
    EXPECT_EQ(layer_desc(2).type, k_lt_dri);
    // The serials of a further run start at the next ten past the job's largest.
    EXPECT_EQ(first[0]->path_number, 2);
    EXPECT_EQ(second[0]->path_number, 3);
    EXPECT_EQ(largest_rout_path_number_in_job(), 3);
    init_rout_path_numbering(largest_rout_path_number_in_job());
    EXPECT_EQ(next_rout_path_number(), 12);
}

TEST_F(NcImportLayers, StraightRunsAreSimplifiedWithinTheToolsTolerance) {
    // The middle vertex strays 0.0002 inch from the line: within the tolerance of a 0.1 inch
    // tool (0.0005), beyond that of a 0.02 inch tool (0.0001).
    const std::string body = "%\nT1\nG00X0Y0\nM15\nG01X0.1Y0.0002\nX0.2Y0\nM16\nM30\n";
    const struct {
        const char* tool;
        int vertices;
    } cases[] = {{"T1C0.1\n", 2}, {"T1C0.02\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        clear_database(true, true);
        clear_aperture_tables();
        ASSERT_TRUE(import(std::string("M48\nINCH,TZ\n") + c.tool + body, 1));
        const auto paths = paths_on(1);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0]->vertex_count(), c.vertices);
    }
}

TEST_F(NcImportLayers, CannedTextsThatAreNotImportedAreNamed) {
    char* echoed = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&echoed, &length);
    ASSERT_NE(stream, nullptr);
    sink.set_stream(stream);
    sink.set_echo_status(true);
    ASSERT_TRUE(import(k_header + "X0Y0\nM97,ABC\nX0.1Y0.1\nM98,DEF\nM30\n", 1));
    sink.set_echo_status(false);
    sink.set_stream(stderr);
    std::fclose(stream);
    const std::string text(echoed, length);
    std::free(echoed);
    EXPECT_NE(text.find("board.drl': 2 canned texts not imported"), std::string::npos) << text;
    EXPECT_TRUE(layer_has_data(1)); // the hole
}

} // namespace
