#pragma once
// A toolbar whose buttons come from a table of {command id, icon, disabled icon, hot icon}
// records in the icon size the user chose (16, 24, 32 or 48 pixels): image i of each of the
// three image lists (normal, disabled, active) belongs to record i and button i shows it. A
// disabled or hot icon of 0 means the normal icon. The main frame builds its Main, Editing and
// Insert toolbars with it.

#include <QIcon>
#include <QPixmap>
#include <QToolBar>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;

struct BUTTON_RECORD {
    uint32_t command = 0; // 0 ends the table
    uint32_t icon = 0;
    uint32_t disabled_icon = 0; // 0: the icon
    uint32_t hot_icon = 0;      // 0: the icon
};

class ButtonsToolbar : public QToolBar {
public:
    // The image of an icon id in the size; the action that carries a command.
    using ICON_SOURCE = std::function<QPixmap(uint32_t icon, int size)>;
    using ACTION_SOURCE = std::function<QAction*(uint32_t command)>;

    explicit ButtonsToolbar(const QString& title, QWidget* parent = nullptr);
    ~ButtonsToolbar() override;

    // Remembers the owning frame and names the bar by its control id ("bar<id>").
    bool create(QMainWindow* frame, unsigned id);
    // Fills the bar from the table (up to its record with command 0) with icons of size by size
    // pixels; the frame's layout is recalculated. Returns 1. A button's images are taken from
    // `icons` when it first shows (or the lists below are first read), not before.
    int load_buttons(const BUTTON_RECORD* table, int size, const ICON_SOURCE& icons,
                     const ACTION_SOURCE& actions);

    // The three image lists (index = button index).
    const std::vector<QPixmap>& normal_images() const {
        make_image_lists();
        return normal_;
    }
    const std::vector<QPixmap>& disabled_images() const {
        make_image_lists();
        return disabled_;
    }
    const std::vector<QPixmap>& hot_images() const {
        make_image_lists();
        return hot_;
    }

    struct IMAGES;

private:
    void make_image_lists() const;

    QMainWindow* frame_ = nullptr;
    std::vector<std::shared_ptr<IMAGES>> images_;
    mutable std::vector<QPixmap> normal_, disabled_, hot_;
};
