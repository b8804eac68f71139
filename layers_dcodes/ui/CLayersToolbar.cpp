/*
 * Draws the layer bar and turns clicks, keys and drops on it into layer operations. The model and
 * the delegate hold no layer data; they read the global tables, so a change shows once the row is
 * repainted. Repaints come from the hooks in g_layer_ui_hooks and from a timer that compares the
 * rows in view with their stored signatures. Mouse and key events are caught in eventFilter, which
 * calls click_layer, double_click_layer or press_key. The current layer lives outside the bar, and
 * refresh() makes the list follow it.
 */
#include "layers_dcodes/ui/CLayersToolbar.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_names.h"
#include "database/layer_palette.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_entry_points.h"
#include "layers_dcodes/layer_bar_rows.h"
#include "layers_dcodes/layer_data_ops.h"
#include "view/selection_state.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <vector>

namespace {

constexpr const char* k_layer_mime = "application/x-quillon-layer";

// The toolbar built last; the hooks reach the bar through this pointer, which is null when there
// is none.
CLayersToolbar* g_bar = nullptr;

QString qt_text(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// Red is in the low byte: 0x0000FF gives red and 0xFF0000 gives blue.
QColor palette_colour(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

LAYER_CHOOSER_BASE one_layer(int layer) {
    return LAYER_CHOOSER_BASE::range_of(layer, layer);
}

// What decides a row's look beside its state word: name, type, colour and the V and insert
// markers.
QString row_signature(int layer) {
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    // The name is put in last because each arg() fills the lowest marker left: a name containing
    // "%1" would otherwise swallow a later value.
    return QString("%1|%2|%3|%4|%5|%6")
        .arg(layer_row_state(layer))
        .arg(int(d.colour))
        .arg(int(d.type))
        .arg(g_stay_visible_layers.contains(layer) ? 1 : 0)
        .arg(QChar::fromLatin1(layer_insert_marker(layer)))
        .arg(qt_text(d.name));
}

void redraw() {
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

} // namespace

// The 255 rows; row i is layer i + 1. It keeps nothing of its own: every answer is read from the
// layer descriptors and tables when asked.
class LayerRowsModel : public QAbstractListModel {
public:
    explicit LayerRowsModel(CLayersToolbar* bar) : QAbstractListModel(bar), bar_(bar) {}

    // Rows exist under the invalid root index only, which is what marks the model as a flat list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 255; }
    QVariant data(const QModelIndex& index, int role) const override {
        const int layer = index.row() + 1;
        if (!index.isValid() || layer < 1 || layer > 255)
            return {};
        if (role == Qt::DisplayRole)
            return qt_text(layer_row_text(layer));
        if (role == Qt::ToolTipRole)
            return qt_text(layer_row_tip(layer));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // The root accepts drops too, so that a layer can be dropped between two rows.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
               Qt::ItemIsDropEnabled;
    }
    Qt::DropActions supportedDropActions() const override {
        return Qt::MoveAction | Qt::CopyAction;
    }
    QStringList mimeTypes() const override { return {k_layer_mime, "text/uri-list"}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        if (indexes.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        // The drag carries the layer number as decimal text: dragging row 4 sends "5", which
        // dropMimeData reads back with toInt().
        data->setData(k_layer_mime, QByteArray::number(indexes.first().row() + 1));
        return data;
    }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                         const QModelIndex&) const override {
        return data && (data->hasFormat(k_layer_mime) || data->hasUrls());
    }
    // A drop on a row (parent) or between rows (row); the layer is moved or the files imported
    // here, so the view never removes a row.
    bool dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                      const QModelIndex& parent) override {
        // A drop on row 4 gives layer 5. A drop between rows arrives with the row below the gap,
        // so a gap above row 4 gives layer 5 as well. A drop on no row has row -1 and gives 0, and
        // one after the last row gives 256; both are refused.
        const int onto = parent.isValid() ? parent.row() + 1 : row + 1;
        if (!data || onto < 1 || onto > 255)
            return false;
        if (data->hasFormat(k_layer_mime)) {
            bar_->drop_layer(data->data(k_layer_mime).toInt(), onto);
            return false;
        }
        QStringList paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        if (!paths.isEmpty())
            bar_->drop_files(onto, paths);
        return false;
    }

    void row_changed(int layer) {
        const QModelIndex i = index(layer - 1);
        emit dataChanged(i, i);
    }
    // A reset makes the view lay out all rows again, but it also loses the current row; reset_rows
    // calls refresh() afterwards to set it again.
    void reset() {
        beginResetModel();
        endResetModel();
    }

private:
    CLayersToolbar* bar_;
};

namespace {

// Paints a row as text, colour swatch and name, left to right, with the widths the toolbar derived
// from its font. It asks the layer tables directly, not the model, because the model gives out
// just the row text and the tip.
class LayerRowDelegate : public QStyledItemDelegate {
public:
    explicit LayerRowDelegate(CLayersToolbar* bar) : QStyledItemDelegate(bar), bar_(bar) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {bar_->swatch_left() + bar_->swatch_width() + 120, bar_->row_height()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int layer = index.row() + 1;
        const QRect r = option.rect;
        p->save();
        p->setFont(option.font);
        p->fillRect(r, Qt::white);
        p->setPen(Qt::black);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        p->drawText(QRect(r.left(), r.top(), bar_->swatch_left(), r.height()), flags,
                    qt_text(layer_row_text(layer)));

        const QColor colour = palette_colour(layer_color(layer));
        const QRect swatch(r.left() + bar_->swatch_left(), r.top() + 1, bar_->swatch_width(),
                           r.height() - 2);
        switch (layer_swatch(layer)) {
        case SWATCH_SOLID:
            p->fillRect(swatch, colour);
            break;
        case SWATCH_OUTLINE:
            p->setPen(colour);
            // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size,
            // so the rectangle is shrunk to stay inside the swatch.
            p->drawRect(swatch.adjusted(0, 0, -1, -1));
            break;
        case SWATCH_HATCH:
            p->fillRect(swatch, QBrush(colour, Qt::DiagCrossPattern));
            break;
        case SWATCH_HIDDEN_EMPTY:
            // White on the white row: the swatch of such a layer cannot be seen.
            p->setPen(Qt::white);
            p->drawRect(swatch.adjusted(0, 0, -1, -1));
            break;
        }

        const QString name = qt_text(
            layer_row_name(layer, g_app_settings.get(settings_field::show_layer_type) != 0));
        if (!name.isEmpty()) {
            p->setPen(Qt::black);
            p->drawText(
                QRect(swatch.right() + 2, r.top(), r.right() - swatch.right() - 1, r.height()),
                flags, name);
        }

        const bool selected = option.state & QStyle::State_Selected;
        const bool focused =
            option.state & QStyle::State_HasFocus || (bar_->list() && bar_->list()->hasFocus());
        // Each row gets a frame, white when not selected. The selected one is black while the list
        // has the keyboard focus and dark red otherwise, which shows whether the key commands will
        // reach the bar.
        p->setPen(!selected ? QColor(Qt::white) : focused ? QColor(Qt::black) : QColor(192, 0, 0));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->restore();
    }

private:
    CLayersToolbar* bar_;
};

} // namespace

CLayersToolbar::CLayersToolbar(QWidget* parent) : QDockWidget("Layers", parent) {
    setObjectName(QString("bar%1").arg(k_bar_id));
    list_ = new QListView(this);
    list_->setObjectName("layerList");
    model_ = new LayerRowsModel(this);
    list_->setModel(model_);
    list_->setItemDelegate(new LayerRowDelegate(this));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setDragEnabled(true);
    list_->setAcceptDrops(true);
    list_->setDropIndicatorShown(true);
    list_->setDragDropMode(QAbstractItemView::DragDrop);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys arrive at the list itself, but mouse events arrive at its viewport, so both need the
    // filter.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    setWidget(list_);
    // Needs list_ and model_ in place, since it ends in reset_rows().
    apply_font();

    // Serves moves made with the keyboard. After a mouse press click_layer has already changed the
    // current layer, and the comparison stops a second call, which would report the layer's
    // description.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                const int layer = index.row() + 1;
                if (index.isValid() && g_db_services.current_layer &&
                    layer != g_db_services.current_layer())
                    click_layer(layer);
            });
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = list_->indexAt(pos);
        if (!index.isValid())
            return;
        // The layer becomes the current one before its menu opens.
        click_layer(index.row() + 1);
        open_menu(index.row() + 1, list_->viewport()->mapToGlobal(pos));
    });

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { check_rows(); });
    // Four checks a second pick up changes in the layer tables that no hook announced.
    timer_->start(250);

    g_bar = this;
    install_layer_bar_hooks();
    refresh(false);
}

CLayersToolbar::~CLayersToolbar() {
    // A bar that a newer one has replaced must not remove the newer one's registration.
    if (g_bar == this) {
        g_bar = nullptr;
        g_layer_ui_hooks = LAYER_UI_HOOKS();
    }
}

CLayersToolbar* CLayersToolbar::current() {
    return g_bar;
}

QAbstractItemModel* CLayersToolbar::model() const {
    return model_;
}

int CLayersToolbar::swatch_width() const {
    // With a row height of 20 the swatch is 33 pixels wide.
    return static_cast<int>(std::lround(1.65 * row_height_));
}

// One handler shared by all toolbars, set through the returned reference; while it is empty,
// open_menu does nothing.
std::function<void(int, QPoint)>& CLayersToolbar::context_menu() {
    static std::function<void(int, QPoint)> menu;
    return menu;
}

void CLayersToolbar::apply_font() {
    const LOGFONT lf = g_app_settings.get(settings_field::layer_bar_font);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Without a face name or a height in the settings the system's fixed-width font stays in use.
    if (lf.lfFaceName[0] && lf.lfHeight != 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        // The sign of lfHeight only tells how the height is measured, so it is dropped: -16 at 96
        // dots per inch gives 16 * 72 / 96 = 12 points.
        const double points = std::abs(lf.lfHeight) * 72.0 / dpi;
        font = QFont(
            QString::fromLatin1(lf.lfFaceName, int(strnlen(lf.lfFaceName, sizeof lf.lfFaceName))));
        font.setPointSizeF(points);
    }
    list_->setFont(font);
    const QFontMetrics metrics(font);
    row_height_ = metrics.height() + 5;
    // The swatch starts after the widest text this allows for, three digits with a mark on either
    // side, so the swatches line up in all rows.
    swatch_left_ = metrics.horizontalAdvance(">255+");
    reset_rows();
}

void CLayersToolbar::reset_rows() {
    model_->reset();
    // With the signatures empty, the next check_rows() treats each row in view as changed and
    // repaints it.
    for (QString& signature : signatures_)
        signature.clear();
    refresh(true);
}

void CLayersToolbar::refresh(bool only_when_needed) {
    // A hidden bar skips the optional refreshes; a call with false goes through regardless, as in
    // the constructor.
    if (!isVisible() && only_when_needed)
        return;
    const int layer = g_db_services.current_layer ? g_db_services.current_layer() : 0;
    const QModelIndex want = layer >= 1 && layer <= 255 ? model_->index(layer - 1) : QModelIndex();
    const bool moved = list_->currentIndex() != want;
    if (moved && want.isValid()) {
        // Unblocked, currentChanged would go back into the toolbar's own handler. The view is not
        // told of the change either, which is why the viewport is updated below.
        QSignalBlocker block(list_->selectionModel());
        list_->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(want);
    }
    if (!only_when_needed || moved)
        list_->viewport()->update();
}

void CLayersToolbar::refresh_row(int layer) {
    if (layer >= 1 && layer <= 255)
        model_->row_changed(layer);
}

// Compares just the rows in view, to keep the timer cheap, and returns how many had changed.
int CLayersToolbar::check_rows() {
    refresh(true);
    const int top = list_->indexAt(QPoint(1, 1)).row();
    // Rounded up so that a partly shown last row counts: a viewport of 100 with rows of 21 gives
    // 5.
    const int rows =
        row_height_ > 0 ? (list_->viewport()->height() + row_height_ - 1) / row_height_ : 0;
    int changed = 0;
    for (int row = std::max(top, 0); row < std::min(255, std::max(top, 0) + rows); ++row) {
        const int layer = row + 1;
        const QString sig = row_signature(layer);
        // Signatures are indexed by layer number, not by row.
        if (sig == signatures_[static_cast<size_t>(layer)])
            continue;
        signatures_[static_cast<size_t>(layer)] = sig;
        refresh_row(layer);
        ++changed;
    }
    return changed;
}

void CLayersToolbar::click_layer(int layer) {
    if (layer < 1 || layer > 255)
        return;
    const int current = g_db_services.current_layer ? g_db_services.current_layer() : 0;
    if (layer != current) {
        // The layer being left becomes the far end of the range for a later double click with
        // Shift or Ctrl.
        anchor_ = current;
        g_selection_state.set_current_layer(layer, true);
    } else {
        report_layer_description(layer);
    }
    refresh(true);
}

void CLayersToolbar::double_click_layer(int layer, Qt::KeyboardModifiers modifiers) {
    if (layer < 1 || layer > 255)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // The first press of a double click has already run click_layer. With layer 3 current, a Shift
    // double click on 7 sets the anchor to 3 and then acts on layers 3 to 7. Without a usable
    // anchor the range is the clicked layer alone.
    const int anchor = anchor_ >= 1 && anchor_ <= 255 ? anchor_ : layer;
    const LAYER_CHOOSER_BASE range =
        LAYER_CHOOSER_BASE::range_of(std::min(anchor, layer), std::max(anchor, layer));
    run_guarded([&] {
        // Both keys together must be tested first, since the next test is also true for them.
        if (shift && ctrl)
            set_layers_visibility(range, false);
        else if (shift || ctrl)
            set_layers_active(range, true, true);
        else
            set_layer_state_bits(one_layer(layer), !LAYER_DESCRIPTORS[layer].is_visible(),
                                 LAYER_VISIBLE, true);
        redraw();
    });
}

// Returns true when the key is used up; false lets the list handle it, as with the arrow keys.
bool CLayersToolbar::press_key(int key) {
    const int layer = list_->currentIndex().isValid() ? list_->currentIndex().row() + 1 : 0;
    if (layer < 1 || layer > 255)
        return false;
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    switch (key) {
    case Qt::Key_Space: {
        const QRect r = list_->visualRect(list_->currentIndex());
        open_menu(layer, list_->viewport()->mapToGlobal(r.bottomRight()));
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        run_guarded(
            [&] { set_layer_state_bits(one_layer(layer), !d.is_visible(), LAYER_VISIBLE, true); });
        return true;
    case Qt::Key_N:
    case Qt::Key_S:
    case Qt::Key_V:
        // With the shortcuts off, the letters go on to the list like other keys.
        if (!g_layer_bar_shortcuts)
            return false;
        run_guarded([&] {
            // S changes this one layer, while N and V go through its board-layer number; the new
            // value is the opposite of this layer's own state.
            if (key == Qt::Key_S)
                set_layer_state_bits(one_layer(layer), !(d.state & LAYER_SCRATCH), LAYER_SCRATCH,
                                     true);
            else if (key == Qt::Key_N)
                set_board_layer_flags(d.bnum, !(d.state & LAYER_NEGATIVE), LAYER_NEGATIVE);
            else
                set_board_layer_flags(d.bnum, !d.is_visible(), LAYER_VISIBLE);
            redraw();
        });
        return true;
    default:
        return false;
    }
}

std::function<bool(int, int)>& CLayersToolbar::confirm_layer_drop() {
    static std::function<bool(int, int)> confirm;
    return confirm;
}

void CLayersToolbar::drop_layer(int from, int onto) {
    // The confirmation is optional: with no function set, the layer is moved without asking.
    if (confirm_layer_drop() && !confirm_layer_drop()(from, onto))
        return;
    run_guarded([&] {
        if (move_layer_with_undo(from, onto))
            redraw();
    });
}

void CLayersToolbar::drop_files(int layer, const QStringList& paths) {
    click_layer(layer);
    run_guarded([&] {
        std::vector<IMPORT_ENTRY> entries;
        // The files go to consecutive layers in the order given: three files dropped on layer 5
        // are aimed at 5, 6 and 7.
        int target = layer;
        for (const QString& path : paths) {
            IMPORT_ENTRY entry;
            entry.path = path.toUtf8().constData();
            entry.kind = import_file_kind(entry.path.GetString());
            if (entry.kind == ImportFileKind::none) {
                // The files before it are read; the walk stops at a file of no known kind.
                if (!entries.empty())
                    import_entries(entries);
                report_error(97, entry.path.GetString());
                // Emptied so that the import after the loop does not read the same files a second
                // time.
                entries.clear();
                break;
            }
            entry.target_layer = target++;
            entries.push_back(entry);
        }
        if (!entries.empty())
            import_entries(entries);
        g_db_services.mark_data_changed();
        redraw();
    });
    // The import may have changed many layers, so all rows are laid out and checked again.
    reset_rows();
}

void CLayersToolbar::open_menu(int layer, QPoint global) {
    if (context_menu())
        context_menu()(layer, global);
}

bool CLayersToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl or Alt are left to the list; Shift alone does not keep a key from
        // press_key.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        return press_key(key->key());
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = list_->indexAt(mouse->position().toPoint());
        // The press is not used up: it goes on to the list, which still needs it to select and to
        // start a drag.
        if (mouse->button() == Qt::LeftButton && index.isValid())
            click_layer(index.row() + 1);
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = list_->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            double_click_layer(index.row() + 1, mouse->modifiers());
            // Used up here, so the list does not act on the double click as well.
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void install_layer_bar_hooks() {
    // The hooks look up the bar at each call instead of keeping a pointer, so they do nothing once
    // it is gone.
    g_layer_ui_hooks.refresh_layer_bar = [](bool only_when_needed) {
        if (CLayersToolbar* bar = CLayersToolbar::current())
            bar->refresh(only_when_needed);
    };
    g_layer_ui_hooks.refresh_layer_row = [](int layer) {
        if (CLayersToolbar* bar = CLayersToolbar::current())
            bar->refresh_row(layer);
    };
}
