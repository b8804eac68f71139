/*
 * Fills a small form from CTarnDoc's save preferences and hands the choices back on OK. The
 * constructor reads the current values into the controls; accept alone stores them, so Cancel
 * leaves them unchanged.
 */
#include "app/CSaveJobPrefsDlg.h"

#include "app/CTarnDoc.h"
#include "foundation/messages.h"
#include "platform/MessageSink.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

CSaveJobPrefsDlg::CSaveJobPrefsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Save Jobfile Preferences");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    version_ = new QComboBox(this);
    for (int v = 2; v <= 14; ++v)
        version_->addItem(QString::number(v));
    // Index and version differ by 2: version 5 sits at index 3, and a stored 20 is clamped to 14,
    // index 12. accept adds the 2 back, so the loop's range, the clamp and both offsets must
    // change together.
    version_->setCurrentIndex(std::clamp(CTarnDoc::job_save_version(), 2, 14) - 2);
    auto* form = new QFormLayout;
    form->addRow("Jobfile &Version:", version_);
    row->addLayout(form);
    auto* info = new QPushButton("< Info", this);
    row->addWidget(info);
    layout->addLayout(row);

    auto* group = new QGroupBox("Step And Repeat", this);
    auto* group_layout = new QVBoxLayout(group);
    // Sharing one parent makes the two buttons exclusive, so accept needs to read only blocked_.
    expanded_ = new QRadioButton("&Expanded (step-and-repeat info is lost)", group);
    blocked_ = new QRadioButton("&Blocked (step-and-repeat info preserved)", group);
    group_layout->addWidget(expanded_);
    group_layout->addWidget(blocked_);
    (CTarnDoc::job_save_blocks() ? blocked_ : expanded_)->setChecked(true);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // accept is virtual, so OK reaches the override below, which stores the choices before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(info, &QPushButton::clicked, this, [] {
        message_sink().message_box(g_app_title, CTarnDoc::job_save_info_text(),
                                   MB_OK | MB_ICONINFORMATION);
    });
}

void CSaveJobPrefsDlg::accept() {
    CTarnDoc::set_job_save_preferences(version_->currentIndex() + 2, blocked_->isChecked());
    QDialog::accept();
}
