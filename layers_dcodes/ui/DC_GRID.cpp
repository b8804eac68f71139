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
#include <numeric>

namespace {

const char* const k_widths_value = "F5_Grid_Ctrl_Cols";

} // namespace

int DcGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DcGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : k_dcode_grid_columns;
}

// Without the base's checks through rowCount and columnCount: the view asks for many.
QModelIndex DcGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= static_cast<int>(rows_.size()) ||
        column >= k_dcode_grid_columns)
        return {};
    return createIndex(row, column);
}

QVariant DcGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(order_.size()))
        return {};
    const Row& r = rows_[static_cast<size_t>(order_[static_cast<size_t>(index.row())])];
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

DCODE_GRID_SORT_KEY DcGridModel::Row::sort_key(int column) const {
    const auto c = static_cast<size_t>(column);
    const auto bit = static_cast<uint8_t>(1u << c);
    if (!(keyed & bit)) {
        const DCODE_GRID_SORT_KEY k = dcode_grid_sort_key(column, cells[c]);
        key_rank[c] = static_cast<int8_t>(k.rank);
        key_value[c] = k.value;
        keyed = static_cast<uint8_t>(keyed | bit);
    }
    DCODE_GRID_SORT_KEY k;
    k.rank = key_rank[c];
    k.value = key_value[c];
    if (k.rank == 1)
        k.text = cells[c].GetString();
    return k;
}

int DcGridModel::source_row(int view_row) const {
    return view_row >= 0 && view_row < static_cast<int>(order_.size())
               ? order_[static_cast<size_t>(view_row)]
               : -1;
}

int DcGridModel::view_row(int source_row) const {
    return source_row >= 0 && source_row < static_cast<int>(position_.size())
               ? position_[static_cast<size_t>(source_row)]
               : -1;
}

std::vector<int> DcGridModel::sorted_order() const {
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    if (sort_column_ < 0)
        return order;
    // The keys read once, sorted with their row numbers (which start in number order).
    struct Item {
        DCODE_GRID_SORT_KEY key;
        int row;
    };
    std::vector<Item> items;
    items.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        items.push_back({rows_[i].sort_key(sort_column_), int(i)});
    if (sort_order_ == Qt::AscendingOrder)
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return dcode_grid_compare_keys(a.key, b.key) < 0;
        });
    else
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return dcode_grid_compare_keys(b.key, a.key) < 0;
        });
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].row;
    return order;
}

void DcGridModel::set_positions() {
    position_.assign(order_.size(), -1);
    for (size_t i = 0; i < order_.size(); ++i)
        position_[static_cast<size_t>(order_[i])] = static_cast<int>(i);
}

void DcGridModel::apply_order(std::vector<int> next) {
    if (next == order_)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> was = order_;
    order_ = std::move(next);
    set_positions();
    // Selection and current row move with their rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.push_back(createIndex(position_[static_cast<size_t>(was[static_cast<size_t>(i.row())])],
                                 i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DcGridModel::sort(int column, Qt::SortOrder order) {
    sort_column_ = column >= 0 && column < k_dcode_grid_columns ? column : -1;
    sort_order_ = order;
    if (!refilling_) // else the refill's end sorts
        apply_order(sorted_order());
}

void DcGridModel::begin_refill() {
    beginResetModel();
    refilling_ = true;
}

void DcGridModel::end_refill() {
    refilling_ = false;
    order_ = sorted_order();
    set_positions();
    endResetModel();
}

void DcGridModel::clear() {
    beginResetModel();
    rows_.clear();
    order_.clear();
    position_.clear();
    endResetModel();
}

int DcGridModel::insert_row(Row row) {
    const int at = static_cast<int>(
        std::lower_bound(rows_.begin(), rows_.end(), row.number,
                         [](const Row& r, int n) { return r.number < n; }) -
        rows_.begin());
    // Where a stable sort puts it: after the rows of smaller keys and of equal keys and
    // smaller numbers.
    int shown = at;
    if (sort_column_ >= 0) {
        const DCODE_GRID_SORT_KEY key = row.sort_key(sort_column_);
        const bool up = sort_order_ == Qt::AscendingOrder;
        shown = static_cast<int>(
            std::partition_point(order_.begin(), order_.end(),
                                 [&](int s) {
                                     const DCODE_GRID_SORT_KEY k =
                                         rows_[static_cast<size_t>(s)].sort_key(sort_column_);
                                     const int d = up ? dcode_grid_compare_keys(k, key)
                                                      : dcode_grid_compare_keys(key, k);
                                     return d < 0 || (d == 0 && s < at);
                                 }) -
            order_.begin());
    }
    beginInsertRows(QModelIndex(), shown, shown);
    rows_.insert(rows_.begin() + at, std::move(row));
    for (int& s : order_)
        if (s >= at)
            ++s;
    order_.insert(order_.begin() + shown, at);
    set_positions();
    endInsertRows();
    return at;
}

void DcGridModel::remove_view_row(int view_row) {
    const int s = source_row(view_row);
    if (s < 0)
        return;
    beginRemoveRows(QModelIndex(), view_row, view_row);
    rows_.erase(rows_.begin() + s);
    order_.erase(order_.begin() + view_row);
    for (int& o : order_)
        if (o > s)
            --o;
    set_positions();
    endRemoveRows();
}

void DcGridModel::replace_row(int source_row, Row row) {
    if (source_row < 0 || source_row >= static_cast<int>(rows_.size()))
        return;
    rows_[static_cast<size_t>(source_row)] = std::move(row);
    if (sort_column_ >= 0)
        apply_order(sorted_order());
    const int shown = view_row(source_row);
    emit dataChanged(index(shown, 0), index(shown, k_dcode_grid_columns - 1));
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
    : view_(new DC_GRID_CTRL(parent, std::move(registry_section))), model_(new DcGridModel(view_)) {
    first_row = 0;
    view_->setModel(model_);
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
    model_->end_refill();
    quiet_ = was;
}

void DC_GRID::clear_rows() {
    if (staged_) {
        model_->clear_quietly();
        return;
    }
    quiet_ = true;
    model_->clear();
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
    return static_cast<int>(model_->rows().size()) - 1;
}

int DC_GRID::selected_count() const {
    const_cast<DC_GRID*>(this)->flush();
    return static_cast<int>(view_->selectionModel()->selectedRows().size());
}

void DC_GRID::append_row(int, int dcode) {
    if (redraw_off_) {
        if (!staged_) {
            quiet_ = true;
            model_->begin_refill();
            quiet_ = false;
            staged_ = true;
        }
        model_->append_quietly(DcGridModel::make_row(dcode));
        return;
    }
    model_->insert_row(DcGridModel::make_row(dcode));
}

int DC_GRID::find_or_add_row(int dcode) {
    flush();
    if (find_dcode(dcode)) {
        const int row = find_row(dcode);
        return row < 0 ? first_row : row;
    }
    if (!get_or_create_dcode_rec(dcode))
        return first_row;
    return model_->view_row(model_->insert_row(DcGridModel::make_row(dcode)));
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
    const QModelIndex i = model_->index(row, 0);
    const bool was = quiet_;
    quiet_ = true;
    view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    quiet_ = was;
    view_->scrollTo(i);
}

void DC_GRID::delete_row(int row) {
    flush();
    model_->remove_view_row(row);
}

void DC_GRID::set_row_selected(int row, bool on) {
    flush();
    if (row < 0 || row > last_row())
        return;
    view_->selectionModel()->select(
        model_->index(row, 0), (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                   QItemSelectionModel::Rows);
}

void DC_GRID::select_only_row(int row) {
    flush();
    row = std::min(row, last_row());
    if (row < 0)
        return;
    quiet_ = true;
    view_->selectionModel()->setCurrentIndex(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    quiet_ = false;
    view_->scrollTo(model_->index(row, 0));
    notify_owner();
}

int DC_GRID::row_dcode(int row) const {
    const_cast<DC_GRID*>(this)->flush();
    const int s = model_->source_row(row);
    return s < 0 ? 0 : model_->rows()[static_cast<size_t>(s)].number;
}

int DC_GRID::find_row(int dcode) const {
    const_cast<DC_GRID*>(this)->flush();
    const auto& v = model_->rows();
    const auto it = std::lower_bound(v.begin(), v.end(), dcode,
                                     [](const DcGridModel::Row& r, int n) { return r.number < n; });
    if (it == v.end() || it->number != dcode)
        return -1;
    return model_->view_row(static_cast<int>(it - v.begin()));
}

void DC_GRID::refresh_current_row() {
    flush();
    const int s = model_->source_row(current_row());
    if (s < 0)
        return;
    const int number = model_->rows()[static_cast<size_t>(s)].number;
    if (!find_dcode(number))
        return;
    model_->replace_row(s, DcGridModel::make_row(number));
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
