#include "platform/HeadlessProgressDialog.h"

void HeadlessProgressDialog::set_text(const CString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
}

CString HeadlessProgressDialog::text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

void HeadlessProgressDialog::press_cancel() {
    cancelled_ = true;
    set_text("Aborting...");
}
