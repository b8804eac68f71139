// Special Modules > Generate Centroid Data... on a real board opened through the program: the
// "Centroid Data" sheet (layers, Settings, Origin) driven offscreen. Two runs append to the
// job's ".cen" file with the numbers going on; the universal format's fields; every record's
// position is a pad centre of the source layer; each pad gets its number as a text block; Edit >
// Undo takes the markers and texts away again.
#include "job_elements.h"
#include "real_app_env.h"

#include "app/centroid_commands.h"
#include "app/dialogs/CPropertySheet.h"
#include "database/element_items.h"
#include "editing/tool_layers.h"
#include "export/centroid_data.h"
#include "export/ui/CCentroidPage.h"
#include "fabrication/ui/CToolLayers.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CLayersSelect.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "support/checkout_paths.h"
#include <cstdio>
#include <fstream>
#include <locale>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "lines end in CR LF";
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The pad centres of a layer (table 0, top level).
std::set<std::pair<int, int>> pad_centres(int layer) {
    std::set<std::pair<int, int>> out;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.insert({static_cast<const PAD_ITEM*>(i)->pos.x,
                                static_cast<const PAD_ITEM*>(i)->pos.y});
    return out;
}

int text_blocks(int table) {
    int n = 0;
    for (int l = 1; l <= 255; ++l)
        for (const SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                n += r->kind == KIND_TEXT;
    return n;
}

class CentroidCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        g_centroid_settings = CENTROID_SETTINGS();
        g_destination_layer = 0;
        RealAppEnv::TearDown();
    }
    // Drives the sheet: source layer, destination, format, sorted, size text; OK.
    void answer(int source, int destination, bool universal, const char* size = nullptr,
                bool* stayed_open = nullptr) {
        g_modal_driver = [=](QDialog& dialog) {
            auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Centroid Data");
            ASSERT_EQ(sheet->page_count(), 3);
            auto* layers = dynamic_cast<CToolLayers*>(sheet->page(0));
            ASSERT_NE(layers, nullptr);
            QListWidget* list = layers->layer_list();
            for (int row = 0; row < list->count(); ++row)
                list->item(row)->setSelected(list->item(row)->data(Qt::UserRole).toInt() == source);
            ASSERT_TRUE(layers->layers().contains(source)) << source;
            ASSERT_NE(layers->combo(), nullptr);
            EXPECT_TRUE(layers->combo()->select_layer(destination)) << destination;
            sheet->set_active_page(1);
            static_cast<QRadioButton*>(sheet->page(1)->field(universal ? CCentroidPage::k_id_universal
                                                                       : CCentroidPage::k_id_own_format))
                ->setChecked(true);
            if (size)
                static_cast<QLineEdit*>(sheet->page(1)->field(CCentroidPage::k_id_size))->setText(size);
            sheet->set_active_page(2);
            static_cast<QRadioButton*>(sheet->page(2)->field(1525))->setChecked(true); // absolute
            dialog.accept();
            if (stayed_open) {
                *stayed_open = dialog.result() != QDialog::Accepted;
                dialog.reject();
            }
        };
    }
};

} // namespace

TEST_F(CentroidCommandsTest, RunsAppendNumbersOnAndUndoTakesTheDrawingsAway) {
    const std::string board = open_board_copy(k_real_app_board, "uno");
    ASSERT_FALSE(HasFatalFailure());
    // The top copper layer of the board (arduino-uno.cmp).
    int copper = 0;
    for (int l = 1; l <= 255 && !copper; ++l)
        if (std::string(LAYER_DESCRIPTORS[l].name.GetString()).find(".cmp") != std::string::npos)
            copper = l;
    ASSERT_GT(copper, 0);
    const std::set<std::pair<int, int>> centres = pad_centres(copper);
    ASSERT_GT(centres.size(), 10u);
    const auto before = job_elements();

    const std::string cen = centroid_file_name().GetString();
    std::remove(cen.c_str());
    answer(copper, 0, true);
    g_last_error_text.Empty();
    run_menu_item(k_cmd_generate_centroid);
    EXPECT_STREQ(g_last_error_text.GetString(), "");
    EXPECT_EQ(centroid_file_name().str(), cen);
    std::vector<std::string> first = lines_of(cen);
    ASSERT_GE(first.size(), centres.size());
    EXPECT_EQ(text_blocks(0), int(first.size()));
    const std::regex universal(
        R"(^(\d{4})> ([+-]\d{5}) ([+-]\d{5}) \+00000 \+00000 \+00000 \+00000 \+00000 D O$)");
    // The flash positions of the same file as an independent reader (@tracespace/parser,
    // scripts/make_centroid_fixture.sh) finds them, in inches.
    std::vector<std::pair<double, double>> flashes;
    {
        std::ifstream in(std::string(QUILLON_SOURCE_DIR) +
                         "/tests/app/data/arduino_uno_cmp_flashes.txt");
        in.imbue(std::locale::classic());
        for (double fx, fy; in >> fx >> fy;)
            flashes.push_back({fx * 1000.0, fy * 1000.0});
    }
    ASSERT_GT(flashes.size(), 50u);
    std::set<std::pair<int, int>> records;
    for (size_t i = 0; i < first.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(first[i], m, universal)) << first[i];
        EXPECT_EQ(std::stoi(m[1]), int(i) + 1);
        // English database: the fields are whole mils; each is a flash within one mil.
        const int x = std::stoi(m[2]), y = std::stoi(m[3]);
        records.insert({x, y});
        bool near = false;
        for (const auto& f : flashes)
            near = near || (std::abs(f.first - x) <= 1.0 && std::abs(f.second - y) <= 1.0);
        EXPECT_TRUE(near) << first[i];
    }
    // And every flash of the file has its record.
    for (const auto& f : flashes) {
        bool found = false;
        for (const auto& r : records)
            found = found || (std::abs(f.first - r.first) <= 1.0 && std::abs(f.second - r.second) <= 1.0);
        EXPECT_TRUE(found) << f.first << " " << f.second;
    }

    // A second run in the program's own format appends, numbers going on.
    answer(copper, 0, false);
    run_menu_item(k_cmd_generate_centroid);
    std::vector<std::string> both = lines_of(cen);
    ASSERT_EQ(both.size(), 2 * first.size());
    EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + long(first.size())), first);
    EXPECT_EQ(both[first.size()].rfind("(" + std::to_string(first.size() + 1) + ") ", 0), 0u)
        << both[first.size()];

    // Undo twice: the job is as it was.
    run_menu_item(57643);
    run_menu_item(57643);
    EXPECT_EQ(job_elements(), before);

    std::remove(cen.c_str());
}

TEST_F(CentroidCommandsTest, NoPadsIsError89AndNothingIsWritten) {
    open_board_copy(k_real_app_board, "uno");
    ASSERT_FALSE(HasFatalFailure());
    std::remove(centroid_file_name().GetString());
    // The board outline (arduino-uno.gko) is drawn without a flash.
    int outline = 0;
    for (int l = 1; l <= 255 && !outline; ++l)
        if (std::string(LAYER_DESCRIPTORS[l].name.GetString()).find(".gko") != std::string::npos)
            outline = l;
    ASSERT_GT(outline, 0);
    answer(outline, 0, false);
    g_last_error_code = 0;
    run_menu_item(k_cmd_generate_centroid);
    EXPECT_EQ(g_last_error_code, 89);
    std::ifstream in(centroid_file_name().GetString());
    EXPECT_FALSE(in.good());
}
