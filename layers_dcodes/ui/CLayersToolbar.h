#pragma once
// The layer bar: a dock window (bar 59401, "Layers") listing layers 1 to 255, one row each:
// "%c%3d%c%c" (insert marker, number, polarity marker, stay-visible marker), a colour swatch
// (solid, outline or cross-hatched: layer_bar_rows.h) and the layer's file name. A click makes
// the row's layer current; a double click toggles its visibility (with Shift or Ctrl the range
// from the anchor is switched on, with both exactly that range is shown); N, S and V toggle
// Negative over the board layer, Scratch, and visibility over the board layer; Enter toggles
// visibility; Space and a right click open the bar's menu. A row dropped on a row moves the
// layer (one undo step); files dropped on a row are imported from that layer on.
//
// Rows are repainted one by one: the layer operations report changed rows through
// g_layer_ui_hooks, and a 250 ms check repaints the visible rows whose state word changed. One
// bar at a time (current()); user-interface thread only.

#include <QDockWidget>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QListView;
class QAbstractItemModel;
class QTimer;
class LayerRowsModel;

class CLayersToolbar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int k_bar_id = 59401;

    explicit CLayersToolbar(QWidget* parent = nullptr);
    ~CLayersToolbar() override;

    static CLayersToolbar* current();
    QListView* list() const { return list_; }
    QAbstractItemModel* model() const;

    // Row height and swatch geometry of the bar font.
    int row_height() const { return row_height_; }
    int swatch_left() const { return swatch_left_; }
    int swatch_width() const;

    // The selection follows the current layer; without only_when_needed the rows are repainted.
    void refresh(bool only_when_needed);
    // One layer's row.
    void refresh_row(int layer);
    // Rebuilds every row (a new font or a new job).
    void reset_rows();
    // Takes the bar font of the settings (Change Font) and measures the rows again.
    void apply_font();
    // The periodic check: rows whose state changed are repainted; returns how many.
    int check_rows();

    // What the mouse and keys do (also driven directly by tests).
    void click_layer(int layer);
    void double_click_layer(int layer, Qt::KeyboardModifiers modifiers);
    // N, S, V, Space, Enter/Return; false for other keys.
    bool press_key(int key);
    void drop_layer(int from, int onto);
    void drop_files(int layer, const QStringList& paths);
    int anchor_layer() const { return anchor_; }

    // The bar's menu, filled by the layer bar commands when the frame starts (empty only for a bar
    // made without the program's commands: no menu opens).
    static std::function<void(int layer, QPoint global)>& context_menu();
    // The question before a dragged layer moves (false: the drop does nothing); filled by the
    // layer bar commands. Empty: the drop moves without asking.
    static std::function<bool(int from, int onto)>& confirm_layer_drop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open_menu(int layer, QPoint global);

    QListView* list_ = nullptr;
    LayerRowsModel* model_ = nullptr;
    QTimer* timer_ = nullptr;
    int row_height_ = 16;
    int swatch_left_ = 30;
    int anchor_ = 0;
    // The last shown look of each row (layer_row_state, name, type, colour, markers).
    std::array<QString, 256> signatures_;
};

// Fills the layer operations' row and bar refresh hooks with the bar (while one exists).
void install_layer_bar_hooks();
