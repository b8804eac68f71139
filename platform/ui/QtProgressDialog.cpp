/*
 * Keeps the progress text in a mutex-guarded string that callers on other threads can set, and
 * fills the widget from that string on the dialog's own thread. Cancelling raises an atomic flag
 * and replaces the text but leaves the window up; close() hides it.
 */
#include "platform/ui/QtProgressDialog.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

QtProgressDialog::QtProgressDialog(const CString& title, QWidget* owner)
    : QDialog(nullptr), edit_(new QPlainTextEdit(this)),
      cancel_(new QPushButton(tr("Cancel"), this)), owner_(owner) {
    setWindowTitle(QString::fromLocal8Bit(title.GetString()));
    setModal(false);
    edit_->setReadOnly(true);
    edit_->setMinimumSize(360, 90);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, &QtProgressDialog::reject);
}

QtProgressDialog::~QtProgressDialog() = default;

void QtProgressDialog::set_text(const CString& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = text;
    }
    // The lock must be released by now: update_widget() takes the same non-recursive mutex through
    // text().
    if (QThread::currentThread() == thread())
        update_widget();
    else
        QMetaObject::invokeMethod(
            this, [this] { update_widget(); }, Qt::QueuedConnection);
}

CString QtProgressDialog::text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

// Reads the text when it runs, not when it was queued, so late updates show the newest text.
void QtProgressDialog::update_widget() {
    CString shown = text();
    shown.Remove('\r');
    edit_->setPlainText(QString::fromLocal8Bit(shown.GetString()));
}

void QtProgressDialog::show() {
    QDialog::show();
}

void QtProgressDialog::close() {
    // Hiding avoids QDialog's close event, which calls reject() and would mark a finished run as
    // cancelled.
    QDialog::hide();
    if (owner_)
        owner_->activateWindow();
}

void QtProgressDialog::reject() {
    // The dialog stays open until its scope ends; the operation sees the flag at its next poll.
    cancelled_ = true;
    set_text("Aborting...");
}
