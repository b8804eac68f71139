/*
 * Keeps D-code numbers in a Qt list model and builds a row's text from the D-code table only when
 * the view asks for it. Changes take one of two paths, chosen by redraw_off_: with drawing on they
 * go through Qt's insert, remove, reset and selection calls; with drawing off they touch only the
 * numbers, the current row and pending_, a parallel vector of selection flags. set_redraw opens a
 * model reset at the first switch-off and closes it at the matching switch-on, then hands the
 * gathered selection to the view. Lookups use a binary search, so the numbers must stay in
 * ascending order.
 */
#include "layers_dcodes/ui/DC_LIST.h"

#include "database/DCODE_TABLE.h"
#include "layers_dcodes/dcode_rows.h"

#include <QFontDatabase>
#include <QItemSelection>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The row's tab-separated fields laid out in fixed columns.
QString columns_of(const CString& text) {
    // Widths count characters, without the one blank added after each field: a first field of 3
    // characters gets 4 blanks and the separator, so the second starts at column 8, counted from
    // 0. A longer field is not cut and pushes the rest to the right; fields from the ninth on get
    // no padding.
    static const int widths[] = {7, 2, 7, 8, 6, 6, 6, 8};
    QString out;
    int field = 0;
    for (const QString& part : QString::fromLatin1(text.GetString()).split('\t')) {
        const int w = field < 8 ? widths[field] : 0;
        out += part.leftJustified(w, ' ');
        out += ' ';
        ++field;
    }
    return out.trimmed();
}

} // namespace

int DcodeRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no rows below a row, so a valid parent must give 0.
    return parent.isValid() ? 0 : static_cast<int>(numbers.size());
}

QVariant DcodeRowsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() ||
        index.row() >= static_cast<int>(numbers.size()))
        return {};
    const int n = numbers[static_cast<size_t>(index.row())];
    const DIX_DESC* e = find_dcode(n);
    // A number without a table entry still gets a row text, " D12" for 12. The text is built at
    // each request, so a changed entry needs only dataChanged to show.
    return e ? columns_of(DC_LIST::row_text(*e)) : QString(" D%1").arg(n);
}

DC_LBOX_CTRL::DC_LBOX_CTRL(QWidget* parent) : QListView(parent) {
    // The columns line up through blanks alone, which needs a font with one width for every
    // character.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

DC_LIST::DC_LIST(QWidget* parent, bool extended)
    : view_(new DC_LBOX_CTRL(parent)), model_(new DcodeRowsModel(view_)), extended_(extended) {
    first_row = 0;
    // setModel gives the view a new selection model, so it must come before the connection to
    // selectionChanged below.
    view_->setModel(model_);
    view_->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                     [this] {
                         // quiet_ holds back the signal while a method changes the selection
                         // itself; such a method calls notify_owner once, or leaves it to its
                         // caller.
                         if (!quiet_)
                             notify_owner();
                     });
    QObject::connect(view_, &QListView::doubleClicked, view_, [this] {
        if (on_double_click)
            on_double_click();
    });
}

DC_LIST::~DC_LIST() = default;

CString DC_LIST::row_text(const DIX_DESC& entry) {
    return dcode_row_text(entry);
}

void DC_LIST::clear_rows() {
    // The reset opened by set_redraw is still running here, so the vectors change directly; a
    // second reset must not start inside it.
    if (redraw_off_) {
        model_->numbers.clear();
        pending_.clear();
        return;
    }
    quiet_ = true;
    model_->beginResetModel();
    model_->numbers.clear();
    model_->endResetModel();
    quiet_ = false;
}

// Calls nest and must be paired: after two switch-offs the first switch-on only lowers the count
// to 1, and the second ends the reset. A switch-on without a switch-off does nothing.
void DC_LIST::set_redraw(bool on) {
    if (!on) {
        if (redraw_off_ == 0) {
            // Rows change freely from here on; the view learns of them in one reset.
            const std::vector<int> selected = selected_rows();
            pending_.assign(model_->numbers.size(), 0);
            for (int row : selected)
                pending_[static_cast<size_t>(row)] = 1;
            pending_current_ = current_row();
            quiet_ = true;
            model_->beginResetModel();
        }
        // Raised only after selected_rows and current_row have read the view; from here on both
        // answer from the pending state.
        ++redraw_off_;
        return;
    }
    if (redraw_off_ == 0 || --redraw_off_ > 0)
        return;
    // The reset drops the view's selection and current row, so both are set again after it. The
    // row count may have changed in between, hence the range check on the current row.
    model_->endResetModel();
    apply_pending_selection();
    if (pending_current_ >= 0 && pending_current_ <= last_row())
        view_->selectionModel()->setCurrentIndex(model_->index(pending_current_),
                                                 QItemSelectionModel::NoUpdate);
    quiet_ = false;
}

// Joins neighbouring flags into ranges, so that Qt handles few pieces: flags 0 1 1 0 1 give the
// ranges 1 to 2 and 4 to 4. Must run after the reset has ended, when the model's indexes are valid
// again.
void DC_LIST::apply_pending_selection() {
    QItemSelection selection;
    const int n = static_cast<int>(pending_.size());
    for (int row = 0; row < n;) {
        if (!pending_[static_cast<size_t>(row)]) {
            ++row;
            continue;
        }
        int end = row;
        while (end + 1 < n && pending_[static_cast<size_t>(end + 1)])
            ++end;
        selection.select(model_->index(row), model_->index(end));
        row = end + 1;
    }
    // The view would work out the screen region of every selected range (thousands of them
    // after a reload); it is repainted once instead. The owner hears of it from the caller.
    QItemSelectionModel* model = view_->selectionModel();
    {
        const QSignalBlocker quiet(model);
        model->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    view_->viewport()->update();
    pending_.clear();
}

int DC_LIST::last_row() const {
    return static_cast<int>(model_->numbers.size()) - 1;
}

int DC_LIST::selected_count() const {
    if (!extended_)
        return 1;
    if (redraw_off_)
        return static_cast<int>(std::count(pending_.begin(), pending_.end(), 1));
    return static_cast<int>(view_->selectionModel()->selectedIndexes().size());
}

// The index is ignored and the row goes to the end, so callers must append in ascending number
// order for find_row to work.
void DC_LIST::append_row(int, int dcode) {
    if (redraw_off_) {
        model_->numbers.push_back(dcode);
        pending_.push_back(0);
        return;
    }
    const int row = static_cast<int>(model_->numbers.size());
    model_->beginInsertRows(QModelIndex(), row, row);
    model_->numbers.push_back(dcode);
    model_->endInsertRows();
}

int DC_LIST::insert_dcode_row(const DIX_DESC& entry) {
    const auto& v = model_->numbers;
    const int row =
        static_cast<int>(std::lower_bound(v.begin(), v.end(), entry.number) - v.begin());
    if (redraw_off_) {
        model_->numbers.insert(model_->numbers.begin() + row, entry.number);
        // pending_ needs an entry at the same place, or the flags of the rows below would belong
        // to the wrong rows.
        pending_.insert(pending_.begin() + row, 0);
        return row;
    }
    model_->beginInsertRows(QModelIndex(), row, row);
    model_->numbers.insert(model_->numbers.begin() + row, entry.number);
    model_->endInsertRows();
    return row;
}

// Adds a row only when the table has no such D code and the entry can be created. A D code that
// exists but has no row here is not added; that case and a failed creation both return first_row.
int DC_LIST::find_or_add_row(int dcode) {
    if (find_dcode(dcode)) {
        const int row = find_row(dcode);
        return row < 0 ? first_row : row;
    }
    DIX_DESC* e = get_or_create_dcode_rec(dcode);
    if (!e)
        return first_row;
    return insert_dcode_row(*e);
}

std::vector<int> DC_LIST::selected_rows() const {
    std::vector<int> rows;
    if (redraw_off_) {
        for (size_t i = 0; i < pending_.size(); ++i)
            if (pending_[i])
                rows.push_back(static_cast<int>(i));
        return rows;
    }
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    // Qt keeps ranges in the order they were selected, not by row; callers get ascending rows
    // without repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool DC_LIST::is_row_selected(int row) const {
    if (row < 0 || row > last_row())
        return false;
    if (redraw_off_)
        return pending_[static_cast<size_t>(row)] != 0;
    return view_->selectionModel()->isRowSelected(row, QModelIndex());
}

// Falls back to first_row when there is no current row, so a result does not prove that the list
// has rows.
int DC_LIST::current_row() const {
    if (redraw_off_)
        return pending_current_ >= 0 ? pending_current_ : first_row;
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : first_row;
}

void DC_LIST::ensure_row_visible(int row) {
    if (row < 0 || row > last_row())
        return;
    if (redraw_off_) {
        pending_current_ = row;
        return;
    }
    // NoUpdate moves the current row and leaves the selection as it is.
    view_->selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    view_->scrollTo(model_->index(row));
}

void DC_LIST::delete_row(int row) {
    if (row < 0 || row > last_row())
        return;
    if (redraw_off_) {
        model_->numbers.erase(model_->numbers.begin() + row);
        pending_.erase(pending_.begin() + row);
        return;
    }
    model_->beginRemoveRows(QModelIndex(), row, row);
    model_->numbers.erase(model_->numbers.begin() + row);
    model_->endRemoveRows();
}

void DC_LIST::set_row_selected(int row, bool on) {
    if (row < 0 || row > last_row())
        return;
    if (redraw_off_) {
        pending_[static_cast<size_t>(row)] = on ? 1 : 0;
        return;
    }
    view_->selectionModel()->select(model_->index(row), on ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect);
}

void DC_LIST::select_only_row(int row) {
    // A row past the end becomes the last one, 9 in a list of five rows giving 4; an empty list
    // gives -1 and nothing happens.
    row = std::min(row, last_row());
    if (row < 0)
        return;
    if (redraw_off_) {
        std::fill(pending_.begin(), pending_.end(), 0);
        pending_[static_cast<size_t>(row)] = 1;
        pending_current_ = row;
        return;
    }
    quiet_ = true;
    view_->selectionModel()->setCurrentIndex(model_->index(row),
                                             QItemSelectionModel::ClearAndSelect);
    quiet_ = false;
    notify_owner();
}

int DC_LIST::row_dcode(int row) const {
    if (row < 0 || row > last_row())
        return 0;
    return model_->numbers[static_cast<size_t>(row)];
}

int DC_LIST::find_row(int dcode) const {
    const auto& v = model_->numbers;
    const auto it = std::lower_bound(v.begin(), v.end(), dcode);
    return it != v.end() && *it == dcode ? static_cast<int>(it - v.begin()) : -1;
}

void DC_LIST::refresh_current_row() {
    const int row = current_row();
    if (row < 0 || row > last_row() || redraw_off_)
        return;
    const QModelIndex i = model_->index(row);
    emit model_->dataChanged(i, i);
}

// Repaints all rows in place, keeping the selection, when they match the table number by number
// and in order. Returns false, with nothing changed, when drawing is off, the list is empty,
// nothing is selected or any number differs.
bool DC_LIST::refresh_unchanged_rows() {
    const DCODE_TABLE& t = g_dcode_table;
    const std::vector<int>& rows = model_->numbers;
    if (redraw_off_ || rows.empty() || rows.size() != static_cast<size_t>(t.count) ||
        !view_->selectionModel()->hasSelection())
        return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] != t.index[i].number)
            return false;
    // One range for every row: Qt's selection keeps its ranges and their persistent indexes.
    emit model_->dataChanged(model_->index(0), model_->index(last_row()));
    return true;
}

void DC_LIST::select_all() {
    if (last_row() >= 0 && redraw_off_) {
        std::fill(pending_.begin(), pending_.end(), 1);
    } else if (last_row() >= 0) {
        // The owner hears of the change once, from the call below, and not also through the
        // signal. With drawing off it is not told here.
        quiet_ = true;
        view_->selectionModel()->select(
            QItemSelection(model_->index(0), model_->index(last_row())),
            QItemSelectionModel::ClearAndSelect);
        quiet_ = false;
        notify_owner();
    }
    emit view_->all_selected();
}

void DC_LIST::notify_owner() {
    if (on_selection_changed)
        on_selection_changed();
}

void DC_LIST::repaint() {
    view_->viewport()->update();
}
