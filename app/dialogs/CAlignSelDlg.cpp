#include "app/dialogs/CAlignSelDlg.h"

#include "view/selection_align.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CAlignSelDlg::CAlignSelDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("dialog520");
    setWindowTitle("Align Selected Elements Tool");
    static const char* const k_texts[6] = {"&Top",  "&Center", "&Bottom",
                                           "&Left", "C&enter", "&Right"};
    auto* layout = new QVBoxLayout(this);
    // One radio group over both frames: exactly one side is chosen.
    auto* group = new QButtonGroup(this);
    for (int frame = 0; frame < 2; ++frame) {
        auto* box = new QGroupBox(frame == 0 ? "Align Selected Elements Vertically"
                                             : "Align Selected Elements Horizontally",
                                  this);
        auto* box_layout = new QVBoxLayout(box);
        for (int k = 0; k < 3; ++k) {
            const int mode = frame * 3 + k;
            buttons_[mode] = new QRadioButton(k_texts[mode], box);
            buttons_[mode]->setObjectName(QString("control%1").arg(1922 + mode));
            group->addButton(buttons_[mode], mode);
            box_layout->addWidget(buttons_[mode]);
        }
        layout->addWidget(box);
    }
    buttons_[g_align_mode <= 5 ? g_align_mode : 5]->setChecked(true);
    auto* note = new QLabel("OK activates the tool and you will be prompted to pick a model "
                            "element with which to align",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(ok);
}

void CAlignSelDlg::accept() {
    for (int mode = 0; mode < 6; ++mode)
        if (buttons_[mode]->isChecked())
            g_align_mode = uint8_t(mode);
    QDialog::accept();
}
