// File > Export > Autodesk DXF... over the running program and a real board: the export dialog
// and its Options (the DXF dialog, answered with round pads as CIRCLE and chained traces), Layer
// by layer into a folder. Every layer file is a whole DXF drawing that ezdxf's audit (Debian
// python3-ezdxf) finds no error in, its pads INSERTs of defined blocks; the options stay set.
// And the whole road back: each layer's drawing chosen in File > Import > DXF... comes in on a
// new layer with the elements its entities stand for and our bitmap of it covers what the
// source layer covers.
#include "app/CFileExport.h"
#include "export/export_settings.h"
#include "export/ui/CDlgDXFExportOptions.h"

#include "real_app_env.h"

#include "../../export/dxf_read_back_counts.h"
#include "../../export/dxf_test_reader.h"
#include "../../export/gerbv_render.h"
#include "app/CFileImportDialog.h"
#include "database/layer_sets.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

// The export dialogs keep their answers between runs, so the choices are reset on both sides of a
// test: after the base setup, so that it starts from the defaults, and before the base teardown,
// so that nothing set here reaches a later test.
class DxfExportMenuTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        reset_remembered_export_choices();
    }
    void TearDown() override {
        reset_remembered_export_choices();
        RealAppEnv::TearDown();
    }
};

TEST_F(DxfExportMenuTest, ExportsEveryLayerThroughTheMenuAndItsOptions) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const std::string target = folder.file("dxf");
    fs::create_directories(target);
    std::vector<std::string> opened;
    // One driver answers both dialogs. It records the class name before acting, so the outer
    // dialog is listed ahead of the one opened from inside it.
    g_modal_driver = [&](QDialog& dialog) {
        opened.push_back(dialog.metaObject()->className());
        if (auto* exporter = qobject_cast<CFileExport*>(&dialog)) {
            EXPECT_EQ(exporter->windowTitle().toStdString(), "Export Autodesk DXF Files");
            // Opens the options dialog modally, which calls this same driver again for the nested
            // dialog; the method, zip and path are set once that inner call has accepted.
            exporter->OnOptions();
            exporter->set_method(0);
            exporter->set_zip(false);
            exporter->set_path(target.c_str());
        } else if (qobject_cast<CDlgDXFExportOptions*>(&dialog)) {
            dialog.findChild<QCheckBox*>("control2016")->setChecked(false);
            dialog.findChild<QRadioButton*>("control2020")->setChecked(true);
            dialog.findChild<QCheckBox*>("control2017")->setChecked(true);
            dialog.findChild<QCheckBox*>("control2018")->setChecked(true);
            dialog.findChild<QCheckBox*>("control2019")->setChecked(true);
        }
        dialog.accept();
    };
    run_menu_item(33818);
    // The driver holds references to locals of this test, so it is cleared as soon as the command
    // is done.
    g_modal_driver = nullptr;
    // Comparing the whole list also fails on an extra dialog, such as an unexpected message box,
    // or on a missing one.
    EXPECT_EQ(opened, (std::vector<std::string>{"CFileExport", "CDlgDXFExportOptions"}));
    EXPECT_EQ(g_last_error_code, 0) << g_last_error_text.str();
    // The flags are read from the settings after the export, which shows that the choices outlast
    // the dialog: 8 | 16 is 24, with no other bit set.
    EXPECT_EQ(g_app_settings.get(settings_field::dxf_export_flags), 8 | 16);

    nlohmann::json jobs = nlohmann::json::array();
    int files = 0, circles = 0;
    for (const auto& e : fs::directory_iterator(target)) {
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(e.path().extension(), ".dxf");
        const DXF_TEST_FILE f = read_dxf_test_file(e.path().string());
        EXPECT_TRUE(f.ok);
        // Group code 2 of an INSERT names the block it places, so a name absent from this set
        // would be a reference to an undefined block.
        const std::set<std::string> blocks(f.blocks.begin(), f.blocks.end());
        for (const DXF_TEST_ENTITY* insert : f.of("INSERT", ""))
            EXPECT_TRUE(blocks.count(insert->text(2))) << insert->text(2);
        for (const DXF_TEST_ENTITY& entity : f.entities)
            circles += entity.type == "CIRCLE";
        jobs.push_back({{"dxf", e.path().string()}, {"png", ""}});
        ++files;
    }
    // Without this floor an empty folder would skip the loop and pass; at least 6 drawings are
    // needed.
    EXPECT_GT(files, 5);
    // The circles are summed over all the drawings, since a single layer may have no round pads.
    EXPECT_GT(circles, 0) << "round pad blocks as CIRCLE";

    const std::string list = folder.file("jobs.json");
    // The temporary stream is closed at the end of this statement, so the list is fully on disk
    // before the script reads it.
    std::ofstream(list) << jobs.dump();
    const std::string command = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                                "/tests/export/dxf_oracle.py' '" + list + "' > '" +
                                folder.file("out.json") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(folder.file("out.json"));
    const nlohmann::json results = nlohmann::json::parse(in);
    // Results are paired with jobs by index, so the sizes must agree before jobs[k] is used.
    ASSERT_EQ(results.size(), jobs.size());
    for (size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(jobs[k]["dxf"].get<std::string>());
        // Must come before the error count is read. The streamed text is evaluated only if the
        // assertion fails, that is, when the "failure" key exists.
        ASSERT_FALSE(results[k].contains("failure")) << results[k]["failure"];
        EXPECT_EQ(results[k]["errors"].get<int>(), 0) << results[k]["error_texts"].dump();
    }
}

// Our bitmap of one layer over the window, dark pixels as bytes.
std::vector<uint8_t> layer_pixels(int layer, const lRECT& window, double pixel_mils, int& w,
                                  int& h) {
    RENDER_JOB job(false, &window, pixel_mils, false, nullptr, nullptr, 0, true);
    std::vector<uint8_t> out;
    // On failure the result is empty and w and h stay as the caller set them; the caller starts
    // them at 0 and checks w > 0 before indexing pixels.
    if (!job.ready() || !job.render_layer_list({layer}))
        return out;
    const MonoBitmap& image = job.raster();
    w = image.width();
    h = image.height();
    // Row by row, pixel (x, y) at y * w + x; the size_t cast keeps the product from overflowing
    // int on a large bitmap.
    out.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * w + x] = image.get_pixel(x, y);
    return out;
}

TEST_F(DxfExportMenuTest, ExportedLayersComeBackThroughTheImportMenu) {
    using namespace dxf_read_back;
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    // Collected before any import, so the loop below covers the board's own layers and not the
    // ones it adds.
    std::vector<int> layers;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer))
            layers.push_back(layer);
    ASSERT_GE(layers.size(), 5u);
    const std::string target = folder.file("dxf");
    fs::create_directories(target);
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* exporter = qobject_cast<CFileExport*>(&dialog)) {
            exporter->OnOptions();
            exporter->set_method(0);
            exporter->set_zip(false);
            exporter->set_path(target.c_str());
        } else if (qobject_cast<CDlgDXFExportOptions*>(&dialog)) {
            dialog.findChild<QCheckBox*>("control2016")->setChecked(false);
            dialog.findChild<QRadioButton*>("control2020")->setChecked(true);
            dialog.findChild<QCheckBox*>("control2017")->setChecked(false); // no end pads
            dialog.findChild<QCheckBox*>("control2018")->setChecked(false);
            dialog.findChild<QCheckBox*>("control2019")->setChecked(false);
        }
        dialog.accept();
    };
    run_menu_item(33818);
    g_modal_driver = nullptr;
    ASSERT_EQ(g_last_error_code, 0) << g_last_error_text.str();

    for (int layer : layers) {
        const std::string name = LAYER_DESCRIPTORS[layer].name.str();
        SCOPED_TRACE(name);
        // The layer's drawing: its name with ".dxf" added, or its extension replaced.
        std::string file, listing;
        for (const auto& e : fs::directory_iterator(target)) {
            const std::string f = e.path().filename().string();
            listing += f + " ";
            // For a layer "top.gbr" this takes "top.gbr.dxf" or "top.dxf"; for a name without an
            // extension both forms are the same.
            if (f == name + ".dxf" || f == fs::path(name).replace_extension(".dxf").string())
                file = f;
        }
        ASSERT_FALSE(file.empty()) << "no drawing written: " << listing;
        const KIND_COUNTS expected = counts_of(layer, true);
        // Read anew on each pass, because the previous import has raised it by one; the new layer
        // is expected at before + 1.
        const int before = highest_layer_in_use();
        int dialogs = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++dialogs;
            auto* open = dynamic_cast<CFileImportDialog*>(&dialog);
            // An ASSERT inside the lambda leaves just the lambda, not the test.
            ASSERT_NE(open, nullptr);
            open->setDirectory(QString::fromStdString(target));
            open->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
            open->accept();
        };
        run_menu_item(33821);
        app->OnIdle();
        g_modal_driver = nullptr;
        EXPECT_EQ(dialogs, 1);
        ASSERT_EQ(highest_layer_in_use(), before + 1) << g_last_error_text.GetString();
        const int back = before + 1;
        // Compared as text so that a mismatch prints the counts of both sides.
        EXPECT_EQ(text_of(counts_of(back, false)), text_of(expected));

        const lRECT box = ELEMENT_TABLES[0].layers[layer].extent(true, false, true);
        ASSERT_FALSE(box.is_inverted());
        // Both layers are drawn in this one window, taken from the source, so their pixels line up
        // and a shifted import shows as a difference. At 1 mil per pixel the margin is 50 pixels a
        // side, which leaves room to see copper that came back outside the source's extent.
        lRECT window = box;
        const int32_t margin = int32_t(50 * g_db_units_per_mil);
        window.xmin -= margin;
        window.ymin -= margin;
        window.xmax += margin;
        window.ymax += margin;
        int w = 0, h = 0, w2 = 0, h2 = 0;
        const std::vector<uint8_t> ours = layer_pixels(layer, window, 1.0, w, h);
        const std::vector<uint8_t> again = layer_pixels(back, window, 1.0, w2, h2);
        ASSERT_GT(w, 0);
        // The comparison indexes both bitmaps with w and h of the first, so equal sizes are a
        // precondition.
        ASSERT_EQ(w, w2);
        ASSERT_EQ(h, h2);
        const DARK_COMPARISON c =
            compare_dark([&](int x, int y) { return ours[size_t(y) * w + x] != 0; },
                         [&](int x, int y) { return again[size_t(y) * w + x] != 0; }, w, h);
        // Two blank bitmaps would agree perfectly; this makes sure there is something to compare.
        EXPECT_GT(c.ours, 100);
        // Allows half a percent plus one pixel: with 10000 dark pixels in the source, the totals
        // may differ by up to 51.
        EXPECT_LE(std::abs(c.ours - c.theirs), c.ours * 0.005 + 1)
            << "dark pixels: source " << c.ours << ", read back " << c.theirs;
        // Equal totals say nothing about position, so this catches copper that moved or changed
        // shape while thin differences along edges are accepted.
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }
}

} // namespace
