/*
 * Both selection commands run through one template that works out the complete new selection,
 * applies it in one step with signals blocked, and then announces it by hand.
 */
#include "platform/ui/CListBoxWSel.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

CListBoxWSel::CListBoxWSel(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// change gets an item's present state and returns the new one: inverting four rows with only row 1
// selected selects rows 0, 2 and 3.
template <class F> void CListBoxWSel::change_selection(F&& change) {
    const int current = currentRow();
    const int top = verticalScrollBar()->value();
    setUpdatesEnabled(false);
    {
        const QSignalBlocker list_signals(this);
        const QSignalBlocker model_signals(selectionModel());
        QItemSelection selection;
        for (int row = 0; row < count(); ++row)
            if (change(item(row)->isSelected()))
                selection.select(model()->index(row, 0), model()->index(row, 0));
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        // The current item moves without touching the selection.
        if (current >= 0)
            selectionModel()->setCurrentIndex(model()->index(current, 0),
                                              QItemSelectionModel::NoUpdate);
    }
    verticalScrollBar()->setValue(top);
    setUpdatesEnabled(true);
    // With the selection model's signals blocked the view was not told of the change, so it is
    // repainted explicitly.
    viewport()->update();
    // Must come after the block above, since the blocker on this list would swallow the signal.
    emit itemSelectionChanged();
}

void CListBoxWSel::select_all_items() {
    change_selection([](bool) { return true; });
}

void CListBoxWSel::invert_selection() {
    change_selection([](bool selected) { return !selected; });
}

void CListBoxWSel::keyPressEvent(QKeyEvent* event) {
    // The modifiers must be exactly Ctrl; Ctrl+Shift+A goes to the base class.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_A) {
        select_all_items();
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_I) {
        invert_selection();
        return;
    }
    QListWidget::keyPressEvent(event);
}
