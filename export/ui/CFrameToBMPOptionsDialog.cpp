#include "export/ui/CFrameToBMPOptionsDialog.h"

#include "app/modal_dialogs.h"
#include "export/bmp_print_commands.h"
#include "foundation/messages.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CFrameToBMPOptionsDialog::CFrameToBMPOptionsDialog(BMP_OUTPUT_STATE& state, bool metric,
                                                   QWidget* parent)
    : QDialog(parent), state_(state) {
    setWindowTitle("Frame To Bitmap Options");

    auto* mode_group = new QGroupBox("Render Mode", this);
    white_on_black = new QRadioButton("&White on Black", mode_group);
    black_on_white = new QRadioButton("&Black on White", mode_group);
    auto* mode_layout = new QVBoxLayout(mode_group);
    mode_layout->addWidget(white_on_black);
    mode_layout->addWidget(black_on_white);
    ((state.flags & k_bmp_black_on_white) ? black_on_white : white_on_black)->setChecked(true);

    resolution_group =
        new QGroupBox(QString::fromUtf8(bmp_resolution_group_title(metric).GetString()), this);
    resolution = new QLineEdit(resolution_group);
    resolution->setObjectName("resolution");
    resolution->setText(QString::fromUtf8(bmp_resolution_text(state.resolution).GetString()));
    auto* resolution_layout = new QVBoxLayout(resolution_group);
    resolution_layout->addWidget(resolution);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mode_group);
    layout->addWidget(resolution_group);
    layout->addWidget(buttons);
}

int CFrameToBMPOptionsDialog::DoModal() {
    return run_modal(*this) == QDialog::Accepted ? 1 : 0;
}

void CFrameToBMPOptionsDialog::accept() {
    if (!apply_frame_bmp_options(state_, black_on_white->isChecked(),
                                 resolution->text().toUtf8().constData())) {
        show_error("Enter a number between %s and %s.",
                   bmp_resolution_text(k_bmp_min_resolution).GetString(),
                   bmp_resolution_text(k_bmp_max_resolution).GetString());
        resolution->setFocus();
        resolution->selectAll();
        return;
    }
    QDialog::accept();
}
