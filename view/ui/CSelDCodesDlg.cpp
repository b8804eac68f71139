/*
 * Lists the codes used by the selected elements in a modal dialog and can copy the list or make
 * one D code current. The constructor fills the list once from selection_code_lines() and stores
 * the code number with each item. accept() reads that number back, while copy_to_clipboard() works
 * from the item texts.
 */
#include "view/ui/CSelDCodesDlg.h"

#include "database/element_clipboard.h"
#include "foundation/messages.h"
#include "platform/ui/run_modal.h"
#include "view/selection_reports.h"
#include "view/selection_state.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

CSelDCodesDlg::CSelDCodesDlg(bool tool_mode, QWidget* parent)
    : QDialog(parent), tool_mode_(tool_mode) {
    setWindowTitle(tool_mode ? "Tool Codes Sorted By Size" : "D Codes Sorted By Size");
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("1514");
    // A fixed-pitch font keeps the padded columns aligned.
    QFont font("Courier New", 9);
    // If the named font is not installed, this hint makes Qt look for another monospaced one.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    list_->setFont(font);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    clipboard_ = new QPushButton("&To Clipboard", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(clipboard_);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(clipboard_, &QPushButton::clicked, this, [this] { copy_to_clipboard(); });

    // 0 stands for no current code, so tool mode and an unset D code both open without a
    // preselected line.
    const int current = tool_mode ? 0 : g_selection_state.dcode();
    for (const SELECTION_CODE_LINE& line : selection_code_lines(tool_mode)) {
        // Constructing the item with list_ as parent appends it and gives the list ownership, so
        // it is not deleted here.
        auto* item = new QListWidgetItem(QString::fromLatin1(line.text.GetString()), list_);
        item->setData(Qt::UserRole, line.dcode);
        if (!tool_mode && line.dcode == current && current != 0)
            list_->setCurrentItem(item);
    }
    resize(360, 300);
}

void CSelDCodesDlg::copy_to_clipboard() {
    std::vector<CString> lines;
    // The texts came in as Latin-1, and converting back the same way returns the same characters.
    for (int i = 0; i < list_->count(); ++i)
        lines.emplace_back(list_->item(i)->text().toLatin1().constData());
    if (copy_text_to_clipboard(selection_lines_clipboard_text(lines)))
        show_info("Copied to clipboard");
}

void CSelDCodesDlg::accept() {
    if (!tool_mode_) {
        // An item can be current in Qt without being selected; OK then leaves the D code as it
        // was.
        if (QListWidgetItem* item = list_->currentItem(); item && item->isSelected())
            g_selection_state.set_current_dcode(item->data(Qt::UserRole).toInt());
    }
    QDialog::accept();
}

void show_selection_dcodes(unsigned command_id, QWidget* parent) {
    // Any id other than 33144 opens the D-code form.
    CSelDCodesDlg dialog(command_id == 33144, parent);
    run_modal(dialog);
}
