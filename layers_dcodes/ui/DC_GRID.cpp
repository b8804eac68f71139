#include "layers_dcodes/ui/DC_GRID.h"

#include "database/DCODE_TABLE.h"
#include "foundation/number_text.h"
#include "platform/CRegistry.h"

#include <QColor>
#include <QHeaderView>
#include <QItemSelection>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

const char* const k_widths_value = "F5_Grid_Ctrl_Cols";

} // namespace

int DcGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int DcGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : k_dcode_grid_columns;
}

// Without the base's checks through rowCount and columnCount: the sort asks for two indexes
// at every comparison.
QModelIndex DcGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= static_cast<int>(rows.size()) ||
        column >= k_dcode_grid_columns)
        return {};
    return createIndex(row, column);
}

QVariant DcGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows.size()))
        return {};
    const Row& r = rows[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(r.cells[static_cast<size_t>(index.column())].GetString());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (index.column() == 0)
            return QColor(144, 224, 144);
        return r.used ? QColor(255, 255, 255) : QColor(224, 224, 224);
    case Qt::ForegroundRole:
        return QColor(0, 0, 0);
    default:
        return {};
    }
}

QVariant DcGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(dcode_grid_header(section));
    if (role == Qt::BackgroundRole)
        return QColor(144, 224, 144);
    return {};
}

DcGridModel::Row DcGridModel::make_row(int number) {
    Row r;
    r.number = number;
    const DIX_DESC* e = find_dcode(number);
    if (!e) {
        r.cells[0] = format_cstring("D%d", number);
        return r;
    }
    r.used = e->is_used();
    for (int c = 0; c < k_dcode_grid_columns; ++c)
        r.cells[static_cast<size_t>(c)] = dcode_grid_cell(*e, c);
    return r;
}

bool DcGridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto* m = static_cast<const DcGridModel*>(sourceModel());
    const size_t c = static_cast<size_t>(left.column());
    return dcode_grid_compare(left.column(), m->rows[static_cast<size_t>(left.row())].cells[c],
                              m->rows[static_cast<size_t>(right.row())].cells[c]) < 0;
}

DC_GRID_CTRL::DC_GRID_CTRL(QWidget* parent, QString registry_section)
    : QTableView(parent), registry_section_(std::move(registry_section)) {
    setObjectName("DC_GRID_CTRL");
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStyleSheet(
        "QHeaderView::section { background-color: rgb(144, 224, 144); }");
    setWordWrap(false);
}

DC_GRID_CTRL::~DC_GRID_CTRL() {
    persist_widths();
}

void DC_GRID_CTRL::init_columns() {
    CString kept;
    if (!registry_section_.isEmpty()) {
        const CRegistry registry;
        registry.GetString(registry_section_.toUtf8().constData(), k_widths_value, kept);
    }
    kept.Trim();
    if (kept.IsEmpty()) {
        resizeColumnsToContents();
    } else {
        // Up to eight items separated at ", "; an item that is no number sets the width 0.
        const QStringList items = QString::fromLatin1(kept.GetString()).split(", ");
        for (int c = 0; c < k_dcode_grid_columns && c < items.size(); ++c)
            setColumnWidth(c, std::atoi(items[c].toLatin1().constData()));
    }
    for (int c = 0; c < k_dcode_grid_columns; ++c)
        saved_widths[static_cast<size_t>(c)] = columnWidth(c);
}

void DC_GRID_CTRL::persist_widths() {
    if (registry_section_.isEmpty())
        return;
    bool changed = false;
    CString text;
    for (int c = 0; c < k_dcode_grid_columns; ++c) {
        const int w = columnWidth(c);
        changed |= w != saved_widths[static_cast<size_t>(c)];
        saved_widths[static_cast<size_t>(c)] = w;
        if (c)
            text += ", ";
        text += format_cstring("%d", w);
    }
    if (!changed)
        return;
    CRegistry registry;
    registry.SetString(registry_section_.toUtf8().constData(), k_widths_value, text);
}

DC_GRID::DC_GRID(QWidget* parent, QString registry_section)
    : view_(new DC_GRID_CTRL(parent, std::move(registry_section))), model_(new DcGridModel(view_)),
      proxy_(new DcGridSortProxy(view_)) {
    first_row = 0;
    proxy_->setSourceModel(model_);
    view_->setModel(proxy_);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                     [this] {
                         if (!quiet_)
                             notify_owner();
                     });
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, view_,
                     [this] {
                         if (!quiet_)
                             notify_owner();
                     });
}

DC_GRID::~DC_GRID() {
    // The view outlives the model of rows when its dialog owns it: it must not call back.
    QObject::disconnect(view_->selectionModel(), nullptr, view_, nullptr);
}

void DC_GRID::flush() {
    if (!staged_)
        return;
    staged_ = false;
    const bool was = quiet_;
    quiet_ = true;
    model_->endResetModel();
    quiet_ = was;
}

int DC_GRID::source_row(int row) const {
    const QModelIndex i = proxy_->index(row, 0);
    return i.isValid() ? proxy_->mapToSource(i).row() : -1;
}

int DC_GRID::view_row(int source) const {
    const QModelIndex i = model_->index(source, 0);
    return i.isValid() ? proxy_->mapFromSource(i).row() : -1;
}

void DC_GRID::clear_rows() {
    if (staged_) {
        model_->rows.clear();
        return;
    }
    quiet_ = true;
    model_->beginResetModel();
    model_->rows.clear();
    model_->endResetModel();
    quiet_ = false;
}

void DC_GRID::set_redraw(bool on) {
    if (!on) {
        if (redraw_off_++ == 0)
            view_->setUpdatesEnabled(false);
        return;
    }
    if (redraw_off_ == 0 || --redraw_off_ > 0)
        return;
    flush();
    view_->setUpdatesEnabled(true);
}

int DC_GRID::last_row() const {
    return static_cast<int>(model_->rows.size()) - 1;
}

int DC_GRID::selected_count() const {
    const_cast<DC_GRID*>(this)->flush();
    return static_cast<int>(view_->selectionModel()->selectedRows().size());
}

void DC_GRID::append_row(int, int dcode) {
    if (redraw_off_) {
        if (!staged_) {
            quiet_ = true;
            model_->beginResetModel();
            quiet_ = false;
            staged_ = true;
        }
        model_->rows.push_back(DcGridModel::make_row(dcode));
        return;
    }
    const int row = static_cast<int>(model_->rows.size());
    model_->beginInsertRows(QModelIndex(), row, row);
    model_->rows.push_back(DcGridModel::make_row(dcode));
    model_->endInsertRows();
}

int DC_GRID::find_or_add_row(int dcode) {
    flush();
    if (find_dcode(dcode)) {
        const int row = find_row(dcode);
        return row < 0 ? first_row : row;
    }
    if (!get_or_create_dcode_rec(dcode))
        return first_row;
    auto& v = model_->rows;
    const int at = static_cast<int>(
        std::lower_bound(v.begin(), v.end(), dcode,
                         [](const DcGridModel::Row& r, int n) { return r.number < n; }) -
        v.begin());
    model_->beginInsertRows(QModelIndex(), at, at);
    v.insert(v.begin() + at, DcGridModel::make_row(dcode));
    model_->endInsertRows();
    return view_row(at);
}

std::vector<int> DC_GRID::selected_rows() const {
    const_cast<DC_GRID*>(this)->flush();
    std::vector<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool DC_GRID::is_row_selected(int row) const {
    const_cast<DC_GRID*>(this)->flush();
    return row >= 0 && row <= last_row() && view_->selectionModel()->isRowSelected(row);
}

int DC_GRID::current_row() const {
    const_cast<DC_GRID*>(this)->flush();
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : first_row;
}

void DC_GRID::ensure_row_visible(int row) {
    flush();
    if (row < 0 || row > last_row())
        return;
    const QModelIndex i = proxy_->index(row, 0);
    const bool was = quiet_;
    quiet_ = true;
    view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    quiet_ = was;
    view_->scrollTo(i);
}

void DC_GRID::delete_row(int row) {
    flush();
    const int s = source_row(row);
    if (s < 0)
        return;
    model_->beginRemoveRows(QModelIndex(), s, s);
    model_->rows.erase(model_->rows.begin() + s);
    model_->endRemoveRows();
}

void DC_GRID::set_row_selected(int row, bool on) {
    flush();
    if (row < 0 || row > last_row())
        return;
    view_->selectionModel()->select(
        proxy_->index(row, 0), (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                   QItemSelectionModel::Rows);
}

void DC_GRID::select_only_row(int row) {
    flush();
    row = std::min(row, last_row());
    if (row < 0)
        return;
    quiet_ = true;
    view_->selectionModel()->setCurrentIndex(
        proxy_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    quiet_ = false;
    view_->scrollTo(proxy_->index(row, 0));
    notify_owner();
}

int DC_GRID::row_dcode(int row) const {
    const_cast<DC_GRID*>(this)->flush();
    const int s = source_row(row);
    return s < 0 ? 0 : model_->rows[static_cast<size_t>(s)].number;
}

int DC_GRID::find_row(int dcode) const {
    const_cast<DC_GRID*>(this)->flush();
    const auto& v = model_->rows;
    const auto it = std::lower_bound(v.begin(), v.end(), dcode,
                                     [](const DcGridModel::Row& r, int n) { return r.number < n; });
    if (it == v.end() || it->number != dcode)
        return -1;
    return view_row(static_cast<int>(it - v.begin()));
}

void DC_GRID::refresh_current_row() {
    flush();
    const int s = source_row(current_row());
    if (s < 0)
        return;
    auto& r = model_->rows[static_cast<size_t>(s)];
    if (!find_dcode(r.number))
        return;
    r = DcGridModel::make_row(r.number);
    emit model_->dataChanged(model_->index(s, 0), model_->index(s, k_dcode_grid_columns - 1));
}

void DC_GRID::select_all() {
    flush();
    view_->selectAll();
}

void DC_GRID::save_order() {
    const QHeaderView* h = view_->horizontalHeader();
    view_->saved_sort_column =
        h->sortIndicatorSection() >= k_dcode_grid_columns ? -1 : h->sortIndicatorSection();
    view_->saved_ascending = h->sortIndicatorOrder() == Qt::AscendingOrder;
}

void DC_GRID::restore_order() {
    if (view_->saved_sort_column >= 0)
        view_->sortByColumn(view_->saved_sort_column,
                            view_->saved_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void DC_GRID::notify_owner() {
    if (on_selection_changed)
        on_selection_changed();
}

void DC_GRID::repaint() {
    view_->viewport()->update();
}

int DC_GRID::row_at(const QPoint& point) const {
    const QModelIndex i = view_->indexAt(point);
    return i.isValid() ? i.row() : -1;
}
