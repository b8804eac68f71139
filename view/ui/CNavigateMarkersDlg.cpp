/*
 * Steps a single modeless window through the shared g_marker_list while the view draws the
 * markers. The static open functions create the window or focus the existing one. A button click
 * goes to press(), which sets g_marker_list.current and lets go_to() bring the view, status text,
 * buttons and caption into line with it. The constructor switches the marker display on and
 * records the visible layers; finish() undoes both, once, whether the close event or the
 * destructor comes first.
 */
#include "view/ui/CNavigateMarkersDlg.h"

#include "app/dialogs/text_dialogs.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/MessageSink.h"
#include "platform/ui/floating_windows.h"
#include "view/markers.h"
#include "view/ui/CNavigatePointsDlg.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pointer empties itself when Qt deletes the window, so instance() gives null afterwards
// without any code here resetting it.
QPointer<CNavigateMarkersDlg> g_navigator;
// The title and noun of the last opening, for Navigate Markers.
CString g_last_title, g_last_text;

// The dirty flag makes the view draw its layers again. With update() alone it would reuse its
// stored layer picture, and layers switched on or off in the meantime would not show.
void view_changed() {
    g_view_dirty = 1;
    if (CTarnView* view = CTarnView::current())
        view->update();
}

} // namespace

CNavigateMarkersDlg* CNavigateMarkersDlg::instance() {
    return g_navigator.data();
}

CNavigateMarkersDlg* CNavigateMarkersDlg::open(const char* title, const char* text, bool zoom_first,
                                               QWidget* parent) {
    // This test comes before the title is remembered, so a suppressed opening leaves what reopen()
    // will use unchanged.
    if (g_verbosity < 1 || !message_sink().shows_windows())
        return nullptr;
    g_last_title = title ? title : "";
    g_last_text = text ? text : "";
    // An open window is just brought forward: its title_, text_ and has_outlines_ stay as they
    // were at construction, and zoom_first has no effect.
    if (g_navigator) {
        g_navigator->activateWindow();
        g_navigator->setFocus(Qt::OtherFocusReason);
        return g_navigator.data();
    }
    // One kind of result at a time.
    if (CNavigatePointsDlg* points = CNavigatePointsDlg::instance())
        points->close();
    g_navigator = new CNavigateMarkersDlg(title, text, zoom_first, parent);
    g_navigator->show();
    return g_navigator.data();
}

CNavigateMarkersDlg* CNavigateMarkersDlg::reopen(QWidget* parent) {
    if (g_marker_list.markers.empty())
        return nullptr;
    // Copies are needed because open() assigns to g_last_title and g_last_text from the pointers
    // it receives; pointers into those same strings would be read while they are being
    // overwritten.
    const CString title = g_last_title, text = g_last_text;
    return open(title.GetString(), text.GetString(), false, parent);
}

CNavigateMarkersDlg::CNavigateMarkersDlg(const char* title, const char* text, bool zoom_first,
                                         QWidget* parent)
    : QDialog(parent), title_(title ? title : ""), text_(text ? text : "") {
    // Qt deletes the window after it closes, so callers must not delete the pointer they got from
    // open() or keep it beyond the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Decides whether the two correction buttons exist at all; refresh_buttons() relies on the
    // same flag before it looks them up.
    for (const GX_MARKER& m : g_marker_list.markers)
        has_outlines_ = has_outlines_ || m.has_outline();
    // Must run before go_to() below, because going to a marker can make further layers visible and
    // finish() needs the state from before that.
    for (int l = 1; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].is_visible())
            layers_visible_at_start_.push_back(l);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct ROW {
        int id;
        const char* text;
    };
    std::vector<ROW> rows = {{First, "&First"},     {Next, "&Next"},      {Previous, "&Previous"},
                             {Closest, "&Closest"}, {ZoomIn, "Zoom &In"}, {ZoomOut, "Zoom &Out"},
                             {Report, "&Report..."}};
    if (has_outlines_) {
        rows.push_back({Correct, "C&orrect"});
        rows.push_back({CorrectAll, "Correct &All"});
    }
    int k = 0;
    for (const ROW& r : rows) {
        auto* b = new QPushButton(r.text, this);
        b->setObjectName(QString("button%1").arg(r.id));
        // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        const int id = r.id;
        connect(b, &QPushButton::clicked, this, [this, id] { press(id); });
        // Two buttons a row, filled left to right: Closest has k = 3 and lands in row 1, column 1.
        grid->addWidget(b, k / 2, k % 2);
        ++k;
    }
    layout->addLayout(grid);
    layout->addWidget(new QLabel("Ctrl+PgUp to toggle focus to/from main window", this));
    g_markers_shown = true;
    // end() stands for no current marker, and stepping on from there reaches the first one. The
    // First button takes the same route.
    g_marker_list.current = g_marker_list.markers.end();
    next_marker(g_marker_list);
    // The window is not shown yet at this point; keep_window_off() then waits for its show event
    // before moving it off the marker.
    go_to(zoom_first);
    const bool several = g_marker_list.markers.size() >= 2;
    button(Next)->setEnabled(several);
    button(Previous)->setEnabled(several);
    register_floating_window(this);
}

// Covers a window destroyed without a close event, for example together with its parent.
CNavigateMarkersDlg::~CNavigateMarkersDlg() {
    finish();
}

QPushButton* CNavigateMarkersDlg::button(int id) const {
    return findChild<QPushButton*>(QString("button%1").arg(id));
}

// With title "Check", no noun and the third of 12 markers current, this gives "Check: 3/12". With
// a single marker, or none current, the position is left out: "Check: 1".
CString CNavigateMarkersDlg::caption_text() const {
    CString caption = title_;
    if (!title_.IsEmpty())
        caption += ": ";
    const size_t count = g_marker_list.markers.size();
    if (g_marker_list.has_current() && count > 1) {
        const auto position = std::distance(g_marker_list.markers.begin(), g_marker_list.current);
        caption += format_string("%d/", int(position) + 1);
    }
    caption += text_.IsEmpty() ? format_string("%d", int(count))
                               : count_noun_text(int(count), text_.GetString(), true);
    return caption;
}

void CNavigateMarkersDlg::refresh_caption() {
    setWindowTitle(QString::fromUtf8(caption_text().GetString()));
}

// Shared last step of the marker moves. Without a current marker the view stays where it is, but
// buttons and caption are still refreshed.
void CNavigateMarkersDlg::go_to(bool zoom) {
    if (g_marker_list.has_current()) {
        const GX_MARKER& m = *g_marker_list.current;
        go_to_marker(m, zoom, true);
        show_status_text(marker_text(m).GetString());
        CTarnView::keep_window_off(this, m.location());
    }
    refresh_buttons();
    refresh_caption();
    view_changed();
}

void CNavigateMarkersDlg::refresh_buttons() {
    // Without outlines the constructor made no correction buttons, and button(Correct) would
    // return null.
    if (!has_outlines_)
        return;
    button(Correct)->setEnabled(g_marker_list.has_current() &&
                                g_marker_list.current->correctable());
    bool any = false;
    for (const GX_MARKER& m : g_marker_list.markers)
        any = any || m.correctable();
    button(CorrectAll)->setEnabled(any);
}

void CNavigateMarkersDlg::correct(bool all) {
    // Holds pointers into the marker list, so the list must not be rebuilt until the loop below
    // has finished.
    std::vector<GX_MARKER*> targets;
    if (all) {
        for (GX_MARKER& m : g_marker_list.markers)
            if (m.correctable())
                targets.push_back(&m);
    } else if (g_marker_list.has_current() && g_marker_list.current->correctable()) {
        targets.push_back(&*g_marker_list.current);
    }
    // Declared outside the guarded block so the status text can report it; it stays 0 when no
    // marker is correctable or nothing was stored.
    int inserted = 0;
    if (!targets.empty())
        run_guarded([&] {
            // One scope around all targets, so a single Undo takes back everything Correct All
            // inserted.
            const UndoStepScope step;
            int stored = 0;
            for (GX_MARKER* m : targets)
                stored += correct_marker(*m);
            if (stored > 0)
                inserted = commit_pending(true, false);
        });
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    // A marker just inserted is no longer correctable, so its button must go grey now and not at
    // the next move.
    refresh_buttons();
    view_changed();
    show_status_text(format_string("%d %s %s", inserted, "polygons", "inserted").GetString());
}

void CNavigateMarkersDlg::press(int id) {
    CTarnView* view = CTarnView::current();
    switch (id) {
    case First:
        g_marker_list.current = g_marker_list.markers.end();
        next_marker(g_marker_list);
        go_to(false);
        break;
    case Next:
        next_marker(g_marker_list);
        go_to(false);
        break;
    case Previous:
        previous_marker(g_marker_list);
        go_to(false);
        break;
    case Closest:
        // Closest is measured from the crosshair position, not from the marker that was current.
        g_marker_list.current = closest_marker(g_marker_list, view_cursor());
        go_to(false);
        break;
    case ZoomIn:
    case ZoomOut:
        if (view)
            view->run_command(id == ZoomIn ? 32808 : 32809);
        break;
    case Report:
        show_text_modal(title_.GetString(), markers_report_text(g_marker_list, ""), this);
        break;
    case Correct:
    case CorrectAll:
        correct(id == CorrectAll);
        break;
    default:
        break;
    }
}

// Shared by both navigator windows. It returns true even when there is no view to focus, so the
// key is used up and does not reach QDialog.
bool navigator_key_to_view(QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) ||
        (event->key() != Qt::Key_PageUp && event->key() != Qt::Key_PageDown))
        return false;
    if (CTarnView* view = CTarnView::current())
        view->setFocus(Qt::OtherFocusReason);
    return true;
}

void CNavigateMarkersDlg::keyPressEvent(QKeyEvent* event) {
    if (!navigator_key_to_view(event))
        QDialog::keyPressEvent(event);
}

void CNavigateMarkersDlg::closeEvent(QCloseEvent* event) {
    finish();
    QDialog::closeEvent(event);
}

// Leaves g_marker_list itself alone, which is what lets reopen() show the same markers again
// later.
void CNavigateMarkersDlg::finish() {
    if (finished_)
        return;
    // Set before the work starts, so a second call, from the destructor after a close or from
    // within the steps below, returns at once.
    finished_ = true;
    unregister_floating_window(this);
    if (g_view_window_seam.show_layers) {
        LAYER_CHOOSER_BASE layers;
        for (int l : layers_visible_at_start_)
            layers.set(l, true);
        g_view_window_seam.show_layers(layers);
    }
    g_markers_shown = false;
    view_changed();
}
