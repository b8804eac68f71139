#pragma once
// The main view: shows the frame the renderer draws for the view window, with the crosshair,
// grid and mark drawn over a cached copy of it at every paint (the layer image is rendered again
// only when the view is dirty or resized). Carries the zoom, pan and display commands of the
// view through the command router, the wheel (the point under the pointer stays put), the
// mouse tools (tool_state.h, tool_clicks.h: rubber frames, clicks, panning with the left button
// when no tool is active or with Ctrl+Alt) and the key map (view_keys.h). One view exists at a
// time (CTarnView::current()). Keys reach the view, and its single-key commands act, only while
// it has the keyboard focus, which a rim in the highlight colour shows.

#include "foundation/geometry_types.h"
#include "view/RgbFrame.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class CommandRouter;
class FIRST_PICTURE_MEMORY;

// Painted over the view's picture after the markers, at every paint (the design-rule
// violations of analyses/ui/CDRCErrorsDisplay.h); empty: nothing.
extern std::function<void(QImage& image)> g_view_overlay_painter;
// Called after each paint that showed the whole job as it is (nothing left to draw); empty:
// nothing. The start-up closes its splash on the first.
extern std::function<void()> g_view_frame_drawn;
class QMenu;
class QScrollBar;

// The width in pixels of the rim drawn in the highlight colour while the view has the focus.
inline constexpr int k_focus_frame_width = 2;

class CTarnView : public QWidget {
    Q_OBJECT
public:
    // Registers the view commands with the router when one is given (the router must outlive
    // the view).
    explicit CTarnView(CommandRouter* router, QWidget* parent = nullptr);
    ~CTarnView() override;

    static CTarnView* current();

    // Renders the layers again when the view is dirty or the size changed (after the fit to the
    // data an import left for this drawing); false when the interface is locked or the drawing
    // was abandoned.
    bool refresh_layer_image();
    // Before the view's first picture (a start that opens a job): its frame, its image and the
    // window's backing store get their memory on a thread of their own while the job opens.
    void prepare_first_picture();
    // The element store's draw_pending_elements while the view exists: paints the pending
    // elements over the current picture without drawing everything again, or marks the view
    // dirty when only a full drawing gives the right picture (see draw_pending_onto).
    void draw_pending_elements(bool select);
    // The rendered layers alone, and with the overlays on top (what the screen shows).
    const QImage& layer_image() const { return layer_image_; }
    QImage composed_image() const;
    // Renders with overlays and puts the image on the clipboard; "Can't render" on failure.
    bool copy_view_to_clipboard();
    // To Show All (Home).
    void show_all();
    // Runs a view command by id; false when the view does not handle it.
    bool run_command(unsigned id);
    // The right-click menu for the situation now (view_context_menu_rows), items enabled and
    // checked as the command router says; the caller owns it. Its items run through the router.
    QMenu* make_context_menu();

    // View > Scroll Bars: shows or hides both bars (the client area gives them room).
    void show_scroll_bars(bool show);
    // Puts the bars over the data extent and the visible box.
    void update_scroll_bars();
    // Centres the view where bar 0 (horizontal) or 1 (vertical) stands.
    void apply_scroll(int bar);
    QScrollBar* scroll_bar(int bar) const { return bar == 0 ? hbar_ : vbar_; }

    // The frame's colour words as a Qt image.
    static QImage to_image(const RgbFrame& frame);
    // The frame's colour words written into an image of its size.
    static void convert_frame(const RgbFrame& frame, QImage& image);
    // A window that points at a place of the view (a navigator's error, marker or point, in
    // database units) is moved off that place when it covers it (to the view's corner away from
    // it). Nothing without a shown view.
    static void keep_window_off(QWidget* window, lPOINT place);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The right-click menu, at the pointer.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // The rim drawn while the view has the keyboard focus (its single-key commands act then).
    void paint_focus_frame(class QPainter& painter);
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Exactly one dropped file is opened or imported by the document; more are refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void register_commands();
    void register_tool_commands();
    void install_tool_hooks();
    // The modifiers of an input event become the tools' modifier state.
    static void take_modifiers(Qt::KeyboardModifiers modifiers);
    // Shows the cursor of a resource id (0 the arrow).
    void set_view_cursor(int resource);
    // A scroll action of a bar (line, page, track, ...) in the program's scroll codes.
    void scroll_action(int bar, int code);
    void layout_scroll_bars();
    // Moves the mouse pointer onto the crosshair after the keys moved it.
    void warp_pointer_to_crosshair();
    void set_crosshair_pen(uint32_t choice);
    // A change that came while the view was drawing asks for its paint now.
    void repaint_if_asked_while_drawing();

    CommandRouter* router_ = nullptr;
    RgbFrame frame_;
    QImage layer_image_;
    // The first picture's memory while it is made ready (prepare_first_picture).
    std::unique_ptr<FIRST_PICTURE_MEMORY> first_memory_;
    // The last drawing's picture taken from the frame (written over in place when it can be).
    void take_layer_image();
    // No overlay but those that XOR single pixels (grid, frame, lines, points, mark, crosshair).
    bool only_pixel_overlays() const;
    // The XOR overlays drawn before the others, and those drawn after all others.
    void xor_lower_overlays(QImage& image) const;
    void xor_upper_overlays(QImage& image) const;
    bool initial_update_done_ = false;
    // A paint came while a drawing polled the event loop: it showed the last picture.
    bool painted_during_drawing_ = false;
    int wheel_delta_ = 0;
    // The prompt is refreshed on the first move after the mouse entered the view.
    bool mouse_tracked_ = false;
    // A press that activated the window is swallowed, and so is its release.
    bool swallow_release_ = false;
    // The pixel the pointer was warped to; the move it causes is ignored once.
    QPoint warp_pixel_{-1, -1};
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    // Whether the system's wheel-scroll-lines setting lets the wheel scroll.
    bool wheel_scrolls_ = true;
    double scaled_units_per_mm_ = 0;
};
