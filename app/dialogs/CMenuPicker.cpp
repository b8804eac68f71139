/*
 * Copies a menu bar's actions into a tree and turns the selected row back into a text path. The
 * constructor fills the tree once, so later menu changes do not appear in it. pick_menu_item runs
 * the dialog and reads the path from the picker after it was accepted.
 */
#include "app/dialogs/CMenuPicker.h"

#include "app/CustomBarButtons.h"
#include "app/modal_dialogs.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

CMenuPicker::CMenuPicker(const QMenuBar* menu, char separator, QWidget* parent)
    : QDialog(parent), separator_(separator) {
    setWindowTitle("Pick a menu item");
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("control1989");
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_);
    // A std::function, because the lambda calls itself for submenus; a null parent_item makes a
    // top-level row.
    const std::function<void(const QList<QAction*>&, QTreeWidgetItem*)> fill =
        [&](const QList<QAction*>& actions, QTreeWidgetItem* parent_item) {
            for (QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                const CString text = cleaned_menu_text(action->text().toUtf8().constData());
                // An item whose cleaned text is empty is dropped together with its submenu, as the
                // recursion comes later.
                if (text.IsEmpty())
                    continue;
                auto* item =
                    parent_item ? new QTreeWidgetItem(parent_item) : new QTreeWidgetItem(tree_);
                item->setText(0, QString::fromUtf8(text.GetString()));
                if (action->menu())
                    fill(action->menu()->actions(), item);
            }
        };
    if (menu)
        fill(menu->actions(), nullptr);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 480);
}

CString CMenuPicker::chosen_path() const {
    QString path;
    const QString joint = QString(" %1 ").arg(QChar(separator_));
    // Walks from the chosen row up to the root, putting each parent in front: with '>' as
    // separator, "Open" under "File" grows from "Open" to "File > Open". A row that heads a
    // submenu can be chosen too.
    for (const QTreeWidgetItem* item = tree_->currentItem(); item; item = item->parent())
        path = path.isEmpty() ? item->text(0) : item->text(0) + joint + path;
    return CString(path.toUtf8().constData());
}

CString pick_menu_item(const QMenuBar* menu, char separator, QWidget* parent) {
    CMenuPicker picker(menu, separator, parent);
    if (run_modal(picker) != QDialog::Accepted)
        return CString();
    return picker.chosen_path();
}
