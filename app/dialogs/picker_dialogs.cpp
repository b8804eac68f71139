#include "app/dialogs/picker_dialogs.h"

#include "app/dialogs/text_dialogs.h"
#include "app/modal_dialogs.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString qt(const char* s) {
    return QString::fromUtf8(s ? s : "");
}
CString from_qt(const QString& s) {
    return CString(s.toStdString());
}

} // namespace

std::vector<CString> split_entries(const CString& text) {
    ITEM_LIST list(", ");
    list.text = text;
    list.text.Trim();
    std::vector<CString> entries;
    while (!list.text.IsEmpty()) {
        CString entry;
        list.take_next(entry);
        if (!entry.IsEmpty())
            entries.push_back(entry);
    }
    return entries;
}

CComboBoxDlg::CComboBoxDlg(const char* caption, const CString& entries, int32_t* index_target,
                           CString* text_target, const char* help, QWidget* parent)
    : cdxCDynamicDialog(parent, 280), entries_(split_entries(entries)), index_target_(index_target),
      text_target_(text_target) {
    setWindowTitle(qt(caption));
    auto* layout = new QVBoxLayout(this);
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMinimumWidth(240);
    for (const CString& e : entries_)
        combo_->addItem(qt(e));
    add_field(1298, combo_);
    layout->addWidget(combo_);
    layout->addStretch(1);
    QDialogButtonBox* buttons = add_ok_cancel(layout);
    QPushButton* help_button = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
    help_button->setEnabled(help != nullptr);
    const CString help_text = help ? help : "";
    connect(help_button, &QPushButton::clicked, this,
            [this, help_text] { show_text_modal("Help", help_text, this); });
    buttons->setCenterButtons(true);
    int initial = -1;
    if (index_target_) {
        initial = *index_target_;
    } else if (text_target_) {
        for (size_t i = 0; i < entries_.size() && initial < 0; ++i)
            if (entries_[i].str().rfind(text_target_->str(), 0) == 0)
                initial = int(i);
    }
    if (initial >= 0 && initial < combo_->count())
        combo_->setCurrentIndex(initial);
    else if (text_target_)
        combo_->setEditText(qt(text_target_->GetString()));
}

bool CComboBoxDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    CString typed = from_qt(combo_->currentText());
    typed.Trim();
    if (index_target_) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].CompareNoCase(typed) == 0) {
                *index_target_ = int32_t(i);
                break;
            }
    } else if (text_target_) {
        *text_target_ = typed;
    }
    return true;
}

CListBoxDlg::CListBoxDlg(const char* caption, LIST_FILL fill, void* context, QWidget* parent)
    : cdxCDynamicDialog(parent, 1802), fill_(fill), context_(context) {
    build(caption, true);
}

CListBoxDlg::CListBoxDlg(const char* caption, const CString& entries, int32_t* index,
                         QWidget* parent)
    : cdxCDynamicDialog(parent, 1822), entries_(split_entries(entries)), index_(index) {
    build(caption, false);
}

void CListBoxDlg::build(const char* caption, bool sorted) {
    setWindowTitle(qt(caption));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setSortingEnabled(sorted);
    add_field(1879, list_);
    layout->addWidget(list_, 1);
    add_ok_cancel(layout)->setCenterButtons(true);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    refill();
}

void CListBoxDlg::refill() {
    list_->clear();
    if (fill_) {
        fill_(list_, context_);
        return;
    }
    for (const CString& e : entries_)
        list_->addItem(qt(e));
    if (index_ && *index_ >= 0 && *index_ < list_->count())
        list_->setCurrentRow(*index_);
}

bool CListBoxDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    QListWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected())
        return true;
    if (fill_)
        chosen_ = from_qt(item->text());
    else if (index_)
        *index_ = list_->row(item);
    return true;
}

CDontAskAgainDlg::CDontAskAgainDlg(const CString& text, QWidget* parent)
    : CExchangeDialog(parent, 623) {
    setWindowTitle(qt(g_app_title.GetString()));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(new QLabel(qt(text.GetString()), this), 1);
    layout->addLayout(row);
    dont_ask_ = new QCheckBox("Don't &ask again", this);
    add_field(1959, dont_ask_);
    layout->addWidget(dont_ask_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CDontAskAgainDlg::dont_ask() const {
    return dont_ask_->isChecked();
}

CString choose_from_list(const char* caption, const std::list<CString>& entries) {
    CString joined;
    for (const CString& e : entries) {
        if (!joined.IsEmpty())
            joined += ", ";
        joined += e;
    }
    CString chosen = entries.empty() ? CString() : entries.front();
    CComboBoxDlg dialog(caption, joined, nullptr, &chosen);
    if (run_modal(dialog) != QDialog::Accepted)
        return CString();
    return chosen;
}

bool choose_list_entry(const char* caption, const CString& entries, int32_t* index) {
    CListBoxDlg dialog(caption, entries, index);
    return run_modal(dialog) == QDialog::Accepted;
}

uint32_t ask_dont_ask_again(const CString& text) {
    if (g_verbosity < 1) {
        show_status_text(text.GetString());
        return 1;
    }
    CDontAskAgainDlg dialog(text);
    const bool yes = run_modal(dialog) == QDialog::Accepted;
    return (yes ? 1u : 0u) | (dialog.dont_ask() ? 2u : 0u);
}
