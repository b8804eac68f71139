#pragma once
// The pictures of the bars' command buttons. A command a user knows from other programs (New,
// Open, Save, Print, Cut, Copy, Paste, Undo, Delete, the zoom and pan commands, rotate and
// mirror, text, select all) takes its picture from the desktop's icon theme (the freedesktop
// names, QIcon::fromTheme), with a picture of our own drawn in the same spirit where the theme has
// none; every other command keeps its tile with the command's initials. Only the image changes:
// texts and tooltips stay the commands' own. User-interface thread only.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <pthread.h>

#include <cstddef>
#include <vector>

// The button picture of a command for bars of `size` pixels: the theme's icon, else our own
// picture, else the initials tile made from the text. The theme is asked, and our pictures drawn,
// when a button first shows the icon, at the size it shows it.
QIcon command_icon(unsigned id, const QString& text, int size);

// The freedesktop icon name for the command; null when the command has none.
const char* command_theme_icon_name(unsigned id);

// Whether we draw a picture of our own for the command (else the initials tile).
bool has_own_command_picture(unsigned id);

// The pictures of the buttons a window shows at its start, drawn on a thread of their own while
// the window starts (the text of an initials tile too: the thread has its own fonts), each the
// same as the picture a button draws when it first shows it. While one exists its pictures are
// taken by the buttons that show them; a command with the desktop theme's icon is not drawn.
class COMMAND_PICTURES_AHEAD {
public:
    struct COMMAND {
        unsigned id;
        QString text;
    };
    // Begins with the commands' pictures at `size` pixels.
    COMMAND_PICTURES_AHEAD(const std::vector<COMMAND>& commands, int size);
    // Waits for the thread.
    ~COMMAND_PICTURES_AHEAD();
    COMMAND_PICTURES_AHEAD(const COMMAND_PICTURES_AHEAD&) = delete;
    COMMAND_PICTURES_AHEAD& operator=(const COMMAND_PICTURES_AHEAD&) = delete;

    // The picture drawn for the command at `size` pixels, once the thread is done; null when it
    // drew none (another size, text or command).
    QPixmap take(unsigned id, const QString& text, int size);
    // How many pictures it draws.
    size_t count() const;

private:
    struct PICTURE;
    void wait();

    std::vector<PICTURE> pictures_;
    int size_ = 0;
    pthread_t thread_{};
    bool running_ = false;
};
