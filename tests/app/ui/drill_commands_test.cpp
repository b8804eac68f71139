// Tools > Drill on a real board opened through the program (ekf2 with its drill files): each sort
// row asks for the layers in "Sort Drill Holes", reorders the drill layer's holes keeping every
// hole, reports the change of length, and Edit > Undo gives back the same job bytes; Show Path
// asks for the layers in "Display Drill Path", opens the markers navigator on the path and ticks
// its row, and a second use closes it without asking again.
#include "real_app_env.h"

#include "support/job_image_bytes.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "fabrication/drill_sort.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "view/markers.h"
#include "view/ui/CNavigateMarkersDlg.h"

#include <QAction>
#include <QTimer>

#include <set>
#include <tuple>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

class DrillCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (modal->inherits("QMessageBox"))
                    modal->close();
        });
        closer_.start(20);
    }
    void TearDown() override {
        if (CNavigateMarkersDlg* open = CNavigateMarkersDlg::instance())
            open->close();
        g_verbosity = 0;
        RealAppEnv::TearDown();
    }
    // The layers holding drill holes.
    static LAYER_CHOOSER_BASE drill_layers() {
        LAYER_CHOOSER_BASE set;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (is_hole_group(r))
                        set.set(l, true);
        return set;
    }
    // Drives the layer list dialog: checks its title and picks the drill layers.
    void pick_layers(const char* title) {
        g_modal_driver = [this, title](QDialog& dialog) {
            ++dialogs_;
            EXPECT_EQ(dialog.windowTitle().toStdString(), title);
            auto& list = dynamic_cast<CLayersListDialog&>(dialog);
            list.choose(drill_layers());
            list.accept();
        };
    }
    QTimer closer_;
    int dialogs_ = 0;
};

TEST_F(DrillCommandsTest, SortRowsReorderTheHolesAndUndoGivesThemBack) {
    open_board_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(drill_layers().any());
    const auto holes = [] {
        std::multiset<std::tuple<int, int, int32_t, int32_t>> out;
        for (int l = 1; l <= 255; ++l)
            for (int t = 0; t < 2; ++t)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        if (is_hole_group(r))
                            for (const lPOINT& p : point_list_of_region(r))
                                out.emplace(l, r->slot, p.x, p.y);
        return out;
    };
    for (unsigned id : {33725u, 33726u, 33858u, 33859u, 33924u}) {
        SCOPED_TRACE(id);
        const auto before = holes();
        const auto bytes = job_image_bytes();
        pick_layers("Sort Drill Holes");
        const int asked = dialogs_;
        run_menu_item(id);
        EXPECT_EQ(dialogs_, asked + 1);
        const std::string status = g_status_text.GetString();
        EXPECT_NE(status.find("Path length = "), std::string::npos) << status;
        EXPECT_EQ(holes(), before);
        if (job_image_bytes() != bytes) {
            run_menu_item(57643); // Edit > Undo
            EXPECT_EQ(job_image_bytes(), bytes);
        }
    }
}

TEST_F(DrillCommandsTest, ShowPathToggles) {
    open_board_copy(k_ekf2, "ekf2");
    ASSERT_FALSE(HasFatalFailure());
    g_verbosity = 1; // the navigator opens only for a user
    pick_layers("Display Drill Path");
    run_menu_item(33724);
    EXPECT_EQ(dialogs_, 1);
    ASSERT_NE(CNavigateMarkersDlg::instance(), nullptr);
    EXPECT_TRUE(g_drill_path_on_markers);
    EXPECT_GT(g_marker_list.markers.size(), 1u);
    app->main_frame()->update_menu_states();
    EXPECT_TRUE(app->main_frame()->action(33724)->isChecked());
    run_menu_item(33724);
    QApplication::processEvents();
    EXPECT_EQ(dialogs_, 1) << "closing asks nothing";
    EXPECT_EQ(CNavigateMarkersDlg::instance(), nullptr);
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(33724)->isChecked());
}

} // namespace
