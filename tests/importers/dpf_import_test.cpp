// Barco DPF import: a DPF file of the dialect our DPF export writes (tests/importers/fixtures/
// dpf/board.dpf: named and numbered nets, round, rectangular and holed apertures, a drawn chain
// with an arc, a contour with a hole, a COMPLEX aperture, a block flashed on a 2 by 3 grid, a
// turned vector text and a REVERSE aperture) converted and read into one layer: counts, nets,
// the step-and-repeat block and the extent; broken DPF text refused with its line; the
// conversion's folder removed and nothing else.
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_entry_points.h"
#include "importers/dpf/DPF_IMPORT.h"
#include "polyops/DBP_outlines.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string k_board =
    std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/dpf/board.dpf";

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct COUNTS {
    int pads = 0, traces = 0, arcs = 0, polygons = 0, scratch = 0, blocks = 0;
    double area = 0;
    std::vector<int32_t> nets;
    std::vector<const SR_BLOCK*> block_list;
    lRECT box;
};

void count(const LIST_HOLDER* holder, bool scratch, COUNTS& c) {
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            ++c.blocks;
            c.block_list.push_back(r->sr_block());
            count(r->sr_block(), scratch, c);
            continue;
        }
        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
            c.scratch += scratch;
            switch (r->kind) {
            case KIND_PAD: {
                ++c.pads;
                const auto* p = static_cast<PAD_ITEM*>(i);
                c.nets.push_back(p->net);
                c.box.include_point(p->pos);
                break;
            }
            case KIND_TRACE: {
                ++c.traces;
                const auto* t = static_cast<TRACE_ITEM*>(i);
                c.nets.push_back(t->net);
                c.box.include_point(t->seg.p1);
                c.box.include_point(t->seg.p2);
                break;
            }
            case KIND_ARC:
                ++c.arcs;
                c.nets.push_back(static_cast<ARC_ITEM*>(i)->net);
                break;
            case KIND_POLYGON: {
                ++c.polygons;
                const auto* g = static_cast<POLY_ITEM*>(i);
                c.area += std::fabs(g->group.area());
                break;
            }
            default:
                break;
            }
        }
    }
}

COUNTS counts_of(int layer) {
    COUNTS c;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        count(s, EL_PLACE::of_sublayer(s).is_scratch(), c);
    return c;
}

int32_t net_id(const char* name) {
    int32_t tag = 0;
    tag_id_from_text(tag, name);
    return tag_id(tag);
}

bool has_net(const COUNTS& c, int32_t id) {
    for (int32_t word : c.nets)
        if (net_word_has_net(word) && tag_id(word) == id)
            return true;
    return false;
}

class DpfImport : public NetlistJobEnv {};

TEST_F(DpfImport, ConversionWritesNetsRegionsMacrosAndAGridAsStepAndRepeat) {
    std::string gerber, error;
    ASSERT_TRUE(Dunmore::dpf_to_gerber_text(read_all(k_board), gerber, error)) << error;
    for (const char* expected :
         {"%MOIN*%", "%TO.N,GND*%", "%TO.N,VCC*%", "%TO.N,12*%", "%TD.N*%", "%SRX2Y3I0.3J0.2*%",
          "%SR*%", "G36*", "G37*", "%AMDPFC", "%ADD10C,0.05*%", "%ADD11R,0.1X0.05*%",
          "%ADD12C,0.08X0.03*%", "%LPC*%", "G02", "M02*"})
        EXPECT_NE(gerber.find(expected), std::string::npos) << expected << "\n" << gerber;
}

TEST_F(DpfImport, BoardComesInWithCountsNetsBlocksAndExtent) {
    TestFolder folder;
    const std::string copy = folder.file("board.dpf");
    fs::copy_file(k_board, copy);
    ASSERT_TRUE(import_dpf(copy.c_str(), 1)) << g_last_error_text.GetString();
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name.str(), "board.dpf");
    const COUNTS c = counts_of(1);
    // Pads: three round, the holed one, the COMPLEX one, the REVERSE one, and the block's pad.
    EXPECT_EQ(c.pads, 7);
    // The chain's two draws, the block's draw and the text's two strokes.
    EXPECT_EQ(c.traces, 5);
    EXPECT_EQ(c.arcs, 1);
    EXPECT_EQ(c.polygons, 1);
    const double inch = db_units_per(0);
    // 0.6 by 0.6 inch less its 0.2 by 0.2 inch hole (joined to the outline by a cut).
    EXPECT_NEAR(c.area / (inch * inch), 0.32, 1e-4) << "the contour's second ring is its hole";
    EXPECT_GE(c.scratch, 1) << "the REVERSE aperture's flash is clear";
    ASSERT_EQ(c.blocks, 1);
    EXPECT_EQ(c.block_list[0]->nx, 2);
    EXPECT_EQ(c.block_list[0]->ny, 3);
    EXPECT_NEAR(c.block_list[0]->dx, 0.3 * inch, 1);
    EXPECT_NEAR(c.block_list[0]->dy, 0.2 * inch, 1);
    EXPECT_TRUE(has_net(c, net_id("GND")));
    EXPECT_TRUE(has_net(c, net_id("VCC")));
    EXPECT_TRUE(has_net(c, 12));
    // The extent of pads and traces: from the chain's start to the REVERSE flash.
    EXPECT_NEAR(c.box.xmin, 0.1 * inch, 1);
    EXPECT_NEAR(c.box.ymin, 0.1 * inch, 1);
    EXPECT_NEAR(c.box.xmax, 2.5 * inch, 1);
    // The conversion's folder is gone; the DPF file's own folder and file stay.
    EXPECT_FALSE(fs::exists(Dunmore::last_conversion_folder().GetString()));
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(DpfImport, ImportedBoardSurvivesSavingAndReopening) {
    TestFolder folder;
    const std::string copy = folder.file("board.dpf");
    fs::copy_file(k_board, copy);
    ASSERT_TRUE(import_dpf(copy.c_str(), 1)) << g_last_error_text.GetString();
    const COUNTS before = counts_of(1);
    const std::string job = folder.file("board.bin");
    ASSERT_TRUE(save_job_file(job.c_str(), 14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                              LAYER_CHOOSER_BASE::all_layers(), 1));
    clear_database(true, false);
    ASSERT_TRUE(open_job_file(job.c_str(), false));
    const COUNTS after = counts_of(1);
    EXPECT_EQ(after.pads, before.pads);
    EXPECT_EQ(after.traces, before.traces);
    EXPECT_EQ(after.arcs, before.arcs);
    EXPECT_EQ(after.polygons, before.polygons);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.nets, before.nets);
    EXPECT_EQ(after.box.xmin, before.box.xmin);
    EXPECT_EQ(after.box.ymax, before.box.ymax);
}

TEST_F(DpfImport, TheDispatcherRecognisesDpf) {
    IMPORT_FILE_INFO info;
    info.name = k_board.c_str();
    ASSERT_TRUE(guess_file_type(info));
    EXPECT_EQ(info.type, uint32_t(k_guess_dpf));
    install_dpf_import_hooks();
    TestFolder folder;
    const std::string copy = folder.file("board.dpf");
    fs::copy_file(k_board, copy);
    EXPECT_TRUE(import_any_path(copy.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(counts_of(1).pads, 7);
    install_other_import_reader(k_guess_dpf, nullptr);
}

// Move statements such as "M48.1,0.5" look like NC codes: the first line still makes it DPF.
TEST_F(DpfImport, MovesThatLookLikeNcCodesStayDpf) {
    const std::string text = "U=MM X0,60Y0,1\r\n;Output by\r\n;date\r\nA10=C,0.2\r\n"
                             " M48.1,0.5 D60,0.5 M20.5,1 D0,1\r\n";
    IMPORT_FILE_INFO info;
    ASSERT_TRUE(guess_file_type_of_text(text, "board.dpf", info));
    EXPECT_EQ(info.type, uint32_t(k_guess_dpf));
}

// A COMPLEX aperture of nested contours: a square, a square hole in it and an island in the
// hole, beside a second square. The outermost contours are dark, the hole clear and the island
// dark again; imported, the pad covers the outer ring, the island and the second square.
TEST_F(DpfImport, NestedComplexContoursAlternateDarkAndClear) {
    const std::string text = "U=MM X0,20Y0,20\nA20=COMPLEX,(\n"
                             " M0,0 D10,0 D10,10 D0,10 D0,0\n"
                             " M3,3 D7,3 D7,7 D3,7 D3,3\n"
                             " M4,4 D6,4 D6,6 D4,6 D4,4\n"
                             " M12,0 D14,0 D14,2 D12,2 D12,0\n"
                             ")\n F5,5\n";
    std::string gerber, error;
    ASSERT_TRUE(Dunmore::dpf_to_gerber_text(text, gerber, error)) << error;
    const size_t macro = gerber.find("%AMDPFC1*");
    ASSERT_NE(macro, std::string::npos) << gerber;
    const std::string body = gerber.substr(macro, gerber.find('%', macro + 1) - macro);
    // Depth 0: the outer square and the second square; 1: the hole; 2: the island.
    std::vector<std::string> exposures;
    for (size_t at = body.find("\n4,"); at != std::string::npos; at = body.find("\n4,", at + 1))
        exposures.push_back(body.substr(at + 3, 1));
    EXPECT_EQ(exposures, (std::vector<std::string>{"1", "1", "0", "1"})) << body;
    // The island's ring is the last one and lies within 4..6 mm.
    const size_t last = body.rfind("\n4,");
    EXPECT_NE(body.find(",4,4", last), std::string::npos) << body.substr(last);

    TestFolder folder;
    folder.write("nested.dpf", text);
    ASSERT_TRUE(import_dpf(folder.file("nested.dpf").c_str(), 1)) << g_last_error_text.str();
    DBP pad;
    for (SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head; sub && !pad.item; sub = sub->next)
        for (REGION* r = sub->first; r && !pad.item; r = r->next)
            if (r->kind == KIND_PAD)
                pad = DBP{r, r->first_item()};
    ASSERT_NE(pad.item, nullptr);
    const lPOLYGROUP_CHAIN area = outline_polygons(pad);
    const double mm = db_units_per(0) / 25.4;
    // 100 - 16 + 4 + 4 square mm.
    EXPECT_NEAR(std::fabs(area.area()) / (mm * mm), 92, 0.05);
}

struct BAD_DPF {
    const char* name;
    const char* text;
    const char* error;
};

class DpfErrors : public DpfImport, public ::testing::WithParamInterface<BAD_DPF> {};

TEST_P(DpfErrors, RefusedWithTheLineAndTheJobKeepsWhatItHad) {
    EL_PLACE{0, 1, -1}.add_region(KIND_PAD, 10000);
    ASSERT_TRUE(add_pad_item(lPOINT(5, 5)));
    delete_current_region();
    const BAD_DPF& c = GetParam();
    std::string gerber, error;
    EXPECT_FALSE(Dunmore::dpf_to_gerber_text(c.text, gerber, error));
    EXPECT_EQ(error, c.error);
    TestFolder folder;
    folder.write("bad.dpf", c.text);
    EXPECT_FALSE(import_dpf(folder.file("bad.dpf").c_str(), 2));
    EXPECT_EQ(counts_of(1).pads, 1);
    EXPECT_EQ(highest_layer_in_use(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DpfErrors,
    ::testing::Values(BAD_DPF{"unknown_unit", "U=FEET X0,1Y0,1\n", "line 1: unknown units"},
                      BAD_DPF{"complex_without_move", "U=MM X0,1Y0,1\nA10=COMPLEX,(\n D1,1\n)\n",
                              "line 3: a contour must start with M"},
                      BAD_DPF{"unknown_statement", "U=MM X0,1Y0,1\nA10=C,1\n Q1,1\n",
                              "line 3: an F, M, D, C, N or V statement was expected"},
                      BAD_DPF{"open_block", "U=MM X0,1Y0,1\nA100001=BLOCK,(\nA10=C,1\n F1,1\n",
                              "line 5: ')' was expected"},
                      BAD_DPF{"huge_number", "U=MM X0,1Y0,1\nA10=C,1\n F1e300,1\n",
                              "line 3: a number was expected"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DpfImport, EveryTruncationConvertsOrIsRefused) {
    const std::string whole = read_all(k_board);
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        std::string gerber, error;
        if (Dunmore::dpf_to_gerber_text(whole.substr(0, cut), gerber, error))
            EXPECT_NE(gerber.find("M02*"), std::string::npos) << cut;
        else
            EXPECT_EQ(error.rfind("line ", 0), 0u) << cut << ": " << error;
    }
}

TEST_F(DpfImport, NestedBlocksAreCappedNotExploded) {
    // Ten nested blocks of ten copies each would be 10^10 flashes: the output cap stops it.
    std::string text = "U=MM X0,1Y0,1\n";
    for (int i = 0; i < 10; ++i)
        text += "A100001=BLOCK,(\n";
    text += "A10=C,1\n F0,0\n";
    for (int i = 0; i < 10; ++i)
        text += ")\n F0,0 F1,0 F2,0 F3,0 F4,0 F5,0 F6,0 F7,0 F8,0 F9.5,0\n";
    std::string gerber, error;
    EXPECT_FALSE(Dunmore::dpf_to_gerber_text(text, gerber, error, 1 << 20));
    EXPECT_EQ(error, "the converted file grows too large");
}

} // namespace
