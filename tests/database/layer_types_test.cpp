/*
 * Checks that layer type codes and their short texts convert into each other, that the list offers
 * every code once, and that the predicates accept the expected codes. The tests call free
 * functions on plain int codes and keep no state between them. A text that names no type gives -1,
 * and a code outside the range gives an empty text.
 */
#include "database/layer_types.h"
#include "foundation/ITEM_LIST.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(LayerTypes, EveryCodeRoundTripsThroughItsAbbreviation) {
    std::set<std::string> seen;
    for (int type = 0; type < k_lt_count; ++type) {
        const CString abbrev = layer_type_abbrev(type);
        ASSERT_EQ(abbrev.GetLength(), 3) << type;
        EXPECT_TRUE(seen.insert(abbrev.str()).second) << abbrev.str();
        EXPECT_EQ(layer_type_from_abbrev(abbrev), type) << abbrev.str();
        CString lower = abbrev;
        EXPECT_EQ(layer_type_from_abbrev(lower.MakeLower()), type) << abbrev.str();
    }
}

TEST(LayerTypes, AbbreviationsOfFamiliesAndOutsideCodes) {
    // Numbered families count up from their first code: P01 is 36, so P99 is 36 + 98 = 134.
    const struct {
        int type;
        const char* text;
    } cases[] = {{13, "GD1"},  {18, "GS1"},  {27, "PW5"}, {28, "PS1"}, {36, "P01"}, {134, "P99"},
                 {135, "PTH"}, {151, "BDL"}, {152, ""},   {255, ""},   {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(layer_type_abbrev(c.type).str(), c.text) << c.type;
}

TEST(LayerTypes, TypedAbbreviations) {
    // Case is ignored and a match need not be exact: BDUX still gives 150. A number outside its
    // family fails, as GD6 and ps0 do.
    const struct {
        const char* text;
        int type;
    } cases[] = {{"gd3", 15}, {"GS5", 22},  {"GD6", -1},   {"P07", 42},  {"P100", -1}, {"PTX", 135},
                 {"pl", 144}, {"bdu", 150}, {"BDUX", 150}, {"BDX", 151}, {"X", -1},    {"", -1},
                 {"GX1", -1}, {"pw2", 24},  {"ps0", -1},   {"BX", -1},   {"ZZZ", -1},  {"P0", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(layer_type_from_abbrev(c.text), c.type) << c.text;
    EXPECT_EQ(layer_type_from_abbrev(nullptr), -1);
}

TEST(LayerTypes, ListOrderOffersEveryTypeOnce) {
    ITEM_LIST list(", ");
    layer_type_list(list);
    EXPECT_EQ(list.count_items(), 152);
    EXPECT_EQ(list.text.Left(14).str(), "SIG, PAD, DRI,");
    std::set<int> codes(std::begin(k_layer_type_list_order), std::end(k_layer_type_list_order));
    EXPECT_EQ(codes.size(), 152u);
    EXPECT_EQ(k_layer_type_list_order[28], 34);
    EXPECT_EQ(k_layer_type_list_order[151], 32);
}

TEST(LayerTypes, PredicatesMatchTheirTypeSets) {
    auto members = [](bool (*p)(int)) {
        std::set<int> s;
        // Runs past the last code, 151, so that a predicate accepting an unassigned number shows
        // up in its set.
        for (int t = 0; t < 256; ++t)
            if (p(t))
                s.insert(t);
        return s;
    };
    EXPECT_EQ(members(is_drill_type), (std::set<int>{2, 3, 4, 135, 136, 137, 138}));
    EXPECT_EQ(members(is_drill_or_pad_type), (std::set<int>{1, 2, 3, 4, 135, 136, 137, 138}));
    EXPECT_EQ(members(is_via_type), (std::set<int>{3, 4, 137, 138}));
    EXPECT_EQ(members(is_rout_type), (std::set<int>{139, 140, 141, 142, 143}));
    EXPECT_EQ(members(is_upper_side_type), (std::set<int>{5, 7, 9, 11, 148}));
    const std::set<int> inner = members(is_inner_copper_type);
    // Fits five codes from 13, five from 23 and the 99 from 36 to 134; the GS code 18 must stay
    // out.
    EXPECT_EQ(inner.size(), 5u + 5u + 99u);
    EXPECT_FALSE(inner.count(18));
    EXPECT_TRUE(inner.count(134));
    EXPECT_TRUE(is_in_type_family(13, 17));
    EXPECT_FALSE(is_in_type_family(13, 18));
}

} // namespace
