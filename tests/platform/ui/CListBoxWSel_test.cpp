// The multi-select list's own keys: Ctrl+A selects every item and Ctrl+I inverts the selection;
// both keep the current item and the scroll position and announce one change.
#include "platform/ui/CListBoxWSel.h"
#include "test_application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture holding a visible list of 40 items. The signal is connected last, so filling the list
// isn't counted, and each key test zeroes changes again after its own preparation.
class ListBoxWSelTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_application();
        owned = std::make_unique<CListBoxWSel>();
        for (int i = 0; i < 40; ++i)
            owned->addItem(QString("%1) layer").arg(i + 1));
        // At 120 pixels high the list can't show 40 rows, which gives the scroll bar a range to
        // move in.
        owned->resize(200, 120);
        owned->show();
        QApplication::processEvents();
        QObject::connect(owned.get(), &QListWidget::itemSelectionChanged, [this] { ++changes; });
    }
    // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack
    // and the result can be checked on return.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(owned.get(), &event);
    }
    std::vector<int> selected_rows() const {
        std::vector<int> rows;
        for (int i = 0; i < owned->count(); ++i)
            if (owned->item(i)->isSelected())
                rows.push_back(i);
        return rows;
    }
    std::unique_ptr<CListBoxWSel> owned;
    int changes = 0;
};

TEST_F(ListBoxWSelTest, SeveralItemsCanBeSelected) {
    EXPECT_EQ(owned->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(ListBoxWSelTest, CtrlIInvertsAndKeepsTheCaretAndTheTopItem) {
    // NoUpdate moves the caret without touching the selection, so the two can be checked apart.
    owned->setCurrentRow(5, QItemSelectionModel::NoUpdate);
    owned->item(2)->setSelected(true);
    owned->item(5)->setSelected(true);
    owned->verticalScrollBar()->setValue(3);
    // Read back rather than assumed to be 3, because the bar clamps what it's given.
    const int top = owned->verticalScrollBar()->value();
    changes = 0;
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(owned->currentRow(), 5);
    EXPECT_EQ(owned->verticalScrollBar()->value(), top);
    // Two of 40 were selected, so inverting leaves 38.
    EXPECT_EQ(selected_rows().size(), 38u);
    EXPECT_FALSE(owned->item(2)->isSelected());
    EXPECT_FALSE(owned->item(5)->isSelected());
    // Forty items flip, yet listeners hear of it once.
    EXPECT_EQ(changes, 1);
}

TEST_F(ListBoxWSelTest, CtrlASelectsEveryItemAndKeepsTheCaret) {
    owned->setCurrentRow(7, QItemSelectionModel::NoUpdate);
    owned->verticalScrollBar()->setValue(4);
    const int top = owned->verticalScrollBar()->value();
    changes = 0;
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected_rows().size(), 40u);
    EXPECT_EQ(owned->currentRow(), 7);
    EXPECT_EQ(owned->verticalScrollBar()->value(), top);
    EXPECT_EQ(changes, 1);
}

} // namespace
