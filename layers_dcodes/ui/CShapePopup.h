#pragma once
// The shape popup: the Shape menu of the D codes (the 17 shape commands in menu order), with
// "D&imensions..." and "&Angle..." after a separator when asked. Prepared each time it is about
// to show: the radio mark goes to the command of the shape given by `current_shape` (none for
// 19). A chosen entry is handed to `post`, so that it runs after the menu has closed.
// User-interface thread only.

#include <QMenu>

#include <functional>
#include <map>

class CShapePopup : public QMenu {
    Q_OBJECT
public:
    CShapePopup(bool with_dimension_items, std::function<void(unsigned id)> post,
                std::function<int()> current_shape, QWidget* parent = nullptr);
    QAction* action(unsigned id) const;
    // What aboutToShow does.
    void prepare();

private:
    std::function<void(unsigned)> post_;
    std::function<int()> current_shape_;
    std::map<unsigned, QAction*> actions_;
};
