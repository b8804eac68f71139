#include "export/ui/CDlgHPGLExportOptions.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgHPGLExportOptions::CDlgHPGLExportOptions(QWidget* parent, int pads)
    : CExchangeDialog(parent, 1806) {
    setWindowTitle("HPGL Export Options");
    setObjectName("hpglExportOptions");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Pads", this);
    auto* column = new QVBoxLayout(group);
    const char* texts[3] = {"Do &not output pads", "Output pads as &Pen Down",
                            "Output pads as &circles"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QRadioButton(texts[i], group);
        buttons_[i]->setObjectName(QString("control%1").arg(1890 + i));
        add_field(1890 + i, buttons_[i]);
        column->addWidget(buttons_[i]);
    }
    layout->addWidget(group);
    add_ok_cancel(layout);
    set_pads(pads);
}

int CDlgHPGLExportOptions::pads() const {
    return buttons_[2]->isChecked() ? 2 : buttons_[1]->isChecked() ? 1 : 0;
}

void CDlgHPGLExportOptions::set_pads(int pads) {
    buttons_[pads >= 0 && pads <= 2 ? pads : 0]->setChecked(true);
}
