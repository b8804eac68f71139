#pragma once
// The real program with its view at hand, for tests that drive the view's tools: keys sent to
// the view, a tool click at a point (the crosshair goes there, Enter clicks), and the job saved
// and read back.
#include "tests/app/ui/real_app_env.h"

#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QKeyEvent>

class ViewToolAppEnv : public RealAppEnv {
protected:
    // The view of the started program.
    void find_view() {
        view = app->main_frame()->findChild<CTarnView*>();
        ASSERT_NE(view, nullptr);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(view, &release);
        QApplication::processEvents();
    }
    // A click of the active tool at a point: the crosshair goes there, Enter clicks.
    void click_at(lPOINT p) {
        g_view_window.previous_centre = p;
        key(Qt::Key_Return);
    }
    // The job saved under a name in the test folder, read back.
    std::string save(const char* name) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(app->save_document_as(path.c_str()));
        return read_whole_file(path);
    }

    CTarnView* view = nullptr;
};
