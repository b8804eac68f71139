// A parameters file restored through the RestoreParametersFromFile member drives the standalone
// draw-to-flash conversion (33289) on a real board as the same values given to the
// ConvertStandaloneDrawnPads member do: arduino-uno's top soldermask, its flashes turned into
// polygons first, gets the same flashes with the same apertures at the same places, numbered
// from the restored D code, and the pads outside the restored size range stay drawn. A file that
// fails leaves the next run as it was.
#include "real_app_env.h"

#include "analyses/dfm/DFM_PARAMETERS.h"
#include "app/draw_to_flash_commands.h"
#include "app/draw_to_flash_members.h"
#include "app/polygon_merge_commands.h"
#include "automation/dfm_members.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "fabrication/draw_to_flash.h"
#include "foundation/units.h"
#include "job_elements.h"
#include "member_call.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// A flash: D-code number, shape, sizes.
using FLASH = std::tuple<int, int, int32_t, int32_t>;

std::map<std::pair<int32_t, int32_t>, FLASH> flashes_of(int layer) {
    std::map<std::pair<int32_t, int32_t>, FLASH> out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD)
                    continue;
                const DIX_DESC& d = g_dcode_table.entries[r->slot];
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                    out[{p.x, p.y}] = {d.number, d.aperture.shape, d.aperture.x, d.aperture.y};
                }
            }
    return out;
}

class DfmParametersRuns : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        guided_ = g_drawn_pad_guided;
        runtime_ = g_dfm_json_runtime;
        settings_ = std::make_unique<APP_SETTINGS>(g_app_settings);
    }
    void TearDown() override {
        RealAppEnv::TearDown();
        g_drawn_pad_guided = guided_;
        g_dfm_json_runtime = runtime_;
        g_app_settings = *settings_;
    }
    // The board's top soldermask alone, every flash made polygons; the layer.
    int open_drawn_mask() {
        const std::string board = folder.file("mask_only");
        fs::create_directories(board);
        fs::copy(k_real_app_board + "/arduino-uno.stc", board + "/arduino-uno.stc");
        start({board});
        int layer = 0;
        for (int l = 1; l <= 255 && layer == 0; ++l)
            if (layer_has_data(l))
                layer = l;
        if (layer == 0)
            return 0;
        select_all(true);
        run_menu_item(k_cmd_convert_to_polygons);
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        install_draw_to_flash_members();
        install_dfm_automation_members();
        return layer;
    }
    bool restore(const std::string& text) {
        const std::string path = folder.file("parameters.json");
        std::ofstream(path) << text;
        return call_member("RestoreParametersFromFile", {path}) == true;
    }
    uint8_t guided_ = 0;
    DFM_JSON_RUNTIME runtime_;
    std::unique_ptr<APP_SETTINGS> settings_;
};

TEST_F(DfmParametersRuns, RestoredDrawToFlashValuesRunTheStandaloneCommand) {
    const int layer = open_drawn_mask();
    ASSERT_GT(layer, 0);
    ASSERT_TRUE(flashes_of(layer).empty()) << g_status_text.GetString();
    const auto drawn = elements_any_table();
    set_display_unit(1); // mil
    // Pads from 50 to 100 mil, numbered from D401, sizes to a whole mil.
    ASSERT_TRUE(restore(R"({
        "ConvertToPads": {"dCode": 401, "tolerance": "0.5 mil"},
        "ConvertToPadsGlobal": {"options": 0, "method": 0, "margin": "0 mil",
            "resolution": "1 mil", "minSize": "50 mil", "maxSize": "100 mil",
            "tolerance": "1 mil"}})"))
        << g_last_error_text.GetString();
    select_all(true);
    app->main_frame()->send_command(k_cmd_drawn_pads_standalone);
    const std::string status = g_status_text.GetString();
    const auto restored = flashes_of(layer);
    ASSERT_GT(restored.size(), 5u) << status;
    EXPECT_NE(status.find("drawn pads converted"), std::string::npos) << status;
    for (const auto& [at, f] : restored) {
        EXPECT_GE(std::get<0>(f), 401) << "numbered from the restored D code";
        const int32_t big = std::max(std::get<2>(f), std::get<3>(f));
        EXPECT_GE(big, 50000 - 1000) << at.first << "," << at.second;
        EXPECT_LE(big, 100000 + 1000) << at.first << "," << at.second;
        EXPECT_EQ(std::get<2>(f) % 1000, 0) << "sizes to the restored resolution";
    }
    run_menu_item(57643);
    ASSERT_EQ(elements_any_table(), drawn) << "Undo gives the drawn pads back";

    // The same values given directly.
    select_all(false);
    select_all(true);
    EXPECT_EQ(call_member("ConvertStandaloneDrawnPads", {50.0, 100.0, 401, 1.0, 1.0, 0}),
              int(restored.size()))
        << g_last_error_text.GetString();
    const auto direct = flashes_of(layer);
    ASSERT_EQ(direct.size(), restored.size());
    for (const auto& [at, f] : restored) {
        ASSERT_TRUE(direct.count(at)) << at.first << "," << at.second;
        const FLASH& g = direct.at(at);
        EXPECT_EQ(std::get<1>(g), std::get<1>(f));
        EXPECT_EQ(std::get<2>(g), std::get<2>(f));
        EXPECT_EQ(std::get<3>(g), std::get<3>(f));
    }
    run_menu_item(57643);
    ASSERT_EQ(elements_any_table(), drawn);

    // A file broken in its second section changes nothing, so the run stays the restored one.
    EXPECT_FALSE(restore(R"({
        "ConvertToPads": {"dCode": 501, "tolerance": "0.5 mil"},
        "ConvertToPadsGlobal": {"options": 0, "method": 0, "minSize": 5}})"));
    select_all(false);
    select_all(true);
    app->main_frame()->send_command(k_cmd_drawn_pads_standalone);
    const auto again = flashes_of(layer);
    ASSERT_EQ(again.size(), restored.size()) << "the failed file changed nothing";
    for (const auto& [at, f] : restored) {
        ASSERT_TRUE(again.count(at)) << at.first << "," << at.second;
        const FLASH& g = again.at(at);
        EXPECT_GE(std::get<0>(g), 401);
        EXPECT_LT(std::get<0>(g), 501) << "the failed file's D code was not taken";
        EXPECT_EQ(std::get<1>(g), std::get<1>(f));
        EXPECT_EQ(std::get<2>(g), std::get<2>(f));
        EXPECT_EQ(std::get<3>(g), std::get<3>(f));
    }
}

} // namespace
