/*
 * Shows the selection options in a dialog and stores them again on OK. The constructor takes a
 * snapshot of the current options, sets the controls from it and registers them with add_field()
 * under select_dlg ids. DoDataExchange() finds the controls by those same ids, builds a fresh
 * SELECTION_OPTIONS and passes it to store_selection_options(). A new option therefore needs a
 * control, a registration and a line in the read-back.
 */
#include "view/ui/CSelectDialog.h"

#include "app/modal_dialogs.h"
#include "view/selection_options.h"
#include "view/selection_state.h"
#include "view/ui/criteria_combo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CSelectDialog::CSelectDialog(QWidget* parent) : CExchangeDialog(parent, 32996) {
    setWindowTitle("Selection and Alignment Options");
    const SELECTION_OPTIONS o = current_selection_options();
    auto* layout = new QVBoxLayout(this);

    auto* frames = new QGroupBox("Frame Selects", this);
    auto* frames_layout = new QVBoxLayout(frames);
    // Radio buttons with the same parent exclude each other in Qt, so checking one clears the
    // other. Both must stay children of this group box.
    auto* inside = new QRadioButton("&Inside frame", frames);
    auto* outside = new QRadioButton("&Outside frame", frames);
    (o.inside ? inside : outside)->setChecked(true);
    frames_layout->addWidget(inside);
    frames_layout->addWidget(outside);
    add_field(select_dlg::inside, inside);
    add_field(select_dlg::outside, outside);
    layout->addWidget(frames);

    auto* traces = new QGroupBox("Traces, Polygons, Paths", this);
    auto* traces_layout = new QVBoxLayout(traces);
    auto* crossing = new QCheckBox("Select also elements that cross the &frame", traces);
    crossing->setChecked(o.crossing);
    auto* endpoints = new QCheckBox("Align to &endpoints only", traces);
    endpoints->setChecked(o.endpoints);
    traces_layout->addWidget(crossing);
    traces_layout->addWidget(endpoints);
    add_field(select_dlg::crossing, crossing);
    add_field(select_dlg::endpoints, endpoints);
    layout->addWidget(traces);

    auto* grid = new QGridLayout;
    // A limit: its check box and, beside it, the value it limits to.
    auto limit_row = [&](int row, const char* text, bool on, int check_id, QWidget* value,
                         int value_id) {
        // The check box switches the limit on, and the value beside it stays editable either way.
        // Both get their own id, so the read-back can fetch them separately.
        auto* check = new QCheckBox(text, this);
        check->setChecked(on);
        grid->addWidget(check, row, 0);
        grid->addWidget(value, row, 1);
        add_field(check_id, check);
        add_field(value_id, value);
    };
    auto* layers = new QComboBox(this);
    for (int layer = 1; layer <= 255; ++layer)
        layers->addItem(QString::number(layer));
    // Layers count from 1 and combo rows from 0: layer 12 selects row 11. The clamp turns a layer
    // of 0 into 1, hence row 0, and anything above 255 into row 254.
    layers->setCurrentIndex(std::clamp(g_selection_state.layer, 1, 255) - 1);
    limit_row(0, "Current &layer only", o.layer_only, select_dlg::layer_only, layers,
              select_dlg::layer_combo);
    limit_row(1, "Current &D Code only", o.dcode_only, select_dlg::dcode_only,
              new QLineEdit(QString::fromUtf8(o.dcode_text.GetString()), this), select_dlg::dcode);
    limit_row(2, "Current &net only", o.net_only, select_dlg::net_only,
              new QLineEdit(QString::fromUtf8(o.net_text.GetString()), this), select_dlg::net);

    auto* special = new QComboBox(this);
    // Must come before the index is set, since an empty combo box has no row to select. The option
    // is kept as the row number, so the order of the rows matters.
    fill_criteria_combo(special);
    special->setCurrentIndex(o.special);
    grid->addWidget(new QLabel("&Special:", this), 3, 0);
    grid->addWidget(special, 3, 1);
    add_field(select_dlg::special, special);
    layout->addLayout(grid);
    add_ok_cancel(layout);
}

bool CSelectDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    SELECTION_OPTIONS o;
    // QAbstractButton is the common base of radio buttons and check boxes, so one helper serves
    // both. The cast is unchecked: the id must belong to a registered button.
    auto checked = [this](int id) { return static_cast<QAbstractButton*>(field(id))->isChecked(); };
    // Reading this one button is enough, because "Outside frame" is its exact opposite.
    o.inside = checked(select_dlg::inside);
    o.crossing = checked(select_dlg::crossing);
    o.endpoints = checked(select_dlg::endpoints);
    o.layer_only = checked(select_dlg::layer_only);
    o.dcode_only = checked(select_dlg::dcode_only);
    o.net_only = checked(select_dlg::net_only);
    // UTF-8 in both directions: the constructor decodes these texts with fromUtf8(), so other
    // encodings here would garble non-ASCII net names.
    o.dcode_text = CString(edit(select_dlg::dcode)->text().toUtf8().constData());
    o.net_text = CString(edit(select_dlg::net)->text().toUtf8().constData());
    o.special = static_cast<QComboBox*>(field(select_dlg::special))->currentIndex();
    // The result of storing decides whether OK may close the dialog; false keeps it open for a
    // correction.
    return store_selection_options(dx, o);
}

bool show_selection_options() {
    // The active window becomes the parent, so the dialog opens over whichever window the command
    // came from. Cancel makes the function return false.
    CSelectDialog dialog(QApplication::activeWindow());
    return run_modal(dialog) == QDialog::Accepted;
}
