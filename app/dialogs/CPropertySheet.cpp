/*
 * Shows pages as tabs and stores their values together on OK. Every page change arrives in
 * activate, which marks the page opened and loads it; accept then works on opened pages alone.
 * pages_ and the tabs share the same index, so pages must be added through add_page.
 */
#include "app/dialogs/CPropertySheet.h"

#include "app/dialogs/CExchangeDialog.h"
#include "app/dialogs/CPropertyPage.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertySheet::CPropertySheet(QWidget* parent, const char* caption) : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { activate(index); });
}

void CPropertySheet::add_page(CPropertyPage* page) {
    page->sheet_ = this;
    // Listed before addTab, because adding the first tab can emit currentChanged, and activate
    // looks the page up in pages_.
    pages_.push_back(page);
    tabs_->addTab(page, page->caption());
    if (pages_.size() == 1)
        activate(0);
}

CPropertyPage* CPropertySheet::page(int index) const {
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

void CPropertySheet::set_active_page(int index) {
    // setCurrentIndex emits no signal for the tab already current, so that page is activated
    // directly.
    if (tabs_->currentIndex() == index)
        activate(index);
    else
        tabs_->setCurrentIndex(index);
}

void CPropertySheet::activate(int index) {
    CPropertyPage* p = page(index);
    if (!p)
        return;
    p->opened_ = true;
    p->load();
}

void CPropertySheet::accept() {
    // All checks run before the first OnOK: if pages 0 and 2 are opened and page 2 fails, page 0
    // is not stored either.
    for (size_t i = 0; i < pages_.size(); ++i) {
        CPropertyPage* p = pages_[i];
        if (!p->opened())
            continue;
        DATA_EXCHANGE dx(true);
        if (!p->DoDataExchange(dx)) {
            // The tab is switched first so that the failing field is visible when it gets the
            // focus.
            tabs_->setCurrentIndex(int(i));
            fail_dlg_field(p->field(dx.failed_id), dx.message);
            return;
        }
    }
    for (CPropertyPage* p : pages_)
        if (p->opened())
            p->OnOK();
    QDialog::accept();
}
