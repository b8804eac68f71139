// File > Import > IPC-2581... and DP&F... over the running program: the IPC-2581 file chosen in
// the import dialog, the step picked in the list prompt, the layers and components in the job;
// Cancel in the list imports nothing; the same file opened through the dispatcher (the command
// line's road); a DPF file chosen in its dialog comes in on one layer.
#include "app/CFileImportDialog.h"
#include "app/dialogs/picker_dialogs.h"
#include "chosen_file_driver.h"
#include "components/PackageStore.h"
#include "database/LYDESC.h"
#include "database/layer_sets.h"
#include "gerber_nc_import/import_dispatch.h"
#include "real_app_env.h"
#include "support/foundation_test_folder.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

const std::string k_panel =
    std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/ipc2581/panel.xml";

class Ipc2581ImportMenu : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        start({});
        KRV::g_packages.clear();
    }
    void TearDown() override {
        KRV::g_packages.clear();
        RealAppEnv::TearDown();
    }
    // Drives the dialogs in order: the file dialog, then the step list.
    int run_with(unsigned id, const std::vector<std::function<void(QDialog&)>>& drives) {
        size_t n = 0;
        g_modal_driver = [&](QDialog& dialog) {
            if (n < drives.size())
                drives[n](dialog);
            else
                dialog.reject();
            ++n;
        };
        run_menu_item(id);
        QApplication::processEvents();
        app->OnIdle();
        g_modal_driver = nullptr;
        return int(n);
    }
};

// The import dialog answered with the folder's file.
std::function<void(QDialog&)> choose(const TestFolder& folder, const char* name) {
    return [&folder, name](QDialog& d) {
        EXPECT_NE(dynamic_cast<CFileImportDialog*>(&d), nullptr);
        choose_file(d, folder.file(name));
    };
}

std::function<void(QDialog&)> pick_step(const char* step) {
    return [step](QDialog& d) {
        auto* list = dynamic_cast<CComboBoxDlg*>(&d);
        ASSERT_NE(list, nullptr) << "the list prompt";
        EXPECT_EQ(list->windowTitle().toStdString(), "Pick Step to Import");
        ASSERT_EQ(list->combo()->count(), 4);
        list->combo()->setCurrentText(step);
        d.accept();
    };
}

TEST_F(Ipc2581ImportMenu, ChosenFileAndStepComeIn) {
    TestFolder folder;
    fs::copy_file(k_panel, folder.file("panel.xml"));
    EXPECT_EQ(run_with(33919, {choose(folder, "panel.xml"), pick_step("board")}), 2);
    EXPECT_EQ(highest_layer_in_use(), 8) << g_last_error_text.GetString();
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name.str(), "TOP");
    EXPECT_EQ(LAYER_DESCRIPTORS[1].type, k_lt_cpu);
    EXPECT_EQ(LAYER_DESCRIPTORS[7].name.str(), "Top Components");
    EXPECT_EQ(KRV::g_packages.size(), 2u);
}

TEST_F(Ipc2581ImportMenu, CancelInTheStepListImportsNothing) {
    TestFolder folder;
    fs::copy_file(k_panel, folder.file("panel.xml"));
    EXPECT_EQ(run_with(33919, {choose(folder, "panel.xml"), [](QDialog& d) { d.reject(); }}), 2);
    EXPECT_EQ(highest_layer_in_use(), 0);
}

TEST_F(Ipc2581ImportMenu, TheDispatcherReadsIpc2581AsTheCommandLineDoes) {
    TestFolder folder;
    const std::string copy = folder.file("panel.xml");
    fs::copy_file(k_panel, copy);
    g_modal_driver = pick_step("row");
    EXPECT_TRUE(app->document()->ImportFiles({CString(copy.c_str())}))
        << g_last_error_text.GetString();
    g_modal_driver = nullptr;
    EXPECT_GE(highest_layer_in_use(), 3);
    EXPECT_EQ(LAYER_DESCRIPTORS[3].name.str(), "BOTTOM");
}

} // namespace

namespace {

const std::string k_dpf_board =
    std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/dpf/board.dpf";

using DpfImportMenu = Ipc2581ImportMenu;

TEST_F(DpfImportMenu, ChosenDpfFileComesInOnOneLayer) {
    TestFolder folder;
    fs::copy_file(k_dpf_board, folder.file("board.dpf"));
    EXPECT_EQ(run_with(33244, {choose(folder, "board.dpf")}), 1);
    EXPECT_EQ(highest_layer_in_use(), 1) << g_last_error_text.GetString();
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name.str(), "board.dpf");
    // The row's import kind held for its run only: a later File > Open reads with its own.
    EXPECT_EQ(g_import_kind, 0u);
    EXPECT_EQ(g_import_flat, 0u);
}

} // namespace
