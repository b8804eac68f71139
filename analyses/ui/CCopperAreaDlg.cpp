/*
 * Lets the user choose how and on which layers copper area is calculated, then runs the
 * calculation. The layer list depends on the chosen method, so fill_layers() rebuilds it whenever
 * another method is switched on. accept() checks the report name and resolution before it stores
 * anything, and passes the chosen layers on as LAYER_PICKED flags. run_copper_area_command()
 * gathers its layers through is_layer_picked after the dialog has been accepted.
 */
#include "analyses/ui/CCopperAreaDlg.h"

#include "analyses/copperarea/copper_area.h"
#include "app/modal_dialogs.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REPORT_FILE.h"
#include "database/layer_types.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "view/plated_hole_sum.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <set>

namespace {

// Scans upwards, so the lowest matching layer wins. 0 means none was found; layers start at 1,
// which lets fill_layers() use the result directly as a condition.
int first_active_of_type(int type) {
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer) && layer_desc(layer).type == type)
            return layer;
    return 0;
}

} // namespace

CCopperAreaDlg::CCopperAreaDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CalculateCopperArea");
    setWindowTitle("Calculate Copper Area");
    const COPPER_AREA_OPTIONS options = copper_area_options();
    auto* layout = new QVBoxLayout(this);
    const char* const labels[3] = {"&Layer by layer", "&All layers combined", "&Upper/Lower"};
    for (int i = 0; i < 3; ++i) {
        methods_[i] = new QRadioButton(labels[i], this);
        layout->addWidget(methods_[i]);
        // Changing the method toggles two buttons, the old one off and the new one on. Acting only
        // on the one switched on fills the list once per change.
        connect(methods_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                fill_layers();
        });
    }
    // A stored method above 2 selects Upper/Lower, which keeps the index inside the three buttons.
    methods_[options.method >= 2 ? 2 : options.method]->setChecked(true);
    auto* form = new QFormLayout();
    thickness_ = new QLineEdit(QString::fromLatin1(db_to_text(options.thickness).GetString()), this);
    form->addRow("&Board thickness:", thickness_);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    form->addRow("Layers to &calculate:", list_);
    resolution_ = new QLineEdit(QString::number(copper_area_resolution(), 'g', 10), this);
    form->addRow(QString("&Raster resolution (%1):").arg(METRIC_UNITS ? "0.01mm" : "mils"),
                 resolution_);
    report_ = new QLineEdit(QString::fromLatin1(g_report_file.GetString()), this);
    auto* row = new QHBoxLayout();
    row->addWidget(report_);
    auto* view = new QPushButton("&View...", this);
    row->addWidget(view);
    // View opens the file named in the field at that moment, which may differ from g_report_file
    // until OK stores it.
    connect(view, &QPushButton::clicked, this,
            [this] { view_report_file(report_->text().trimmed().toStdString().c_str()); });
    form->addRow("Report file:", row);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCopperAreaDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The first fill has to be made here, because the call triggered by setChecked() above
    // returned without a list to fill.
    fill_layers();
}

QRadioButton* CCopperAreaDlg::method_button(int method) const {
    return method >= 0 && method < 3 ? methods_[method] : nullptr;
}

// Every refill starts from an empty list and selects all new entries, so layers the user had
// deselected come back selected after a change of method.
void CCopperAreaDlg::fill_layers() {
    if (!list_) // the constructor's first choice comes before the list
        return;
    list_->clear();
    std::vector<int> layers;
    if (methods_[2] && methods_[2]->isChecked()) {
        for (int type : {k_lt_cpu, k_lt_msu, k_lt_cpl, k_lt_msl})
            if (int l = first_active_of_type(type))
                layers.push_back(l);
        if (int pm = find_padmaster_layer())
            layers.push_back(pm);
    } else {
        std::set<int> boards;
        // insert().second is true only for the first layer with a given board number: if layers 3
        // and 7 share one, only 3 is listed. The activity test comes first, so an inactive layer 3
        // does not use up the number and 7 is listed instead.
        for (int layer = 1; layer <= 255; ++layer)
            if (is_layer_active_with_data(layer) && boards.insert(layer_desc(layer).bnum).second)
                layers.push_back(layer);
    }
    for (int layer : layers) {
        auto* item = new QListWidgetItem(
            QString("%1 %2").arg(layer).arg(QString::fromLatin1(layer_desc(layer).name.GetString())),
            list_);
        // The layer number travels in the item's data, so accept() need not read it back from the
        // displayed text.
        item->setData(Qt::UserRole, layer);
        item->setSelected(true);
    }
}

void CCopperAreaDlg::accept() {
    const CString report(report_->text().trimmed().toStdString());
    if (report.IsEmpty()) {
        show_error("Report File name cannot be empty");
        report_->setFocus();
        return;
    }
    const double resolution = parse_real(CString(resolution_->text().trimmed().toStdString()));
    // The range is written as a negated test so that a NaN, which fails both comparisons, is
    // refused too. The bounds are the same whichever unit the label shows.
    if (!(resolution >= 0.005 && resolution <= 20.0)) {
        report_error(115, resolution, 0.005, 20.0);
        resolution_->setFocus();
        return;
    }
    set_report_file_name(report.GetString());
    set_copper_area_resolution(resolution);
    COPPER_AREA_OPTIONS o;
    for (int i = 0; i < 3; ++i)
        if (methods_[i]->isChecked())
            o.method = uint8_t(i);
    o.thickness = parse_length(CString(thickness_->text().trimmed().toStdString()));
    set_copper_area_options(o);
    // Flags from an earlier choice must go first, or those layers would be calculated along with
    // the ones selected now.
    clear_layer_flags_all(LAYER_PICKED);
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            set_layer_flags(list_->item(i)->data(Qt::UserRole).toInt(), true, LAYER_PICKED);
    QDialog::accept();
}

void run_copper_area_command(QWidget* parent) {
    CCopperAreaDlg dialog(parent);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    LAYER_CHOOSER_BASE picked;
    picked.init_from_predicate(is_layer_picked, 0);
    copper_area_calculate(picked, true);
}
