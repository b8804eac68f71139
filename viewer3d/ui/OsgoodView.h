#pragma once
// The viewer's drawing area: the board painted in 3-D by render_board. Mouse: the left button
// drags to turn the board, the right or middle button drags to pan, the wheel zooms about the
// pointer. Keys: T top view, B bottom view, R or Home the starting view, the arrows turn by 5
// degrees, + and - zoom. Without a board it shows a line of text instead. User-interface thread.

#include "viewer3d/BOARD_3D.h"
#include "viewer3d/SCENE_3D.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class OsgoodView : public QWidget {
    Q_OBJECT
public:
    explicit OsgoodView(QWidget* parent = nullptr);
    ~OsgoodView() override;

    // Shows the board from the starting view.
    void set_board(const BOARD_3D& board);
    // Shows no board, with the text in its place.
    void set_message(const QString& text);
    bool has_board() const { return scene_ != nullptr; }
    const SCENE_3D* scene() const { return scene_.get(); }
    CAMERA_3D& camera() { return camera_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<SCENE_3D> scene_;
    CAMERA_3D camera_;
    QString message_;
    QPoint last_;
    Qt::MouseButton dragging_ = Qt::NoButton;
};
