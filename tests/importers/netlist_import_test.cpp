// The netlist import's layers as a table of small files: via layer pairs and their board layer
// numbers, a file fitted between the job's own outer layers, single-point nets, test-point
// layers, and a D code of the file that the job uses for another shape (set aside). Each case
// compares a one-line-per-layer summary of the imported layers with a golden text.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "importers/netlist_import.h"
#include "netlist_reader_env.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// "L<n> <type> b<board layer> '<name>' pads=<count>[ nc=<count>][ traces=<count>]" for every
// layer from `first` up to the highest used one.
std::string layer_summary(int first) {
    std::ostringstream out;
    const int highest = ELEMENT_TABLES[0].highest_layer;
    for (int layer = first; layer <= highest; ++layer) {
        int pads = 0;
        int nc = 0;
        int traces = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_TRACE)
                        ++traces;
                    if (r->kind != KIND_PAD)
                        continue;
                    ++pads;
                    nc += (*item_net_word(KIND_PAD, i) & k_net_no_connection) != 0;
                }
        const LYDESC& d = LAYER_DESCRIPTORS[layer];
        out << "L" << layer << " " << layer_type_abbrev(d.type).GetString() << " b" << int(d.bnum)
            << " '" << d.name.GetString() << "' pads=" << pads;
        if (nc)
            out << " nc=" << nc;
        if (traces)
            out << " traces=" << traces;
        out << "\n";
    }
    return out.str();
}

std::string through(const char* net, const char* x) {
    return netlist_record({{1, "317"},
                           {4, net},
                           {33, "D0100P"},
                           {39, "A00"},
                           {42, x},
                           {50, "Y+000000"},
                           {58, "X0300Y0000R000"}});
}

std::string surface(const char* net, const char* access, const char* x, const char* extension) {
    return netlist_record({{1, "327"},
                           {4, net},
                           {39, access},
                           {42, x},
                           {50, "Y+000000"},
                           {58, "X0200Y0100R000"},
                           {81, extension}});
}

struct ImportCase {
    const char* name;
    std::string text;
    // Builds what the job holds before the import.
    void (*job)();
    int first;
    const char* summary;
};
std::ostream& operator<<(std::ostream& o, const ImportCase& c) {
    return o << c.name;
}

void empty_job() {}

// Outer layers of the job itself: CPU on board layer 1, CPL on board layer 8.
void job_with_outer_layers() {
    const int slot = define_test_dcode(10, k_shape_circle, 10000, 0);
    for (int layer : {1, 2}) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(lPOINT(0, 0));
        ELEMENT_TABLES[0].raise_highest(layer);
        set_layer_type(layer, layer == 1 ? k_lt_cpu : k_lt_cpl);
        LAYER_DESCRIPTORS[layer].bnum = layer == 1 ? 1 : 8;
    }
}

const ImportCase k_cases[] = {
    // Highest access 4, two via pairs: the vias follow the outer layers in ascending order of
    // second * 100 + first, L2L3 before L1L4, board layers 5 and 6. The empty netlist layers 2
    // and 3 are closed up.
    {"via_pairs_after_the_outer_layers",
     through("GND", "X+001000") + through("GND", "X+003000") +
         netlist_record(
             {{1, "307VA"}, {33, "D0100P"}, {42, "X+002000Y+000000X0200"}, {75, "L01L04"}}) +
         netlist_record(
             {{1, "307VB"}, {33, "D0100P"}, {42, "X+004000Y+000000X0200"}, {75, "L02L03"}}) +
         surface("GND", "A04", "X+005000", ""),
     empty_job, 1,
     "L1 DRI b0 '' pads=2\n"
     "L2 CPU b1 '' pads=2\n"
     "L3 CPL b4 '' pads=3\n"
     "L4 VIA b5 'L2L3' pads=2 nc=2\n"
     "L5 VIA b6 'L1L4' pads=2 nc=2\n"},
    // The file (access 1 and 6) fits between the job's board layers 1 and 8: its last layer is
    // board layer 8.
    {"fitted_between_the_job_outer_layers",
     through("GND", "X+001000") + through("GND", "X+002000") +
         surface("GND", "A06", "X+003000", ""),
     job_with_outer_layers, 10,
     "L10 DRI b0 '' pads=2\n"
     "L11 CPU b1 '' pads=2\n"
     "L12 CPL b8 '' pads=3\n"},
    // A net whose pads all lie at one point (top and bottom of one through pad) connects
    // nothing: both pads get the no-connection flag; a net of two points keeps them.
    {"single_point_net",
     through("ONE", "X+001000") + through("TWO", "X+002000") + through("TWO", "X+003000"),
     empty_job, 1,
     "L1 DRI b0 '' pads=3 nc=1\n"
     "L2 CPU b1 '' pads=3 nc=1\n"
     "L3 CPL b2 '' pads=3 nc=1\n"},
    // Only lower test points: the first free layer after the netlist takes them.
    {"lower_test_points_only",
     through("GND", "X+001000") + through("GND", "X+002000") +
         netlist_record({{1, "099"}, {39, "A02"}, {42, "X+001000Y+000000"}}) +
         netlist_record({{1, "099"}, {39, "A02"}, {42, "X+002000Y+000000"}}),
     empty_job, 1,
     "L1 DRI b0 '' pads=2\n"
     "L2 CPU b1 '' pads=2\n"
     "L3 CPL b2 '' pads=2\n"
     "L4 OTH b4 'CPL test points' pads=2\n"},
};

class NetlistImportLayers : public NetlistJobEnv, public ::testing::WithParamInterface<ImportCase> {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        // The D codes count their uses, as in the program.
        install_tool_diameters();
    }
    TestFolder folder_;
};

TEST_P(NetlistImportLayers, GiveTheExpectedLayers) {
    const ImportCase& c = GetParam();
    c.job();
    folder_.write("board.ipc", "P  UNITS CUST 0\n" + c.text + "999\n");
    ASSERT_TRUE(import_netlist(folder_.file("board.ipc").c_str(), "board.ipc", c.first))
        << g_last_error_text.GetString();
    EXPECT_EQ(layer_summary(c.first), c.summary);
    EXPECT_EQ(g_job_setup.reference_start_layer, c.first);
}

INSTANTIATE_TEST_SUITE_P(Files, NetlistImportLayers, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file names D code 10 for a rectangle while the job's elements use D10 as a round pad: D10
// is set aside and stays round, and the file's pads get a D code of their own.
TEST_F(NetlistImportLayers, DcodeTheJobUsesOtherwiseIsSetAside) {
    job_with_outer_layers();
    const APERTURE before = *find_dcode_aperture(10);
    folder_.write("board.ipc", surface("GND", "A01", "X+001000", ":E10:R:0:0") +
                                   surface("GND", "A01", "X+002000", ":E10:R:0:0") + "999\n");
    ASSERT_TRUE(import_netlist(folder_.file("board.ipc").c_str(), "board.ipc", 10))
        << g_last_error_text.GetString();
    EXPECT_TRUE(find_dcode_aperture(10)->same_as(before, 0));
    int imported_slot = -1;
    int count = 0;
    for (int layer = 10; layer <= ELEMENT_TABLES[0].highest_layer; ++layer)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        imported_slot = r->slot;
                        ++count;
                    }
    EXPECT_EQ(count, 2);
    ASSERT_GE(imported_slot, 0);
    EXPECT_NE(g_dcode_table.entries[imported_slot].number, 10);
    const APERTURE& got = g_dcode_table.entries[imported_slot].aperture;
    EXPECT_EQ(got.shape, k_shape_rectangle);
    EXPECT_EQ(got.x, 200000);
    EXPECT_EQ(got.y, 100000);
    // Without a conflict the file's number is kept.
    clear_database(true, false);
    reset_netlist_state();
    ASSERT_TRUE(import_netlist(folder_.file("board.ipc").c_str(), "board.ipc", 10));
    ASSERT_NE(find_dcode_aperture(10), nullptr);
    EXPECT_EQ(find_dcode_aperture(10)->shape, k_shape_rectangle);
}

} // namespace
