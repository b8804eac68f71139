// Tools > 3DView on a real board: Save Image To File writes the board's 3-D data into the chosen
// zip file (unzip lists the layer files) and leaves no working folder; a job without a board
// outline is told so and nothing is written; the viewer rows say the viewer is not built.
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "app/three_d_commands.h"
#include "database/layer_types.h"
#include "foundation/CFolderUtils.h"
#include "support/program_output.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ThreeDMenuTest : public RealAppEnv {};

// Layer types from the board's file extensions (outline, copper sides, drill).
void type_layers_by_extension() {
    for (int layer = 1; layer <= 255; ++layer) {
        const std::string name = layer_desc(layer).name.str();
        const std::string ext = name.substr(name.find_last_of('.') + 1);
        if (ext == "gko")
            layer_desc(layer).type = k_lt_bol;
        else if (ext == "cmp")
            layer_desc(layer).type = k_lt_cpu;
        else if (ext == "sol")
            layer_desc(layer).type = k_lt_cpl;
        else if (ext == "drd")
            layer_desc(layer).type = k_lt_dri;
        else if (ext == "plc")
            layer_desc(layer).type = k_lt_sku;
        else if (ext == "stc")
            layer_desc(layer).type = k_lt_msu;
        else if (ext == "sts")
            layer_desc(layer).type = k_lt_msl;
    }
}

TEST_F(ThreeDMenuTest, SaveImageToFileWritesTheBoardsZip) {
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    type_layers_by_extension();
    const std::string zip = folder.file("board.3D.zip");
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_3d_save_image, zip, &dialogs);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(fs::exists(zip)) << g_last_error_text.GetString();
    const std::string listing = program_output("unzip -l '" + zip + "'");
    for (const char* name :
         {"Parameters.txt", "BOL.txt", "CPU.txt", "CPL.txt", "SKU.txt", "MSU.txt", "MSL.txt"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
    EXPECT_EQ(listing.find("BOLU.txt"), std::string::npos) << "no blind vias";

    // Without a board outline: explained, no file dialog, nothing written.
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_desc(layer).type == k_lt_bol)
            layer_desc(layer).type = k_lt_sku;
    g_last_error_text.Empty();
    const std::string none = folder.file("none.3D.zip");
    dialogs = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_3d_save_image, none, &dialogs);
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(fs::exists(none));
    EXPECT_NE(g_last_error_text.Find("no board outline"), -1) << g_last_error_text.GetString();

    for (unsigned id : {k_cmd_3d_loaded_data, k_cmd_3d_sample}) {
        g_last_error_text.Empty();
        run_menu_item(id);
        EXPECT_NE(g_last_error_text.Find("not built in this program yet"), -1) << id;
    }
}

} // namespace
