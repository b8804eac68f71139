#pragma once
// The layer bar's menu: a QMenu of the rows of layer_bar_menu.h for one layer, prepared each
// time it is about to show (checks, texts naming the layer, greyed pop-ups and entries). A
// chosen entry is posted as a command of the main frame, so it runs after the menu has closed;
// entries whose command the program does not have are greyed. User-interface thread only.

#include <QMenu>

#include <functional>
#include <map>

class CLayerBarMenu : public QMenu {
    Q_OBJECT
public:
    // post: hands a chosen command id on; available: whether the program has the command;
    // move_tool_active: whether the layer Move tool runs.
    struct Commands {
        std::function<void(unsigned id)> post;
        std::function<bool(unsigned id)> available;
        std::function<bool()> move_tool_active;
    };

    CLayerBarMenu(int layer, Commands commands, QWidget* parent = nullptr);

    int layer() const { return layer_; }
    // The entry of a command id (null when the menu has none).
    QAction* action(unsigned id) const;
    // The pop-up of a row text ("Se&lect").
    QMenu* popup_menu(const char* text) const;
    // What aboutToShow does.
    void prepare();

private:
    int layer_;
    Commands commands_;
    std::map<unsigned, QAction*> actions_;
    std::map<QString, QMenu*> popups_;
};
