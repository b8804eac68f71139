// The automation members of the selection moves, the layer table, the paint and scratch parts,
// the NC formats, the frame-sized inserts and the bitmap print, called as a client calls them:
// every argument is checked before anything changes; a real board (a copy of the 8bit-mixtape
// top copper) moved, copied and replicated; layers renumbered, deleted and shifted; polarity
// parts separated and combined; a bitmap written and read back; Undo of each step.
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/render_members.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "editing/selection_edits.h"
#include "export/BmpOutput.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "foundation/bmp_files.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "database/TOOL_TABLE.h"
#include "database/layer_types.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/polarity_layers.h"
#include "support/automation_member_call.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "view/RasterImages.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"
#include "view/selection_state.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// The tests call a member, check the element tables or layer descriptors, then take the step back
// and compare job_signature with the one from before. One undo_last_step must restore the whole
// job, so a member that makes two steps, or forgets part of one, fails the comparison. Table 1
// holds the selected elements and table 0 the others.
class EditingMembers : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_core_automation_members();
        // Registers the undo actions for selection edits and layer data, whose steps the tests
        // take back with undo_last_step.
        install_selection_edit_undo_actions();
        install_layer_data_undo_actions();
        g_last_error_code = 0;
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_member_handlers();
        // This pointer and the scratch switch are globals that outlive the fixture, so they are
        // cleared for whatever test runs next.
        g_undo_payload_actions.move_absolute_origin = nullptr;
        g_insert_as_scratch = 0;
        UndoTestEnv::TearDown();
    }
    // An answer without a result gives a JSON null. The table of refusals compares with nullptr
    // for the members that answer nothing.
    json call(const std::string& member, const json& args) {
        return run_member_request(json{{"id", 1}, {"member", member}, {"args", args}}, server)
            .value("result", json());
    }
    json put(const std::string& member, const json& value) {
        return run_member_request(
                   json{{"id", 1}, {"member", member}, {"kind", "put"}, {"args", {value}}}, server)
            .value("result", json());
    }
    // A length of n database units in the display unit.
    static double display(int32_t n) { return n / db_units_per(current_user_unit()); }
    // Counts the layer in both tables, so selecting or deselecting does not change the number.
    static int64_t elements(int layer) { return layer_kind_counts_both(layer, false).total(); }
    // The extent of one table only: 0 for what is not selected, 1 for the selection.
    static lRECT extent(int table) { return ELEMENT_TABLES[table].extent(false, false, true); }
    CScriptServer server;
    TestFolder folder;
};

// Refusals: nothing changes and no undo step is made.
TEST_F(EditingMembers, ArgumentsAreCheckedBeforeAnythingChanges) {
    // One selected pad, and a pad and a trace on layer 2, give the members something to work on. A
    // call that changes nothing then does so because of its argument, not for want of data.
    pad(1, 1, 1, slot(10), 1000, 0);
    pad(0, 2, 1, slot(10), 0, 0);
    trace(0, 2, 2, slot(11), END_PTS(0, 0, 500, 0));
    refresh_highest_layers(15);
    // Two thousand million still fits a signed 32-bit number, whose limit is 2147483647, but it
    // must be refused as a displacement all the same.
    const double far = display(2000000000);
    const std::string bmp = folder.file("refused.bmp");
    struct Case {
        const char* member;
        json args;
        int error;
        json result;
    };
    // Code 158 goes with a bad layer number such as 0, 256 or 300, and 136 with the other
    // arguments, among them layer lists given as text like "7-3" and "300". The last column is
    // what the member answers on refusal, which differs by member: null, false, -1 or "?".
    const Case cases[] = {
        {"MoveSelected", {far, 0.0}, 136, nullptr},
        {"CopySelected", {0.0, -far}, 136, nullptr},
        {"ReplicateSelected", {0}, 158, nullptr},
        {"ReplicateSelected", {256}, 158, nullptr},
        {"MoveActiveLayers", {far, 1.0}, 136, nullptr},
        {"StretchTraces", {0.0, 0.0, 1.0, 1.0, far, 0.0}, 136, nullptr},
        {"CenterLayersToFrame", {"7-3", 1}, 136, nullptr},
        {"CenterLayersToFrame", {"300", 0}, 136, nullptr},
        {"AutoAlignDrillLayer", {-1.0, ""}, 136, "?"},
        {"LayerDelete", {0, "All", 0}, 158, nullptr},
        {"TransferLoadedLayersRange", {256, 1}, 158, false},
        {"TransferLoadedLayersRange", {1, 300}, 136, false},
        {"PolaritySeparateLayer", {0}, 158, -1},
        {"PolarityCombineAtLayer", {300}, 158, -1},
        {"PrintToBMPFile", {bmp, "Sideways", "All", "Black on White", 100.0}, 136, nullptr},
        {"PrintToBMPFile", {bmp, "frame", "All", "Purple", 100.0}, 136, nullptr},
        {"PrintToBMPFile", {bmp, "Frame", "All", "Black on White", 0.5}, 136, nullptr},
        {"PrintToBMPFile", {folder.path().string(), "Frame", "All", "Black on White", 100.0}, 136,
         nullptr},
    };
    const auto before = job_signature();
    for (const Case& c : cases) {
        // The code is cleared for each case, otherwise the one left by the case before could
        // satisfy the check.
        g_last_error_code = 0;
        EXPECT_EQ(call(c.member, c.args), c.result) << c.member << " " << c.args.dump();
        EXPECT_EQ(g_last_error_code, c.error) << c.member << " " << c.args.dump();
        // Compared inside the loop, so the failure names the member that changed the job.
        EXPECT_EQ(job_signature(), before) << c.member;
    }
    // An empty kind text deletes nothing.
    call("LayerDelete", {2, "", 0});
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
    // Three of the print cases name this path with a bad area, colour or resolution. The file must
    // not even be created before the arguments are checked.
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

// Adds a real copper layer to the fixture, imported onto layer 1. The tests here need many
// elements of different kinds, and they compare against the extent and counts of the import
// itself, not against fixed numbers.
class EditingMembersOnBoard : public EditingMembers {
protected:
    void SetUp() override {
        EditingMembers::SetUp();
        // Drops the D-codes that the base fixture defines, so the table holds only what the
        // imported file brings.
        clear_dcode_table();
        reset_all_layer_descs();
        init_gerber_options(g_import_options, true);
        // A fatal failure inside the helper only leaves the helper. This wrapper ends SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder, "tracespace/boards/8bit-mixtape/mixtape.gtl", 1));
        // The undo list is emptied after the import, so the first undo_last_step in a test takes
        // back that test's own step.
        clear_undo();
        ASSERT_GT(elements(1), 100);
    }
};

TEST_F(EditingMembersOnBoard, MoveCopyAndReplicateTheSelection) {
    const int64_t n = elements(1);
    const auto before = job_signature();
    select_all(true);
    const lRECT box = extent(1);
    // An inverted box is what an empty selection would give, and the comparisons below would then
    // prove nothing.
    ASSERT_FALSE(box.is_inverted());

    call("MoveSelected", {display(1000), display(-2000)});
    EXPECT_EQ(g_last_error_code, 0);
    // Every element was selected, so the whole box moves by (1000, -2000) and the number of
    // elements stays the same.
    EXPECT_EQ(extent(1), lRECT(box.xmin + 1000, box.ymin - 2000, box.xmax + 1000, box.ymax - 2000));
    EXPECT_EQ(elements(1), n);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);

    select_all(true);
    call("CopySelected", {display(50000), 0.0});
    // The copies are added to the originals, so n elements become 2n.
    EXPECT_EQ(elements(1), 2 * n);
    // The copies are the new elements, moved; the originals stay where they were.
    EXPECT_EQ(extent(0), lRECT(box.xmin + 50000, box.ymin, box.xmax + 50000, box.ymax));
    EXPECT_EQ(extent(1), box);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);

    select_all(true);
    call("ReplicateSelected", {5});
    EXPECT_EQ(elements(5), n);
    // The replica keeps its coordinates: layer 5 has the same box as the selection, without a
    // shift.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[5].extent(false, false, true), box);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);

    // Centre of the selection over the centre of the frame.
    ASSERT_TRUE(set_frame_rect(lRECT(0, 0, 100000, 60000)));
    select_all(true);
    call("CenterSelectedToFrame", json::array());
    const lRECT centred = extent(1);
    // The frame runs from 0 to 100000 and from 0 to 60000, so its centre is (50000, 30000). One
    // unit of tolerance is needed because a box with an odd sum of edges has its centre on a half
    // unit, which whole coordinates cannot reach.
    EXPECT_NEAR((centred.xmin + double(centred.xmax)) / 2, 50000, 1);
    EXPECT_NEAR((centred.ymin + double(centred.ymax)) / 2, 30000, 1);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

TEST_F(EditingMembersOnBoard, LayersMoveCentreDeleteAndShift) {
    const int64_t n = elements(1);
    // Nothing is selected in this test, so table 0 alone gives the box of the layer.
    const lRECT box = ELEMENT_TABLES[0].layers[1].extent(false, false, true);
    const auto before = job_signature();

    call("MoveActiveLayers", {display(300), display(400)});
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].extent(false, false, true),
              lRECT(box.xmin + 300, box.ymin + 400, box.xmax + 300, box.ymax + 400));
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);

    ASSERT_TRUE(set_frame_rect(lRECT(-50000, -50000, 50000, 50000)));
    call("CenterLayersToFrame", {"All", 1});
    const lRECT centred = ELEMENT_TABLES[0].layers[1].extent(false, false, true);
    // The sum of the two edges is twice the centre. A tolerance of 2 here is therefore one unit of
    // the centre, as in the test of the selection.
    EXPECT_NEAR(centred.xmin + double(centred.xmax), 0, 2);
    EXPECT_NEAR(centred.ymin + double(centred.ymax), 0, 2);
    // Centring moves the layer and must not scale it.
    EXPECT_EQ(centred.width(), box.width());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);

    // The loaded run 1 moves up by two layers and back.
    EXPECT_EQ(call("TransferLoadedLayersRange", {1, 2}), true);
    // The second argument is an offset, not a target: layer 1 with an offset of 2 ends on layer 3,
    // and layer 3 with -2 returns to layer 1. The board is brought back by this second call and
    // not by an undo.
    EXPECT_EQ(elements(1), 0);
    EXPECT_EQ(elements(3), n);
    EXPECT_EQ(call("TransferLoadedLayersRange", {3, -2}), true);
    EXPECT_EQ(elements(1), n);
    // Onto layer 0 it cannot go.
    EXPECT_EQ(call("TransferLoadedLayersRange", {1, -1}), false);

    // "Traces" deletes the traces and arcs only.
    const ELEMENT_COUNTS counts = layer_kind_counts_both(1, false);
    // The layer must hold both kinds, or "only the traces" could not be told from "everything" or
    // from "nothing".
    ASSERT_GT(counts.n[KIND_TRACE], 0);
    ASSERT_GT(counts.n[KIND_PAD], 0);
    call("LayerDelete", {1, "Traces", 1});
    const ELEMENT_COUNTS after = layer_kind_counts_both(1, false);
    EXPECT_EQ(after.n[KIND_TRACE], 0);
    EXPECT_EQ(after.n[KIND_ARC], 0);
    EXPECT_EQ(after.n[KIND_PAD], counts.n[KIND_PAD]);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_TRACE], counts.n[KIND_TRACE]);
    call("LayerDelete", {1, "everything", 0});
    EXPECT_EQ(elements(1), 0);
    // Deleting everything also empties the name of the layer in its descriptor.
    EXPECT_TRUE(LAYER_DESCRIPTORS[1].name.IsEmpty());
}

// A drill layer shifted against its pads is put back by the alignment, and the member answers
// the displacement in the display unit; one undo step.
TEST_F(EditingMembers, AutoAlignDrillLayerPutsTheDrillsBackOnThePads) {
    // The tool and its aperture have to agree: the table has diameter 400 at index 1, and the
    // drill D-code below carries 400 in x and 1 in y. The chains are rebuilt once both are there.
    g_tool_table.diameters[1] = 400;
    g_tool_table.types[1] = uint8_t(k_tool_plated);
    APERTURE drill;
    drill.reset(k_shape_drill);
    drill.x = 400;
    drill.y = 1;
    ASSERT_TRUE(define_dcode(drill, 20));
    g_tool_table.rebuild_chains();
    // The spacing is uneven, so a single displacement fits all five. A shift by (5000, 0), for
    // example, would put the first drill on the second pad and leave the second one at (10000, 0),
    // where there is no pad.
    const lPOINT holes[] = {{0, 0}, {5000, 0}, {5000, 7000}, {12000, 3000}, {2500, 9100}};
    for (const lPOINT& h : holes) {
        pad(0, 1, 1, slot(13), h.x, h.y);
        // The drills are off by (700, -400), so the alignment must answer (-700, 400).
        pad(0, 2, 1, slot(20), h.x + 700, h.y - 400);
    }
    refresh_highest_layers(15);
    // The member finds its layers by type, pads on one and drills on the other. Changing the type
    // of layer 1 at the end of the test is enough to get "?".
    layer_desc(1).type = uint8_t(layer_type_from_abbrev("CPU"));
    layer_desc(2).type = uint8_t(layer_type_from_abbrev("DRI"));
    for (int l = 1; l <= 2; ++l)
        layer_desc(l).state |= LAYER_VISIBLE;
    const auto shifted = job_signature();

    const json answer = call("AutoAlignDrillLayer", {display(50), "ignored"});
    ASSERT_TRUE(answer.is_string()) << answer.dump();
    const std::string text = answer.get<std::string>();
    // The answer is one text with x and y separated by a comma.
    const size_t comma = text.find(',');
    ASSERT_NE(comma, std::string::npos) << text;
    // Written with the display unit's decimals.
    EXPECT_NEAR(std::stod(text.substr(0, comma)), display(-700), display(7)) << text;
    // The numbers are rounded for the text, hence a tolerance of 7 units. The layer itself must
    // land exactly, as the next check shows.
    EXPECT_NEAR(std::stod(text.substr(comma + 1)), display(400), display(7)) << text;
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].extent(false, false, true),
              ELEMENT_TABLES[0].layers[1].extent(false, false, true));
    // The shift made before the call belongs to the test, so one undo returns to the shifted
    // drills and not to aligned ones.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), shifted);
    // Without a component layer nothing moves and the answer is "?".
    layer_desc(1).type = uint8_t(layer_type_from_abbrev("SIG"));
    EXPECT_EQ(call("AutoAlignDrillLayer", {display(50), ""}), "?");
    EXPECT_EQ(job_signature(), shifted);
    clear_database(true, true);
    clear_aperture_tables(); // the tool table too
}

TEST_F(EditingMembersOnBoard, PrintToBmpFileWritesTheFrameAtTheResolution) {
    const lRECT box = ELEMENT_TABLES[0].layers[1].extent(false, false, true);
    // The frame is the box of the board, so the size of the picture can be computed from the same
    // box below.
    ASSERT_TRUE(set_frame_rect(box));
    const std::string path = folder.file("board.bmp");
    call("PrintToBMPFile", {path, "frame", "All", "black on white", 200.0});
    EXPECT_EQ(g_last_error_code, 0);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 62 bytes are the headers of a two-colour bitmap: 14 for the file, 40 for the picture and 8
    // for two palette entries. More than that means pixels were written.
    ASSERT_GT(bytes.size(), 62u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const auto word = [&](size_t at) {
        // Reads a little-endian 32-bit number. Each char goes through uint8_t first, because a
        // negative char would otherwise fill the higher bits with ones.
        return int32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 |
                       uint8_t(bytes[at + 2]) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24);
    };
    int64_t w = 0, h = 0;
    ASSERT_GT(bmp_raster_bytes(box, 200.0, &w, &h), 0u);
    EXPECT_EQ(word(18), w);
    // A bitmap may store a negative height to say that its rows run from the top down, so only the
    // amount is compared.
    EXPECT_EQ(std::abs(word(22)), h);
    EXPECT_EQ(uint8_t(bytes[28]), 1) << "one bit per pixel";
    // 200 dots per inch are 200 / 0.0254, about 7874 per metre, and the header holds a whole
    // number.
    EXPECT_NEAR(word(38), 200 / 0.0254, 1) << "the resolution in pixels per metre";
    // The call leaves its choices in the shared output state: mode 2 after "frame" and colour
    // choice 1 after "black on white".
    EXPECT_EQ(g_bmp_output_state.bmp_mode(), 2);
    EXPECT_EQ(g_bmp_output_state.colour_choice(), 1);
}

// RenderBitmap of a window into a client's memfd holds exactly the pixels that PrintToBMPFile
// writes for that window (the job frame) at the same resolution: one renderer, two outputs.
TEST_F(EditingMembersOnBoard, RenderBitmapEqualsThePrintedFrameBitForBit) {
    install_render_automation_members();
    // The test plays the client in its own process, so the server's peer is this process and the
    // same number goes into the call as the last argument.
    server.peer_pid = ::getpid();
    const lRECT data = extent(0);
    constexpr double dpi = 1000;
    // The width is deliberately not a multiple of 16: each row then ends in padding, and a wrong
    // row length would shift the pixels and show up as differences.
    constexpr int w = 411, h = 297; // rows of 416 pixels in the memfd
    const lPOINT c(data.xmin + int32_t(data.width() / 3), data.ymin + int32_t(data.height() / 2));
    // The window RenderBitmap draws: w x h pixels of the resolution around the centre.
    const double pixel = 1000.0 / dpi * g_db_units_per_mil;
    const double bw = std::round(w * pixel), bh = std::round(h * pixel);
    // The half is rounded up on the right and upper side, and the rest goes to the other. A width
    // of 411 units gives 206 to the right of the centre and 205 to the left, together exactly 411.
    // Another rounding could move the window by one unit and make single pixels differ.
    const double hx = std::floor((bw + 1) / 2), hy = std::floor((bh + 1) / 2);
    const lRECT window(int32_t(c.x + hx - bw), int32_t(c.y + hy - bh), int32_t(c.x + hx),
                       int32_t(c.y + hy));
    ASSERT_TRUE(set_frame_rect(window));
    const std::string path = folder.file("window.bmp");
    call("PrintToBMPFile", {path, "Frame", "All", "White on Black", dpi});
    ASSERT_EQ(g_last_error_code, 0);
    DibImage printed;
    ASSERT_TRUE(load_bmp_file(path.c_str(), printed, nullptr));
    // The printed picture must have exactly the requested pixels, or the comparison pixel by pixel
    // would run over different windows.
    ASSERT_EQ(printed.width, w);
    ASSERT_EQ(printed.height, h);

    // Rows are rounded up to 16 bits: (411 + 15) / 16 is 26 words, which makes 52 bytes.
    const size_t row_bytes = (w + 15) / 16 * 2;
    const int fd = ::memfd_create("render", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A new memfd has length zero, so it gets the full size of the plane before it is handed over.
    ASSERT_EQ(::ftruncate(fd, off_t(row_bytes * h)), 0);
    // Puts the descriptor where the server keeps those that a client passed along with its
    // request.
    server.passed_descriptors.push_back(fd);
    const double unit = db_units_per(current_user_unit());
    EXPECT_EQ(call("RenderBitmap", {c.x / unit, c.y / unit, dpi, 1.0, w, h, "1", 0, 0,
                                    long(::getpid())}),
              1);
    std::vector<uint8_t> plane(row_bytes * h);
    // Reads from offset 0 whatever the file position is, and expects the whole plane in one piece.
    ASSERT_EQ(::pread(fd, plane.data(), plane.size(), 0), ssize_t(plane.size()));
    ::close(fd);
    // The descriptor is closed by now, so its number must not stay in the server's list.
    server.passed_descriptors.clear();

    int64_t set = 0, differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit of a byte. Pixel 10 is in byte 1, shifted
            // right by 7 - 2 = 5.
            const bool rendered = (plane[size_t(y) * row_bytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
            // The print was made white on black, so a set bit in the plane corresponds to a white
            // pixel. The mask leaves out the top byte, which is not part of the colour.
            const bool white = (dib_colour_at(printed, x, y) & 0xFFFFFF) == 0xFFFFFF;
            set += rendered;
            differ += rendered != white;
        }
    // Two blank pictures would also be equal. At least a twentieth of the 122067 pixels must be
    // set, so that the comparison means something.
    EXPECT_GT(set, int64_t(w) * h / 20) << "the window shows copper";
    EXPECT_EQ(differ, 0) << "of " << w * h << " pixels";
}

TEST_F(EditingMembers, RenumberBoardLayersGivesEachLayerItsNumber) {
    for (int l = 1; l <= 3; ++l)
        pad(0, l, 1, slot(10), 100 * l, 0);
    refresh_highest_layers(15);
    // The numbers start out of order. Layer 3 already has the right one, so after the undo only
    // layers 1 and 2 can show that the old numbers came back.
    LAYER_DESCRIPTORS[1].bnum = 7;
    LAYER_DESCRIPTORS[2].bnum = 9;
    LAYER_DESCRIPTORS[3].bnum = 3;
    call("RenumberBoardLayers", json::array());
    for (int l = 1; l <= 3; ++l)
        EXPECT_EQ(LAYER_DESCRIPTORS[l].bnum, l) << l;
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(LAYER_DESCRIPTORS[1].bnum, 7);
    EXPECT_EQ(LAYER_DESCRIPTORS[2].bnum, 9);
}

TEST_F(EditingMembers, PolarityPartsSeparateAndCombine) {
    // Layer 1: paint, scratch, paint.
    pad(0, 1, 1, slot(10), 0, 0);
    pad(0, 1, 2, slot(11), 0, 0);
    pad(0, 1, 3, slot(10), 0, 0);
    LAYER_DESCRIPTORS[1].bnum = 1;
    refresh_highest_layers(15);
    const auto before = job_signature();
    // Each of the three parts gets a layer of its own, and the answer is the number of parts. A
    // layer with a single part has no change of polarity, so its switch count is 0.
    EXPECT_EQ(call("PolaritySeparateLayer", {1}), 3);
    for (int l = 1; l <= 3; ++l) {
        EXPECT_EQ(elements(l), 1) << l;
        EXPECT_EQ(layer_switch_count(l), 0) << l;
    }
    EXPECT_EQ(call("PolarityCombineAtLayer", {1}), 3);
    EXPECT_EQ(elements(1), 3);
    EXPECT_EQ(elements(2), 0);
    // Three alternating parts have two changes between them, which shows that the parts were
    // joined in their old order and not merged by polarity.
    EXPECT_EQ(layer_switch_count(1), 2);
    // Separating and combining are one step each, so two undos lead back to the start.
    ASSERT_TRUE(undo_last_step());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    // The variants for all layers are checked by their effect: the third part is on layer 3, and
    // after combining all three are on layer 1 again.
    call("PolaritySeparateAll", json::array());
    EXPECT_EQ(elements(3), 1);
    call("PolarityCombineAll", json::array());
    EXPECT_EQ(elements(1), 3);
}

TEST_F(EditingMembers, StretchTracesMovesTheEndsInsideTheRectangle) {
    trace(0, 1, 1, slot(10), END_PTS(0, 0, 1000, 0));
    refresh_highest_layers(15);
    g_selection_state.set_layer_scope(true);
    // The rectangle reaches 100 units around the origin. The end at (0, 0) is inside and moves up
    // by 500, and the end at (1000, 0) is outside and stays.
    call("StretchTraces", {display(-100), display(-100), display(100), display(100), display(0),
                           display(500)});
    std::vector<END_PTS> got;
    // Looks through both tables, since the stretched trace may be selected or not, and collects
    // every item. The count of one also shows that the old trace was replaced and not kept beside
    // the new one.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->items.next; i; i = i->next)
                    got.push_back(static_cast<TRACE_ITEM*>(i)->seg);
    ASSERT_EQ(got.size(), 1u);
    // Either order of the ends is accepted: it is the same line.
    EXPECT_TRUE(got[0] == END_PTS(0, 500, 1000, 0) || got[0] == END_PTS(1000, 0, 0, 500));
}

TEST_F(EditingMembers, FrameSizedInsertsAndInsertPolarity) {
    pad(0, 1, 1, slot(10), 0, 0);
    refresh_highest_layers(15);
    g_selection_state.set_current_layer(1, false);
    ASSERT_TRUE(g_selection_state.set_current_dcode(10));
    ASSERT_TRUE(set_frame_rect(lRECT(0, 0, 4000, 3000)));
    EXPECT_EQ(call("InsertAsPaint", json::array()), true);
    put("InsertAsPaint", false);
    // The property is the opposite of the stored switch: InsertAsPaint false means
    // g_insert_as_scratch is 1.
    EXPECT_EQ(g_insert_as_scratch, 1);
    EXPECT_EQ(call("InsertAsPaint", json::array()), false);
    put("InsertAsPaint", true);
    EXPECT_EQ(g_insert_as_scratch, 0);

    const auto before = job_signature();
    call("InsertFrameSizedPolygon", json::array());
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_POLYGON], 1);
    // The polygon reaches exactly to the frame. The contour below is made of traces instead, one
    // for each side.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].extent(false, false, true), lRECT(0, 0, 4000, 3000));
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    call("InsertFrameSizedContour", json::array());
    EXPECT_EQ(layer_kind_counts_both(1, false).n[KIND_TRACE], 4);
    ASSERT_TRUE(undo_last_step()) << "the four sides are one step";
    EXPECT_EQ(job_signature(), before);
    // A null frame inserts nothing.
    ASSERT_TRUE(set_frame_rect(lRECT(0, 0, 0, 0)));
    call("InsertFrameSizedContour", json::array());
    EXPECT_EQ(job_signature(), before);
}

TEST_F(EditingMembers, DrillFormatsRoundTripAndRefuseBadWords) {
    // The words may be given in any mix of keys with values and bare words, and the name with
    // blanks and an ampersand has to come back whole.
    put("DrillExportFormat", "Left=3, Right=3, Metric, Leading, Sieb & Meyer");
    EXPECT_EQ(g_last_error_code, 0);
    const std::string text = call("DrillExportFormat", json::array()).get<std::string>();
    for (const char* word : {"Left=3", "Right=3", "Metric", "Leading", "Sieb & Meyer"})
        EXPECT_NE(text.find(word), std::string::npos) << text;
    put("DrillExportFormat", "Left=99");
    EXPECT_EQ(g_last_error_code, 136);
    // The refused text leaves the complete format as it was, not just the number of digits.
    EXPECT_EQ(call("DrillExportFormat", json::array()), text);

    g_last_error_code = 0;
    put("DrillDataFormat", "Left=2, Right=4, Trailing, ToolsOpposite=Yes");
    EXPECT_EQ(g_last_error_code, 0);
    const std::string data = call("DrillDataFormat", json::array()).get<std::string>();
    // The answer has one spelling for a switch: "Yes" went in and "True" comes out.
    EXPECT_NE(data.find("ToolsOpposite=True"), std::string::npos) << data;
    put("DrillDataFormat", "Sideways");
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(call("DrillDataFormat", json::array()), data);
}

TEST_F(EditingMembers, LayerTypeColourMapLoadsOnlyAWholeFile) {
    const std::string good = folder.file("types.txt");
    std::ofstream(good) << "CopperUpper=3\nDrill=5\n";
    const std::string bad = folder.file("bad.txt");
    // The first line is valid and the second is not. One bad line is enough for the answer to be
    // false.
    std::ofstream(bad) << "CopperUpper=4\nNonsense=99\n";
    EXPECT_EQ(call("LoadLayerTypeToColorMap", {good}), true);
    EXPECT_EQ(call("LoadLayerTypeToColorMap", {bad}), false);
    EXPECT_EQ(call("LoadLayerTypeToColorMap", {folder.file("missing.txt")}), false);
    // A directory exists under its name but is not a file to read, so it is refused like a missing
    // one.
    EXPECT_EQ(call("LoadLayerTypeToColorMap", {folder.path().string()}), false);
}

TEST_F(EditingMembers, DeleteUnusedDCodesKeepsTheUsedOnes) {
    // D-code 12 is the only one with an element on it, so 10, 11 and 13 are the ones to go.
    pad(0, 1, 1, slot(12), 0, 0);
    refresh_highest_layers(15);
    call("DeleteUnusedDCodes", json::array());
    EXPECT_NE(find_dcode(12), nullptr);
    for (int n : {10, 11, 13})
        EXPECT_EQ(find_dcode(n), nullptr) << n;
    // The definitions are part of the undo step: D-code 11 is back after it.
    ASSERT_TRUE(undo_last_step());
    EXPECT_NE(find_dcode(11), nullptr);
}

} // namespace
