// The sublayers of a layer by number: every sublayer under its number, and of two sublayers with
// one number the later one.
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/sublayer_map.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace {

class SublayerMapTest : public DatabaseTestEnv {};

TEST_F(SublayerMapTest, KeysTheSublayersByNumberTheLaterWinning) {
    EXPECT_TRUE(sublayer_map(ELEMENT_TABLES[0].layers[1]).empty());
    for (int n : {1, 2, 3})
        pad(0, 1, n, NO_SLOT, n * 10, 0);
    LAYER_DATA& layer = ELEMENT_TABLES[0].layers[1];
    std::map<int, SUBLAYER*> map = sublayer_map(layer);
    ASSERT_EQ(map.size(), 3u);
    for (const auto& [number, sublayer] : map)
        EXPECT_EQ(sublayer->number, number);
    // Two sublayers numbered 2: the later one in the layer's list is kept.
    SUBLAYER* last = layer.head;
    while (last->next)
        last = last->next;
    const int old = last->number;
    last->number = 2;
    map = sublayer_map(layer);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map[2], last);
    last->number = old;
}

} // namespace
