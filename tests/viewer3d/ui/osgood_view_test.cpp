// The viewer's window under the offscreen platform: the sample painted from the top and the
// bottom shows each layer's colour where that layer lies (mask on the plain board, copper on the
// rings, silkscreen on its frame only on the upper side, the backdrop through the holes and
// around the board); the tilted view paints the board's edge; the keys and the mouse turn, pan
// and zoom; a blind via is drilled from its side to the middle only; bad data is reported naming
// the file while the board shown stays.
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

#include "support/checkout_paths.h"
#include <fstream>
#include <vector>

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
    QDir().mkpath(QString(QUILLON_TEST_BINARY_DIR) + "/ui_captures");
    tilted.image.save(QString(QUILLON_TEST_BINARY_DIR) + "/ui_captures/osgood_sample_tilted.png");
    EXPECT_GT(body, 100) << "the board's edge";
    EXPECT_GT(mask, 20000);
    EXPECT_GT(backdrop, 20000);
}

// A board of 1 mm cells over 20 x 20 mm, the cells of the listed 2 x 2 mm holes left out; the
// loops are the outline and each hole (the blind ones marked as vias).
struct HOLE_CELL {
    int x, y;
    bool via;
};

LAYER_3D board_layer(const char* name, const std::vector<HOLE_CELL>& holes) {
    LAYER_3D layer;
    layer.name = name;
    auto in_hole = [&](int x, int y) {
        for (const HOLE_CELL& h : holes)
            if (x >= h.x && x < h.x + 2 && y >= h.y && y < h.y + 2)
                return true;
        return false;
    };
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (!in_hole(x, y)) {
                const double x0 = x, y0 = y, x1 = x + 1, y1 = y + 1;
                layer.triangles.push_back({{{x0, y0}, {x1, y0}, {x1, y1}}});
                layer.triangles.push_back({{{x0, y0}, {x1, y1}, {x0, y1}}});
            }
    layer.loops.push_back({{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, false});
    for (const HOLE_CELL& h : holes) {
        const double x0 = h.x, y0 = h.y, x1 = h.x + 2, y1 = h.y + 2;
        layer.loops.push_back({{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, h.via});
    }
    return layer;
}

// The upper side's blind via (a hole of BOLU framed by VB/VE, not a hole of the body) is drilled
// from the top to the board's middle: its walls and floor are drawn, the top shows no backdrop
// through it and the lower side is whole there, while a through hole shows the backdrop from
// either side.
TEST(OsgoodView, BlindViaReachesFromItsSideToTheMiddleOnly) {
    app();
    BOARD_3D board;
    board.thickness = 1.6;
    board.copper_thickness = 0.035;
    const HOLE_CELL through{3, 3, false}, blind{14, 14, true};
    board.layers.push_back(board_layer("BOL", {through}));
    board.layers.push_back(board_layer("BOLU", {through, blind}));
    // The same upper body with the hole not marked as a via: no walls or floor of its own.
    BOARD_3D plain = board;
    plain.layers[1].loops.back().via = false;
    const size_t via_faces = SCENE_3D(board).face_count() - SCENE_3D(plain).face_count();
    EXPECT_EQ(via_faces, 4u + 2u) << "four walls and a floor of two triangles";

    CAMERA_3D top, bottom;
    top.top_view();
    bottom.bottom_view();
    const PAINTED from_top(board, top), from_below(board, bottom);
    const double half = board.thickness / 2;
    EXPECT_EQ(from_top.at(4, 4, half), SEEN::backdrop) << "through hole from the top";
    EXPECT_EQ(from_below.at(4, 4, -half), SEEN::backdrop) << "through hole from below";
    EXPECT_EQ(from_top.at(15, 15, half), SEEN::body)
        << "blind via from the top: " << seen_name(from_top.at(15, 15, half));
    EXPECT_EQ(from_below.at(15, 15, -half), SEEN::body)
        << "blind via from below: " << seen_name(from_below.at(15, 15, -half));
    EXPECT_EQ(from_top.at(10, 10, half), SEEN::body);

    // The lower side's blind via mirrors it: drilled from below, the top stays whole.
    BOARD_3D lower;
    lower.thickness = 1.6;
    lower.copper_thickness = 0.035;
    lower.layers.push_back(board_layer("BOL", {}));
    lower.layers.push_back(board_layer("BOLL", {blind}));
    EXPECT_EQ(SCENE_3D(lower).face_count(),
              2 * 800u + 4u /* outline walls */ + 4u + 2u /* via */ - 8u /* hole cells */);
    const PAINTED lower_top(lower, top), lower_below(lower, bottom);
    EXPECT_EQ(lower_top.at(15, 15, half), SEEN::body);
    EXPECT_EQ(lower_below.at(15, 15, -half), SEEN::body);
    EXPECT_EQ(lower_below.at(25, 15, -half), SEEN::backdrop) << "outside the board";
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
