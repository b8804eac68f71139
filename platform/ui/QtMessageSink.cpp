#include "platform/ui/QtMessageSink.h"

#include "platform/ui/AbortKeyFilter.h"
#include "platform/ui/QtProgressDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

namespace {

QString to_qt(const CString& text) {
    return QString::fromLocal8Bit(text.GetString());
}

QMessageBox::Icon icon_of(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Ends a local event loop at the next key press and keeps the key as a virtual key code.
class NextKeyFilter : public QObject {
public:
    explicit NextKeyFilter(QEventLoop* loop) : loop_(loop) {}
    int key = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && key == 0) {
            int qt_key = static_cast<QKeyEvent*>(event)->key();
            key = qt_key == Qt::Key_Return || qt_key == Qt::Key_Enter ? 13
                  : qt_key == Qt::Key_Escape                          ? 27
                                                                      : qt_key;
            loop_->quit();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* loop_;
};

} // namespace

QtMessageSink::QtMessageSink() : filter_(new AbortKeyFilter(qApp)) {
    qApp->installEventFilter(filter_);
}

QtMessageSink::~QtMessageSink() {
    if (qApp)
        qApp->removeEventFilter(filter_);
    delete filter_;
    while (wait_cursor_depth_ > 0)
        set_wait_cursor(false);
}

void QtMessageSink::attach_status_bar(QStatusBar* bar) {
    for (int pane = 0; pane < 2; ++pane) {
        panes_[pane] = new QLabel(bar);
        panes_[pane]->setObjectName(pane == 0 ? "promptPane" : "statusPane");
        // A long text is cut at the pane's edge (its tip shows it whole) instead of widening the
        // main window, which would move and rezoom the view under the user.
        panes_[pane]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    bar->addWidget(panes_[0], 1);
    bar->addPermanentWidget(panes_[1], 2);
}

void QtMessageSink::set_status_pane(int pane, const CString& text) {
    if (pane >= 0 && pane < 2 && panes_[pane]) {
        // Under the wait cursor an operation's texts come faster than anybody reads them, and
        // each one repainted the status bar at the next poll: the panes show the newest text at
        // most every k_busy_pane_paint_ms, and at once when the operation ends.
        if (wait_cursor_depth_ > 0)
            hold_pane_paints();
        panes_[pane]->setText(to_qt(text));
        panes_[pane]->setToolTip(to_qt(text));
    }
}

void QtMessageSink::hold_pane_paints() {
    if (panes_held_ || !panes_[0])
        return;
    panes_held_ = true;
    for (const QPointer<QLabel>& label : panes_)
        if (label)
            label->setUpdatesEnabled(false);
    if (!pane_paint_timer_) {
        pane_paint_timer_ = std::make_unique<QTimer>();
        pane_paint_timer_->setSingleShot(true);
        QObject::connect(pane_paint_timer_.get(), &QTimer::timeout,
                         [this] { release_pane_paints(); });
    }
    pane_paint_timer_->start(k_busy_pane_paint_ms);
}

void QtMessageSink::release_pane_paints() {
    if (!panes_held_)
        return;
    panes_held_ = false;
    if (pane_paint_timer_)
        pane_paint_timer_->stop();
    // Enabled again, each pane repaints with the text it holds now.
    for (const QPointer<QLabel>& label : panes_)
        if (label)
            label->setUpdatesEnabled(true);
}

QWidget* QtMessageSink::box_owner() const {
    QWidget* owner = QApplication::activeWindow();
    if (!owner)
        owner = main_window_;
    if (owner && owner->isMinimized())
        return nullptr;
    return owner;
}

int QtMessageSink::message_box(const CString& caption, const CString& text, unsigned style) {
    QMessageBox box(icon_of(style), to_qt(caption), to_qt(text), QMessageBox::NoButton,
                    box_owner());
    // Plain text: outside names may hold characters that rich text would interpret.
    box.setTextFormat(Qt::PlainText);
    QList<QMessageBox::StandardButton> buttons;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {QMessageBox::Ok, QMessageBox::Cancel};
        break;
    case MB_YESNOCANCEL:
        buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        break;
    case MB_YESNO:
        buttons = {QMessageBox::Yes, QMessageBox::No};
        break;
    default:
        buttons = {QMessageBox::Ok};
        break;
    }
    for (auto button : buttons)
        box.addButton(button);
    int default_index = (style & MB_DEFMASK) == MB_DEFBUTTON3   ? 2
                        : (style & MB_DEFMASK) == MB_DEFBUTTON2 ? 1
                                                                : 0;
    if (default_index < buttons.size())
        box.setDefaultButton(buttons[default_index]);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // Closing a question box without an answer counts as its safest button.
        if ((style & MB_TYPEMASK) == MB_YESNO)
            return IDNO;
        if ((style & MB_TYPEMASK) == MB_OK)
            return IDOK;
        return IDCANCEL;
    }
}

void QtMessageSink::beep(unsigned) {
    QApplication::beep();
}

bool QtMessageSink::poll_abort_key() {
    QCoreApplication::processEvents();
    restore_wait_cursor();
    return filter_->take_abort_request();
}

void QtMessageSink::discard_abort_keys() {
    filter_->take_abort_request();
}

void QtMessageSink::restore_wait_cursor() {
    // What ran during the poll may have put its own cursor over the wait cursor, or taken the
    // wait cursor away; a long operation that goes on shows the wait cursor again.
    if (wait_cursor_depth_ == 0)
        return;
    const QCursor* top = QApplication::overrideCursor();
    if (!top)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (top->shape() != Qt::WaitCursor)
        QApplication::changeOverrideCursor(Qt::WaitCursor);
}

int QtMessageSink::wait_for_key() {
    QEventLoop loop;
    NextKeyFilter filter(&loop);
    qApp->installEventFilter(&filter);
    loop.exec();
    qApp->removeEventFilter(&filter);
    return filter.key;
}

void QtMessageSink::pump_messages() {
    QCoreApplication::processEvents();
}

void QtMessageSink::set_wait_cursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++wait_cursor_depth_;
    } else if (wait_cursor_depth_ > 0) {
        QApplication::restoreOverrideCursor();
        if (--wait_cursor_depth_ == 0)
            release_pane_paints();
    }
}

std::unique_ptr<IProgressDialog> QtMessageSink::create_progress_dialog(const CString& title,
                                                                       bool show) {
    auto dialog = std::make_unique<QtProgressDialog>(title, box_owner());
    if (show) {
        dialog->show();
        QCoreApplication::processEvents();
    }
    return dialog;
}

CString QtMessageSink::choose(const CString& caption, const CString& prompt,
                              const std::vector<CString>& choices) {
    if (chooser_)
        return chooser_(caption, choices);
    QStringList items;
    for (const CString& choice : choices)
        items << to_qt(choice);
    bool ok = false;
    QString chosen =
        QInputDialog::getItem(box_owner(), to_qt(caption), to_qt(prompt), items, 0, false, &ok);
    return ok ? CString(chosen.toLocal8Bit().toStdString()) : CString();
}
