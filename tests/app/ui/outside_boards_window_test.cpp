// A new user's path through the window over boards from other CAD tools (Eagle, Protel, OrCAD,
// Mentor, gEDA, pcb-rnd and others): the board comes in by one of the roads a user takes (its
// folder on the command line, File > Import > Directory, its folder dropped on the view, File >
// Open of one file), with messages shown as to a user: each warning names the file and line it
// is about. Then the layer bar's hide, show, colour and order (and Undo), Home, Select All,
// Delete and Undo, a step and repeat and its Undo, File > Save, New and Open of the saved job (the
// same layers, counts, colours, D codes and picture), and File > Export > Gerber of every layer
// read back through the program's own import (the same elements per layer). After each step the
// view shows a fresh drawing of the job and no dialog is left; the caption names the job with its
// modified mark; the copy of the board's folder keeps its files and times (a job saved beside an
// opened file aside). A dialog nobody expected fails the test; it never waits for a click.
#include "chosen_file_driver.h"
#include "job_layers_seen.h"
#include "real_app_env.h"
#include "view_mouse_events.h"
#include "view_shows_job.h"

#include "app/CFileExport.h"
#include "app/dialogs/CDialogSR.h"
#include "components/PackageStore.h"
#include "database/layer_palette.h"
#include "export/export_settings.h"
#include "export/zip_folder.h"
#include "layers_dcodes/layer_bar_rows.h"
#include "layers_dcodes/ui/CLayerColor.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "support/checkout_paths.h"
#include "view/LayerPipeline.h"
#include "view/ui/CTarnView.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path k_testdata = QUILLON_TESTDATA_DIR;

enum class Road { command_line, import_directory, drop, file_open, import_zip };

struct BoardCase {
    const char* name;
    // The board's folder under the test data, copied whole into the test's folder.
    const char* board;
    Road road;
    // For File > Open: the file opened; else empty.
    const char* file;
    // The job name the caption shows.
    const char* job;
    // The warnings the import asks (each answered Yes).
    int warnings = 0;
    // Layers of drill type that hold no drill hits (flashes or draws of a Gerber file): the
    // Gerber export writes drill layers as drill programs, which hold drill hits only; it warns
    // of each, and they come back empty.
    std::set<std::string> emptied = {};
    // The files of the folder copied; all when empty.
    std::vector<std::string> only = {};
    // View > Render Drill Layers as Scratch on: the drill layers punch the others.
    bool drills_as_scratch = false;
};
void PrintTo(const BoardCase& c, std::ostream* out) {
    *out << c.name;
}

const BoardCase k_boards[] = {
    {"eagle_dropped", "tracespace/boards/arduino-uno", Road::drop, "", "arduino-uno"},
    // SE_SG_IF_V2.GTL line 1280: an arc whose ends lie at different radii.
    {"protel_import_directory", "gerbv/example/protel-pnp", Road::import_directory, "",
     "protel-pnp", 1},
    // rs232_cm.drd is the drill drawing, a Gerber file; its name makes it a drill layer.
    {"orcad_command_line",
     "gerbv/example/orcad",
     Road::command_line,
     "",
     "orcad",
     0,
     {"rs232_cm.drd"}},
    {"eagle_one_file_opened", "gerbv/example/eaglecad1", Road::file_open, "top-cop.gbx", "top-cop"},
    {"mentor_opened", "gerbv/example/Mentor-BoardStation", Road::file_open, "artwork_1.grb",
     "artwork_1"},
    {"ekf_dropped", "gerbv/example/ekf", Road::drop, "", "ekf"},
    {"mixtape_command_line", "tracespace/boards/8bit-mixtape", Road::command_line, "",
     "8bit-mixtape"},
    {"core_import_directory", "tracespace/boards/core", Road::import_directory, "", "core"},
    // Two of its twenty files, each with "%ADD125R,0.03260.326*%" on line 98 (asked once for
    // the folder), and its drill programs.
    {"ekf2_import_directory",
     "gerbv/example/ekf2",
     Road::import_directory,
     "",
     "ekf2",
     1,
     {},
     {"d1.grb", "sieb0.grb", "drill0.exc", "drill1.exc", "drill20.exc", "drill30.exc"}},
    {"geda_dropped", "gerbv/example/hellboard", Road::drop, "", "hellboard"},
    // The board's folder packed into a zip beside it (the archive as mailed by a customer).
    {"eagle_import_zip", "tracespace/boards/arduino-uno", Road::import_zip, "", "arduino-uno"},
    {"protel_import_zip", "gerbv/example/protel-pnp", Road::import_zip, "", "protel-pnp", 1},
    {"pcb_rnd_command_line",
     "@tests/gerber_nc_import/data/pcb_rnd_board",
     Road::command_line,
     "",
     "pcb_rnd_board",
     0,
     {"tiny.global.virtual.pdrill.none.gbr", "tiny.global.virtual.udrill.none.gbr"}},
    // The Undo of Delete All, drawn on top of the picture, showed the unplated hole as a pad.
    {"pcb_rnd_drills_as_scratch",
     "@tests/gerber_nc_import/data/pcb_rnd_board",
     Road::command_line,
     "",
     "pcb_rnd_board",
     0,
     {"tiny.global.virtual.pdrill.none.gbr", "tiny.global.virtual.udrill.none.gbr"},
     {},
     true},
};

// Each file of a folder tree with its size and time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> listing(const fs::path& dir) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string()] = {e.is_regular_file() ? e.file_size() : 0,
                                                     e.last_write_time()};
    return out;
}

class OutsideBoardsWindowTest : public RealAppEnv, public ::testing::WithParamInterface<BoardCase> {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        KRV::g_packages.clear();
        reset_remembered_export_choices();
        // The view option as the case asks.
        g_drill_as_scratch = GetParam().drills_as_scratch;
        // A box shown in its own event loop is recorded and closed: the test fails instead of
        // waiting. The save's question of the job file version is answered Yes.
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* question = qobject_cast<QMessageBox*>(modal);
            if (question && question->text().contains("cannot hold everything")) {
                question->button(QMessageBox::Yes)->click();
                return;
            }
            if (question && question->button(QMessageBox::Yes)) {
                // A warning of the import (Continue?): noted and answered Yes.
                warnings.push_back(question->text().toStdString());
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
        closer_.start(5);
    }
    void TearDown() override {
        closer_.stop();
        KRV::g_packages.clear();
        reset_remembered_export_choices();
        RealAppEnv::TearDown();
    }

    static std::function<void(QDialog&)> chosen(const std::string& path) {
        return [path](QDialog& d) { choose_file(d, path); };
    }
    CTarnView* view() { return CTarnView::current(); }
    CLayersToolbar* bar() { return CLayersToolbar::current(); }
    std::string title() { return app->main_frame()->windowTitle().toStdString(); }

    // The events the last action left are handled, then: no dialog, the view shows the job.
    void check(const std::string& step) {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << step << ": a dialog is open";
        EXPECT_TRUE(stray_dialogs.empty())
            << step << ": dialogs shown " << ::testing::PrintToString(stray_dialogs);
        stray_dialogs.clear();
        EXPECT_TRUE(warnings.empty()) << step << ": " << ::testing::PrintToString(warnings);
        warnings.clear();
        ASSERT_NE(view(), nullptr);
        ::expect_view_shows_job(*view(), step);
    }

    std::vector<std::string> stray_dialogs;
    std::vector<std::string> warnings;

private:
    QTimer closer_;
};

TEST_P(OutsideBoardsWindowTest, OpenShowEditSaveOpenAgainAndExport) {
    const BoardCase& c = GetParam();
    const fs::path board = folder.path() / c.job;
    const std::string from = c.board;
    const fs::path source =
        from[0] == '@' ? fs::path(QUILLON_SOURCE_DIR) / from.substr(1) : k_testdata / from;
    if (c.only.empty()) {
        fs::copy(source, board, fs::copy_options::recursive);
    } else {
        fs::create_directories(board);
        for (const std::string& f : c.only)
            fs::copy_file(source / f, board / f);
    }
    // A zip of the folder, in a folder of its own beside it.
    const fs::path zips = folder.path() / "zips";
    const fs::path zip = zips / (std::string(c.job) + ".zip");
    if (c.road == Road::import_zip) {
        fs::create_directories(zips);
        CString error;
        ASSERT_TRUE(zip_folder(board.c_str(), zip.c_str(), &error)) << error.GetString();
    }
    const auto before = listing(board);
    const auto zips_before = c.road == Road::import_zip ? listing(zips) : decltype(before)();
    const std::string opened = c.road == Road::file_open    ? (board / c.file).string()
                               : c.road == Road::import_zip ? zip.string()
                                                            : board.string();

    start(c.road == Road::command_line ? std::vector<std::string>{opened}
                                       : std::vector<std::string>{});
    ASSERT_FALSE(HasFatalFailure());
    app->main_frame()->resize(520, 400);
    ASSERT_NE(focus_current_view(), nullptr);
    set_messages_mode(1);
    switch (c.road) {
    case Road::command_line:
        break;
    case Road::import_directory:
        menu(33225, {chosen(opened)});
        break;
    case Road::import_zip:
        menu(33230, {chosen(opened)});
        break;
    case Road::file_open:
        menu(57601, {chosen(opened)});
        break;
    case Road::drop: {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(opened))});
        g_modal_driver = [](QDialog& d) {
            ADD_FAILURE() << "a drop: unexpected dialog " << d.windowTitle().toStdString();
            d.reject();
        };
        EXPECT_NE(drop_on_view(view(), data), nullptr);
        QApplication::processEvents();
        g_modal_driver = nullptr;
        break;
    }
    }
    set_messages_mode(0);
    // Each warning of a file of the folder says which file and line.
    EXPECT_EQ(int(warnings.size()), c.warnings) << ::testing::PrintToString(warnings);
    for (const std::string& w : warnings)
        EXPECT_NE(w.find("File '" + (c.road == Road::import_zip ? zip : board).string() + "/"),
                  std::string::npos)
            << w;
    warnings.clear();
    check("import");
    const std::map<int, LayerSeen> imported = job_layers();
    ASSERT_FALSE(imported.empty());
    EXPECT_EQ(title(), std::string(c.job) + ".bin[*] - " + g_app_title.str());
    EXPECT_TRUE(app->main_frame()->isWindowModified());
    const std::vector<std::string> dcodes = layer_dcode_signature();
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();

    // The layer bar: hide and show the first layer, a colour, a move and its Undo.
    const int first = imported.begin()->first;
    bar()->double_click_layer(first, Qt::NoModifier);
    EXPECT_FALSE(LAYER_DESCRIPTORS[first].is_visible());
    check("hide");
    bar()->double_click_layer(first, Qt::NoModifier);
    EXPECT_TRUE(LAYER_DESCRIPTORS[first].is_visible());
    check("show");
    bar()->click_layer(first);
    menu(32923, {[](QDialog& d) {
             auto& colour = dynamic_cast<CLayerColor&>(d);
             const int row = colour.colour_list()->currentRow();
             colour.colour_list()->setCurrentRow(row == 3 ? 5 : 3);
             d.accept();
         }},
         true);
    check("colour");
    const int last = imported.rbegin()->first;
    if (last != first) {
        bar()->drop_layer(last, first);
        check("move");
        menu(57643);
        check("undo move");
    }
    menu(32811);
    check("home");
    // An edit and its Undo.
    menu(57642);
    menu(32829);
    check("delete all");
    EXPECT_TRUE(job_layers().empty() || job_layers() != imported);
    menu(57643);
    check("undo delete");
    // Step and repeat of everything, two across, and its Undo.
    menu(32864, {[](QDialog& dialog) {
             auto* d = dynamic_cast<CDialogSR*>(&dialog);
             ASSERT_NE(d, nullptr);
             d->edit(CDialogSR::k_id_nx)->setText("2");
             d->edit(CDialogSR::k_id_ny)->setText("1");
             d->edit(CDialogSR::k_id_dx)->setText("10");
             d->edit(CDialogSR::k_id_dy)->setText("0");
             dialog.accept();
         }});
    check("step and repeat");
    EXPECT_NE(job_layers(), imported);
    menu(57643);
    check("undo step and repeat");
    menu(1232);
    std::map<int, LayerSeen> shown = job_layers();
    {
        // Only the colour changed.
        std::map<int, LayerSeen> want = imported;
        want[first].colour = shown[first].colour;
        EXPECT_EQ(shown, want);
    }
    EXPECT_EQ(layer_dcode_signature(), dcodes);

    // Save, New, Open: the job file goes beside the folder or the zip imported, or beside the
    // file opened.
    const fs::path saved_in = c.road == Road::file_open    ? board
                              : c.road == Road::import_zip ? zips
                                                           : folder.path();
    const std::string saved = (saved_in / (std::string(c.job) + ".bin")).string();
    const QImage picture = view()->layer_image();
    set_messages_mode(1);
    menu(57603);
    set_messages_mode(0);
    check("save");
    ASSERT_TRUE(fs::is_regular_file(saved)) << saved << " " << g_last_error_text.GetString();
    EXPECT_FALSE(app->main_frame()->isWindowModified());
    menu(57600);
    check("new");
    EXPECT_TRUE(job_layers().empty());
    menu(57601, {chosen(saved)});
    check("open saved");
    EXPECT_EQ(job_layers(), shown);
    EXPECT_EQ(layer_dcode_signature(), dcodes);
    EXPECT_EQ(title(), std::string(c.job) + ".bin[*] - " + g_app_title.str());
    EXPECT_FALSE(app->main_frame()->isWindowModified());
    EXPECT_EQ(view()->layer_image(), picture) << "the saved job shows as the imported one";

    // The source folder: only the saved job added.
    auto after = listing(board);
    if (c.road == Road::file_open)
        after.erase(fs::path(saved).filename().string());
    EXPECT_EQ(after, before);

    // Gerber export, layer by layer, into a folder; read back.
    const fs::path out = folder.path() / "out";
    fs::create_directories(out);
    name_unnamed_layers();
    set_messages_mode(1);
    menu(33829, {[&](QDialog& d) {
             auto* e = qobject_cast<CFileExport*>(&d);
             ASSERT_NE(e, nullptr);
             e->set_zip(false);
             e->set_method(0);
             e->set_path((out.string() + "/").c_str());
             d.accept();
         }});
    set_messages_mode(0);
    EXPECT_EQ(warnings.size(), c.emptied.size()) << ::testing::PrintToString(warnings);
    for (const std::string& w : warnings)
        EXPECT_NE(w.find("as a drill file"), std::string::npos) << w;
    warnings.clear();
    check("export gerber");
    std::map<std::string, std::string> want;
    for (const auto& [l, seen] : shown)
        if (!c.emptied.count(fs::path(seen.name).filename().string()))
            want[fs::path(seen.name).filename().string()] = seen.counts;
    menu(57600);
    app->document()->SetModifiedFlag(false);
    ASSERT_TRUE(app->OpenDocumentFile(out.c_str()));
    check("exported folder opened");
    // The same layers with the same elements; a long arc may come back as its halves (the
    // export splits it when its points are converted).
    std::map<std::string, std::string> back;
    for (const auto& [l, seen] : job_layers()) {
        const std::string name = fs::path(seen.name).filename().string();
        back[name] = seen.counts;
        const ELEMENT_COUNTS got = layer_kind_counts_both(l, false);
        if (want.count(name) && got.n[KIND_ARC] > 0) {
            int64_t sent[6];
            std::istringstream in(want[name]);
            for (int64_t& n : sent)
                in >> n;
            EXPECT_LE(sent[KIND_ARC], got.n[KIND_ARC]) << name;
            EXPECT_GE(2 * sent[KIND_ARC], got.n[KIND_ARC]) << name;
            sent[KIND_ARC] = got.n[KIND_ARC];
            want[name].clear();
            for (int64_t n : sent)
                want[name] += std::to_string(n) + " ";
        }
    }
    EXPECT_EQ(back, want);
    after = listing(board);
    if (c.road == Road::file_open)
        after.erase(fs::path(saved).filename().string());
    EXPECT_EQ(after, before) << "the board's folder after the export";
    if (c.road == Road::import_zip) {
        // The zip's folder: only the saved job added.
        auto zips_after = listing(zips);
        zips_after.erase(fs::path(saved).filename().string());
        EXPECT_EQ(zips_after, zips_before) << "the zip's folder";
    }
}

INSTANTIATE_TEST_SUITE_P(OutsideBoards, OutsideBoardsWindowTest, ::testing::ValuesIn(k_boards),
                         [](const ::testing::TestParamInfo<BoardCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
