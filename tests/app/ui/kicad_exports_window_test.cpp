// A user's whole path through the window over two boards' exports from KiCad 9 (StickHub,
// pic_programmer): the ODB++ job zip and the IPC-2581 file through File > Open, the Gerber and
// Excellon folder dropped on the view, each into a fresh job. After the import the layer bar lists
// the job's layers with data, each shown, the view shows the board and the picture a fresh drawing
// of the job gives, the caption names the job and no dialog is left open; then File > Save (beside
// the copy in the test's folder), File > New and File > Open of the saved job bring back the same
// layers with the same element counts and the same picture. A dialog nobody expected fails the
// test (it is cancelled or closed), it never waits for a click.
#include "chosen_file_driver.h"
#include "job_layers_seen.h"
#include "real_app_env.h"
#include "view_mouse_events.h"
#include "view_shows_job.h"

#include "components/PackageStore.h"
#include "layers_dcodes/layer_bar_rows.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "view/RgbFrame.h"
#include "view/ui/CTarnView.h"

#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path k_kicad9 = fs::path(QUILLON_TESTDATA_DIR) / "kicad9";

struct ExportCase {
    const char* name;
    // What the user opens (a file or a folder of a board's exports), copied into the test's
    // folder.
    const char* board;
    const char* source;
    bool dropped;
    // The job's layers with data, by name (the file's own layer names, any case).
    std::set<std::string> layers;
    // Whether the job holds what the default job file version cannot (the save asks).
    bool asks_version;
    // The job name the caption shows.
    const char* job;
};
void PrintTo(const ExportCase& c, std::ostream* out) {
    *out << c.name;
}

// The ODB++ job's and the IPC-2581 file's layers that hold features, with the layers the imports
// add: the board's profile and the components of each side.
const std::set<std::string> k_odb_layers = {"comp_+_bot",
                                            "comp_+_top",
                                            "profile",
                                            "b.courtyard",
                                            "b.cu",
                                            "b.fab",
                                            "b.mask",
                                            "b.paste",
                                            "b.silkscreen",
                                            "drill_non-plated_f.cu-b.cu",
                                            "drill_plated_f.cu-b.cu",
                                            "edge.cuts",
                                            "f.courtyard",
                                            "f.cu",
                                            "f.fab",
                                            "f.mask",
                                            "f.paste",
                                            "f.silkscreen",
                                            "user.comments",
                                            "user.drawings"};
const std::set<std::string> k_ipc_layers = {
    "bot components", "top components", "profile",      "b.courtyard",   "b.cu",
    "b.fab",          "b.mask",         "b.paste",      "b.silkscreen",  "edge.cuts",
    "f.courtyard",    "f.cu",           "f.cu_b.cu",    "f.cu_b.cu_1",   "f.fab",
    "f.mask",         "f.paste",        "f.silkscreen", "user.comments", "user.drawings"};
// The Gerber and drill files that hold objects.
const std::set<std::string> k_gerber_layers = {
    "stickhub-b_courtyard.gbr",   "stickhub-b_cu.gbl",
    "stickhub-b_fab.gbr",         "stickhub-b_mask.gbs",
    "stickhub-b_paste.gbp",       "stickhub-b_silkscreen.gbo",
    "stickhub-edge_cuts.gm1",     "stickhub-f_courtyard.gbr",
    "stickhub-f_cu.gtl",          "stickhub-f_fab.gbr",
    "stickhub-f_mask.gts",        "stickhub-f_paste.gtp",
    "stickhub-f_silkscreen.gto",  "stickhub-user_comments.gbr",
    "stickhub-user_drawings.gbr", "stickhub.drl"};

// A second board, its copper layers named by the user ("top_layer", "bottom_layer"). Its IPC-2581
// file puts the through-hole pads on the paste layers too (its Gerber paste files are empty).
const std::set<std::string> k_two_layer_odb_layers = {"comp_+_bot",
                                                      "comp_+_top",
                                                      "profile",
                                                      "b.courtyard",
                                                      "b.fab",
                                                      "b.mask",
                                                      "b.silkscreen",
                                                      "bottom_layer",
                                                      "drill_non-plated_top_layer-bottom_layer",
                                                      "drill_plated_top_layer-bottom_layer",
                                                      "edge.cuts",
                                                      "f.courtyard",
                                                      "f.fab",
                                                      "f.mask",
                                                      "f.silkscreen",
                                                      "top_layer",
                                                      "user.comments"};
const std::set<std::string> k_two_layer_ipc_layers = {"bot components",
                                                      "top components",
                                                      "profile",
                                                      "b.courtyard",
                                                      "b.fab",
                                                      "b.mask",
                                                      "b.paste",
                                                      "b.silkscreen",
                                                      "bottom_layer",
                                                      "edge.cuts",
                                                      "f.courtyard",
                                                      "f.fab",
                                                      "f.mask",
                                                      "f.paste",
                                                      "f.silkscreen",
                                                      "top_layer",
                                                      "top_layer_bottom_layer",
                                                      "user.comments"};
const std::set<std::string> k_two_layer_gerber_layers = {"pic_programmer-b_courtyard.gbr",
                                                         "pic_programmer-b_fab.gbr",
                                                         "pic_programmer-b_mask.gbs",
                                                         "pic_programmer-b_silkscreen.gbo",
                                                         "pic_programmer-bottom_layer.gbl",
                                                         "pic_programmer-edge_cuts.gm1",
                                                         "pic_programmer-f_courtyard.gbr",
                                                         "pic_programmer-f_fab.gbr",
                                                         "pic_programmer-f_mask.gts",
                                                         "pic_programmer-f_silkscreen.gto",
                                                         "pic_programmer-top_layer.gtl",
                                                         "pic_programmer-user_comments.gbr",
                                                         "pic_programmer.drl"};

const ExportCase k_cases[] = {
    {"odb_zip_opened", "StickHub", "StickHub.zip", false, k_odb_layers, true, "StickHub"},
    {"ipc2581_opened", "StickHub", "StickHub.xml", false, k_ipc_layers, true, "StickHub"},
    {"gerber_folder_dropped", "StickHub", "gerber", true, k_gerber_layers, true, "gerber"},
    {"two_layer_odb_zip_opened", "pic_programmer", "pic_programmer.zip", false,
     k_two_layer_odb_layers, true, "pic_programmer"},
    {"two_layer_ipc2581_opened", "pic_programmer", "pic_programmer.xml", false,
     k_two_layer_ipc_layers, true, "pic_programmer"},
    // No D code of these files is rotated: the default version holds the job.
    {"two_layer_gerber_folder_dropped", "pic_programmer", "gerber", true, k_two_layer_gerber_layers,
     false, "gerber"},
};

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class KicadExportsWindowTest : public RealAppEnv, public ::testing::WithParamInterface<ExportCase> {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        KRV::g_packages.clear();
        // A box or dialog shown outside the program's own dialog runner (a message box in its
        // own event loop) is recorded and closed: the test fails instead of waiting.
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* question = qobject_cast<QMessageBox*>(modal);
            if (question && answer_version_question &&
                question->text().contains("cannot hold everything")) {
                ++version_questions;
                question->button(QMessageBox::Yes)->click();
                return;
            }
            if (modal) {
                std::string text = modal->windowTitle().toStdString();
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    text += ": " + box->text().toStdString();
                stray_dialogs.push_back(text);
                modal->close();
            }
        });
        closer_.start(20);
    }
    void TearDown() override {
        closer_.stop();
        KRV::g_packages.clear();
        RealAppEnv::TearDown();
    }

    // A menu command whose file dialogs are answered in turn by `chosen` (one path each); any
    // further dialog fails the test and is cancelled.
    void menu(unsigned id, std::vector<std::string> chosen = {}) {
        size_t n = 0;
        g_modal_driver = [&](QDialog& dialog) {
            if (n < chosen.size()) {
                choose_file(dialog, chosen[n++]);
            } else {
                ADD_FAILURE() << "command " << id << ": unexpected dialog "
                              << dialog.windowTitle().toStdString();
                dialog.reject();
            }
        };
        run_menu_item(id);
        g_modal_driver = nullptr;
        EXPECT_EQ(n, chosen.size()) << "file dialogs of command " << id;
    }
    void drop(const std::string& path) {
        g_modal_driver = [](QDialog& dialog) {
            ADD_FAILURE() << "a drop: unexpected dialog " << dialog.windowTitle().toStdString();
            dialog.reject();
        };
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        EXPECT_NE(drop_on_view(view(), data), nullptr) << "the drop was taken";
        QApplication::processEvents();
        g_modal_driver = nullptr;
    }
    CTarnView* view() { return CTarnView::current(); }

    // The events the last action left are handled as the event loop does before it waits.
    void settle() {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
    }

    // No dialog open, none was closed by the guard.
    void expect_no_dialog(const char* step) {
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << step << ": a dialog is open";
        EXPECT_TRUE(stray_dialogs.empty())
            << step << ": dialogs shown " << ::testing::PrintToString(stray_dialogs);
        stray_dialogs.clear();
    }

    // Each layer with data has its bar row: its tip names the layer and its swatch shows data on
    // a shown layer; no row without data claims any.
    void expect_layer_bar_shows_job(const char* step) {
        CLayersToolbar* bar = CLayersToolbar::current();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->model()->rowCount(), 255);
        for (int layer = 1; layer <= 255; ++layer) {
            const bool data = layer_has_data(layer);
            const QModelIndex row = bar->model()->index(layer - 1, 0);
            const std::string tip = row.data(Qt::ToolTipRole).toString().toStdString();
            if (data) {
                EXPECT_EQ(tip.rfind(layer_desc(layer).name.str() + " (", 0), 0)
                    << step << " layer " << layer << ": " << tip;
                EXPECT_EQ(layer_swatch(layer), SWATCH_SOLID) << step << " layer " << layer;
            } else {
                EXPECT_NE(layer_swatch(layer), SWATCH_SOLID) << step << " layer " << layer;
                EXPECT_NE(layer_swatch(layer), SWATCH_HATCH) << step << " layer " << layer;
            }
        }
    }

    // The picture the view last painted is a fresh drawing of the job in the same window.
    void expect_view_shows_job(const char* step) {
        ASSERT_NE(view(), nullptr);
        ::expect_view_shows_job(*view(), step);
    }

    // The share of the view's pixels that differ from its corner's (the background).
    double drawn_share() {
        const QImage& image = view()->layer_image();
        if (image.isNull())
            return 0;
        const QRgb background = image.pixel(0, 0);
        int64_t drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += image.pixel(x, y) != background;
        return double(drawn) / (double(image.width()) * image.height());
    }

    std::string title() { return app->main_frame()->windowTitle().toStdString(); }

    std::vector<std::string> stray_dialogs;
    bool answer_version_question = false;
    int version_questions = 0;

private:
    QTimer closer_;
};

TEST_P(KicadExportsWindowTest, ImportShowSaveNewAndOpenAgain) {
    const ExportCase& c = GetParam();
    const std::string source = folder.file(std::string("in/") + c.source);
    fs::create_directories(folder.path() / "in");
    fs::copy(k_kicad9 / c.board / c.source, source, fs::copy_options::recursive);

    start({});
    ASSERT_FALSE(HasFatalFailure());
    app->main_frame()->resize(520, 400);
    ASSERT_NE(focus_current_view(), nullptr);
    expect_no_dialog("start");

    // The import, into a fresh job.
    menu(57600); // File > New
    if (c.dropped)
        drop(source);
    else
        menu(57601, {source}); // File > Open
    settle();
    expect_no_dialog("import");

    const std::map<int, LayerSeen> imported = job_layers();
    std::set<std::string> names;
    for (const auto& [layer, seen] : imported)
        names.insert(lower(fs::path(seen.name).filename().string()));
    EXPECT_EQ(names, c.layers);
    expect_layer_bar_shows_job("import");
    expect_view_shows_job("import");
    // The board is drawn (small: the view shows the origin too, and these boards lie away
    // from it).
    EXPECT_GT(drawn_share(), 0.01);
    // The caption names the job, not saved yet.
    EXPECT_EQ(title(), std::string(c.job) + ".bin[*] - " + g_app_title.str());
    EXPECT_TRUE(app->main_frame()->isWindowModified());

    // File > Save: an imported job is saved as a job file beside what was read, under the job's
    // name. Messages are shown here as to a user: the question whether to save in the version of
    // the job file that holds everything the job has is answered Yes.
    const std::string saved = folder.file(std::string("in/") + c.job + ".bin");
    const QImage picture = view()->layer_image();
    set_messages_mode(1);
    answer_version_question = true;
    menu(57603);
    settle();
    answer_version_question = false;
    set_messages_mode(0);
    expect_no_dialog("save");
    ASSERT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_EQ(title(), std::string(c.job) + ".bin[*] - " + g_app_title.str());
    EXPECT_FALSE(app->main_frame()->isWindowModified());
    EXPECT_EQ(version_questions, c.asks_version ? 1 : 0);

    menu(57600); // File > New
    settle();
    expect_no_dialog("new");
    EXPECT_TRUE(job_layers().empty());
    expect_layer_bar_shows_job("new");
    expect_view_shows_job("new");

    menu(57601, {saved}); // File > Open
    settle();
    expect_no_dialog("open saved");
    EXPECT_EQ(job_layers(), imported);
    expect_layer_bar_shows_job("open saved");
    expect_view_shows_job("open saved");
    EXPECT_EQ(title(), std::string(c.job) + ".bin[*] - " + g_app_title.str());
    EXPECT_FALSE(app->main_frame()->isWindowModified());
    EXPECT_EQ(view()->layer_image(), picture) << "the saved job shows as the imported one";
}

INSTANTIATE_TEST_SUITE_P(KiCad9, KicadExportsWindowTest, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<ExportCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
