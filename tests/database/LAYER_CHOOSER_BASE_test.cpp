/*
 * Checks a set of layers 0 to 255: filling it from predicates, combining it with other sets,
 * walking it and printing it as text. Layer 0 is the special case running through the tests, since
 * several operations leave it out unless the set was built to include it.
 */
#include "database/LAYER_CHOOSER_BASE.h"

#include <gtest/gtest.h>

namespace {

bool every_layer(int) {
    return true;
}
bool even_layer(int l) {
    return l % 2 == 0;
}
bool below_ten(int l) {
    return l < 10;
}

LAYER_CHOOSER_BASE of(std::initializer_list<int> layers) {
    LAYER_CHOOSER_BASE s;
    for (int l : layers)
        s.set(l, true);
    return s;
}

TEST(LayerChooser, AllAndInvert) {
    LAYER_CHOOSER_BASE s;
    // The second argument is the layer before the first one tried: 0 gives layers 1 to 255, which
    // already counts as all, and -1 adds layer 0 for 256.
    s.init_from_predicate(every_layer, 0);
    EXPECT_TRUE(s.is_all());
    EXPECT_EQ(s.count(), 255);
    EXPECT_EQ(s.to_text(), "All");
    s.invert();
    EXPECT_FALSE(s.any());
    EXPECT_FALSE(s.contains(0));
    LAYER_CHOOSER_BASE with0;
    with0.init_from_predicate(every_layer, -1);
    EXPECT_EQ(with0.count(), 256);
    EXPECT_EQ(with0.first(), 0);
}

TEST(LayerChooser, RangesText) {
    // Neighbouring layers join into a range, even when there are just two of them, as in "63-64";
    // a gap starts a new entry.
    struct CASE {
        LAYER_CHOOSER_BASE set;
        const char* text;
    } cases[] = {{of({255}), "255"},
                 {of({1, 3}), "1, 3"},
                 {of({4, 5, 6, 200}), "4-6, 200"},
                 {of({1, 2, 3, 5}), "1-3, 5"},
                 {of({}), ""},
                 {of({31, 32, 33, 63, 64}), "31-33, 63-64"}};
    for (const CASE& c : cases)
        EXPECT_EQ(c.set.ranges_text(), c.text);
}

TEST(LayerChooser, EmptySetAndIteration) {
    LAYER_CHOOSER_BASE e;
    EXPECT_EQ(e.first(), -1);
    EXPECT_EQ(e.last(), -1);
    EXPECT_TRUE(e.range().empty());
    int l = 255;
    // With no higher layer left, next reports false, which is how a walk ends.
    EXPECT_FALSE(of({255}).next(l));
    LAYER_CHOOSER_BASE s = of({3, 40, 200});
    EXPECT_EQ(s.to_vector(), (std::vector<int>{3, 40, 200}));
    l = 200;
    EXPECT_TRUE(s.prev(l));
    EXPECT_EQ(l, 40);
    EXPECT_TRUE(s.has_two());
    EXPECT_EQ(s.range().first, 3);
    EXPECT_EQ(s.range().last, 200);
}

TEST(LayerChooser, KeepIfNeverRemovesLayerZeroAndPredicates) {
    LAYER_CHOOSER_BASE s;
    s.init_from_predicate(every_layer, -1);
    s.keep_if(even_layer);
    EXPECT_TRUE(s.contains(0));
    EXPECT_FALSE(s.contains(3));
    LAYER_CHOOSER_BASE t;
    // A layer must pass all the given predicates, and nullptr leaves a place unused. Layer 0
    // passes them too, yet is not in the result.
    t.init_from_predicates(every_layer, even_layer, below_ten, nullptr);
    EXPECT_EQ(t.to_vector(), (std::vector<int>{2, 4, 6, 8}));
}

TEST(LayerChooser, CombinationsClearBitZeroForBaseZero) {
    LAYER_CHOOSER_BASE a = of({1, 2, 3});
    LAYER_CHOOSER_BASE b = of({0, 3, 4});
    LAYER_CHOOSER_BASE x = a;
    // The plain difference of the two sets would be 0, 1, 2, 4; layer 0 is dropped from it.
    x.symmetric_difference(b);
    EXPECT_EQ(x.to_vector(), (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(x.contains(0));
    LAYER_CHOOSER_BASE i = a;
    i.intersect(b);
    EXPECT_EQ(i.to_vector(), (std::vector<int>{3}));
    EXPECT_TRUE(a.intersects(b));
    // Changes a in place, so it comes after the checks that need a whole.
    a.subtract(b);
    EXPECT_EQ(a.to_vector(), (std::vector<int>{1, 2}));
}

} // namespace
