/*
 * Collects a source layer list and a destination layer and keeps both in statics, so a page
 * created later starts with the last confirmed values. DoDataExchange validates the list text;
 * OnOK then copies it as typed, without parsing it.
 */
#include "export/ui/CToolLayers.h"

#include "database/dialog_validators.h"
#include "database/layer_sets.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

CString CToolLayers::s_sources;
int CToolLayers::s_destination = 0;

CToolLayers::CToolLayers() : CPropertyPage("Layers", 360) {
    auto* layout = new QFormLayout(this);
    CString start = s_sources;
    if (start.IsEmpty())
        start.Format("%d", g_current_layer_hook ? g_current_layer_hook() : 1);
    sources_ = add(k_id_sources, new QLineEdit(QString::fromUtf8(start.GetString()), this));
    destination_ = add(k_id_destination, new QSpinBox(this));
    destination_->setRange(0, 255);
    // QSpinBox shows this text in place of its minimum value, so 0 reads as None; another minimum
    // in setRange would move the text to that number.
    destination_->setSpecialValueText("None");
    destination_->setValue(s_destination);
    layout->addRow("&Source layers:", sources_);
    layout->addRow("&Destination layer:", destination_);
}

bool CToolLayers::DoDataExchange(DATA_EXCHANGE& dx) {
    return ddv_layer_list(&dx, k_id_sources, CString(sources_->text().toUtf8().constData()));
}

void CToolLayers::OnOK() {
    s_sources = CString(sources_->text().toUtf8().constData());
    s_destination = destination_->value();
}
