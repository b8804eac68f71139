#pragma once
// The marker navigator: a modeless window (one at a time) that steps through the marker list
// (view/markers.h) while the view draws the markers. First, Next, Previous and Closest go to a
// marker (its layers made current and visible, the crosshair on it); Zoom In and Zoom Out zoom
// the view; Report... lists the markers; where markers carry correction polygons, Correct and
// Correct All insert them as one undo step each (a corrected marker is never inserted again).
// Ctrl+PgUp and Ctrl+PgDn move the focus between it and the view. Closing it makes the layers
// visible at its opening visible again and ends the marker display. User-interface thread only.

#include "platform/CString.h"

#include <QDialog>

#include <vector>

class QKeyEvent;
class QPushButton;

class CNavigateMarkersDlg : public QDialog {
    Q_OBJECT
public:
    // Button ids of the window.
    enum Button {
        First = 1005,
        Next = 1604,
        Previous = 1605,
        Closest = 1010,
        ZoomIn = 1006,
        ZoomOut = 1007,
        Report = 2051,
        Correct = 1008,
        CorrectAll = 1009
    };

    // Shows the navigator over g_marker_list with a title and a noun for the caption; an open
    // one takes the focus instead. With zoom_first the first marker is zoomed to. Nothing at a
    // verbosity below 1 (scripted use). The window, or null.
    static CNavigateMarkersDlg* open(const char* title, const char* text, bool zoom_first,
                                     QWidget* parent = nullptr);
    static CNavigateMarkersDlg* instance();
    // Navigate Markers: the navigator again over the marker list, with the title and noun it
    // was last opened with (an open one takes the focus). Null when the list is empty or at a
    // verbosity below 1.
    static CNavigateMarkersDlg* reopen(QWidget* parent = nullptr);

    QPushButton* button(int id) const;
    void press(int id);
    // "title: n/count nouns" as the caption shows it.
    CString caption_text() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CNavigateMarkersDlg(const char* title, const char* text, bool zoom_first, QWidget* parent);
    ~CNavigateMarkersDlg() override;
    void go_to(bool zoom);
    void correct(bool all);
    void refresh_buttons();
    void refresh_caption();
    void finish();

    CString title_, text_;
    bool has_outlines_ = false;
    std::vector<int> layers_visible_at_start_;
    bool finished_ = false;
};

// Ctrl+Page Up / Ctrl+Page Down in a navigator window hand the keyboard back to the view;
// true when the key was such a key (and taken).
bool navigator_key_to_view(QKeyEvent* event);
