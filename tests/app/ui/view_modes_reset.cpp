// Linked into the window tests' program: the view's modes that the program keeps from one job
// to the next until it ends (the crosshair following the mouse, the layer and D-code scopes,
// the current layer and the selection's limits, the overlays and the screen grid, the modifier
// keys) are put back as they were when the program's tests began, whenever a test ends. The
// walk over every menu item left Drag Cursor With Mouse switched off, and the next tests'
// clicks in the view all landed where the crosshair stood; a print of the current board layer
// left layer 2 current, and the next test's text went to that layer. ctest, one test a process,
// never saw it.

#include "database/kind_actions.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct VIEW_MODES {
    bool crosshair_follows_mouse = g_crosshair_follows_mouse;
    bool all_layers = ALL_LAYERS_MODE;
    bool all_dcodes = ALL_DCODES_MODE;
    int modifiers = g_modifier_state;
    VIEW_OVERLAYS overlays = g_view_overlays;
    SCREEN_GRID grid = g_screen_grid;
    int32_t layer = g_selection_state.layer;
    int32_t tool = g_selection_state.tool;
    int32_t net = g_selection_state.net;
    uint8_t type_filter = g_selection_state.type_filter;
    uint8_t last_type_filter = g_selection_state.last_type_filter;
    uint8_t all_nets = g_selection_state.all_nets;
    uint8_t all_properties = g_selection_state.all_properties;

    void put_back() const {
        g_crosshair_follows_mouse = crosshair_follows_mouse;
        ALL_LAYERS_MODE = all_layers;
        ALL_DCODES_MODE = all_dcodes;
        g_modifier_state = modifiers;
        g_view_overlays = overlays;
        g_screen_grid = grid;
        SELECTION_STATE& s = g_selection_state;
        s.reset();
        s.layer = layer;
        s.tool = tool;
        s.net = net;
        s.type_filter = type_filter;
        s.last_type_filter = last_type_filter;
        s.all_nets = all_nets;
        s.all_properties = all_properties;
    }
};

class ViewModesReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        at_start_ = std::make_unique<VIEW_MODES>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (at_start_)
            at_start_->put_back();
    }

private:
    std::unique_ptr<VIEW_MODES> at_start_;
};

const bool g_view_modes_reset_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ViewModesReset);
    return true;
}();

} // namespace
