/*
 * Builds a nested menu from a flat table of rows and refreshes it before each showing. The
 * constructor makes the actions and pop-ups once and files them by command id and by row text.
 * prepare() then walks the same table and finds them again through those maps, so both passes
 * depend on the same ids and texts.
 */
#include "layers_dcodes/ui/CLayerBarMenu.h"

#include "layers_dcodes/layer_bar_menu.h"

#include <vector>

CLayerBarMenu::CLayerBarMenu(int layer, Commands commands, QWidget* parent)
    : QMenu(parent), layer_(layer), commands_(std::move(commands)) {
    setObjectName("layer_bar_menu");
    // The top of the stack is the menu that receives rows: a Popup row pushes its submenu and an
    // End row pops it.
    std::vector<QMenu*> stack{this};
    for (const LAYER_BAR_MENU_ROW& row : layer_bar_menu_rows()) {
        QMenu* menu = stack.back();
        switch (row.kind) {
        case LAYER_BAR_MENU_ROW::Separator:
            menu->addSeparator();
            break;
        case LAYER_BAR_MENU_ROW::Popup: {
            QMenu* sub = menu->addMenu(QString::fromUtf8(row.text));
            popups_[QString::fromUtf8(row.text)] = sub;
            stack.push_back(sub);
            break;
        }
        case LAYER_BAR_MENU_ROW::End:
            // The menu itself stays at the bottom, so a surplus End row cannot empty the stack.
            if (stack.size() > 1)
                stack.pop_back();
            break;
        case LAYER_BAR_MENU_ROW::Item: {
            QAction* a = menu->addAction(QString::fromUtf8(row.text));
            a->setData(row.id);
            actions_[row.id] = a;
            // The id is captured by value because the row reference ends with the loop pass.
            connect(a, &QAction::triggered, this, [this, id = row.id] {
                if (commands_.post)
                    commands_.post(id);
            });
            break;
        }
        }
    }
    connect(this, &QMenu::aboutToShow, this, &CLayerBarMenu::prepare);
}

QAction* CLayerBarMenu::action(unsigned id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* CLayerBarMenu::popup_menu(const char* text) const {
    const auto it = popups_.find(QString::fromUtf8(text));
    return it == popups_.end() ? nullptr : it->second;
}

void CLayerBarMenu::prepare() {
    const LAYER_BAR_MENU_STATE state =
        layer_bar_menu_state(layer_, commands_.move_tool_active && commands_.move_tool_active());
    for (const LAYER_BAR_MENU_ROW& row : layer_bar_menu_rows()) {
        if (row.kind != LAYER_BAR_MENU_ROW::Item)
            continue;
        QAction* a = action(row.id);
        const auto it = state.items.find(row.id);
        // Without an availability callback every command counts as present.
        const bool has = !commands_.available || commands_.available(row.id);
        bool enabled = has;
        if (it != state.items.end()) {
            enabled = enabled && it->second.enabled;
            // Qt ignores setChecked on an action that is not checkable, so this comes first. Once
            // checkable, an entry stays so and can be unchecked later.
            a->setCheckable(it->second.checked || a->isCheckable());
            a->setChecked(it->second.checked);
            // An empty state text keeps the label the action already has.
            if (!it->second.text.IsEmpty())
                a->setText(QString::fromUtf8(it->second.text.GetString()));
        }
        a->setEnabled(enabled);
    }
    for (const char* text : {k_bar_popup_select, k_bar_popup_edit, k_bar_popup_paint})
        if (QMenu* sub = popup_menu(text))
            sub->menuAction()->setEnabled(state.layer_popups_enabled);
}
