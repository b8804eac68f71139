// NC programs imported into the job: each program of a file on its own layer, the layer typed
// as a drill layer, and a FileFunction span that makes a via-drill layer only when it lies
// within the job's layers without covering all of them.

#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "database/layer_types.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/nc_import.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

class NcImportLayers : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_tool_diameters();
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

    // The layer keeps the name it has, as when an entry names its layer (an empty layer is
    // otherwise named after the file).
    bool import(const std::string& text, int layer) {
        folder.write("board.drl", text);
        const CString name = layer_desc(layer).name;
        return import_nc_file(folder.file("board.drl").c_str(), layer,
                              name.IsEmpty() ? nullptr : name.GetString());
    }

    // A pad of a square D10 on the layer: data the job file holds (a failed import reloads it).
    static void own_pad(int layer) {
        APERTURE square;
        square.reset(k_shape_square);
        square.x = 777;
        if (!find_dcode(10))
            ASSERT_TRUE(define_dcode(square, 10));
        pad(0, layer, 1, int(find_dcode(10) - g_dcode_table.entries), 0, 0);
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
    own_pad(4);
    const std::string two_programs = k_header + "X0Y0\nM30\nX01Y0\nM30\n";
    sink.next_answer = IDNO;
    EXPECT_THROW(import(two_programs, 3), USER_CANCEL_EXCEPTION);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.Find("Layer 4 already contains data"), -1);
    // Declined: the import is taken back whole, the first program too.
    EXPECT_FALSE(layer_has_data(3));
    EXPECT_EQ(layer_desc(4).type, k_lt_sig); // untouched
    clear_database(true, true);
    own_pad(4);
    sink.next_answer = IDYES;
    ASSERT_TRUE(import(two_programs, 3));
    EXPECT_EQ(layer_desc(4).type, k_lt_dri);
}

TEST_F(NcImportLayers, AFormatAssumedInDoubtMarksTheImportWithWarnings) {
    // No zero at either end of a coordinate: the user is asked, and the status says so.
    ASSERT_TRUE(import("M72\nT1C0.02\nX1234Y2345\n", 1));
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(g_status_text.Find("(with warnings)"), -1) << g_status_text.str();
    // Trailing zeros written: recognised without doubt.
    ASSERT_TRUE(import("M72\nT1C0.02\nX7003Y2680\n", 2));
    EXPECT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(g_status_text.Find("(with warnings)"), -1) << g_status_text.str();
}

TEST_F(NcImportLayers, NoLayerAboveTheLast) {
    ASSERT_THROW(import(k_header + "X0Y0\nM30\nX01Y0\nM30\n", 255), KRV_EXC_BASE);
    // The failed import leaves nothing behind, its first program neither.
    EXPECT_FALSE(layer_has_data(255));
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

// A board's folder fills many layers besides its copper: the span of its drill file counts the
// copper layers (here two, among a dozen layers), so a drill through both is no via layer.
TEST_F(NcImportLayers, DrillSpansCountTheJobsCopperLayersOnly) {
    fill_layers(12);
    for (int l = 1; l <= 10; ++l)
        layer_desc(l).type = uint8_t(l % 2 ? k_lt_msu : k_lt_sku);
    layer_desc(11).type = k_lt_cpu;
    layer_desc(12).type = k_lt_cpl;
    layer_desc(13).name = "board.drl";
    ASSERT_TRUE(import(
        "M48\n;#@! TF.FileFunction,MixedPlating,1,2\n" + k_header.substr(4) + "X0Y0\nM30\n", 13));
    EXPECT_EQ(layer_desc(13).type, k_lt_dri);
    EXPECT_EQ(layer_desc(13).name, "board.drl");
}

// Plated or not: the file's own attribute first, then its name; an ordinary drill layer when
// neither says.
TEST_F(NcImportLayers, PlatedAndNonPlatedDrillFilesAreToldApart) {
    const struct {
        const char* name;
        const char* attribute;
        int type;
    } cases[] = {
        {"board.drl", ";#@! TF.FileFunction,Plated,1,2,PTH\n", k_lt_dri},
        {"board.drl", ";#@! TF.FileFunction,NonPlated,1,2,NPTH\n", k_lt_nth},
        {"board.drl", ";#@! TF.FileFunction,MixedPlating,1,2\n", k_lt_dri},
        {"board-NPTH.drl", "", k_lt_nth},
        {"board-PTH.drl", "", k_lt_dri},
        {"board.unplated.cnc", "", k_lt_nth},
        {"board.plated-drill.cnc", "", k_lt_dri},
        {"board.drl", "", k_lt_dri},
        // The attribute rules over the name.
        {"board-NPTH.drl", ";#@! TF.FileFunction,Plated,1,2,PTH\n", k_lt_dri},
        // Altium's header lines; the round holes of both kinds in one file are a drill file.
        {"board.txt", ";TYPE=NON_PLATED\n", k_lt_nth},
        {"board.txt", ";TYPE=PLATED\n", k_lt_dri},
        {"board-RoundHoles.txt", ";TYPE=PLATED\n;TYPE=NON_PLATED\n", k_lt_dri},
        {"board-PTH.drl", ";TYPE=NON_PLATED\n", k_lt_nth},
        {"board.txt", ";#@! TF.FileFunction,Plated,1,2,PTH\n;TYPE=NON_PLATED\n", k_lt_dri},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.attribute);
        clear_database(true, true);
        reset_all_layer_descs();
        folder.write(c.name,
                     std::string("M48\n") + c.attribute + k_header.substr(4) + "X0Y0\nM30\n");
        ASSERT_TRUE(import_nc_file(folder.file(c.name).c_str(), 1));
        EXPECT_EQ(layer_type_abbrev(layer_desc(1).type).str(), layer_type_abbrev(c.type).str());
    }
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

TEST_F(NcImportLayers, CannedTextsBecomeMatrixTextBlocksOfTheToolsDCode) {
    char* echoed = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&echoed, &length);
    ASSERT_NE(stream, nullptr);
    sink.set_stream(stream);
    sink.set_echo_status(true);
    // ABC at the point of the block after it, DEF (vertical) at the current point, which is
    // the same.
    ASSERT_TRUE(import(k_header + "X0Y0\nM97,ABC\nX0.1Y0.1\nM98,DEF\nM30\n", 1));
    sink.set_echo_status(false);
    sink.set_stream(stderr);
    std::fclose(stream);
    const std::string text(echoed, length);
    std::free(echoed);
    EXPECT_EQ(text.find("not imported"), std::string::npos) << text;
    EXPECT_EQ(g_import_sink.texts_placed(), 2);

    int hole_slot = -1;
    std::vector<const TEXT_BLOCK*> blocks;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            if (r->kind == KIND_TEXT)
                blocks.push_back(r->text_block());
            else if (r->kind == KIND_PAD)
                hole_slot = r->slot;
        }
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_NE(hole_slot, -1);
    std::sort(blocks.begin(), blocks.end(),
              [](const TEXT_BLOCK* a, const TEXT_BLOCK* b) { return a->text < b->text; });
    // A dot pitch of 1.2 tool diameters: 0.012 inch, seven of them high.
    const int32_t height = int32_t(std::lround(g_tool_table.diameters[1] * 1.2 * 7.0));
    const int32_t inch = 10000000; // database units
    EXPECT_EQ(height, int32_t(std::lround(0.084 * inch)));
    const struct {
        const char* text;
        lPOINT at;
        double angle;
        size_t dots; // the set bits of the three glyphs
    } expected[] = {{"ABC", {inch / 10, inch / 10}, 0.0, 16 + 18 + 11},
                    {"DEF", {inch / 10, inch / 10}, 90.0, 16 + 15 + 12}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].text);
        const TEXT_BLOCK* b = blocks[i];
        const REGION* r = static_cast<const REGION*>(b->owner);
        EXPECT_EQ(b->text, expected[i].text);
        EXPECT_EQ(b->font_name, "4X7");
        EXPECT_EQ(b->style.height, height);
        EXPECT_EQ(b->style.angle, expected[i].angle);
        EXPECT_EQ(b->style.flags, 0);
        EXPECT_EQ(b->origin, expected[i].at);
        EXPECT_EQ(r->slot, hole_slot);
        size_t flashes = 0;
        for (const REGION* g = b->first; g; g = g->next) {
            EXPECT_EQ(g->kind, KIND_PAD);
            EXPECT_EQ(g->slot, hole_slot);
            for (const ITEM_LINK* item = g->first_item(); item; item = item->next)
                ++flashes;
        }
        EXPECT_EQ(flashes, expected[i].dots);
    }
}

TEST_F(NcImportLayers, CannedTextMirrorBitsAndDialectChooseFontAngleAndMirroring) {
    const struct {
        uint8_t mirror_x, mirror_y, vertical;
        int file_type;
        int font;
        double angle;
        bool mirrored;
    } cases[] = {
        {0, 0, 0, 6, 8, 0, false},   {0, 1, 0, 6, 8, 180, true}, {1, 0, 0, 6, 8, 0, true},
        {1, 1, 0, 6, 8, 180, false}, {0, 0, 1, 8, 9, 90, false}, {1, 1, 1, 7, 8, 270, false},
    };
    for (const auto& c : cases) {
        NC_TEXT text;
        text.text = "X";
        text.mirror_x = c.mirror_x;
        text.mirror_y = c.mirror_y;
        text.vertical = c.vertical;
        const IMPORT_TEXT t = canned_text_block(text, 5000, c.file_type);
        EXPECT_EQ(t.font, c.font);
        EXPECT_EQ(t.angle, c.angle);
        EXPECT_EQ(t.mirrored, c.mirrored);
        EXPECT_EQ(t.height, 42000); // a 0.5 mm tool in 0.1 micron units: 4.2 mm
    }
}

// Tool 0 ("T0C0.006") has no number in the job's table. Each file's tool 0 joins a job tool of
// its size that the file does not use itself, else takes a free number; with the default
// transcoding no file changes the size of another's holes.
TEST_F(NcImportLayers, ToolZeroOfManyFilesInOneJob) {
    struct RESTORE {
        IMPORT_OPTIONS saved = g_import_options;
        ~RESTORE() { g_import_options = saved; }
    } restore;
    init_gerber_options(g_import_options, true);
    ASSERT_TRUE(g_import_options.has(k_import_auto_transcode));
    const struct {
        const char* text;
        std::map<int, int> mils; // holes per diameter in mils
    } files[] = {
        {"M48\nINCH,TZ\nT0C0.006\nT1C0.012\n%\nT0\nX01Y01\nX02Y01\nT1\nX03Y01\nT0\nX04Y01\nM30\n",
         {{6, 3}, {12, 1}}},
        // Its own T2 keeps the number the first file's tool 0 took.
        {"M48\nINCH,TZ\nT0C0.006\nT2C0.020\n%\nT0\nX01Y02\nT2\nX02Y02\nM30\n", {{6, 1}, {20, 1}}},
        {"M48\nINCH,TZ\nT0C0.006\n%\nT0\nX01Y03\nM30\n", {{6, 1}}},
        {"M48\nINCH,TZ\nT0C0.008\nT1C0.012\n%\nT0\nX01Y04\nT1\nX02Y04\nM30\n", {{8, 1}, {12, 1}}},
    };
    const double mil = RESOLUTION * 10;
    int layer = 0;
    for (const auto& f : files) {
        ++layer;
        SCOPED_TRACE(f.text);
        ASSERT_TRUE(import(f.text, layer)) << g_last_error_text.str();
    }
    layer = 0;
    for (const auto& f : files) {
        ++layer;
        SCOPED_TRACE(f.text);
        std::map<int, int> got;
        for (const auto& [tool, n] : drill_hits_per_tool(layer))
            got[int(std::lround(g_tool_table.diameters[tool] / mil))] += n;
        EXPECT_EQ(got, f.mils);
    }
    // The third file's tool 0 joined the first's.
    const int third_zero = drill_hits_per_tool(3).begin()->first;
    EXPECT_EQ(drill_hits_per_tool(1).count(third_zero), 1u);
}

} // namespace
