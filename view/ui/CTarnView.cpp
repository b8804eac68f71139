#include "view/ui/CTarnView.h"

#include "app/CTarnDoc.h"
#include "app/CommandRouter.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "database/layer_operations.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/RenderState.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/layer_stepping.h"
#include "view/screen_calibration.h"
#include "view/ui/CNavBar.h"
#include "view/ui/CVisibilityDlg.h"
#include "view/ui/grid_units_dialog.h"
#include "view/view_rendering.h"
#include "view/view_window_ops.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>

namespace {

CTarnView* g_current_view = nullptr;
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
    g_view_calibration.init(dpi_x > 0 ? dpi_x : 96.0, dpi_y > 0 ? dpi_y : 96.0, height,
                            g_stored_pixels_per_mm_x, g_stored_pixels_per_mm_y);
    install_screen_grid_hooks();
    recalc_scale();
    scaled_units_per_mm_ = db_units_per_mm();

    g_view_window_hooks.job_frame = job_frame;
    g_view_window_hooks.set_job_frame = [](const lRECT& r) { set_frame_rect(r); };
    g_view_window_hooks.crosshair_moved = [] {
        if (g_current_view)
            g_current_view->update();
    };
    FoundationHooks& fh = foundation_hooks();
    fh.view_exists = [] { return g_current_view != nullptr; };
    fh.view_has_focus = [] { return g_current_view && g_current_view->hasFocus(); };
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
    ShellHooks& sh = shell_hooks();
    sh.invalidate_view_window = [] {
        g_view_dirty = 1;
        if (g_current_view)
            g_current_view->update();
    };
    sh.view_request = [](int kind, long argument) {
        if (!g_current_view)
            return false;
        if (kind == 9) {
            if (is_drawing())
                return false;
            g_current_view->set_crosshair_pen(argument ? 1 : 0);
        }
        return true;
    };
    if (router_)
        register_commands();
}

CTarnView::~CTarnView() {
    if (router_)
        router_->clear(CommandRouter::View);
    g_view_window_hooks.crosshair_moved = nullptr;
    FoundationHooks& fh = foundation_hooks();
    fh.view_exists = nullptr;
    fh.view_has_focus = nullptr;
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
    for (int32_t y = 0; y < frame.height(); ++y) {
        const uint32_t* src = frame.row(y);
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < frame.width(); ++x)
            dst[x] = to_qrgb(src[x]);
    }
    return image;
}

bool CTarnView::refresh_layer_image() {
    // A loaded job or a units change may bring other database units: the base scale follows.
    if (db_units_per_mm() != scaled_units_per_mm_) {
        scaled_units_per_mm_ = db_units_per_mm();
        recalc_scale();
        g_view_dirty = 1;
    }
    // An import that ended before the window had its final size fits the data now.
    apply_pending_data_fit();
    const bool size_changed =
        layer_image_.width() != g_clip_size.w + 1 || layer_image_.height() != g_clip_size.h + 1;
    if (!g_view_dirty && !size_changed && !layer_image_.isNull())
        return true;
    const bool ok = render_view(frame_);
    if (frame_.width() > 0)
        layer_image_ = to_image(frame_);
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
        layer_image_ = to_image(frame_);
        update();
    }
}

QImage CTarnView::composed_image() const {
    QImage image = layer_image_.copy();
    if (image.isNull())
        return image;
    // Overlays in their drawing order: grid, mark, crosshair. Every overlay pixel is XOR-ed, as
    // the crosshair of the platform's pen would be, so it stays visible on any layer colour.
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
    return image;
}

void CTarnView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (g_ui_lock != 0 && layer_image_.isNull()) {
        g_view_dirty = 1;
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (g_ui_lock == 0)
        refresh_layer_image();
    else
        g_view_dirty = 1;
    g_last_pixel = db_to_screen(view_cursor().x, view_cursor().y);
    painter.drawImage(0, 0, composed_image());
    navigation_view_moved();
}

void CTarnView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    set_client_size(width(), height());
    // The zoom floor depends on the client size.
    apply_zoom(g_view_window.zoom, false);
}

void CTarnView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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

void CTarnView::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels and touchpads send parts of a notch; a zoom step needs a whole one.
    wheel_delta_ += event->angleDelta().y();
    const QPoint pos = event->position().toPoint();
    const lPOINT pixel(pos.x(), pos.y());
    while (wheel_delta_ >= 120 || wheel_delta_ <= -120) {
        zoom_step(wheel_delta_ > 0, &pixel, 1);
        wheel_delta_ += wheel_delta_ > 0 ? -120 : 120;
    }
    update();
    event->accept();
}

void CTarnView::mouseMoveEvent(QMouseEvent* event) {
    // The crosshair follows the mouse.
    const QPoint pos = event->position().toPoint();
    const lPOINT p = pixel_to_db(pos.x(), pos.y());
    set_cursor(p.x, p.y);
    if (g_view_overlays.frame_grab != 0) {
        g_view_overlays.track_frame_corner();
        update();
    }
    if (g_screen_grid.follows_crosshair)
        update();
}

void CTarnView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    mouseMoveEvent(event);
}

void CTarnView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    set_crosshair_pen(0);
}

void CTarnView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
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

void CTarnView::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    unsigned id = 0;
    switch (event->key()) {
    case Qt::Key_PageUp:
        id = 32808;
        break;
    case Qt::Key_PageDown:
        id = 32809;
        break;
    case Qt::Key_Home:
        id = 32811;
        break;
    case Qt::Key_End:
        id = shift ? 33004 : 33097;
        break;
    case Qt::Key_Minus:
        id = 33034;
        break;
    case Qt::Key_Underscore:
        id = 33033;
        break;
    case Qt::Key_G:
        id = shift ? 1287 : ctrl ? 1288 : 32789;
        break;
    case Qt::Key_Escape:
        // Esc gives the view the keyboard focus; the tools take it when it already has it.
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
        return;
    case Qt::Key_M:
        id = 32990;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dir = event->key() == Qt::Key_Left    ? k_dir_left
                        : event->key() == Qt::Key_Right ? k_dir_right
                        : event->key() == Qt::Key_Up    ? k_dir_up
                                                        : k_dir_down;
        if (g_ui_lock != 0) {
            sound_warning_beep();
        } else {
            pan_or_step(shift, ctrl ? 0.9 : 0.0, dir);
            update();
        }
        return;
    }
    default:
        break;
    }
    if (id == 0 || !run_command(id))
        QWidget::keyPressEvent(event);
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
        if (g_ui_lock != 0 || data.is_inverted() || !g_view_drawing_hooks.page_view) {
            sound_warning_beep();
            return true;
        }
        g_view_drawing_hooks.page_view(id == 32930 ? 0 : id == 32931 ? 1 : 2, data);
        g_view_dirty = 1;
        break;
    }
    case 32790:
        run_grid_units_dialog(this);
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
        32930, 32931, 33830, 32790, 32806, 33462, 1287,  1288,  33226, 33363};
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
        router_->add(
            CommandRouter::View, id,
            [this, id] {
                run_command(id);
                // View commands give the keyboard focus back to the view.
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
