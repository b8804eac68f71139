#include "app/dialogs/CCustPropDlg.h"

#include "app/modal_dialogs.h"
#include "database/element_counts.h"
#include "database/property_purge.h"
#include "editing/custom_props.h"
#include "foundation/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString qt(const CString& s) {
    return QString::fromUtf8(s.GetString());
}

CString text_of(const QLineEdit* e) {
    return CString(e->text().toStdString());
}

} // namespace

CCustPropDlg::CCustPropDlg(const CString& text, int flags, QWidget* parent)
    : CExchangeDialog(parent, 556), flags_(flags) {
    setWindowTitle("Custom Property");
    CString name = text, value;
    if (const int eq = text.Find('='); eq >= 0) {
        name = text.Left(eq);
        value = text.Mid(eq + 1);
    }
    name.Trim();
    value.Trim();
    if (name == "?")
        name.Empty();
    if (value == "?")
        value.Empty();
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto row = [&](const char* label, int edit_id, int button_id, const CString& start,
                   bool value_list) {
        auto* line = new QHBoxLayout;
        auto* edit = add(edit_id, new QLineEdit(qt(start), this));
        auto* button = add(button_id, new QToolButton(this));
        button->setText("<");
        connect(button, &QToolButton::clicked, this, [this, value_list] { pick(value_list); });
        line->addWidget(edit, 1);
        line->addWidget(button);
        form->addRow(label, line);
    };
    row("Name:", k_id_name, k_id_pick_name, name, false);
    row("&Value:", k_id_value, k_id_pick_value, value, true);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

void CCustPropDlg::pick(bool value) {
    const CString name = text_of(edit(k_id_name));
    std::unique_ptr<CPropNameDlg> list;
    if (value)
        list = std::make_unique<CPropNameDlg>(custom_property_value_title(name),
                                              custom_property_value_choices(name, flags_), this);
    else
        list = std::make_unique<CPropNameDlg>("Property Name", custom_property_name_choices, flags_,
                                              this);
    if (run_modal(*list) != QDialog::Accepted)
        return;
    const CString chosen = list->chosen();
    if (!chosen.IsEmpty() && chosen.Left(1) != "<")
        edit(value ? k_id_value : k_id_name)->setText(qt(chosen));
}

bool CCustPropDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return dx.ok();
    CString result;
    bool value_field = false;
    const CString message = check_custom_property_entry(
        text_of(edit(k_id_name)), text_of(edit(k_id_value)), result, value_field);
    if (!message.IsEmpty())
        return dx.fail(value_field ? k_id_value : k_id_name, message);
    result_ = result;
    return dx.ok();
}

CPropNameDlg::CPropNameDlg(const CString& title, std::vector<CString> (*fill)(), int flags,
                           QWidget* parent)
    : CPropNameDlg(title, fill(), parent) {
    fill_ = fill;
    if (flags & 2) {
        auto* sweep = new QPushButton("Delete Unused", this);
        sweep->setObjectName("control33354");
        layout()->addWidget(sweep);
        connect(sweep, &QPushButton::clicked, this, [this] {
            const int n = purge_unused_property_definitions();
            show_status_text(count_found_text(n, "name", "deleted").GetString());
            if (n > 0)
                refill();
        });
    }
}

CPropNameDlg::CPropNameDlg(const CString& title, std::vector<CString> entries, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(qt(title));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    for (const CString& e : entries)
        list_->addItem(qt(e));
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* ok = new QPushButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

void CPropNameDlg::refill() {
    list_->clear();
    if (fill_)
        for (const CString& e : fill_())
            list_->addItem(qt(e));
}

CString CPropNameDlg::chosen() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? CString(item->text().toStdString()) : CString();
}

bool run_custom_property_dialog(CString& text, int flags, QWidget* parent) {
    CCustPropDlg dialog(text, flags, parent);
    if (run_modal(dialog) != QDialog::Accepted || dialog.result().IsEmpty())
        return false;
    text = dialog.result();
    return true;
}
