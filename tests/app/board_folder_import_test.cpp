// Whole boards of the shared test data, each a folder of Gerber and drill files imported into one
// job as the program does it (the document opens the folder). Every layer of the job, rendered
// alone, must be the picture its file gives when it is imported alone into an empty job, over the
// same window at the same resolution: files that meet in one job must not change each other (the
// D codes of one file redefining those of another turned outlines 0.1 inch wide and round mask
// openings into squares). The layer's name, type and polarity are those its file gives alone.
// The job saved after the import reopens with the same pictures and layers.
//
// Drill files without a format statement may land off the board (their format is guessed); they
// still give the same picture alone and in the folder.

#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/import_run.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The boards: every tracespace board, and the gerbv examples that are one board of several
// layers (the other example folders hold single layers or unrelated files).
const char* const k_boards[] = {
    "tracespace/boards/8bit-mixtape", "tracespace/boards/arduino-uno",
    "tracespace/boards/core",         "gerbv/example/ekf2",
    "gerbv/example/hellboard",        "gerbv/example/nollezappare",
    "gerbv/example/numpres",          "gerbv/example/orcad",
    "gerbv/example/protel-pnp",       "gerbv/example/trailing",
};

// Pixels of at least 4 mils (250 dots per inch), larger for big layers so that no picture is
// wider than about 1200 pixels.
constexpr double k_finest_pixel_mils = 4.0;
constexpr double k_most_pixels = 1200.0;

struct Picture {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> bits; // one byte per pixel, top row first
    int64_t dark = 0;
};

// Where two pictures differ: the number of pixels and their box.
std::string difference(const Picture& a, const Picture& b) {
    if (a.w != b.w || a.h != b.h)
        return "sizes differ";
    int64_t n = 0;
    int32_t x1 = a.w, y1 = a.h, x2 = -1, y2 = -1;
    for (int32_t y = 0; y < a.h; ++y)
        for (int32_t x = 0; x < a.w; ++x)
            if (a.bits[size_t(y) * a.w + x] != b.bits[size_t(y) * a.w + x]) {
                ++n;
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    if (n == 0)
        return std::string();
    return std::to_string(n) + " pixels differ in (" + std::to_string(x1) + "," +
           std::to_string(y1) + ")-(" + std::to_string(x2) + "," + std::to_string(y2) + "); dark " +
           std::to_string(a.dark) + " vs " + std::to_string(b.dark);
}

// A layer's window (its data in the folder's job, with a margin of a tenth of an inch), its
// pixel size, its picture, and what its file said of the layer (name, type, negative image).
struct LayerPicture {
    lRECT window;
    double pixel_mils = k_finest_pixel_mils;
    Picture picture;
    std::string descriptor;
};

std::string descriptor_text(int layer) {
    const LYDESC& d = layer_desc(layer);
    return std::string(d.name.GetString()) + " type " + std::to_string(d.type) +
           (d.is_negative() ? " negative" : "");
}

// Layer `layer` of the job alone over a window.
Picture render(int layer, const lRECT& window, double pixel_mils) {
    RENDER_JOB job(false, &window, pixel_mils, false, nullptr, nullptr, 0, true);
    Picture p;
    if (!job.ready() || !job.render_layer_list({layer})) {
        ADD_FAILURE() << "layer " << layer << " does not render";
        return p;
    }
    const MonoBitmap& raster = job.raster();
    p.w = raster.width();
    p.h = raster.height();
    p.bits.resize(size_t(p.w) * size_t(p.h));
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            const bool on = raster.get_pixel(x, y);
            p.bits[size_t(y) * p.w + x] = on;
            p.dark += on;
        }
    return p;
}

// Every layer of the job that holds data, each over the window of its own data.
std::map<int, LayerPicture> render_job_layers() {
    std::map<int, LayerPicture> pictures;
    const int32_t margin = int32_t(100 * g_db_units_per_mil);
    for (int layer = 1; layer <= highest_layer_in_use(); ++layer) {
        if (!render_any_layer_with_data(layer))
            continue;
        const lRECT extent = layers_extent({layer});
        if (!RENDER_JOB::is_valid_box(extent))
            continue;
        LayerPicture& l = pictures[layer];
        l.window = lRECT(extent.xmin - margin, extent.ymin - margin, extent.xmax + margin,
                         extent.ymax + margin);
        const double widest_mils = double(std::max(int64_t(l.window.xmax) - l.window.xmin,
                                                   int64_t(l.window.ymax) - l.window.ymin)) /
                                   g_db_units_per_mil;
        l.pixel_mils = std::max(k_finest_pixel_mils, widest_mils / k_most_pixels);
        l.picture = render(layer, l.window, l.pixel_mils);
        l.descriptor = descriptor_text(layer);
    }
    return pictures;
}

class BoardFolderImport : public ShellHooksEnv, public ::testing::WithParamInterface<const char*> {
protected:
    BoardFolderImport() : ShellHooksEnv(true) {}
    void SetUp() override {
        ShellHooksEnv::SetUp();
        g_app_state = 2;
        g_app_mode = APP_MODE();
        doc = std::make_unique<CTarnDoc>();
        board = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
        ASSERT_TRUE(std::filesystem::is_directory(board)) << board;
    }
    void TearDown() override {
        doc.reset();
        clear_database(true, false);
        g_app_mode = APP_MODE();
        ShellHooksEnv::TearDown();
    }

    std::unique_ptr<CTarnDoc> doc;
    std::string board;
    TestFolder folder;
};

TEST_P(BoardFolderImport, EveryLayerIsThePictureOfItsFileAloneAndSurvivesTheJobFile) {
    ASSERT_TRUE(doc->OnOpenDocument(board.c_str()))
        << g_last_error_text.GetString() << " / " << g_status_text.GetString();
    const int layers = highest_layer_in_use();
    ASSERT_GE(layers, 2) << "a board of one layer";
    // A file without a single object leaves a named, empty layer in the import; the job file
    // keeps its name, and the layers in use are again those that hold data.
    int with_data = layers;
    while (with_data > 0 && !layer_has_data(with_data))
        --with_data;
    std::map<int, std::string> empty_names;
    for (int layer = with_data + 1; layer <= layers; ++layer)
        empty_names[layer] = layer_desc(layer).name.GetString();
    const std::map<int, LayerPicture> together = render_job_layers();
    ASSERT_FALSE(together.empty());

    const std::string saved = folder.file("board.bin");
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();

    // Each file alone, in the order the folder import takes them: its layers follow those of
    // the files before it.
    int first_layer = 1;
    for (const CString& path : importable_files_in_folder(board.c_str())) {
        SCOPED_TRACE(path.GetString());
        clear_database(true, false);
        ASSERT_TRUE(import_run(path.GetString())) << g_last_error_text.GetString();
        const int used = highest_layer_in_use();
        for (int layer = 1; layer <= used; ++layer) {
            const int in_job = first_layer + layer - 1;
            const auto it = together.find(in_job);
            if (!render_any_layer_with_data(layer)) {
                EXPECT_EQ(it, together.end()) << "layer " << in_job << " holds data in the job";
                continue;
            }
            ASSERT_NE(it, together.end()) << "layer " << in_job << " is empty in the job";
            const LayerPicture& l = it->second;
            EXPECT_EQ(difference(render(layer, l.window, l.pixel_mils), l.picture), "")
                << "layer " << in_job;
            EXPECT_EQ(descriptor_text(layer), l.descriptor) << "layer " << in_job;
        }
        first_layer += used;
    }
    EXPECT_EQ(first_layer - 1, layers) << "the files alone fill another number of layers";

    clear_database(true, false);
    ASSERT_TRUE(doc->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    ASSERT_EQ(highest_layer_in_use(), with_data);
    for (const auto& [layer, name] : empty_names) {
        EXPECT_FALSE(name.empty()) << "layer " << layer;
        EXPECT_EQ(layer_desc(layer).name.GetString(), name) << "reopened layer " << layer;
    }
    for (const auto& [layer, l] : together) {
        EXPECT_EQ(difference(render(layer, l.window, l.pixel_mils), l.picture), "")
            << "reopened layer " << layer;
        EXPECT_EQ(descriptor_text(layer), l.descriptor) << "reopened layer " << layer;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardFolderImport, ::testing::ValuesIn(k_boards),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::filesystem::path(info.param).filename();
                             std::replace(name.begin(), name.end(), '-', '_');
                             if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
                                 name = "board_" + name;
                             return name;
                         });

} // namespace
