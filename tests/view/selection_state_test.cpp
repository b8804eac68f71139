// The selection state: criteria rows by name and code, the layer and filter limits, the filter
// each candidate element passes, the take-over of an element's attributes and the saver of the
// current element.
#include "database/property_purge.h"
#include "view/selection_test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SelectionStateTest = SelectionTestEnv;

// One candidate element of the filter table.
struct FilterCase {
    // Becomes the last part of the gtest test name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    // The full row name as the criteria table spells it, because the test compares the chosen
    // row's name with this text.
    const char* criterion;
    uint8_t kind;
    // Only its differences matter to the direction criteria; rows about other kinds mostly leave
    // it empty.
    END_PTS seg;
    // A net word: the net number stands above six flag bits, so (5 << 6) | 1 is net 5 with flag
    // bit 0 set.
    int32_t attribute;
    // Even sublayers count as scratch and odd ones as paint, except 0, which counts as paint
    // although it is even.
    int32_t sublayer;
    bool passes;
};

class SelectFilterTest : public SelectionStateTest,
                         public ::testing::WithParamInterface<FilterCase> {};

// The fixture starts without net, layer or property limits, so the criterion alone decides whether
// the value passes.
TEST_P(SelectFilterTest, ElementPassesTheCriterionExactlyAsTheRowSays) {
    const FilterCase& c = GetParam();
    ASSERT_TRUE(g_selection_state.set_type_filter_by_name(c.criterion, false));
    // The lookup accepts prefixes and takes the first match, so this makes sure that the row under
    // test is the one named and not an earlier row with the same beginning.
    ASSERT_STREQ(g_selection_state.type_filter_name(), c.criterion);
    ELEMENT_VALUE v;
    v.kind = c.kind;
    v.seg = c.seg;
    v.attribute = c.attribute;
    v.layer = 1;
    v.sublayer = c.sublayer;
    EXPECT_EQ(element_passes_select_filter(v), c.passes);
}

// Both differences have the same size, 5 and -5, so this is a 45-degree segment even though y
// falls while x grows.
constexpr END_PTS k_diagonal{{0, 0}, {5, -5}};
// Both differences are 0, which satisfies the vertical, the horizontal and the 45-degree condition
// at once; the table expects all of them to accept it.
constexpr END_PTS k_zero{{7, 7}, {7, 7}};
// The differences 3 and 4 are neither zero nor equal in size, so only the non-orthogonal criterion
// takes it.
constexpr END_PTS k_slanted{{0, 0}, {3, 4}};
constexpr END_PTS k_vertical{{2, 0}, {2, 9}};

// Most criteria appear with an element they take and one they refuse. The net rows separate the
// two parts of the net word: net 5 with bit 0 is an endpoint, net 5 without it is a midpoint, and
// bit 0 on NET_NONE is no endpoint because there is no net.
const FilterCase k_filter_cases[] = {
    {"AnyPassesAComponent", "Any", KIND_COMPONENT, {}, NET_NONE, 1, true},
    {"PadsTakePads", "Pads", KIND_PAD, {}, NET_NONE, 1, true},
    {"PadsRefuseTraces", "Pads", KIND_TRACE, k_slanted, NET_NONE, 1, false},
    {"TracesAlsoTakeArcs", "Traces", KIND_ARC, {}, NET_NONE, 1, true},
    {"ArcsRefuseTraces", "Arcs", KIND_TRACE, k_slanted, NET_NONE, 1, false},
    {"DiagonalIsOrthogonal", "Orthogonals", KIND_TRACE, k_diagonal, NET_NONE, 1, true},
    {"DiagonalIs45Degree", "45-Degree", KIND_TRACE, k_diagonal, NET_NONE, 1, true},
    {"DiagonalIsNotNonOrthogonal", "Non-Orthogonals", KIND_TRACE, k_diagonal, NET_NONE, 1, false},
    {"SlantedIsNonOrthogonal", "Non-Orthogonals", KIND_TRACE, k_slanted, NET_NONE, 1, true},
    {"SlantedIsNotOrthogonal", "Orthogonals", KIND_TRACE, k_slanted, NET_NONE, 1, false},
    {"ZeroLengthIsVertical", "Verticals", KIND_TRACE, k_zero, NET_NONE, 1, true},
    {"ZeroLengthIsHorizontal", "Horizontals", KIND_TRACE, k_zero, NET_NONE, 1, true},
    {"ZeroLengthIs45Degree", "45-Degree", KIND_TRACE, k_zero, NET_NONE, 1, true},
    {"ZeroLengthIsOrthogonal", "Orthogonals", KIND_TRACE, k_zero, NET_NONE, 1, true},
    {"VerticalIsNotHorizontal", "Horizontals", KIND_TRACE, k_vertical, NET_NONE, 1, false},
    {"OrthogonalsRefuseArcs", "Orthogonals", KIND_ARC, k_zero, NET_NONE, 1, false},
    {"NetEndpointHasBit0", "Net Endpoints", KIND_PAD, {}, (5 << 6) | 1, 1, true},
    {"NetMidpointHasNoBit0", "Net Midpoints", KIND_PAD, {}, 5 << 6, 1, true},
    {"EndpointWithoutBit0Refused", "Net Endpoints", KIND_PAD, {}, 5 << 6, 1, false},
    {"PadWithoutNetIsNoEndpoint", "Net Endpoints", KIND_PAD, {}, NET_NONE | 1, 1, false},
    {"EvenSublayerIsScratch", "Scratch Elements", KIND_PAD, {}, NET_NONE, 2, true},
    {"EvenSublayerIsNoPaint", "Paint Elements", KIND_PAD, {}, NET_NONE, 2, false},
    {"SublayerZeroIsPaint", "Paint Elements", KIND_TRACE, k_slanted, NET_NONE, 0, true},
    {"RoutingPathsTakePaths", "Routing Paths", KIND_PATH, {}, NET_NONE, 1, true},
    {"ComponentsTakeComponents", "Components", KIND_COMPONENT, {}, NET_NONE, 1, true},
    {"ComponentsRefusePolygons", "Components", KIND_POLYGON, {}, NET_NONE, 1, false},
    {"TextOutsideATextBlock", "Text", KIND_PAD, {}, NET_NONE, 1, false},
    {"ShapeOfAPadWithoutDCode", "Shape C", KIND_PAD, {}, NET_NONE, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Criteria, SelectFilterTest, ::testing::ValuesIn(k_filter_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row's index and its code are different numbers: row 7 has code 24 and row 36 has code 37. Code
// that stores one must not look up by the other.
TEST_F(SelectionStateTest, CriteriaTableHas37RowsEndedByANullName) {
    // The rows run from 0 to 36, so the index equal to the count is the terminating entry, at
    // which a loop over the names can stop.
    EXPECT_EQ(SELECTION_CRITERIA[k_selection_criteria_count].name, nullptr);
    EXPECT_STREQ(SELECTION_CRITERIA[7].name, "Invalid Polygons");
    EXPECT_EQ(SELECTION_CRITERIA[7].code, 24);
    EXPECT_STREQ(SELECTION_CRITERIA[36].name, "Components");
    EXPECT_EQ(SELECTION_CRITERIA[36].code, 37);
}

struct NameCase {
    const char* name;
    const char* text;
    bool found;
    // The row expected afterwards; for a text without a match it is the row set before the call.
    int row;
};
class CriterionByNameTest : public SelectionStateTest,
                            public ::testing::WithParamInterface<NameCase> {};

// Matching ignores case and the first row wins. "Shape" fits several names and gives row 15,
// "Shape C", while the empty text is a prefix of every name and so gives row 0, "Any".
TEST_P(CriterionByNameTest, FirstRowOfWhichTheTextIsAPrefix) {
    const NameCase& c = GetParam();
    // No matching case expects row 3, so a row of 3 afterwards can only mean that the call left
    // the filter alone.
    g_selection_state.type_filter = 3;
    EXPECT_EQ(g_selection_state.set_type_filter_by_name(c.text, true), c.found);
    EXPECT_EQ(g_selection_state.type_filter, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CriterionByNameTest,
    ::testing::Values(NameCase{"SingleLetterP", "p", true, 1}, NameCase{"EmptyIsAny", "", true, 0},
                      NameCase{"ShapeIsShapeC", "Shape", true, 15},
                      NameCase{"CaseDoesNotMatter", "sCRATCH", true, 9},
                      NameCase{"NonPlated", "non-p", true, 34},
                      NameCase{"NoMatchKeepsTheRow", "Pancake", false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 2 is remembered because the second argument asks for it. Going back to row 0 afterwards
// changes the filter but not last_type_filter, so the last real criterion can still be recalled.
TEST_F(SelectionStateTest, SelectModeRemembersOnlyNonZeroRowsWhenAsked) {
    EXPECT_EQ(g_selection_state.set_select_mode(4, false), 0);
    EXPECT_EQ(g_selection_state.last_type_filter, 0);
    EXPECT_EQ(g_selection_state.set_select_mode(2, true), 2);
    EXPECT_EQ(g_selection_state.last_type_filter, 2);
    EXPECT_EQ(g_selection_state.set_select_mode(0, true), 0);
    EXPECT_EQ(g_selection_state.last_type_filter, 2);
    // The result is a row and not a code: code 37 gives row 36. An unknown code leaves the filter
    // as it is, so the next call still returns 36.
    EXPECT_EQ(g_selection_state.set_type_filter_by_code(37, true), 36);
    EXPECT_EQ(g_selection_state.set_type_filter_by_code(23, true), 36) << "code 23 has no row";
}

struct LayerCase {
    const char* name;
    int layer;
    bool accepted;
};
class CurrentLayerTest : public SelectionStateTest,
                         public ::testing::WithParamInterface<LayerCase> {};

// The result says whether the layer changed, not whether the number is valid: 7 is in range but is
// refused because it is current already.
TEST_P(CurrentLayerTest, OnlyLayers1To255BecomeCurrent) {
    const LayerCase& c = GetParam();
    // This must stay equal to the layer of the "AlreadyCurrent" case; the refused cases also
    // expect to find it unchanged.
    g_selection_state.layer = 7;
    EXPECT_EQ(g_selection_state.set_current_layer(c.layer, false), c.accepted);
    EXPECT_EQ(g_selection_state.layer, c.accepted ? c.layer : 7);
}

INSTANTIATE_TEST_SUITE_P(Layers, CurrentLayerTest,
                         ::testing::Values(LayerCase{"Zero", 0, false},
                                           LayerCase{"Negative", -3, false},
                                           LayerCase{"Above255", 256, false},
                                           LayerCase{"AlreadyCurrent", 7, false},
                                           LayerCase{"First", 1, true},
                                           LayerCase{"Last", 255, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The database code reaches the selection state only through these hooks, so the test writes and
// reads through them and also looks at the state directly.
TEST_F(SelectionStateTest, InstalledHooksCarryTheCurrentLayerBothWays) {
    install_selection_services();
    // 300 is above 255 and is refused, so the layer read back is still the start value 1.
    g_db_services.set_current_layer(300);
    EXPECT_EQ(g_db_services.current_layer(), 1);
    g_db_services.set_current_layer(12);
    EXPECT_EQ(g_selection_state.layer, 12);
    EXPECT_EQ(g_db_services.current_layer(), 12);
}

TEST_F(SelectionStateTest, NetLimitComparesNetNumbersOrAFlagMask) {
    ELEMENT_VALUE v;
    v.kind = KIND_PAD;
    v.attribute = (9 << 6) | 1;
    // With all_nets at 0 the net limit is in force; the fixture leaves it at 1, where the net
    // would not be compared.
    g_selection_state.all_nets = 0;
    // The element's word is 577 and the limit 576, but both give net 9 once the six flag bits are
    // dropped, so the element passes.
    g_selection_state.net = 9 << 6;
    EXPECT_TRUE(element_passes_select_filter(v)) << "flags do not count against a net";
    g_selection_state.net = 8 << 6;
    EXPECT_FALSE(element_passes_select_filter(v));
    // The value is -127: its net part is -2, which marks a mask, and its low bits name the flags
    // an element must have. Net 9 passes here because its bit 0 is set, whatever its number.
    g_selection_state.net = (-2 * 64) | 1; // a flag mask: net endpoints
    EXPECT_TRUE(element_passes_select_filter(v));
    // The net is the same as before but bit 0 is gone, so the mask refuses it.
    v.attribute = 9 << 6;
    EXPECT_FALSE(element_passes_select_filter(v));
}

TEST_F(SelectionStateTest, LimitsTextNamesEveryActiveLimitInOrder) {
    EXPECT_EQ(std::string(limits_text(g_selection_state).GetString()), "");
    EXPECT_TRUE(g_selection_state.no_limits());
    // The layer limit counts only while this mode is off, which is why setting the layer alone
    // would not add "Only L3" to the text.
    ALL_LAYERS_MODE = false;
    g_selection_state.layer = 3;
    g_selection_state.set_type_filter_by_name("Pads", false);
    EXPECT_EQ(std::string(limits_text(g_selection_state).GetString()), "Only L3, Only Pads");
    EXPECT_FALSE(g_selection_state.no_limits());
}

TEST_F(SelectionStateTest, TakeOverMakesTheElementsNetAndLayerCurrent) {
    ELEMENT_VALUE v;
    v.kind = KIND_POLYGON;
    v.layer = 4;
    v.attribute = 33 << 6;
    g_selection_state.take_over(v);
    EXPECT_EQ(g_selection_state.layer, 4);
    EXPECT_EQ(g_selection_state.net, 33 << 6);
    // A value has layer 0 when it stands for elements of several layers, so there is no single
    // layer to take over.
    v.layer = 0;
    g_selection_state.take_over(v);
    EXPECT_EQ(g_selection_state.layer, 4) << "layer 0 keeps the current layer";
}

// The saver works by scope: it keeps copies of the current element and the walk cursor when it is
// made and writes them back when it is destroyed.
TEST_F(SelectionStateTest, SaverPutsBackTheCurrentElementAndTheCursor) {
    g_element_value.reset();
    g_element_value.kind = KIND_TRACE;
    g_element_value.seg = k_slanted;
    g_element_value.attribute = 6 << 6;
    g_walk_cursor = DBP{};
    {
        // The inner block ends the saver's life before the checks below, which would otherwise see
        // the overwritten values.
        CURRENT_ELEMENT_SAVER saver;
        g_element_value.reset();
        g_element_value.kind = KIND_PAD;
        // The pointer is only a mark that differs from null and is never followed, so its odd type
        // does no harm here.
        g_walk_cursor.item = reinterpret_cast<ITEM_LINK*>(&g_element_value);
    }
    EXPECT_EQ(g_element_value.kind, KIND_TRACE);
    EXPECT_EQ(g_element_value.seg.p2.y, 4);
    EXPECT_EQ(g_element_value.attribute, 6 << 6);
    EXPECT_EQ(g_walk_cursor.item, nullptr);
}

TEST_F(SelectionStateTest, CopiesOfAPolygonValueOwnTheirOwnGroup) {
    ELEMENT_VALUE a;
    a.kind = KIND_POLYGON;
    // The value owns its polygon group, so the new object is handed over and not deleted by the
    // test.
    a.polygon = new lPOLYGROUP;
    // The copy must duplicate the group. If both values shared one pointer, the reset of a below
    // would leave b with a dangling one.
    ELEMENT_VALUE b(a);
    ASSERT_NE(b.polygon, nullptr);
    EXPECT_NE(b.polygon, a.polygon);
    a.reset();
    EXPECT_EQ(a.kind, KIND_NONE);
    EXPECT_NE(b.polygon, nullptr);
}

TEST_F(SelectionStateTest, PurgeKeepsThePropertyTheSelectionStateHolds) {
    install_selection_services();
    // This first purge clears definitions that nothing uses, so the later counts depend on
    // "Colour=red" alone.
    purge_unused_property_definitions();
    ASSERT_TRUE(g_selection_state.set_current_property("Colour=red", true));
    EXPECT_EQ(purge_unused_property_definitions(), 0) << "the current property is in use";
    EXPECT_EQ(std::string(g_selection_state.property_text(true).GetString()), "Colour=red");
    // Dropping the state's hold makes the definition unused, so the same purge that returned 0 now
    // removes it.
    g_selection_state.property.make_undefined();
    EXPECT_GT(purge_unused_property_definitions(), 0) << "nothing holds it any more";
}

} // namespace
