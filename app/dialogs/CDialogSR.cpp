#include "app/dialogs/CDialogSR.h"

#include "app/dialog_exchange.h"
#include "database/db_lengths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString qt(const CString& s) {
    return QString::fromUtf8(s.GetString());
}

} // namespace

CDialogSR::CDialogSR(bool change_mode, const SR_PARAMS& params, uint8_t flags, QWidget* parent)
    : CExchangeDialog(parent, 295), change_mode_(change_mode), params_(params) {
    setWindowTitle(change_mode ? "Change Step And Repeat Parameters"
                               : "Step And Repeat Selected Elements");
    mode_ = (flags & 1) == 0 ? 0 : (flags & 2) ? 2 : 1;
    blocks_ = (flags & 4) != 0;
    auto* layout = new QVBoxLayout(this);

    auto* images = new QGroupBox("Number of Images", this);
    auto* images_form = new QFormLayout(images);
    images_form->addRow("&X:", add(k_id_nx, new QLineEdit(QString::number(params.nx), images)));
    images_form->addRow("&Y:", add(k_id_ny, new QLineEdit(QString::number(params.ny), images)));
    layout->addWidget(images);

    auto* steps = new QGroupBox("Step Distance", this);
    auto* steps_form = new QFormLayout(steps);
    steps_form->addRow("X:", add(k_id_dx, new QLineEdit(qt(format_db_length(params.dx)), steps)));
    steps_form->addRow("Y:", add(k_id_dy, new QLineEdit(qt(format_db_length(params.dy)), steps)));
    layout->addWidget(steps);

    auto* spacing = new QGroupBox("Spacing", this);
    auto* spacing_column = new QVBoxLayout(spacing);
    auto* group = new QButtonGroup(this);
    const char* labels[3] = {"&To corresponding elements", "To &edges of images",
                             "To &centers of edge elements"};
    const int ids[3] = {k_id_mode0, k_id_mode1, k_id_mode2};
    for (int k = 0; k < 3; ++k) {
        auto* radio = add(ids[k], new QRadioButton(labels[k], spacing));
        group->addButton(radio, k);
        radio->setChecked(k == mode_);
        spacing_column->addWidget(radio);
    }
    layout->addWidget(spacing);

    if (!change_mode) {
        auto* blocks = add(k_id_blocks, new QCheckBox("Use step and repeat &blocks", this));
        blocks->setChecked(blocks_);
        layout->addWidget(blocks);
    }
    add_ok_cancel(layout);
}

uint8_t CDialogSR::flags() const {
    return uint8_t((mode_ != 0 ? 1 : 0) | (mode_ == 2 ? 2 : 0) | (blocks_ ? 4 : 0));
}

bool CDialogSR::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return dx.ok();
    SR_PARAMS p = params_;
    auto text = [this](int id) { return CString(edit(id)->text().toStdString()); };
    if (!exchange_int_field(dx, k_id_nx, text(k_id_nx), &p.nx, 1, 2147483647) ||
        !exchange_int_field(dx, k_id_ny, text(k_id_ny), &p.ny, 1, 2147483647))
        return dx.ok();
    if (!exchange_dim(dx, text(k_id_dx), &p.dx, nullptr, true) ||
        !exchange_dim(dx, text(k_id_dy), &p.dy, nullptr, true))
        return dx.ok();
    params_ = p;
    for (int k = 0; k < 3; ++k)
        if (static_cast<QRadioButton*>(field(k_id_mode0 + k))->isChecked())
            mode_ = k;
    if (!change_mode_)
        blocks_ = static_cast<QCheckBox*>(field(k_id_blocks))->isChecked();
    return dx.ok();
}
