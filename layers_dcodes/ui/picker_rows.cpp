/*
 * Turns layer picker rows into list items and reads the selected items back as a layer set. The
 * layer number stored under Qt::UserRole links the two directions, so both must use the same role.
 */
#include "layers_dcodes/ui/picker_rows.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>

void fill_picker_rows(QListWidget* list, const std::vector<LAYER_PICKER_ROW>& rows) {
    {
        // The inner scope ends the blocking before the list is scrolled.
        const QSignalBlocker block(list);
        list->clear();
        for (const LAYER_PICKER_ROW& row : rows) {
            auto* item = new QListWidgetItem(QString::fromLocal8Bit(row.text.GetString()), list);
            item->setData(Qt::UserRole, row.layer);
            // Selection belongs to the list, so this works only because the item was created
            // inside it.
            item->setSelected(row.selected);
            // NoUpdate makes the row current without changing which rows are selected.
            if (row.selected && !list->currentItem())
                list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    if (list->currentItem())
        list->scrollToItem(list->currentItem());
}

LAYER_CHOOSER_BASE chosen_picker_layers(const QListWidget* list, int base) {
    LAYER_CHOOSER_BASE set;
    set.base = base;
    for (const QListWidgetItem* item : list->selectedItems())
        set.set(item->data(Qt::UserRole).toInt(), true);
    return set;
}

void add_ok_cancel_row(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}
