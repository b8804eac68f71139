// The view's right-click menu for a table of situations: the tool in use, the recent commands,
// the selection and the crosshair modes decide its rows; submenus copy the main menu's popups.
#include "app/view_context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows as one text: items by id, separators as "-", submenus by their title in brackets.
std::string rows_text(const std::vector<VIEW_MENU_ROW>& rows) {
    std::string out;
    for (const VIEW_MENU_ROW& r : rows) {
        if (!out.empty())
            out += " ";
        if (r.kind == VIEW_MENU_ROW::Separator)
            out += "-";
        else if (r.kind == VIEW_MENU_ROW::Submenu)
            out += "[" + r.text + "]";
        else
            out += std::to_string(r.id);
    }
    return out;
}

struct MENU_CASE {
    const char* name;
    VIEW_MENU_SITUATION situation;
    const char* rows;
};

class ViewContextMenu : public ::testing::TestWithParam<MENU_CASE> {};

TEST_P(ViewContextMenu, RowsFollowTheSituation) {
    EXPECT_EQ(rows_text(view_context_menu_rows(GetParam().situation)), GetParam().rows);
}

VIEW_MENU_SITUATION situation(uint32_t tool, std::vector<uint32_t> recent, int selected,
                              bool data) {
    VIEW_MENU_SITUATION s;
    s.active_tool = tool;
    s.recent = std::move(recent);
    s.selected_items = selected;
    s.any_layer_has_data = data;
    return s;
}

// The stencil entries: the selection as get_two_selected_items counts it, a pair, a model.
VIEW_MENU_SITUATION stencil(int items, bool pair, bool model) {
    VIEW_MENU_SITUATION s = situation(0, {}, items == -1 ? 2 : items, true);
    s.stencil_items = items;
    s.stencil_pair = pair;
    s.stencil_model = model;
    return s;
}

VIEW_MENU_SITUATION polar_with_text_block() {
    VIEW_MENU_SITUATION s = situation(0, {}, 1, true);
    s.single_is_text_block = true;
    s.polar_coordinates = true;
    s.edge_distances_shown = true;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Situations, ViewContextMenu,
    ::testing::Values(
        // Nothing loaded: no selection, visibility, overlap or job items. The distance tool
        // (33030) and the edge-to-edge tool (33257) are copied from the main menu in every
        // situation; From Edge (33032) only while edge distances are shown.
        MENU_CASE{"NothingLoaded", situation(0, {}, 0, false),
                  "32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 2"},
        MENU_CASE{"DataWithoutSelection", situation(0, {}, 0, true),
                  "32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 [Visibility] 33355 "
                  "33024 2"},
        MENU_CASE{"SelectionAndATool", situation(32814, {}, 2, true),
                  "32933 33030 33257 32912 - 32808 32809 - 33609 33011 57643 32975 "
                  "[View Selection] [Edit Selection] 33289 [Visibility] 33355 33024 2"},
        // Recent commands come first, with the main menu's text; one without a text is left out.
        MENU_CASE{"RecentCommandsFirst", situation(0, {33157, 33153}, 0, false),
                  "33157 33153 32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 2"},
        MENU_CASE{"RecentWithoutMenuTextLeftOut", situation(0, {33999, 33153}, 0, false),
                  "33153 32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 2"},
        MENU_CASE{"RecentTraceCommandGivesEditTraces", situation(0, {33452}, 0, false),
                  "[Edit Traces] - 32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 2"},
        MENU_CASE{"TraceToolGivesEditTraces", situation(33450, {33153}, 0, false),
                  "[Edit Traces] - 32933 33030 33257 32912 - 32808 32809 - 33609 33011 57643 "
                  "32975 2"},
        MENU_CASE{"InsertToolOffersScratch", situation(32818, {}, 0, false),
                  "33602 32933 33030 33257 32912 - 32808 32809 - 33609 33011 57643 32975 2"},
        MENU_CASE{"LocationToolSetup", situation(33241, {33602}, 0, false),
                  "32933 33030 33257 32912 - 32808 32809 - 33609 33011 33292 57643 32975 2"},
        MENU_CASE{"TextBlockPolarAndEdgeDistances", polar_with_text_block(),
                  "33321 32933 33030 33032 33257 32911 - 32808 32809 - 33609 57643 32975 "
                  "[View Selection] [Edit Selection] 33289 [Visibility] 33355 33024 2"},
        // A stencil pair: the two homebase entries, and the model's entry when one exists.
        MENU_CASE{"StencilPair", stencil(2, true, false),
                  "33524 33526 32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 "
                  "[View Selection] [Edit Selection] 33289 [Visibility] 33355 33024 2"},
        MENU_CASE{"StencilPairWithModel", stencil(2, true, true),
                  "33524 33526 33525 32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 "
                  "[View Selection] [Edit Selection] 33289 [Visibility] 33355 33024 2"},
        // Two items that are no pair, or a single one: nothing of the stencil.
        MENU_CASE{"TwoItemsNoPair", stencil(2, false, true),
                  "32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 "
                  "[View Selection] [Edit Selection] 33289 [Visibility] 33355 33024 2"},
        // Three items: only the model's entry, and only with a model.
        MENU_CASE{"ThreeItemsWithModel", stencil(-1, false, true),
                  "33525 32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 "
                  "[View Selection] [Edit Selection] 33289 [Visibility] 33355 33024 2"},
        MENU_CASE{"ThreeItemsWithoutModel", stencil(-1, false, false),
                  "32933 33030 33257 32912 - 32808 32809 - 33609 57643 32975 "
                  "[View Selection] [Edit Selection] 33289 [Visibility] 33355 33024 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewContextMenuTexts, DCodeItemAndCopiedTexts) {
    VIEW_MENU_SITUATION s;
    s.current_dcode = 23;
    bool found = false;
    for (const VIEW_MENU_ROW& r : view_context_menu_rows(s))
        if (r.id == 32975) {
            EXPECT_EQ(r.text, "D23 Dimensions...");
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(main_menu_text(32808), "Zoom &Up\tPgUp");
    EXPECT_TRUE(main_menu_text(1).empty());
}

TEST(ViewContextMenuTexts, StencilEntryTexts) {
    std::vector<std::string> texts;
    for (const VIEW_MENU_ROW& r : view_context_menu_rows(stencil(2, true, true)))
        if (r.id == 33524 || r.id == 33526 || r.id == 33525)
            texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Stencil Homebase Pair...",
                                               "Stencil Inverted Homebase Pair...",
                                               "Stencil Using Model"}));
}

TEST(ViewContextMenuTexts, SubmenusCopyTheMainMenusPopups) {
    const std::vector<VIEW_MENU_ROW> element = main_menu_submenu({"View", "Visibility", "Element"});
    ASSERT_EQ(element.size(), 1u);
    EXPECT_EQ(element[0].id, 32806u);
    const std::vector<VIEW_MENU_ROW> selection = main_menu_submenu({"View", "Selection"});
    ASSERT_FALSE(selection.empty());
    EXPECT_EQ(selection[0].id, 33102u);
    EXPECT_TRUE(main_menu_submenu({"Edit", "No Such Popup"}).empty());
}

} // namespace
