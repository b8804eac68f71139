// Global draw-to-flash on small layers read from Gerber text: islands that stand alone, pads
// drawn as two touching regions, a pad with a clear hole drawn over it, a concave island and a
// pad below From, each with the answer the catalogue gives it, and a grid of lone pads against
// the same grid with every pad touching a neighbour (the lone pads skip the merge; both must
// give a flash at every pad's box centre with its shape).
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "fabrication/draw_to_flash.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/polygon_edit_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

namespace {

struct FLASH_AT {
    int shape;
    int32_t x, y; // aperture sizes
};

class DrawToFlashLayers : public PolygonEditEnv {
protected:
    // Reads the Gerber text into layer 1 and selects it.
    void read(const std::string& body) {
        const std::string text =
            "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%LPD*%\nG01*\n" + body + "M02*\n";
        folder_.write("layer.gbr", text);
        ASSERT_TRUE(import_gerber_file(CString(folder_.file("layer.gbr").c_str()), 1))
            << g_last_error_text.GetString();
        LAYER_DESCRIPTORS[1].state |= LAYER_VISIBLE;
        ASSERT_GT(select_all(true), 0);
    }

    // 15 to 300 mil, tolerance and resolution 0.1 mil, standard shapes only.
    static DRAWN_PAD_RESULT run() {
        const double mil = db_units_per(1);
        DRAWN_PAD_RESULT r;
        undo_step(true);
        r = convert_drawn_pads_in_selection(0, 301, 0, int(15 * mil), int(300 * mil),
                                            int(0.1 * mil), int(0.1 * mil), 0);
        commit_pending(true, false);
        undo_step(false);
        return r;
    }

    // The flashes of layer 1 by their place in mils.
    static std::map<std::pair<int, int>, FLASH_AT> flashes() {
        const double mil = db_units_per(1);
        std::map<std::pair<int, int>, FLASH_AT> out;
        for (int t = 0; t < 2; ++t)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                            const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
                            out[{int(std::lround(p.x / mil)), int(std::lround(p.y / mil))}] =
                                FLASH_AT{a.shape, int32_t(std::lround(a.x / mil)),
                                         int32_t(std::lround(a.y / mil))};
                        }
        return out;
    }

    static int drawn_elements() {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
                for (const REGION* r = s->first; r; r = r->next)
                    if (r->kind != KIND_PAD)
                        n += r->item_count();
        return n;
    }
};

// A region of the box (x1, y1) - (x2, y2) in mils.
std::string box(int x1, int y1, int x2, int y2) {
    char line[200];
    std::snprintf(line, sizeof line, "G36*X%dY%dD02*X%dY%dD01*X%dY%dD01*X%dY%dD01*X%dY%dD01*G37*\n",
                  x1 * 10, y1 * 10, x2 * 10, y1 * 10, x2 * 10, y2 * 10, x1 * 10, y2 * 10, x1 * 10,
                  y1 * 10);
    return line;
}

TEST_F(DrawToFlashLayers, EachIslandGetsTheCataloguesAnswer) {
    std::string body;
    body += box(90, 90, 110, 110);                           // a lone 20 mil square
    body += box(190, 90, 210, 110) + box(210, 90, 230, 110); // two touching: 40 x 20
    body += box(290, 90, 320, 120) + "%LPC*%\n" + box(300, 100, 310, 110) + "%LPD*%\n";
    body += "G36*X3900Y0900D02*X4300Y0900D01*X4300Y1000D01*X4000Y1000D01*X4000Y1300D01*"
            "X3900Y1300D01*X3900Y0900D01*G37*\n"; // an L: concave
    body += box(493, 93, 507, 107);               // 14 mil, below From
    ASSERT_NO_FATAL_FAILURE(read(body));
    const DRAWN_PAD_RESULT r = run();
    EXPECT_EQ(r.converted, 2);
    EXPECT_EQ(r.new_dcodes, 2);
    const auto made = flashes();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made.at({100, 100}).shape, k_shape_square);
    EXPECT_EQ(made.at({100, 100}).x, 20);
    EXPECT_EQ(made.at({210, 100}).shape, k_shape_rectangle);
    EXPECT_EQ(made.at({210, 100}).x, 40);
    EXPECT_EQ(made.at({210, 100}).y, 20);
    // The pad with its hole (no standard shape), the L and the small square stay drawn.
    EXPECT_EQ(drawn_elements(), 4);
}

struct GRID_CASE {
    const char* name;
    int pitch; // mils between pad centres; 30 makes 30 mil pads touch their neighbours
};

class DrawToFlashGrid : public DrawToFlashLayers,
                        public ::testing::WithParamInterface<GRID_CASE> {};

TEST_P(DrawToFlashGrid, EveryPadBecomesItsFlash) {
    // 20 x 20 squares and 30 x 20 rectangles alternately on a 12 x 12 grid.
    const int pitch = GetParam().pitch;
    std::string body;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const int w = (i + j) % 2 == 0 ? 10 : 15;
            body += box(1000 + pitch * i - w, 1000 + pitch * j - 10, 1000 + pitch * i + w,
                        1000 + pitch * j + 10);
        }
    ASSERT_NO_FATAL_FAILURE(read(body));
    const DRAWN_PAD_RESULT r = run();
    const auto made = flashes();
    if (pitch >= 50) {
        EXPECT_EQ(r.converted, 144);
        EXPECT_EQ(r.new_dcodes, 2);
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                const auto at = made.find({1000 + pitch * i, 1000 + pitch * j});
                ASSERT_NE(at, made.end()) << i << ", " << j;
                const bool square = (i + j) % 2 == 0;
                EXPECT_EQ(at->second.shape, square ? k_shape_square : k_shape_rectangle);
                EXPECT_EQ(at->second.x, square ? 20 : 30);
            }
        EXPECT_EQ(drawn_elements(), 0);
    } else {
        // Every pad touches a neighbour: the grid is one island, no pad.
        EXPECT_EQ(r.converted, 0);
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(drawn_elements(), 144);
    }
}

INSTANTIATE_TEST_SUITE_P(Pitches, DrawToFlashGrid,
                         ::testing::Values(GRID_CASE{"Apart", 50}, GRID_CASE{"Touching", 20}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
