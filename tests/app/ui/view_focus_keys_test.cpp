// The view's single-key commands in the running program: R (Relative) typed while a field of a
// bar has the focus goes into the field and changes nothing; typed with the view focused it
// switches the coordinate display. The view shows that it has the focus by a rim in the
// highlight colour, gone when the focus is elsewhere.
#include "real_app_env.h"

#include "view/coordinate_display.h"
#include "view/ui/CTarnView.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class ViewFocusKeysTest : public RealAppEnv {
protected:
    CTarnView* view() { return app->main_frame()->findChild<CTarnView*>(); }

    // A visible text field of one of the window's bars.
    QLineEdit* bar_field() {
        for (QLineEdit* edit : app->main_frame()->findChildren<QLineEdit*>()) {
            bool in_bar = false;
            for (QObject* p = edit->parent(); p && !in_bar; p = p->parent())
                in_bar = qobject_cast<QToolBar*>(p) != nullptr;
            if (in_bar && edit->isVisibleTo(app->main_frame()) && !edit->isReadOnly())
                return edit;
        }
        return nullptr;
    }

    // Whether the view's border pixels show the highlight colour.
    bool rim_shown() {
        const QImage image = view()->grab().toImage();
        const QColor highlight = view()->palette().color(QPalette::Highlight);
        const QColor corner = image.pixelColor(0, image.height() / 2);
        return corner == highlight;
    }
};

TEST_F(ViewFocusKeysTest, SingleKeysActOnlyWhileTheViewHasTheFocusWhichItsRimShows) {
    start({k_real_app_board});
    if (HasFatalFailure())
        return;
    app->main_frame()->show();
    QApplication::setActiveWindow(app->main_frame());
    QApplication::processEvents();
    ASSERT_NE(view(), nullptr);
    QLineEdit* field = bar_field();
    ASSERT_NE(field, nullptr) << "no text field in a bar";

    const bool relative = g_coordinate_display.relative;
    field->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    field->clear();
    QTest::keyClicks(field, "R");
    QApplication::processEvents();
    EXPECT_EQ(g_coordinate_display.relative, relative) << "a key typed into a field stays there";
    EXPECT_TRUE(field->text().contains('R')) << field->text().toStdString();
    EXPECT_FALSE(rim_shown()) << "no rim while the field has the focus";

    view()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(view()->hasFocus());
    EXPECT_TRUE(rim_shown());
    QTest::keyClick(view(), Qt::Key_R);
    QApplication::processEvents();
    EXPECT_NE(g_coordinate_display.relative, relative) << "R switches Relative in the view";
    QTest::keyClick(view(), Qt::Key_R);
    QApplication::processEvents();
    EXPECT_EQ(g_coordinate_display.relative, relative);
}

} // namespace
