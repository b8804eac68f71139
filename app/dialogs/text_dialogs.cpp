#include "app/dialogs/text_dialogs.h"

#include "app/modal_dialogs.h"
#include "foundation/messages.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString qt(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

} // namespace

CTextDialog::CTextDialog(const char* caption, const char* label, CString* target,
                         std::function<bool(CString)> valid, QWidget* parent)
    : cdxCDynamicDialog(parent, 281), target_(target), valid_(std::move(valid)) {
    setWindowTitle(qt(caption));
    auto* layout = new QVBoxLayout(this);
    auto* text_label = new QLabel(qt(label), this);
    layout->addWidget(text_label);
    auto* e = new QLineEdit(qt(target->GetString()), this);
    e->setMinimumWidth(280);
    add_field(k_id_text_edit, e);
    layout->addWidget(e);
    layout->addStretch(1);
    add_ok_cancel(layout)->setCenterButtons(true);
    e->selectAll();
}

bool CTextDialog::DoDataExchange(DATA_EXCHANGE& dx) {
    return exchange_text(dx, CString(edit(k_id_text_edit)->text().toStdString()), valid_, target_);
}

CShowTextDialog::CShowTextDialog(const char* caption, const CString& text, bool modeless,
                                 QWidget* parent)
    : cdxCDynamicDialog(parent, 1815) {
    setWindowTitle(qt(caption));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    edit_->setReadOnly(true);
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString shown = qt(text.GetString());
    shown.replace("\r\n", "\n");
    edit_->setPlainText(shown);
    layout->addWidget(edit_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* copy = buttons->addButton("&Copy To Clipboard", QDialogButtonBox::ActionRole);
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(copy, &QPushButton::clicked, this, &CShowTextDialog::copy_to_clipboard);
    resize(560, 400);
    if (modeless)
        setAttribute(Qt::WA_DeleteOnClose);
}

void CShowTextDialog::copy_to_clipboard() {
    edit_->selectAll();
    edit_->ensureCursorVisible();
    edit_->copy();
}

bool PromptText(const char* caption, CString& text) {
    CTextDialog dialog(caption, nullptr, &text);
    return run_modal(dialog) == QDialog::Accepted;
}

bool show_text_in_prompt(const char* caption, const CString& text, const char* label) {
    CString copy = text;
    CTextDialog dialog(caption, label, &copy);
    return run_modal(dialog) == QDialog::Accepted;
}

bool prompt_text_changed(const char* caption, CString& text) {
    const CString before = text;
    return PromptText(caption, text) && !(text == before);
}

bool prompt_dimension_or_percent(DIM_OR_PERCENT& value, const char* caption) {
    CString text = value.to_text();
    CTextDialog dialog(caption, "Dimension or percent", &text, is_dimension_or_percent_text);
    if (run_modal(dialog) != QDialog::Accepted)
        return false;
    value.from_text(text);
    return true;
}

bool show_text_modal(const char* caption, const CString& text, QWidget* parent) {
    // Where nobody sees a window the text is the status line's (and so an automation client's).
    if (!message_sink().shows_windows()) {
        show_status_text(text);
        return true;
    }
    CShowTextDialog dialog(caption, text, false, parent);
    return run_modal(dialog) == QDialog::Accepted;
}

bool show_lines_modal(const char* caption, ITextSource& source, QWidget* parent) {
    CString text, line;
    while (source.next(line)) {
        text += line;
        text += "\r\n";
    }
    return show_text_modal(caption, text, parent);
}

void show_text_window(const char* caption, const CString& text) {
    if (!message_sink().shows_windows()) {
        show_status_text(text);
        return;
    }
    auto* dialog = new CShowTextDialog(caption, text, true, nullptr);
    dialog->show();
}
