// File > Print To ".svg" File through its four menu rows on a real board: the layer-by-layer rows
// write a zip archive of Layer%d.svg pictures of one size, the combined rows write one picture of
// a single visible layer, or of all visible layers one group each (and show it).
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "app/svg_print_commands.h"
#include "export/print_to_svg.h"
#include "support/zip_entries.h"

#include <cstdlib>
#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

class SvgPrintMenuTest : public RealAppEnv {};

std::string size_of(const std::string& svg) {
    std::smatch m;
    std::regex_search(svg, m, std::regex("width=\"[0-9]+\" height=\"[0-9]+\""));
    return m.str();
}

TEST_F(SvgPrintMenuTest, FourRowsWritePicturesAndArchives) {
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    const std::vector<int> layers = svg_layers();
    ASSERT_GE(layers.size(), 2u);

    for (unsigned id : {k_cmd_svg_layers_black, k_cmd_svg_layers_white}) {
        SCOPED_TRACE(id);
        const std::string zip =
            folder.file(id == k_cmd_svg_layers_black ? "black.zip" : "white.zip");
        int dialogs = 0;
        run_with_chosen_file(app->main_frame(), id, zip, &dialogs);
        EXPECT_EQ(dialogs, 1);
        const std::map<std::string, std::string> entries = read_zip_entries(zip);
        ASSERT_EQ(entries.size(), layers.size());
        std::set<std::string> sizes;
        for (int layer : layers) {
            const auto it = entries.find("Layer" + std::to_string(layer) + ".svg");
            ASSERT_NE(it, entries.end()) << layer;
            sizes.insert(size_of(it->second));
            EXPECT_NE(it->second.find(id == k_cmd_svg_layers_black ? "fill=\"black\" />"
                                                                   : "fill=\"white\" />"),
                      std::string::npos);
        }
        EXPECT_EQ(sizes.size(), 1u);
    }
    EXPECT_TRUE(opened_urls.empty()) << "an archive is not opened";

    // Two or more layers: one combined picture, a group per layer at opacity 0.6, shown.
    int dialogs = 0;
    const std::string all = folder.file("all.svg");
    run_with_chosen_file(app->main_frame(), k_cmd_svg_combined_black, all, &dialogs);
    ASSERT_TRUE(fs::exists(all));
    EXPECT_EQ(std::system(("xmllint --noout '" + all + "'").c_str()), 0);
    const std::string combined = read_whole_file(all);
    size_t groups = 0;
    for (size_t at = combined.find("fill-opacity=\"0.600000\""); at != std::string::npos;
         at = combined.find("fill-opacity=\"0.600000\"", at + 1))
        ++groups;
    EXPECT_EQ(groups, layers.size());
    ASSERT_EQ(opened_urls.size(), 1u);
    EXPECT_EQ(opened_urls[0], all);
    opened_urls.clear();

    // One visible layer: a plain picture, checked by xmllint and shown.
    for (int layer : layers)
        if (layer != layers[0])
            LAYER_DESCRIPTORS[layer].state &= uint8_t(~LAYER_VISIBLE);
    const std::string one = folder.file("one.svg");
    run_with_chosen_file(app->main_frame(), k_cmd_svg_combined_white, one, &dialogs);
    ASSERT_TRUE(fs::exists(one));
    EXPECT_EQ(std::system(("xmllint --noout '" + one + "'").c_str()), 0);
    ASSERT_EQ(opened_urls.size(), 1u);
    EXPECT_EQ(opened_urls[0], one);
    EXPECT_EQ(g_status_text, CString("File saved to ") + one.c_str());
    // Layer by layer with one visible layer writes a picture, not an archive.
    const std::string single = folder.file("single.svg");
    run_with_chosen_file(app->main_frame(), k_cmd_svg_layers_black, single, &dialogs);
    EXPECT_TRUE(fs::exists(single));
    EXPECT_FALSE(fs::exists(folder.file("single.zip")));
}

} // namespace
