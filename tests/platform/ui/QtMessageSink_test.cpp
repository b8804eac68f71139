/*
 * Runs the foundation's messages, prompts, progress and abort polling against a real Qt session
 * and checks what the user would see. Each test gets a fresh GuiSession over the one shared
 * QApplication. Calls that open a modal box block, so a timer armed beforehand records and answers
 * the box. Abort tests put key events or a Cancel click in front of a polling loop and check that
 * run_guarded returns false with the status "Aborted". The last error code, status text, hooks and
 * override cursor are process-wide, so the tests that depend on them reset or restore them.
 */
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/MAIN_THREAD_QUEUE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/ui/AbortKeyFilter.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/QtProgressDialog.h"
#include "test_application.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a box looked like when it was up.
struct SeenBox {
    // Copies of the box's properties, since the box itself is gone by the time the test checks
    // them. The defaults stand for "never seen": an empty title, no icon and a null image.
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString default_button;
    QImage image;
};

// Waits for the next modal message box, records it and closes it with `button`.
void answer_next_box(SeenBox& seen, QMessageBox::StandardButton button) {
    // Must be armed before the call that opens the box, because that call returns when the box
    // closes; the timer fires inside the box's own event loop. `seen` is held by reference and
    // must live until then.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click, so that one call answers one box and a later box is left to
        // the next call.
        timer->stop();
        // The timer's own signal is being handled here, so deletion is put off until control is
        // back in an event loop.
        timer->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        if (box->defaultButton())
            seen.default_button = box->defaultButton()->text();
        // Grabbed while the box is still up; the click on the next line closes it.
        seen.image = box->grab().toImage();
        // Ends the modal loop, and the blocked caller goes on with this button as its answer.
        box->button(button)->click();
    });
    timer->start();
}

// Fixture that owns the GUI session. The application must exist before the session is built, and
// the session ends in TearDown so that the next test can start its own.
class QtSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_application();
        session_ = std::make_unique<GuiSession>();
        // Both values are global, so one left by an earlier test would otherwise show up in this
        // one.
        g_verbosity = 1;
        g_last_error_code = 0;
    }
    void TearDown() override { session_.reset(); }

    std::unique_ptr<GuiSession> session_;
};

TEST_F(QtSinkTest, ErrorBoxOfError25IsCapturedWithItsExactText) {
    SeenBox seen;
    answer_next_box(seen, QMessageBox::Ok);
    report_file_write_error("/boards/top layer.gbr");
    EXPECT_EQ(seen.title, "Quillon");
    EXPECT_EQ(seen.text, "Error 25:\nCan't write file '/boards/top layer.gbr'");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(g_last_error_code, 25);

    ASSERT_FALSE(seen.image.isNull());
    // The folder is made under the current working directory, and the path below is made absolute
    // from that same directory.
    QDir().mkpath("ui_captures");
    const QString path = QDir::current().absoluteFilePath("ui_captures/error25_box.png");
    ASSERT_TRUE(seen.image.save(path, "PNG")) << path.toStdString();
    // Loaded again from disk, so the checks below are on the written file and not on the image in
    // memory.
    QImage png(path);
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(png.width(), 100);
    // Text was drawn: the capture is not one flat colour.
    int dark = 0;
    // Each comparison adds 0 or 1, so `dark` is the number of pixels with a grey value under 96.
    // More than 50 of them means letters or an icon were drawn.
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            dark += qGray(png.pixel(x, y)) < 96;
    EXPECT_GT(dark, 50);
}

TEST_F(QtSinkTest, QuestionBoxHonoursItsDefaultAndAnswer) {
    SeenBox seen;
    answer_next_box(seen, QMessageBox::No);
    EXPECT_EQ(ask_warning(12, 2, 10), false);
    EXPECT_EQ(seen.text, "---WARNING---\nD10 is used and will be changed.\nContinue?");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    // Qt marks a button's shortcut letter with '&', as in "&No"; the mark is removed so that the
    // label compares the same with or without one.
    EXPECT_EQ(seen.default_button.remove('&'), "No");

    answer_next_box(seen, QMessageBox::Yes);
    EXPECT_TRUE(ask_yes_no("Overwrite %s", "a.gbr"));
    // The question mark comes from ask_yes_no: the format "Overwrite %s" has none.
    EXPECT_EQ(seen.text, "Overwrite a.gbr?");
}

TEST_F(QtSinkTest, StatusLineAndPromptGoToTheStatusBar) {
    QMainWindow window;
    session_->attach_main_window(&window);
    show_progress("Reading %s", "top.gbr");
    auto* status = window.statusBar()->findChild<QLabel*>("statusPane");
    auto* prompt = window.statusBar()->findChild<QLabel*>("promptPane");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(prompt, nullptr);
    // The three dots are added by show_progress to the formatted text; the prompt below is shown
    // as given.
    EXPECT_EQ(status->text(), "Reading top.gbr...");
    show_prompt_text("Pick a pad");
    EXPECT_EQ(prompt->text(), "Pick a pad");
}

// Counts the paints a widget gets.
class StatusPaintCounter : public QObject {
public:
    // Watches from outside through an event filter, so the label needs no subclass. The counter is
    // the test's local, declared after the window, and so is destroyed before it.
    explicit StatusPaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on to the widget; true would swallow the paint being counted.
        return false;
    }
};

// Under the wait cursor the status line takes every text at once but repaints at most every
// 50 ms; the text in force when the operation ends is painted then. Outside an operation every
// change is painted at the next event round, as before.
TEST_F(QtSinkTest, StatusTextsOfABusyOperationRepaintAtMostEveryFiftyMsAndAtItsEnd) {
    QMainWindow window;
    session_->attach_main_window(&window);
    window.resize(600, 400);
    window.show();
    QApplication::processEvents();
    auto* status = window.statusBar()->findChild<QLabel*>("statusPane");
    ASSERT_NE(status, nullptr);
    StatusPaintCounter counter(status);

    show_status_text("Idle");
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1) << "outside an operation the text shows at once";

    message_sink().set_wait_cursor(true);
    // Zeroed once the wait cursor is on, so that paints from the idle phase don't count towards
    // the busy one.
    counter.paints = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 20; ++i) {
        show_status_text(("Reading file " + std::to_string(i)).c_str());
        QApplication::processEvents();
    }
    // Measured rather than assumed: on a slow machine the 20 rounds may themselves pass 50 ms, and
    // then a repaint is right. The limit of 40 keeps 10 ms in hand, and a slower run skips the
    // check for zero paints.
    const bool quick = clock.elapsed() < 40;
    EXPECT_EQ(status->text(), "Reading file 19") << "the text itself is there at once";
    if (quick)
        EXPECT_EQ(counter.paints, 0) << "no repaint within the first 50 ms";
    // A long operation still shows its texts: within a poll after the 50 ms.
    while (clock.elapsed() < 80)
        QApplication::processEvents();
    // The loop above runs until 80 ms, which leaves 30 ms after the 50 ms limit for the delayed
    // repaint to arrive.
    EXPECT_GE(counter.paints, 1);

    show_status_text("Finalizing");
    QApplication::processEvents();
    // Taken after an event round, so a repaint already due is counted before the cursor goes off
    // and the increase below belongs to the end of the operation.
    const int before_end = counter.paints;
    message_sink().set_wait_cursor(false);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, before_end) << "the last text is painted when the operation ends";
    EXPECT_EQ(status->text(), "Finalizing");

    counter.paints = 0;
    show_status_text("Done");
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1) << "after the operation every change shows at once again";
}

// A status text longer than the window is wide (the names of the files a folder import passed
// over, say) is cut at the pane, whole in its tip: the window keeps its width, so the view in it
// does not move and rezoom.
TEST_F(QtSinkTest, ALongStatusTextKeepsTheWindowsWidth) {
    QMainWindow window;
    session_->attach_main_window(&window);
    window.resize(600, 400);
    window.show();
    QApplication::processEvents();
    const int width = window.width();
    // Over 400 characters, far wider than a 600 pixel window can show on one line.
    const std::string text =
        "Imported: \"board\"; 40 files skipped (no known type): " + std::string(400, 'x');
    show_status_text(text.c_str());
    QApplication::processEvents();
    EXPECT_EQ(window.width(), width);
    // The minimum is checked as well as the present width: a minimum that grew with the text could
    // widen the window at a later layout.
    EXPECT_LE(window.minimumSizeHint().width(), width);
    auto* status = window.statusBar()->findChild<QLabel*>("statusPane");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->toolTip().toStdString(), text);
}

// Each key is sent to a plain widget that is never shown. Delivery through QApplication passes the
// application's event filters first, so the widget needs no key handling of its own.
TEST_F(QtSinkTest, AbortKeysAreSeenByThePoll) {
    QWidget target;
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool aborts;
    };
    const Key keys[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},     {Qt::Key_Pause, Qt::NoModifier, true},
        {Qt::Key_Pause, Qt::ControlModifier, true}, {Qt::Key_Cancel, Qt::ControlModifier, true},
        {Qt::Key_A, Qt::NoModifier, false},         {Qt::Key_Return, Qt::NoModifier, false}};
    for (const Key& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QApplication::sendEvent(&target, &press);
        EXPECT_EQ(poll_user_abort(), k.aborts) << k.key;
        // The first poll uses up the request: one press gives one abort, and nothing carries over
        // to the next key in the table.
        EXPECT_FALSE(poll_user_abort());
    }
}

TEST_F(QtSinkTest, EscPressedDuringALongLoopAbortsItAndKeepsWhatWasCommitted) {
    std::vector<int> pending, committed;
    // The hooks stand in for the database: pending numbers move to `committed` on commit and
    // vanish on clear, so the final count shows which of the two the abort path chose.
    foundation_hooks().commit_pending = [&](bool, bool) {
        committed.insert(committed.end(), pending.begin(), pending.end());
        pending.clear();
        return static_cast<int>(committed.size());
    };
    foundation_hooks().clear_pending = [&] { pending.clear(); };
    QWidget target;
    bool ok = run_guarded([&] {
        WORKING_GUARD guard;
        for (int i = 0; i < 1000; ++i) {
            // Pushed before the poll, so the pass that aborts has already added its number. Esc is
            // posted at i = 20 and the poll of that pass throws, which leaves 0 to 20, that is 21
            // numbers.
            pending.push_back(i);
            // The key arrives through the event queue, as a real press would.
            if (i == 20)
                QCoreApplication::postEvent(
                    &target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            throw_if_user_abort();
        }
    });
    // The hooks refer to this test's local vectors, so they are put back to defaults before those
    // go out of scope.
    foundation_hooks() = FoundationHooks();
    EXPECT_FALSE(ok);
    EXPECT_EQ(committed.size(), 21u);
    EXPECT_EQ(g_status_text, "Aborted");
    EXPECT_EQ(g_last_error_code, -1);
}

TEST_F(QtSinkTest, ARunWithEscQueuedEndsAbortedAndKeepsItsWaitCursorUntilTheEnd) {
    QWidget target;
    std::vector<int> shapes;
    // Posts a cursor change at pass 10, its removal at pass 12 and Esc at pass 20. Each is handled
    // by the event round inside that pass's poll, so the shape recorded right after the poll shows
    // whether the wait cursor was still on top.
    bool ok = run_guarded([&] {
        PROGRESS_SCOPE scope("Walking", false, false);
        for (int i = 0; i < 1000; ++i) {
            if (i == 10)
                // Something that runs during the poll puts its own cursor over the wait cursor.
                QTimer::singleShot(0,
                                   [] { QApplication::setOverrideCursor(Qt::PointingHandCursor); });
            if (i == 12)
                QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
            if (i == 20)
                QCoreApplication::postEvent(
                    &target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            throw_if_user_abort();
            const QCursor* top = QApplication::overrideCursor();
            // -1 means no override cursor at all, which fails the comparison below just as a wrong
            // shape does.
            shapes.push_back(top ? int(top->shape()) : -1);
        }
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_status_text, "Aborted");
    // The poll at i = 20 throws before its shape is recorded, leaving the 20 shapes of passes 0 to
    // 19.
    ASSERT_GE(shapes.size(), 20u);
    for (size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(shapes[i], int(Qt::WaitCursor)) << "after poll " << i;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ends with the run";
    // Clears leftovers after a failed check, so that a stuck cursor doesn't reach the next test.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TEST_F(QtSinkTest, CancelInTheDialogEndsTheOperationAtItsNextPoll) {
    bool ok = run_guarded([] {
        PROGRESS_SCOPE scope("Import", true, true);
        auto* dialog = dynamic_cast<QtProgressDialog*>(g_progress_dialog);
        // A fatal assertion here leaves just the lambda; run_guarded would then return normally
        // and the EXPECT_FALSE after it would fail too.
        ASSERT_NE(dialog, nullptr);
        // The click runs the dialog's handler, which must not throw through Qt.
        dialog->cancel_button()->click();
        EXPECT_TRUE(dialog->cancelled());
        // This poll has to throw. The click merely marked the dialog, and the throw happens here,
        // outside Qt's event handling, where run_guarded can catch it.
        progress_printf("Layer %d", 2);
        ADD_FAILURE() << "the poll after Cancel returned";
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_status_text, "Aborted");
    // Unwinding through PROGRESS_SCOPE took the dialog away, so no pointer to it is left.
    EXPECT_EQ(g_progress_dialog, nullptr);
}

// Here the scope is built with other arguments, and a poll after Cancel reports it by returning
// false instead of throwing; there is no run_guarded to catch a throw.
TEST_F(QtSinkTest, ProgressDialogCancelOnlyMarksTheDialog) {
    PROGRESS_SCOPE scope("Importing", true, 2, false, true);
    auto* dialog = dynamic_cast<QtProgressDialog*>(g_progress_dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Importing");
    EXPECT_TRUE(progress_printf("Layer %d", 1));
    EXPECT_EQ(dialog->text(), "Layer 1...");
    dialog->cancel_button()->click();
    EXPECT_TRUE(dialog->cancelled());
    EXPECT_EQ(dialog->text(), "Aborting...");
    EXPECT_FALSE(progress_printf("Layer %d", 2));
}

TEST_F(QtSinkTest, IdleTimeRunsJobsPostedFromOtherThreads) {
    const std::thread::id main_thread = std::this_thread::get_id();
    std::vector<int> order;
    bool on_main = true;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            MAIN_THREAD_QUEUE::instance().post([&, i] {
                // Runs on whichever thread takes the job, so it records where the queue really ran
                // it. One job on another thread turns the flag false for good.
                on_main = on_main && std::this_thread::get_id() == main_thread;
                order.push_back(i);
                return true;
            });
    });
    // Joined first, so all three jobs are queued and the posting thread is gone before the main
    // thread starts taking them.
    poster.join();
    QElapsedTimer clock;
    clock.start();
    // Nothing here drains the queue by name; turning the event loop has to be enough. The 5 second
    // limit turns a lost job into a failure instead of a hang.
    while (order.size() < 3 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(on_main);
}

TEST_F(QtSinkTest, NumberTextStaysLocaleProofAfterTheGuiStarts) {
    // The toolkit set the comma-decimal locale from the environment; the session put
    // LC_NUMERIC back.
    EXPECT_TRUE(test_application_had_comma_decimal());
    // A null locale asks for the present setting without changing it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // The monetary category still carries the desktop's locale, which shows that LC_NUMERIC alone
    // was put back.
    EXPECT_NE(std::string(std::setlocale(LC_MONETARY, nullptr)).find("de_DE"), std::string::npos);
    EXPECT_EQ(format_string("%.3f", 2.5), "2.500");
    EXPECT_DOUBLE_EQ(std::strtod("0.125", nullptr), 0.125);
}

} // namespace
