/*
 * Shows the DRC violations over the view and lets the user step through them, recolour them and
 * filter them by category. open() creates or reuses the single window, sets g_drc_shown and
 * installs paint_violations() as the view's overlay painter; the painter draws only while that
 * flag is set. Navigation itself is done by navigate_drc_violations(), to which press() passes the
 * button ids. The Error Types sheet edits copies of the colours and the filter, and its accept()
 * writes them back and asks for a repaint.
 */
#include "analyses/ui/CDRCErrorsDisplay.h"

#include "analyses/drc/drc_violations.h"
#include "analyses/result_windows.h"
#include "app/modal_dialogs.h"
#include "database/LYDESC.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "platform/MessageSink.h"
#include "view/RenderState.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

bool g_drc_shown = false;

namespace {

// The one open window, or null. Qt deletes the window after it closes, and the destructor clears
// this pointer.
CDRCErrorsDisplay* g_display = nullptr;

QColor colour_of(uint32_t rgb) {
    // Windows RGB words: red in the low byte.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// The inverse of colour_of(): red 255, green 128, blue 0 gives 255 + 128 * 256 = 0x0080FF.
uint32_t rgb_of(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// Per category, the violations whose board layer is shown (the filter not applied).
std::array<int, 15> category_counts(int& total) {
    std::array<int, 15> counts{};
    total = 0;
    for (const CDRCViolation& v : g_drc_violations.items)
        if (board_layer_visible(v.board_layer)) {
            // The category is used as an index without a test, so drc_code_category() has to
            // return 0 to 14 for every code in the list.
            ++counts[size_t(drc_code_category(v.code))];
            ++total;
        }
    return counts;
}

// The shown violations in their colours: the first segment, the second when there is one, a
// circle around the first point for code 9, and an X at a segment's middle when every segment
// asks for one or the segment has no length.
class QT_DRC_PEN : public DRC_PEN {
public:
    explicit QT_DRC_PEN(QPainter& painter) : painter_(painter) {}
    // Width 0 makes a cosmetic pen, one pixel wide at any scale.
    void select_colour(int, uint32_t rgb) override { painter_.setPen(QPen(colour_of(rgb), 0)); }
    void restore() override { painter_.setPen(QPen()); }

private:
    // Held by reference: the painter must outlive the pen. paint_violations() declares the painter
    // first, so it is destroyed last.
    QPainter& painter_;
};

// Stays installed as the overlay painter after the window has gone; the flag test is what stops
// the drawing then.
void paint_violations(QImage& image) {
    if (!g_drc_shown)
        return;
    QPainter painter(&image);
    QT_DRC_PEN pen(painter);
    const bool x_all = drc_x_marker_all();
    auto segment = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const lPOINT a = db_to_screen(x1, y1), b = db_to_screen(x2, y2);
        painter.drawLine(a.x, a.y, b.x, b.y);
        // Zero length is judged on the database coordinates. A short segment whose ends merely
        // fall on the same pixel when zoomed out gets no X unless X markers are on for all.
        if (x_all || (x1 == x2 && y1 == y2)) {
            // The X is sized in pixels and so does not grow with the zoom. Ends at (100,50) and
            // (120,70) give the middle (110,60) and strokes between (106,56) and (114,64) and
            // between (106,64) and (114,56).
            const int mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            painter.drawLine(mx - 4, my - 4, mx + 4, my + 4);
            painter.drawLine(mx - 4, my + 4, mx + 4, my - 4);
        }
    };
    // The callback sets no colour itself. Colours reach the painter through pen, which wraps the
    // same painter and is handed to the walk.
    g_drc_violations.for_each_shown(
        [&](CDRCViolation& v) {
            segment(v.x1, v.y1, v.x2, v.y2);
            if (v.has_second)
                segment(v.x1b, v.y1b, v.x2b, v.y2b);
            if (v.code == k_drc_ring_no_pad) {
                const lPOINT c = db_to_screen(v.x1, v.y1);
                painter.drawEllipse(QPoint(c.x, c.y), 6, 6);
            }
            return false;
        },
        &pen);
}

struct CATEGORY_ROW {
    int category;
    const char* text;
};

} // namespace

CDRCErrorsDisplay* CDRCErrorsDisplay::instance() {
    return g_display;
}

// Returns null without creating anything when messages are quiet or the message sink shows no
// windows. The parent counts only when a window is created; an open one keeps its own.
CDRCErrorsDisplay* CDRCErrorsDisplay::open(QWidget* parent) {
    if (messages_quiet() || !message_sink().shows_windows())
        return nullptr;
    if (!g_display) {
        g_display = new CDRCErrorsDisplay(parent);
        g_display->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The flag has to be set before the repaint requested below, or paint_violations() would
    // return at once.
    g_drc_shown = true;
    g_view_overlay_painter = paint_violations;
    g_display->show();
    g_display->raise();
    // Calling open() on a window that is already there also starts again at the first violation;
    // the argument 1 is the id First.
    g_drc_violations.current = 1;
    navigate_drc_violations(1);
    CTarnView::keep_window_off(g_display, view_cursor());
    if (result_windows().invalidate_view)
        result_windows().invalidate_view();
    return g_display;
}

CDRCErrorsDisplay::CDRCErrorsDisplay(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName("InspectDRCErrors");
    setWindowTitle("Inspect DRC Errors");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    const struct {
        int id;
        const char* text;
        int row, column;
    } rows[] = {{First, "&First", 0, 0},       {Next, "&Next", 0, 1},
                {Previous, "&Previous", 1, 0}, {Closest, "C&losest", 1, 1},
                {ZoomIn, "Zoom &In", 2, 0},    {ZoomOut, "Zoom &Out", 2, 1},
                {Types, "Error &Types", 3, 0}};
    // The ids run from 1 to 7 and index buttons_ directly, so slot 0 stays null and button(0)
    // returns null. The click handler copies the id, because r is gone by the time it runs.
    for (const auto& r : rows) {
        auto* b = new QPushButton(r.text, this);
        b->setObjectName(QString("button%1").arg(r.id));
        buttons_[size_t(r.id)] = b;
        grid->addWidget(b, r.row, r.column);
        connect(b, &QPushButton::clicked, this, [this, id = r.id] { press(id); });
    }
    x_marker_ = new QCheckBox("&X marker for all", this);
    // Set before the signal is connected, so showing the stored state does not write it back or
    // repaint the view.
    x_marker_->setChecked(drc_x_marker_all());
    grid->addWidget(x_marker_, 3, 1);
    connect(x_marker_, &QCheckBox::toggled, this, [](bool on) {
        set_drc_x_marker_all(on);
        if (result_windows().invalidate_view)
            result_windows().invalidate_view();
    });
    layout->addLayout(grid);
    layout->addWidget(new QLabel("Ctrl+PgUp to toggle focus to/from main window", this));
}

// Static, so that the caller needs no window pointer; with no window open the call has no effect.
void CDRCErrorsDisplay::enable_steps(bool previous, bool next) {
    if (!g_display)
        return;
    g_display->buttons_[Previous]->setEnabled(previous);
    g_display->buttons_[Next]->setEnabled(next);
}

void CDRCErrorsDisplay::set_caption(const CString& title) {
    if (g_display)
        g_display->setWindowTitle(QString::fromLatin1(title.GetString()));
}

// Clears the flag before asking for the repaint, so that the repaint removes the violations from
// the view. The pointer test keeps a different window's registration intact.
CDRCErrorsDisplay::~CDRCErrorsDisplay() {
    if (g_display == this)
        g_display = nullptr;
    g_drc_shown = false;
    if (result_windows().invalidate_view)
        result_windows().invalidate_view();
}

QPushButton* CDRCErrorsDisplay::button(int id) const {
    return id >= 0 && id < int(buttons_.size()) ? buttons_[size_t(id)] : nullptr;
}

CString CDRCErrorsDisplay::caption_text() const {
    return CString(windowTitle().toLatin1().constData());
}

// The ids of First, Closest, Next and Previous double as the navigation codes, so their enum
// values must stay in step with navigate_drc_violations(). The window is moved off the view cursor
// after each step.
void CDRCErrorsDisplay::press(int id) {
    switch (id) {
    case First:
    case Next:
    case Previous:
    case Closest:
        navigate_drc_violations(id);
        CTarnView::keep_window_off(this, view_cursor());
        break;
    case ZoomIn:
    case ZoomOut:
        // Zooming is posted as a command instead of being done here, and is skipped when no hook
        // is installed.
        if (result_windows().post_command)
            result_windows().post_command(id == ZoomIn ? 32808u : 32809u);
        break;
    case Types: {
        // The result of the modal run is not needed: the sheet's accept() has already stored
        // everything, and Cancel stores nothing.
        CDRCErrorTypes sheet(this);
        run_modal(sheet);
        break;
    }
    default:
        break;
    }
}

// With WA_DeleteOnClose the object is deleted later, from the event loop. Clearing the flag here
// stops the drawing at once, without waiting for the destructor.
void CDRCErrorsDisplay::closeEvent(QCloseEvent* event) {
    g_drc_shown = false;
    QDialog::closeEvent(event);
}

// ---- Error Types ----

CDRCErrorTypes::CDRCErrorTypes(QWidget* parent) : QDialog(parent) {
    setObjectName("DRCErrorTypes");
    int total = 0;
    const std::array<int, 15> counts = category_counts(total);
    setWindowTitle(QString::fromLatin1(format_cstring("%d DRC Violations", total).GetString()));
    // The sheet works on this copy, so Cancel leaves the real colours alone. It must be filled
    // before page() runs, because paint_swatch() reads it.
    for (int i = 0; i < k_drc_colours; ++i)
        colours_[size_t(i)] = drc_colour(i);
    auto* tabs = new QTabWidget(this);
    // Builds one tab. Colours and categories are numbered separately: Outline is colour 5 but
    // category 4, and Soldermask happens to be 3 in both. An index from one table must not be used
    // in the other.
    auto page = [&](const char* title, const std::vector<std::pair<int, const char*>>& colours,
                    const std::vector<CATEGORY_ROW>& categories) {
        auto* w = new QWidget(tabs);
        auto* grid = new QGridLayout(w);
        int row = 0;
        for (const auto& [index, text] : colours) {
            auto* b = new QPushButton(text, w);
            b->setObjectName(QString("colour%1").arg(index));
            auto* swatch = new QLabel(w);
            swatch->setFixedSize(32, 16);
            swatch->setAutoFillBackground(true);
            colour_buttons_[size_t(index)] = b;
            swatches_[size_t(index)] = swatch;
            // The swatch has to be entered in swatches_ before this call; paint_swatch() does
            // nothing for a null entry.
            paint_swatch(index);
            connect(b, &QPushButton::clicked, this, [this, index = index] {
                const QColor c = QColorDialog::getColor(colour_of(colours_[size_t(index)]), this);
                // Cancelling the colour dialog returns an invalid colour, which leaves the entry
                // unchanged.
                if (c.isValid())
                    set_colour(index, rgb_of(c));
            });
            grid->addWidget(b, row, 0);
            grid->addWidget(swatch, row, 1);
            ++row;
        }
        for (const CATEGORY_ROW& r : categories) {
            auto* box = new QCheckBox(r.text, w);
            box->setObjectName(QString("show%1").arg(r.category));
            // Bit c of the filter shows category c: a filter of 5 has bits 0 and 2 set and ticks
            // Trace to trace and Pad to pad. The count beside a box ignores the filter, so a
            // hidden category still shows how many violations it has.
            box->setChecked((g_drc_category_filter >> r.category) & 1);
            auto* count = new QLabel(QString::number(counts[size_t(r.category)]), w);
            show_[size_t(r.category)] = box;
            counts_[size_t(r.category)] = count;
            grid->addWidget(box, row, 0);
            grid->addWidget(count, row, 1);
            ++row;
        }
        tabs->addTab(w, title);
    };
    page("Violations",
         {{0, "&Trace to trace"}, {1, "Trace to pa&d"}, {2, "&Pad to pad"}, {5, "&Outline"},
          {6, "Sil&kscreen"}, {3, "&Soldermask"}, {4, "&Annular ring"}},
         {{0, "Trace to trace"}, {1, "Trace to pad"}, {2, "Pad to pad"}, {3, "Soldermask"},
          {4, "Outline"}, {5, "Silkscreen"}, {6, "O&uter"}, {7, "Plan&e"}, {8, "T&hermal"},
          {9, "&No pad"}, {10, "Othe&r"}});
    page("More Violations",
         {{7, "PP &Contact"}, {9, "&Unterminated"}, {8, "&Disconnection"}, {10, "&Intersection"}},
         {{11, "Pad to pad contact"}, {13, "Unterminated"}, {12, "Disconnection"},
          {14, "Intersection"}});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDRCErrorTypes::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

void CDRCErrorTypes::paint_swatch(int index) {
    QLabel* s = swatches_[size_t(index)];
    if (!s)
        return;
    QPalette p = s->palette();
    // The label shows its palette's Window colour only because auto-fill was switched on when it
    // was made.
    p.setColor(QPalette::Window, colour_of(colours_[size_t(index)]));
    s->setPalette(p);
}

void CDRCErrorTypes::set_colour(int index, uint32_t rgb) {
    if (index < 0 || index >= k_drc_colours)
        return;
    colours_[size_t(index)] = rgb;
    paint_swatch(index);
}

void CDRCErrorTypes::accept() {
    for (int i = 0; i < k_drc_colours; ++i)
        set_drc_colour(i, colours_[size_t(i)]);
    // Bit 15 belongs to none of the 15 category boxes and is carried over. The rest is rebuilt
    // from the boxes: ticks at 0 and 3 alone give 1 + 8 = 9.
    uint16_t filter = uint16_t(g_drc_category_filter & 0x8000);
    for (int c = 0; c < k_drc_categories; ++c)
        if (show_[size_t(c)] && show_[size_t(c)]->isChecked())
            filter = uint16_t(filter | (1u << c));
    g_drc_category_filter = filter;
    if (g_drc_shown && result_windows().invalidate_view)
        result_windows().invalidate_view();
    // Counted after the new filter is in place, so the caption gives the number of violations
    // shown under it.
    const int32_t n = g_drc_violations.count_shown();
    CDRCErrorsDisplay::set_caption(format_cstring("%d DRC Errors", n));
    QDialog::accept();
}
