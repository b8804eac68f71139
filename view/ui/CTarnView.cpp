#include "view/ui/CTarnView.h"
#include "view/ui/first_picture_memory.h"
#include "view/ui/tracker_paths.h"

#include "app/CTarnDoc.h"
#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "app/frame_requests.h"
#include "app/main_menu.h"
#include "app/mouse_tool_rows.h"
#include "app/stencil_pair_commands.h"
#include "app/view_context_menu.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_operations.h"
#include "database/layer_palette.h"
#include "database/layer_sets.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/edit_tracker_tools.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/arrows.h"
#include "platform/MessageSink.h"
#include "view/EDIT_TRACKER.h"
#include "view/LayerPipeline.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/blankout_areas.h"
#include "view/coordinate_display.h"
#include "view/distance_label.h"
#include "view/layer_stepping.h"
#include "view/markers.h"
#include "view/point_navigator.h"
#include "view/recent_commands.h"
#include "view/rout_precedence_display.h"
#include "view/screen_calibration.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/ui/CDlgAutoSnap.h"
#include "view/ui/CNavBar.h"
#include "view/ui/CSelectDialog.h"
#include "view/ui/CVisibilityDlg.h"
#include "view/ui/grid_units_dialog.h"
#include "view/ui/view_cursors.h"
#include "view/view_keys.h"
#include "view/view_rendering.h"
#include "view/view_scroll.h"
#include "view/view_window_ops.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>

#include "platform/ui/window_placement.h"
#include "view/screen_paging.h"
#include "view/view_window_seam.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

std::function<void(QImage& image)> g_view_overlay_painter;
std::function<void()> g_view_frame_drawn;

namespace {

CTarnView* g_current_view = nullptr;
// A layer drawing is running (the view's input waits; a nested paint shows the last picture).
bool g_view_rendering = false;
// A paint event is running: nothing may process events (a nested paint would break it).
bool g_view_painting = false;
// A repaint was asked for while the view was drawing: the end of the paint asks again.
bool g_repaint_after_drawing = false;
// The wheel turned during a drawing: the drawing is abandoned.
bool g_wheel_abort = false;
// The last drawing was abandoned by a key or the wheel.
bool g_drawing_abandoned = false;

struct FLAG_SCOPE {
    bool& flag;
    bool was;
    explicit FLAG_SCOPE(bool& f) : flag(f), was(f) { flag = true; }
    ~FLAG_SCOPE() { flag = was; }
};
// The element store's entry for pending elements as it was before the view came.
void (*g_draw_pending_without_view)(bool) = nullptr;

uint32_t to_qrgb(uint32_t colour_word) {
    return 0xFF000000u | ((colour_word & 0xFF) << 16) | (colour_word & 0xFF00) |
           ((colour_word >> 16) & 0xFF);
}

void xor_pixel(QImage& image, int x, int y, uint32_t colour_word) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    line[x] ^= to_qrgb(colour_word) & 0x00FFFFFFu;
}

// A line of single pixels from a to b, each pixel once.
void xor_line(QImage& image, lPOINT a, lPOINT b, uint32_t colour) {
    const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i <= n; ++i)
        xor_pixel(image, a.x + int(std::lround(double(b.x - a.x) * i / std::max(n, 1))),
                  a.y + int(std::lround(double(b.y - a.y) * i / std::max(n, 1))), colour);
}

// The edit tracker's overlay (frame, distance lines, rubber bands, carried outlines): each shape
// stroked once, exclusive-or onto the picture, so it stays visible on any layer colour.
void paint_tracker_overlays(QImage& image) {
    if (!g_edit_tracker.active() && !g_edit_tracker.rubber.shown)
        return;
    const std::vector<TRACKER_SHAPE> shapes = tracker_overlays(view_cursor());
    if (shapes.empty())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(QColor(255, 255, 255), 0));
    painter.setBrush(Qt::NoBrush);
    for (const TRACKER_SHAPE& shape : shapes)
        painter.drawPath(tracker_shape_path(shape));
}

// Marks of the markers, pixels: a point mark is a square of this size with its diagonals.
constexpr int k_marker_size = 9;

void xor_point_mark(QImage& image, lPOINT p, uint32_t colour) {
    const int h = k_marker_size / 2;
    const lPOINT c[4] = {
        {p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}};
    // Each pixel once: the square's sides without their last pixel, then the diagonals
    // without the corners and the centre counted twice.
    for (int k = 0; k < 4; ++k) {
        const lPOINT a = c[k], b = c[(k + 1) % 4];
        const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int i = 0; i < n; ++i)
            xor_pixel(image, a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n, colour);
    }
    for (int i = 1; i < 2 * h; ++i) {
        xor_pixel(image, p.x - h + i, p.y - h + i, colour);
        if (i != h)
            xor_pixel(image, p.x + h - i, p.y - h + i, colour);
    }
}

// A label: white text on black, XOR-ed, in DejaVu Sans, its lower-left corner beside (x, y).
void xor_label(QImage& image, const QString& text, lPOINT at) {
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QRect box = metrics.boundingRect(text).adjusted(-1, -1, 1, 1);
    QImage label(box.size(), QImage::Format_RGB32);
    label.fill(Qt::black);
    {
        QPainter painter(&label);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(-box.left(), -box.top(), text);
    }
    const int x0 = at.x + 2, y0 = at.y - box.height() - 2;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            xor_pixel(image, x0 + x, y0 + y, qRed(label.pixel(x, y)) * 0x010101u);
}

struct TEXT_LABEL {
    QString text;
    lPOINT at; // screen point; the label stands beside it
};

// Each label XOR-ed into the picture beside its point (xor_label).
void draw_text_labels(QImage& image, const std::vector<TEXT_LABEL>& labels) {
    for (const TEXT_LABEL& label : labels)
        xor_label(image, label.text, label.at);
}

// The picture the view is composing while it draws the markers (GX_MARKER::draw_outlines draws
// into it through g_view_window_seam.draw_group_chain); null otherwise.
QImage* g_marker_canvas = nullptr;

// A group chain on a layer, XOR-ed in the layer's colour: mode 3 filled, 2 as its outline only.
// XOR shows the shape over copper and background alike, so both polarities take the layer's
// colour: a paint correction (what inserting it adds) shows filled, a scratch one (what it takes
// away) as its outline, and the user sees what the correction would do before inserting it.
void draw_marker_group_chain(const lPOLYGROUP_CHAIN& chain, int layer, int mode, int polarity) {
    (void)polarity;
    if (!g_marker_canvas)
        return;
    const uint32_t rgb = layer_color(layer); // 0x00BBGGRR
    const QColor colour(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
    QPainter painter(g_marker_canvas);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QPainterPath path = group_chain_path(chain, lPOINT(0, 0));
    if (mode == 3) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    } else {
        painter.setPen(QPen(colour, 0));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(path);
}

// The markers of the marker list on visible layers: their correction outlines, point marks,
// measured pairs as dimension lines with arrowheads and their value as a label, first-point
// pairs as plain lines.
void xor_markers(QImage& image) {
    constexpr uint32_t grey = 0xC0C0C0u;
    g_marker_canvas = &image;
    struct CANVAS_END {
        ~CANVAS_END() { g_marker_canvas = nullptr; }
    } canvas_end;
    for (const GX_MARKER& m : g_marker_list.markers) {
        if (m.layer < 1 || m.layer > 255 || !LAYER_DESCRIPTORS[m.layer].is_visible())
            continue;
        // An inserted correction is part of the layer and is not drawn again.
        if (m.correctable())
            m.draw_outlines();
        const lRECT b = m.int_box();
        const lPOINT p = db_to_screen(b.xmin, b.ymin), q = db_to_screen(b.xmax, b.ymax);
        if (b.xmin == b.xmax && b.ymin == b.ymax) {
            const lPOINT at = m.location();
            xor_point_mark(image, db_to_screen(at.x, at.y), grey);
        } else if (m.kind == 2) {
            xor_line(image, p, q, grey);
            for (const END_PTS& end : {END_PTS(p, q), END_PTS(q, p)}) {
                const ARROW_BARBS barbs(end, k_marker_size / 2);
                xor_line(image, barbs.barb1.p1, barbs.barb1.p2, grey);
                xor_line(image, barbs.barb2.p1, barbs.barb2.p2, grey);
            }
            xor_label(image, QString::fromUtf8(marker_value_text(m).GetString()),
                      lPOINT((p.x + q.x) / 2, (p.y + q.y) / 2));
        } else if (m.kind == 3 && p != q) {
            xor_line(image, p, q, grey);
        }
    }
}

// The blankout areas: their union outlined and hatched with a diagonal cross every 8 pixels,
// every pixel XOR-ed once however many areas cover it.
void xor_blankouts(QImage& image) {
    const int w = image.width(), h = image.height();
    std::vector<QRect> boxes;
    for (const LIMITS& a : g_limits.frames()) {
        const lPOINT p = db_to_screen(a.x1, a.y2), q = db_to_screen(a.x2, a.y1);
        const QRect r = QRect(QPoint(p.x, p.y), QPoint(q.x, q.y)).normalized();
        if (r.intersects(QRect(-1, -1, w + 2, h + 2)))
            boxes.push_back(r.intersected(QRect(-1, -1, w + 2, h + 2)));
    }
    if (boxes.empty())
        return;
    const auto covered = [&](int x, int y) {
        for (const QRect& r : boxes)
            if (r.contains(x, y))
                return true;
        return false;
    };
    QRect span;
    for (const QRect& r : boxes)
        span = span.united(r);
    span = span.intersected(QRect(0, 0, w, h));
    for (int y = span.top(); y <= span.bottom(); ++y)
        for (int x = span.left(); x <= span.right(); ++x) {
            if (!covered(x, y))
                continue;
            const bool edge = !covered(x - 1, y) || !covered(x + 1, y) || !covered(x, y - 1) ||
                              !covered(x, y + 1);
            if (edge || (x + y) % 8 == 0 || (x - y) % 8 == 0)
                xor_pixel(image, x, y, 0xFFFFFFu);
        }
}

// The mark: an ellipse outline of half the crosshair arms.
void xor_ellipse(QImage& image, lPOINT c, int a, int b, uint32_t colour) {
    if (a <= 0 || b <= 0)
        return;
    const int steps = std::max(16, 4 * (a + b));
    QPoint last(INT32_MIN, INT32_MIN);
    std::vector<QPoint> seen;
    for (int i = 0; i < steps; ++i) {
        const double t = 2 * M_PI * i / steps;
        const QPoint p(c.x + int(std::lround(a * std::cos(t))),
                       c.y + int(std::lround(b * std::sin(t))));
        if (p == last || std::find(seen.begin(), seen.end(), p) != seen.end())
            continue;
        seen.push_back(p);
        last = p;
        xor_pixel(image, p.x(), p.y(), colour);
    }
}

} // namespace

CTarnView::CTarnView(CommandRouter* router, QWidget* parent) : QWidget(parent), router_(router) {
    g_current_view = this;
    // Whatever marks the view dirty asks for its repaint; the view's own drawing does not.
    g_view_dirty_repaint = [] {
        // A hidden view drops the request; its showing asks again.
        if (!g_current_view || !g_current_view->isVisible())
            return false;
        // A change while the view draws (a resize handled inside a long drawing, say) is asked
        // for again once that drawing is done.
        if (g_view_painting || g_view_rendering) {
            g_repaint_after_drawing = true;
            return false;
        }
        g_current_view->update();
        return true;
    };
    // The crosshair and the edit tracker's rubber bands are painted over the picture.
    g_view_window_seam.repaint_overlays = [] {
        if (g_current_view)
            g_current_view->update();
    };
    setObjectName("viewArea");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(16, 16);
    setAcceptDrops(true);

    // Calibrate from the screen the view opens on, then size the scale to it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi_x = screen ? screen->physicalDotsPerInchX() : 96.0;
    const double dpi_y = screen ? screen->physicalDotsPerInchY() : 96.0;
    const int height = screen ? screen->geometry().height() : 1080;
    load_stored_calibration();
    g_view_calibration.init(dpi_x > 0 ? dpi_x : 96.0, dpi_y > 0 ? dpi_y : 96.0, height,
                            g_stored_pixels_per_mm_x, g_stored_pixels_per_mm_y);
    load_screen_grid_settings();
    recalc_scale();
    scaled_units_per_mm_ = db_units_per_mm();

    FoundationHooks& fh = foundation_hooks();
    fh.view_exists = [] { return g_current_view != nullptr; };
    fh.view_has_focus = [] { return g_current_view && g_current_view->hasFocus(); };
    // The end of a long operation: the crosshair's pen tells again whether the view has the
    // keyboard focus (red while it has not), whatever focus changes came while it ran.
    fh.set_view_focus_frame = [](bool without_focus) {
        if (g_current_view)
            g_current_view->set_crosshair_pen(without_focus ? 1 : 0);
    };
    fh.redraw_view = [] {
        if (g_view_dirty && g_current_view)
            g_current_view->update();
    };
    g_draw_pending_without_view = g_db_services.draw_pending_elements;
    g_db_services.draw_pending_elements = [](bool select) {
        if (g_current_view)
            g_current_view->draw_pending_elements(select);
        else
            g_view_dirty = 1;
    };
    g_view_window_seam.draw_group_chain = draw_marker_group_chain;
    ShellHooks& sh = shell_hooks();
    sh.invalidate_view_window = [] {
        g_view_dirty = 1;
        if (g_current_view)
            g_current_view->update();
    };
    sh.view_request = [](int kind, long argument) {
        if (!g_current_view)
            return false;
        if (is_drawing())
            return false;
        if (kind == 9)
            g_current_view->set_crosshair_pen(argument ? 1 : 0);
        else if (kind == k_request_show_scroll_bars)
            g_current_view->show_scroll_bars(argument != 0);
        else if (kind == k_request_scroll_view)
            g_current_view->apply_scroll(int(argument));
        return true;
    };
    install_tool_hooks();
    wheel_scrolls_ = QApplication::wheelScrollLines() != 0;
    for (int bar = 0; bar < 2; ++bar) {
        auto* sb = new QScrollBar(bar == 0 ? Qt::Horizontal : Qt::Vertical, this);
        sb->setObjectName(bar == 0 ? "viewHorizontalBar" : "viewVerticalBar");
        sb->hide();
        connect(sb, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
            // The slider's actions in the order of QAbstractSlider::SliderAction (from 1).
            static constexpr int codes[] = {
                k_scroll_line_down, k_scroll_line_up, k_scroll_page_down,  k_scroll_page_up,
                k_scroll_top,       k_scroll_bottom,  k_scroll_thumb_track};
            if (action >= QAbstractSlider::SliderSingleStepAdd &&
                action <= QAbstractSlider::SliderMove)
                scroll_action(bar, codes[action - QAbstractSlider::SliderSingleStepAdd]);
        });
        connect(sb, &QAbstractSlider::sliderReleased, this,
                [this, bar] { scroll_action(bar, k_scroll_thumb_position); });
        (bar == 0 ? hbar_ : vbar_) = sb;
    }
    if (router_) {
        register_commands();
        register_tool_commands();
    }
}

CTarnView::~CTarnView() {
    g_view_dirty_repaint = nullptr;
    if (router_)
        router_->clear(CommandRouter::View);
    // The view's entries of the window seam go with it (the navigation bar keeps its own).
    VIEW_WINDOW_SEAM& seam = g_view_window_seam;
    seam.view_exists = nullptr;
    seam.view_dragging = nullptr;
    seam.repaint_overlays = nullptr;
    seam.set_view_cursor = nullptr;
    seam.set_idle_prompt = nullptr;
    seam.post_command = nullptr;
    seam.send_command = nullptr;
    seam.context_menu = nullptr;
    seam.insert_menu = nullptr;
    seam.focus_control = nullptr;
    seam.draw_group_chain = nullptr;
    // The bars belong to this view: the next view starts without them.
    g_scroll_bars_shown = false;
    g_drawing_abort_check = nullptr;
    FoundationHooks& fh = foundation_hooks();
    fh.view_exists = nullptr;
    fh.view_has_focus = nullptr;
    fh.set_view_focus_frame = nullptr;
    fh.redraw_view = nullptr;
    shell_hooks().invalidate_view_window = nullptr;
    shell_hooks().view_request = nullptr;
    if (g_draw_pending_without_view)
        g_db_services.draw_pending_elements = g_draw_pending_without_view;
    g_draw_pending_without_view = nullptr;
    cancel_pending_data_fit();
    if (g_current_view == this)
        g_current_view = nullptr;
}

CTarnView* CTarnView::current() {
    return g_current_view;
}

QImage CTarnView::to_image(const RgbFrame& frame) {
    QImage image(frame.width(), frame.height(), QImage::Format_RGB32);
    convert_frame(frame, image);
    return image;
}

void CTarnView::convert_frame(const RgbFrame& frame, QImage& image) {
    for (int32_t y = 0; y < frame.height(); ++y) {
        const uint32_t* src = frame.row(y);
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < frame.width(); ++x)
            dst[x] = to_qrgb(src[x]);
    }
}

void CTarnView::prepare_first_picture() {
    if (first_memory_ || frame_.width() > 0 || !layer_image_.isNull() || !isVisible())
        return;
    first_memory_ = std::make_unique<FIRST_PICTURE_MEMORY>(g_clip_size.w + 1, g_clip_size.h + 1);
}

void CTarnView::take_layer_image() {
    if (first_memory_) {
        QImage image = first_memory_->take_image();
        first_memory_.reset();
        if (layer_image_.isNull() && image.size() == QSize(frame_.width(), frame_.height()))
            layer_image_ = std::move(image);
    }
    // The picture of the last drawing is written over in place when nothing else holds it: a
    // new picture of the window's size would touch every page of fresh memory first.
    if (layer_image_.width() == frame_.width() && layer_image_.height() == frame_.height() &&
        layer_image_.format() == QImage::Format_RGB32 && layer_image_.isDetached())
        convert_frame(frame_, layer_image_);
    else
        layer_image_ = to_image(frame_);
}

void CTarnView::keep_window_off(QWidget* window, lPOINT at) {
    CTarnView* view = g_current_view;
    if (!window || !view || !view->isVisible() || !window->isWindow())
        return;
    if (!window->isVisible()) {
        // Not shown yet: its place on the screen is known once it shows.
        struct OnShow : QObject {
            lPOINT at;
            explicit OnShow(QObject* parent, lPOINT p) : QObject(parent), at(p) {}
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show) {
                    // A dialog takes its place over its parent in its own show handling, after
                    // this filter: the move comes right after that.
                    watched->removeEventFilter(this);
                    QPointer<QWidget> window = static_cast<QWidget*>(watched);
                    const lPOINT place = at;
                    QTimer::singleShot(0, window, [window, place] {
                        if (window)
                            CTarnView::keep_window_off(window, place);
                    });
                    deleteLater();
                }
                return false;
            }
        };
        window->installEventFilter(new OnShow(window, at));
        return;
    }
    const lPOINT pixel = db_to_screen(at.x, at.y);
    const QPoint place = view->mapToGlobal(QPoint(pixel.x, pixel.y));
    const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QPoint to = position_off_place(window->frameGeometry(), place, area, 24);
    if (to != window->frameGeometry().topLeft())
        window->move(to);
}

bool CTarnView::refresh_layer_image() {
    // A loaded job or a units change may bring other database units: the base scale follows.
    if (db_units_per_mm() != scaled_units_per_mm_) {
        scaled_units_per_mm_ = db_units_per_mm();
        recalc_scale();
        g_view_dirty.set_quietly(1);
    }
    // An import that ended before the window had its final size fits the data now.
    apply_pending_data_fit();
    const bool size_changed =
        layer_image_.width() != g_clip_size.w + 1 || layer_image_.height() != g_clip_size.h + 1;
    if (!g_view_dirty && !size_changed && !layer_image_.isNull())
        return true;
    if (g_view_rendering)
        return false;
    const FLAG_SCOPE rendering(g_view_rendering);
    g_wheel_abort = false;
    g_drawing_abandoned = false;
    painted_during_drawing_ = false;
    if (first_memory_ && frame_.width() == 0) {
        RgbFrame made = first_memory_->take_frame();
        if (made.width() == g_clip_size.w + 1 && made.height() == g_clip_size.h + 1)
            frame_ = std::move(made);
        // The drawing asks the window system nothing: the store is made now.
        first_memory_->give_store(window());
    }
    const bool ok = render_view(frame_);
    // An abandoned picture is incomplete: the next paint draws it all again.
    if (g_drawing_abandoned)
        g_view_dirty.set_quietly(1);
    if (frame_.width() > 0)
        take_layer_image();
    // A paint during the drawing showed the last picture and left nothing for the window to
    // paint afterwards: the new picture goes to the screen now, not at the next mouse move.
    if (painted_during_drawing_ && !g_drawing_abandoned)
        update();
    return ok;
}

void CTarnView::draw_pending_elements(bool select) {
    const bool size_changed =
        layer_image_.width() != g_clip_size.w + 1 || layer_image_.height() != g_clip_size.h + 1;
    if (g_view_dirty || layer_image_.isNull() || size_changed || g_ui_lock != 0) {
        // The next paint draws everything, the pending elements in their new tables included.
        g_view_dirty = 1;
        return;
    }
    draw_pending_onto(frame_, select);
    if (!g_view_dirty) {
        take_layer_image();
        update();
    }
}

QImage CTarnView::composed_image() const {
    // The picture shared, not copied: the first overlay pixel written makes the copy (every
    // overlay below writes through the image's own writing calls), and a view without overlays
    // paints the layers' picture itself.
    QImage image = layer_image_;
    if (image.isNull())
        return image;
    // Overlays in their drawing order: grid, mark, crosshair. Every overlay pixel is XOR-ed, as
    // the crosshair of the platform's pen would be, so it stays visible on any layer colour.
    // The overlays before the last painter all XOR their pixels, so their order among
    // themselves does not change the picture.
    xor_lower_overlays(image);
    paint_tracker_overlays(image);
    if (g_blankouts_shown)
        xor_blankouts(image);
    if (g_markers_shown)
        xor_markers(image);
    // The routing paths' cutting order: each precedence number beside its plunge point.
    std::vector<TEXT_LABEL> labels;
    if (precedence_shown())
        for (const PRECEDENCE_LABEL& label : precedence_labels(g_view_box))
            labels.push_back(
                {QString::number(label.precedence), db_to_screen(label.at.x, label.at.y)});
    if (g_distance_label.shown)
        labels.push_back({QString::fromUtf8(g_distance_label.text.GetString()),
                          db_to_screen(g_distance_label.to.x, g_distance_label.to.y)});
    draw_text_labels(image, labels);
    if (g_view_overlay_painter)
        g_view_overlay_painter(image);
    xor_upper_overlays(image);
    return image;
}

bool CTarnView::only_pixel_overlays() const {
    return !g_edit_tracker.active() && !g_edit_tracker.rubber.shown && !g_blankouts_shown &&
           !g_markers_shown && !precedence_shown() && !g_distance_label.shown &&
           !g_view_overlay_painter;
}

void CTarnView::xor_lower_overlays(QImage& image) const {
    for (const lPOINT& p : g_screen_grid.visible_points(g_screen_grid.follows_crosshair)) {
        static constexpr int dx[5] = {0, -1, 1, 0, 0};
        static constexpr int dy[5] = {0, 0, 0, -1, 1};
        for (int i = 0; i < 5; ++i)
            xor_pixel(image, p.x + dx[i], p.y + dy[i], 0xC0C0C0u);
    }
    if (g_view_overlays.frame_shown) {
        const lRECT f = job_frame();
        const lPOINT a = db_to_screen(f.xmin, f.ymax);
        const lPOINT b = db_to_screen(f.xmax, f.ymin);
        for (int x = a.x; x <= b.x; ++x) {
            xor_pixel(image, x, a.y, 0xFFFFFFu);
            if (b.y != a.y)
                xor_pixel(image, x, b.y, 0xFFFFFFu);
        }
        for (int y = a.y + 1; y < b.y; ++y) {
            xor_pixel(image, a.x, y, 0xFFFFFFu);
            if (b.x != a.x)
                xor_pixel(image, b.x, y, 0xFFFFFFu);
        }
    }
    for (const END_PTS& line : g_view_overlays.xor_lines)
        xor_line(image, db_to_screen(line.p1.x, line.p1.y), db_to_screen(line.p2.x, line.p2.y),
                 0xFFFFFFu);
    // The points of the Navigate window.
    if (g_point_list.shown)
        for (const lPOINT& p : g_point_list.points)
            xor_point_mark(image, db_to_screen(p.x, p.y), 0xC0C0C0u);
}

void CTarnView::xor_upper_overlays(QImage& image) const {
    if (g_view_overlays.mark_shown) {
        const lPOINT m = db_to_screen(g_view_overlays.mark.x, g_view_overlays.mark.y);
        xor_ellipse(image, m, g_crosshair_arm.x / 2, g_crosshair_arm.y / 2, 0xFFFFFFu);
    }
    if (g_view_overlays.crosshair_shown) {
        const lRECT box = g_view_overlays.crosshair_box();
        const uint32_t colour = g_view_overlays.crosshair_colour();
        const lPOINT p = g_last_pixel;
        if (!box.is_inverted()) {
            if (p.y >= box.ymin && p.y <= box.ymax)
                for (int x = box.xmin; x <= box.xmax; ++x)
                    xor_pixel(image, x, p.y, colour);
            if (p.x >= box.xmin && p.x <= box.xmax)
                for (int y = box.ymin; y <= box.ymax; ++y)
                    if (y != p.y)
                        xor_pixel(image, p.x, y, colour);
        }
    }
}

void CTarnView::paintEvent(QPaintEvent*) {
    const FLAG_SCOPE painting(g_view_painting);
    // This paint answers the repaint request: a change from now on asks for the next one.
    g_view_dirty.set_quietly(g_view_dirty);
    QPainter painter(this);
    if (g_ui_lock != 0 && layer_image_.isNull()) {
        g_view_dirty.set_quietly(1);
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // A paint under a locked interface shows the last picture and leaves the view dirty (the
    // unlock asks again); a paint inside the view's own drawing shows the last picture too, and
    // the drawing under way brings the new one.
    bool whole = false;
    if (g_ui_lock == 0 && !g_view_rendering)
        whole = refresh_layer_image() && !g_view_dirty;
    else if (g_view_rendering)
        painted_during_drawing_ = true; // the drawing in progress brings the new picture
    else
        g_view_dirty.set_quietly(1);
    g_last_pixel = db_to_screen(view_cursor().x, view_cursor().y);
    if (only_pixel_overlays() && !layer_image_.isNull() && layer_image_.isDetached()) {
        // Only pixels XOR-ed over the picture: written into it for this paint and taken off
        // again (the same pixels XOR-ed twice), instead of a copy of the whole picture.
        xor_lower_overlays(layer_image_);
        xor_upper_overlays(layer_image_);
        painter.drawImage(0, 0, layer_image_);
        xor_upper_overlays(layer_image_);
        xor_lower_overlays(layer_image_);
    } else {
        painter.drawImage(0, 0, composed_image());
    }
    if (hasFocus())
        paint_focus_frame(painter);
    navigation_view_moved();
    if (g_scroll_bars_shown)
        update_scroll_bars();
    if (whole && g_view_frame_drawn)
        g_view_frame_drawn();
    if (!g_view_rendering)
        repaint_if_asked_while_drawing();
}

void CTarnView::repaint_if_asked_while_drawing() {
    if (!g_repaint_after_drawing)
        return;
    g_repaint_after_drawing = false;
    if (g_view_dirty)
        update();
}

void CTarnView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout_scroll_bars();
    // The zoom floor depends on the client size.
    apply_zoom(g_view_window.zoom, false);
}

bool CTarnView::eventFilter(QObject* watched, QEvent* event) {
    // The layers are drawn before the window paints, where a drawing may look at the keys and
    // the wheel (Esc abandons it) without a paint in progress.
    if (watched == window() && event->type() == QEvent::UpdateRequest && g_ui_lock == 0 &&
        !g_view_rendering && !g_view_painting && isVisible()) {
        refresh_layer_image();
        repaint_if_asked_while_drawing();
    }
    return QWidget::eventFilter(watched, event);
}

void CTarnView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window() && window() != this)
        window()->installEventFilter(this);
    if (!initial_update_done_) {
        initial_update_done_ = true;
        // The interface stays locked until the view exists.
        g_ui_lock = 0;
        g_view_dirty = 1;
    }
}

namespace {

// The one local file a drag carries (paths up to 3000 characters), or an empty text.
QString single_dropped_file(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    return path.toUtf8().size() <= 3000 ? path : QString();
}

} // namespace

void CTarnView::dragEnterEvent(QDragEnterEvent* event) {
    if (single_dropped_file(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void CTarnView::dragMoveEvent(QDragMoveEvent* event) {
    if (single_dropped_file(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void CTarnView::dropEvent(QDropEvent* event) {
    const QString path = single_dropped_file(event->mimeData());
    if (path.isEmpty() || !g_current_doc) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    g_current_doc->OnOpenDocument(path.toUtf8().constData());
}

namespace {

// Selected items of the active layers, counted up to two: a step-and-repeat or text block counts
// as one item. What a single one is.
void count_selected_items(VIEW_MENU_SITUATION& s) {
    const ELEMENT_TABLE& table = element_table(1);
    for (int l = 1; l <= std::min(table.highest_layer, 255) && s.selected_items < 2; ++l) {
        if (!LAYER_DESCRIPTORS[l].is_visible())
            continue;
        for (SUBLAYER* sub = table.layers[l].head; sub && s.selected_items < 2; sub = sub->next)
            for (REGION* r = sub->first; r && s.selected_items < 2; r = r->next) {
                if (!r->is_leaf()) {
                    s.single_is_step_repeat = r->kind == KIND_SR;
                    s.single_is_text_block = r->kind == KIND_TEXT;
                    ++s.selected_items;
                    continue;
                }
                for (ITEM_LINK* i = r->first_item(); i && s.selected_items < 2; i = i->next) {
                    s.single_is_step_repeat = s.single_is_text_block = false;
                    ++s.selected_items;
                }
            }
    }
    if (s.selected_items != 1)
        s.single_is_step_repeat = s.single_is_text_block = false;
}

QString menu_text(const std::string& text) {
    const std::string key = menu_key_text(text.c_str());
    QString out = QString::fromStdString(menu_label_text(text.c_str()));
    if (!key.empty())
        out += "\t" + QString::fromStdString(portable_key_text(key));
    return out;
}

void fill_context_menu(QMenu* menu, const std::vector<VIEW_MENU_ROW>& rows, CommandRouter* router) {
    for (const VIEW_MENU_ROW& row : rows) {
        switch (row.kind) {
        case VIEW_MENU_ROW::Separator:
            menu->addSeparator();
            break;
        case VIEW_MENU_ROW::Submenu: {
            // A submenu the main menu does not have is left out.
            const std::vector<VIEW_MENU_ROW> inner = main_menu_submenu(row.path);
            if (inner.empty())
                break;
            fill_context_menu(menu->addMenu(menu_text(row.text)), inner, router);
            break;
        }
        case VIEW_MENU_ROW::Item: {
            QAction* action = menu->addAction(menu_text(row.text));
            action->setData(row.id);
            if (row.id == 2)
                break; // "Close This Menu" does nothing
            CCmdUI ui;
            if (router)
                ui = router->update(row.id);
            else
                ui.enabled = false;
            action->setEnabled(ui.enabled);
            if (ui.checked >= 0) {
                action->setCheckable(true);
                action->setChecked(ui.checked == 1);
            }
            if (!ui.text.IsEmpty())
                action->setText(menu_text(ui.text.str()));
            const unsigned id = row.id;
            QObject::connect(action, &QAction::triggered, menu, [router, id] {
                if (router)
                    router->dispatch(id);
            });
            break;
        }
        }
    }
}

} // namespace

QMenu* CTarnView::make_context_menu() {
    VIEW_MENU_SITUATION s;
    s.active_tool = g_active_tool.command;
    s.recent = recent_commands();
    count_selected_items(s);
    const STENCIL_MENU_STATE stencil = current_stencil_menu_state();
    s.stencil_items = stencil.count;
    s.stencil_pair = stencil.pair;
    s.stencil_model = stencil.model;
    s.polar_coordinates = g_coordinate_display.polar;
    s.edge_distances_shown = (g_edit_tracker.flags & tracker_flag::closest_distance) != 0;
    s.current_dcode = g_selection_state.dcode();
    s.any_layer_has_data = count_layers_where(layer_has_data) > 0;
    auto* menu = new QMenu(this);
    fill_context_menu(menu, view_context_menu_rows(s), router_);
    return menu;
}

void CTarnView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    QMenu* menu = make_context_menu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CTarnView::take_modifiers(Qt::KeyboardModifiers modifiers) {
    g_modifier_state = (modifiers & Qt::ShiftModifier ? 1 : 0) |
                       (modifiers & Qt::ControlModifier ? 2 : 0) |
                       (modifiers & Qt::AltModifier ? 4 : 0);
}

void CTarnView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (g_view_rendering) {
        g_wheel_abort = true;
        return;
    }
    take_modifiers(event->modifiers());
    if (g_ui_lock != 0)
        return;
    if (g_scroll_bars_shown && wheel_scrolls_ && !(g_modifier_state & 2)) {
        // With the bars shown the wheel scrolls: Shift sideways.
        const int bar = g_modifier_state & 1 ? 0 : 1;
        const int delta = event->angleDelta().y();
        if (delta != 0)
            scroll_action(bar, wheel_scroll_code(delta));
        return;
    }
    // Fine-grained wheels and touchpads send parts of a notch; a zoom step needs a whole one.
    wheel_delta_ += event->angleDelta().y();
    const QPoint pos = event->position().toPoint();
    const lPOINT pixel(pos.x(), pos.y());
    const uint8_t flags2 = g_app_settings.get(settings_field::view_flags2);
    const bool reverse = flags2 & 0x02;
    const bool centre = (flags2 & 0x80) && g_crosshair_follows_mouse;
    while (wheel_delta_ >= 120 || wheel_delta_ <= -120) {
        const bool forwards = wheel_delta_ > 0;
        zoom_step(forwards != reverse, &pixel, centre ? 0 : 1);
        wheel_delta_ += forwards ? -120 : 120;
    }
    update();
}

void CTarnView::mouseMoveEvent(QMouseEvent* event) {
    take_modifiers(event->modifiers());
    if (g_ui_lock != 0 || g_view_rendering)
        return;
    const QPoint pos = event->position().toPoint();
    if (warp_pixel_.x() >= 0) {
        const bool warped = pos == warp_pixel_;
        warp_pixel_ = QPoint(-1, -1);
        if (warped)
            return;
    }
    if (g_view_drag & 8) {
        pan_by_pixels(pos.x(), pos.y());
        update();
        return;
    }
    // The crosshair follows the mouse.
    if (g_crosshair_follows_mouse) {
        const lPOINT p = pixel_to_db(pos.x(), pos.y());
        if (!p.is_invalid())
            set_cursor(p.x, p.y);
    }
    if ((event->buttons() & Qt::LeftButton) && (g_view_drag & 2) && frame_drag_expected()) {
        rubber_frame_at_pixel(false, pos.x(), pos.y());
        update();
    }
    if (g_view_overlays.frame_grab != 0) {
        g_view_overlays.track_frame_corner();
        update();
    }
    if (g_screen_grid.follows_crosshair || g_edit_tracker.active())
        update();
    if (!mouse_tracked_) {
        mouse_tracked_ = true;
        refresh_tool_cursor(1);
    }
}

void CTarnView::mousePressEvent(QMouseEvent* event) {
    if (g_view_rendering)
        return;
    take_modifiers(event->modifiers());
    // The click that brings the window forward only activates it.
    if (window() && !window()->isActiveWindow() && QApplication::activeWindow() != nullptr) {
        swallow_release_ = true;
        window()->activateWindow();
        setFocus(Qt::MouseFocusReason);
        return;
    }
    swallow_release_ = false;
    setFocus(Qt::MouseFocusReason);
    if (g_ui_lock != 0)
        return;
    const QPoint pos = event->position().toPoint();
    const lPOINT pixel(pos.x(), pos.y());
    const int mods = g_modifier_state & 7;
    if (event->button() == Qt::MiddleButton) {
        const lPOINT p = pixel_to_db(pos.x(), pos.y());
        if (!p.is_invalid())
            set_view(g_view_window.zoom, p.x, p.y, true, false);
        update();
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (mods == 3) {
            zoom_step(false, &pixel, 0);
            update();
            return;
        }
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    mouseMoveEvent(event);
    if (mods == 3) {
        zoom_step(true, &pixel, 0);
        update();
    } else if (frame_drag_expected()) {
        g_view_drag = 2;
        rubber_frame_at_pixel(true, pos.x(), pos.y());
        update();
    } else if (g_active_tool.command != 0 && mods != 6) {
        g_view_drag = 0;
        const uint32_t tool = g_active_tool.command;
        dispatch_tool_click(g_active_tool);
        // A tool that also measures by dragging hears of the release.
        if (g_active_tool.command == tool && tool_drag_end_handler(tool)) {
            g_view_drag = 16;
            g_drag_origin = pixel;
        }
        update();
    } else {
        const bool live = g_app_settings.get(settings_field::view_flags) & 0x40;
        g_view_drag = uint8_t(2 | 4 | (live ? 8 : 0));
        set_view_cursor(543);
        g_drag_origin = pixel;
    }
}

void CTarnView::mouseReleaseEvent(QMouseEvent* event) {
    if (g_view_rendering)
        return;
    take_modifiers(event->modifiers());
    if (event->button() != Qt::LeftButton)
        return;
    if (swallow_release_) {
        swallow_release_ = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    if ((g_view_drag & 2) && (g_view_drag & 4)) {
        pan_by_pixels(pos.x(), pos.y());
        g_view_drag = 0;
        refresh_tool_cursor(3);
    } else if (g_view_drag & 2) {
        g_view_drag = 0;
        rubber_frame_at_pixel(false, pos.x(), pos.y());
        dispatch_tool_click(g_active_tool);
    } else if (g_view_drag & 16) {
        const bool dragged = std::abs(pos.x() - g_drag_origin.x) > k_tool_drag_pixels ||
                             std::abs(pos.y() - g_drag_origin.y) > k_tool_drag_pixels;
        g_view_drag = 0;
        const TOOL_CLICK_HANDLER handler = tool_drag_end_handler(g_active_tool.command);
        if (dragged && handler && g_ui_lock == 0) {
            mouseMoveEvent(event); // the crosshair at the release
            handler(g_active_tool);
        }
    }
    g_view_drag = 0;
    update();
}

void CTarnView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (g_view_rendering)
        return;
    take_modifiers(event->modifiers());
    const int mods = g_modifier_state & 3;
    if (mods == 3 || g_ui_lock != 0 || event->button() != Qt::LeftButton)
        return;
    const uint32_t c = g_active_tool.command;
    if (c == 32819 || c == 32820 || c == 32821 || c == 32877 || c == 33738 || c == 33996 ||
        c == 34109) {
        dispatch_tool_click(g_active_tool);
    } else if (c == 0) {
        const QPoint pos = event->position().toPoint();
        const lPOINT p = pixel_to_db(pos.x(), pos.y());
        if (!p.is_invalid())
            pick_select_at_point(p, selection_key_mode());
    }
    update();
}

void CTarnView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    g_view_drag &= uint8_t(~8);
    mouse_tracked_ = false;
    refresh_tool_cursor(3);
}

bool CTarnView::event(QEvent* event) {
    // Tab makes the keyboard frame instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void CTarnView::set_view_cursor(int resource) {
    setCursor(view_cursor_shape(resource));
}

void CTarnView::install_tool_hooks() {
    g_view_window_seam.set_view_cursor = [](int resource) {
        if (g_current_view)
            g_current_view->set_view_cursor(resource);
    };
    g_view_window_seam.set_idle_prompt = [](const char* text, uint32_t command) {
        if (text)
            show_prompt_text(text);
        else
            show_command_prompt(command);
    };
    g_view_window_seam.view_dragging = [] { return (g_view_drag & 4) != 0; };
    g_view_window_seam.view_exists = [] { return g_current_view != nullptr; };
    g_view_window_seam.post_command = [this](unsigned id) {
        if (router_ && !router_->has_handler(id)) {
            sound_warning_beep();
            CString text;
            text.Format("Unknown command %u", id);
            show_status_text(text.GetString());
            return;
        }
        post_frame_command(id);
    };
    g_view_window_seam.send_command = [](unsigned id) { send_frame_command(id); };
    // Ctrl+Space: the view's context menu at the mouse.
    g_view_window_seam.context_menu = [this] {
        QMenu* menu = make_context_menu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    };
    // Insert: the main menu's Insert menu at the mouse.
    g_view_window_seam.insert_menu = [this] {
        QMenuBar* bar = window() ? window()->findChild<QMenuBar*>() : nullptr;
        if (!bar)
            return;
        for (QAction* top : bar->actions())
            if (top->menu() && top->text() == "&Insert") {
                top->menu()->popup(QCursor::pos());
                return;
            }
    };
    g_view_window_seam.focus_control = [this](int control_id) {
        QWidget* control = window()
                               ? window()->findChild<QWidget*>(QString("control%1").arg(control_id))
                               : nullptr;
        if (control)
            control->setFocus(Qt::ShortcutFocusReason);
    };
    // A long drawing looks at the keys and the wheel now and then: Esc, Ctrl+Break and Pause
    // abandon it (the next paint draws everything again).
    g_drawing_abort_check = [] {
        if (!g_wheel_abort && !g_view_painting) {
            static QElapsedTimer since_poll;
            if (!since_poll.isValid() || since_poll.elapsed() >= 15) {
                since_poll.start();
                // The poll runs the event loop: a paint or a command arriving there must not
                // start another drawing over the globals of this one (it shows the last image
                // and asks for a new one instead).
                const FLAG_SCOPE rendering(g_view_rendering);
                if (message_sink().poll_abort_key())
                    g_wheel_abort = true;
            }
        }
        if (g_wheel_abort)
            g_drawing_abandoned = true;
        return g_wheel_abort;
    };
}

void CTarnView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    set_crosshair_pen(0);
    update(); // the focus frame
}

void CTarnView::paint_focus_frame(QPainter& painter) {
    // The single-key commands act only while the view has the keyboard focus: a rim in the
    // highlight colour, exactly the outer k_focus_frame_width pixels, says so.
    const QColor colour = palette().color(QPalette::Highlight);
    const int k = k_focus_frame_width, w = width(), h = height();
    painter.fillRect(0, 0, w, k, colour);
    painter.fillRect(0, h - k, w, k, colour);
    painter.fillRect(0, 0, k, h, colour);
    painter.fillRect(w - k, 0, k, h, colour);
}

void CTarnView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update(); // the focus frame goes
    // Red when the focus leaves the application; another window of it leaves the crosshair.
    if (event->reason() == Qt::ActiveWindowFocusReason && !QApplication::focusWidget())
        set_crosshair_pen(1);
}

void CTarnView::set_crosshair_pen(uint32_t choice) {
    if (g_view_overlays.crosshair_pen == choice)
        return;
    g_view_overlays.crosshair_pen = choice;
    update();
}

void CTarnView::show_all() {
    zoom_show_all(true);
    g_view_dirty = 1;
    update();
}

bool CTarnView::copy_view_to_clipboard() {
    wait_for_drawing();
    if (g_ui_lock != 0 || !render_view(frame_)) {
        show_error("Can't render");
        return false;
    }
    layer_image_ = to_image(frame_);
    QApplication::clipboard()->setImage(composed_image());
    show_status_text("View has been copied to clipboard. You can paste into a document");
    return true;
}

namespace {

// The view's virtual-key code of a Qt key; 0 for keys the key map does not know.
int virtual_key(const QKeyEvent* event) {
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? vk::numpad0 + (key - Qt::Key_0) : key;
    // With Shift held the digits arrive as their shifted characters.
    static constexpr int shifted_digits[10] = {
        Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
        Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
        Qt::Key_Asterisk,   Qt::Key_ParenLeft};
    for (int d = 0; d < 10; ++d)
        if (key == shifted_digits[d])
            return '0' + d;
    switch (key) {
    case Qt::Key_Backspace:
        return vk::back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vk::tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::enter;
    case Qt::Key_Shift:
        return vk::shift;
    case Qt::Key_Control:
        return vk::control;
    case Qt::Key_Space:
        return vk::space;
    case Qt::Key_PageUp:
        return vk::page_up;
    case Qt::Key_PageDown:
        return vk::page_down;
    case Qt::Key_End:
        return vk::end;
    case Qt::Key_Home:
        return vk::home;
    case Qt::Key_Left:
        return vk::left;
    case Qt::Key_Up:
        return vk::up;
    case Qt::Key_Right:
        return vk::right;
    case Qt::Key_Down:
        return vk::down;
    case Qt::Key_Insert:
        return vk::insert;
    case Qt::Key_Delete:
        return vk::del;
    case Qt::Key_F5:
        return vk::f5;
    case Qt::Key_F8:
        return vk::f8;
    case Qt::Key_ScrollLock:
        return vk::scroll_lock;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return vk::equal;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return keypad ? vk::subtract : vk::minus;
    default:
        return 0;
    }
}

} // namespace

void CTarnView::keyPressEvent(QKeyEvent* event) {
    // Keys typed during a drawing wait for it (Esc has already abandoned it).
    if (g_view_rendering)
        return;
    take_modifiers(event->modifiers());
    if (event->key() == Qt::Key_Escape) {
        // Esc ends the tool (or what is left to cancel); without one it gives the view the
        // keyboard focus.
        if (!cancel_current_tool(g_active_tool, false, 0) && !hasFocus())
            setFocus(Qt::OtherFocusReason);
        update();
        return;
    }
    const int key = virtual_key(event);
    const lPOINT cursor = view_cursor();
    if (key != 0 && view_key_down(key)) {
        if (view_cursor() != cursor)
            warp_pointer_to_crosshair();
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CTarnView::warp_pointer_to_crosshair() {
    // The pointer goes where the keys put the crosshair, so that the next move continues from
    // there; the move the warp itself causes is not taken as the user's. (Where the window
    // system cannot move the pointer, Wayland, nothing happens and the crosshair jumps back to
    // the pointer at the next move.)
    if (!g_crosshair_follows_mouse || !hasFocus() || !underMouse())
        return;
    const QPoint pixel(g_last_pixel.x, g_last_pixel.y);
    if (!rect().contains(pixel))
        return;
    warp_pixel_ = pixel;
    QCursor::setPos(mapToGlobal(pixel));
}

void CTarnView::keyReleaseEvent(QKeyEvent* event) {
    // The released key is no longer among the modifiers of its own event.
    take_modifiers(event->modifiers());
    const int key = virtual_key(event);
    if (key == vk::shift || key == vk::control)
        view_key_up(key);
    QWidget::keyReleaseEvent(event);
}

bool CTarnView::run_command(unsigned id) {
    VIEW_WINDOW& vw = g_view_window;
    switch (id) {
    case 32808:
    case 32809:
        zoom_step(id == 32808, nullptr, 0);
        break;
    case 32811:
        show_all();
        break;
    case 33310:
        g_zoom_insert_options ^= k_show_all_without_origin;
        return true;
    case 33034:
        toggle_reference_zoom();
        break;
    case 33033:
        set_reference_zoom();
        return true;
    case 33097:
        set_view(vw.zoom, view_cursor().x, view_cursor().y, true, true);
        break;
    case 33004:
        g_view_dirty = 1;
        break;
    case 32894:
    case 32896:
    case 32898:
    case 32899: {
        if (g_ui_lock != 0) {
            sound_warning_beep();
            return true;
        }
        const int dir = id == 32894   ? k_dir_left
                        : id == 32896 ? k_dir_right
                        : id == 32898 ? k_dir_up
                                      : k_dir_down;
        pan_or_step(false, 0.9, dir);
        break;
    }
    case 32789:
        g_screen_grid.set_option(0);
        break;
    case 32914:
    case 32915:
        if (bool(view_options() & k_view_opt_grid_dragged) != (id == 32915))
            g_screen_grid.set_option(2);
        break;
    case 32916:
    case 32917:
        if (bool(view_options() & k_view_opt_grid_variable) != (id == 32917))
            g_screen_grid.set_option(1);
        break;
    case 32792:
        set_view_options(view_options() ^ k_view_opt_full_screen_cursor);
        break;
    case 33086:
        set_view_options(view_options() ^ k_view_opt_pan_at_margins);
        return true;
    case 32990:
        g_view_overlays.set_mark(view_cursor().x, view_cursor().y, true);
        break;
    case 32997:
        if (!g_view_overlays.mark_shown)
            return false;
        center_on(g_view_overlays.mark.x, g_view_overlays.mark.y, true);
        break;
    case 33710:
        copy_view_to_clipboard();
        return true;
    case 59407:
        show_navigation_bar(!CNavBar::current(), qobject_cast<QMainWindow*>(window()), false);
        return true;
    case 32802:
    case 32803:
    case 32804:
    case 32805:
    case 33221:
        toggle_display_bit(id);
        break;
    case 33081:
    case 33082:
    case 33083:
    case 33084:
        g_selected_display_mode = uint8_t(id - 33081);
        g_view_dirty = 1;
        break;
    case 32797:
    case 32798:
        next_layer(id == 32797);
        break;
    case 33262:
    case 33263:
        next_board_layer(id == 33262);
        break;
    case 33589:
        set_view_options(view_options() ^ k_view_opt_board0_visible);
        return true;
    case 33360:
        g_view_overlays.hide_crosshair_for_frame_release();
        g_view_overlays.frame_shown = !g_view_overlays.frame_shown;
        break;
    case 34078:
        if (element_table(1).empty())
            return false;
        zoom_to_selection();
        break;
    case 32930:
    case 32931:
    case 33830: {
        const lRECT data = visible_extent();
        if (g_ui_lock != 0 || data.is_inverted()) {
            sound_warning_beep();
            return true;
        }
        page_view(id == 32930 ? 0 : id == 32931 ? 1 : 2, data);
        g_view_dirty = 1;
        break;
    }
    case 32790:
        run_grid_units_dialog(this);
        break;
    case 33285:
        run_auto_snap_dialog(this);
        break;
    case 32806:
        run_element_viewing_options(this);
        break;
    case 33462:
        run_visibility_dialog(this);
        break;
    case 1287:
    case 1288:
        if (!(view_options() & k_view_opt_grid_shown))
            return false;
        g_screen_grid.set_option(id == 1287 ? 2 : 1);
        break;
    case 33226:
        g_xor_layer_colours = !g_xor_layer_colours;
        g_view_dirty = 1;
        break;
    case 33363:
        g_app_settings.set(settings_field::view_flags2,
                           g_app_settings.get(settings_field::view_flags2) ^ 0x40);
        g_view_dirty = 1;
        break;
    default:
        return false;
    }
    update();
    return true;
}

void CTarnView::register_commands() {
    static constexpr unsigned ids[] = {
        32808, 32809, 32811, 33310, 33034, 33033, 33097, 33004, 32894, 32896, 32898, 32899, 32789,
        32914, 32915, 32916, 32917, 32792, 33086, 32990, 32997, 33710, 59407, 32802, 32803, 32804,
        32805, 33221, 33081, 33082, 33083, 33084, 32797, 32798, 33262, 33263, 33589, 33360, 34078,
        32930, 32931, 33830, 32790, 32806, 33462, 1287,  1288,  33226, 33363, 33285};
    for (unsigned id : ids) {
        CommandRouter::UpdateHandler update;
        switch (id) {
        case 33310:
            update = [](CCmdUI& ui) {
                ui.SetCheck(g_zoom_insert_options & k_show_all_without_origin ? 0 : 1);
            };
            break;
        case 32789:
            update = [](CCmdUI& ui) {
                ui.SetCheck(view_options() & k_view_opt_grid_shown ? 1 : 0);
            };
            break;
        case 32914:
        case 32915:
            update = [id](CCmdUI& ui) {
                ui.SetCheck(bool(view_options() & k_view_opt_grid_dragged) == (id == 32915));
            };
            break;
        case 32916:
        case 32917:
            update = [id](CCmdUI& ui) {
                ui.SetCheck(bool(view_options() & k_view_opt_grid_variable) == (id == 32917));
            };
            break;
        case 32792:
            update = [](CCmdUI& ui) {
                ui.SetCheck(view_options() & k_view_opt_full_screen_cursor ? 1 : 0);
            };
            break;
        case 33086:
            update = [](CCmdUI& ui) {
                ui.SetCheck(view_options() & k_view_opt_pan_at_margins ? 1 : 0);
            };
            break;
        case 32997:
            update = [](CCmdUI& ui) { ui.Enable(g_view_overlays.mark_shown); };
            break;
        case 59407:
            update = [](CCmdUI& ui) { ui.SetCheck(CNavBar::current() ? 1 : 0); };
            break;
        case 32802:
        case 32803:
        case 32804:
        case 32805:
        case 33221:
            update = [id](CCmdUI& ui) {
                ui.SetCheck(ELEMENT_DISPLAY_MASK & display_mask_bit(id) ? 1 : 0);
            };
            break;
        case 33081:
        case 33082:
        case 33083:
        case 33084:
            update = [id](CCmdUI& ui) { ui.SetCheck(g_selected_display_mode == id - 33081); };
            break;
        case 32797:
        case 32798:
        case 33262:
        case 33263:
            update = [](CCmdUI& ui) {
                ui.Enable(!element_table(0).empty() || !element_table(1).empty());
            };
            break;
        case 33589:
            update = [](CCmdUI& ui) { ui.SetCheck(board0_always_visible() ? 1 : 0); };
            break;
        case 33360:
            update = [](CCmdUI& ui) { ui.SetCheck(g_view_overlays.frame_shown ? 1 : 0); };
            break;
        case 34078:
            update = [](CCmdUI& ui) { ui.Enable(!element_table(1).empty()); };
            break;
        case 1287:
        case 1288:
            update = [id](CCmdUI& ui) {
                const uint8_t opts = view_options();
                ui.Enable(opts & k_view_opt_grid_shown);
                ui.SetCheck(
                    !(opts & (id == 1287 ? k_view_opt_grid_dragged : k_view_opt_grid_variable)));
            };
            break;
        case 33226:
            update = [](CCmdUI& ui) { ui.SetCheck(g_xor_layer_colours ? 1 : 0); };
            break;
        case 33363:
            update = [](CCmdUI& ui) {
                ui.SetCheck(g_app_settings.get(settings_field::view_flags2) & 0x40 ? 1 : 0);
            };
            break;
        default:
            break;
        }
        // The rows that give the keyboard focus back to the view (zoom to all or the
        // selection, pans, screenfuls, element visibility, selected display, full-screen cursor
        // and the grid); the others leave it where it was, in an entry field of a bar say.
        static constexpr unsigned focus_rows[] = {32811, 34078, 32894, 32896, 32898, 32899, 32930,
                                                  32931, 33830, 32802, 32803, 32804, 32805, 33221,
                                                  33081, 33082, 33083, 33084, 32792, 32789, 32790,
                                                  32914, 32915, 32916, 32917, 1287,  1288};
        const bool focus =
            std::find(std::begin(focus_rows), std::end(focus_rows), id) != std::end(focus_rows);
        router_->add(
            CommandRouter::View, id,
            [this, id, focus] {
                run_command(id);
                if (focus)
                    setFocus(Qt::OtherFocusReason);
            },
            update);
    }
    // Edit > Undo: takes back the newest undo step; the item is disabled on an empty stack.
    router_->add(
        CommandRouter::View, 57643,
        [this] {
            if (g_ui_lock != 0) {
                sound_warning_beep();
                return;
            }
            undo_last_step();
            if (g_view_dirty)
                update();
        },
        [](CCmdUI& ui) { ui.Enable(undo_available()); });
}

void CTarnView::register_tool_commands() {
    // Every tool command starts its tool, or ends it when it is the active one.
    for_each_tool([this](const TOOL_ROW& row) {
        const unsigned id = row.command;
        // Single Shape (Ctrl+Shift+P) is the document's command: it cancels the tool itself.
        if (id == unsigned(tool_id::draw_to_flash))
            return;
        // Frame-Sized Contour and Polygon are the frame's commands: they insert at once.
        if (id == 32935 || id == 32936)
            return;
        router_->add(
            CommandRouter::View, id,
            [this, id] {
                toggle_tool(int(id), 0);
                setFocus(Qt::OtherFocusReason);
                update();
            },
            [id](CCmdUI& ui) { update_mouse_tool_row(id, ui); });
    });
    // View > Drag Cursor With Mouse (Space, Scroll Lock).
    router_->add(
        CommandRouter::View, 32933,
        [this] {
            g_crosshair_follows_mouse = !g_crosshair_follows_mouse;
            update();
        },
        [](CCmdUI& ui) { ui.SetCheck(g_crosshair_follows_mouse ? 1 : 0); });
    // Select > Options...
    router_->add(CommandRouter::View, 32996, [] { show_selection_options(); });
    // View > Scroll Bars: the frame shows or hides them a moment later.
    router_->add(
        CommandRouter::View, 33178,
        [] { post_frame_app_message(k_request_show_scroll_bars, g_scroll_bars_shown ? 0 : 1); },
        [](CCmdUI& ui) { ui.SetCheck(g_scroll_bars_shown ? 1 : 0); });
    // Setup > Frame > Zoom On Frame: the job frame fills the window.
    router_->add(CommandRouter::View, 32810, [this] {
        const lRECT frame = job_frame();
        if (frame.is_inverted()) {
            sound_warning_beep();
            return;
        }
        zoom_to_rect(frame, 1, true);
        g_view_dirty = 1;
        setFocus(Qt::OtherFocusReason);
        update();
    });
}

void CTarnView::layout_scroll_bars() {
    const int bw = g_scroll_bars_shown ? vbar_->sizeHint().width() : 0;
    const int bh = g_scroll_bars_shown ? hbar_->sizeHint().height() : 0;
    if (g_scroll_bars_shown) {
        hbar_->setGeometry(0, height() - bh, std::max(0, width() - bw), bh);
        vbar_->setGeometry(width() - bw, 0, bw, std::max(0, height() - bh));
    }
    set_client_size(std::max(1, width() - bw), std::max(1, height() - bh));
    // The zoom floor depends on the client size.
    apply_zoom(g_view_window.zoom, false);
}

void CTarnView::show_scroll_bars(bool show) {
    g_scroll_bars_shown = show;
    hbar_->setVisible(show);
    vbar_->setVisible(show);
    layout_scroll_bars();
    if (show)
        update_scroll_bars();
    g_view_dirty = 1;
    update();
}

void CTarnView::update_scroll_bars() {
    const lRECT data = visible_extent();
    if (!g_scroll_bars_shown || data.is_inverted())
        return;
    const bool live = g_app_settings.get(settings_field::view_flags) & 0x40;
    for (int bar = 0; bar < 2; ++bar) {
        const SCROLL_BAR_STATE s = scroll_bar_state(bar, data, g_view_box);
        QScrollBar* sb = scroll_bar(bar);
        const QSignalBlocker block(sb);
        sb->setTracking(live);
        sb->setRange(0, std::max(0, s.maximum - s.page));
        sb->setPageStep(s.page);
        sb->setSingleStep(std::max(1, int(std::lround(s.page * 0.1))));
        // A thumb being dragged stays where the user holds it.
        if (!sb->isSliderDown())
            sb->setValue(s.position);
        sb->setEnabled(s.maximum > s.page);
    }
}

void CTarnView::scroll_action(int bar, int code) {
    const lRECT data = visible_extent();
    if (data.is_inverted())
        return;
    QScrollBar* sb = scroll_bar(bar);
    SCROLL_BAR_STATE s = scroll_bar_state(bar, data, g_view_box);
    s.position = scroll_position(s, code, sb->sliderPosition());
    // The bar shows the program's step, not its own.
    sb->setSliderPosition(s.position);
    const bool live = g_app_settings.get(settings_field::view_flags) & 0x40;
    if (code == k_scroll_end || (code == k_scroll_thumb_track && !live))
        return;
    QTimer::singleShot(0, this, [this, bar] { apply_scroll(bar); });
}

void CTarnView::apply_scroll(int bar) {
    if (g_ui_lock != 0)
        return;
    const lRECT data = visible_extent();
    if (data.is_inverted())
        return;
    SCROLL_BAR_STATE s = scroll_bar_state(bar, data, g_view_box);
    s.position = scroll_bar(bar)->sliderPosition();
    const lPOINT c = scroll_centre(bar, s, data, g_view_box, g_view_window.centre);
    set_center_at(c.x, c.y);
    g_view_dirty = 1;
    update();
}
