// Netlist layers that receive nothing leave no gap: a four-layer netlist with pads on its outer
// layers only (A01 and A04) lands on two adjacent layers, top then bottom, and the layers of the
// range behind them are empty with reset descriptors; compact_layer_range on its own.
#include "database/EL_PLACE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "importers/netlist_import.h"
#include "layers_dcodes/layer_compaction.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class NetlistCompaction : public NetlistJobEnv {
protected:
    TestFolder folder_;
};

int pads_on(int layer) {
    int n = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ++n;
    return n;
}

TEST_F(NetlistCompaction, OuterLayersOfAFourLayerNetlistLandSideBySide) {
    const std::string path = folder_.file("outer.net");
    {
        std::ofstream f(path, std::ios::binary);
        f << "P  UNITS CUST 0\r\n"
             "327GND              U1    -1          A01X+010000Y+010000X0482Y0482R000 S1      \r\n"
             "327GND              U1    -2          A01X+020000Y+010000X0482Y0482R000 S1      \r\n"
             "327VCC              U2    -1          A04X+010000Y+020000X0482Y0482R000 S2      \r\n"
             "999\r\n";
    }
    ASSERT_TRUE(import_netlist(path.c_str(), "outer.net", 10)) << g_last_error_text.GetString();
    EXPECT_EQ(pads_on(11), 2);
    EXPECT_EQ(pads_on(12), 1) << "A04 moved down next to A01";
    EXPECT_EQ(pads_on(14), 0);
    EXPECT_EQ(LAYER_DESCRIPTORS[11].type, k_lt_cpu);
    EXPECT_EQ(LAYER_DESCRIPTORS[12].type, k_lt_cpl);
    EXPECT_TRUE(LAYER_DESCRIPTORS[14].name.IsEmpty());
}

TEST_F(NetlistCompaction, CompactingMovesTheUsedLayersDownInOrder) {
    const int slot = define_test_dcode(10, k_shape_circle, 1000, 0);
    for (int layer : {3, 6}) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(lPOINT(layer, 0));
        ELEMENT_TABLES[0].raise_highest(layer);
        LAYER_DESCRIPTORS[layer].name.Format("L%d", layer);
    }
    // 2, 4 and 5 are empty below the highest used layer: 3 and 6 move to 2 and 3.
    EXPECT_EQ(compact_layer_range(2, 7), 4);
    EXPECT_EQ(pads_on(2), 1);
    EXPECT_EQ(pads_on(3), 1);
    EXPECT_EQ(std::string(LAYER_DESCRIPTORS[2].name.GetString()), "L3");
    EXPECT_EQ(std::string(LAYER_DESCRIPTORS[3].name.GetString()), "L6");
    EXPECT_EQ(pads_on(6), 0);
    EXPECT_TRUE(LAYER_DESCRIPTORS[6].name.IsEmpty());
    // Nothing to do without a gap.
    EXPECT_EQ(compact_layer_range(2, 3), 0);
    EXPECT_EQ(pads_on(2), 1);
}

} // namespace
