/*
 * Walks the view through the shared g_point_list from a single modeless window. Two static
 * functions fill the list, one from the selected elements and one from points handed in, and then
 * create the window. press() asks the point_list functions to move the current index and calls
 * go_to_current() when they succeed. Closing the window clears the list, so the list must be
 * stored after an old window has closed and before a new one is built.
 */
#include "view/ui/CNavigatePointsDlg.h"

#include "app/dialogs/text_dialogs.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/ui/floating_windows.h"
#include "view/point_navigator.h"
#include "view/ui/CNavigateMarkersDlg.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<CNavigatePointsDlg> g_points_dialog;

void view_changed() {
    g_view_dirty = 1;
    if (CTarnView* view = CTarnView::current())
        view->update();
}

} // namespace

CNavigatePointsDlg* CNavigatePointsDlg::instance() {
    return g_points_dialog.data();
}

CNavigatePointsDlg* CNavigatePointsDlg::open_points_navigator(const char* noun, QWidget* parent) {
    if (g_verbosity < 1)
        return nullptr;
    // Tested before the list is set, so an open window keeps its points even if the selection has
    // changed since.
    if (g_points_dialog) {
        g_points_dialog->activateWindow();
        g_points_dialog->setFocus(Qt::OtherFocusReason);
        return g_points_dialog.data();
    }
    // Fails when nothing is selected, and then no window is made and the marker navigator stays
    // open. Storing the points before closing that navigator is fine, since its finish() does not
    // touch g_point_list.
    if (!set_navigator_points(selected_element_positions()))
        return nullptr;
    // One kind of result at a time.
    if (CNavigateMarkersDlg* markers = CNavigateMarkersDlg::instance())
        markers->close();
    g_points_dialog = new CNavigatePointsDlg("Navigate", noun, parent);
    g_points_dialog->show();
    view_changed();
    return g_points_dialog.data();
}

CNavigatePointsDlg* CNavigatePointsDlg::open_points(std::vector<lPOINT> points, const char* title,
                                                    const char* noun, QWidget* parent) {
    // Closing a window ends its list, so the old window goes before the new list is stored.
    if (g_points_dialog)
        g_points_dialog->close();
    // On failure the view is still repainted, so that marks of the previous list disappear from
    // the screen.
    if (!set_navigator_points(std::move(points))) {
        view_changed();
        return nullptr;
    }
    // Comes after the list is stored, unlike in open_points_navigator(), so that quiet use still
    // leaves the points in g_point_list.
    if (g_verbosity < 1)
        return nullptr;
    if (CNavigateMarkersDlg* markers = CNavigateMarkersDlg::instance())
        markers->close();
    // The old window may still be waiting for its deletion here. The pointer now follows the new
    // window, so that later deletion does not empty it.
    g_points_dialog = new CNavigatePointsDlg(title, noun, parent);
    g_points_dialog->show();
    view_changed();
    return g_points_dialog.data();
}

// Builds the window without moving the view: the view goes to a point at the first button press.
// The caption is therefore set here directly and not through go_to_current().
CNavigatePointsDlg::CNavigatePointsDlg(const char* title, const char* noun, QWidget* parent)
    : QDialog(parent), title_(title ? title : ""), noun_(noun ? noun : "") {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct ROW {
        int id;
        const char* text;
    };
    const ROW rows[] = {{First, "&First"},     {Next, "&Next"},      {Previous, "&Previous"},
                        {Closest, "&Closest"}, {ZoomIn, "Zoom &In"}, {ZoomOut, "Zoom &Out"},
                        {Report, "&Report..."}};
    int k = 0;
    for (const ROW& r : rows) {
        auto* b = new QPushButton(r.text, this);
        b->setObjectName(QString("button%1").arg(r.id));
        b->setAutoDefault(false);
        // The click handler runs long after the loop, so it captures the id by value and not the
        // row.
        const int id = r.id;
        connect(b, &QPushButton::clicked, this, [this, id] { press(id); });
        grid->addWidget(b, k / 2, k % 2);
        ++k;
    }
    layout->addLayout(grid);
    layout->addWidget(new QLabel("Ctrl+PgUp to toggle focus to/from main window", this));
    setWindowTitle(QString::fromUtf8(caption_text().GetString()));
    register_floating_window(this);
}

CNavigatePointsDlg::~CNavigatePointsDlg() {
    finish();
}

QPushButton* CNavigatePointsDlg::button(int id) const {
    return findChild<QPushButton*>(QString("button%1").arg(id));
}

CString CNavigatePointsDlg::caption_text() const {
    return point_list_caption(title_.GetString(), noun_.GetString());
}

void CNavigatePointsDlg::go_to_current() {
    const int c = g_point_list.current;
    // An index outside the list, below 0 included, moves nothing; with 5 points, 0 to 4 are
    // accepted. Caption and view are refreshed either way.
    if (c >= 0 && c < int(g_point_list.points.size())) {
        const lPOINT p = g_point_list.points[size_t(c)];
        // Passing the present zoom back in changes the centre alone. The window is then moved if
        // it would cover the point.
        set_view(g_view_window.zoom, p.x, p.y, true, false);
        CTarnView::keep_window_off(this, p);
    }
    setWindowTitle(QString::fromUtf8(caption_text().GetString()));
    view_changed();
}

void CNavigatePointsDlg::press(int id) {
    // Set by the Next and Previous steps when they pass an end of the list; the beep tells the
    // user that the walk has started over.
    bool wrapped = false;
    switch (id) {
    case First:
        // A false result means there is no point to go to, and the view is left untouched.
        if (point_list_first())
            go_to_current();
        break;
    case Next:
        if (point_list_next(&wrapped)) {
            if (wrapped)
                sound_warning_beep();
            go_to_current();
        }
        break;
    case Previous:
        if (point_list_previous(&wrapped)) {
            if (wrapped)
                sound_warning_beep();
            go_to_current();
        }
        break;
    case Closest:
        if (point_list_closest(view_cursor()))
            go_to_current();
        break;
    case Report:
        show_text_modal(title_.GetString(), point_list_report_text(title_.GetString()), this);
        break;
    case ZoomIn:
    case ZoomOut:
        // The zoom goes through the view's own commands, 32808 for in and 32809 for out, and
        // leaves the current point as it is.
        if (CTarnView* view = CTarnView::current())
            view->run_command(id == ZoomIn ? 32808 : 32809);
        break;
    default:
        break;
    }
}

void CNavigatePointsDlg::keyPressEvent(QKeyEvent* event) {
    if (!navigator_key_to_view(event))
        QDialog::keyPressEvent(event);
}

void CNavigatePointsDlg::closeEvent(QCloseEvent* event) {
    finish();
    QDialog::closeEvent(event);
}

// Runs from closeEvent() and again from the destructor. The deletion can come after open_points()
// has stored a new list, and without the finished_ test this late second call would clear the new
// window's points.
void CNavigatePointsDlg::finish() {
    if (finished_)
        return;
    finished_ = true;
    unregister_floating_window(this);
    g_point_list.clear();
    view_changed();
}
