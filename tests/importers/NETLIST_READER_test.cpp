/*
 * Feeds short netlist texts to the reader, one pass at a time, and compares the calls it makes on
 * a recording sink, written out as lines of text. A table covers the record kinds and the fatal
 * faults; separate tests follow for what needs more setup, such as unit settings, renaming or an
 * answer to a question box. Since a case runs a single pass, whatever an earlier pass would have
 * left in the reader has to be set by hand first. Failures are judged by the text of the message
 * box.
 */
#include "netlist_reader_env.h"

#include <gtest/gtest.h>

namespace {

// One text, the pass that reads it and what must come of it.
struct ReaderCase {
    const char* name;
    std::string text;
    NetlistPass pass;
    int highest; // the highest access number a survey pass would have left
    bool ok;
    // When the read succeeds this is compared whole, so an empty string demands that nothing
    // reached the sink. For a failure it need be just the beginning of the box text.
    const char* expected; // the sink's lines, or the error box text when !ok
};

// Lets the test framework print a case by its name instead of dumping its bytes. It has to stay in
// the namespace of ReaderCase to be found.
std::ostream& operator<<(std::ostream& o, const ReaderCase& c) {
    return o << c.name;
}

// Pairs of a column, counted from 1, and the text placed there. The first three cases read this
// same record in three different passes. It must be defined above the table, which copies it
// during static initialization.
const std::string through_pad = netlist_record({{1, "317GND"},
                                                {21, "U1"},
                                                {27, "-1"},
                                                {33, "D0320P"},
                                                {39, "A00"},
                                                {42, "X+001000Y+002000X0600Y0000R000"}});

// By default a coordinate of 1 is 1000 database units. In the metric case 2540 / 2.54 = 1000,
// which gives 1000000. An axis left out of a conductor point keeps its value: X100Y100 X200 Y300
// runs through (100,100), (200,100) and (200,300). Quarter turns swap a pad's sides, so 50 by 100
// turned by 90 is recorded as R100x50; 157 does the same where the angle is in radians. Each card
// image is 57 columns of record and 23 blanks, 80 in all.
const ReaderCase k_cases[] = {
    {"through_pad_lands_on_drill_and_both_outer_layers", through_pad, NetlistPass::build, 4, true,
     "pad L0 1000000,2000000 GND U1-1 N320x0 T0/0\n"
     "pad L1 1000000,2000000 GND U1-1 C600x0\n"
     "pad L4 1000000,2000000 GND U1-1 C600x0\n"},
    {"survey_collects_drill_and_feature", through_pad, NetlistPass::survey, -1, true,
     "collect N320x0 T0/0\ncollect C600x0\n"},
    {"net_info_records_the_pad_only", through_pad, NetlistPass::net_info, -1, true,
     "net-pad L0 1000000,2000000 GND U1-1\n"},
    {"unplated_hole_adds_no_pad",
     netlist_record({{1, "317NPTH"}, {33, "D0320U"}, {39, "A00"}, {42, "X+001000Y+002000X0600"}}),
     NetlistPass::build, 2, true, "pad L0 1000000,2000000 NPTH N320x0 T0/1\n"},
    {"blank_net_name_adds_nothing",
     netlist_record({{1, "327"}, {39, "A01"}, {42, "X+001000Y+002000X0600"}}), NetlistPass::build,
     2, true, ""},
    {"surface_blank_access_assumes_01",
     netlist_record({{1, "327VCC"}, {42, "X+000100Y-000200X0050Y0100R090"}}), NetlistPass::build, 2,
     true, "pad L1 100000,-200000 VCC R100x50\n"},
    {"rotation_45_gives_custom",
     netlist_record({{1, "327VCC"}, {39, "A01"}, {42, "X+000100Y+000200X0100Y0050R045"}}),
     NetlistPass::build, 2, true, "pad L1 100000,200000 VCC M100x50r45\n"},
    {"radians_157_is_a_quarter_turn",
     "P  UNITS CUST 2\n" +
         netlist_record({{1, "327VCC"}, {39, "A01"}, {42, "X+000100Y+000200X0100Y0050R157"}}),
     NetlistPass::build, 2, true, "pad L1 100000,200000 VCC R50x100\n"},
    {"metric_units_scale_by_one_over_2_54",
     "P  UNITS CUST 1\n" +
         netlist_record({{1, "327VCC"}, {39, "A01"}, {42, "X+002540Y-000254X0254"}}),
     NetlistPass::net_info, 2, true, "net-pad L1 1000000,-100000 VCC\n"},
    {"mid_point_and_no_connection_flags",
     netlist_record({{1, "327N/C"}, {32, "M"}, {39, "A02"}, {42, "X+000001Y+000002X0010"}}),
     NetlistPass::net_info, 2, true, "net-pad L2 1000,2000 N/C nc mid\n"},
    {"conductor_axes_keep_their_previous_values",
     netlist_record({{1, "378SIG1"}, {19, "L01"}, {23, "X0010 X100Y100 X200 Y300"}}),
     NetlistPass::build, 2, true,
     "trace L1 100000,100000-200000,100000 SIG1 C10x0\n"
     "trace L1 200000,100000-200000,300000 SIG1 C10x0\n"},
    {"conductor_continuation_and_star",
     netlist_record({{1, "378SIG1"}, {19, "L02"}, {23, "X0010Y0020 X0Y0 X10 *"}}) +
         "078 X50Y50 X60\n",
     NetlistPass::net_info, 2, true,
     "net-trace L2 0,0-10000,0 SIG1\nnet-trace L2 50000,50000-60000,50000 SIG1\n"},
    {"survey_collects_rectangular_trace_shape",
     netlist_record({{1, "378SIG1"}, {19, "L02"}, {23, "X0010Y0020 X0Y0 X10"}}),
     NetlistPass::survey, -1, true, "collect R10x20\n"},
    {"code_999_does_not_end_reading",
     "999\n" + netlist_record({{1, "327A"}, {39, "A01"}, {42, "X+000001Y+000001"}}),
     NetlistPass::net_info, 2, true, "net-pad L1 1000,1000 A\n"},
    {"card_images_without_line_feeds",
     netlist_record({{1, "327A"}, {39, "A01"}, {42, "X+000001Y+000001"}}).substr(0, 57) +
         std::string(23, ' ') +
         netlist_record({{1, "327B"}, {39, "A02"}, {42, "X+000002Y+000002"}}).substr(0, 57) +
         std::string(23, ' '),
     NetlistPass::net_info, 2, true, "net-pad L1 1000,1000 A\nnet-pad L2 2000,2000 B\n"},
    {"extension_field_30_ignores_the_record",
     netlist_record({{1, "327A"}, {39, "A01"}, {42, "X+000001Y+000001X0010"}, {81, ":T1:C:0:30"}}),
     NetlistPass::net_info, 2, true, ""},
    {"extension_gives_dcode_and_shape",
     netlist_record(
         {{1, "327A"}, {39, "A01"}, {42, "X+000001Y+000001X0010Y0020"}, {81, ":E12:O:0:0"}}),
     NetlistPass::build, 2, true, "pad L1 1000,1000 A O10x20 D12\n"},
    {"pad_extension_record", "C$VGND:3:15:C:X100Y200:50:0\n", NetlistPass::build, 2, true,
     "pad L3 100000,200000 GND C50x0 D15\n"},
    {"trace_extension_record", "C$TGND:3:15:C:X100Y200:X300Y200:50:0\n", NetlistPass::net_info, 2,
     true, "net-trace L3 100000,200000-300000,200000 GND\n"},
    {"via_layers_in_build_pass",
     netlist_record({{1, "307V1"}, {33, "D0100P"}, {42, "X+000001Y+000001X0200"}, {75, "L01L04"}}),
     NetlistPass::build, 4, true, "pad L5 1000,1000 V1 N100x0 T0/0\npad L5 1000,1000 V1 C200x0\n"},
    {"sign_after_plus_is_read",
     netlist_record({{1, "327A"}, {39, "A01"}, {42, "X+-35648Y+059929X0482Y0482R000"}}),
     NetlistPass::net_info, 2, true, "net-pad L1 -35648000,59929000 A\n"},
    {"comment_line_describes_a_layer", "C  Layer 2 SIG A02 /boards/inner2.gbr\n",
     NetlistPass::survey, -1, true, "layer A2 type 0 inner2.gbr\n"},
    // Faults: each gives record error 62 and nothing after it.
    {"via_without_layers_is_fatal",
     netlist_record({{1, "307V1"}, {33, "D0100P"}, {42, "X+000001Y+000001X0200"}}),
     NetlistPass::survey, -1, false,
     "Error 62:\nRecord #1. Via record (307) has no layer info, in 'test.ipc':\n307V1"},
    {"unsupported_code_is_fatal", "385\n", NetlistPass::net_info, -1, false,
     "Error 62:\nRecord #1. Unsupported operation code: 385, in 'test.ipc':\n385"},
    {"unexpected_character_is_fatal", "#hello\n", NetlistPass::net_info, -1, false,
     "Error 62:\nRecord #1. Unexpected character encountered: 35, in 'test.ipc':\n#hello"},
    {"missing_x_field_is_fatal", netlist_record({{1, "327A"}, {39, "A01"}, {50, "Y+000001"}}),
     NetlistPass::net_info, -1, false, "Error 62:\nRecord #1. X field, in 'test.ipc':\n327A"},
    {"conductor_without_size_is_fatal", "378SIG1           L01 Z\n", NetlistPass::survey, -1, false,
     "Error 62:\nRecord #1. Invalid trace shape, in 'test.ipc':\n378SIG1           L01 Z"},
};

class NetlistReaderCases : public NetlistReaderEnv,
                           public ::testing::WithParamInterface<ReaderCase> {};

// Runs each case of the table on its own reader, since the framework builds a new fixture for
// every test.
TEST_P(NetlistReaderCases, GivesTheExpectedCalls) {
    const ReaderCase& c = GetParam();
    RecordingNetlistSink out;
    // Stands in for the survey pass. With 4 here, the build pass puts the through pad's outer
    // copies on L1 and L4.
    reader.highest_access = c.highest;
    const bool ok = run_pass(c.text, c.pass, out);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(out.joined(), c.expected);
    } else {
        // Must be an ASSERT: back() on an empty list is undefined.
        ASSERT_FALSE(box_texts().empty());
        // Compares the last box, and just as much of it as the case spells out.
        EXPECT_EQ(box_texts().back().substr(0, strlen(c.expected)), c.expected);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Records, NetlistReaderCases, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A coordinate that the unit conversion takes beyond +/-1e9 used to become an invalid point
// that later steps took for a real position; it is a fatal X/Y field error now.
TEST_F(NetlistReaderEnv, CoordinateScaledBeyondTheRangeIsFatal) {
    METRIC_UNITS = 1; // an English file into a metric job scales by 2.54
    RecordingNetlistSink out;
    // 999999 * 1000 * 2.54 is about 2.54e9, past the limit of 1e9 and past a 32-bit integer too.
    const std::string text =
        "P  UNITS CUST 0\n" +
        netlist_record({{1, "327A"}, {39, "A01"}, {42, "X+999999Y+000001X0010"}});
    EXPECT_FALSE(run_pass(text, NetlistPass::net_info, out));
    EXPECT_TRUE(out.lines.empty());
    ASSERT_FALSE(box_texts().empty());
    // A search that may match at position 0 alone, which makes it a test of the beginning. The
    // number is 2 because the UNITS line counts as the first record.
    EXPECT_EQ(box_texts().back().rfind("Error 62:\nRecord #2. X field, in 'test.ipc':", 0), 0u)
        << box_texts().back();
    // Within the range the same file is read.
    RecordingNetlistSink in_range;
    // 393700 * 2540 = 999998000 is the last whole value that fits; 393701 would give 1000000540.
    const std::string near =
        "P  UNITS CUST 0\n" +
        netlist_record({{1, "327A"}, {39, "A01"}, {42, "X+393700Y+000001X0010"}});
    EXPECT_TRUE(run_pass(near, NetlistPass::net_info, in_range));
    EXPECT_EQ(in_range.joined(), "net-pad L1 999998000,2540 A\n");
}

TEST_F(NetlistReaderEnv, LongLinesKeep133ColumnsAndDropTheRest) {
    RecordingNetlistSink out;
    std::string long_line = netlist_record(
        {{1, "327A"}, {39, "A01"}, {42, "X+000001Y+000001X0010Y0020"}, {81, ":E12:O:0:0"}});
    // Takes off the newline so that the padding continues the same line.
    long_line.pop_back();
    // The record ends at column 90, so the padding length is positive; a record over 133 columns
    // would wrap it round to a huge number. The X characters fill columns 134 to 141, and the
    // extension at column 81 must still be read.
    long_line += std::string(133 - long_line.size(), ' ') + "XXXXXXXX\n";
    EXPECT_TRUE(run_pass(long_line, NetlistPass::build, out));
    EXPECT_EQ(out.joined(), "pad L1 1000,1000 A O10x20 D12\n");
}

// Of the three records just the first is kept. The other two, one with a longer token after NNAME
// and one with a blank there, are passed over without failing the read.
TEST_F(NetlistReaderEnv, NnameRecordsAreCollected) {
    RecordingNetlistSink out;
    std::vector<CString> nnames;
    const std::string text = "P  NNAME5     A_VERY_LONG_NET_NAME_INDEED  \n"
                             "P  NNAME123456 TOO_LONG_TOKEN\n"
                             "P  NNAME BLANK_TOKEN\n";
    EXPECT_TRUE(run_pass(text, NetlistPass::survey, out, &nnames));
    ASSERT_EQ(nnames.size(), 1u);
    // The entry starts right after NNAME and keeps the blanks between token and name, while the
    // trailing blanks are gone.
    EXPECT_STREQ(nnames[0].GetString(), "5     A_VERY_LONG_NET_NAME_INDEED");
}

TEST_F(NetlistReaderEnv, NoConnectionPointsAreRenamedOneByOne) {
    RecordingNetlistSink out;
    g_net_table.set("N/C-7", -10);
    // Counting starts one above the highest suffix in the net table, so a new name cannot collide
    // with N/C-7. The reader takes the start from its caller, which must set it before the pass.
    reader.nc_rename_counter = nc_rename_start(true);
    EXPECT_EQ(reader.nc_rename_counter, 8);
    const std::string text =
        netlist_record({{1, "327N/C"}, {39, "A01"}, {42, "X+000001Y+000001"}}) +
        netlist_record({{1, "327N/C"}, {39, "A01"}, {42, "X+000002Y+000001"}});
    EXPECT_TRUE(run_pass(text, NetlistPass::net_info, out));
    // Two points with the same N/C name get separate nets, 8 and 9, and both keep their nc mark.
    EXPECT_EQ(out.joined(), "net-pad L1 1000,1000 N/C-8 nc\nnet-pad L1 2000,1000 N/C-9 nc\n");
    // Without renaming, the start is 0.
    EXPECT_EQ(nc_rename_start(false), 0);
}

// Unlike a surface record, whose blank access becomes 01 in the table above, a through record
// brings up a question box, and going on means access 00, hence L0.
TEST_F(NetlistReaderEnv, BlankAccessOnThroughRecordAsksOnceAndAssumes00) {
    RecordingNetlistSink out;
    const std::string text =
        netlist_record({{1, "317A"}, {33, "D0010P"}, {42, "X+000001Y+000001"}});
    EXPECT_TRUE(run_pass(text, NetlistPass::net_info, out));
    EXPECT_EQ(out.joined(), "net-pad L0 1000,1000 A\n");
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("Access field (col #40) is empty"), std::string::npos);
    EXPECT_NE(box_texts()[0].find("00 will be assumed"), std::string::npos);
    // No ends the pass.
    sink.next_answer = 7; // IDNO
    RecordingNetlistSink refused;
    EXPECT_FALSE(run_pass(text, NetlistPass::net_info, refused));
    // The refusal comes before the pad is delivered, so the pass leaves nothing behind in the
    // sink.
    EXPECT_TRUE(refused.lines.empty());
}

} // namespace
