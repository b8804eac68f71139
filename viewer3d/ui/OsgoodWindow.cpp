/*
 * Brings the menu, dropped files and calls from main together in open_data and show_sample, which
 * both end in show_board. Reading finishes before the view is touched, so a fault in the data
 * leaves the current board in place. A successful show clears last_error_, a failed open sets it.
 */
#include "viewer3d/ui/OsgoodWindow.h"

#include "viewer3d/board_3d_reader.h"
#include "viewer3d/osgood_version.h"
#include "viewer3d/sample_board.h"
#include "viewer3d/ui/OsgoodView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

namespace {

const char k_caption[] = "Osgood 3D Viewer";

} // namespace

OsgoodWindow::OsgoodWindow(QWidget* parent) : QMainWindow(parent) {
    // The window, as Qt parent, owns the view and deletes it.
    view_ = new OsgoodView(this);
    setCentralWidget(view_);
    setAcceptDrops(true);
    resize(900, 650);
    setWindowTitle(k_caption);

    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("Open &Folder...", QKeySequence::Open, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, "Open 3D Data Folder");
        // A cancelled dialog returns an empty string.
        if (!dir.isEmpty())
            open_data(dir);
    });
    file->addAction("Open &Zip File...", [this] {
        const QString zip = QFileDialog::getOpenFileName(
            this, "Open 3D Image", QString(), "3D image files (*.3D.zip *.zip);;All Files (*)");
        if (!zip.isEmpty())
            open_data(zip);
    });
    file->addAction("&Sample", [this] { show_sample(); });
    file->addSeparator();
    file->addAction("E&xit", QKeySequence::Quit, [this] { close(); });

    // The view's own keys (T, B, R) work while it has the focus; the menu rows name them.
    QMenu* view = menuBar()->addMenu("&View");
    // The tab puts the letter in the shortcut column without registering a shortcut, so the key
    // still reaches the view's keyPressEvent.
    view->addAction("&Top\tT", [this] {
        view_->camera().top_view();
        // camera() hands out a bare reference, so a change made through it needs its own repaint
        // request.
        view_->update();
    });
    view->addAction("&Bottom\tB", [this] {
        view_->camera().bottom_view();
        view_->update();
    });
    view->addAction("&Reset\tR", [this] {
        view_->camera().reset();
        view_->update();
    });

    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About", [this] {
        QMessageBox::about(this, k_caption,
                           QString("%1 version %2\n\nLeft button: turn. Right or middle button: "
                                   "pan. Wheel: zoom.\nT top, B bottom, R reset.")
                               .arg(k_caption, k_osgood_version));
    });
    // Makes the view's keys work from the start, without a click first.
    view_->setFocus();
}

void OsgoodWindow::show_board(const BOARD_3D& board, const QString& source) {
    view_->set_board(board);
    last_error_.clear();
    const QString title = QString::fromStdString(board.title);
    // Falls back to the source path when the data has no title. Both places are filled in one
    // pass, so a "%1" within a title stays as text.
    setWindowTitle(QString("%1 - %2").arg(k_caption, title.isEmpty() ? source : title));
    statusBar()->showMessage(
        QString("%1  %2").arg(source, QString::fromStdString(board.size_text)));
}

bool OsgoodWindow::open_data(const QString& path) {
    try {
        show_board(read_board_3d(path.toStdString()), path);
        return true;
    } catch (const std::exception& e) {
        // Catches any standard exception, so running out of memory is reported like a
        // BOARD_3D_ERROR.
        last_error_ = QString::fromStdString(e.what());
        statusBar()->showMessage(last_error_);
        // Replaces the view's text only when no board is shown, because set_message would discard
        // the board.
        if (!view_->has_board())
            view_->set_message("No board: " + last_error_);
        // Comes last because the box blocks until it is dismissed; the status bar and last_error_
        // are already set.
        if (error_boxes_)
            QMessageBox::critical(this, k_caption, "The 3D data cannot be shown:\n" + last_error_);
        return false;
    }
}

void OsgoodWindow::show_sample() {
    show_board(sample_board(), "Sample");
}

void OsgoodWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt would deliver no drop. Only the first URL counts, here and in
    // dropEvent, and it must be a local file.
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void OsgoodWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        open_data(urls.first().toLocalFile());
}
