#include "app/dialogs/CUpdateDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CUpdateDlg::CUpdateDlg(const CString& caption, const CString& address, int reminder,
                       QWidget* parent)
    : QDialog(parent) {
    setObjectName("updateDialog");
    setWindowTitle(QString::fromUtf8(caption.GetString()));
    auto* layout = new QVBoxLayout(this);
    const QString url = QString::fromUtf8(address.GetString());
    address_ = new QLabel(
        QString("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), url.toHtmlEscaped()), this);
    address_->setObjectName("control1860");
    address_->setTextFormat(Qt::RichText);
    address_->setOpenExternalLinks(true);
    address_->setWordWrap(true);
    address_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(address_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Check For Updates:", this));
    auto* group = new QButtonGroup(this);
    const char* names[] = {"&Monthly", "&Weekly", "&Never"};
    for (int k = 0; k < 3; ++k) {
        choices_[k] = new QRadioButton(names[k], this);
        choices_[k]->setObjectName(QString("control%1").arg(1957 + k));
        group->addButton(choices_[k], k);
        row->addWidget(choices_[k]);
    }
    choices_[reminder >= 0 && reminder <= 2 ? reminder : 0]->setChecked(true);
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CUpdateDlg::reminder() const {
    for (int k = 0; k < 3; ++k)
        if (choices_[k]->isChecked())
            return k;
    return 0;
}
