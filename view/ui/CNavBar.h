#pragma once
// The navigation bar: a dock window ("Navigation") showing the whole job in miniature, the
// visible data as a green box and the part the view shows as a black outline. A click centres
// the view on the clicked point; a dragged rectangle zooms the view to fill it exactly. It keeps
// the extent tracker alive while it exists (the tracker's 25 ms timer runs with it) and
// forwards the zoom and pan keys to the view.

#include "foundation/VIEW_MAPPING.h"
#include "foundation/geometry_types.h"

#include <QDockWidget>
#include <QImage>

class QMainWindow;

class CNavBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CNavBar(QWidget* parent = nullptr);
    ~CNavBar() override;

    static CNavBar* current();
    QWidget* canvas() const { return canvas_; }
    const lRECT& data_extent() const { return data_extent_; }
    // The bar's window-to-database mapping of its last paint.
    const VIEW_MAPPING& mapping() const { return mapping_; }

    // Mouse handling of the canvas (pixels of the canvas).
    void press(QPoint p);
    void move(QPoint p);
    void release(QPoint p);
    void paint_canvas();
    bool forward_key(int key, Qt::KeyboardModifiers modifiers);

    // Whether the bar is wanted (View > Toolbars > Navigation).
    static bool wanted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage band_base_image() const;
    friend void navigation_extent_changed(class EXTENT_TRACKER&);
    friend void navigation_view_moved();

    QWidget* canvas_ = nullptr;
    int mouse_state_ = 0;
    QPoint drag_start_;
    QRect band_;
    QImage band_base_;
    VIEW_MAPPING mapping_;
    lRECT data_extent_;
    lRECT view_box_copy_;
};

// Shows or closes the bar docked in the frame; keep_focus leaves the keyboard focus where it is
// (else it returns to the view).
void show_navigation_bar(bool on, QMainWindow* frame, bool keep_focus);
void navigation_view_moved();
