#pragma once
// The progress dialog of batch runs and tests: it keeps its text and visibility, and tests press
// its Cancel button with press_cancel().

#include "platform/IProgressDialog.h"

#include <atomic>
#include <mutex>
#include <vector>

class HeadlessProgressDialog : public IProgressDialog {
public:
    HeadlessProgressDialog(const CString& title, bool show) : title_(title), visible_(show) {}

    void set_text(const CString& text) override;
    CString text() const override;
    void show() override { visible_ = true; }
    bool visible() const override { return visible_; }
    bool cancelled() const override { return cancelled_; }
    void close() override { visible_ = false; }

    // What the Cancel button does: marks the dialog cancelled and shows "Aborting...".
    void press_cancel();
    const CString& title() const { return title_; }

private:
    CString title_;
    mutable std::mutex mutex_;
    CString text_;
    bool visible_;
    std::atomic<bool> cancelled_{false};
};
