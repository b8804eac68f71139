#pragma once
// A list with several items selectable at once (extended selection) and two keys of its own:
// Ctrl+A selects every item and Ctrl+I inverts the selection of every item. Both keep the
// current item and the scroll position, and announce the change once (itemSelectionChanged).
// The base of the layer lists that let the user pick several layers. User-interface thread only.

#include <QListWidget>

class CListBoxWSel : public QListWidget {
    Q_OBJECT
public:
    explicit CListBoxWSel(QWidget* parent = nullptr);
    void select_all_items();
    void invert_selection();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs change over the items with the selection's signals held back and the current item
    // and scroll position kept, then announces one selection change.
    template <class F> void change_selection(F&& change);
};
