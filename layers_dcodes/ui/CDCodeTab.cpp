/*
 * Shows the D code list beside a drawing of the current row's aperture and hands the chosen number
 * back in two steps. The list's selection callback redraws the picture, the saving exchange keeps
 * the row's D code in picked_, and OnOK copies it to the caller's int.
 */
#include "layers_dcodes/ui/CDCodeTab.h"

#include "layers_dcodes/ui/DCODE_IMAGE.h"
#include "layers_dcodes/ui/DC_LIST.h"

#include <QHBoxLayout>

CDCodeTab::CDCodeTab(int* dcode, const char* title)
    : CPropertyPage(title, 1819), dcode_(dcode), list_(std::make_unique<DC_LIST>(this, false)) {
    auto* row = new QHBoxLayout(this);
    row->addWidget(list_->control(), 1);
    picture_ = new DCODE_IMAGE(this);
    row->addWidget(picture_);
    add(k_id_list, list_->control());
    add(k_id_picture, picture_);
    list_->on_selection_changed = [this] { show_current(); };
    list_->set_redraw(false);
    list_->fill();
    list_->set_redraw(true);
    list_->make_dcode_current(*dcode_);
    show_current();
}

CDCodeTab::~CDCodeTab() = default;

void CDCodeTab::show_current() {
    picture_->show_dcode(list_->row_dcode(list_->current_row()));
}

bool CDCodeTab::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // An empty list has no row to read, so saving fails here before picked_ is touched.
    if (list_->last_row() < 0)
        return dx.fail(k_id_list, "There is no D Code to pick");
    picked_ = list_->row_dcode(list_->current_row());
    return true;
}

void CDCodeTab::OnOK() {
    *dcode_ = picked_;
}
