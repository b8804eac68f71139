#include "export/ui/CDlgDXFExportOptions.h"

#include "export/export_settings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
template <class W> W* named(W* widget, int id) {
    widget->setObjectName(QString("control%1").arg(id));
    return widget;
}
} // namespace

CDlgDXFExportOptions::CDlgDXFExportOptions(QWidget* parent) : CExchangeDialog(parent, 1849) {
    setWindowTitle("DXF Export Options");
    setObjectName("dxfExportOptions");
    auto* layout = new QVBoxLayout(this);
    polygons_ = named(new QCheckBox("Export all data as &polygons", this), 2016);
    layout->addWidget(polygons_);
    auto* group = new QGroupBox("Polygons Exported As", this);
    auto* column = new QVBoxLayout(group);
    filled_ = named(new QRadioButton("&Filled (HATCH)", group), 2020);
    outlines_ = named(new QRadioButton("&Outlines only (LWPOLYLINE)", group), 1469);
    column->addWidget(filled_);
    column->addWidget(outlines_);
    layout->addWidget(group);
    pads_at_ends_ = named(new QCheckBox("Add pads at trace &ends (for rounded ends)", this), 2017);
    circles_ = named(new QCheckBox("Export round pads as &CIRCLE", this), 2018);
    chained_ = named(new QCheckBox("Export chained traces as one polyline", this), 2019);
    layout->addWidget(pads_at_ends_);
    layout->addWidget(circles_);
    layout->addWidget(chained_);
    add_ok_cancel(layout);

    const uint8_t f = g_app_settings.get(settings_field::dxf_export_flags);
    polygons_->setChecked(f & 1);
    (f & 2 ? outlines_ : filled_)->setChecked(true);
    pads_at_ends_->setChecked(!(f & 4));
    circles_->setChecked(f & 8);
    chained_->setChecked(f & 16);
}

bool CDlgDXFExportOptions::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const uint8_t f = uint8_t((polygons_->isChecked() ? 1 : 0) | (outlines_->isChecked() ? 2 : 0) |
                              (pads_at_ends_->isChecked() ? 0 : 4) |
                              (circles_->isChecked() ? 8 : 0) | (chained_->isChecked() ? 16 : 0));
    g_app_settings.set(settings_field::dxf_export_flags, f);
    return true;
}
