// pcb-rnd's IPC-D-356 netlists of public boards (tests/importers/fixtures, written once by
// scripts/make_netlist_fixtures.sh) imported as reference layers; each outer copper layer is
// written as RS-274X and rendered by gerbv, and the picture is that of the file's pads as a plain
// reading of the file draws them: the dark counts agree within 0.5 % plus half the edge pixels,
// and no differing blob is wider than 2 pixels (the rules of the Gerber export's gerbv tests).
#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/PROP_REGISTRY.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/messages.h"
#include "importers/netlist_import.h"
#include "support/export_gerber_env.h"

#include "gerbv_render.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int k_dpi = 1000;
constexpr double k_margin_inch = 0.05;

// One test record's pad as the file states it, in inches.
struct PLAIN_PAD {
    double x = 0, y = 0, w = 0, h = 0;
    bool round = false;
    int access = 0;
};

// Every 317/327 record with a feature size, read by columns (positions from column 42 and 50,
// sizes from 58 and 63, rotation from 68; tenths of a mil).
std::vector<PLAIN_PAD> plain_pads(const std::string& path) {
    std::vector<PLAIN_PAD> pads;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    const auto number = [](const std::string& text) {
        // "+-35648" (pcb-rnd's negative numbers) and "+026555" alike.
        std::string digits = text;
        digits.erase(std::remove(digits.begin(), digits.end(), '+'), digits.end());
        return std::stod(digits) / 10000.0;
    };
    while (std::getline(in, line)) {
        if ((line.rfind("317", 0) != 0 && line.rfind("327", 0) != 0) || line.size() < 71 ||
            line[57] != 'X')
            continue;
        PLAIN_PAD p;
        p.access = std::stoi(line.substr(39, 2));
        p.x = number(line.substr(42, 7));
        p.y = number(line.substr(50, 7));
        double w = number(line.substr(58, 4));
        double h = number(line.substr(63, 4));
        const int rotation = std::stoi(line.substr(68, 3));
        EXPECT_TRUE(rotation % 90 == 0) << "only quarter turns in the fixtures: " << line;
        if (rotation % 180 == 90)
            std::swap(w, h);
        p.round = h == 0;
        p.w = w;
        p.h = p.round ? w : h;
        pads.push_back(p);
    }
    return pads;
}

class NetlistGerbv : public GerberExportEnv, public ::testing::WithParamInterface<const char*> {
protected:
    // The import gives pads their component and pin properties: the elements go (freeing them)
    // before the base fixture's tear-down.
    void SetUp() override {
        GerberExportEnv::SetUp();
        reset_state();
    }
    void TearDown() override {
        clear_database(true, true);
        reset_state();
        GerberExportEnv::TearDown();
    }
    static void reset_state() {
        g_net_table.clear();
        register_special_nets();
        g_prop_registry.clear();
        reset_all_layer_descs();
        g_job_setup = JOB_SETUP{};
    }
};

TEST_P(NetlistGerbv, OuterLayersRenderAsTheFileStates) {
    ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
    const std::string path =
        std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/" + GetParam();
    const std::vector<PLAIN_PAD> pads = plain_pads(path);
    ASSERT_FALSE(pads.empty());
    ASSERT_TRUE(import_netlist(path.c_str(), GetParam(), 1)) << g_last_error_text.GetString();
    // The holes on layer 1, the top copper on 2, the bottom on 3.
    ASSERT_EQ(LAYER_DESCRIPTORS[2].type, k_lt_cpu);
    ASSERT_EQ(LAYER_DESCRIPTORS[3].type, k_lt_cpl);
    int highest_access = 2;
    for (const PLAIN_PAD& p : pads)
        highest_access = std::max(highest_access, p.access);

    // The window: every pad with a margin, snapped to whole pixels.
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (const PLAIN_PAD& p : pads) {
        x1 = std::min(x1, p.x - p.w / 2);
        y1 = std::min(y1, p.y - p.h / 2);
        x2 = std::max(x2, p.x + p.w / 2);
        y2 = std::max(y2, p.y + p.h / 2);
    }
    const double x0 = std::floor((x1 - k_margin_inch) * k_dpi) / k_dpi;
    const double y0 = std::floor((y1 - k_margin_inch) * k_dpi) / k_dpi;
    const int w = int(std::ceil((x2 + k_margin_inch - x0) * k_dpi));
    const int h = int(std::ceil((y2 + k_margin_inch - y0) * k_dpi));

    for (const auto& [layer, access] : {std::pair{2, 1}, std::pair{3, highest_access}}) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        // The file's pads of this side (through pads are on both) drawn at pixel centres.
        std::vector<bool> plain(size_t(w) * h, false);
        int side_pads = 0;
        for (const PLAIN_PAD& p : pads) {
            if (p.access != 0 && p.access != access)
                continue;
            ++side_pads;
            const int px1 = std::max(0, int((p.x - p.w / 2 - x0) * k_dpi) - 1);
            const int px2 = std::min(w - 1, int((p.x + p.w / 2 - x0) * k_dpi) + 1);
            const int py1 = std::max(0, int((y0 + double(h) / k_dpi - p.y - p.h / 2) * k_dpi) - 1);
            const int py2 =
                std::min(h - 1, int((y0 + double(h) / k_dpi - p.y + p.h / 2) * k_dpi) + 1);
            for (int py = py1; py <= py2; ++py)
                for (int px = px1; px <= px2; ++px) {
                    const double dx = x0 + (px + 0.5) / k_dpi - p.x;
                    const double dy = y0 + double(h) / k_dpi - (py + 0.5) / k_dpi - p.y;
                    const bool inside = p.round
                                            ? dx * dx + dy * dy <= p.w * p.w / 4
                                            : std::abs(dx) <= p.w / 2 && std::abs(dy) <= p.h / 2;
                    if (inside)
                        plain[size_t(py) * w + px] = true;
                }
        }
        if (side_pads == 0)
            continue; // a board with pads on one side only
        const std::string name = "layer" + std::to_string(layer) + ".gbr";
        const GERBER_EXPORT_RESULT r =
            export_layers(request(EXPORT_RS274X, {layer_named(layer, name.c_str())}));
        ASSERT_TRUE(r.ok && !r.files.empty()) << g_last_error_text.GetString();
        const RENDERED_IMAGE theirs =
            render_with_gerbv(r.files[0].GetString(), folder.file(name + ".png"), k_dpi,
                              double(w) / k_dpi, double(h) / k_dpi, x0, y0);
        ASSERT_EQ(theirs.width, w);
        ASSERT_EQ(theirs.height, h);
        const auto ours_at = [&](int x, int y) { return bool(plain[size_t(y) * w + x]); };
        const DARK_COMPARISON c = compare_dark(
            ours_at, [&](int x, int y) { return bool(theirs.dark[size_t(y) * w + x]); }, w, h);
        ASSERT_GT(c.ours, 0);
        const int64_t edge = edge_pixels(ours_at, w, h);
        EXPECT_LE(std::abs(c.ours - c.theirs), c.ours * 0.005 + edge / 2 + 2)
            << "dark pixels: the file's " << c.ours << ", gerbv " << c.theirs << ", edge pixels "
            << edge;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, NetlistGerbv, ::testing::Values("numpres.net", "microwave.net"), [](const auto& info) {
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

} // namespace
