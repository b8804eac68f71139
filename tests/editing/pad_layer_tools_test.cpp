// Shaving a pad along a line, headless: the scratch polygon reaches from beyond the pad's edge to
// the line's end along the line's direction rounded to 7.5 degrees; a line ending outside the
// pad stores nothing.
#include "editing/pad_layer_tools.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "support/boolean_engine_guard.h"
#include "support/trace_repair_env.h"
#include "view/element_clipping.h"

#include <cmath>

namespace {

class ShavePadAlongLine : public TraceRepairEnv {
protected:
    void TearDown() override {
        clear_pending_tables();
        TraceRepairEnv::TearDown();
    }
    // The boxes of the polygons waiting in pending table 2 on the layer, and whether they lie
    // in a scratch sublayer.
    std::vector<std::pair<lRECT, bool>> pending_polygons(int layer) const {
        std::vector<std::pair<lRECT, bool>> out;
        for (SUBLAYER* s = ELEMENT_TABLES[2].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->is_leaf() && r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.emplace_back(
                            ring_extent_with_arcs(*static_cast<POLY_ITEM*>(i)->group.outline()),
                            s->is_scratch());
        return out;
    }
    EngineGuard engine_;
};

TEST_F(ShavePadAlongLine, CutsFromBeyondTheEdgeToTheLinesEnd) {
    const int32_t mil = int32_t(std::lround(g_db_units_per_mil));
    // A 100 x 60 mil rectangular pad about the origin: margin min(60 / 5, 1) = 1 mil.
    lPOLYGROUP_CHAIN pad;
    pad.assign_polygon(lPOLY(lRECT(-50 * mil, -30 * mil, 50 * mil, 30 * mil)));
    struct CASE {
        const char* name;
        END_PTS line;
        bool stored;
        lRECT box; // expected box of the piece (checked where not 0)
    };
    const CASE cases[] = {
        // From the left edge 30 mil inwards: the left 30 mil of the pad, grown by the margin
        // outside it.
        {"left edge inwards", END_PTS(-50 * mil, 0, -20 * mil, 0), true,
         lRECT(-51 * mil, -31 * mil, -20 * mil, 31 * mil)},
        // From the top edge down: a horizontal cut at y = 10 mil.
        {"top edge downwards", END_PTS(10 * mil, 30 * mil, 10 * mil, 10 * mil), true,
         lRECT(-51 * mil, 10 * mil, 51 * mil, 31 * mil)},
        // Two degrees off the axis is rounded onto it.
        {"nearly horizontal", END_PTS(50 * mil, 0, 20 * mil, -1 * mil), true,
         lRECT(0, -31 * mil, 51 * mil, 31 * mil)},
        {"end outside the pad", END_PTS(-50 * mil, 0, -70 * mil, 0), false, lRECT()},
        {"zero length", END_PTS(10 * mil, 0, 10 * mil, 0), false, lRECT()},
    };
    for (const CASE& c : cases) {
        clear_pending_tables();
        EXPECT_EQ(shave_pad_along_line(pad, 3, c.line), c.stored) << c.name;
        const auto pieces = pending_polygons(3);
        if (!c.stored) {
            EXPECT_TRUE(pieces.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(pieces.size(), 1u) << c.name;
        EXPECT_TRUE(pieces[0].second) << c.name << ": the piece clears the pad";
        const lRECT b = pieces[0].first;
        const auto near = [&](int32_t got, int32_t want) { return std::abs(got - want) <= 2; };
        if (c.box.xmin)
            EXPECT_TRUE(near(b.xmin, c.box.xmin)) << c.name << " xmin " << b.xmin;
        EXPECT_TRUE(near(b.xmax, c.box.xmax)) << c.name << " xmax " << b.xmax;
        EXPECT_TRUE(near(b.ymin, c.box.ymin)) << c.name << " ymin " << b.ymin;
        EXPECT_TRUE(near(b.ymax, c.box.ymax)) << c.name << " ymax " << b.ymax;
    }
}

} // namespace
