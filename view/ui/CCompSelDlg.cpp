/*
 * Keeps two lists of component names and turns the rows chosen in one of them into a selection
 * change. Each refill reads component_name_lists under the current grouping and drops what was
 * chosen, so the lists show the state at the last refill. List signals only collect names and
 * enable a button; the arrow buttons then pass those names to move_chosen_components. The grouping
 * sits in the global g_component_grouping, so a window opened later starts with it. The modal
 * picker at the end works without the window and goes by designator whatever the grouping.
 */
#include "view/ui/CCompSelDlg.h"

#include "foundation/messages.h"
#include "platform/ui/CListBoxWSel.h"
#include "platform/ui/floating_windows.h"
#include "platform/ui/run_modal.h"
#include "view/component_selection.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Turns null by itself when the window is destroyed, so nothing has to reset it after a close.
QPointer<CCompSelDlg> g_components_window;

// Names go in by the set's byte order, without duplicates: "C10" comes before "C2".
void fill(CListBoxWSel* list, const std::set<std::string>& names) {
    list->setUpdatesEnabled(false);
    list->clear();
    for (const std::string& n : names)
        list->addItem(QString::fromStdString(n));
    list->setUpdatesEnabled(true);
}

} // namespace

CCompSelDlg::CCompSelDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Components");
    setModal(false);
    setSizeGripEnabled(true);
    // Closing destroys the object, so it must be created with new, as show_window does.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    visible_ = new CListBoxWSel(this);
    selected_ = new CListBoxWSel(this);
    visible_->setObjectName("1934");
    selected_->setObjectName("1935");
    auto* visible_label = new QLabel("&Visible:", this);
    visible_label->setBuddy(visible_);
    auto* selected_label = new QLabel("In &Selection:", this);
    selected_label->setBuddy(selected_);
    select_ = new QPushButton(">>>>", this);
    deselect_ = new QPushButton("<<<<", this);
    refresh_ = new QPushButton("&Refresh", this);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(select_);
    buttons->addWidget(deselect_);
    buttons->addWidget(refresh_);
    buttons->addStretch();
    auto* grouping = new QGroupBox(this);
    auto* group_layout = new QVBoxLayout(grouping);
    by_designator_ = new QRadioButton("By &Reference Designator", grouping);
    by_package_ = new QRadioButton("By &Package / Type", grouping);
    group_layout->addWidget(by_designator_);
    group_layout->addWidget(by_package_);
    grid->addWidget(visible_label, 0, 0);
    grid->addWidget(selected_label, 0, 2);
    grid->addWidget(visible_, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(selected_, 1, 2);
    grid->addWidget(grouping, 2, 0, 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    (g_component_grouping == 0 ? by_designator_ : by_package_)->setChecked(true);

    connect(visible_, &QListWidget::itemSelectionChanged, this,
            [this] { chosen_changed(visible_); });
    connect(selected_, &QListWidget::itemSelectionChanged, this,
            [this] { chosen_changed(selected_); });
    connect(select_, &QPushButton::clicked, this, [this] { move_chosen(1); });
    connect(deselect_, &QPushButton::clicked, this, [this] { move_chosen(-1); });
    connect(refresh_, &QPushButton::clicked, this, [this] { fill_lists(); });
    // A change of grouping emits toggled from both buttons, false from one and true from the
    // other; acting on true alone gives one refill. The initial setChecked comes before these
    // connections, so it causes no refill.
    connect(by_designator_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            set_grouping(0);
    });
    connect(by_package_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            set_grouping(1);
    });
    fill_lists();
    register_floating_window(this);
}

// Covers destruction without a close, for example when the parent is deleted.
CCompSelDlg::~CCompSelDlg() {
    unregister_floating_window(this);
}

CCompSelDlg* CCompSelDlg::instance() {
    return g_components_window.data();
}

// The parent counts only when a window is created; an open window keeps the one it has.
CCompSelDlg* CCompSelDlg::show_window(QWidget* parent) {
    if (!g_components_window)
        g_components_window = new CCompSelDlg(parent);
    g_components_window->show();
    g_components_window->raise();
    g_components_window->activateWindow();
    return g_components_window.data();
}

void CCompSelDlg::fill_lists() {
    const COMPONENT_NAME_LISTS lists = component_name_lists(g_component_grouping);
    fill(visible_, lists.visible);
    fill(selected_, lists.selected);
    // Clearing a list with chosen rows can emit itemSelectionChanged and so run chosen_changed,
    // which is why the names and buttons are reset after both fills.
    chosen_.clear();
    select_->setEnabled(false);
    deselect_->setEnabled(false);
}

// chosen_ holds the names of one list at a time, the one passed last. Only that list's button is
// updated; the other keeps its state, since its rows may still be chosen.
void CCompSelDlg::chosen_changed(CListBoxWSel* list) {
    chosen_.clear();
    for (QListWidgetItem* item : list->selectedItems())
        chosen_.insert(item->text().toStdString());
    (list == visible_ ? select_ : deselect_)->setEnabled(!chosen_.empty());
}

void CCompSelDlg::move_chosen(int direction) {
    // Reads the source list again, because chosen_ may hold the other side's names. With R1 chosen
    // on the left and then C3 on the right, chosen_ is {C3}; pressing ">>>>" must move R1.
    chosen_changed(direction > 0 ? visible_ : selected_);
    // When nothing changed, the lists and the chosen rows stay as they are.
    if (move_chosen_components(direction, chosen_, g_component_grouping) > 0)
        fill_lists();
}

void CCompSelDlg::set_grouping(int mode) {
    g_component_grouping = uint8_t(mode);
    fill_lists();
}

void CCompSelDlg::closeEvent(QCloseEvent* event) {
    // Leaves the floating windows at once, since the deletion that follows a close is deferred.
    unregister_floating_window(this);
    QDialog::closeEvent(event);
}

void select_one_component(QWidget* parent) {
    const std::set<std::string> names = component_designators();
    if (names.empty()) {
        show_error("No components found");
        return;
    }
    QDialog dialog(parent);
    dialog.setWindowTitle("Pick a Ref Designator");
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName("1298");
    for (const std::string& n : names)
        combo->addItem(QString::fromStdString(n));
    layout->addWidget(combo);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // The combo box starts on its first name, so OK without a choice takes that one. Its text is
    // read while the dialog, which owns it, still exists.
    select_components_named(combo->currentText().toStdString());
}
