#include "app/CSplashWnd.h"

#include "app/PRODUCT_INFO.h"
#include "foundation/messages.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {

bool g_splash_enabled = false;
bool g_splash_allowed = true;
QPointer<CSplashWnd> g_splash;

} // namespace

void CSplashWnd::enable_splash(bool on) {
    g_splash_enabled = on;
}

bool CSplashWnd::enabled() {
    return g_splash_enabled && g_splash_allowed;
}

void CSplashWnd::set_allowed(bool allowed) {
    g_splash_allowed = allowed;
}

CSplashWnd* CSplashWnd::current() {
    return g_splash.data();
}

QPixmap CSplashWnd::make_picture() {
    QPixmap picture(480, 260);
    QPainter painter(&picture);
    QLinearGradient ground(0, 0, 0, picture.height());
    ground.setColorAt(0, QColor(18, 52, 34));
    ground.setColorAt(1, QColor(6, 20, 12));
    painter.fillRect(picture.rect(), ground);
    painter.setPen(QColor(214, 176, 64));
    QFont title = painter.font();
    title.setPointSize(34);
    title.setBold(true);
    painter.setFont(title);
    const QString name =
        QString::fromUtf8(g_app_title.IsEmpty() ? "Quillon" : g_app_title.GetString());
    painter.drawText(picture.rect().adjusted(0, 0, 0, -60), Qt::AlignCenter, name);
    QFont small = painter.font();
    small.setPointSize(11);
    small.setBold(false);
    painter.setFont(small);
    painter.setPen(QColor(220, 220, 220));
    painter.drawText(picture.rect().adjusted(0, 120, 0, 0), Qt::AlignCenter,
                     QString("Version %1").arg(QUILLON_VERSION));
    return picture;
}

bool CSplashWnd::show_splash(QWidget* parent, double seconds) {
    if (!enabled() || g_splash)
        return false;
    const QPixmap picture = make_picture();
    if (picture.isNull())
        return false;
    g_splash = new CSplashWnd(picture, parent, int(seconds * 1000));
    if (QScreen* screen = g_splash->screen())
        g_splash->move(screen->availableGeometry().center() - g_splash->rect().center());
    // Before the event loop runs, the window system shows a splash window only by running the
    // events there and then, which would draw the main window half made (its bars not yet
    // placed): it is mapped as the loop starts instead, and painted with the main window.
    if (QThread::currentThread()->loopLevel() == 0)
        QTimer::singleShot(0, g_splash.data(), [] {
            if (g_splash)
                g_splash->show();
        });
    else
        g_splash->show();
    return true;
}

CSplashWnd::CSplashWnd(const QPixmap& picture, QWidget* main_window, int display_time_ms)
    : QSplashScreen(picture, Qt::WindowStaysOnTopHint), main_window_(main_window),
      display_time_ms_(display_time_ms) {
    setObjectName("splashWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { hide_splash(); });
    timer_.start(display_time_ms_);
    // Every key and click of the program passes here first while the splash shows.
    qApp->installEventFilter(this);
}

CSplashWnd::~CSplashWnd() {
    if (g_splash == this)
        g_splash = nullptr;
    if (qApp)
        qApp->removeEventFilter(this);
}

void CSplashWnd::hide_splash() {
    timer_.stop();
    // Gone for the program from now on; the window deletes itself once closed.
    if (g_splash == this)
        g_splash = nullptr;
    qApp->removeEventFilter(this);
    // The part of the main window the splash covered is drawn again; the rest shows already.
    if (main_window_)
        main_window_->update(
            QRect(main_window_->mapFromGlobal(geometry().topLeft()), geometry().size()));
    close();
}

void CSplashWnd::close_now() {
    if (CSplashWnd* splash = g_splash)
        splash->hide_splash();
}

bool CSplashWnd::PreTranslateAppMessage(QEvent* event) {
    CSplashWnd* splash = g_splash;
    if (!splash)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken by the splash, so that no shortcut runs: the key press that follows hides it.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        splash->hide_splash();
        return true;
    default:
        return false;
    }
}

bool CSplashWnd::event(QEvent* event) {
    // Shown at once: the base class would wait here (pumping events and sleeping) until the
    // window system has mapped the window, which only delays the program's own first picture.
    if (event->type() == QEvent::Show)
        return QWidget::event(event);
    return QSplashScreen::event(event);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() || watched->isWindowType())
        return PreTranslateAppMessage(event);
    return false;
}
