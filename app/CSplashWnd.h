#pragma once
// The splash window shown while the program starts: a frameless picture centred on the screen,
// hidden once the window shows the job (close_now), after its display time at the latest, or by
// the first key press or mouse click anywhere in the program, which it consumes (the click or key does nothing else). One at a time; it deletes
// itself when hidden. Whether it may show is decided once per start (enable_splash); a test
// process switches it off for good with set_allowed(false). User-interface thread only.

#include <QObject>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

class CSplashWnd : public QSplashScreen {
    Q_OBJECT
public:
    // Start-up's decision: interactive, not suppressed by the command line, the preference on.
    static void enable_splash(bool on);
    static bool enabled();
    // Off: no splash ever shows in this process, whatever start-up decides.
    static void set_allowed(bool allowed);
    // Shows the splash for `seconds` when enabled and none is showing; the window it is for is
    // updated once the splash goes. False when nothing was shown.
    static bool show_splash(QWidget* parent, double seconds);
    // The splash now showing, or null.
    static CSplashWnd* current();
    // The key or click, when a splash is showing: hides it and answers true (consumed).
    static bool PreTranslateAppMessage(QEvent* event);
    // The window shows what it is for (the job's first picture): the splash, if any, goes now.
    static void close_now();
    int display_time_ms() const { return display_time_ms_; }
    // The picture: the program's name and version on a plain ground.
    static QPixmap make_picture();

    ~CSplashWnd() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashWnd(const QPixmap& picture, QWidget* main_window, int display_time_ms);
    void hide_splash();

    QWidget* main_window_;
    int display_time_ms_;
    QTimer timer_;
};
