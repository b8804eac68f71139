// File > Export > Barco DPF... over the running program and a real board: the export dialog and
// its Options (millimetres, net information, the forced ".dpf" extension), Layer by layer into a
// folder; every layer comes back through File > Import > DPF... with its elements; a Combined
// export that fails on a negative layer leaves the existing target as it was; an unnamed layer
// is left out after its question.
#include "app/CFileExport.h"
#include "app/CFileImportDialog.h"
#include "chosen_file_driver.h"
#include "database/LYDESC.h"
#include "database/layer_sets.h"
#include "export/dpf_writer.h"
#include "export/export_settings.h"
#include "export/ui/CDlgDPFExportOptions.h"

#include "real_app_env.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// Runs the DPF export command through its dialogs on a real board and checks what lands on disk.
// The fixture's export helper installs a modal driver that fills each dialog as it opens, runs the
// menu item and returns the class names of the dialogs in order. The tests then look at the files,
// the last error code and the application settings, which are shared globals, so the remembered
// choices are reset around every test. The round trip tallies elements per layer and compares the
// tallies of a source layer and its re-imported copy.
struct COUNTS {
    int pads = 0, traces = 0, arcs = 0, polygons = 0;
    bool operator==(const COUNTS&) const = default;
};

// Adds to the running tally, so one COUNTS can collect several holders. A null holder adds
// nothing, and regions of kinds other than the four below are ignored.
void count(const LIST_HOLDER* holder, COUNTS& c) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        // A block counts as the elements inside it, nested blocks included, and not as an item of
        // its own.
        if (r->is_block()) {
            count(r->block_holder(), c);
            continue;
        }
        const int n = r->item_count();
        if (r->kind == KIND_PAD)
            c.pads += n;
        else if (r->kind == KIND_TRACE)
            c.traces += n;
        else if (r->kind == KIND_ARC)
            c.arcs += n;
        else if (r->kind == KIND_POLYGON)
            c.polygons += n;
    }
}

COUNTS counts_of(int layer) {
    COUNTS c;
    // A layer's elements are split over two tables, the second holding the selected ones; walking
    // both makes the tally independent of the selection.
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            count(s, c);
    return c;
}

std::string read(const fs::path& path) {
    // Binary mode keeps the CR LF pairs that the round-trip test searches for. A file that cannot
    // be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DpfExportMenuTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        reset_remembered_export_choices();
    }
    void TearDown() override {
        reset_remembered_export_choices();
        RealAppEnv::TearDown();
    }
    // File > Export > Barco DPF with the method and target; the options answered by `options`
    // when given. The classes of the dialogs that opened.
    std::vector<std::string> export_dpf(int method, const std::string& target,
                                        const std::function<void(QDialog&)>& options = nullptr) {
        std::vector<std::string> opened;
        // The driver is re-entered: OnOptions opens the options dialog while the export dialog is
        // still being handled, so the export dialog is recorded first. Any dialog other than the
        // export one goes to the callback, or is just accepted when there is none.
        g_modal_driver = [&](QDialog& dialog) {
            opened.push_back(dialog.metaObject()->className());
            if (auto* exporter = qobject_cast<CFileExport*>(&dialog)) {
                EXPECT_EQ(exporter->windowTitle().toStdString(), "Export Barco DPF Files");
                if (options)
                    exporter->OnOptions();
                exporter->set_method(method);
                exporter->set_zip(false);
                exporter->set_path(target.c_str());
            } else if (options) {
                options(dialog);
            }
            dialog.accept();
        };
        run_menu_item(33295);
        // The driver holds references to locals of this call, so it must be gone before the
        // return.
        g_modal_driver = nullptr;
        return opened;
    }
};

TEST_F(DpfExportMenuTest, EveryLayerGoesOutThroughTheMenuAndComesBackThroughTheImport) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    // A layer without a name brings up a question, which would add to the list of opened dialogs
    // compared below.
    name_unnamed_layers();
    // The board's files share one base name: the forced extension is appended to each.
    std::vector<CString> names;
    // Filled in step with the names, so output k belongs to layer k of this list.
    std::vector<int> layers;
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l)) {
            names.push_back(layer_desc(l).name);
            layers.push_back(l);
        }
    const std::vector<CString> outputs = dpf_output_names(names, true);
    std::map<std::string, int> layer_of_file;
    for (size_t k = 0; k < outputs.size(); ++k) {
        EXPECT_TRUE(outputs[k].str().ends_with(".dpf"));
        layer_of_file[outputs[k].str()] = layers[k];
    }
    ASSERT_GT(layer_of_file.size(), 5u);
    const std::string target = folder.file("dpf");
    fs::create_directories(target);
    const std::vector<std::string> opened = export_dpf(0, target, [](QDialog& dialog) {
        // A failed assertion here leaves only this callback; the driver still accepts the dialog.
        ASSERT_NE(qobject_cast<CDlgDPFExportOptions*>(&dialog), nullptr);
        dialog.findChild<QRadioButton*>("control1085")->setChecked(true);
        dialog.findChild<QCheckBox*>("control1843")->setChecked(true);
        dialog.findChild<QCheckBox*>("control1844")->setChecked(true);
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"CFileExport", "CDlgDPFExportOptions"}));
    EXPECT_EQ(g_last_error_code, 0) << g_last_error_text.str();
    EXPECT_EQ(g_app_settings.get(settings_field::dpf_units), 3);
    EXPECT_EQ(g_app_settings.get(settings_field::dpf_flags), 3);

    int files = 0;
    for (const auto& e : fs::directory_iterator(target)) {
        SCOPED_TRACE(e.path().string());
        ++files;
        ASSERT_EQ(layer_of_file.count(e.path().filename().string()), 1u);
        const std::string text = read(e.path());
        // Searching backwards from position 0 can match only at the very start of the text.
        EXPECT_EQ(text.rfind("U=MM X", 0), 0u);
        EXPECT_NE(text.find("\r\nA"), std::string::npos);
    }
    EXPECT_EQ(size_t(files), layer_of_file.size());

    // Each file back through File > Import > DPF, onto a layer of its own.
    for (const auto& [name, source] : layer_of_file) {
        SCOPED_TRACE(name);
        // The import is expected to take the next number above the highest layer in use, which is
        // how the new layer is found. Earlier imports stay loaded, so this is read again for each
        // file.
        const int before = highest_layer_in_use();
        g_modal_driver = [&](QDialog& dialog) {
            EXPECT_NE(dynamic_cast<CFileImportDialog*>(&dialog), nullptr);
            choose_file(dialog, target + "/" + name);
        };
        run_menu_item(33244);
        g_modal_driver = nullptr;
        const int layer = highest_layer_in_use();
        ASSERT_EQ(layer, before + 1) << g_last_error_text.str();
        const COUNTS a = counts_of(source), b = counts_of(layer);
        EXPECT_EQ(b.pads, a.pads);
        EXPECT_EQ(b.traces, a.traces);
        EXPECT_EQ(b.arcs, a.arcs);
        EXPECT_EQ(b.polygons, a.polygons);
    }
}

TEST_F(DpfExportMenuTest, ANegativeLayerLeavesTheCombinedTargetAsItWas) {
    start({k_real_app_board});
    // A fatal failure inside the start helper returns only from the helper, so the test has to
    // stop itself.
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    int last = 0;
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l))
            last = l;
    ASSERT_GT(last, 1);
    // Sets the one bit and keeps the layer's other state flags.
    layer_desc(last).state |= LAYER_NEGATIVE;
    const std::string target = folder.file("all.dpf");
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the export starts.
    std::ofstream(target, std::ios::binary) << "old";
    export_dpf(1, target);
    EXPECT_EQ(g_last_error_code, 127) << g_last_error_text.str();
    EXPECT_EQ(read(target), "old");
    // The folder must hold at least one entry, otherwise the loop below would pass without
    // checking anything.
    EXPECT_EQ(fs::directory_iterator(folder.path()) == fs::directory_iterator(), false);
    for (const auto& e : fs::directory_iterator(folder.path()))
        EXPECT_EQ(e.path().filename().string().find("all.dpf."), std::string::npos)
            << "no temporary file is left: " << e.path();
}

TEST_F(DpfExportMenuTest, AnUnnamedLayerIsLeftOutAfterItsQuestion) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    // The first layer with data is the one to lose its name; the others are only counted. With
    // seven such layers, named is 6 and one to six files are accepted.
    int first = 0, named = 0;
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l)) {
            if (!first)
                first = l;
            else
                ++named;
        }
    ASSERT_GT(named, 0);
    layer_desc(first).name.Empty();
    const std::string target = folder.file("out");
    fs::create_directories(target);
    // No callback is given, so the question about the unnamed layer is simply accepted.
    export_dpf(0, target);
    EXPECT_EQ(g_last_error_code, 0) << g_last_error_text.str();
    int files = 0;
    for (const auto& e : fs::directory_iterator(target))
        files += e.is_regular_file();
    EXPECT_GE(files, 1);
    EXPECT_LE(files, named);
}

} // namespace
