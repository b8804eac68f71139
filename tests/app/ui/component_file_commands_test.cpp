// Components > Import..., Export... and Save Centroid File... on a real board opened through the
// program, offscreen: the placement files of gerbv's protel-pnp and pick-and-place examples
// (turned into our pick-and-place layout by scripts/placement_to_krvpnp.py, without library)
// come in per side with every unknown footprint named once under "Missing Package Info"; the
// centroid file has every designator at the placement file's position within a database unit,
// with its angle and side; exported and imported into a fresh program they give the same
// components and part numbers. The separator choice survives a restart; Show Text
// Horizontally turns the labels with their component or keeps them level.
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "app/component_file_commands.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/component_settings.h"
#include "foundation/units.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace {

const std::string k_protel = QUILLON_TESTDATA_DIR "/gerbv/example/protel-pnp";
const std::string k_fixtures = std::string(QUILLON_SOURCE_DIR) + "/tests/components/data/";

struct PLACED {
    double x_mil, y_mil, degrees;
    bool bottom;
    std::string footprint;
};

// Our fixture files: tab-separated rows in mils.
std::multimap<std::string, PLACED> placements(const std::string& krvpnp) {
    std::multimap<std::string, PLACED> out;
    std::ifstream in(krvpnp, std::ios::binary);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> f;
        std::istringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            f.push_back(field);
        if (f.size() < 7)
            continue;
        // A designator may repeat (U200 of protel-pnp).
        out.insert({f[0], PLACED{std::stod(f[3]), std::stod(f[4]), std::stod(f[6]), f[5] == "Bottom",
                                 f[2]}});
    }
    return out;
}

using COMPONENT = std::tuple<std::string, std::string, std::string, bool, int, int, double>;

// Every component of the job: designator, package, part number, bottom side, centre, angle.
std::multiset<COMPONENT> job_components(int* top_count = nullptr, int* bottom_count = nullptr) {
    std::multiset<COMPONENT> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_COMPONENT)
                        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const KRV::ComponentInfo& c = *static_cast<const COMP_ITEM*>(i)->component;
                            const KRV::Package* p = c.package();
                            const bool bottom = LAYER_DESCRIPTORS[l].type != k_lt_cmu;
                            out.insert({c.refDesignator.str(), p ? p->name.str() : "",
                                        p ? p->manufacturerPartNumber.str() : "", bottom,
                                        c.center.x, c.center.y, c.ccwDegrees});
                            if (top_count && !bottom)
                                ++*top_count;
                            if (bottom_count && bottom)
                                ++*bottom_count;
                        }
    return out;
}

class ComponentFileCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // Answers every dialog: file dialogs with `file`, the separator list with `separator`
    // (empty: cancel), and records the text windows.
    void answer(const std::string& file, const char* separator = "Semicolon") {
        shown_captions.clear();
        shown_texts.clear();
        offered_separator.clear();
        g_modal_driver = [this, file, separator](QDialog& dialog) {
            if (auto* picker = dynamic_cast<CComboBoxDlg*>(&dialog)) {
                EXPECT_EQ(dialog.windowTitle().toStdString(), "Separator Character");
                offered_separator = picker->combo()->currentText().toStdString();
                if (!*separator) {
                    dialog.reject();
                    return;
                }
                picker->combo()->setCurrentText(separator);
                dialog.accept();
            } else if (auto* text = dynamic_cast<CShowTextDialog*>(&dialog)) {
                shown_captions.push_back(dialog.windowTitle().toStdString());
                shown_texts.push_back(text->viewer()->toPlainText().toStdString());
                dialog.accept();
            } else {
                choose_file(dialog, file);
            }
        };
    }
    std::vector<std::string> shown_captions, shown_texts;
    std::string offered_separator;

    // Imports one of our fixtures into the open board and checks it against its rows; returns the
    // rows.
    std::multimap<std::string, PLACED> import_fixture(const char* fixture, const std::string& folder) {
        const std::string path = folder + fixture;
        std::filesystem::copy_file(k_fixtures + fixture, path);
        const std::multimap<std::string, PLACED> rows = placements(path);
        EXPECT_GT(rows.size(), 40u);
        answer(path);
        run_menu_item(k_cmd_import_components);
        EXPECT_STREQ(g_last_error_text.GetString(), "");
        EXPECT_EQ(g_status_text.str(), "Imported from " + path);
        // Each unknown footprint once, under its caption.
        std::set<std::string> footprints;
        for (const auto& [ref, p] : rows)
            footprints.insert(p.footprint);
        EXPECT_EQ(shown_captions, std::vector<std::string>{"Missing Package Info"});
        if (!shown_texts.empty()) {
            const std::string& text = shown_texts[0];
            EXPECT_EQ(text.rfind("The following package names were not defined. The default "
                                 "footprint will be used:\n\n",
                                 0),
                      0u);
            for (const std::string& f : footprints) {
                const size_t at = text.find("\n" + f + "\n");
                EXPECT_NE(at, std::string::npos) << f;
                EXPECT_EQ(text.find("\n" + f + "\n", at + 1), std::string::npos) << "twice: " << f;
            }
        }
        EXPECT_EQ(KRV::g_packages.size(), footprints.size());
        // Per side, at the rows' positions within a database unit.
        int top = 0, bottom = 0;
        const std::multiset<COMPONENT> parts = job_components(&top, &bottom);
        int want_top = 0, want_bottom = 0;
        for (const auto& [ref, p] : rows)
            ++(p.bottom ? want_bottom : want_top);
        EXPECT_EQ(top, want_top);
        EXPECT_EQ(bottom, want_bottom);
        const double mil = db_units_per(1);
        for (const COMPONENT& c : parts) {
            // One of the rows of its designator holds it.
        bool found = false;
        for (auto [at, end] = rows.equal_range(std::get<0>(c)); at != end && !found; ++at)
            found = std::fabs(std::get<4>(c) - at->second.x_mil * mil) <= 1 &&
                    std::fabs(std::get<5>(c) - at->second.y_mil * mil) <= 1 &&
                    std::get<6>(c) == at->second.degrees && std::get<3>(c) == at->second.bottom;
        EXPECT_TRUE(found) << std::get<0>(c);
    }
        return rows;
    }
};

TEST_F(ComponentFileCommandsTest, PlacementFilesComeInGoOutAndComeBack) {
    const std::string board = open_board_copy(k_protel, "protel");
    ASSERT_FALSE(HasFatalFailure());
    for (const char* fixture : {"protel_pnp.krvpnp", "led_xy.krvpnp"}) {
        SCOPED_TRACE(fixture);
        // Each file into a job of its own.
        if (std::string(fixture) != "protel_pnp.krvpnp") {
            stop();
            clear_database(true, false); // as a new process
            KRV::g_packages.clear();
            const std::string again = board + "_2";
            std::filesystem::copy(k_protel, again);
            start({again});
            ASSERT_FALSE(HasFatalFailure());
        }
        const std::multimap<std::string, PLACED> rows = import_fixture(fixture, folder.file(""));
        ASSERT_FALSE(HasFatalFailure());

        // The centroid file: every designator at its row's position, angle and side.
        const std::string csv = folder.file((std::string(fixture) + ".csv").c_str());
        answer(csv, "Semicolon");
        run_menu_item(k_cmd_save_centroid_file);
        EXPECT_EQ(g_status_text.str(), "Centroid data saved to " + csv);
        std::ifstream in(csv, std::ios::binary);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "REFDES;CENTER_X;CENTER_Y;ANGLE;SIDE;WIDTH;HEIGHT\r");
        const double per_unit = db_units_per(current_user_unit());
        const double mil = db_units_per(1);
        size_t lines = 0;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::istringstream s(line.substr(0, line.size() - 1));
            for (std::string field; std::getline(s, field, ';');)
                f.push_back(field);
            ASSERT_EQ(f.size(), 7u) << line;
            bool found = false;
            for (auto [at, end] = rows.equal_range(f[0]); at != end && !found; ++at)
                found = std::fabs(std::stod(f[1]) * per_unit - at->second.x_mil * mil) <= 1 &&
                        std::fabs(std::stod(f[2]) * per_unit - at->second.y_mil * mil) <= 1 &&
                        std::stod(f[3]) == at->second.degrees &&
                        f[4] == (at->second.bottom ? "BOT" : "TOP");
            EXPECT_TRUE(found) << line;
            EXPECT_NEAR(std::stod(f[5]) * per_unit, 3 * db_units_per(3), 1) << line; // default
            ++lines;
        }
        EXPECT_EQ(lines, rows.size());

        // Exported, then imported into a fresh program: the same components and part numbers.
        const std::multiset<COMPONENT> before = job_components();
        const std::string out = folder.file((std::string(fixture) + ".out.krvpnp").c_str());
        answer(out);
        run_menu_item(k_cmd_export_components);
        EXPECT_EQ(g_status_text.str(), "Exported to " + out);
        ASSERT_TRUE(std::filesystem::is_regular_file(
            std::filesystem::path(out).replace_extension(".krvpkg")));
        stop();
        clear_database(true, false); // as a new process
            KRV::g_packages.clear();
        start({});
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(job_components().empty());
        EXPECT_TRUE(KRV::g_packages.empty());
        answer(out);
        run_menu_item(k_cmd_import_components);
        EXPECT_TRUE(shown_captions.empty()); // the library brought every footprint
        EXPECT_EQ(job_components(), before);
    }
}

TEST_F(ComponentFileCommandsTest, SeparatorSurvivesARestartAndCancelWritesNothing) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    KRV::g_packages.add_default_package("X");
    const std::string csv = folder.file("c.csv");
    answer(csv, "");
    run_menu_item(k_cmd_save_centroid_file);
    EXPECT_EQ(offered_separator, "Tab");
    EXPECT_FALSE(std::filesystem::exists(csv)); // cancelled
    answer(csv, "Semicolon");
    run_menu_item(k_cmd_save_centroid_file);
    EXPECT_TRUE(std::filesystem::exists(csv));
    stop();
    start({});
    ASSERT_FALSE(HasFatalFailure());
    KRV::g_packages.add_default_package("X");
    answer(folder.file("d.csv"), "");
    run_menu_item(k_cmd_save_centroid_file);
    EXPECT_EQ(offered_separator, "Semicolon");
    EXPECT_EQ(g_app_settings.get(settings_field::centroid_separator), 2);
}

TEST_F(ComponentFileCommandsTest, ShowTextHorizontallyKeepsLabelsLevel) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    KRV::g_packages.add_default_package("X");
    // Export and Save Centroid File need a package; Import is always there.
    app->main_frame()->update_menu_states();
    EXPECT_TRUE(app->main_frame()->action(k_cmd_export_components)->isEnabled());
    KRV::ComponentInfo part(0, lPOINT(0, 0));
    part.refDesignator = "U1";
    part.ccwDegrees = 90;
    // The label is taken from the part's cache each time: a flip of the setting makes it again.
    auto label_box = [&] {
        lRECT box;
        for (const END_PTS& e : *part.designator_label()) {
            box.include_point(e.p1);
            box.include_point(e.p2);
        }
        return box;
    };
    // Checked (the byte 0): the designator reads horizontally although the part is turned.
    EXPECT_EQ(g_app_settings.get(settings_field::labels_follow_placement), 0);
    const lRECT level = label_box();
    ASSERT_FALSE(level.is_inverted());
    EXPECT_GT(level.xmax - level.xmin, level.ymax - level.ymin);
    run_menu_item(34117);
    EXPECT_NE(g_app_settings.get(settings_field::labels_follow_placement), 0);
    const lRECT turned = label_box();
    EXPECT_LT(turned.xmax - turned.xmin, turned.ymax - turned.ymin);
    run_menu_item(34117);
    EXPECT_EQ(g_app_settings.get(settings_field::labels_follow_placement), 0);
    const lRECT again = label_box();
    EXPECT_EQ(again.xmax - again.xmin, level.xmax - level.xmin);
    EXPECT_EQ(again.ymax - again.ymin, level.ymax - level.ymin);
}

} // namespace
