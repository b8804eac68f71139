/*
 * Runs a single dialog around an embedded form and carries commands between that form and the
 * interpreter behind the global quote. start_quote_window creates the dialog or reuses it; the
 * dialog owns the data quote points to and waits for the host to be ready before it initialises
 * the form. A command goes from the form through DFM_event to process_cmd and comes back through
 * signal_done. Closing waits for a running command, and the data is released only after that. A
 * second dialog holds the calling code in an event loop until the user steps on.
 */
#include "automation/ui/CMarbeckDlg.h"

#include "automation/ui/Tolvane.h"
#include "foundation/CFolderUtils.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "platform/CRegistry.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A QPointer turns null by itself when the dialog is deleted, so instance() cannot hand out a
// dangling pointer.
QPointer<CMarbeckDlg> g_quote_window;

struct WAIT_CURSOR {
    WAIT_CURSOR() { message_sink().set_wait_cursor(true); }
    ~WAIT_CURSOR() { message_sink().set_wait_cursor(false); }
};

CString placement_section() {
    // Without a profile key the section is empty, and both load_placement and save_placement take
    // that as "do nothing". The path is a stored registry name: changing its spelling would lose
    // the placements already saved.
    const CString key = CMarbeckDlg::host().profile_key ? CMarbeckDlg::host().profile_key()
                                                        : CString();
    return key.IsEmpty() ? CString() : key + "\\Persistance\\Marbeck";
}

// The form's event: one command through the interpreter, answered to the form.
void DFM_event(const QString& rule) {
    if (!quote)
        return;
    auto* request = new COMMAND_REQUEST;
    request->command = CString(rule.toLatin1().constData());
    quote->process_cmd(*request);
    // The window and its data may have gone while the command ran, so both are looked up again. If
    // either is missing the request is deleted here; otherwise signal_done takes it over and
    // deletes it.
    CMarbeckDlg* window = CMarbeckDlg::instance();
    if (!quote || !window) {
        delete request;
        return;
    }
    window->signal_done(request);
}

} // namespace

CMarbeckDlg::HOST& CMarbeckDlg::host() {
    static HOST h;
    return h;
}

CMarbeckDlg* CMarbeckDlg::instance() {
    return g_quote_window.data();
}

bool CMarbeckDlg::start_quote_window(const QString& file) {
    // A second start brings the existing window forward instead of making another. The form is
    // initialised again only when a file is given.
    if (CMarbeckDlg* window = instance()) {
        window->raise();
        window->activateWindow();
        window->set_quote_file(file);
        if (!file.isEmpty())
            QTimer::singleShot(0, window, [window] { window->initialize_module(); });
        return true;
    }
    try {
        WAIT_CURSOR wait;
        show_progress("Starting Vantic DFM");
        auto* window = new CMarbeckDlg(file);
        g_quote_window = window;
        window->show();
        show_progress(nullptr);
        return true;
    } catch (...) {
        show_progress(nullptr);
        show_error("Could not start Vantic DFM module!");
        return false;
    }
}

CMarbeckDlg::CMarbeckDlg(const QString& file) : QDialog(nullptr) {
    setObjectName("CMarbeckDlg");
    setWindowTitle("Vantic DFM");
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The global has to point at the new data before set_quote_file is called, because that
    // function writes the file's folder through it.
    data_ = std::make_unique<QUOTE_DATA>();
    quote = data_.get();
    quote->quote_window = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = new Tolvane(this);
    layout->addWidget(form_);
    form_->DoDFM_Event = DFM_event;
    // The form's working folder is where relative names of its lines are found.
    if (form_->TempDirectory.isEmpty()) {
        const CString folder = CFolderUtils::MakeUniqueFolder("Tolvane");
        form_->TempDirectory = QString::fromLocal8Bit(folder.GetString());
    }
    quote->work_folder = CFolderUtils::StandardName(form_->TempDirectory.toLocal8Bit().constData());
    resize(640, 480);
    set_quote_file(file);
    // The first data exchange: initialise the form once the application runs.
    QTimer::singleShot(0, this, [this] { initialize_module(); });
}

CMarbeckDlg::~CMarbeckDlg() {
    // Clears the global only while it still points to this window's data, so data set by someone
    // else is left alone.
    if (quote == data_.get())
        quote = nullptr;
    data_.reset();
}

void CMarbeckDlg::set_quote_file(const QString& file) {
    // An empty name clears the file but keeps the folder of the previous one.
    quote_file_ = file;
    if (quote && !file.isEmpty())
        quote->quote_file_folder =
            CFolderUtils::StandardName(folder_of(file.toLocal8Bit().constData()));
}

void CMarbeckDlg::initialize_module() {
    // Without a host callback the state counts as 2, which is ready. Below that the call schedules
    // itself again every 300 ms.
    const int state = host().app_state ? host().app_state() : 2;
    if (state < 2) {
        QTimer::singleShot(300, this, [this] { initialize_module(); });
        return;
    }
    // The saved placement is applied on the first pass only; initialising again for another file
    // leaves the window where the user put it.
    if (!initialised_) {
        initialised_ = true;
        QRect normal;
        int show_command = 0;
        if (load_placement(normal, show_command) && show_command != 0) {
            // The normal rectangle is set before maximising, so the window has a size to return
            // to.
            setGeometry(normal);
            if (show_command == 3)
                showMaximized();
        }
    }
    form_->Initialize(quote_file_);
}

void CMarbeckDlg::signal_done(COMMAND_REQUEST* request) {
    // A positive code is answered as its number, anything else as "Yes": 7 gives "7", 0 gives
    // "Yes", and -1 gives "Yes" and also closes the window.
    const QString code =
        request->code > 0 ? QString::number(request->code) : QString("Yes");
    const QString command = QString::fromLatin1(request->command.GetString());
    const QString answer = QString::fromLatin1(request->answer.GetString());
    const bool close_window = request->code < 0;
    // Everything needed has been copied out of the request by now. The close is left to the event
    // loop, so that DFMDone returns before the form goes.
    delete request;
    form_->DFMDone(code, command, answer);
    if (close_window)
        QTimer::singleShot(0, this, [this] { close(); });
}

void CMarbeckDlg::signal_click(const QString& text) {
    form_->CursorPosition(text);
}

void CMarbeckDlg::closeEvent(QCloseEvent* event) {
    // Qt must not close the window itself: close_and_destroy decides, and may wait or leave it
    // open.
    event->ignore();
    if (is_command_running()) {
        // The running verb ends through the user abort (code 7); the window closes afterwards.
        request_user_abort();
        QTimer::singleShot(0, this, [this] { close_and_destroy(); });
        return;
    }
    close_and_destroy();
}

void CMarbeckDlg::close_and_destroy() {
    if (closing_)
        return;
    // The command still works on the data released below, so this looks again every 50 ms until it
    // has ended.
    if (is_command_running()) {
        QTimer::singleShot(50, this, [this] { close_and_destroy(); });
        return;
    }
    const int state = host().app_state ? host().app_state() : 2;
    if (state != 3) {
        WAIT_CURSOR wait;
        save_placement();
        const QString original = form_->OriginalCustomerBinFile;
        // A form that refuses to close keeps the window open. closing_ is still false then, so a
        // later attempt runs through all the steps again.
        if (!form_->Close())
            return;
        if (!original.isEmpty() && host().restore_job)
            host().restore_job(original);
        // The copy now belongs to the restore; the form must not remove it.
        form_->OriginalCustomerBinFile.clear();
        if (!original.isEmpty())
            form_->TempDirectory.clear();
    }
    // The shared pointers are cleared before the data is freed, so that later lookups find null.
    // The object itself goes through deleteLater, since this can run from one of its own events or
    // timers.
    closing_ = true;
    if (g_quote_window == this)
        g_quote_window.clear();
    if (quote == data_.get())
        quote = nullptr;
    data_.reset();
    hide();
    deleteLater();
}

// The immediate way out: it waits for no command, saves no placement and does not ask the form.
// The object no longer exists when the call returns.
void CMarbeckDlg::destroy_now() {
    closing_ = true;
    if (g_quote_window == this)
        g_quote_window.clear();
    if (quote == data_.get())
        quote = nullptr;
    data_.reset();
    delete this;
}

bool CMarbeckDlg::load_placement(QRect& normal, int& show_command) {
    const CString section = placement_section();
    if (section.IsEmpty())
        return false;
    const CRegistry registry;
    uint32_t show = 0;
    // A missing "showCmd" means that no placement was saved. Missing corners stay 0 and are caught
    // by the test for an empty rectangle below.
    if (!registry.GetDword(section, "showCmd", show))
        return false;
    uint32_t v[4] = {0, 0, 0, 0};
    static const char* const names[] = {"x1", "y1", "x2", "y2"};
    for (int i = 0; i < 4; ++i)
        registry.GetDword(section, names[i], v[i]);
    // Coordinates are stored as unsigned values, and the cast brings negative ones back: -100, on
    // a screen left of the primary one, is stored as 4294967196.
    const int x1 = int32_t(v[0]), y1 = int32_t(v[1]), x2 = int32_t(v[2]), y2 = int32_t(v[3]);
    if (x2 <= x1 || y2 <= y1)
        return false;
    normal = QRect(x1, y1, x2 - x1, y2 - y1);
    show_command = int(show);
    return true;
}

void CMarbeckDlg::save_placement() const {
    const CString section = placement_section();
    if (section.IsEmpty())
        return;
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    CRegistry registry;
    registry.SetDword(section, "flags", 0);
    // The value written is 3, 2 or 1 but never 0, which initialize_module takes as a reason not to
    // apply the placement.
    registry.SetDword(section, "showCmd", isMaximized() ? 3 : isMinimized() ? 2 : 1);
    registry.SetDword(section, "x1", uint32_t(r.left()));
    registry.SetDword(section, "y1", uint32_t(r.top()));
    // Left plus width is used because QRect::right() is one less. With left 100 and width 640, x2
    // is 740, and loading subtracts back to 640.
    registry.SetDword(section, "x2", uint32_t(r.left() + r.width()));
    registry.SetDword(section, "y2", uint32_t(r.top() + r.height()));
}

bool CMarbeckDlg::tile(int width, QWidget* main_window) {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect work = screen->availableGeometry();
    const double dpi = screen->physicalDotsPerInchX() > 0 ? screen->physicalDotsPerInchX() : 96.0;
    // The main window must keep 127 mm, or 5 inches: 480 pixels at 96 dpi. On a work area 1920
    // wide, a width of 1500 leaves 420 and is refused before either window is moved.
    const long keep = std::lround(127.0 * dpi / 25.4);
    if (work.width() - width < keep)
        return false;
    showNormal();
    setGeometry(QRect(work.left(), work.top(), width, work.height()));
    if (main_window) {
        main_window->showNormal();
        main_window->setGeometry(
            QRect(work.left() + width, work.top(), work.width() - width, work.height()));
    }
    return true;
}

// ---- The single-step trace window.

CDebugDlg::CDebugDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CDebugDlg");
    setWindowTitle("Single Step");
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setObjectName("singleStepText");
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text_);
    auto* next_button = new QPushButton("Next", this);
    next_button->setObjectName("singleStepNext");
    layout->addWidget(next_button);
    connect(next_button, &QPushButton::clicked, this, [this] { next(); });
    show();
}

CDebugDlg::~CDebugDlg() {
    if (quote && quote->trace_window == this)
        quote->trace_window = nullptr;
}

QString CDebugDlg::shown_text() const {
    return text_->text();
}

void CDebugDlg::wait_for_next(const char* text) {
    text_->setText(QString::fromLatin1(text ? text : ""));
    if (!isVisible())
        show();
    // The flag is still true from the previous step; without this reset the loop would end at
    // once.
    continue_ = false;
    // Events handled in the loop can enter this function again, so the waits are counted. A
    // disposed window is deleted only when the outermost one returns, because the inner ones still
    // use the object.
    ++waiting_;
    while (!continue_)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    --waiting_;
    if (disposed_ && waiting_ == 0)
        deleteLater();
}

void CDebugDlg::next() {
    if (waiting_ > 0)
        continue_ = true;
    else
        QApplication::beep();
}

void CDebugDlg::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    hide();
    if (waiting_ > 0)
        continue_ = true; // the wait ends as Next ends it; the object goes once it returned
    else
        deleteLater();
}

void CDebugDlg::on_closed() {
    // Switches off the flag with value 8 and leaves the others: 15 becomes 7. The interpreter's
    // pointer is dropped before dispose(), which may schedule the deletion.
    DFM_debug_flags &= ~8u;
    if (quote && quote->trace_window == this)
        quote->trace_window = nullptr;
    dispose();
}

void CDebugDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    on_closed();
}
