/*
 * Turns mouse and key input into camera changes and repaints the board through them. Whether
 * scene_ is set decides what paintEvent draws: the board, or message_ on the backdrop. The scene
 * is built once per board, so input alters only camera_ and then calls update(), which schedules a
 * repaint.
 */
#include "viewer3d/ui/OsgoodView.h"

#include "viewer3d/ui/render_board.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

OsgoodView::OsgoodView(QWidget* parent) : QWidget(parent) {
    // Lets a click or Tab give the view the keyboard, which QWidget's default policy does not.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
}

OsgoodView::~OsgoodView() = default;

void OsgoodView::set_board(const BOARD_3D& board) {
    // The new scene is complete before it replaces the old one; if building it throws, the view
    // keeps its board and camera.
    scene_ = std::make_unique<SCENE_3D>(board);
    camera_.reset();
    message_.clear();
    update();
}

void OsgoodView::set_message(const QString& text) {
    scene_.reset();
    message_ = text;
    update();
}

void OsgoodView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (scene_) {
        render_board(painter, width(), height(), *scene_, camera_);
        return;
    }
    painter.fillRect(rect(), QColor::fromRgb(k_backdrop_rgb_3d));
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
                     message_);
}

void OsgoodView::mousePressEvent(QMouseEvent* event) {
    dragging_ = event->button();
    last_ = event->position().toPoint();
}

void OsgoodView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ == Qt::NoButton)
        return;
    const QPoint p = event->position().toPoint();
    const QPoint d = p - last_;
    last_ = p;
    if (dragging_ == Qt::LeftButton) {
        // 0.4 degrees per pixel: a drag of 100 pixels turns the board by 40.
        camera_.rotate(d.x() * 0.4, d.y() * 0.4);
    } else {
        camera_.pan_x += d.x();
        camera_.pan_y += d.y();
    }
    update();
}

void OsgoodView::mouseReleaseEvent(QMouseEvent*) {
    // Releasing any button ends the drag, even while another is held.
    dragging_ = Qt::NoButton;
}

void OsgoodView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120. Finer devices send fractions: 60 gives 0.5 steps, a zoom of about
    // 1.095.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const QPointF at = event->position();
    camera_.zoom_at(std::pow(1.2, steps), at.x(), at.y(), width(), height());
    update();
}

void OsgoodView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_T:
        camera_.top_view();
        break;
    case Qt::Key_B:
        camera_.bottom_view();
        break;
    case Qt::Key_R:
    case Qt::Key_Home:
        camera_.reset();
        break;
    case Qt::Key_Left:
        camera_.rotate(-5, 0);
        break;
    case Qt::Key_Right:
        camera_.rotate(5, 0);
        break;
    case Qt::Key_Up:
        camera_.rotate(0, -5);
        break;
    case Qt::Key_Down:
        camera_.rotate(0, 5);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        camera_.zoom_at(1.25, width() / 2.0, height() / 2.0, width(), height());
        break;
    case Qt::Key_Minus:
        camera_.zoom_at(0.8, width() / 2.0, height() / 2.0, width(), height());
        break;
    default:
        // Unhandled keys go to the base class, so a parent may still use them.
        QWidget::keyPressEvent(event);
        return;
    }
    update();
}
