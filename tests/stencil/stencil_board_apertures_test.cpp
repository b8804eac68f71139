// Stencil apertures on real paste layers (tracespace 8bit-mixtape and core): every pair of
// facing pads becomes a homebase, an inverted homebase, a V homebase, a D-code pair and a
// two-landing component, reduced and expanded; shapely checks that each aperture lies inside its
// pad grown by the expand amount and has the area of the shape rebuilt from the sizes.
#include "stencil/stencil_model.h"

#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One entry per pad item, not per region. The two pointers lead into the element tables, so an
// entry is valid only while the imported layer stays unchanged.
struct PAD {
    REGION* region;
    ITEM_LINK* item;
    lPOINT pos;
    lRECT box; // on the board
};

struct MODEL_CASE {
    const char* name; // the oracle's case
    int kind;
    const char* reduce;
};

// Each pair of pads runs through all six cases and each case gives two apertures, so five pairs
// write 5 x 6 x 2 = 60 lines.
const MODEL_CASE k_cases[] = {
    {"homebase", STENCIL_HOMEBASE, "-5%"},
    {"inverted", STENCIL_INVERTED_HOMEBASE, "-5%"},
    {"v", STENCIL_HOMEBASE_V, "-5%"},
    {"dcode", STENCIL_CUSTOM_PAIR, "-10%"},
    {"component", STENCIL_COMPONENT, "-10%, 0, -5%, -5%"},
    {"expanded", STENCIL_COMPONENT, "2 mil"},
};

class BoardApertures : public ImportedBoardEnv,
                       public ::testing::WithParamInterface<const char*> {
protected:
    // Walks both element tables, since pads of one layer can sit in either. Regions whose slot has
    // no aperture are skipped because no landing could be sized from them.
    std::vector<PAD> pads(int layer) {
        std::vector<PAD> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD && aperture_of_slot(r->slot))
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            LANDING l = LANDING::from_pad(r, i, p);
                            out.push_back({r, i, p, l.placed_box()});
                        }
        return out;
    }

    // Pads of one D code that are each other's nearest such pad, on one axis, closer than three
    // times their larger extent.
    static std::vector<std::pair<PAD, PAD>> facing_pairs(const std::vector<PAD>& all) {
        // -1 stays for a pad whose D code occurs only once, and the pairing loop drops it.
        std::vector<int> nearest(all.size(), -1);
        for (size_t i = 0; i < all.size(); ++i) {
            double best = 1e300;
            for (size_t j = 0; j < all.size(); ++j) {
                if (i == j || all[i].region->slot != all[j].region->slot)
                    continue;
                const double d = std::hypot(double(all[i].pos.x) - all[j].pos.x,
                                            double(all[i].pos.y) - all[j].pos.y);
                // The strict comparison gives a tie to the lower index. In a row at x = 0, 10, 20,
                // 30 the nearest indices are 1, 0, 1, 2, so only the first two pads pair up.
                if (d < best) {
                    best = d;
                    nearest[i] = int(j);
                }
            }
        }
        std::vector<std::pair<PAD, PAD>> out;
        for (size_t i = 0; i < all.size(); ++i) {
            const int j = nearest[i];
            // The choice must be mutual, and j > i lets each pair through once, lower index first.
            // The test for -1 has to come before the cast to size_t.
            if (j < 0 || size_t(j) <= i || nearest[size_t(j)] != int(i))
                continue;
            const PAD &a = all[i], &b = all[size_t(j)];
            // The coordinates must match exactly; a pair offset in both x and y is dropped.
            if (a.pos.x != b.pos.x && a.pos.y != b.pos.y)
                continue;
            // One box is enough because both pads share a D code. The limit applies to the
            // distance between centres: a 20 x 50 pad accepts a partner up to 150 away.
            const double extent = std::max(a.box.xmax - a.box.xmin, a.box.ymax - a.box.ymin);
            if (std::hypot(double(a.pos.x) - b.pos.x, double(a.pos.y) - b.pos.y) > 3 * extent)
                continue;
            out.emplace_back(a, b);
        }
        return out;
    }

    // Reverse lookup from table slot to D code number; 0 means that no code uses the slot.
    static int dcode_number_of(int slot) {
        int number = 0;
        for_each_dcode([&](DIX_DESC& d) {
            if (dcode_slot_of(d.number) == slot)
                number = d.number;
        });
        return number;
    }

    // used counts single coordinates, not points, so the loop writes a flat list of numbers.
    static void write_words(std::ostream& out, const lPOLY& p) {
        for (int32_t i = 0; i < p.used; ++i)
            out << ' ' << p.coords[i];
    }
};

TEST_P(BoardApertures, EveryApertureLiesInItsPadWithTheShapesArea) {
    // A fatal failure inside the helper only leaves the helper; the wrapper ends this test as
    // well.
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam(), 1));
    const std::vector<PAD> all = pads(1);
    const auto pairs = facing_pairs(all);
    // Without a minimum, a board that yields no pairs would pass with nothing checked.
    ASSERT_GE(pairs.size(), 5u) << "of " << all.size() << " pads";

    const std::string file = folder.file("apertures.txt");
    std::ofstream out(file);
    int written = 0;
    for (const auto& [a, b] : pairs) {
        for (const MODEL_CASE& c : k_cases) {
            STENCIL_MODEL m(c.kind);
            m.pattern.landings.push_back(LANDING::from_pad(a.region, a.item, a.pos));
            m.pattern.landings.push_back(LANDING::from_pad(b.region, b.item, b.pos));
            // Keep the anchor: the apertures are built relative to it and must be moved back by it
            // before they are compared with pad boxes on the board.
            const lPOINT anchor = m.pattern.normalise(0);
            ASSERT_EQ(m.options.set_reduce_expand(c.reduce), CString());
            m.options.facing_out = false;
            m.homebase_nose = "30%";
            m.homebase_shoulder = "40%";
            m.inverted_nose = "20%";
            m.depth = "30%";
            m.feet = "20%";
            m.split = m.rounded = m.simple = false;
            // Both pads share the slot, so the number found for the first fits the second too.
            m.dcode = dcode_number_of(a.region->slot);
            ASSERT_NO_THROW(m.build_apertures()) << c.name << " at " << a.pos.x << ", " << a.pos.y;
            lPOLYGROUP_CHAIN placed(m.pattern.pattern_chain);
            placed.translate(anchor);
            ASSERT_EQ(placed.count(), 2) << c.name;
            const bool vertical = a.pos.x == b.pos.x;
            for (const lPOLYGROUP* g = placed.head; g; g = g->next) {
                const lPOINT mid = g->bbox_center();
                // The centre of the aperture decides which pad it belongs to. One that lies in
                // neither box falls to b and fails the next check.
                const PAD& pad = a.box.contains(mid) ? a : b;
                EXPECT_TRUE(pad.box.contains(mid)) << c.name;
                out << c.name << ' ' << pad.box.xmin << ' ' << pad.box.ymin << ' '
                    << pad.box.xmax << ' ' << pad.box.ymax << ' ' << (vertical ? 1 : 0);
                write_words(out, *g->polygons);
                out << '\n';
                ++written;
            }
        }
    }
    // Closing flushes the buffer; otherwise the script could read a file cut short.
    out.close();
    std::istringstream oracle(
        program_output("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                       "/tests/stencil/pair_aperture_oracle.py' '" + file + "' " +
                       std::to_string(round_to_int(g_db_units_per_mil))));
    std::string word;
    int checked = 0;
    ASSERT_TRUE(oracle >> word >> checked);
    EXPECT_EQ(word, "checked");
    // Equal counts show that the script got through every line written and did not stop early.
    EXPECT_EQ(checked, written);
    // Whatever follows the count is failure text, so anything but spaces and line ends fails the
    // test and is printed.
    std::string failures((std::istreambuf_iterator<char>(oracle)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(failures.find_first_not_of(" \n") == std::string::npos) << failures;
}

INSTANTIATE_TEST_SUITE_P(PastePads, BoardApertures,
                         ::testing::Values("tracespace/boards/8bit-mixtape/mixtape.gtp",
                                           "tracespace/boards/core/core.GTP"),
                         [](const auto& info) {
                             // The names follow the order of the values above. A further board
                             // needs its own name, as gtest rejects duplicates.
                             return std::string(info.index == 0 ? "mixtape" : "core");
                         });

} // namespace
