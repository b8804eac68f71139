// File > Print To ".svg" File through its four menu rows on a real board: the layer-by-layer rows
// write a zip archive of Layer%d.svg pictures of one size, the combined rows write one picture of
// a single visible layer, or of all visible layers one group each (and show it). Each picture of
// the archive is read by Python's own XML parser (svg_picture_counts.py beside this file): its
// circles, rectangles, uses and lines are the layer's pads and traces of the shapes drawn that
// way, every use names a definition of the picture, every line ends in CR LF; and rsvg-convert
// (librsvg2-bin) renders it at its own size.
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "app/svg_print_commands.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "export/print_to_svg.h"
#include "support/zip_entries.h"

#include "../../export/gerbv_render.h"

#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

class SvgPrintMenuTest : public RealAppEnv {};

// What a layer's picture draws as separate elements: round pads without a hole as circles,
// square pads without a hole and rectangles as rects (one more: the background), other pads as
// uses of one definition per D code, traces of other than square or rectangular apertures as
// lines.
struct PICTURE_COUNTS {
    int circles = 0, rects = 1, uses = 0, lines = 0;
    std::set<std::string> definitions;
};

void count_list(const LIST_HOLDER* holder, PICTURE_COUNTS& c) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->is_block()) {
            count_list(r->block_holder(), c);
            continue;
        }
        if (r->slot < 0 || r->slot >= k_dcode_slots || g_dcode_table.entries[r->slot].number == 0)
            continue;
        const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
        const int n = r->item_count();
        if (r->kind == KIND_PAD) {
            if (a.shape == k_shape_circle && a.y == 0)
                c.circles += n;
            else if ((a.shape == k_shape_square && a.y == 0) || a.shape == k_shape_rectangle)
                c.rects += n;
            else if (a.shape != k_shape_blanked && a.shape != k_shape_fill) {
                c.uses += n;
                c.definitions.insert("DCode" +
                                     std::to_string(g_dcode_table.entries[r->slot].number));
            }
        } else if (r->kind == KIND_TRACE && a.shape != k_shape_square &&
                   a.shape != k_shape_rectangle) {
            c.lines += n;
        }
    }
}

PICTURE_COUNTS picture_counts(int layer) {
    PICTURE_COUNTS c;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            count_list(s, c);
    return c;
}

// The pictures read by the independent reader, by file name.
nlohmann::json read_pictures(const std::vector<std::string>& files, const std::string& out) {
    std::string command = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                          "/tests/app/ui/svg_picture_counts.py'";
    for (const std::string& f : files)
        command += " '" + f + "'";
    command += " > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    return nlohmann::json::parse(in, nullptr, false);
}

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

        // Each picture through the independent readers.
        std::vector<std::string> files;
        for (const auto& [name, text] : entries) {
            files.push_back(folder.file(std::to_string(id) + "_" + name));
            std::ofstream(files.back(), std::ios::binary) << text;
        }
        const nlohmann::json pictures = read_pictures(files, folder.file("pictures.json"));
        ASSERT_TRUE(pictures.is_object());
        for (int layer : layers) {
            const std::string name = std::to_string(id) + "_Layer" + std::to_string(layer) + ".svg";
            SCOPED_TRACE(name);
            ASSERT_TRUE(pictures.contains(name));
            const nlohmann::json& p = pictures[name];
            ASSERT_FALSE(p.contains("failure")) << p["failure"];
            EXPECT_EQ(p["root"], "{http://www.w3.org/2000/svg}svg");
            EXPECT_TRUE(p["crlf"].get<bool>());
            const PICTURE_COUNTS want = picture_counts(layer);
            const nlohmann::json& n = p["counts"];
            EXPECT_EQ(n.value("circle", 0), want.circles);
            EXPECT_EQ(n.value("rect", 0), want.rects);
            EXPECT_EQ(n.value("use", 0), want.uses);
            EXPECT_EQ(n.value("line", 0), want.lines);
            EXPECT_EQ(n.value("defs", 0), int(want.definitions.size()));
            EXPECT_TRUE(p["undefined_refs"].empty()) << p["undefined_refs"].dump();
            for (const std::string& d : want.definitions)
                EXPECT_NE(std::find(p["ids"].begin(), p["ids"].end(), d), p["ids"].end()) << d;
            const std::string png = folder.file(name + ".png");
            const int w = p["width"], h = p["height"];
            // The physical size in millimetres, and a viewBox of the same millimetres.
            const std::string pw_mm = p["physical"][0], ph_mm = p["physical"][1];
            ASSERT_TRUE(pw_mm.ends_with("mm") && ph_mm.ends_with("mm")) << pw_mm << " " << ph_mm;
            EXPECT_EQ(p["viewBox"].get<std::string>(), "0 0 " + pw_mm.substr(0, pw_mm.size() - 2) +
                                                           " " + ph_mm.substr(0, ph_mm.size() - 2));
            ASSERT_EQ(
                std::system(("rsvg-convert -w " + std::to_string(w) + " -h " + std::to_string(h) +
                             " -o '" + png + "' '" + folder.file(name) + "'")
                                .c_str()),
                0);
            std::vector<uint8_t> gray;
            int pw = 0, ph = 0;
            ASSERT_TRUE(read_png_gray(png, gray, pw, ph));
            EXPECT_EQ(pw, w);
            EXPECT_EQ(ph, h);
            const uint8_t background = id == k_cmd_svg_layers_black ? 0 : 255;
            const auto drawn = std::count_if(gray.begin(), gray.end(), [&](uint8_t v) {
                return std::abs(int(v) - int(background)) > 8;
            });
            EXPECT_GT(drawn, 0) << "rsvg-convert draws the layer";
        }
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
