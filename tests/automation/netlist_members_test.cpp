// ExtractNetlist and LloydDoyle called as a client calls them: the refusals first (an unknown
// method is error 136 and False, the histogram and clear methods extract nothing, an export
// through any method but the raster one is refused), then real runs on a two-layer board whose
// sides a plated hole joins: the contour extraction gives both pads one net, and the raster
// export writes the IPC-D-356 net file named by the client.
#include "analyses/drc/board_layer_netlist.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/result_windows.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/netlist_members.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "support/automation_member_call.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using json = nlohmann::json;

class NetlistMembers : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        install_netlist_automation_members();
        clear_dcode_table();
        reset_all_layer_descs();
        saved_directory_ = g_automation_current_directory;
        g_automation_current_directory = folder.path().string();
        result_windows() = RESULT_WINDOWS();
        result_windows().job_path = [this] { return CString(folder.file("board.bin").c_str()); };
        g_app_settings.set(netlist_settings::word1, uint16_t(0));
        const int pad = define_test_dcode(10, k_shape_circle, 600, 0);
        const int hole = define_test_dcode(11, k_shape_circle, 300, 0);
        const int types[] = {0, k_lt_cpu, k_lt_cpl, k_lt_dri};
        for (int l = 1; l <= 3; ++l) {
            LAYER_DESCRIPTORS[l].type = uint8_t(types[l]);
            LAYER_DESCRIPTORS[l].bnum = uint8_t(l);
            LAYER_DESCRIPTORS[l].state = LAYER_VISIBLE;
            EL_PLACE{0, l, 1}.add_region(KIND_PAD, l == 3 ? hole : pad);
            add_pad_item(lPOINT(1000, 1000));
            ELEMENT_TABLES[0].raise_highest(l);
        }
        g_last_error_code = 0;
    }
    void TearDown() override {
        g_automation_current_directory = saved_directory_;
        result_windows() = RESULT_WINDOWS();
        clear_member_handlers();
        clear_database(true, false);
        reset_all_layer_descs();
        DatabaseTestEnv::TearDown();
    }
    json method(const char* member, json args) {
        g_last_error_text.Empty();
        return run_member_request({{"id", 1}, {"member", member}, {"args", std::move(args)}},
                                  server)["result"];
    }
    static int32_t pad_net(int layer) {
        return *item_net_word(KIND_PAD, ELEMENT_TABLES[0].layers[layer].head->first->first_item());
    }

    CScriptServer server;
    UnitsScope units{100, k_unit_inch};
    TestFolder folder;
    std::string saved_directory_;
};

struct Refusal {
    const char* member;
    json args;
    bool error_136;
};

TEST_F(NetlistMembers, RefusalsComeFirstAndChangeNoNet) {
    const Refusal refusals[] = {
        {"ExtractNetlist", {"Bogus", ""}, true},
        {"ExtractNetlist", {"", ""}, true},
        {"ExtractNetlist", {"Hist", ""}, false},
        {"ExtractNetlist", {"Clear", ""}, false},
        {"LloydDoyle", {"Export", "Contour", ""}, true},
        {"LloydDoyle", {"Extract", "Nothing", ""}, true},
        {"LloydDoyle", {"Extract", "Vector", ""}, false},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(method(r.member, r.args), false) << r.member << " " << r.args.dump();
        EXPECT_EQ(g_last_error_text.Find("ActiveX arguments") != -1, r.error_136)
            << r.member << " " << r.args.dump();
        EXPECT_FALSE(net_word_has_net(pad_net(1)));
    }
}

TEST_F(NetlistMembers, ContourExtractionAndRasterExportRunForTheClient) {
    EXPECT_EQ(method("ExtractNetlist", {"Contour", ""}), true) << g_last_error_text.GetString();
    ASSERT_TRUE(net_word_has_net(pad_net(1)));
    EXPECT_EQ(pad_net(1), pad_net(2)) << "the plated hole joins the sides";
    EXPECT_EQ(pad_net(3), pad_net(1));
    EXPECT_EQ(method("LloydDoyle", {"Export", "Raster", "nets.ipc"}), true)
        << g_last_error_text.GetString();
    const std::string written = folder.read("nets.ipc");
    EXPECT_NE(written.find("317"), std::string::npos) << written;
    EXPECT_NE(written.find("999"), std::string::npos);
}

// A client that names the output file gets the net list in it, whichever method ran; the raster
// and contour runs used to write only the short-circuit file beside that name.
TEST_F(NetlistMembers, EveryMethodWritesTheNetFileTheClientNames) {
    for (const char* m : {"Raster", "Contour", "Vector"}) {
        SCOPED_TRACE(m);
        const std::string name = std::string(m) + "_nets.ipc";
        EXPECT_EQ(method("ExtractNetlist", {m, name}), true) << g_last_error_text.GetString();
        ASSERT_TRUE(std::filesystem::is_regular_file(folder.file(name)));
        const std::string written = folder.read(name);
        EXPECT_NE(written.find("317"), std::string::npos) << written;
        EXPECT_NE(written.find("999"), std::string::npos);
    }
}

} // namespace
