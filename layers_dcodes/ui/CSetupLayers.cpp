/*
 * Shows the job's layers in a grid and changes them through buttons, menus, keys, cell edits and
 * file drops. LAYERS_TABLE_ROWS maps rows to layers and cell values; LayersTableModel passes those
 * to the view and remembers what it gave, so refresh_row() can signal single cells, whereas
 * rebuild_rows() reads the rows anew and resets the model. An edit travels from the view through
 * setData() to the callback the constructor installs, which writes the layers first and refreshes
 * the grid, layer bar and drawing afterwards. Larger operations work on layer numbers gathered
 * from the selection, so these must be read before a rebuild. g_table points to the open dialog
 * for the refresh hook and is cleared by the destructor.
 */
#include "layers_dcodes/ui/CSetupLayers.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_palette.h"
#include "database/layer_types.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_bar_menu.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_reorganise.h"
#include "layers_dcodes/layers_table_rows.h"
#include "layers_dcodes/polarity_layers.h"
#include "layers_dcodes/ui/CLayerColor.h"
#include "layers_dcodes/ui/radio_group.h"
#include "layers_dcodes/ui/via_span_picker.h"
#include "platform/CRegistry.h"
#include "platform/ui/run_modal.h"
#include "platform/ui/window_placement.h"
#include "view/selection_state.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdint>
#include <set>
#include <vector>

// Read when a table is constructed and written back by accept(), so the mode in force at OK is the
// one the next table starts in.
bool g_layers_table_by_board_layer = false;

namespace {

// The open table, or null. The hook installed by the constructor tests it at each call, because a
// captureless lambda has no dialog of its own to hold on to.
CSetupLayers* g_table = nullptr;

// The text is taken as UTF-8; the edit callback converts the other way with toUtf8(), so names
// with non-ASCII characters survive a round trip through the grid.
QString qt_text(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// Red sits in the low byte, the reverse of Qt's own 0xRRGGBB order. For example 0xFF8000 gives red
// 0, green 128, blue 255.
QColor bgr_colour(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The design-time widths, the row labels first: the proportions of the first layout.
constexpr int k_design_widths[12] = {21, 40, 120, 50, 45, 45, 40, 50, 30, 30, 30, 30};

// One line of the context menu. A null text makes a separator, and its id is then not looked at.
struct MENU_ENTRY {
    unsigned id;
    // An ampersand marks the mnemonic; what follows a tab is drawn in the shortcut column and
    // binds no key. V, N and S are answered by eventFilter(), F2 by the view's edit trigger.
    const char* text;
};

// Listed in menu order. make_context_menu() leaves out entries that do not fit the clicked cell,
// and run_menu_command() switches on the same ids; those it has no case for (33783, 33784, 33808,
// 33809) go to services_.post. An entry added here needs one of the two.
constexpr MENU_ENTRY k_menu_entries[] = {
    {33411, "Move &Up"},
    {33412, "Move &Down"},
    {540, "&Insert Selection"},
    {0, nullptr},
    {33141, "&Renumber board layers"},
    {33227, "&Order layers by B Layer"},
    {33774, "Combine by B Layer"},
    {33413, "&Compact"},
    {0, nullptr},
    {33098, "Selec&t"},
    {33099, "Deselect"},
    {33100, "&Edit\tF2"},
    {0, nullptr},
    {33427, "&Visible\tV"},
    {33428, "&Negative\tN"},
    {33429, "&Scratch\tS"},
    {33749, "Setup VIA..."},
    {0, nullptr},
    {33783, "Store layer names to file..."},
    {33784, "Load layer names from file..."},
    {33808, "&Guess layer types from name"},
    {33809, "Font size"},
};

// Paint And Scratch of the table's menu: the table's ids with the layer bar's entries whose
// look (text, enabled) they take.
struct PAINT_ENTRY {
    // The id that run_menu_command() receives.
    unsigned id;
    // The key into the items of layer_bar_menu_state(); used for the look alone, never run from
    // here.
    unsigned bar_id;
    // The text shown unless the layer bar supplies a non-empty one of its own.
    const char* text;
};
// The two ids differ in all rows but the last: "Separate" runs as 33418 but takes its look from
// 33414. Mixing them up would leave the entry with its default look or run nothing from the
// switch.
constexpr PAINT_ENTRY k_paint_entries[] = {
    {33418, 33414, "&Separate"},       {33420, 33415, "&Combine"},
    {33424, 33425, "Separate &All"},   {33422, 33426, "Combine A&ll"},
    {33419, 33419, "E&xpose Scratch"},
};

// The entries that only make sense in layer mode.
bool layer_mode_entry(unsigned id) {
    // These commands work on single layers by number. With the table by board layer a row can hold
    // several layers, so make_context_menu() drops them there.
    return id == 33141 || id == 33227 || id == 33411 || id == 33412 || id == 540 || id == 33774 ||
           id == 33749;
}

} // namespace

// The table's cells, read from the layers each time they are asked. The model also keeps, per
// cell, the values it last handed to the view (text, check, background and foreground), so
// that a row's refresh signals only the cells whose shown value changed: a setter changes one or
// two cells of its row, and every signalled cell costs the view a repaint of its rectangle.
class LayersTableModel : public QAbstractTableModel {
public:
    using Edit = std::function<bool(int row, int column, const QVariant& value, int role)>;

    // The rows are borrowed, not owned, and have to be filled already: forget_shown() sizes its
    // record from their count.
    LayersTableModel(LAYERS_TABLE_ROWS* rows, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows) {
        forget_shown();
    }
    // Installs the function that does the writing. Until then setData() refuses each edit.
    void set_edit(Edit edit) { edit_ = std::move(edit); }

    // The table is flat, so a valid parent, which would be a cell, has no children. The same holds
    // for the columns.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : rows_->row_count();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : k_layers_table_columns;
    }
    // Besides answering the view this records the answer, which is what refresh_row() later
    // compares with. It is const for Qt's sake, hence the mutable record.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        QVariant v = value(index.row(), index.column(), role);
        const int slot = shown_slot(role);
        // Cells are stored row after row: with C columns, row 2 and column 3 is at 2 * C + 3. The
        // size test below covers rows that have appeared since the last reset; they are answered
        // but not recorded.
        const size_t cell = size_t(index.row()) * k_layers_table_columns + index.column();
        if (slot >= 0 && cell < shown_.size()) {
            shown_[cell].values[slot] = v;
            shown_[cell].known |= uint8_t(1u << slot);
        }
        return v;
    }
    // The column titles come from a fixed table, the row labels from the rows, since their meaning
    // changes with the mode.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section >= 0 && section < k_layers_table_columns
                       ? QString(k_layers_table_titles[section])
                       : QString();
        return qt_text(rows_->row_label(section));
    }
    // Decides how a cell can be changed: columns from k_col_visible on are check boxes, the
    // editable ones before it open an editor. This depends on the column constants keeping the
    // check columns last.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // The area outside the cells must accept drops as well, or the view would not offer the
        // gaps between rows as targets.
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
        const int column = index.column();
        // A row without layers has nothing to write to, so it can be selected but not edited.
        if (!rows_->column_editable(column) || rows_->row_layers(index.row()).empty())
            return f;
        if (column >= k_col_visible)
            return f | Qt::ItemIsUserCheckable;
        return f | Qt::ItemIsEditable;
    }
    // The model writes nothing and signals nothing itself; the callback changes the layers and
    // calls refresh_row() for the rows it touched. Its result tells the view whether a value was
    // taken.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || !edit_)
            return false;
        return edit_(index.row(), index.column(), value, role);
    }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    QStringList mimeTypes() const override { return {"text/uri-list"}; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                         const QModelIndex&) const override {
        // A board layer's row may stand for several layers, so one file name could not be
        // assigned; drops are refused in that mode, here and again in dropMimeData().
        return data && data->hasUrls() && !rows_->by_board_layer();
    }
    // The first dropped file's full path names the layer of the row dropped on.
    bool dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                      const QModelIndex& parent) override {
        // Dropped on a cell, the parent is that cell; dropped between rows, the parent is invalid
        // and row counts. Outside the rows both are missing, Qt passes -1, and the drop is refused
        // below.
        const int target = parent.isValid() ? parent.row() : row;
        if (!data || !data->hasUrls() || rows_->by_board_layer() || target < 0)
            return false;
        const QList<QUrl> urls = data->urls();
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return false;
        run_guarded([&] {
            rename_layer(rows_->shown_layer(target),
                         urls.first().toLocalFile().toUtf8().constData());
        });
        // Runs whether or not the renaming succeeded; with nothing changed it signals nothing.
        refresh_row(target);
        // The name has been set by now. Answering false keeps the view from accepting the drop
        // event as a completed transfer of data into the model.
        return false;
    }

    // Signals the row's cells whose values differ from those last handed to the view; none
    // when nothing shown changed. A cell the view never asked for is not signalled: the view
    // asks for it when it first paints it.
    void refresh_row(int row) {
        // Callers pass what row_of_layer() or the current cell gave them, so a row outside the
        // table is simply ignored.
        if (row < 0 || row >= rowCount({}))
            return;
        // The row labels are the layer (or board layer) numbers: a setter never changes them, and
        // a header change would have the header measure every section again.
        // One signal per cell: the view repaints a single changed cell's rectangle, but the
        // whole viewport for a range of cells.
        if (shown_.size() < size_t(rowCount({})) * k_layers_table_columns) {
            // Rows came without a reset: nothing is known of them.
            emit dataChanged(index(row, 0), index(row, k_layers_table_columns - 1));
            return;
        }
        // Hiding a loaded layer, for example, alters the check of its Visible cell and the
        // background of its Name cell: these two are signalled and the rest of the row is left
        // alone.
        for (int column = 0; column < k_layers_table_columns; ++column) {
            SHOWN_CELL& cell = shown_[size_t(row) * k_layers_table_columns + column];
            bool changed = false;
            // Stops at the first difference, since one is enough to repaint the cell. Slots
            // without their known bit are skipped, because an empty QVariant there would look like
            // a change.
            for (int slot = 0; slot < k_shown_slots && !changed; ++slot)
                changed = (cell.known & (1u << slot)) &&
                          cell.values[slot] != value(row, column, k_shown_roles[slot]);
            if (!changed)
                continue;
            // The view asks again when it repaints the cell, and records what it gets then.
            cell.known = 0;
            emit dataChanged(index(row, column), index(row, column));
        }
    }
    // Call it after the rows are rebuilt: the record takes its size from their new count. It has
    // to be emptied before endResetModel(), when the view starts asking again and fills it.
    void reset() {
        beginResetModel();
        forget_shown();
        endResetModel();
    }

private:
    // The roles whose values the view shows; every other role is always empty.
    static constexpr int k_shown_slots = 4;
    // The order has to match the slot numbers of shown_slot(), as refresh_row() turns a slot back
    // into a role through this array.
    static constexpr int k_shown_roles[k_shown_slots] = {Qt::DisplayRole, Qt::CheckStateRole,
                                                         Qt::BackgroundRole, Qt::ForegroundRole};
    // Maps a role to its place in SHOWN_CELL, -1 for roles that are not recorded. Display and edit
    // share slot 0 because value() answers both alike.
    static int shown_slot(int role) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: // the same text
            return 0;
        case Qt::CheckStateRole:
            return 1;
        case Qt::BackgroundRole:
            return 2;
        case Qt::ForegroundRole:
            return 3;
        default:
            return -1;
        }
    }
    // What the view was last given for one cell.
    struct SHOWN_CELL {
        // Indexed by shown_slot(). An entry means something only while its bit in known is set, as
        // an empty value can also be a genuine answer.
        QVariant values[k_shown_slots];
        uint8_t known = 0; // bit k: values[k] was handed to the view
    };

    // Empties the record and sizes it for the present rows. Clearing first matters: resize() alone
    // would keep old cells, and their values belong to rows that may now show other layers.
    void forget_shown() {
        shown_.clear();
        shown_.resize(size_t(rows_->row_count()) * k_layers_table_columns);
    }

    // Computes a cell afresh from the layers, without touching the record, so refresh_row() can
    // compare the present value with the recorded one.
    QVariant value(int row, int column, int role) const {
        // Below 1 when the row has no layer to show; the colour and descriptor lookups below test
        // for that before using it as an index.
        const int layer = rows_->shown_layer(row);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return qt_text(rows_->cell_text(row, column));
        case Qt::CheckStateRole: {
            const int check = rows_->cell_check(row, column);
            // A negative check means the cell has no check box. An empty value makes the view draw
            // none, whereas Unchecked would draw an empty box.
            if (check < 0)
                return {};
            return check ? Qt::Checked : Qt::Unchecked;
        }
        case Qt::BackgroundRole: {
            const bool data = rows_->row_has_data(row);
            // Comes before the test for data, so the colour of an empty layer is shown too.
            if (column == k_col_colour && layer > 0)
                return QBrush(bgr_colour(layer_color(layer)));
            // A loaded but hidden layer gets a grey cross-hatched name; an empty one keeps the
            // plain grey below.
            if (column == k_col_name && data && layer > 0 && !LAYER_DESCRIPTORS[layer].is_visible())
                return QBrush(QColor(128, 128, 128), Qt::DiagCrossPattern);
            return QBrush(data ? QColor(Qt::white) : QColor(192, 192, 192));
        }
        case Qt::ForegroundRole:
            // Text in the colour of its own background: the cell appears as a plain swatch
            // although it has a value.
            if (column == k_col_colour && layer > 0)
                return QBrush(bgr_colour(layer_color(layer)));
            return {};
        default:
            return {};
        }
    }

    LAYERS_TABLE_ROWS* rows_;
    // Set through set_edit(); it captures the dialog.
    Edit edit_;
    // Mutable because data() is const yet has to note what it hands out.
    mutable std::vector<SHOWN_CELL> shown_;
};

namespace {

// The Type column edits through a list of the type abbreviations.
class TypeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The entries follow k_layer_type_list_order, not the numeric order of the types. Edits
    // therefore go by the abbreviation's text, never by the index in the list.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        for (const unsigned char type : k_layer_type_list_order)
            combo->addItem(qt_text(layer_type_abbrev(type)));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // findText() answers -1 for a text that is not in the list; the first entry is then
        // preselected instead of leaving the box blank.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Passing the text through setData() brings the choice to the same callback as a typed
        // value, which also spreads it to the other selected rows.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

// The order of the steps counts: the rows exist before the model that reads them, the view has its
// model before the delegate and selection are used, and rebuild_rows() runs before the widths,
// which may be measured from the cells.
CSetupLayers::CSetupLayers(Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)),
      rows_(std::make_unique<LAYERS_TABLE_ROWS>(g_layers_table_by_board_layer)) {
    setObjectName("CSetupLayers");
    setWindowTitle("Layers Table");
    g_table = this;
    // Lets code elsewhere refresh the row of one layer without knowing the dialog. The destructor
    // takes the hook out again.
    g_layer_ui_hooks.refresh_table_row = [](int layer) {
        if (g_table)
            g_table->refresh_layer(layer);
    };

    table_ = new QTableView(this);
    table_->setObjectName("layers_table");
    model_ = new LayersTableModel(rows_.get(), this);
    // The one place where edits of cells arrive, both check marks and texts. It returns whether
    // anything changed, which setData() passes on to the view.
    model_->set_edit([this](int row, int column, const QVariant& value, int role) {
        bool changed = false;
        // Decided before anything is written. An edit in a row outside the selection changes that
        // row alone, even if others are selected.
        const bool selected = table_->selectionModel()->isRowSelected(row, {});
        // The edited row stays first, because the text branch below handles targets[0] separately
        // and copies its result to the others.
        std::vector<int> targets{row};
        // A value given to a selected row goes to every selected row.
        if (selected)
            for (const QModelIndex& i : table_->selectionModel()->selectedRows())
                if (i.row() != row)
                    targets.push_back(i.row());
        run_guarded([&] {
            if (role == Qt::CheckStateRole) {
                const bool on = value.toInt() == Qt::Checked;
                // set_check() stands before the || on purpose: the other way round, the first
                // success would short-circuit the calls for the remaining rows.
                for (const int r : targets)
                    changed = rows_->set_check(r, column, on) || changed;
            } else if (role == Qt::EditRole) {
                const CString text(value.toString().toUtf8().constData());
                // Tried on the edited row first. If the text is not taken there, changed stays
                // false and the loop below leaves the other rows untouched.
                changed = rows_->set_cell(row, column, text);
                // The edited layer's value, as it was taken, goes to the other rows.
                const CString taken = rows_->cell_text(row, column);
                // Starts at 1, as targets[0] is done. Names are passed on exactly as typed; for
                // the other columns the text the cell now shows is used, so the rows end up with
                // the same accepted value.
                for (size_t i = 1; changed && i < targets.size(); ++i)
                    rows_->set_cell(targets[i], column, column == k_col_name ? text : taken);
            }
        });
        // Outside the guarded part, so rows changed before an error are still brought up to date
        // on the screen.
        if (changed) {
            for (const int r : targets)
                model_->refresh_row(r);
            if (g_layer_ui_hooks.refresh_layer_bar)
                g_layer_ui_hooks.refresh_layer_bar(false);
            if (g_db_services.redraw_view)
                g_db_services.redraw_view();
        }
        return changed;
    });
    table_->setModel(model_);
    // A view does not own its delegates, so the table is given as parent to have it deleted along
    // with it.
    table_->setItemDelegateForColumn(k_col_type, new TypeDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    // Makes the view emit customContextMenuRequested, handled below. The event filter sees the
    // event on the viewport beforehand and may take it for the grid's own menu.
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->setAcceptDrops(true);
    table_->setDropIndicatorShown(true);
    table_->setDragDropMode(QAbstractItemView::DropOnly);
    // Two filters are needed: key presses arrive at the table itself, double clicks and context
    // menu events at its viewport.
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    // The font of "Font size..." (7 to 20 points).
    const int points = g_app_settings.get(settings_field::layers_table_font_points);
    // A stored size outside the range, such as 0 or 25, is ignored and the dialog's normal font
    // stays.
    if (points >= 7 && points <= 20 && table_->font().pointSize() != points) {
        QFont font = table_->font();
        font.setPointSize(points);
        table_->setFont(font);
    }
    // A click beside the rows passes -1 for both row and column, which removes the entries that
    // need a row. popup() returns at once, so the menu has to delete itself when it closes.
    connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = table_->indexAt(pos);
        QMenu* menu = make_context_menu(index.isValid() ? index.row() : -1,
                                        index.isValid() ? index.column() : -1);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(table_->viewport()->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    auto* buttons1 = new QHBoxLayout;
    auto* buttons2 = new QHBoxLayout;
    // Builds a button of either row, connects its command and returns it, so that the ones limited
    // to layer mode can be collected.
    const auto button = [this](QHBoxLayout* row, const char* name, const char* text,
                               const char* tip, std::function<void()> run) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(name);
        if (tip)
            b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default otherwise, and Enter could then trigger the
        // one that has the focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [run] { run(); });
        row->addWidget(b);
        return b;
    };
    // Both visibility buttons touch all layers, so the rows are rebuilt as a whole instead of
    // refreshed one by one. The argument 1 switches on and -1 toggles.
    button(buttons1, "all_visible", "All On", "Make all layers visible", [this] {
        set_all_layers_visible(1);
        rebuild_rows();
    });
    button(buttons1, "toggle_visible", "Toggle", "Toggle visibility of all layers", [this] {
        set_all_layers_visible(-1);
        rebuild_rows();
    });
    button(buttons1, "select_all", "&All", nullptr, [this] { select_all_rows(); });
    button(buttons1, "select_none", "&None", nullptr, [this] { select_no_rows(); });
    button(buttons1, "select_invert", "&Invert", nullptr, [this] { invert_rows(); });
    button(buttons1, "select_loaded", "&Loaded", nullptr, [this] { select_loaded_rows(); });
    button(buttons1, "delete", "&Delete", nullptr, [this] { delete_selected(); });
    button(buttons1, "control1345", "&Print...", "Print layers setup table",
           [this] { print_table(); });
    // rebuild_rows() enables or disables the collected buttons with the mode. These four address
    // layers by number or name, which a board layer's row does not give one of.
    layer_mode_buttons_.push_back(
        button(buttons2, "swap", "S&wap...", nullptr, [this] { move_selected(2); }));
    layer_mode_buttons_.push_back(
        button(buttons2, "replicate", "&Replicate...", nullptr, [this] { move_selected(1); }));
    layer_mode_buttons_.push_back(
        button(buttons2, "transfer", "&Transfer...", nullptr, [this] { move_selected(0); }));
    layer_mode_buttons_.push_back(
        button(buttons2, "path", "&Path...", nullptr, [this] { change_name_paths(); }));
    by_board_ = new QCheckBox("&By Board Layer", this);
    by_board_->setObjectName("by_board_layer");
    // Set before the signal is connected; otherwise the initial state would already call
    // set_by_board_layer() in a half-built dialog.
    by_board_->setChecked(g_layers_table_by_board_layer);
    connect(by_board_, &QCheckBox::toggled, this, [this](bool on) { set_by_board_layer(on); });
    buttons2->addWidget(by_board_);
    buttons2->addStretch();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(box, &QDialogButtonBox::accepted, this, &CSetupLayers::accept);
    buttons2->addWidget(box);
    layout->addLayout(buttons1);
    layout->addLayout(buttons2);
    resize(700, 520);

    rebuild_rows();
    restore_widths();
    restore_placement();
    // Without the service the table opens on layer 1.
    const int layer = g_db_services.current_layer ? g_db_services.current_layer() : 1;
    const QModelIndex current = model_->index(rows_->row_holding(layer), k_col_name);
    // NoUpdate moves the current cell without selecting its row. A selected row would turn the
    // first click on a selection command into one on this layer.
    table_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    table_->scrollTo(current);
}

// Touches the global pointer and the hook only if they still belong to this dialog, so a table
// that took over in the meantime keeps its own.
CSetupLayers::~CSetupLayers() {
    if (g_table == this) {
        g_table = nullptr;
        g_layer_ui_hooks.refresh_table_row = nullptr;
    }
}

CSetupLayers* CSetupLayers::current() {
    return g_table;
}

// The label for the row headers in each mode, shown as their tooltip by rebuild_rows().
QString CSetupLayers::row_header_title() const {
    return rows_->by_board_layer() ? "BL#" : "L#";
}

// Reads the rows anew, then resets the model, in that order, because the reset sizes its record
// from them. A reset clears the view's selection and current cell, so callers fetch the rows or
// layers they still need beforehand. Use refresh_layer() where only the values of a few rows
// changed.
void CSetupLayers::rebuild_rows() {
    rows_->rebuild();
    model_->reset();
    for (QWidget* b : layer_mode_buttons_)
        b->setEnabled(!rows_->by_board_layer());
    table_->setCornerButtonEnabled(false);
    table_->verticalHeader()->setToolTip(row_header_title());
}

// Keeps selection and scroll position, unlike rebuild_rows(). A layer with no row in the table
// falls out in refresh_row()'s range test.
void CSetupLayers::refresh_layer(int layer) {
    model_->refresh_row(rows_->row_of_layer(layer));
}

// Serves both the check box and callers in code. If the box differs from on, setting it emits
// toggled, which calls this again with the two equal; that second call does the work and the first
// one returns, so the rows are rebuilt once.
void CSetupLayers::set_by_board_layer(bool on) {
    if (by_board_->isChecked() != on) {
        by_board_->setChecked(on); // toggled comes back here
        return;
    }
    rows_->set_mode(on);
    rebuild_rows();
}

// Gives -1 when there is no current cell, for instance right after a reset.
int CSetupLayers::current_row() const {
    const QModelIndex i = table_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Hands -1 on to the rows when no cell is current; callers test the result for being below 1
// before using it as a layer.
int CSetupLayers::current_layer_of_table() const {
    return rows_->shown_layer(current_row());
}

// Collects the layers behind the selected rows, several per row when the table goes by board
// layer. The set makes the result ascending and free of duplicates, and callers rely on it:
// front() is the lowest layer and back() the highest.
std::vector<int> CSetupLayers::selected_layers() const {
    std::set<int> layers;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows())
        for (const int l : rows_->row_layers(i.row()))
            layers.insert(l);
    return {layers.begin(), layers.end()};
}

// Replaces the selection in a single step, so the view is notified once. Rows outside the table
// are skipped, and an empty list clears the selection.
void CSetupLayers::select_rows(const std::vector<int>& rows) {
    QItemSelection selection;
    for (const int r : rows)
        if (r >= 0 && r < model_->rowCount({}))
            selection.select(model_->index(r, 0), model_->index(r, k_layers_table_columns - 1));
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CSetupLayers::select_all_rows() {
    table_->selectAll();
}

void CSetupLayers::select_no_rows() {
    table_->selectionModel()->clearSelection();
}

// The unselected rows are gathered in full before select_rows() changes the selection they are
// read from.
void CSetupLayers::invert_rows() {
    std::vector<int> rows;
    for (int r = 0; r < model_->rowCount({}); ++r)
        if (!table_->selectionModel()->isRowSelected(r, {}))
            rows.push_back(r);
    select_rows(rows);
}

void CSetupLayers::select_loaded_rows() {
    std::vector<int> rows;
    for (int r = 0; r < model_->rowCount({}); ++r)
        if (rows_->row_has_data(r))
            rows.push_back(r);
    select_rows(rows);
}

// Deletes the data of the selected layers that hold any; empty ones are neither passed on nor
// counted. With 5 layers selected and 2 of them loaded it reports and returns 2. The rows stay,
// shown as empty after the rebuild.
int CSetupLayers::delete_selected() {
    int deleted = 0;
    run_guarded([&] {
        LAYER_CHOOSER_BASE set;
        for (const int l : selected_layers())
            if (layer_has_data(l)) {
                set.set(l, true);
                ++deleted;
            }
        if (deleted)
            DeleteLayerData(set, k_delete_everything, false, false);
        report_operation_count(deleted, "layer", "deleted");
    });
    rebuild_rows();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    return deleted;
}

// Carries out the Transfer (0), Replicate (1) and Swap (2) buttons. Two layers to swap need no
// question; otherwise a destination is asked for. One source goes through MoveLayerData() for
// replicating and swapping, everything else through transfer_layers().
void CSetupLayers::move_selected(int mode) {
    const std::vector<int> sources = selected_layers();
    if (sources.empty()) {
        show_error("You need to select one or more layers first");
        return;
    }
    run_guarded([&] {
        if (mode == LAYER_SWAP && sources.size() > 2)
            throw_error("You need to select one or two layers to swap");
        // The second selected layer is itself the target, passed as a range of one. Since the
        // sources are ascending, the lower layer is the source.
        if (mode == LAYER_SWAP && sources.size() == 2) {
            MoveLayerData(LAYER_SWAP, sources[0],
                          LAYER_CHOOSER_BASE::range_of(sources[1], sources[1]), false);
            return;
        }
        // Indexed by mode, so the order of the words must follow the mode values.
        static const char* const k_words[3] = {"Transfer", "Replicate", "Swap"};
        QString caption = k_words[mode];
        caption += sources.size() == 1 ? QString(" Layer %1 ").arg(sources[0])
                                       : QString(" Selected Layers ");
        caption += mode == LAYER_SWAP ? "With" : "To";
        // Proposes the layer after the last source, limited to the highest number: sources 3 to 5
        // propose 6, and source 255 proposes 255 again.
        QString text = QString::number(std::min(sources.back() + 1, 255));
        // The text goes in as the proposal and comes back as the user's entry. Without the
        // service, or on a cancelled question, nothing is moved.
        if (!services_.ask_range || !services_.ask_range(caption, &text))
            return;
        const std::string entered = text.toStdString();
        CString error;
        int first = 0, last = 0;
        // A single layer can be replicated to a whole range, so both ends of the entry count.
        // Swapping has one partner, hence first is used for both ends.
        if (sources.size() == 1 && mode != LAYER_TRANSFER) {
            LAYER_CHOOSER_BASE target;
            if (!destination_range(1, entered.c_str(), &first, &last, &error))
                throw_error("%s", error.GetString());
            target = LAYER_CHOOSER_BASE::range_of(first, mode == LAYER_SWAP ? first : last);
            MoveLayerData(mode, sources[0], target, false);
            return;
        }
        // Here the sources keep their count at the destination, so destination_range() is told how
        // many layers have to fit and only first is passed on.
        if (!destination_range(static_cast<int>(sources.size()), entered.c_str(), &first, &last,
                               &error))
            throw_error("%s", error.GetString());
        const int moved = transfer_layers(sources, first, mode == LAYER_REPLICATE, &error);
        if (moved < 0)
            throw_error("%s", error.GetString());
        CString verb;
        // The reported range follows from the count: three sources placed from layer 10 on read as
        // layers 10 to 12.
        verb.Format(
            "%s to %s", mode == LAYER_REPLICATE ? "replicated" : "transferred",
            layer_range_text(first, first + static_cast<int>(sources.size()) - 1).GetString());
        report_operation_count(moved, "layer", verb.GetString());
        if (moved > 0) {
            rebuild_rows();
            std::vector<int> rows;
            for (int i = 0; i < static_cast<int>(sources.size()); ++i)
                rows.push_back(first + i - 1);
            select_rows(rows);
        }
    });
    model_->reset();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

// Builds the layer menu for a clicked cell, with -1 for a click outside the cells. Entries that
// cannot apply are left out instead of greyed, apart from those that need a service. The caller
// shows the menu and arranges for its deletion.
QMenu* CSetupLayers::make_context_menu(int row, int column) {
    // The current cell moves to the click; the selected rows stay as they are.
    if (row >= 0)
        table_->selectionModel()->setCurrentIndex(model_->index(row, std::max(column, 0)),
                                                  QItemSelectionModel::NoUpdate);
    const int layer = rows_->shown_layer(row);
    const bool board = rows_->by_board_layer();
    // The test for a positive layer comes first, as a click outside the rows yields no layer to
    // ask about.
    const bool has_data = layer > 0 && layer_has_data(layer);
    auto* menu = new QMenu(this);
    menu->setObjectName("layers_table_menu");
    for (const MENU_ENTRY& e : k_menu_entries) {
        if (!e.text) {
            menu->addSeparator();
            continue;
        }
        const unsigned id = e.id;
        if (board && layer_mode_entry(id))
            continue;
        // In layer mode these act on the clicked row, so a click beside the rows does not offer
        // them.
        if (!board && row < 0 &&
            (id == 33098 || id == 33099 || id == 33411 || id == 33412 || id == 540))
            continue;
        if ((id == 33411 || id == 33412) && !has_data)
            continue;
        // There must be something to insert; run_menu_command() takes the first selected layer
        // without asking again.
        if (id == 540 && selected_layers().empty())
            continue;
        // The span picker makes sense for via layers alone. The range test guards the array access
        // that follows it.
        if (id == 33749 && (layer < 1 || !LAYER_DESCRIPTORS[layer].is_via()))
            continue;
        if (id == 33100 && column != k_col_board_layer && column != k_col_name &&
            column != k_col_type && column != k_col_colour)
            continue;
        QString text = QString::fromUtf8(e.text);
        // Names the block that would move: from the clicked layer up to the last loaded one
        // without a gap. Clicking layer 3 with 4 and 5 loaded and 6 empty shows the range 3 to 5.
        // The limit of 255 keeps the lookup inside the layer numbers.
        if (id == 33411 || id == 33412) {
            int last = layer;
            while (last < 255 && layer_has_data(last + 1))
                ++last;
            text += " " + qt_text(layer_range_text(layer, last));
        }
        QAction* a = menu->addAction(text);
        a->setData(id);
        // The three ids are consecutive and index the masks: 33428 - 33427 = 1 picks
        // LAYER_NEGATIVE. run_menu_command() uses the same arithmetic for its columns, so both
        // arrays have to keep this order.
        if (id >= 33427 && id <= 33429) {
            static constexpr unsigned masks[3] = {LAYER_VISIBLE, LAYER_NEGATIVE, LAYER_SCRATCH};
            a->setCheckable(true);
            a->setChecked(layer > 0 && (LAYER_DESCRIPTORS[layer].state & masks[id - 33427]));
            a->setEnabled(layer > 0);
        }
        // These are carried out by the owner of the dialog through post; without it they stay
        // visible but disabled.
        if ((id == 33783 || id == 33784 || id == 33808 || id == 33809) && !services_.post)
            a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, id] { run_menu_command(id); });
    }
    add_paint_and_scratch_menu(menu, layer);
    return menu;
}

void CSetupLayers::add_paint_and_scratch_menu(QMenu* menu, int layer) {
    menu->addSeparator();
    QMenu* paint = menu->addMenu("&Paint And Scratch");
    paint->setObjectName("paint_and_scratch");
    // Without a layer an empty state is used, since the layer bar's state is worked out for a
    // particular layer.
    const LAYER_BAR_MENU_STATE state =
        layer >= 1 ? layer_bar_menu_state(layer, false) : LAYER_BAR_MENU_STATE{};
    for (const PAINT_ENTRY& e : k_paint_entries) {
        QAction* a = paint->addAction(QString::fromUtf8(e.text));
        a->setData(e.id);
        // Looked up by the layer bar's id, not by the id the entry runs. If the bar has no such
        // item, the entry keeps its default text and stays enabled.
        const auto look = state.items.find(e.bar_id);
        if (layer < 1) {
            // Without a row only the entries of every layer are offered.
            a->setEnabled(e.id == 33424   ? any_layer_needs_separation()
                          : e.id == 33422 ? has_combinable_layers()
                                          : false);
        } else if (look != state.items.end()) {
            a->setEnabled(look->second.enabled);
            // An empty text means the bar has no wording of its own, so the default set above
            // remains.
            if (!look->second.text.IsEmpty())
                a->setText(qt_text(look->second.text));
        }
        const unsigned id = e.id;
        connect(a, &QAction::triggered, this, [this, id] { run_menu_command(id); });
    }
}

// Runs the commands of the layer menu and of its Paint And Scratch submenu. They work on the
// current cell, which make_context_menu() has moved to the clicked one.
void CSetupLayers::run_menu_command(unsigned id) {
    // Row and layer are taken before the command runs, since the rebuild at the end loses the
    // current cell.
    const int row = current_row();
    const int layer = current_layer_of_table();
    run_guarded([&] {
        switch (id) {
        case 33411:
        case 33412:
            select_no_rows();
            // The direction is -1 for up and 1 for down, starting from the same block that the
            // menu entry names. A refusal is only a status message, as nothing has been changed.
            if (!move_loaded_block(layer, id == 33411 ? -1 : 1))
                show_status("The layers cannot move there: the layers next to them hold data");
            break;
        case 540: {
            const std::vector<int> selected = selected_layers();
            // Finds the end of the unbroken run that starts at the lowest selected layer. With 4,
            // 5, 6 and 9 selected, e stops at 6, so layers 4 to 6 are inserted before the clicked
            // layer and 9 stays where it is.
            int e = selected.front();
            while (std::find(selected.begin(), selected.end(), e + 1) != selected.end())
                ++e;
            CString error;
            const int moved = insert_layers_before(selected.front(), e, layer, &error);
            if (moved < 0)
                throw_error("%s", error.GetString());
            report_operation_count(moved, "layer", "moved");
            select_no_rows();
            break;
        }
        case 33141:
            report_operation_count(renumber_board_layers(), "layer", "renumbered");
            break;
        case 33227:
            order_layers_by_board_layer();
            break;
        case 33774:
            combine_by_board_layer();
            break;
        case 33413:
            compact_job_layers();
            break;
        case 33098:
        case 33099:
            table_->selectionModel()->select(
                model_->index(row, 0),
                (id == 33098 ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                    QItemSelectionModel::Rows);
            return;
        case 33100:
            table_->edit(table_->currentIndex());
            return;
        case 33749:
            pick_via_span(layer, this);
            break;
        case 33418:
            separate_one_layer(layer);
            break;
        case 33424:
            separate_all_layers();
            break;
        case 33420:
            combine_at_layer(layer);
            break;
        case 33422:
            combine_all_board_layers();
            break;
        case 33419:
            expose_scratch(layer);
            break;
        case 33427:
        case 33428:
        case 33429: {
            static constexpr int columns[3] = {k_col_visible, k_col_negative, k_col_scratch};
            const int column = columns[id - 33427];
            // Toggles: a check of 1 becomes off, any other value becomes on. Only the current row
            // is affected here, unlike a click on the check box of a selected row.
            rows_->set_check(row, column, rows_->cell_check(row, column) != 1);
            break;
        }
        default:
            if (services_.post)
                services_.post(id);
            return;
        }
    });
    rebuild_rows();
    RefreshLayersUi();
    // The services are optional, so each is tested before it is called. The data is marked as
    // changed before the redraw is asked for.
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

// Rewrites the paths in the names of the selected layers after asking how. The dialog shows both
// folders, because two of its choices refer to them by name only.
void CSetupLayers::change_name_paths() {
    const std::vector<int> layers = selected_layers();
    if (layers.empty()) {
        report_error(93);
        return;
    }
    const QString current_folder = QDir::currentPath();
    // Without a job folder service the current directory stands in, so the choices concerning the
    // job still have a folder to work with.
    const QString job_folder = services_.job_folder ? services_.job_folder() : current_folder;
    QDialog dialog(this);
    dialog.setObjectName("dialog506");
    dialog.setWindowTitle("Manipulate layer name for selected layers");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Current directory: " + current_folder, &dialog));
    layout->addWidget(new QLabel("Job directory: " + job_folder, &dialog));
    // The id of the checked button is passed on as the mode of change_layer_name_paths(), so the
    // order of the texts has to follow the mode values. Stripping the path is preselected.
    QButtonGroup* choices = add_radio_group(
        &dialog, layout, "Layer names",
        {"&Strip path (leave only name)", "Make &relative to current directory",
         "Make relative to &job directory", "&Fill in full path (prefix by job directory)"},
        k_path_strip);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    run_guarded([&] {
        const int changed = change_layer_name_paths(layers, choices->checkedId(),
                                                    CString(current_folder.toUtf8().constData()),
                                                    CString(job_folder.toUtf8().constData()));
        report_operation_count(changed, "layer name", "changed");
    });
    // Refreshing single rows is enough, as only names changed, and it keeps the selection for a
    // further command. Rows whose name came out the same are not repainted.
    for (const int l : layers)
        refresh_layer(l);
    if (g_layer_ui_hooks.refresh_layer_bar)
        g_layer_ui_hooks.refresh_layer_bar(false);
}

// Lets the user choose a colour for the current row's layer and, if that row is selected, gives it
// to the layers of all selected rows.
void CSetupLayers::colour_command() {
    const int row = current_row();
    const int layer = rows_->shown_layer(row);
    if (layer < 1)
        return;
    CLayerColor dialog(layer, true, this);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The colour chosen is read back from the layer's descriptor, where the accepted dialog has
    // left it. A current row outside the selection does not pass it on.
    if (table_->selectionModel()->isRowSelected(row, {})) {
        const int colour = LAYER_DESCRIPTORS[layer].colour;
        run_guarded([&] {
            for (const QModelIndex& i : table_->selectionModel()->selectedRows())
                for (const int l : rows_->row_layers(i.row()))
                    set_layer_colour(l, colour);
        });
    }
    rebuild_rows();
    if (g_layer_ui_hooks.refresh_layer_bar)
        g_layer_ui_hooks.refresh_layer_bar(false);
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

// Gives the chosen files' names to consecutive layers from the current one on and returns how many
// were named. Not available by board layer, where consecutive rows are not consecutive layers.
int CSetupLayers::name_layers_from_files() {
    const int layer = current_layer_of_table();
    if (rows_->by_board_layer() || layer < 1 || !services_.choose_names)
        return 0;
    const QStringList files = services_.choose_names(qt_text(LAYER_DESCRIPTORS[layer].name));
    int named = 0;
    run_guarded([&] {
        // Files beyond layer 255 are dropped: four files starting at layer 254 name 254 and 255,
        // and the result is 2.
        for (int i = 0; i < files.size() && layer + i <= 255; ++i) {
            rename_layer(layer + i, files[i].toUtf8().constData());
            refresh_layer(layer + i);
            // Counted after the renaming, so an error part way leaves the number of layers that
            // were really named, and the layer bar is still refreshed for them.
            ++named;
        }
    });
    if (named && g_layer_ui_hooks.refresh_layer_bar)
        g_layer_ui_hooks.refresh_layer_bar(false);
    return named;
}

void CSetupLayers::mousePressEvent(QMouseEvent* event) {
    // A click on the dialog's background deselects every row.
    select_no_rows();
    QDialog::mousePressEvent(event);
}

// Makes a layer of the table current before closing. A single selected row wins over the current
// cell, because selecting and moving the current cell are separate here; with none or several
// selected the current cell decides.
void CSetupLayers::accept() {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    const int row = selected.size() == 1 ? selected.first().row() : current_row();
    const int layer = rows_->shown_layer(row);
    // Without a usable row the current layer stays as it was.
    if (layer >= 1)
        g_selection_state.set_current_layer(layer, true);
    g_layers_table_by_board_layer = rows_->by_board_layer();
    save_widths();
    QDialog::accept();
}

// QDialog ends both accept() and reject() here, so widths and placement are also kept when the
// table is cancelled or its window closed.
void CSetupLayers::done(int result) {
    save_widths();
    QDialog::done(result);
}

// The grid's own small menu, opened by eventFilter(). Like make_context_menu() it leaves showing
// and deletion to the caller.
QMenu* CSetupLayers::make_grid_menu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("layers_grid_menu");
    QAction* copy = menu->addAction("&Copy");
    // Settled when the menu is built, which suffices because it is made anew for each click.
    copy->setEnabled(table_->selectionModel()->hasSelection());
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(selected_rows_text()); });
    connect(menu->addAction("Select &All"), &QAction::triggered, this,
            [this] { select_all_rows(); });
    return menu;
}

// Sees the grid's events before the grid does. True means the event is used up here, false lets
// the grid handle it in its usual way.
bool CSetupLayers::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::ContextMenu) {
        // Ctrl and Shift without Alt: the grid's own menu in place of the layer menu.
        auto* click = static_cast<QContextMenuEvent*>(event);
        const Qt::KeyboardModifiers keys = click->modifiers();
        if ((keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier) &&
            !(keys & Qt::AltModifier)) {
            QMenu* menu = make_grid_menu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(click->globalPos());
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == table_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The Name cell's and the Color cell's buttons.
        const QModelIndex index =
            table_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Only the Color column is taken here. Double clicks elsewhere go on to the view, whose
        // edit triggers open the cell's editor.
        if (index.isValid() && index.column() == k_col_colour) {
            // colour_command() works on the current row, so the clicked cell has to become current
            // first.
            table_->setCurrentIndex(index);
            colour_command();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched != table_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int column = table_->currentIndex().column();
    const int row = current_row();
    if (key->modifiers() & Qt::ControlModifier) {
        if (key->key() == Qt::Key_A) {
            select_all_rows();
            return true;
        }
        if (key->key() == Qt::Key_I) {
            invert_rows();
            return true;
        }
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Closes at once; the changes made stay.
        save_widths();
        // Goes straight to done() and past accept(), so the current layer and the remembered mode
        // are left as they are.
        done(QDialog::Accepted);
        return true;
    case Qt::Key_Escape:
        save_widths();
        // Edits are written as they are made, so Escape closes the table without taking them back.
        done(QDialog::Rejected);
        return true;
    // Does what fits the current column: choosing names, choosing a colour or toggling a check. In
    // the remaining columns, and on names by board layer, the key goes on to the grid.
    case Qt::Key_Space:
        if (column == k_col_name && !rows_->by_board_layer()) {
            name_layers_from_files();
            return true;
        }
        if (column == k_col_colour) {
            colour_command();
            return true;
        }
        if (column >= k_col_visible) {
            rows_->set_check(row, column, rows_->cell_check(row, column) != 1);
            model_->refresh_row(row);
            return true;
        }
        return false;
    case Qt::Key_V:
    case Qt::Key_N:
    case Qt::Key_S:
    case Qt::Key_F: {
        // In the columns with texts or a colour the letters are left to the grid; they act as
        // toggles when the current cell is in another column.
        if (column == k_col_board_layer || column == k_col_name || column == k_col_type ||
            column == k_col_colour)
            return false;
        // The letter picks the column, wherever among the check columns the current cell is: N
        // pressed in the Visible column toggles Negative in that row.
        const int target = key->key() == Qt::Key_V   ? k_col_visible
                           : key->key() == Qt::Key_N ? k_col_negative
                           : key->key() == Qt::Key_S ? k_col_scratch
                                                     : k_col_fill;
        rows_->set_check(row, target, rows_->cell_check(row, target) != 1);
        model_->refresh_row(row);
        if (g_db_services.redraw_view)
            g_db_services.redraw_view();
        return true;
    }
    default:
        return false;
    }
}

// Keeps the window's rectangle, the column widths and the row height. An empty section name means
// that nothing is to be kept.
void CSetupLayers::save_widths() const {
    if (services_.registry_section.isEmpty())
        return;
    const std::string section = services_.registry_section.toStdString();
    CRegistry registry;
    const QRect r = geometry();
    registry.SetDword(section.c_str(), "x1", uint32_t(r.left()));
    registry.SetDword(section.c_str(), "y1", uint32_t(r.top()));
    // Stored as the edge just past the window: left 100 and width 700 give 800, where
    // QRect::right() would give 799. restore_placement() builds the desktop's rectangle in the
    // same way.
    registry.SetDword(section.c_str(), "x2", uint32_t(r.left() + r.width()));
    registry.SetDword(section.c_str(), "y2", uint32_t(r.top() + r.height()));
    // Number 0 is the strip of row labels and c stands for table column c - 1, the same numbering
    // as in k_design_widths and restore_widths().
    for (int c = 0; c < 12; ++c) {
        const int width = c == 0 ? table_->verticalHeader()->width() : table_->columnWidth(c - 1);
        registry.SetDword(section.c_str(), QString("Col%1Width").arg(c).toUtf8().constData(),
                          uint32_t(width));
    }
    registry.SetDword(section.c_str(), "RowHeight",
                      uint32_t(table_->verticalHeader()->defaultSectionSize()));
}

void CSetupLayers::restore_widths() {
    const std::string section = services_.registry_section.toStdString();
    const CRegistry registry;
    uint32_t saved = 0;
    // Col0Width serves as the sign that widths were saved at all; its value is not applied to the
    // row labels.
    if (section.empty() || !registry.GetDword(section.c_str(), "Col0Width", saved) || saved == 0) {
        // Nothing kept: every column as wide as its header and its cells need (no name is cut
        // short), and at least its design width.
        table_->resizeColumnsToContents();
        // Needs the rows in place, as the preceding call measures their cells. The design width is
        // a lower limit, so columns with little in them do not collapse.
        for (int c = 1; c < 12; ++c)
            table_->setColumnWidth(c - 1, std::max(table_->columnWidth(c - 1), k_design_widths[c]));
        return;
    }
    for (int c = 1; c < 12; ++c) {
        // 32767 marks a value that was not found. Such a column keeps its present width, and so
        // does one stored as 0, which would otherwise vanish from the table.
        uint32_t width = 32767;
        registry.GetDword(section.c_str(), QString("Col%1Width").arg(c).toUtf8().constData(),
                          width);
        if (width > 0 && width < 32767)
            table_->setColumnWidth(c - 1, int(width));
    }
    // Read with the same marker: a missing or zero height leaves the default row height in place.
    uint32_t height = 32767;
    registry.GetDword(section.c_str(), "RowHeight", height);
    if (height > 0 && height < 32767)
        table_->verticalHeader()->setDefaultSectionSize(int(height));
}

// Puts the window back where save_widths() recorded it. Without a stored right and bottom edge
// there is no rectangle to restore, and the size set by the constructor stays; a missing left or
// top edge counts as 0.
void CSetupLayers::restore_placement() {
    const std::string section = services_.registry_section.toStdString();
    const CRegistry registry;
    uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (section.empty() || !registry.GetDword(section.c_str(), "x2", x2) ||
        !registry.GetDword(section.c_str(), "y2", y2))
        return;
    registry.GetDword(section.c_str(), "x1", x1);
    registry.GetDword(section.c_str(), "y1", y1);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Right and bottom are computed from the width and height so that they mean the edge past the
    // area, like the stored x2 and y2.
    const DESKTOP_RECT desktop{area.left(), area.top(), area.left() + area.width(),
                               area.top() + area.height()};
    // Coordinates were stored unsigned, so the cast brings negative ones back before they are
    // limited: a left edge of -8 is kept as 4294967288, reads as -8 again and becomes 0.
    set_placement_on_desktop(this,
                             DESKTOP_RECT{std::max(int32_t(x1), 0), std::max(int32_t(y1), 0),
                                          std::max(int32_t(x2), 0), std::max(int32_t(y2), 0)},
                             false, desktop, 650);
}
