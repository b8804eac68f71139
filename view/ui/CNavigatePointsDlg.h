#pragma once
// The "Navigate" window over the point list (view/point_navigator.h): a modeless window, one at a
// time (found again by a pointer), with First, Next, Previous and Closest, each centring the view
// on the point at the current zoom (Next and Previous beep when they wrap round), Zoom In and
// Zoom Out, Report... (the points as text, one a line), and Ctrl+PgUp / Ctrl+PgDn moving the
// focus to the view. Opening it closes the marker navigator (one kind of result is shown at a
// time). Closing it ends the point display. User-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <QDialog>

#include <vector>

class QPushButton;

class CNavigatePointsDlg : public QDialog {
    Q_OBJECT
public:
    enum Button {
        First = 1005,
        Next = 1604,
        Previous = 1605,
        Closest = 1010,
        ZoomIn = 1006,
        ZoomOut = 1007,
        Report = 2051
    };

    // Navigate Selection: the positions of the selected elements become the point list and the
    // window opens titled "Navigate" with the noun (an open one over the same list takes the
    // focus). Nothing at a verbosity below 1 or without a selection. The window, or null.
    static CNavigatePointsDlg* open_points_navigator(const char* noun, QWidget* parent = nullptr);
    // A point list a check hands over (the short circuits of a netlist): the points become the
    // list (an open window over another list closes first) and the window opens with the title
    // and noun. Below verbosity 1 the list is kept and nothing opens. Null when nothing opened
    // (an empty list also ends the point display).
    static CNavigatePointsDlg* open_points(std::vector<lPOINT> points, const char* title,
                                           const char* noun, QWidget* parent = nullptr);
    static CNavigatePointsDlg* instance();

    QPushButton* button(int id) const;
    void press(int id);
    CString caption_text() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CNavigatePointsDlg(const char* title, const char* noun, QWidget* parent);
    ~CNavigatePointsDlg() override;
    void go_to_current();
    void finish();

    CString title_, noun_;
    bool finished_ = false;
};
