#include "app/CCmdCustomToolBar.h"
#include "app/CMainFrame.h"

#include "app/CCustomFileDialog.h"
#include "app/ShellHooks.h"
#include "app/dialogs/CMenuPicker.h"
#include "app/dialogs/text_dialogs.h"
#include "foundation/item_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "platform/AtomicOutputFile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The window's menu bar with every menu filled (the window fills a menu when it is first
// opened): the buttons' menu paths are looked up, and picked, in the whole tree.
QMenuBar* filled_menu_bar(QMainWindow* frame) {
    if (auto* main = qobject_cast<CMainFrame*>(frame))
        main->fill_menus();
    return frame->menuBar();
}

} // namespace

namespace {

constexpr int k_image_side = 26;

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// Copies a small file over the target through a temporary file beside it.
bool copy_small_file(const CString& from, const CString& to) {
    // A picture of 26 x 26 pixels is a few kilobytes; anything much larger is not one.
    std::error_code size_error;
    const auto size = std::filesystem::file_size(from.GetString(), size_error);
    if (size_error || size > (1u << 20))
        return false;
    std::ifstream in(from.GetString(), std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(to.GetString()).parent_path(), ec);
    AtomicOutputFile out;
    if (!out.open(to))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        out.set_failed();
    return out.commit();
}

} // namespace

bool is_usable_button_bitmap(const char* path) {
    QImage image;
    return image.load(QString::fromUtf8(path), "BMP") && image.width() <= k_image_side &&
           image.height() <= k_image_side;
}

CCmdCustomToolBar::CCmdCustomToolBar(unsigned first_id, unsigned last_id, QMainWindow* frame,
                                     const QString& title)
    : QToolBar(title, frame), buttons_(CString(), int(last_id - first_id + 1)), first_id_(first_id),
      frame_(frame) {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void CCmdCustomToolBar::load(const CString& section) {
    buttons_.set_section(section);
    built_ = false;
    build();
}

CCmdCustomToolBar::~CCmdCustomToolBar() {
    buttons_.save_if_modified();
}

void CCmdCustomToolBar::build() {
    if (!built_) {
        buttons_.load();
        buttons_.add_default_buttons();
    }
    clear();
    setIconSize(QSize(k_image_side, k_image_side));
    for (int i = 0; i < buttons_.size(); ++i) {
        const unsigned id = first_id_ + unsigned(i);
        auto* button = new QAction(to_qt(buttons_.display_text(i)), this);
        button->setData(id);
        button->setToolTip(to_qt(buttons_.tip_text(i)));
        const CString picture = buttons_.bitmap_path(i);
        if (!picture.IsEmpty() && is_usable_button_bitmap(picture))
            button->setIcon(QIcon(to_qt(picture)));
        connect(button, &QAction::triggered, this, [this, id] { RunButton(id); });
        addAction(button);
        if (QWidget* widget = widgetForAction(button))
            widget->setObjectName(QString("control%1").arg(id));
    }
    built_ = true;
}

void CCmdCustomToolBar::RunButton(unsigned id) {
    const int index = int(id - first_id_);
    if (id < first_id_ || index >= buttons_.size())
        return;
    const CString path = buttons_.command(index);
    QList<QAction*> level = filled_menu_bar(frame_)->actions();
    QAction* found = nullptr;
    for (const QString& part : to_qt(path).split('|')) {
        const CString wanted(part.trimmed().toUtf8().constData());
        found = nullptr;
        for (QAction* action : level)
            if (!action->isSeparator() &&
                cleaned_menu_text(action->text().toUtf8().constData()) == wanted) {
                found = action;
                break;
            }
        if (!found)
            break;
        level = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    if (!found) {
        show_error("Cannot execute:\n%s", quote_text(path).GetString());
        return;
    }
    if (found->menu()) {
        found->menu()->popup(QCursor::pos());
        return;
    }
    if (shell_hooks().post_frame_command)
        shell_hooks().post_frame_command(found->data().toUInt());
}

QMenu* CCmdCustomToolBar::make_context_menu(int index) {
    auto* menu = new QMenu(this);
    menu->addAction("Info", this, [this] { show_info(); });
    if (buttons_.size() < buttons_.capacity())
        menu->addAction("Add A New Button", this, [this] { add_button(); });
    if (index >= 0 && index < buttons_.size()) {
        menu->addAction(QString("Change Button #%1").arg(index + 1), this,
                        [this, index] { change_button(index); });
        menu->addAction(QString("Change Text #%1").arg(index + 1), this,
                        [this, index] { change_text(index); });
        menu->addAction(QString("Change Image #%1").arg(index + 1), this,
                        [this, index] { change_image(index); });
    }
    if (buttons_.size() > 1) {
        if (index >= 0 && index < buttons_.size())
            menu->addAction(QString("Remove Button #%1").arg(index + 1), this,
                            [this, index] { remove_button(index); });
        menu->addAction("Remove All", this, [this] { remove_all_buttons(); });
    }
    menu->addAction("Close the toolbar", this, [this] { hide(); });
    return menu;
}

void CCmdCustomToolBar::contextMenuEvent(QContextMenuEvent* event) {
    int index = -1;
    if (QAction* under = actionAt(event->pos()))
        index = int(under->data().toUInt() - first_id_);
    QMenu* menu = make_context_menu(index);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CCmdCustomToolBar::rebuilt(const CString& message) {
    build();
    if (!message.IsEmpty())
        ::show_info("%s", message.GetString());
}

void CCmdCustomToolBar::show_info() {
    CString text;
    for (int i = 0; i < buttons_.size(); ++i)
        text += format_cstring("Button %d: %s\n", i + 1, buttons_.command(i).GetString());
    show_text_modal("Custom Toolbar", text, this);
}

void CCmdCustomToolBar::add_button() {
    const CString chosen = pick_menu_item(filled_menu_bar(frame_), '|', this);
    if (chosen.IsEmpty())
        return;
    CString message;
    if (!buttons_.add(chosen, message)) {
        show_error("%s", message.GetString());
        return;
    }
    rebuilt(message);
}

void CCmdCustomToolBar::change_button(int index) {
    const CString chosen = pick_menu_item(filled_menu_bar(frame_), '|', this);
    if (chosen.IsEmpty())
        return;
    CString message;
    if (!buttons_.change(index, chosen, message)) {
        show_error("%s", message.GetString());
        return;
    }
    rebuilt(message);
}

void CCmdCustomToolBar::change_text(int index) {
    CString text = buttons_.display_text(index);
    if (!PromptText("Enter the text you want on the button", text))
        return;
    buttons_.change_text(index, text);
    // The text shows only without a picture; a name that is no file inside Bitmaps deletes
    // nothing.
    const CString picture = buttons_.bitmap_path(index);
    std::error_code ec;
    if (!picture.IsEmpty())
        std::filesystem::remove(picture.GetString(), ec);
    rebuilt("Text changed");
}

void CCmdCustomToolBar::change_image(int index) {
    CCustomFileDialog dialog(this, true, "Pick a bitmap image", "bmp", nullptr,
                             "Bitmap Files (*.bmp *.BMP)", "Pick");
    if (!dialog.DoModal())
        return;
    const CString chosen = dialog.path();
    const CString own = buttons_.bitmap_path(index);
    if (own.IsEmpty()) {
        show_error("The button %s cannot have a picture: its name is no file name",
                   quote_text(buttons_.command(index)).GetString());
        return;
    }
    std::error_code ec;
    if (std::filesystem::equivalent(chosen.GetString(), own.GetString(), ec)) {
        show_error("This bitmap is already mapped to the button");
        return;
    }
    if (!is_usable_button_bitmap(chosen)) {
        show_error("%s is not a valid bitmap file.\nLargest supported bitmap is %d by %d pixels.\n"
                   "Small free icons can be found at https://icons.quillon.example/",
                   quote_text(chosen).GetString(), k_image_side, k_image_side);
        return;
    }
    if (!copy_small_file(chosen, own)) {
        show_error("Cannot copy %s to %s", chosen.GetString(), own.GetString());
        return;
    }
    rebuilt("Image changed");
}

void CCmdCustomToolBar::remove_button(int index) {
    if (index < 0 || index >= buttons_.size() ||
        !ask_yes_no("Remove %s?", quote_text(buttons_.command(index)).GetString()))
        return;
    buttons_.remove(index);
    rebuilt("");
}

void CCmdCustomToolBar::remove_all_buttons() {
    if (!ask_are_you_sure("Remove all buttons"))
        return;
    buttons_.remove_all();
    rebuilt("");
}
