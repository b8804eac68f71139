// The quote form's net verbs and the queries of text blocks and routing paths, headless through
// the interpreter on a hand-made two-layer board: top pads A - trace - B, C alone; bottom B -
// trace - E; a plated hole under B; a top soldermask that opens A and C only. ExtractNetlist
// gives the nets, lists the open pads of the outer copper as the nets' end points, takes a second
// drill layer as the command does and saves the electrical layers; NetCompare against the board's
// own saved job answers "0 errors" and removes the reference, a cut trace gives one open.

#include "analyses/result_windows.h"
#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "analyses/drc/drc_violations.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "database/element_items.h"
#include "database/EL_PLACE.h"
#include "database/sr_blocks.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLY.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"
#include "support/quote_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t k_mil = 10000; // database units per mil at resolution 1000

std::vector<std::string> lines_of(const CString& text) {
    std::vector<std::string> out;
    std::istringstream in(std::string(text.GetString()));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class QuoteNetVerbsTest : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        install_tool_diameters();
        result_windows() = RESULT_WINDOWS();
        set_display_unit(1); // mils
        g_quote_hooks = QUOTE_HOOKS();
        g_tool_table.reset();
        pad_ = define_test_dcode(10, k_shape_circle, 60 * k_mil, 0);
        trace_ = define_test_dcode(11, k_shape_circle, 10 * k_mil, 0);
        hole_ = define_test_dcode(12, k_shape_circle, 30 * k_mil, 0);
        opening_ = define_test_dcode(14, k_shape_circle, 80 * k_mil, 0);
        layer(1, k_lt_cpu, 1, "top");
        layer(2, k_lt_cpl, 2, "bottom");
        layer(3, k_lt_dri, 3, "drill");
        layer(5, k_lt_msu, 5, "top mask");
        at(1, 0, 0); // A
        trace(0, 1, 1, trace_, {lPOINT(0, 0), lPOINT(x(10), 0)});
        at(1, 10, 0); // B
        at(1, 30, 0); // C
        at(2, 10, 0); // B below
        trace(0, 2, 1, trace_, {lPOINT(x(10), 0), lPOINT(x(10), x(20))});
        at(2, 10, 20); // E
        pad(0, 3, 1, hole_, x(10), 0);
        pad(0, 5, 1, opening_, 0, 0);
        pad(0, 5, 1, opening_, x(30), 0);
        for (int l : {1, 2, 3, 5})
            ELEMENT_TABLES[0].raise_highest(l);
        form.open(folder);
        run("GetUnits");
    }
    void TearDown() override {
        form.close();
        result_windows() = RESULT_WINDOWS();
        NetlistJobEnv::TearDown();
    }

    COMMAND_REQUEST run(const std::string& line) { return form.run(line); }
    static int32_t x(int tens) { return tens * 10 * k_mil; } // tens of mils
    static void layer(int l, int type, int bnum, const char* name) {
        reset_layer_desc(l);
        LAYER_DESCRIPTORS[l].type = uint8_t(type);
        LAYER_DESCRIPTORS[l].bnum = uint8_t(bnum);
        LAYER_DESCRIPTORS[l].state = LAYER_VISIBLE;
        LAYER_DESCRIPTORS[l].name = name;
    }
    void at(int l, int xm, int ym) { pad(0, l, 1, pad_, x(xm), x(ym)); }
    // The net words of a layer's pads by position.
    static std::vector<std::pair<lPOINT, int32_t>> pad_words(int l) {
        std::vector<std::pair<lPOINT, int32_t>> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.emplace_back(static_cast<PAD_ITEM*>(i)->pos,
                                         static_cast<PAD_ITEM*>(i)->net);
        return out;
    }
    std::string line(int l, int xm, int ym) const {
        return std::to_string(l) + ", " + format_xy(x(xm), x(ym)).GetString();
    }

    TestFolder folder;
    QuoteForm form;
    int pad_ = 0, trace_ = 0, hole_ = 0, opening_ = 0;
};

TEST_F(QuoteNetVerbsTest, ExtractNetlistWithoutReportLeavesTheNetsAndAnswersNothing) {
    LAYER_DESCRIPTORS[5].state |= LAYER_NEGATIVE;
    const COMMAND_REQUEST r = run("ExtractNetlist, False");
    ASSERT_EQ(r.code, 0) << g_last_error_text.GetString();
    EXPECT_EQ(r.answer, "");
    std::set<int32_t> top;
    for (const auto& [p, word] : pad_words(1)) {
        EXPECT_TRUE(net_word_has_net(word)) << p.x;
        EXPECT_EQ(word & 1, 0) << "no end points are marked without the report";
        top.insert(word >> 6);
    }
    EXPECT_EQ(top.size(), 2u) << "A and B are one net, C another";
    int32_t b = 0;
    for (const auto& [p, word] : pad_words(1))
        if (p.x == x(10))
            b = word >> 6;
    for (const auto& [p, word] : pad_words(2))
        EXPECT_EQ(word >> 6, b) << "the plated hole joins B's net";
    // The mask layer's state comes back as it was.
    EXPECT_NE(LAYER_DESCRIPTORS[5].state & LAYER_NEGATIVE, 0);
}

TEST_F(QuoteNetVerbsTest, ExtractNetlistReportListsThePadsTheMaskLeavesOpen) {
    const COMMAND_REQUEST r = run("ExtractNetlist, True");
    ASSERT_EQ(r.code, 0) << g_last_error_text.GetString();
    // Top: the mask opens A and C, not B; bottom has no mask, so every pad is open. Only outer
    // copper answers: the drill and mask layers do not.
    std::vector<std::string> expected = {line(1, 0, 0), line(1, 30, 0), line(2, 10, 0),
                                         line(2, 10, 20)};
    std::vector<std::string> got = lines_of(r.answer);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << r.answer.GetString();
}

TEST_F(QuoteNetVerbsTest, ExtractNetlistTakesTwoDrillLayersAndSavesElectricalLayers) {
    // A second drill layer with a plated hole under C and a bottom pad there: C joins it.
    pad(0, 4, 1, hole_, x(30), 0);
    layer(4, k_lt_dri, 4, "second drill");
    at(2, 30, 0);
    ELEMENT_TABLES[0].raise_highest(4);
    ASSERT_EQ(run("ExtractNetlist, False, nets.bin").code, 0) << g_last_error_text.GetString();
    std::map<int32_t, int32_t> top, bottom; // x -> net
    for (const auto& [p, word] : pad_words(1))
        top[p.x] = word >> 6;
    for (const auto& [p, word] : pad_words(2))
        if (p.y == 0)
            bottom[p.x] = word >> 6;
    EXPECT_EQ(top[x(10)], bottom[x(10)]) << "the first drill layer's hole joins B";
    EXPECT_EQ(top[x(30)], bottom[x(30)]) << "the second drill layer's hole joins C";
    EXPECT_NE(top[x(10)], top[x(30)]);
    clear_database(true, false);
    ASSERT_TRUE(open_job_file(folder.file("nets.bin").c_str(), false))
        << g_last_error_text.GetString();
    for (int l : {1, 2, 3, 4})
        EXPECT_TRUE(layer_has_data(l)) << l;
    EXPECT_FALSE(layer_has_data(5)) << "the mask is not an electrical layer";
    for (const auto& [p, word] : pad_words(1))
        EXPECT_TRUE(net_word_has_net(word)) << "the nets were saved with the layers";
}

TEST_F(QuoteNetVerbsTest, NetCompareAgainstTheBoardsOwnJobAndACutTrace) {
    ASSERT_EQ(run("ExtractNetlist, False").code, 0) << g_last_error_text.GetString();
    ASSERT_EQ(run("SaveBinFile, ref.bin, All, False, 1-3").code, 0)
        << g_last_error_text.GetString();
    const COMMAND_REQUEST same = run("NetCompare, ref.bin");
    ASSERT_EQ(same.code, 0) << g_last_error_text.GetString();
    EXPECT_EQ(same.answer, "0 errors\n");
    for (int l = 6; l <= 255; ++l)
        EXPECT_FALSE(layer_has_data(l)) << "reference layer " << l << " was removed";

    // The top trace cut: A leaves the net of B and E, which the reference has as one.
    for (REGION* r = ELEMENT_TABLES[0].layers[1].head->first; r; r = r->next)
        if (r->kind == KIND_TRACE) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                static_cast<TRACE_ITEM*>(i)->seg.p2 = lPOINT(x(3), 0);
        }
    ASSERT_EQ(run("ExtractNetlist, False").code, 0) << g_last_error_text.GetString();
    const COMMAND_REQUEST cut = run("NetCompare, ref.bin");
    ASSERT_EQ(cut.code, 0) << g_last_error_text.GetString();
    const std::vector<std::string> lines = lines_of(cut.answer);
    ASSERT_EQ(lines.size(), 3u) << cut.answer.GetString();
    EXPECT_EQ(lines[0], "1 errors");
    EXPECT_EQ(lines[1].rfind("REF: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("0, Open, ", 0), 0u) << lines[2];
    // The reference went from the highest used layer (the mask, 5) plus two on.
    EXPECT_TRUE(layer_has_data(7)) << "with errors the reference stays loaded";
}

TEST_F(QuoteNetVerbsTest, TextBlocksAndRoutingPathsAreReported) {
    // Two text blocks on layer 7; the second spans two lines and is mirrored.
    SUBLAYER* s = ELEMENT_TABLES[0].layers[7].get_sublayer(1);
    TEXT_BLOCK* first = text_block(s, "Simplex");
    first->text = "REV A";
    first->origin = lPOINT(x(1), x(2));
    first->style.height = 50 * k_mil;
    first->style.angle = 90;
    pad_in(first, pad_, x(1), x(2));
    TEXT_BLOCK* second = text_block(s, "Block");
    second->text = "TOP\nSIDE";
    second->origin = lPOINT(0, 0);
    second->style.height = 25 * k_mil;
    second->style.flags = 1;
    pad_in(second, pad_, 0, 0);
    pad_in(second, pad_, x(1), 0);
    ELEMENT_TABLES[0].raise_highest(7);
    const std::vector<std::string> texts = lines_of(run("GetTextInfo, 7").answer);
    const std::string mil = format_length(k_mil).GetString();
    std::vector<std::string> expected = {
        std::string(format_xy(x(1), x(2)).GetString()) + ", " +
            format_length(50 * k_mil).GetString() + ", 90, 0, Simplex, REV A",
        std::string(format_xy(0, 0).GetString()) + ", " + format_length(25 * k_mil).GetString() +
            ", 0, 1, Block, TOP\tSIDE"};
    std::vector<std::string> got = texts;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(lines_of(run("GetTextInfo, All").answer).size(), 2u);

    // A closed square path (four sides of 1000 mil) and an open L (two sides) of one rout tool.
    TOOL_DESC desc;
    desc.tool = 7;
    desc.diameter = 100 * k_mil;
    desc.type = k_tool_rout;
    ASSERT_TRUE(g_tool_table.set_tool(desc));
    const auto path = [](std::vector<lPOINT> points, bool closed) {
        lPOLY poly(points.data(), int(points.size()));
        if (!closed)
            poly.flags |= POLY_OPEN;
        return ROUTING_PATH(poly, 7, 0, 0);
    };
    const int32_t inch = 1000 * k_mil;
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 8, 1},
                                   path({{0, 0}, {inch, 0}, {inch, inch}, {0, inch}}, true)));
    ASSERT_TRUE(
        store_routing_path(EL_PLACE{0, 8, 1}, path({{0, 0}, {inch, 0}, {inch, inch}}, false)));
    ELEMENT_TABLES[0].raise_highest(8);
    const std::vector<std::string> rout = lines_of(run("GetRoutInfo, 8").answer);
    ASSERT_EQ(rout.size(), 1u);
    EXPECT_EQ(rout[0], "T7, " + std::string(format_length(desc.diameter).GetString()) +
                           ", 2, Rout, " + format_real_length(6.0 * inch).GetString());
    EXPECT_EQ(lines_of(run("GetRoutInfo, All").answer), rout);
    EXPECT_EQ(run("GetDrillInfo, 8").answer, "");
    std::vector<std::string> stats = lines_of(run("GetRoutPathStats, 8").answer);
    std::sort(stats.begin(), stats.end());
    std::vector<std::string> expected_stats = {
        "8, " + std::string(format_real_length(2.0 * inch).GetString()) + ", 2",
        "8, " + std::string(format_real_length(4.0 * inch).GetString()) + ", 4"};
    std::sort(expected_stats.begin(), expected_stats.end());
    EXPECT_EQ(stats, expected_stats);
}

// A drill hit, a closed routing path and a text block placed through step-and-repeat blocks:
// the tool queries count the hits and paths and their length once per placed copy, the element
// counts too, while the path statistics and the text query answer each element once.
struct CopiesCase {
    const char* name;
    int nx, ny;             // the outer block (1 x 1: none)
    int inner_nx, inner_ny; // a block nested in it (0: none)
    int copies;
};

class QuoteQueryCopies : public QuoteNetVerbsTest,
                         public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(QuoteQueryCopies, ToolQueriesCountEveryPlacedCopy) {
    const CopiesCase& c = GetParam();
    layer(8, k_lt_rou, 0, "rout");
    layer(9, k_lt_dri, 0, "holes");
    // The lists the elements go into: the sublayer or the innermost block.
    const auto holder_on = [&](int l) -> LIST_HOLDER* {
        LIST_HOLDER* h = ELEMENT_TABLES[0].layers[l].get_sublayer(1);
        if (c.nx * c.ny > 1 || c.inner_nx > 0)
            h = sr_block(h, c.nx, c.ny, x(200), x(200), 1);
        if (c.inner_nx > 0)
            h = sr_block(h, c.inner_nx, c.inner_ny, x(50), x(50), 2);
        return h;
    };
    TOOL_DESC hole;
    hole.tool = 4;
    hole.diameter = 35 * k_mil;
    hole.type = k_tool_plated;
    ASSERT_TRUE(g_tool_table.set_tool(hole));
    int hole_slot = k_no_dcode_slot;
    ASSERT_TRUE(get_dcode_slot_for(&hole_slot, hole.to_aperture(), 5, 1000, true));
    LIST_HOLDER* holes = holder_on(9);
    pad_in(holes, hole_slot, x(5), x(5));
    TEXT_BLOCK* text = text_block(holes, "Simplex");
    text->text = "A\r\nB";
    text->origin = lPOINT(x(1), x(1));
    text->style.height = 40 * k_mil;
    text->style.angle = 22.5;
    pad_in(text, pad_, x(1), x(1));
    pad_in(text, pad_, x(2), x(1));

    TOOL_DESC rout;
    rout.tool = 7;
    rout.diameter = 100 * k_mil;
    rout.type = k_tool_rout;
    ASSERT_TRUE(g_tool_table.set_tool(rout));
    const int32_t inch = 1000 * k_mil;
    const lPOINT square[] = {{0, 0}, {inch, 0}, {inch, inch}, {0, inch}};
    LIST_HOLDER* paths = holder_on(8);
    LIST_HOLDER* saved = g_insert_list_override;
    g_insert_list_override = paths;
    const bool stored =
        store_routing_path(EL_PLACE{0, 8, 1}, ROUTING_PATH(lPOLY(square, 4), 7, 0, 0));
    g_insert_list_override = saved;
    ASSERT_TRUE(stored);
    ELEMENT_TABLES[0].raise_highest(9);

    const std::string n = std::to_string(c.copies);
    EXPECT_EQ(std::string(run("GetDrillInfo, 9").answer.GetString()),
              "T4, " + std::string(format_length(hole.diameter).GetString()) + ", " + n +
                  ", Plated\n");
    EXPECT_EQ(std::string(run("GetRoutInfo, 8").answer.GetString()),
              "T7, " + std::string(format_length(rout.diameter).GetString()) + ", " + n +
                  ", Rout, " + format_real_length(4.0 * inch * c.copies).GetString() + "\n");
    EXPECT_EQ(std::string(run("GetRoutInfo, All").answer.GetString()),
              std::string(run("GetRoutInfo, 8").answer.GetString()));
    EXPECT_EQ(std::string(run("GetRoutPathStats, 8").answer.GetString()),
              "8, " + std::string(format_real_length(4.0 * inch).GetString()) + ", 4\n");
    EXPECT_EQ(std::string(run("GetElementCounts, False, False, 8-9").answer.GetString()),
              "L8: Pads=0, Straights=0, Arcs=0, Polygons=0, Paths=" + n + "\n" +
                  "L9: Pads=" + std::to_string(3 * c.copies) +
                  ", Straights=0, Arcs=0, Polygons=0, Paths=0\n");
    EXPECT_EQ(std::string(run("GetTextInfo, 9").answer.GetString()),
              std::string(format_xy(x(1), x(1)).GetString()) + ", " +
                  format_length(40 * k_mil).GetString() + ", 22.5, 0, Simplex, A\tB\n");
}

INSTANTIATE_TEST_SUITE_P(StepAndRepeat, QuoteQueryCopies,
                         ::testing::Values(CopiesCase{"Plain", 1, 1, 0, 0, 1},
                                           CopiesCase{"ThreeByFour", 3, 4, 0, 0, 12},
                                           CopiesCase{"TwoInsideThree", 3, 1, 2, 1, 6}),
                         [](const ::testing::TestParamInfo<CopiesCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
