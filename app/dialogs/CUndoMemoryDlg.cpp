#include "app/dialogs/CUndoMemoryDlg.h"

#include "app/dialog_exchange.h"
#include "app/modal_dialogs.h"
#include "database/undo_recording.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

CUndoMemoryDlg::CUndoMemoryDlg(bool exceeded, QWidget* parent)
    : CExchangeDialog(parent, 399), exceeded_(exceeded) {
    setWindowTitle("UNDO Memory (K bytes)");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* limit = new QLineEdit(
        QString::fromUtf8(undo_kilobytes_text(undo_memory_limit()).GetString()), this);
    add_field(k_id_undo_limit, limit);
    form->addRow("&Limit:", limit);
    auto* current =
        new QLabel(QString::fromUtf8(undo_kilobytes_text(g_undo_total_memory).GetString()), this);
    add_field(1559, current);
    form->addRow("Current:", current);
    layout->addLayout(form);
    prompt_ = new QCheckBox("&Prompt when operation exceeds limit", this);
    prompt_->setChecked(g_undo_prompt_when_exceeded);
    add_field(1560, prompt_);
    layout->addWidget(prompt_);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    row->addWidget(icon, 0, Qt::AlignTop);
    note_ = new QLabel("For no undo, set \"Limit\" to 0.", this);
    note_->setWordWrap(true);
    row->addWidget(note_, 1);
    layout->addLayout(row);
    if (exceeded) {
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
        note_->setText("Limit has been exceeded. Current operation will not be undoable.");
    }
    add_ok_cancel(layout);
    limit->selectAll();
}

bool CUndoMemoryDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_undo_memory(dx, CString(edit(k_id_undo_limit)->text().toStdString()),
                                prompt_->isChecked());
}

bool run_undo_memory_dialog(bool exceeded) {
    CUndoMemoryDlg dialog(exceeded, QApplication::activeWindow());
    return run_modal(dialog) == QDialog::Accepted;
}
