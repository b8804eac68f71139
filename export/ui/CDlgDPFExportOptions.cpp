#include "export/ui/CDlgDPFExportOptions.h"

#include "export/export_settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgDPFExportOptions::CDlgDPFExportOptions(QWidget* parent) : CExchangeDialog(parent, 518) {
    setWindowTitle("DPF Export Options");
    setObjectName("dpfExportOptions");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Units", this);
    auto* column = new QVBoxLayout(group);
    const char* texts[3] = {"&Inch", "MI&L", "&MM"};
    const int ids[3] = {1841, 1842, 1085};
    for (int i = 0; i < 3; ++i) {
        units_[i] = new QRadioButton(texts[i], group);
        units_[i]->setObjectName(QString("control%1").arg(ids[i]));
        add_field(ids[i], units_[i]);
        column->addWidget(units_[i]);
    }
    layout->addWidget(group);
    netlist_ = new QCheckBox("Include &netlist info", this);
    netlist_->setObjectName("control1843");
    force_extension_ = new QCheckBox("&Force \".dpf\" extension for output files", this);
    force_extension_->setObjectName("control1844");
    layout->addWidget(netlist_);
    layout->addWidget(force_extension_);
    add_ok_cancel(layout);

    const int8_t unit = g_app_settings.get(settings_field::dpf_units);
    units_[unit > 2 ? 2 : unit < 0 ? 0 : unit]->setChecked(true);
    const uint8_t flags = g_app_settings.get(settings_field::dpf_flags);
    netlist_->setChecked(flags & 1);
    force_extension_->setChecked(flags & 2);
}

bool CDlgDPFExportOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const int8_t unit = units_[2]->isChecked() ? 3 : units_[1]->isChecked() ? 1 : 0;
    g_app_settings.set(settings_field::dpf_units, unit);
    g_app_settings.set(settings_field::dpf_flags, uint8_t((netlist_->isChecked() ? 1 : 0) |
                                                          (force_extension_->isChecked() ? 2 : 0)));
    return true;
}
