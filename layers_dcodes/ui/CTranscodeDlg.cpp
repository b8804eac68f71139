#include "layers_dcodes/ui/CTranscodeDlg.h"

#include "database/DCODES_LIST.h"
#include "database/dialog_validators.h"
#include "foundation/coord_text.h"
#include "layers_dcodes/dcode_transcoding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

CTranscodeDlg::CTranscodeDlg(TRANSCODE_TO_RANGE_PARAMS* params, QWidget* parent)
    : CExchangeDialog(parent, 0), params_(params) {
    setWindowTitle("Transcode");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&To range:",
                 add(k_id_range, new QLineEdit(QString::fromLatin1(
                                     format_dcode_range(params->range).GetString()))));
    form->addRow(
        "&Swell dimension:",
        add(k_id_swell, new QLineEdit(QString::fromLatin1(db_to_text(params->swell).GetString()))));
    layout->addLayout(form);
    auto* only = add(k_id_only, new QCheckBox("O&nly the current layer", this));
    only->setChecked(params->current_layer_only);
    layout->addWidget(only);
    auto* frames = new QGroupBox("Frame Selection", this);
    auto* frames_layout = new QVBoxLayout(frames);
    const std::pair<int, const char*> choices[] = {{k_id_no_frame, "Do &not use frame"},
                                                   {k_id_inside_frame, "&Inside frame"},
                                                   {k_id_outside_frame, "&Outside frame"}};
    for (size_t i = 0; i < 3; ++i) {
        auto* radio = add(choices[i].first, new QRadioButton(choices[i].second, frames));
        radio->setChecked(params->frame == i);
        frames_layout->addWidget(radio);
    }
    layout->addWidget(frames);
    add_ok_cancel(layout);
}

bool CTranscodeDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    DC_RANGE range;
    if (!ddv_dcode_range(&dx, k_id_range, CString(edit(k_id_range)->text().toStdString()), range))
        return false;
    const CString swell_text(edit(k_id_swell)->text().toStdString());
    if (!ddv_coordinate(&dx, k_id_swell, swell_text))
        return false;
    params_->range = range;
    params_->swell = parse_length(swell_text);
    params_->current_layer_only = static_cast<QCheckBox*>(field(k_id_only))->isChecked();
    params_->frame = static_cast<QRadioButton*>(field(k_id_inside_frame))->isChecked()    ? 1
                     : static_cast<QRadioButton*>(field(k_id_outside_frame))->isChecked() ? 2
                                                                                          : 0;
    return true;
}
