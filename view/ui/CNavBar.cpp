/*
 * Draws the data extent and the view box in miniature and turns mouse and key input on that
 * picture into view changes. A full paint fits mapping_ to the canvas, and release uses the same
 * mapping to turn pixels back into database points. mouse_state_ links the two: 0 idle, 1 pressed,
 * 2 capturing the background, 3 dragging a band. The constructor connects the bar to the extent
 * walk through global hooks. The wanted flag, placement and timer are file-level, so they outlast
 * a closed bar.
 */
#include "view/ui/CNavBar.h"

#include "app/ShellHooks.h"
#include "foundation/exceptions.h"
#include "platform/ui/floating_windows.h"
#include "view/EXTENT_TRACKER.h"
#include "view/RenderState.h"
#include "view/screen_calibration.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

CNavBar* g_nav_bar = nullptr;
bool g_nav_bar_wanted = false;
QByteArray g_saved_placement;
QTimer* g_extent_timer = nullptr;

// Drags shorter than this on the calibrated screen, in either axis, are clicks.
constexpr double k_drag_threshold_mm = 1.4;

class NavCanvas : public QWidget {
public:
    explicit NavCanvas(CNavBar* bar) : QWidget(bar), bar_(bar) {
        setMinimumSize(120, 90);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override { bar_->paint_canvas(); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            bar_->press(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Tests buttons(), because button() reports no button for a move event.
        if (e->buttons() & Qt::LeftButton)
            bar_->move(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            bar_->release(e->position().toPoint());
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!bar_->forward_key(e->key(), e->modifiers()))
            QWidget::keyPressEvent(e);
    }

private:
    CNavBar* bar_;
};

void start_extent_timer() {
    if (!g_extent_timer) {
        // Created on first use and owned by the application, so it outlives the bar and is reused
        // by the next one.
        g_extent_timer = new QTimer(qApp);
        g_extent_timer->setInterval(25);
        QObject::connect(g_extent_timer, &QTimer::timeout, [] { extent_timer_tick(); });
    }
    g_extent_timer->start();
}

void stop_extent_timer() {
    if (g_extent_timer)
        g_extent_timer->stop();
}

// A box of zero width or height counts as no extent.
bool valid_extent(const lRECT& r) {
    return r.xmax > r.xmin && r.ymax > r.ymin;
}

} // namespace

void navigation_extent_changed(EXTENT_TRACKER& tracker) {
    if (!g_nav_bar)
        return;
    g_nav_bar->data_extent_ = tracker.published();
    g_nav_bar->canvas_->update();
}

void navigation_view_moved() {
    // Compares with the box last painted, so a call without a real change costs no repaint.
    if (g_nav_bar && g_nav_bar->view_box_copy_ != g_view_box)
        g_nav_bar->canvas_->update();
}

CNavBar::CNavBar(QWidget* parent) : QDockWidget("Navigation", parent) {
    setObjectName("navigationBar");
    canvas_ = new NavCanvas(this);
    setWidget(canvas_);
    // Set after canvas_ exists, since the navigation functions use canvas_ as soon as this pointer
    // is not null.
    g_nav_bar = this;
    register_floating_window(this);
    g_view_window_seam.start_extent_timer = start_extent_timer;
    g_view_window_seam.stop_extent_timer = stop_extent_timer;
    // The walk runs as the frame's deferred request 5 when a frame takes requests.
    g_view_window_seam.post_extent_walk = [] {
        ShellHooks& hooks = shell_hooks();
        if (hooks.post_frame_app_message)
            hooks.post_frame_app_message(5, 0);
        else
            run_extent_walk_steps();
    };
    shell_hooks().invalidate_navigation_overview = [] { run_extent_walk_steps(); };
    add_extent_listener(navigation_extent_changed);
}

CNavBar::~CNavBar() {
    unregister_floating_window(this);
    remove_extent_listener(navigation_extent_changed);
    // The two timer hooks stay set; they use the file-level timer and not the bar.
    shell_hooks().invalidate_navigation_overview = nullptr;
    g_view_window_seam.post_extent_walk = nullptr;
    if (g_nav_bar == this)
        g_nav_bar = nullptr;
}

CNavBar* CNavBar::current() {
    return g_nav_bar;
}

bool CNavBar::wanted() {
    return g_nav_bar_wanted;
}

void CNavBar::paint_canvas() {
    // This branch leaves mapping_ and view_box_copy_ alone, so release converts both corners with
    // the mapping that was in force when the band's background was captured.
    if (mouse_state_ == 3) {
        // While dragging only the rubber band changes.
        QPainter painter(canvas_);
        painter.drawImage(0, 0, band_base_image());
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(band_.normalized());
        return;
    }
    QPainter painter(canvas_);
    painter.fillRect(canvas_->rect(), Qt::white);
    view_box_copy_ = g_view_box;
    lRECT world = view_box_copy_;
    // The union keeps the outline on the canvas even when the view lies beside the data: a view of
    // 0 to 100 and data of 50 to 400 give a world of 0 to 400.
    if (valid_extent(data_extent_))
        world.include(data_extent_);
    mapping_.window_w = canvas_->width();
    mapping_.window_h = canvas_->height();
    const double aspect = g_view_state.sy != 0 ? g_view_state.sx / g_view_state.sy : 1.0;
    mapping_.fit(world, 3, 3, aspect, false);
    mapping_.centre(world);
    auto to_rect = [this](const lRECT& r) {
        // Database y grows upward and window y downward, so ymax gives the top corner.
        const lPOINT a = mapping_.to_window(r.xmin, r.ymax);
        const lPOINT b = mapping_.to_window(r.xmax, r.ymin);
        return QRect(QPoint(a.x, a.y), QPoint(b.x, b.y));
    };
    if (valid_extent(data_extent_))
        painter.fillRect(to_rect(data_extent_), QColor(0, 255, 0));
    // State 2 means that move is rendering the background: stop before the outline, or it would
    // stay under the band for the whole drag.
    if (mouse_state_ == 2) {
        mouse_state_ = 3;
        return;
    }
    painter.setPen(Qt::black);
    painter.drawRect(to_rect(view_box_copy_));
}

QImage CNavBar::band_base_image() const {
    // The bar without the view outline, as it was painted when the drag began.
    return band_base_;
}

void CNavBar::press(QPoint p) {
    mouse_state_ = 1;
    drag_start_ = p;
}

void CNavBar::move(QPoint p) {
    // A move with no press recorded starts the gesture here instead of measuring from an old
    // point.
    if (mouse_state_ == 0) {
        drag_start_ = p;
        mouse_state_ = 1;
        return;
    }
    if (mouse_state_ == 1) {
        // The state stays 1, so a release now counts as a click. Once past the threshold the test
        // is not repeated, and moving back to the start does not turn the drag into a click.
        if (is_short_move(g_view_calibration, k_drag_threshold_mm, p.x() - drag_start_.x(),
                          p.y() - drag_start_.y()))
            return;
        mouse_state_ = 2;
        // Paint once without the outline and keep that picture under the band.
        QImage image(canvas_->size(), QImage::Format_RGB32);
        // render runs the canvas's paint handler at once, with its painter directed into the
        // image. State 2 must be set before this call, as paint_canvas relies on it to leave out
        // the outline.
        canvas_->render(&image);
        band_base_ = image;
    }
    band_ = QRect(drag_start_, p);
    mouse_state_ = 3;
    canvas_->update();
}

void CNavBar::release(QPoint p) {
    VIEW_WINDOW& vw = g_view_window;
    if (mouse_state_ == 3) {
        lPOINT a = mapping_.to_world(drag_start_.x(), drag_start_.y());
        lPOINT b = mapping_.to_world(p.x(), p.y());
        // Sorts the corners, since a drag can run in any direction and y is flipped.
        lRECT r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        // Subtracts in double, because the difference of two int32_t coordinates can overflow.
        const double w = double(r.xmax) - r.xmin;
        const double h = double(r.ymax) - r.ymin;
        // A band without width or height would divide by zero, so it leaves the view alone.
        // Otherwise the smaller ratio wins, so that both sides fit: with g_clip_size 799 by 599,
        // sx and sy 1 and a band of 1600 by 600, the ratios are 800/1600 = 0.5 and 600/600 = 1,
        // and the zoom becomes 0.5.
        if (w > 0 && h > 0) {
            // The rectangle fills the view exactly (no margin).
            const double z = std::min((g_clip_size.w + 1) / (w * g_view_state.sx),
                                      (g_clip_size.h + 1) / (h * g_view_state.sy));
            const lPOINT mid = mid_point(lPOINT(r.xmin, r.ymin), lPOINT(r.xmax, r.ymax));
            set_view(z, mid.x, mid.y, true, true);
        }
    } else {
        // A click keeps the zoom and moves only the centre.
        const lPOINT w = mapping_.to_world(p.x(), p.y());
        set_view(vw.zoom, w.x, w.y, true, true);
    }
    // Ends the band, so the next paint draws the full picture and fits mapping_ again.
    mouse_state_ = 0;
    g_view_dirty = 1;
    if (CTarnView* view = CTarnView::current())
        view->update();
    canvas_->update();
}

// Returns true when the key was used; false lets the caller hand it to Qt. Without a view no key
// is used, not even Escape.
bool CNavBar::forward_key(int key, Qt::KeyboardModifiers modifiers) {
    CTarnView* view = CTarnView::current();
    if (!view)
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // With Ctrl, both page keys only move the focus to the view and do not run a command.
        if (ctrl)
            view->setFocus(Qt::OtherFocusReason);
        else
            view->run_command(key == Qt::Key_PageUp ? 32808 : 32809);
        return true;
    case Qt::Key_Home:
        view->run_command(32811);
        return true;
    case Qt::Key_Left:
        pan_or_step(false, 0.9, k_dir_left);
        break;
    case Qt::Key_Right:
        pan_or_step(false, 0.9, k_dir_right);
        break;
    case Qt::Key_Up:
        pan_or_step(false, 0.9, k_dir_up);
        break;
    case Qt::Key_Down:
        pan_or_step(false, 0.9, k_dir_down);
        break;
    case Qt::Key_F12:
        if (!(modifiers & Qt::ShiftModifier))
            return false;
        view->run_command(59407);
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
    // Reached by the arrow keys alone; the other keys return above.
    view->update();
    return true;
}

void CNavBar::keyPressEvent(QKeyEvent* event) {
    if (!forward_key(event->key(), event->modifiers()))
        QDockWidget::keyPressEvent(event);
}

void CNavBar::closeEvent(QCloseEvent* event) {
    // Cleared here too, because the bar can be closed without show_navigation_bar, by Escape for
    // example.
    g_nav_bar_wanted = false;
    g_saved_placement = saveGeometry();
    QDockWidget::closeEvent(event);
    // Deferred, because Escape closes the bar from inside its own key handler, which still has to
    // return through the canvas and the bar.
    deleteLater();
}

void show_navigation_bar(bool on, QMainWindow* frame, bool keep_focus) {
    g_nav_bar_wanted = on;
    if (!on) {
        // close also saves the placement and schedules the deletion.
        if (g_nav_bar)
            g_nav_bar->close();
        return;
    }
    if (!g_nav_bar) {
        auto* bar = new CNavBar(frame);
        if (frame)
            frame->addDockWidget(Qt::RightDockWidgetArea, bar);
        // Empty until a bar has been closed once; until then the bar keeps its default place in
        // the right dock area.
        if (!g_saved_placement.isEmpty())
            bar->restoreGeometry(g_saved_placement);
        bar->show();
    }
    if (!keep_focus)
        if (CTarnView* view = CTarnView::current())
            view->setFocus(Qt::OtherFocusReason);
}
