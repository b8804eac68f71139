// The view's key map: every key in each modifier state posts its command (or acts directly),
// typed layer numbers with Ctrl+Shift and digits (bounded to 1..255), F8 over the Edit Traces
// tools, Tab frames and the element-type filter keys.
#include "view/view_keys.h"

#include "database/db_services.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "support/foundation_test_env.h"
#include "view/EDIT_TRACKER.h"
#include "view/layer_stepping.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_seam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The recorders live at namespace scope because set_current_layer is a plain function pointer, and
// a lambda converted to one can't capture a fixture member.
std::vector<unsigned> g_posted;
std::vector<unsigned> g_sent;
std::vector<int> g_focused;
std::vector<int> g_current_layers;

// Replaces the window and database calls with recorders, so a key press can be judged by what it
// posted, sent, focused or chose as a layer without a window. The UI lock and the database
// callback are saved and put back; the window callbacks are set to null afterwards.
class ViewKeysTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        saved_ui_lock_ = g_ui_lock;
        g_ui_lock = 0;
        reset();
        g_view_window_seam.post_command = [](unsigned id) { g_posted.push_back(id); };
        g_view_window_seam.send_command = [](unsigned id) { g_sent.push_back(id); };
        g_view_window_seam.focus_control = [](int id) { g_focused.push_back(id); };
        saved_set_current_layer_ = g_db_services.set_current_layer;
        g_db_services.set_current_layer = [](int layer) { g_current_layers.push_back(layer); };
    }
    void TearDown() override {
        reset();
        g_view_window_seam.post_command = nullptr;
        g_view_window_seam.send_command = nullptr;
        // One test installs a lambda here that refers to its own local variable, so it must not
        // outlive that test.
        g_view_window_seam.context_menu = nullptr;
        g_view_window_seam.insert_menu = nullptr;
        g_view_window_seam.focus_control = nullptr;
        g_db_services.set_current_layer = saved_set_current_layer_;
        g_ui_lock = saved_ui_lock_;
        FoundationTestEnv::TearDown();
    }
    int saved_ui_lock_ = 0;
    void (*saved_set_current_layer_)(int) = nullptr;
    // Runs in both SetUp and TearDown: a test starts from known key, tool and filter state
    // whatever ran before it, and leaves none of its own behind.
    static void reset() {
        g_posted.clear();
        g_sent.clear();
        g_focused.clear();
        g_current_layers.clear();
        g_typed_layer = 0;
        g_modifier_state = 0;
        g_active_tool.clear();
        g_pending_tool.clear();
        g_last_trace_tool = 33450;
        g_edit_tracker = EDIT_TRACKER();
        g_selection_state.type_filter = 0;
        g_selection_state.last_type_filter = 0;
    }
    // The modifier bits are 1 for Shift, 2 for Ctrl and 4 for Alt, so 3 is Ctrl+Shift and 5 is
    // Alt+Shift. The state stays set after the call; a later view_key_up sees the modifiers of the
    // last press unless the test overwrites them.
    static bool press(int key, int modifiers) {
        g_modifier_state = modifiers;
        return view_key_down(key);
    }
};

// The modifier state is the index into commands, and 0 there means that nothing may be posted. For
// A, state 2 (Ctrl) expects 57642.
struct KeyRow {
    const char* name;
    int key;
    unsigned commands[4]; // plain, Shift, Ctrl, Ctrl+Shift
};

class KeyMap : public ViewKeysTest, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(KeyMap, EachModifierStatePostsItsCommand) {
    const KeyRow& row = GetParam();
    for (int state = 0; state < 4; ++state) {
        g_posted.clear();
        // The key must report itself handled even in a state that posts nothing.
        EXPECT_TRUE(press(row.key, state)) << state;
        const unsigned expected = row.commands[state];
        // The streamed message is evaluated only when the expectation fails, so front() isn't
        // called on an empty list.
        if (expected == 0)
            EXPECT_TRUE(g_posted.empty()) << state << " posted " << g_posted.front();
        else
            EXPECT_EQ(g_posted, std::vector<unsigned>{expected}) << "state " << state;
        // Ctrl+Shift with a digit can leave a typed layer number behind, and a pending number
        // changes what Ctrl+Shift+0 does, so it is cleared before the next press.
        g_typed_layer = 0;
    }
    // With Alt nothing is posted.
    g_posted.clear();
    // Just the posted list is checked here, because Alt may still act in another way: Alt+L moves
    // the focus, as FocusKeys shows.
    press(row.key, 4);
    press(row.key, 5);
    EXPECT_TRUE(g_posted.empty());
}

// P, T and U have 0 in their plain column because they set the element-type filter directly, which
// FilterKeysSetTheElementTypeFilter covers. The names are words such as Minus, since gtest doesn't
// take punctuation in the name of a parameterized test.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMap,
    ::testing::Values(
        KeyRow{"A", 'A', {32938, 32939, 57642, 33309}}, KeyRow{"B", 'B', {33018, 32935, 32837, 0}},
        KeyRow{"C", 'C', {32903, 32928, 57634, 33165}}, KeyRow{"D", 'D', {33030, 33012, 1252, 0}},
        KeyRow{"F", 'F', {33016, 32930, 1253, 0}}, KeyRow{"G", 'G', {32789, 1287, 1288, 0}},
        KeyRow{"H", 'H', {32997, 32807, 33604, 0}}, KeyRow{"I", 'I', {1110, 33221, 1106, 0}},
        KeyRow{"J", 'J', {32833, 32843, 32839, 0}}, KeyRow{"K", 'K', {32862, 32864, 32862, 33307}},
        KeyRow{"L", 'L', {33035, 33036, 33037, 0}}, KeyRow{"M", 'M', {32990, 32831, 32866, 33031}},
        KeyRow{"N", 'N', {33017, 32931, 0, 0}}, KeyRow{"O", 'O', {32878, 32879, 0, 1335}},
        KeyRow{"P", 'P', {0, 32802, 0, 33065}}, KeyRow{"Q", 'Q', {32840, 32842, 32841, 33636}},
        KeyRow{"R", 'R', {1271, 33605, 32863, 0}}, KeyRow{"S", 'S', {32814, 32804, 0, 1331}},
        KeyRow{"T", 'T', {0, 32803, 32835, 34016}}, KeyRow{"U", 'U', {0, 32805, 1232, 0}},
        KeyRow{"V", 'V', {1096, 1097, 57637, 1098}}, KeyRow{"W", 'W', {33061, 32815, 32816, 33095}},
        KeyRow{"X", 'X', {33253, 32892, 57635, 0}}, KeyRow{"Y", 'Y', {33254, 32893, 0, 0}},
        KeyRow{"Z", 'Z', {1336, 32812, 0, 0}},
        KeyRow{"Home", vk::home, {32811, 32810, 32901, 34078}},
        KeyRow{"End", vk::end, {33097, 33004, 0, 0}},
        KeyRow{"Minus", vk::minus, {33034, 33033, 0, 0}},
        KeyRow{"KeypadMinus", vk::subtract, {33034, 33033, 0, 0}},
        KeyRow{"Zero", '0', {1251, 1260, 1261, 33009}},
        KeyRow{"KeypadZero", vk::numpad0, {1251, 1260, 1261, 33009}},
        KeyRow{"Backspace", vk::back, {0, 32798, 32798, 33263}},
        KeyRow{"Equal", vk::equal, {0, 32797, 32797, 33262}}),
    [](const auto& info) { return std::string(info.param.name); });

// Space gives the same command plain, with Shift and with Ctrl+Shift, and Scroll Lock gives it
// once more, hence four times 32933 before the Page Up, Page Down and Delete commands.
TEST_F(ViewKeysTest, SentKeysGoSynchronously) {
    press(vk::space, 0);
    press(vk::space, 1);
    press(vk::space, 3);
    press(vk::scroll_lock, 0);
    press(vk::page_up, 0);
    press(vk::page_down, 0);
    press(vk::del, 0);
    EXPECT_EQ(g_sent, (std::vector<unsigned>{32933, 32933, 32933, 32933, 32808, 32809, 32829}));
    EXPECT_TRUE(g_posted.empty());
    // Ctrl+Space is the context menu, not the drag toggle.
    bool menu = false;
    g_view_window_seam.context_menu = [&] { menu = true; };
    press(vk::space, 2);
    EXPECT_TRUE(menu);
    // Still the seven from above: Ctrl+Space opened the menu and sent nothing.
    EXPECT_EQ(g_sent.size(), 7u);
}

// Digits gather as a decimal number, 1 and then 1 * 10 + 0 = 10, and the layer is chosen when a
// modifier is released, not while typing.
TEST_F(ViewKeysTest, CtrlShiftOneZeroThenReleaseMakesLayerTen) {
    press('1', 3);
    press('0', 3);
    EXPECT_EQ(g_typed_layer, 10);
    EXPECT_TRUE(g_posted.empty()) << "a typed zero is a digit, not Toggle Current";
    g_modifier_state = 1; // Ctrl released, Shift still held
    view_key_up(vk::control);
    EXPECT_EQ(g_current_layers, std::vector<int>{10});
    EXPECT_EQ(g_typed_layer, 0);
}

// A digit that would carry the number past 255 is dropped and the number so far is kept: 2, then
// 25, then 256 is refused. The nines that follow would each make 259, so 25 stands.
TEST_F(ViewKeysTest, ATypedLayerNeverPassesTwoHundredFiftyFive) {
    press('2', 3);
    press('5', 3);
    press('6', 3); // 256: beeps and is dropped
    EXPECT_EQ(g_typed_layer, 25);
    for (int i = 0; i < 12; ++i)
        press('9', 3); // never overflows
    EXPECT_EQ(g_typed_layer, 25);
    // Releasing Shift completes the number just as releasing Ctrl does in the test above.
    view_key_up(vk::shift);
    EXPECT_EQ(g_current_layers, std::vector<int>{25});
}

// Without modifiers a digit picks its layer at the press, with no key release needed, and the
// keypad digits act like those of the main row.
TEST_F(ViewKeysTest, DigitsChooseLayersByModifier) {
    press('3', 0);
    EXPECT_EQ(g_current_layers, std::vector<int>{3});
    press(vk::numpad0 + 7, 0);
    EXPECT_EQ(g_current_layers, (std::vector<int>{3, 7}));
    EXPECT_TRUE(g_posted.empty());
}

struct F8Case {
    const char* name;
    uint32_t active;
    int modifiers;
    unsigned posted;
};

class TraceToolKey : public ViewKeysTest, public ::testing::WithParamInterface<F8Case> {};

TEST_P(TraceToolKey, CyclesTheEditTracesTools) {
    const F8Case& c = GetParam();
    // The remembered tool differs from all the active tools and from the results of stepping in
    // the cases, so 33452 in the posted list can only mean that the remembered tool was used.
    g_last_trace_tool = 33452;
    g_active_tool = TOOL_STATE{c.active, 0, 1};
    press(vk::f8, c.modifiers);
    EXPECT_EQ(g_posted, std::vector<unsigned>{c.posted});
}

// The cycle runs from 33450 to 33458 and closes at both ends: Ctrl steps back from 33450 to 33458,
// Shift steps on from 33458 to 33450. When the active tool is not one of them, even Shift gives
// the remembered tool instead of a step.
INSTANTIATE_TEST_SUITE_P(Keys, TraceToolKey,
                         ::testing::Values(F8Case{"NoTraceTool", 32814, 1, 33452},
                                           F8Case{"ShiftNext", 33450, 1, 33451},
                                           F8Case{"CtrlPrevious", 33450, 2, 33458},
                                           F8Case{"ShiftWraps", 33458, 1, 33450},
                                           F8Case{"PlainRemembered", 33455, 0, 33452}),
                         [](const auto& info) { return std::string(info.param.name); });

// Tab is reported as handled although it is refused; the refusal shows in the last error text and
// in the rubber frame staying hidden.
TEST_F(ViewKeysTest, TabWithoutAFrameToolSaysSoAndChangesNothing) {
    EXPECT_TRUE(press(vk::tab, 0));
    EXPECT_EQ(std::string(g_last_error_text.GetString()),
              "TAB can be used only while making a frame.\nA tool such as 'Select' must be "
              "active");
    EXPECT_FALSE(g_edit_tracker.rubber.shown);
}

TEST_F(ViewKeysTest, FilterKeysSetTheElementTypeFilter) {
    press('P', 0);
    EXPECT_STREQ(g_selection_state.type_filter_name(), "Pads");
    // The Polygons filter needs Ctrl+Shift, because plain Y posts a command in the key map.
    press('Y', 3);
    EXPECT_STREQ(g_selection_state.type_filter_name(), "Polygons");
    press('U', 0);
    EXPECT_STREQ(g_selection_state.type_filter_name(), "Any");
    press('U', 3); // the last filter other than Any again
    EXPECT_STREQ(g_selection_state.type_filter_name(), "Polygons");
    press('T', 0);
    EXPECT_STREQ(g_selection_state.type_filter_name(), "Traces");
}

// Four presses give three focus moves and one command: plain L posts 33035 without moving the
// focus, while Ctrl+Shift with N or Z moves the focus and posts nothing.
TEST_F(ViewKeysTest, FocusKeys) {
    press('L', 4); // Alt+L posts nothing but still moves the focus
    press('L', 0);
    press('N', 3);
    press('Z', 3);
    EXPECT_EQ(g_focused, (std::vector<int>{1248, 1250, 1739}));
    EXPECT_EQ(g_posted, std::vector<unsigned>{33035});
}

} // namespace
