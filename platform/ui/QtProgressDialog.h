#pragma once
// The progress dialog of a GUI run: a modeless window with a read-only text of several lines and
// a Cancel button. Cancel only marks the dialog and shows "Aborting..."; the operation acts on it
// at its next poll. set_text may be called from any thread (the text is kept under a mutex and the
// widget updated on the user-interface thread).

#include "platform/IProgressDialog.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <mutex>

class QPlainTextEdit;
class QPushButton;

class QtProgressDialog : public QDialog, public IProgressDialog {
    Q_OBJECT
public:
    QtProgressDialog(const CString& title, QWidget* owner);
    ~QtProgressDialog() override;

    void set_text(const CString& text) override;
    CString text() const override;
    void show() override;
    bool visible() const override { return isVisible(); }
    bool cancelled() const override { return cancelled_; }
    void close() override;

    QPushButton* cancel_button() const { return cancel_; }

protected:
    void reject() override;

private:
    void update_widget();

    QPlainTextEdit* edit_;
    QPushButton* cancel_;
    // Activated again when the dialog closes; the dialog is not its child, because the
    // progress scope owns the dialog.
    QPointer<QWidget> owner_;
    mutable std::mutex mutex_;
    CString text_;
    std::atomic<bool> cancelled_{false};
};
