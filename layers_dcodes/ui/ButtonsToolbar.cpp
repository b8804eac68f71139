#include "layers_dcodes/ui/ButtonsToolbar.h"

#include <QAction>
#include <QLayout>
#include <QMainWindow>

ButtonsToolbar::ButtonsToolbar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

bool ButtonsToolbar::create(QMainWindow* frame, unsigned id) {
    frame_ = frame;
    setObjectName(QString("bar%1").arg(id));
    return true;
}

int ButtonsToolbar::load_buttons(const BUTTON_RECORD* table, int size, const ICON_SOURCE& icons,
                                 const ACTION_SOURCE& actions) {
    setIconSize(QSize(size, size));
    normal_.clear();
    disabled_.clear();
    hot_.clear();
    std::vector<uint32_t> commands;
    for (const BUTTON_RECORD* r = table; r && r->command != 0; ++r) {
        const QPixmap normal = icons(r->icon, size);
        normal_.push_back(normal);
        disabled_.push_back(r->disabled_icon ? icons(r->disabled_icon, size) : normal);
        hot_.push_back(r->hot_icon ? icons(r->hot_icon, size) : normal);
        commands.push_back(r->command);
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        QAction* action = actions(commands[i]);
        if (!action)
            continue;
        QIcon icon;
        icon.addPixmap(normal_[i], QIcon::Normal);
        icon.addPixmap(disabled_[i], QIcon::Disabled);
        icon.addPixmap(hot_[i], QIcon::Active);
        action->setIcon(icon);
        addAction(action);
    }
    adjustSize();
    if (frame_ && frame_->layout())
        frame_->layout()->invalidate();
    return 1;
}
