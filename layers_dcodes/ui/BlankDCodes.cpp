/*
 * Sorts the used D codes into two lists by whether their aperture is blanked, lets the user move
 * items between the lists, and on OK passes both sets of numbers to set_dcodes_blanked. Moves
 * touch only the list widgets, so the table is not changed before OK. The count that call returns
 * is kept in changed_, which run_blank_dcodes_dialog reads after the dialog closes to decide
 * whether to redraw.
 */
#include "layers_dcodes/ui/BlankDCodes.h"

#include "app/modal_dialogs.h"
#include "database/DCODE_TABLE.h"
#include "database/db_services.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "layers_dcodes/dcode_operations.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// An item shown as "%4d" and ordered by its number, so that five-digit D codes sort after the
// four-digit ones too.
class DcodeItem : public QListWidgetItem {
public:
    explicit DcodeItem(int number)
        : QListWidgetItem(QString::asprintf("%4d", number)), number_(number) {}
    int number() const { return number_; }
    bool operator<(const QListWidgetItem& other) const override {
        if (const auto* o = dynamic_cast<const DcodeItem*>(&other))
            return number_ < o->number_;
        return QListWidgetItem::operator<(other);
    }

private:
    int number_;
};

QListWidget* new_list(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With sorting left on, an item that a move adds later goes straight to its numeric place.
    list->setSortingEnabled(true);
    return list;
}

// The static cast relies on both lists being given DcodeItem objects and nothing else.
std::vector<int> numbers_of(const QListWidget* list) {
    std::vector<int> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(static_cast<const DcodeItem*>(list->item(i))->number());
    return out;
}

} // namespace

BlankDCodes::BlankDCodes(QWidget* parent) : CExchangeDialog(parent, 191) {
    setWindowTitle("Blank D Codes");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    visible_ = new_list(this);
    blank_ = new_list(this);
    auto* to_blank = new QPushButton("----->", this);
    auto* to_visible = new QPushButton("<-----", this);
    add_field(k_id_visible, visible_);
    add_field(k_id_blank, blank_);
    add_field(k_id_to_blank, to_blank);
    add_field(k_id_to_visible, to_visible);
    grid->addWidget(new QLabel("Visible D Codes:", this), 0, 0);
    grid->addWidget(new QLabel("Blank D Codes:", this), 0, 2);
    grid->addWidget(visible_, 1, 0, 2, 1);
    grid->addWidget(to_blank, 1, 1);
    grid->addWidget(to_visible, 2, 1);
    grid->addWidget(blank_, 1, 2, 2, 1);
    layout->addLayout(grid);
    add_ok_cancel(layout);
    // An unused entry goes into neither list, so its number is not passed on at OK either.
    for_each_dcode([&](DIX_DESC& e) {
        if (!e.is_used())
            return;
        (e.aperture.shape == k_shape_blanked ? blank_ : visible_)->addItem(new DcodeItem(e.number));
    });
    connect(to_blank, &QPushButton::clicked, this, [this] { move_selected(visible_, blank_); });
    connect(to_visible, &QPushButton::clicked, this, [this] { move_selected(blank_, visible_); });
    connect(visible_, &QListWidget::itemDoubleClicked, this,
            [this] { move_selected(visible_, blank_); });
    connect(blank_, &QListWidget::itemDoubleClicked, this,
            [this] { move_selected(blank_, visible_); });
}

void BlankDCodes::move_selected(QListWidget* from, QListWidget* to) {
    if (from->selectedItems().isEmpty()) {
        sound_warning_beep();
        return;
    }
    from->setUpdatesEnabled(false);
    to->setUpdatesEnabled(false);
    // Taking row i moves the later rows up by one, so the loop runs from the end: with rows 1 and
    // 2 selected, 2 goes first and 1 is still row 1. takeItem gives up ownership of the item and
    // addItem hands it to the other list.
    for (int i = from->count() - 1; i >= 0; --i)
        if (from->item(i)->isSelected())
            to->addItem(from->takeItem(i));
    from->setUpdatesEnabled(true);
    to->setUpdatesEnabled(true);
}

bool BlankDCodes::DoDataExchange(DATA_EXCHANGE& dx) {
    // Nothing to load here, because the constructor has already filled the lists.
    if (!dx.saving)
        return true;
    changed_ = set_dcodes_blanked(numbers_of(blank_), numbers_of(visible_));
    show_info("%d D Codes changed", changed_);
    return true;
}

void run_blank_dcodes_dialog() {
    BlankDCodes dialog;
    // changed() stays 0 until an OK has stored its count, and redraw_view is tested because it may
    // be unset.
    if (run_modal(dialog) == QDialog::Accepted && dialog.changed() && g_db_services.redraw_view)
        g_db_services.redraw_view();
}
