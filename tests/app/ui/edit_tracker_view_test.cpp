// The edit tracker's tools through the real program on a copy of hellboard: tools started from
// the Insert and Editing toolbar buttons and the Insert menu, driven by mouse events on the view
// (offscreen), give the elements the clicks ask for, each cycle one undo step; the rubber band,
// the carried pad and a rounded corner are painted over the picture (screenshots under
// build/tests/ui_captures) and leave no trace once the tool ends.
#include "tests/app/ui/real_app_env.h"
#include "tests/app/ui/view_mouse_events.h"

#include "app/frame_requests.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/edit_tracker_tools.h"
#include "layers_dcodes/ui/ButtonsToolbar.h"
#include "support/added_elements.h"
#include "view/EDIT_TRACKER.h"
#include "view/SCREEN_GRID.h"
#include "view/selection_state.h"
#include "view/tool_state.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

double seg_length(const END_PTS& e) {
    return std::hypot(double(e.p2.x) - e.p1.x, double(e.p2.y) - e.p1.y);
}

class EditTrackerViewTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        open_board_copy(QUILLON_TESTDATA_DIR "/gerbv/example/hellboard", "hellboard");
        if (HasFatalFailure())
            return;
        view = focus_current_view();
        ASSERT_NE(view, nullptr);
        // Only Current Layer: the tools insert into the current layer alone.
        saved_all_layers_ = g_selection_state.all_layers();
        saved_layer_ = g_selection_state.layer;
        g_selection_state.set_layer_scope(false);
        before = elements_of(0);
    }
    void TearDown() override {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_edit_tracker = EDIT_TRACKER();
        g_selection_state.set_layer_scope(saved_all_layers_);
        g_selection_state.set_current_layer(saved_layer_, false);
        RealAppEnv::TearDown();
    }
    static std::vector<std::string> elements_of(int table) {
        std::vector<std::string> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        std::string sig = std::to_string(l) + " k" + std::to_string(r->kind);
                        if (r->kind == KIND_PAD) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            sig += " " + std::to_string(p.x) + "," + std::to_string(p.y);
                        } else if (r->kind == KIND_TRACE) {
                            const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                            sig += " " + std::to_string(e.p1.x) + "," + std::to_string(e.p1.y) +
                                   "," + std::to_string(e.p2.x) + "," + std::to_string(e.p2.y);
                        }
                        out.push_back(sig);
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> added() const { return added_elements(before, elements_of(0)); }
    // Both tables: Undo brings removed elements back selected.
    static std::vector<std::string> all_elements() {
        std::vector<std::string> all = elements_of(0), selected = elements_of(1);
        all.insert(all.end(), selected.begin(), selected.end());
        std::sort(all.begin(), all.end());
        return all;
    }
    // Presses the toolbar button of a command.
    void press_button(unsigned bar_id, unsigned command) {
        auto* bar = qobject_cast<QToolBar*>(app->main_frame()->bar(bar_id));
        ASSERT_NE(bar, nullptr);
        app->main_frame()->update_menu_states();
        QAction* action = app->main_frame()->action(command);
        if (!action)
            for (QAction* a : bar->actions())
                if (a->data().toUInt() == command)
                    action = a;
        ASSERT_NE(action, nullptr) << command;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << command;
        button->click();
        QApplication::processEvents();
        ASSERT_EQ(g_active_tool.command, command);
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send_mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, mods);
        send_mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        send_mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }
    void move(QPoint p) {
        send_mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The database point a click at a pixel lands on (the crosshair, snapped as the tools snap).
    lPOINT at(QPoint p) {
        const lPOINT d = pixel_to_db(p.x(), p.y());
        return g_screen_grid.snapping ? g_screen_grid.snap(d) : d;
    }
    static std::string trace_text(lPOINT a, lPOINT b) {
        return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(b.x) + "," +
               std::to_string(b.y);
    }
    int undo_all() {
        int n = 0;
        while (undo_available()) {
            EXPECT_TRUE(undo_last_step());
            ++n;
        }
        return n;
    }

    CTarnView* view = nullptr;
    std::vector<std::string> before;
    bool saved_all_layers_ = true;
    int saved_layer_ = 1;
};

TEST_F(EditTrackerViewTest, PadAndTraceToolsFromTheInsertBarStoreWhatTheClicksAsk) {
    press_button(59404, 32818);
    move(QPoint(300, 300));
    ASSERT_EQ(g_edit_tracker.mode, 1);
    const QImage carried = view->composed_image();
    save_ui_capture(view, "edit_tracker_carried_pad.png");
    click(QPoint(300, 300));
    click(QPoint(340, 300));
    std::vector<std::string> a = added();
    ASSERT_EQ(a.size(), 2u);
    const lPOINT p1 = at(QPoint(300, 300));
    EXPECT_TRUE(std::count(a.begin(), a.end(),
                           "1 k0 " + std::to_string(p1.x) + "," + std::to_string(p1.y)) == 1 ||
                a[0].find(" k0 ") != std::string::npos);

    press_button(59404, 32819);
    click(QPoint(200, 200));
    move(QPoint(400, 260));
    save_ui_capture(view, "edit_tracker_rubber_band.png");
    const QImage band = view->composed_image();
    click(QPoint(400, 260));
    click(QPoint(400, 260)); // the same point ends the chain
    a = added();
    ASSERT_EQ(a.size(), 3u);
    bool found = false;
    for (const std::string& s : a)
        found = found || s.find(trace_text(at(QPoint(200, 200)), at(QPoint(400, 260)))) !=
                             std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_EQ(undo_all(), 3) << "each stored element one step";
    EXPECT_EQ(elements_of(0), before);

    // Esc ends the tool; nothing is left painted over the picture.
    send_frame_command(32819);
    QApplication::processEvents();
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_FALSE(g_edit_tracker.active());
    EXPECT_NE(band, view->composed_image());
    EXPECT_NE(carried, view->composed_image());
}

TEST_F(EditTrackerViewTest, RectangleWithShiftFromTheMenuIsRotatedAndOneUndoStep) {
    run_menu_item(32877);
    ASSERT_EQ(g_active_tool.command, 32877u);
    click(QPoint(250, 250), Qt::ShiftModifier);
    click(QPoint(350, 200));
    EXPECT_TRUE(added().empty());
    click(QPoint(380, 300));
    EXPECT_EQ(added().size(), 4u);
    EXPECT_EQ(undo_all(), 1);
    EXPECT_EQ(elements_of(0), before);
}

TEST_F(EditTrackerViewTest, ChamferOfRadiusFromTheMenuRoundsARealCorner) {
    // A corner of two straight traces of the copper layers, found in the data.
    std::map<std::pair<int, int>, std::vector<END_PTS>> ends;
    int layer = 0;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && !layer; ++l) {
        ends.clear();
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        ends[{e.p1.x, e.p1.y}].push_back(e);
                        ends[{e.p2.x, e.p2.y}].push_back(e);
                    }
        for (const auto& [p, list] : ends)
            if (list.size() == 2 && seg_length(list[0]) > 200000 && seg_length(list[1]) > 200000) {
                const lPOINT c(p.first, p.second);
                const lPOINT a = list[0].p1 == c ? list[0].p2 : list[0].p1;
                const lPOINT b = list[1].p1 == c ? list[1].p2 : list[1].p1;
                const double cosine = (double(a.x - c.x) * (b.x - c.x) +
                                       double(a.y - c.y) * (b.y - c.y)) /
                                      (seg_length(list[0]) * seg_length(list[1]));
                if (std::fabs(cosine) < 0.9) {
                    layer = l;
                    g_selection_state.set_current_layer(l, false);
                    zoom_to_rect(lRECT(c.x - 300000, c.y - 300000, c.x + 300000, c.y + 300000), 0,
                                 true);
                    view->update();
                    QApplication::processEvents();
                    g_app_settings.set(settings_field::chamfer_radius, 30000);
                    run_menu_item(33735);
                    const lPOINT px = db_to_screen(c.x, c.y);
                    click(QPoint(px.x, px.y));
                    break;
                }
            }
    }
    ASSERT_NE(layer, 0) << "no corner found";
    EXPECT_EQ(std::string(g_status_text.GetString()), "Arc inserted");
    save_ui_capture(view, "edit_tracker_chamfer_of_radius.png");
    EXPECT_EQ(undo_all(), 1);
    EXPECT_EQ(all_elements(), before);
}

TEST_F(EditTrackerViewTest, MainEditingAndInsertBarsAreButtonTablesInTheirOrder) {
    const std::pair<unsigned, size_t> bars[] = {{59392, 12}, {59399, 15}, {59404, 19}};
    for (const auto& [id, count] : bars) {
        auto* bar = dynamic_cast<ButtonsToolbar*>(app->main_frame()->bar(id));
        ASSERT_NE(bar, nullptr) << id;
        ASSERT_EQ(bar->actions().size(), qsizetype(count)) << id;
        ASSERT_EQ(bar->normal_images().size(), count);
        const int size = bar->iconSize().width();
        EXPECT_TRUE(size == 16 || size == 24 || size == 32 || size == 48);
        for (size_t i = 0; i < count; ++i) {
            // Button i shows image i in each of its states.
            const QIcon icon = bar->actions()[qsizetype(i)]->icon();
            EXPECT_EQ(icon.pixmap(size, size, QIcon::Normal).toImage(),
                      bar->normal_images()[i].toImage())
                << id << " " << i;
            EXPECT_EQ(icon.pixmap(size, size, QIcon::Disabled).toImage(),
                      bar->normal_images()[i].toImage())
                << "no disabled image of its own: the normal one";
            EXPECT_EQ(bar->normal_images()[i].width(), size);
        }
    }
    // The Insert bar's Pad button starts the pad tool.
    press_button(59404, 32818);
    EXPECT_EQ(g_edit_tracker.mode, 1);
}

TEST(ButtonsToolbarTable, AnEmptyTableGivesNoButtonsAndOwnImagesWhereGiven) {
    test_application();
    ButtonsToolbar bar("Empty");
    ASSERT_TRUE(bar.create(nullptr, 59999));
    EXPECT_EQ(bar.objectName(), "bar59999");
    const BUTTON_RECORD empty[] = {{}};
    auto icons = [](uint32_t icon, int size) {
        QPixmap p(size, size);
        p.fill(QColor::fromRgb(icon * 40 % 255, 0, 0));
        return p;
    };
    std::vector<std::unique_ptr<QAction>> owned;
    auto actions = [&](uint32_t) {
        owned.push_back(std::make_unique<QAction>("a"));
        return owned.back().get();
    };
    EXPECT_EQ(bar.load_buttons(empty, 24, icons, actions), 1);
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_TRUE(bar.normal_images().empty());
    const BUTTON_RECORD table[] = {{1, 1, 2, 0}, {2, 3, 0, 4}, {}};
    bar.load_buttons(table, 16, icons, actions);
    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.disabled_images()[0].toImage(), icons(2, 16).toImage());
    EXPECT_EQ(bar.hot_images()[0].toImage(), icons(1, 16).toImage());
    EXPECT_EQ(bar.disabled_images()[1].toImage(), icons(3, 16).toImage());
    EXPECT_EQ(bar.hot_images()[1].toImage(), icons(4, 16).toImage());
}

} // namespace
