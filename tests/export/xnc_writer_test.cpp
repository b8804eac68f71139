// The XNC writer: one file per NC group (plated, non-plated, rout, via spans) named after the
// job, the X2 attribute lines, step-and-repeat copies written out, the files read back through
// our NC import with the same holes, and a failed file keeping the old one.
#include "export/xnc_writer.h"

#include "export/NC_EXPORT_OPTIONS.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "export/gerber_header.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/region_apertures.h"
#include "foundation/exceptions.h"
#include "foundation/paths.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class XncWriterTest : public NcImportEnv {
protected:
    void import_text(const std::string& text, int layer) {
        const std::string path = folder.file("in" + std::to_string(layer) + ".drl");
        folder.write(fs::path(path).filename().string(), text);
        ASSERT_TRUE(import_nc_file(path.c_str(), layer)) << g_last_error_text.str();
    }

    // The tool of the first group of a layer that has one.
    static int tool_of_layer(int layer, int kind) {
        for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                if (r->kind == kind)
                    return region_tool_number(*r);
        return 0;
    }

    // The board of the edge case: plated and non-plated holes and a rout path on a drill layer,
    // and a via layer spanning board layers 1 to 4.
    void make_board() {
        import_text("M48\nINCH,LZ\nT1C0.02\nT2C0.04\nT3C0.1\n%\nT1\nX01Y02\nX03Y02\nT2\nX05Y05\n"
                    "T3\nG00X0Y0\nM15\nG01X1\nY1\nX0\nY0\nM16\nM30\n",
                    1);
        import_text("M48\nINCH,LZ\nT1C0.012\n%\nT1\nX02Y02\nM30\n", 2);
        layer_desc(0).name = "board.job";
        layer_desc(1).type = k_lt_dri;
        layer_desc(1).state |= 1;
        layer_desc(2).name = "L1L4 vias";
        layer_desc(2).type = k_lt_via;
        layer_desc(2).state |= 1;
        // Tool types as the user states them in the Tools table (the files named none).
        for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                const int tool = region_tool_number(*r);
                const int32_t d = g_tool_table.diameters[size_t(tool)];
                state_tool_type(tool, r->kind == KIND_PATH ? k_tool_rout
                                      : d < 30000          ? k_tool_plated
                                                           : k_tool_nonplated);
            }
        state_tool_type(tool_of_layer(2, KIND_PAD), k_tool_via);
    }

    static void state_tool_type(int tool, int type) {
        TOOL_DESC d = TOOL_DESC::from_table(tool);
        d.type = uint32_t(type);
        d.type_defaulted = false;
        ASSERT_TRUE(g_tool_table.set_tool(d));
    }

    // The file without its creation date line.
    std::string file_text(const std::string& name) const {
        std::istringstream in(folder.read(name));
        std::string line, out;
        while (std::getline(in, line))
            if (line.rfind("; #@! TF.CreationDate,", 0) != 0)
                out += line + "\n";
        return out;
    }

    TestFolder folder;
};

TEST_F(XncWriterTest, OneFilePerGroupNamedAfterTheJob) {
    make_board();
    g_verbosity = 1;
    const std::vector<CString> files = export_xnc(folder.path().c_str(), layer_desc(0).name);
    ASSERT_EQ(files.size(), 4u) << g_last_error_text.str();
    const std::vector<std::string> boxes = box_texts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(":\nboard.nonplated.xnc\nboard.plated.xnc\nboard.plated.1-4.xnc\n"
                                "board.rout.xnc"),
              std::string::npos)
        << boxes.back();
    // No copper layer in the job: a span would be a guess, so the files carry no file function.
    const std::string plated = file_text("board.plated.xnc");
    EXPECT_EQ(plated.find("TF.FileFunction"), std::string::npos) << plated;
    EXPECT_EQ(plated.substr(plated.find("INCH")),
              "INCH\r\n"
              "; #@! TA.AperFunction,ComponentDrill\r\nT1C0.02\r\n%\r\nT1\r\nG05\r\n"
              "X3.0Y2.0\r\nX1.0Y2.0\r\nM30\r\n")
        << plated;
    // The vendor, name and version the Gerber files and the job file of an export state.
    EXPECT_EQ(plated.rfind(std::string("M48\r\n; #@! TF.GenerationSoftware,Korvath,") +
                               own_product_name().GetString() + "," +
                               own_file_version().GetString() + "\r\n",
                           0),
              0u)
        << plated;
    const std::string rout = file_text("board.rout.xnc");
    EXPECT_NE(rout.find("; #@! TA.AperFunction,CutOut"), std::string::npos) << rout;
    EXPECT_NE(rout.find("G00X0.0Y0.0\r\nM15\r\nG01X10.0Y0.0\r\n"), std::string::npos) << rout;
    // Read back: the same holes and the path.
    ASSERT_TRUE(import_nc_file(folder.file("board.plated.xnc").c_str(), 10));
    ASSERT_TRUE(import_nc_file(folder.file("board.rout.xnc").c_str(), 11));
    EXPECT_EQ(layer_kind_counts_both(10, false).n[KIND_PAD], 2);
    EXPECT_EQ(layer_kind_counts_both(11, false).n[KIND_PATH], 1);
}

// The spans count the copper layers of the board's stack: a through drill spans all four, the
// via layer of board layers 1 to 4 too; a rout tool says nothing of plating, so its file states
// no file function; a layer typed as non-plated holes makes its holes non-plated whatever its
// tools say.
TEST_F(XncWriterTest, SpansCountTheCopperLayersOfTheStack) {
    make_board();
    const int types[] = {k_lt_cpu, k_lt_sig, k_lt_sig, k_lt_cpl};
    for (int k = 0; k < 4; ++k) {
        LYDESC& d = layer_desc(3 + k);
        d.name = ("copper" + std::to_string(k + 1)).c_str();
        d.type = uint8_t(types[k]);
        // Board-layer numbers the user gave the stack (a SIG layer keeping its default one
        // would say nothing of copper).
        d.bnum = uint8_t(11 + k);
    }
    const std::vector<CString> files = export_xnc(folder.path().c_str(), layer_desc(0).name);
    ASSERT_EQ(files.size(), 4u) << g_last_error_text.str();
    const auto function = [&](const char* name) {
        const std::string text = file_text(name);
        const size_t at = text.find("; #@! TF.FileFunction,");
        return at == std::string::npos ? std::string()
                                       : text.substr(at + 22, text.find('\r', at) - at - 22);
    };
    EXPECT_EQ(function("board.plated.xnc"), "Plated,1,4,PTH");
    EXPECT_EQ(function("board.nonplated.xnc"), "NonPlated,1,4,NPTH");
    EXPECT_EQ(function("board.plated.1-4.xnc"), "Plated,1,4,PTH");
    EXPECT_EQ(function("board.rout.xnc"), "");
    EXPECT_EQ(xnc_file_function("plated.1-2", 4), "Plated,1,2,Blind");
    EXPECT_EQ(xnc_file_function("plated.2-3", 4), "Plated,2,3,Buried");
    EXPECT_EQ(xnc_file_function("plated.1-6", 4), "");

    // Non-plated holes by the layer's type: the plated tool's holes join the non-plated file.
    layer_desc(1).type = k_lt_nth;
    const std::vector<CString> again = export_xnc(folder.path().c_str(), "nth.job");
    EXPECT_FALSE(fs::exists(folder.file("nth.plated.xnc")));
    EXPECT_EQ(function("nth.nonplated.xnc"), "NonPlated,1,4,NPTH");
    EXPECT_NE(file_text("nth.nonplated.xnc").find("X3.0Y2.0"), std::string::npos);
    for (int k = 0; k < 4; ++k)
        layer_desc(3 + k) = LYDESC();
}

TEST_F(XncWriterTest, NoNcDataIsAnErrorAndWritesNothing) {
    layer_desc(0).name = "board.job";
    EXPECT_THROW(export_xnc(folder.path().c_str(), layer_desc(0).name), KRV_EXCEPTION);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(XncWriterTest, TheLayerExportWritesEveryGroupToItsOwnFile) {
    make_board();
    folder.write("layer1.plated.xnc", "the old file\r\n");
    const std::vector<CString> files = export_layer_xnc(folder.file("layer1.gbr").c_str(), 1);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(fs::exists(folder.file("layer1.nonplated.xnc")));
    EXPECT_TRUE(fs::exists(folder.file("layer1.rout.xnc")));
    EXPECT_NE(folder.read("layer1.plated.xnc").find("X3.0Y2.0"), std::string::npos);
}

TEST_F(XncWriterTest, StepAndRepeatCopiesAreWrittenOneByOne) {
    import_text("M48\nINCH,LZ\nT1C0.02\n%\nT1\nX01Y02\nM30\n", 1);
    const int tool = tool_of_layer(1, KIND_PAD);
    SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head;
    ASSERT_NE(sub, nullptr);
    REGION* list = sub->first;
    sub->first = nullptr;
    SR_BLOCK* block = create_sr_block(sub, 2, 2, 1000000, 500000, 0);
    block->first = list;
    for (REGION* r = list; r; r = r->next)
        r->holder = block;
    layer_desc(1).type = k_lt_dri;
    layer_desc(1).state |= 1;
    state_tool_type(tool, k_tool_plated);
    const std::vector<CString> files = export_layer_xnc(folder.file("sr.gbr").c_str(), 1);
    ASSERT_EQ(files.size(), 1u);
    const std::string text = folder.read("sr.plated.xnc");
    for (const char* hit : {"X1.0Y2.0\r\n", "X1.0Y2.5\r\n", "X2.0Y2.0\r\n", "X2.0Y2.5\r\n"})
        EXPECT_NE(text.find(hit), std::string::npos) << hit << " in\n" << text;
}

TEST_F(XncWriterTest, ARefusedOverwriteKeepsTheOldFileByteForByte) {
    make_board();
    folder.write("board.nonplated.xnc", "the old file\r\n");
    g_verbosity = 1;
    sink.next_answer = IDNO;
    EXPECT_THROW(export_xnc(folder.path().c_str(), layer_desc(0).name), USER_CANCEL_EXCEPTION);
    sink.next_answer = 0;
    EXPECT_EQ(folder.read("board.nonplated.xnc"), "the old file\r\n");
    EXPECT_FALSE(fs::exists(folder.file("board.plated.xnc")));
}

// An X2 export with drill layers as NC data writes the drill layer as XNC files beside the
// Gerber layers, not as Gerber.
TEST_F(XncWriterTest, X2WritesTheDrillLayerAsXnc) {
    make_board();
    layer_desc(1).name = "board.drl";
    // A two-layer board: the through holes span copper layers 1 to 2.
    layer_desc(3).name = "top.gbr";
    layer_desc(3).type = k_lt_cpu;
    layer_desc(4).name = "bottom.gbr";
    layer_desc(4).type = k_lt_cpl;
    const uint8_t saved = g_app_settings.get(settings_field::drill_layers_as_nc);
    g_app_settings.set(settings_field::drill_layers_as_nc, uint8_t(1));
    set_nc_export_options(NC_EXPORT_OPTIONS{});
    GERBER_EXPORT_REQUEST r;
    r.kind = EXPORT_X2;
    r.folder = folder.path().string().c_str();
    r.layers = {export_layer_of(1)};
    r.quiet = true;
    r.settings = gerber_export_settings();
    r.settings.time_stamp_header = false;
    const GERBER_EXPORT_RESULT result = export_layers(r);
    g_app_settings.set(settings_field::drill_layers_as_nc, saved);
    EXPECT_TRUE(result.ok) << g_last_error_text.str();
    ASSERT_EQ(result.files.size(), 3u);
    for (const CString& f : result.files) {
        EXPECT_EQ(fs::path(f.GetString()).extension(), ".xnc") << f.GetString();
        // Inside the chosen folder.
        EXPECT_TRUE(fs::equivalent(fs::path(f.GetString()).parent_path(), folder.path()))
            << f.GetString();
    }
    // The job file lists each XNC file with the file function of its attribute line.
    ASSERT_FALSE(result.job_file.IsEmpty());
    const std::string job = folder.read(fs::path(result.job_file.GetString()).filename().string());
    int with_function = 0;
    const nlohmann::json software = nlohmann::json::parse(job)["Header"]["GenerationSoftware"];
    for (const CString& f : result.files) {
        const std::string name = fs::path(f.GetString()).filename().string();
        const std::string text = folder.read(name);
        // Each file names the software as the job file that lists it does.
        EXPECT_NE(text.find("; #@! TF.GenerationSoftware," + software["Vendor"].get<std::string>() +
                            "," + software["Application"].get<std::string>() + "," +
                            software["Version"].get<std::string>() + "\r\n"),
                  std::string::npos)
            << name << ":\n"
            << text;
        const std::string tag = "; #@! TF.FileFunction,";
        const size_t at = text.find(tag);
        const size_t entry = job.find("\"Path\": \"" + name + "\"");
        ASSERT_NE(entry, std::string::npos) << name << " not in\n" << job;
        const size_t entry_end = job.find("\"Path\"", entry + 1);
        const std::string listed = job.substr(entry, entry_end - entry);
        if (at == std::string::npos) {
            // No value stated in the file (a rout, a span beyond the stack): none in the job.
            EXPECT_EQ(listed.find("FileFunction"), std::string::npos) << listed;
            continue;
        }
        ++with_function;
        const std::string function =
            text.substr(at + tag.size(), text.find('\r', at) - at - tag.size());
        EXPECT_NE(listed.find("\"FileFunction\": \"" + function + "\""), std::string::npos)
            << name << ": " << function << " in\n"
            << job;
    }
    EXPECT_EQ(with_function, 2); // the plated and the non-plated holes of the two-layer board
    for (int layer : {3, 4})
        layer_desc(layer) = LYDESC();
}

// Holes whose plating nobody stated: a drill file without a plating hint gives its tools Plated
// only by default. Their file states no plating (no file function, in the file or the job
// file's list), and the Gerber form of the layer has no file function either; a file that says
// its plating, or the user's statement in the Tools table, makes the claim.
TEST_F(XncWriterTest, HolesOfUnknownPlatingStateNoPlating) {
    import_text("M48\nINCH,LZ\nT1C0.02\nT2C0.04\n%\nT1\nX01Y02\nT2\nX05Y05\nM30\n", 1);
    import_text("M48\n; #@! TF.FileFunction,Plated,1,2,PTH\nINCH,LZ\nT3C0.03\n%\nT3\n"
                "X02Y03\nM30\n",
                2);
    layer_desc(0).name = "board.job";
    for (int layer : {1, 2}) {
        layer_desc(layer).type = k_lt_dri;
        layer_desc(layer).state |= 1;
    }
    layer_desc(3).name = "top.gbr";
    layer_desc(3).type = k_lt_cpu;
    layer_desc(4).name = "bottom.gbr";
    layer_desc(4).type = k_lt_cpl;
    const int t1 = tool_of_layer(1, KIND_PAD), t3 = tool_of_layer(2, KIND_PAD);
    EXPECT_EQ(g_tool_table.types[size_t(t1)], k_tool_plated);
    EXPECT_FALSE(g_tool_table.type_known(t1));
    EXPECT_TRUE(g_tool_table.type_known(t3));
    EXPECT_EQ(hole_plating_of(1), HOLE_PLATING::unknown);
    EXPECT_EQ(hole_plating_of(2), HOLE_PLATING::plated);
    const std::vector<EXPORT_LAYER> all = job_export_layers();
    EXPECT_EQ(file_function_text(export_layer_of(1), all), "");
    EXPECT_EQ(file_function_text(export_layer_of(2), all), "Plated,1,2,PTH");

    std::vector<std::string> functions;
    const std::vector<CString> files =
        export_layer_xnc(folder.file("holes.gbr").c_str(), 1, &functions);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0].GetString()).filename(), "holes.drill.xnc");
    EXPECT_EQ(functions, std::vector<std::string>{""});
    const std::string text = folder.read("holes.drill.xnc");
    EXPECT_EQ(text.find("TF.FileFunction"), std::string::npos) << text;
    EXPECT_EQ(text.find("Plated"), std::string::npos) << text;
    // Read back: the same two holes.
    ASSERT_TRUE(import_nc_file(folder.file("holes.drill.xnc").c_str(), 10));
    EXPECT_EQ(layer_kind_counts_both(10, false).n[KIND_PAD], 2);

    // Stated by the user in the Tools table: now the file says Plated.
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            state_tool_type(region_tool_number(*r), k_tool_plated);
    functions.clear();
    const std::vector<CString> stated =
        export_layer_xnc(folder.file("holes.gbr").c_str(), 1, &functions);
    ASSERT_EQ(stated.size(), 1u);
    EXPECT_EQ(fs::path(stated[0].GetString()).filename(), "holes.plated.xnc");
    EXPECT_EQ(functions, std::vector<std::string>{"Plated,1,2,PTH"});
    EXPECT_EQ(hole_plating_of(1), HOLE_PLATING::plated);
    for (int layer : {3, 4})
        layer_desc(layer) = LYDESC();
}

} // namespace
