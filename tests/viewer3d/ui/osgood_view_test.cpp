// The viewer's window under the offscreen platform: the sample painted from the top and the
// bottom shows each layer's colour where that layer lies (mask on the plain board, copper on the
// rings, silkscreen on its frame only on the upper side, the backdrop through the holes and
// around the board); the tilted view paints the board's edge; the keys and the mouse turn, pan
// and zoom; bad data is reported naming the file while the board shown stays.
#include "viewer3d/board_3d_reader.h"
#include "viewer3d/sample_board.h"
#include "viewer3d/ui/OsgoodView.h"
#include "viewer3d/ui/OsgoodWindow.h"
#include "viewer3d/ui/render_board.h"

#include "support/foundation_test_folder.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <fstream>

namespace {

void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void app() {
    static int argc = 1;
    static char name[] = "test_viewer3d";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

enum class SEEN { backdrop, mask, copper, silk, body, other };

const char* seen_name(SEEN s) {
    static const char* names[] = {"backdrop", "mask", "copper", "silk", "body", "other"};
    return names[int(s)];
}

// The colour class of a pixel, by hue and brightness (shading changes the level, not the kind).
SEEN classify(QRgb c) {
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (c == (k_backdrop_rgb_3d | 0xff000000u))
        return SEEN::backdrop;
    if (r > 200 && g > 200 && b > 190)
        return SEEN::silk;
    if (g > r + 30 && g > b + 20)
        return SEEN::mask;
    if (r > 150 && g > 110 && b < 90 && r > b + 80)
        return SEEN::copper;
    if (r > 120 && g > 100 && b < 110)
        return SEEN::body;
    return SEEN::other;
}

struct PAINTED {
    QImage image;
    SCENE_3D scene;
    CAMERA_3D camera;

    PAINTED(const BOARD_3D& board, const CAMERA_3D& cam, int w = 600, int h = 400)
        : image(w, h, QImage::Format_ARGB32), scene(board), camera(cam) {
        QPainter p(&image);
        render_board(p, w, h, scene, camera);
    }
    SEEN at(double x, double y, double z) const {
        double wx = 0, wy = 0;
        scene.to_window(camera, image.width(), image.height(), x, y, z, wx, wy);
        return classify(image.pixel(int(wx), int(wy)));
    }
};

struct SPOT {
    const char* what;
    double x, y;
    SEEN top, bottom;
};

TEST(OsgoodView, SamplePaintsEachLayerWhereItLies) {
    app();
    const BOARD_3D board = sample_board();
    CAMERA_3D top, bottom;
    top.top_view();
    bottom.bottom_view();
    const PAINTED from_top(board, top), from_below(board, bottom);
    const double half = board.thickness / 2;
    const SPOT spots[] = {
        {"plain board", 25, 2, SEEN::mask, SEEN::mask},
        {"mounting hole", 4, 4, SEEN::backdrop, SEEN::backdrop},
        {"mounting ring", 6.1, 4, SEEN::copper, SEEN::copper},
        {"silkscreen frame", 12.1, 15, SEEN::silk, SEEN::mask},
        {"upper trace", 14.11, 22, SEEN::mask, SEEN::mask},
        {"outside", 52, 15, SEEN::backdrop, SEEN::backdrop},
    };
    for (const SPOT& s : spots) {
        EXPECT_EQ(from_top.at(s.x, s.y, half), s.top)
            << s.what << " from the top: " << seen_name(from_top.at(s.x, s.y, half));
        EXPECT_EQ(from_below.at(s.x, s.y, -half), s.bottom)
            << s.what << " from below: " << seen_name(from_below.at(s.x, s.y, -half));
    }
    // The traces show a little through the translucent mask: not the plain mask's colour.
    double wx, wy, px, py;
    from_top.scene.to_window(top, 600, 400, 14.11, 22, half, wx, wy);
    from_top.scene.to_window(top, 600, 400, 20, 2, half, px, py);
    EXPECT_NE(from_top.image.pixel(int(wx), int(wy)), from_top.image.pixel(int(px), int(py)));
}

TEST(OsgoodView, TiltedViewShowsTheBoardsEdge) {
    app();
    const BOARD_3D board = sample_board();
    const PAINTED tilted(board, CAMERA_3D());
    int body = 0, mask = 0, backdrop = 0;
    for (int y = 0; y < tilted.image.height(); ++y)
        for (int x = 0; x < tilted.image.width(); ++x)
            switch (classify(tilted.image.pixel(x, y))) {
            case SEEN::body:
                ++body;
                break;
            case SEEN::mask:
                ++mask;
                break;
            case SEEN::backdrop:
                ++backdrop;
                break;
            default:
                break;
            }
    // Kept for review beside the other captures of the test run.
    QDir().mkpath(QUILLON_TEST_BINARY_DIR "/ui_captures");
    tilted.image.save(QUILLON_TEST_BINARY_DIR "/ui_captures/osgood_sample_tilted.png");
    EXPECT_GT(body, 100) << "the board's edge";
    EXPECT_GT(mask, 20000);
    EXPECT_GT(backdrop, 20000);
}

TEST(OsgoodView, KeysAndMouseTurnPanAndZoom) {
    app();
    OsgoodWindow window;
    window.set_error_boxes(false);
    window.show_sample();
    window.show();
    OsgoodView* view = window.view();
    ASSERT_TRUE(view->has_board());
    const CAMERA_3D start = view->camera();
    key(view, Qt::Key_T);
    EXPECT_EQ(view->camera().pitch, 0);
    EXPECT_EQ(view->camera().yaw, 0);
    key(view, Qt::Key_B);
    EXPECT_EQ(view->camera().pitch, 180);
    key(view, Qt::Key_R);
    EXPECT_EQ(view->camera().pitch, start.pitch);
    EXPECT_EQ(view->camera().yaw, start.yaw);

    const QPoint from(100, 100), to(150, 120);
    mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, from);
    mouse(view, QEvent::MouseMove, Qt::LeftButton, to);
    mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, to);
    EXPECT_NEAR(view->camera().yaw, start.yaw + 20, 1e-9);
    EXPECT_NEAR(view->camera().pitch, start.pitch + 8, 1e-9);

    mouse(view, QEvent::MouseButtonPress, Qt::RightButton, from);
    mouse(view, QEvent::MouseMove, Qt::RightButton, to);
    mouse(view, QEvent::MouseButtonRelease, Qt::RightButton, to);
    EXPECT_EQ(view->camera().pan_x, 50);
    EXPECT_EQ(view->camera().pan_y, 20);

    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(centre, view->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_NEAR(view->camera().zoom, 1.2, 1e-9);
    key(view, Qt::Key_Minus);
    EXPECT_NEAR(view->camera().zoom, 0.96, 1e-9);

    // What the window paints is the board, not the empty backdrop.
    const QImage shot = view->grab().toImage();
    int painted = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            painted += classify(shot.pixel(x, y)) != SEEN::backdrop;
    EXPECT_GT(painted, 100);
}

TEST(OsgoodView, BadDataIsNamedAndTheBoardShownStays) {
    app();
    TestFolder folder;
    std::ofstream(folder.file("Parameters.txt")) << "V2\nmm\n1.6\n0.035\nt\n1 X 1 mm\n";
    std::ofstream(folder.file("BOL.txt")) << "0 0, 1 0, 1\n";
    OsgoodWindow window;
    window.set_error_boxes(false);
    EXPECT_FALSE(window.open_data(QString::fromStdString(folder.path().string())));
    EXPECT_TRUE(window.last_error().contains(QString::fromStdString(folder.file("BOL.txt"))))
        << window.last_error().toStdString();
    EXPECT_TRUE(window.last_error().contains("line 1")) << window.last_error().toStdString();
    EXPECT_FALSE(window.view()->has_board());
    window.show_sample();
    EXPECT_TRUE(window.last_error().isEmpty());
    EXPECT_FALSE(window.open_data(QString::fromStdString(folder.file("none.3D.zip"))));
    EXPECT_TRUE(window.view()->has_board()) << "the sample stays";
}

} // namespace
