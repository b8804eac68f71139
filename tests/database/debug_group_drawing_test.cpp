// The polygon groups of a debugging report: drawn into layers by the report's code when the
// report reaches its entry's reporter.
#include "database/debug_group_drawing.h"

#include "geometry/lPOLYGROUP.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DebugGroupDrawing = DatabaseTestEnv;

int polygons_on_layer(int layer) {
    int n = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ++n;
    return n;
}

// Three groups: code 0 puts them all into layer 1, code 1 one a layer from layer 1; other
// codes draw nothing.
TEST_F(DebugGroupDrawing, GroupsLandInLayersByTheReportCode) {
    struct Case {
        uint32_t code;
        std::vector<int> layers_one_to_four;
    };
    for (const Case& c : {Case{0, {3, 0, 0, 0}}, Case{1, {1, 1, 1, 0}}, Case{3, {0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.code);
        clear_database(true, true);
        std::vector<lPOLYGROUP*> groups;
        for (int i = 0; i < 3; ++i)
            groups.push_back(new lPOLYGROUP(lPOLY(lRECT(i * 1000, 0, i * 1000 + 500, 500))));
        EXPECT_FALSE(run_guarded([&] { throw poly_group_report(c.code, std::move(groups)); }));
        std::vector<int> counts;
        for (int l = 1; l <= 4; ++l)
            counts.push_back(polygons_on_layer(l));
        EXPECT_EQ(counts, c.layers_one_to_four);
    }
}

} // namespace
