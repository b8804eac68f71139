#pragma once
// The viewer's main window: the drawing area, File (Open Folder..., Open Zip File..., Sample,
// Exit), View (Top, Bottom, Reset) and Help (About). A folder or zip file dropped on the window
// is opened. Data that cannot be read is reported in an error box naming the file, the line and
// what is wrong; the board shown before stays. User-interface thread only.

#include "viewer3d/BOARD_3D.h"

#include <QMainWindow>
#include <QString>

class OsgoodView;

class OsgoodWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit OsgoodWindow(QWidget* parent = nullptr);

    // Reads and shows the data of the folder or zip file; false (after the error box) when it
    // cannot be read.
    bool open_data(const QString& path);
    void show_sample();
    OsgoodView* view() const { return view_; }
    // The text of the last error, for scripts and tests; empty after a good open.
    const QString& last_error() const { return last_error_; }
    // Off: errors are only kept in last_error (tests).
    void set_error_boxes(bool on) { error_boxes_ = on; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void show_board(const BOARD_3D& board, const QString& source);

    OsgoodView* view_ = nullptr;
    QString last_error_;
    bool error_boxes_ = true;
};
