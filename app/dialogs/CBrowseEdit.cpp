#include "app/dialogs/CBrowseEdit.h"

#include "app/CCustomFileDialog.h"
#include "app/dialogs/file_prompts.h"
#include "foundation/programs.h"
#include "platform/ui/run_modal.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CBrowseEdit::CBrowseEdit(const char* title, CString& target, const char* filter, bool edit_wanted,
                         QWidget* parent)
    : CExchangeDialog(parent, k_template), target_(target), filter_(filter ? filter : ""),
      title_(title ? title : "") {
    setWindowTitle(title_.IsEmpty() ? QStringLiteral("File")
                                    : QString::fromUtf8(title_.GetString()));
    auto* layout = new QVBoxLayout(this);
    text_ = add(k_id_text, new QLineEdit(QString::fromUtf8(target.GetString()), this));
    text_->setMinimumWidth(360);
    layout->addWidget(text_);
    auto* buttons = new QHBoxLayout;
    browse_ = add(k_id_browse, new QPushButton("&Browse", this));
    browse_->setAutoDefault(false);
    connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
    buttons->addWidget(browse_);
    // Without the caller's wish the Edit button is not made at all.
    if (edit_wanted) {
        edit_ = add(k_id_edit, new QPushButton("&Edit", this));
        edit_->setAutoDefault(false);
        connect(edit_, &QPushButton::clicked, this, [this] { edit_file(); });
        buttons->addWidget(edit_);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    add_ok_cancel(layout);
}

int CBrowseEdit::DoModal() {
    return run_modal(*this) == QDialog::Accepted ? 1 : 0;
}

void CBrowseEdit::browse() {
    CString name(text_->text().toUtf8().constData());
    name.TrimRight();
    if (name.IsEmpty() && !browse_folder_.IsEmpty())
        name = browse_folder_ + (browse_folder_.Right(1) == "/" ? "" : "/");
    std::unique_ptr<CCustomFileDialog> dialog =
        make_file_browse(title_.IsEmpty() ? nullptr : title_.GetString(), nullptr, name,
                         filter_.IsEmpty() ? "All Files (*)" : filter_.GetString(), false, true);
    if (!dialog->DoModal())
        return;
    const CString chosen = dialog->path();
    if (!chosen.IsEmpty())
        text_->setText(QString::fromUtf8(chosen.GetString()));
}

void CBrowseEdit::edit_file() {
    CString name(text_->text().toUtf8().constData());
    name.TrimRight();
    open_with_registered_program("TXTFILE", name, "Cannot open the file in the text editor");
}

bool CBrowseEdit::DoDataExchange(DATA_EXCHANGE& dx) {
    if (dx.saving) {
        CString text(text_->text().toUtf8().constData());
        text.TrimRight();
        target_ = text;
    }
    return dx.ok();
}
