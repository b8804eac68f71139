#pragma once
// "Pick a menu item": a tree of the main menu's items (their cleaned texts, separators left out);
// OK gives the path of the chosen item from the top down, the items joined by " <c> " (a blank,
// the separator character, a blank); nothing chosen or Cancel gives an empty text.
// User-interface thread only; runs through run_modal.

#include "platform/CString.h"

#include <QDialog>

class QMenuBar;
class QTreeWidget;

class CMenuPicker : public QDialog {
    Q_OBJECT
public:
    CMenuPicker(const QMenuBar* menu, char separator, QWidget* parent = nullptr);
    QTreeWidget* tree() const { return tree_; }
    // The chosen item's path; empty without a chosen item.
    CString chosen_path() const;

private:
    QTreeWidget* tree_;
    char separator_;
};

// Runs the picker over the menu; the chosen path, or empty.
CString pick_menu_item(const QMenuBar* menu, char separator, QWidget* parent);
