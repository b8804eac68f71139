#pragma once
// The Favorites bar: a toolbar of the user's favourite commands, each button a main-menu path
// (CustomBarButtons) showing its picture (<application data folder>Bitmaps/<last item>.bmp, at
// most 26 x 26 pixels) or its text. Button i sends command first id + i; the frame routes it to
// RunButton, which walks the path through the main menu and posts the command found there (or
// opens the submenu it ends at). A right click offers Info, Add A New Button, Change Button,
// Change Text, Change Image, Remove Button, Remove All and Close the toolbar. The buttons are read
// from the profile at the first build and written back when the bar goes, only after an edit.
// User-interface thread only.

#include "app/CustomBarButtons.h"

#include <QToolBar>

class QMainWindow;
class QMenu;

class CCmdCustomToolBar : public QToolBar {
    Q_OBJECT
public:
    // Buttons send first_id .. last_id; the bar has no buttons until load.
    CCmdCustomToolBar(unsigned first_id, unsigned last_id, QMainWindow* frame,
                      const QString& title);
    ~CCmdCustomToolBar() override;
    // The first build from the profile key of the bar ("<profile>\Persistance\CustomBar2");
    // with an empty key the bar holds the default button and keeps nothing.
    void load(const CString& section);

    CustomBarButtons& buttons() { return buttons_; }
    unsigned first_id() const { return first_id_; }
    // (Re)builds the buttons; the first build loads them and adds the default one.
    void build();
    // The button of the command id runs its menu path.
    void RunButton(unsigned id);
    // The context menu for the button at index (-1 none), as a right click builds it.
    QMenu* make_context_menu(int index);

    // The entries of the context menu.
    void show_info();
    void add_button();
    void change_button(int index);
    void change_text(int index);
    void change_image(int index);
    void remove_button(int index);
    void remove_all_buttons();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuilt(const CString& message);

    CustomBarButtons buttons_;
    unsigned first_id_;
    QMainWindow* frame_;
    bool built_ = false;
};

// Whether the file is a picture a button can show (a bitmap of at most 26 x 26 pixels).
bool is_usable_button_bitmap(const char* path);
