// The rendering members (RenderBitmap, CreateRaster) write only into a descriptor the client
// passed itself, after checking its pid and the size; the query members answer counts, extents
// and layer names; the display members' texts read as the members expect.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/display_member_text.h"
#include "automation/query_members.h"
#include "automation/render_members.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/automation_member_call.h"
#include "support/database_test_dcode.h"
#include "support/foundation_units_scope.h"
#include "support/view_slot_apertures_env.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace {

using json = nlohmann::json;

// Each test calls the members in-process through run_member_request, with a CScriptServer filled
// in by hand in place of a connected client. Two fields of it matter: peer_pid, which the pid
// argument is checked against, and passed_descriptors, which the file argument indexes by
// position.
class RenderQueryMembers : public SlotAperturesEnv {
protected:
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        install_render_automation_members();
        install_query_automation_members();
        // The code is a global that a successful call is not relied on to clear, so it starts at
        // zero here and tests zero it again before a second check of the same code.
        g_last_error_code = 0;
        // The test process plays its own client, so a pid argument of getpid() is the matching
        // one.
        server.peer_pid = ::getpid();
    }
    void TearDown() override {
        // The fixture owns whatever is in passed_descriptors: a test that pushes a descriptor must
        // not close it as well.
        for (int fd : server.passed_descriptors)
            ::close(fd);
        clear_member_handlers();
        SlotAperturesEnv::TearDown();
    }
    // Sends a request without a "kind" and hands back only its "result"; failures show in that
    // value and in g_last_error_code. A braced argument list such as {2, 1} becomes a JSON array.
    json call(const char* member, json args) {
        const json request = {{"id", 1}, {"member", member}, {"args", std::move(args)}};
        return run_member_request(request, server)["result"];
    }
    // A memfd of `size` bytes, every byte 0xAB, passed as the call's descriptor 0.
    int pass_memfd(size_t size) {
        const int fd = ::memfd_create("render", MFD_CLOEXEC);
        EXPECT_GE(fd, 0);
        const std::vector<uint8_t> fill(size, 0xAB);
        // pwrite and pread take explicit offsets, so neither filling nor reading back moves the
        // descriptor's file position.
        EXPECT_EQ(::pwrite(fd, fill.data(), size, 0), ssize_t(size));
        server.passed_descriptors.push_back(fd);
        // The returned number is for contents(); the members want the position in
        // passed_descriptors, which is 0 only for the first descriptor pushed.
        return fd;
    }
    static std::vector<uint8_t> contents(int fd, size_t size) {
        std::vector<uint8_t> out(size);
        EXPECT_EQ(::pread(fd, out.data(), size, 0), ssize_t(size));
        return out;
    }
    // The RenderBitmap arguments of a 20 x 20 window on the origin at 10 units per pixel.
    json render_args(const char* layers, long file_map, long pid) {
        // An inch is 1,000,000 units under the fixture's scope, so this is 100,000 pixels per inch
        // and the 20 pixels span 200 units, well inside the 1000 x 600 pad the tests draw.
        const double dpi = db_units_per(k_unit_inch) / 10.0;
        return {0.0, 0.0, dpi, 1.0, 20, 20, layers, 0, file_map, pid};
    }
    CScriptServer server;
    // As a member it is in force from before SetUp until after TearDown, so shapes, arguments and
    // answers all use the same scale.
    UnitsScope units{100, k_unit_inch};
};

TEST_F(RenderQueryMembers, RenderBitmapWritesWhatTheRendererDraws) {
    rectangle(1, 1000, 600);
    pad(0, 1, 1, 1, 0, 0);
    reset_layer_desc(1);
    const size_t plane = 4 * 20; // rows of 20 pixels rounded up to 16: 4 bytes
    const int fd = pass_memfd(plane);
    EXPECT_EQ(call("RenderBitmap", render_args("1", 0, ::getpid())), 1);

    // The expected plane starts from zeros while the memfd starts from 0xAB, so the comparison
    // also catches background bytes that the member left unwritten.
    std::vector<uint8_t> expected(plane, 0);
    ASSERT_EQ(render_to_buffer(0, 0, db_units_per(k_unit_inch) / 10.0, 20, 20, "1", 0,
                               expected.data(), plane),
              4u);
    EXPECT_EQ(contents(fd, plane), expected);
    int set = 0;
    for (uint8_t b : expected)
        set += __builtin_popcount(b);
    // Without this, two equally blank planes would pass the comparison.
    EXPECT_GT(set, 0) << "the pad shows in the window";
}

// One way to spoil a RenderBitmap call. Each case departs in a single respect from a valid one: 80
// bytes, descriptor 0, our own pid and one layer.
struct Refusal {
    // Becomes the test's name suffix, so it may hold only letters and digits and must be unique.
    const char* name;
    size_t size;    // the memfd's size
    long file_map;  // the descriptor's position
    long pid_delta; // added to our pid
    const char* layers;
};

class RenderRefusals : public RenderQueryMembers, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RenderRefusals, NothingIsWritten) {
    const Refusal& r = GetParam();
    rectangle(1, 1000, 600);
    pad(0, 1, 1, 1, 0, 0);
    reset_layer_desc(1);
    const int fd = pass_memfd(r.size);
    EXPECT_EQ(call("RenderBitmap", render_args(r.layers, r.file_map, ::getpid() + r.pid_delta)), 0);
    // The memfd is checked even where the call names another position, so a write that went to the
    // wrong descriptor would show too.
    EXPECT_EQ(contents(fd, r.size), std::vector<uint8_t>(r.size, 0xAB));
}

// One plane takes 4 bytes x 20 rows = 80 bytes, so 79 is one short, and two layers need 160 where
// only 80 are there.
INSTANTIATE_TEST_SUITE_P(Cases, RenderRefusals,
                         ::testing::Values(Refusal{"ShortMapping", 79, 0, 0, "1"},
                                           Refusal{"ShortForTwoPlanes", 80, 0, 0, "1, 2"},
                                           Refusal{"AnotherProcess", 80, 0, 1, "1"},
                                           Refusal{"NoSuchDescriptor", 80, 1, 0, "1"},
                                           Refusal{"NegativeDescriptor", 80, -1, 0, "1"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return info.param.name;
                         });

// Planes are copied one after another with no undoing: a result of 0 does not mean that the buffer
// is untouched once the size check has passed. The 160 bytes hold both planes, so the call gets as
// far as drawing layer 300, which does not exist.
TEST_F(RenderQueryMembers, BadBoardLayerFailsAfterTheFirstPlane) {
    rectangle(1, 2000, 2000);
    pad(0, 1, 1, 1, 0, 0);
    reset_layer_desc(1);
    const int fd = pass_memfd(160);
    EXPECT_EQ(call("RenderBitmap", render_args("1, 300", 0, ::getpid())), 0);
    const std::vector<uint8_t> out = contents(fd, 160);
    // The 2000-unit square covers the whole 200-unit window, so the first eight pixels are all
    // set.
    EXPECT_EQ(out[0], 0xFF) << "the first plane was copied";
}

TEST_F(RenderQueryMembers, ARegularFileOnlyAndNoSecondProcess) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The write end now belongs to the fixture and is closed in TearDown; only the read end is
    // closed here.
    server.passed_descriptors.push_back(pipe_ends[1]);
    EXPECT_EQ(call("RenderBitmap", render_args("1", 0, ::getpid())), 0);
    ::close(pipe_ends[0]);
    // The request below also passes -1, so comparing the two pids for equality alone would accept
    // it. Its descriptor is the second one pushed, position 1, and is large enough, which leaves
    // the pid as the reason for the refusal.
    server.peer_pid = -1; // a peer the socket could not name
    pass_memfd(80);
    EXPECT_EQ(call("RenderBitmap", render_args("1", 1, -1)), 0);
}

TEST_F(RenderQueryMembers, CreateRasterChecksItsArgumentsFirst) {
    // Room for exactly 20 rows of 3 bytes. The first call asks for no rows, the second for 21,
    // which need 63 bytes.
    const int fd = pass_memfd(60);
    // 20 pixels: rows of 3 bytes.
    EXPECT_EQ(call("CreateRaster", {0.0, 0.0, 1000.0, 20, 0, 0, ::getpid()}), false);
    EXPECT_EQ(g_last_error_code, 136);
    // Cleared so that the next 136 can only come from the second call.
    g_last_error_code = 0;
    EXPECT_EQ(call("CreateRaster", {0.0, 0.0, 1000.0, 20, 21, 0, ::getpid()}), false)
        << "21 rows of 3 bytes do not fit in 60";
    EXPECT_EQ(g_last_error_code, 136) << "the short file fails the call";
    EXPECT_EQ(contents(fd, 60), std::vector<uint8_t>(60, 0xAB));
}

TEST_F(RenderQueryMembers, LayerCountsAndExtents) {
    circle(1, 1000);
    pad(0, 2, 1, 1, 0, 0);
    pad(1, 2, 1, 1, 10000, 0);
    trace(0, 2, 1, 1, END_PTS({0, 0}, {10000, 10000}));
    // "?" marks a layer number that is not valid, whereas a valid layer with nothing on it answers
    // an empty text.
    EXPECT_EQ(call("GetLayerElementCounts", {0}), "?");
    EXPECT_EQ(g_last_error_code, 158);
    EXPECT_EQ(call("GetLayerElementCounts", {1}), "");
    EXPECT_EQ(call("GetLayerElementCounts", {2}), "1, 0, 2, 0");
    EXPECT_EQ(call("GetLayerElementCountsEx", {2}), "1, 0, 2, 0, 0, 0");
    // The pad drawn with a first argument of 1 is the selected one. json::array() is spelled out
    // because empty braces would make a JSON null.
    EXPECT_EQ(call("GetSelectionElementCounts", json::array()), "0, 0, 1, 0");
    // Inches of a million units: the centres span 0 to 0.01.
    EXPECT_EQ(call("GetLayerDimensions", {2, 1}), "0, 0, 0.01, 0.01");
    EXPECT_EQ(call("GetLayerDimensions", {3, 1}), "0, 0, 0, 0") << "an empty layer";
    EXPECT_EQ(call("GetLayerDimensions", {0, 1}), "?");
}

TEST_F(RenderQueryMembers, ListDCodesByShapeAndSelection) {
    // ListDCodes answers from what is in use, so leftover elements or table entries would change
    // the lists below.
    clear_database(true, false);
    clear_dcode_table(); // D codes and usage counters left by earlier tests
    // define_test_dcode returns the table index, which pad() and entries[] take; the members are
    // given the D code number, here 10.
    const int round = define_test_dcode(10, k_shape_circle, 1000, 0);
    const int square = define_test_dcode(11, k_shape_square, 1000, 0);
    const int unused = define_test_dcode(12, k_shape_circle, 2000, 0);
    (void)unused;
    pad(0, 1, 1, round, 0, 0);
    pad(1, 2, 1, square, 5000, 0);
    // Neighbouring numbers are joined into a range, and D code 12 is left out because nothing uses
    // it.
    EXPECT_EQ(call("ListDCodes", {"Any", 0}), "10-11");
    EXPECT_EQ(call("ListDCodes", {"Selected", 0}), "11");
    EXPECT_EQ(call("ListDCodes", {"Sel", 0}), "11") << "\"Sel\" is the shape letter S";
    EXPECT_EQ(call("ListDCodes", {"C", 0}), "10");
    // The second argument picks the layer, with 0 for all of them; only the square pad is on layer
    // 2.
    EXPECT_EQ(call("ListDCodes", {"Any", 2}), "11");
    EXPECT_EQ(call("ListDCodes", {"W", 0}), "?") << "W names no shape";
    EXPECT_EQ(call("ListDCodes", {"Any", 256}), "?");
    EXPECT_EQ(call("GetDCodeElementCounts", {12}), "") << "in the table, unused";
    EXPECT_EQ(call("GetDCodeElementCounts", {99}), "?");
    // The usage counters as the element store keeps them: traces with arcs, arcs, pads.
    g_dcode_table.entries[round].traces = 3;
    g_dcode_table.entries[round].arcs = 1;
    g_dcode_table.entries[round].flashes = 2;
    // The first number includes the arcs: 3 + 1 = 4.
    EXPECT_EQ(call("GetDCodeElementCounts", {10}), "4, 1, 2");
}

TEST_F(RenderQueryMembers, PointIsInsideSelectionTestsTheSelectedShapes) {
    const int round = define_test_dcode(10, k_shape_circle, 1000, 0);
    pad(0, 1, 1, round, 0, 0);
    EXPECT_EQ(call("PointIsInsideSelection", {0.0, 0.0}), 0) << "nothing selected";
    pad(1, 1, 1, round, 100000, 0); // 0.1 inch
    // The selected pad has a radius of 500 units, 0.0005 inch, so its edge lies at x = 0.1005,
    // between this point and the next.
    EXPECT_EQ(call("PointIsInsideSelection", {0.1004, 0.0}), 1);
    EXPECT_EQ(call("PointIsInsideSelection", {0.1006, 0.0}), 0);
    EXPECT_EQ(call("PointIsInsideSelection", {0.0, 0.0}), 0) << "not selected";
    // A coordinate far too large for database units must answer 0 like any other point outside.
    EXPECT_EQ(call("PointIsInsideSelection", {1e300, 0.0}), 0);
}

TEST_F(RenderQueryMembers, LayerColourRunsRoundAndStateBitsFollowWrites) {
    reset_layer_desc(3);
    pad(0, 3, 1, 1, 0, 0);
    // A write carries the new value as its last argument. The reply is dropped, so each write is
    // judged by reading the member back.
    const auto put = [this](const char* member, long layer, long value) {
        const json request = {
            {"id", 1}, {"member", member}, {"kind", "put"}, {"args", {layer, value}}};
        run_member_request(request, server);
    };
    put("LayerColor", 3, 0);
    // Colours run from 1 to 15 and wrap at both ends: 0 becomes 15 and 16 becomes 1.
    EXPECT_EQ(call("LayerColor", {3}), 15);
    put("LayerColor", 3, 16);
    EXPECT_EQ(call("LayerColor", {3}), 1);
    EXPECT_EQ(call("LayerColor", {0}), 0);
    EXPECT_EQ(g_last_error_code, 158);
    EXPECT_EQ(call("LayerVisible", {3}), 1);
    put("LayerVisible", 3, 0);
    EXPECT_EQ(call("LayerVisible", {3}), 0);
    EXPECT_EQ(call("LayerNegative", {3}), 0);
    put("LayerNegative", 3, 1);
    EXPECT_EQ(call("LayerNegative", {3}), 1);
    g_last_error_code = 0;
    EXPECT_EQ(call("LayerBoardNum", {0}), -1);
    EXPECT_EQ(g_last_error_code, 158);
    put("LayerBoardNum", 3, 7);
    EXPECT_EQ(call("LayerBoardNum", {3}), 7);
    put("LayerBoardNum", 3, 300);
    EXPECT_EQ(call("LayerBoardNum", {3}), 7) << "a bad board layer changes nothing";
    put("LayerBoardNum", 3, 0);
    EXPECT_EQ(call("LayerBoardNum", {3}), 0);
    put("LayerBoardNum", 3, 4);
    put("LayerVisible", 3, 1);
    EXPECT_EQ(call("NextBoardNum", {-1}), 4) << "the lowest board layer in use";
    // The search looks strictly above the number given, and -1 says that none is left.
    EXPECT_EQ(call("NextBoardNum", {4}), -1);
    EXPECT_EQ(call("GetLayersWithData", {true}), "3");
    const int first_new = call("FirstNewDCodeStartingAt", {0}).get<int>();
    // Gerber keeps D codes below 10 for operations, so the first free one cannot be lower.
    EXPECT_GE(first_new, 10);
    EXPECT_EQ(find_dcode(first_new), nullptr);
    define_test_dcode(first_new, k_shape_circle, 100, 0);
    EXPECT_GT(call("FirstNewDCodeStartingAt", {0}).get<int>(), first_new);
    // A starting number that is itself free is returned unchanged.
    EXPECT_EQ(call("FirstNewDCodeStartingAt", {first_new + 100}), first_new + 100);
    g_last_error_code = 0;
    call("AllLayersVis", {"Sideways"});
    EXPECT_EQ(g_last_error_code, 136);
    reset_db_services();
}

TEST_F(RenderQueryMembers, LayerNameAndExtension) {
    layer_desc(3).name = "board.top.gtl";
    // Only the part after the last dot counts.
    EXPECT_EQ(call("LayerExtension", {3}), "gtl");
    layer_desc(4).name = "noext";
    EXPECT_EQ(call("LayerExtension", {4}), "");
    EXPECT_EQ(call("LayerExtension", {256}), "?");
    EXPECT_EQ(call("LayerName", {3}), "board.top.gtl");
    EXPECT_EQ(call("LayerName", {0}), "");
}

TEST(DisplayMemberText, FrameOfEqualXKeepsTheWidth) {
    UnitsScope units{100, k_unit_inch};
    const lRECT old(0, 0, 50000, 20000);
    lRECT frame;
    // Both X values are 1, which gives no width, so the old 50000 is added to 1,000,000. The Y
    // values differ and are taken as they are, so the old height of 20000 is not used.
    ASSERT_TRUE(frame_from_text("1, 1, 1, 3", old, frame));
    EXPECT_EQ(frame.xmin, 1000000);
    EXPECT_EQ(frame.xmax, 1050000) << "the frame moved, keeping its width";
    EXPECT_EQ(frame.ymin, 1000000);
    EXPECT_EQ(frame.ymax, 3000000);
    EXPECT_FALSE(frame_from_text("1, 2, 3", old, frame));
    EXPECT_FALSE(frame_from_text("1, 2, 3, x", old, frame));
}

TEST(DisplayMemberText, MarkerTextsAndPoints) {
    // Any leading part of "OFF" in either case counts, including the empty text; "Offs" runs past
    // the word and does not.
    for (const char* off : {"", "O", "of", "OFF"})
        EXPECT_TRUE(is_marker_off_text(off)) << off;
    for (const char* on : {"Offs", "1", "x"})
        EXPECT_FALSE(is_marker_off_text(on)) << on;
    UnitsScope units{100, k_unit_inch};
    lPOINT p;
    EXPECT_TRUE(parse_user_point(" 1.5 , -2", p));
    EXPECT_EQ(p, lPOINT(1500000, -2000000));
    EXPECT_FALSE(parse_user_point("1.5", p)) << "one coordinate only";
    EXPECT_FALSE(parse_user_point("1,2,3", p));
    EXPECT_FALSE(parse_user_point("1e30, 0", p)) << "beyond the coordinate range";
}

TEST(DisplayMemberText, GoToActiveGoesBackForAnythingButZeroAndOne) {
    EXPECT_EQ(go_to_active_command(0), 33016);
    EXPECT_EQ(go_to_active_command(1), 33017);
    EXPECT_EQ(go_to_active_command(-1), 33018);
    EXPECT_EQ(go_to_active_command(7), 33018);
}

TEST(DisplayMemberText, RenderPlanesFollowTheListAndTheFlag) {
    // Layer 300 is counted although it does not exist. The size needed comes from this count, so a
    // bad layer shows up only when its plane is drawn.
    EXPECT_EQ(render_bitmap_planes("1, 300", 0), 2u);
    EXPECT_EQ(render_bitmap_planes("1,,2", 2), 3u);
    EXPECT_EQ(render_bitmap_planes("", 0), 0u);
}

} // namespace
