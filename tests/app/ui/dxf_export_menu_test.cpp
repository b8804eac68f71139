// File > Export > Autodesk DXF... over the running program and a real board: the export dialog
// and its Options (the DXF dialog, answered with round pads as CIRCLE and chained traces), Layer
// by layer into a folder. Every layer file is a whole DXF drawing that ezdxf's audit (Debian
// python3-ezdxf) finds no error in, its pads INSERTs of defined blocks; the options stay set.
#include "app/CFileExport.h"
#include "export/export_settings.h"
#include "export/ui/CDlgDXFExportOptions.h"

#include "real_app_env.h"

#include "../../export/dxf_test_reader.h"

#include <QCheckBox>
#include <QRadioButton>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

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
    g_modal_driver = [&](QDialog& dialog) {
        opened.push_back(dialog.metaObject()->className());
        if (auto* exporter = qobject_cast<CFileExport*>(&dialog)) {
            EXPECT_EQ(exporter->windowTitle().toStdString(), "Export Autodesk DXF Files");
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
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, (std::vector<std::string>{"CFileExport", "CDlgDXFExportOptions"}));
    EXPECT_EQ(g_last_error_code, 0) << g_last_error_text.str();
    EXPECT_EQ(g_app_settings.get(settings_field::dxf_export_flags), 8 | 16);

    nlohmann::json jobs = nlohmann::json::array();
    int files = 0, circles = 0;
    for (const auto& e : fs::directory_iterator(target)) {
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(e.path().extension(), ".dxf");
        const DXF_TEST_FILE f = read_dxf_test_file(e.path().string());
        EXPECT_TRUE(f.ok);
        const std::set<std::string> blocks(f.blocks.begin(), f.blocks.end());
        for (const DXF_TEST_ENTITY* insert : f.of("INSERT", ""))
            EXPECT_TRUE(blocks.count(insert->text(2))) << insert->text(2);
        for (const DXF_TEST_ENTITY& entity : f.entities)
            circles += entity.type == "CIRCLE";
        jobs.push_back({{"dxf", e.path().string()}, {"png", ""}});
        ++files;
    }
    EXPECT_GT(files, 5);
    EXPECT_GT(circles, 0) << "round pad blocks as CIRCLE";

    const std::string list = folder.file("jobs.json");
    std::ofstream(list) << jobs.dump();
    const std::string command = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                                "/tests/export/dxf_oracle.py' '" + list + "' > '" +
                                folder.file("out.json") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(folder.file("out.json"));
    const nlohmann::json results = nlohmann::json::parse(in);
    ASSERT_EQ(results.size(), jobs.size());
    for (size_t k = 0; k < results.size(); ++k) {
        SCOPED_TRACE(jobs[k]["dxf"].get<std::string>());
        ASSERT_FALSE(results[k].contains("failure")) << results[k]["failure"];
        EXPECT_EQ(results[k]["errors"].get<int>(), 0) << results[k]["error_texts"].dump();
    }
}

} // namespace
