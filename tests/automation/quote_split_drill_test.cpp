// The quote form's ExtractNetlist on a real board whose holes come in a plated and a non-plated
// drill file: KiCad's pic_programmer, its one mixed drill program split by each tool's own
// plating attribute into the two files KiCad writes when PTH and NPTH are kept apart (the tools
// keep their numbers). The verb takes every drill layer as the Extract Netlist command does,
// without asking to combine them: as imported (the plated file a DRI layer, the non-plated one
// NTH) and with both typed DRI by the client, it extracts, and the nets group the pads as KiCad's
// own netlist does (the net names its Gerber files give each pad); the non-plated holes join
// nothing.

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/nc_import.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "support/net_partition.h"
#include "support/quote_form.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

const std::string k_board = "kicad9/pic_programmer/";

// The mixed drill program split by plating: the header and the coordinates of each tool go to
// the file of its plating; everything else goes to both. The file function line names each
// file's kind.
void split_drill_program(const std::string& mixed, const std::string& plated_path,
                         const std::string& nonplated_path) {
    std::ifstream in(mixed);
    ASSERT_TRUE(in.good()) << mixed;
    std::ofstream plated(plated_path), nonplated(nonplated_path);
    std::set<std::string> nonplated_tools;
    bool next_nonplated = false, in_header = true, current_nonplated = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find("TF.FileFunction") != std::string::npos) {
            plated << "; #@! TF.FileFunction,Plated,1,2,PTH\n";
            nonplated << "; #@! TF.FileFunction,NonPlated,1,2,NPTH\n";
            continue;
        }
        if (line.find("TA.AperFunction") != std::string::npos) {
            next_nonplated = line.find("NonPlated") != std::string::npos;
            (next_nonplated ? nonplated : plated) << line << "\n";
            continue;
        }
        if (line == "%")
            in_header = false;
        if (in_header && line.size() > 1 && line[0] == 'T' && line.find('C') != std::string::npos) {
            const std::string tool = line.substr(0, line.find('C'));
            if (next_nonplated)
                nonplated_tools.insert(tool);
            (next_nonplated ? nonplated : plated) << line << "\n";
            continue;
        }
        if (!in_header && line.size() > 1 && line[0] == 'T' &&
            std::isdigit(static_cast<unsigned char>(line[1]))) {
            current_nonplated = nonplated_tools.count(line) != 0;
            (current_nonplated ? nonplated : plated) << line << "\n";
            continue;
        }
        if (!in_header && !line.empty() &&
            (line[0] == 'X' || line[0] == 'Y' || line.rfind("G85", 0) == 0 ||
             line.rfind("G00", 0) == 0 || line.rfind("G01", 0) == 0 || line.rfind("M15", 0) == 0 ||
             line.rfind("M16", 0) == 0)) {
            (current_nonplated ? nonplated : plated) << line << "\n";
            continue;
        }
        plated << line << "\n";
        nonplated << line << "\n";
    }
    ASSERT_FALSE(nonplated_tools.empty()) << "the board has non-plated tools";
}

class QuoteSplitDrill : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_display_unit(3); // mm
        g_quote_hooks = QUOTE_HOOKS();
        g_net_table.clear();
        register_special_nets();
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder, k_board + "gerber/pic_programmer-top_layer.gtl", 1));
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder, k_board + "gerber/pic_programmer-bottom_layer.gbl", 2));
        const std::string pth = folder.file("pic_programmer-PTH.drl");
        const std::string npth = folder.file("pic_programmer-NPTH.drl");
        ASSERT_NO_FATAL_FAILURE(split_drill_program(std::string(QUILLON_TESTDATA_DIR) + "/" +
                                                        k_board + "gerber/pic_programmer.drl",
                                                    pth, npth));
        ASSERT_TRUE(import_nc_file(pth.c_str(), 3)) << g_last_error_text.GetString();
        ASSERT_TRUE(import_nc_file(npth.c_str(), 4)) << g_last_error_text.GetString();
        const int types[] = {0, k_lt_cpu, k_lt_cpl};
        for (int l = 1; l <= 4; ++l) {
            if (l <= 2)
                layer_desc(l).type = uint8_t(types[l]);
            layer_desc(l).bnum = uint8_t(l); // in file order, as a folder import numbers them
            layer_desc(l).state |= LAYER_VISIBLE;
        }
        form.open(folder);
    }
    void TearDown() override {
        form.close();
        g_net_table.clear();
        register_special_nets();
        NcImportEnv::TearDown();
    }
    COMMAND_REQUEST run(const std::string& line) { return form.run(line); }

    // The net words of the copper pads of both sides, in walk order.
    static std::vector<int32_t> pad_words() {
        std::vector<int32_t> words;
        for (int layer : {1, 2})
            for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            words.push_back(static_cast<PAD_ITEM*>(i)->net & ~63);
        return words;
    }
    // The extracted nets group the pads that KiCad's netlist names (the pads' X2 net
    // attributes, read on import) as KiCad does: each of its nets is one extracted net.
    void expect_kicad_nets(const std::vector<int32_t>& named) {
        const std::vector<int32_t> extracted = pad_words();
        ASSERT_EQ(extracted.size(), named.size());
        std::vector<int32_t> a, b;
        for (size_t k = 0; k < named.size(); ++k)
            if ((named[k] >> 6) < -3) { // a named net
                a.push_back(named[k]);
                b.push_back(extracted[k]);
            }
        ASSERT_GT(a.size(), 100u) << "the pads carry KiCad's net names";
        std::map<int32_t, int32_t> to_extracted;
        EXPECT_EQ(pads_grouped_otherwise(a, b, to_extracted), 0) << a.size() << " pads";
        EXPECT_EQ(to_extracted.count(NET_NONE), 0u);
        EXPECT_GT(to_extracted.size(), 20u);
    }
    // No hole of the non-plated layer carries a net.
    static int nonplated_holes_with_nets() {
        int with = 0;
        for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[4].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        with += net_word_has_net(static_cast<PAD_ITEM*>(i)->net);
        return with;
    }

    EngineGuard engine;
    TestFolder folder;
    QuoteForm form;
};

TEST_F(QuoteSplitDrill, PlatedAndNonPlatedDrillFilesAreExtractedWithoutCombining) {
    ASSERT_EQ(layer_desc(3).type, k_lt_dri) << "the plated file is a drill layer";
    ASSERT_EQ(layer_desc(4).type, k_lt_nth) << "the non-plated file says what it is";
    ASSERT_TRUE(layer_has_data(4));
    const std::vector<int32_t> named = pad_words();
    ASSERT_EQ(run("ExtractNetlist, False").code, 0) << g_last_error_text.GetString();
    expect_kicad_nets(named);

    // The client types every drill file DRI: both are taken, the non-plated tools (by their
    // own plating) joining nothing; the same nets.
    ASSERT_EQ(run("SetLayerType, DRI, 3-4").code, 0) << g_last_error_text.GetString();
    ASSERT_EQ(layer_desc(4).type, k_lt_dri);
    ASSERT_EQ(run("ExtractNetlist, False").code, 0) << g_last_error_text.GetString();
    EXPECT_EQ(nonplated_holes_with_nets(), 0);
    expect_kicad_nets(named);
}

} // namespace
