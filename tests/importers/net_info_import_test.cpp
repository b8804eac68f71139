// Net info onto the job's own elements: points matched with the outlines that contain them,
// and the job's nets left as they were whenever the import does not match.

#include "database/LYDESC.h"
#include "database/PROP_REGISTRY.h"
#include "database/component_attributes.h"
#include "database/element_items.h"
#include "database/net_names.h"
#include "foundation/NAME_ID_MAP.h"
#include "importers/net_info_import.h"
#include "importers/netlist_writer.h"
#include "netlist_reader_env.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NetInfoImport : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        // A round pad of 0.01 inch.
        round_ = define_test_dcode(10, k_shape_circle, 100000, 0);
        LAYER_DESCRIPTORS[1].type = k_lt_cpu;
        LAYER_DESCRIPTORS[1].state = LAYER_VISIBLE;
        LAYER_DESCRIPTORS[2].type = k_lt_cpl;
        LAYER_DESCRIPTORS[2].state = LAYER_VISIBLE;
        a_ = place(1, 100000, 100000);
        b_ = place(1, 200000, 100000);
        c_ = place(2, 100000, 100000);
    }

    // A pad of the round D code; pads of one layer share their group, so tests keep the item.
    DBP place(int layer, int32_t x, int32_t y) {
        REGION* r = pad(0, layer, 0, round_, x, y);
        return DBP{r, r->first_item()};
    }
    static int32_t& word(const DBP& p) { return *item_net_word(p.region->kind, p.item); }
    static std::string net_of(const DBP& p) { return net_word_text(word(p), false).GetString(); }

    bool import(const std::string& text) {
        folder_.write("board.ipc", text);
        return import_net_info(folder_.file("board.ipc").c_str(), 0, nullptr, 1, 255, false);
    }

    // Gives the three pads nets of their own, as an earlier import would have.
    void give_nets() {
        word(a_) = 5 << 6;
        word(b_) = 6 << 6;
        word(c_) = 7 << 6;
    }

    TestFolder folder_;
    int round_ = 0;
    DBP a_;
    DBP b_;
    DBP c_;
};

// 0.01 inch = 100 file units; the pads sit at (100, 100) and (200, 100) file units.
const std::string k_two_nets = netlist_record({{1, "317GND"},
                                               {21, "U1"},
                                               {27, "-1"},
                                               {33, "D0030PA00X+000100Y+000100"},
                                               {58, "X0100Y0000R000"}}) +
                               netlist_record({{1, "327VCC"},
                                               {21, "U1"},
                                               {27, "-2"},
                                               {39, "A01X+000204Y+000100"},
                                               {58, "X0050Y0000R000"}});

TEST_F(NetInfoImport, PointsTakeTheNetsOfTheirOutlines) {
    ASSERT_TRUE(import(k_two_nets));
    EXPECT_EQ(net_of(a_), "GND");
    EXPECT_EQ(net_of(c_), "GND"); // the through point belongs to every layer
    EXPECT_EQ(net_of(b_), "VCC");
    EXPECT_EQ(word(a_) & 1, 1);
    CString name, pin;
    component_name_and_pin(b_, name, pin);
    EXPECT_STREQ(name.GetString(), "U1");
    EXPECT_STREQ(pin.GetString(), "2");
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("3 out of 3 elements had matching net info"),
              std::string::npos);
}

TEST_F(NetInfoImport, BoundaryPointMatches) {
    // 0.005 inch from the centre of pad b: on its edge.
    ASSERT_TRUE(import(netlist_record({{1, "327EDGE"}, {39, "A01X+000250Y+000100X0010"}})));
    EXPECT_EQ(net_of(b_), "EDGE");
}

TEST_F(NetInfoImport, OwnLayerPointWinsOverThroughPoint) {
    ASSERT_TRUE(import(netlist_record({{1, "317THRU"}, {33, "D0030PA00X+000100Y+000100X0100"}}) +
                       netlist_record({{1, "327TOP"}, {39, "A01X+000101Y+000100X0010"}})));
    EXPECT_EQ(net_of(a_), "TOP");
    EXPECT_EQ(net_of(c_), "THRU");
}

TEST_F(NetInfoImport, SamePointTwiceWarnsOnceAndKeepsTheEarlier) {
    ASSERT_TRUE(import(netlist_record({{1, "327FIRST"}, {39, "A01X+000200Y+000100X0010"}}) +
                       netlist_record({{1, "327SECOND"}, {39, "A01X+000200Y+000100X0010"}})));
    EXPECT_EQ(net_of(b_), "FIRST");
    int warnings = 0;
    for (const std::string& t : box_texts())
        warnings += t.find("Net data is inconsistent") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(NetInfoImport, NegativeLayerIsNeverMatched) {
    LAYER_DESCRIPTORS[1].state |= LAYER_NEGATIVE;
    ASSERT_TRUE(import(k_two_nets));
    EXPECT_EQ(word(a_), NET_NONE);
    EXPECT_EQ(net_of(c_), "GND");
}

TEST_F(NetInfoImport, NnameGivesTheLongName) {
    ASSERT_TRUE(import("P  NNAME5     A_NET_NAME_LONGER_THAN_FOURTEEN\n" +
                       netlist_record({{1, "327NNAME5"}, {39, "A01X+000200Y+000100X0010"}})));
    EXPECT_EQ(net_of(b_), "A_NET_NAME_LONGER_THAN_FOURTEEN");
    int32_t id = 0;
    EXPECT_FALSE(net_number_of_name("NNAME5", &id));
}

// The nets of the range used to be cleared before the file was read and matched, so a file
// that did not match, had no net data or failed to read lost every net of the job.
struct KeptCase {
    const char* name;
    std::string text;
    const char* message;
};
std::ostream& operator<<(std::ostream& o, const KeptCase& c) {
    return o << c.name;
}

class NetInfoImportKeeps : public NetInfoImport, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(NetInfoImportKeeps, EveryNetWordAsItWas) {
    give_nets();
    EXPECT_FALSE(import(GetParam().text));
    EXPECT_EQ(word(a_), 5 << 6);
    EXPECT_EQ(word(b_), 6 << 6);
    EXPECT_EQ(word(c_), 7 << 6);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find(GetParam().message), std::string::npos) << box_texts().back();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NetInfoImportKeeps,
    ::testing::Values(
        KeptCase{"unmatched", netlist_record({{1, "327FAR"}, {39, "A01X+900000Y+900000X0010"}}),
                 "does not match loaded data"},
        KeptCase{"no_net_data", "C  nothing here\n999\n", "No net data"},
        KeptCase{"read_error",
                 netlist_record({{1, "327GND"}, {39, "A01X+000100Y+000100X0010"}}) + "385\n",
                 "Unsupported operation code: 385"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetInfoImport, MissingFileIsError25AndChangesNothing) {
    give_nets();
    EXPECT_FALSE(import_net_info(folder_.file("none.ipc").c_str(), 0, nullptr, 1, 255, false));
    EXPECT_EQ(word(a_), 5 << 6);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Can't read file"), std::string::npos);
}

// Our writer's file read back: the same pads, nets and positions within one file unit.
TEST_F(NetInfoImport, WriterFileReadsBack) {
    NETLIST_FILE file;
    file.title = "round trip";
    // Net, reference, pin, x, y, access, hole, size x, size y, rotation, via layers.
    const auto pad = [&](const char* net, const char* ref, int32_t x, int32_t y, int access,
                         int32_t hole, int32_t sx, int32_t sy, int rotation, int via) {
        NETLIST_PAD p;
        p.net = net;
        p.reference = ref;
        p.pin = *ref ? "1" : "";
        p.x = x;
        p.y = y;
        p.access = access;
        p.hole = hole;
        p.size_x = sx;
        p.size_y = sy;
        p.rotation = rotation;
        p.via_first = via ? 1 : 0;
        p.via_second = via;
        file.pads.push_back(p);
    };
    // 100.04 file units round to 100, -2000.6 to -2001.
    pad("GND", "U1", 1000400, -2000600, 0, 30000, 60000, 0, 0, 0);
    pad("A_NET_NAME_LONGER_THAN_FOURTEEN", "", 3000000, 4000000, 2, 0, 50000, 20000, 90, 0);
    pad("VIA1", "", 0, 0, 0, 10000, 20000, 0, 0, 4);
    NETLIST_CONDUCTOR c;
    c.net = "GND";
    c.layer = 1;
    c.width = 10000;
    for (int i = 0; i < 12; ++i)
        c.points.push_back({i * 1000000, i % 2 ? 500000 : -500000});
    file.conductors.push_back(c);
    CString text;
    ASSERT_TRUE(netlist_file_text(file, text));

    NETLIST_READER reader;
    struct Sink : INetlistSink {
        std::vector<NET_EL> pads, traces;
        std::vector<NETLIST_APERTURE> apertures;
        void collect_aperture(NETLIST_READER& r) override { apertures.push_back(r.aperture); }
        void add_netlist_feature(NETLIST_READER&, bool) override {}
        void add_net_element(NETLIST_READER& r, bool trace) override {
            (trace ? traces : pads).push_back(r.element);
        }
        void describe_layer(NETLIST_READER&, int, int, const CString&) override {}
    } sink;
    std::vector<CString> nnames;
    reader.open_text(text.GetString(), "");
    reader.read_netlist_records(NetlistPass::survey, 0, 1, sink, &nnames);
    reader.rewind();
    reader.read_netlist_records(NetlistPass::net_info, 0, 1, sink);
    EXPECT_EQ(box_texts().size(), 0u) << text.GetString();
    ASSERT_EQ(sink.pads.size(), 2u) << text.GetString(); // the via is not net info
    EXPECT_EQ(sink.pads[0].x1, 1000000);
    EXPECT_EQ(sink.pads[0].y1, -2001000);
    EXPECT_EQ(sink.pads[0].netlist_layer, 0);
    EXPECT_STREQ(net_name(sink.pads[0].net).GetString(), "GND");
    EXPECT_STREQ(sink.pads[0].reference->name.GetString(), "U1");
    EXPECT_EQ(sink.pads[1].netlist_layer, 2);
    EXPECT_EQ(sink.pads[1].x1, 3000000);
    ASSERT_EQ(nnames.size(), 1u);
    apply_long_net_names(nnames);
    EXPECT_STREQ(net_name(sink.pads[1].net).GetString(), "A_NET_NAME_LONGER_THAN_FOURTEEN");
    ASSERT_EQ(sink.traces.size(), 11u);
    EXPECT_EQ(sink.traces[10].x2, 11000000);
    EXPECT_EQ(reader.via_pairs, std::vector<int>{401});
    // The drill, the round pad, the rectangle 50 x 20 at R90, the via's drill and pad, the trace.
    ASSERT_GE(sink.apertures.size(), 4u);
    EXPECT_EQ(sink.apertures[0].shape, k_shape_drill);
    EXPECT_EQ(sink.apertures[0].x, 30);
    EXPECT_EQ(sink.apertures[2].shape, k_shape_rectangle);
    EXPECT_EQ(sink.apertures[2].x, 20);
    EXPECT_EQ(sink.apertures[2].y, 50);
}

TEST_F(NetInfoImport, WriterRefusesAValueBeyondItsField) {
    NETLIST_FILE file;
    NETLIST_PAD p;
    p.net = "GND";
    p.x = 1000000000; // 100000 inch... beyond six digits of 0.0001 inch
    file.pads.push_back(p);
    folder_.write("keep.ipc", "old");
    EXPECT_FALSE(write_netlist_file(folder_.file("keep.ipc").c_str(), file));
    EXPECT_EQ(folder_.read("keep.ipc"), "old");
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("does not fit"), std::string::npos);
}

} // namespace
