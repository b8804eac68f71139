// The NC drill writer: golden texts of its languages and options (headers, step-and-repeat codes,
// slots, circles, Wessel, Sieb & Meyer), the faults it must not have (a refused unmapped tool
// keeps the old file, the Sieb & Meyer header leaves the user's format alone), and every drill
// file of the shared test data written in a table of formats and read back by our NC import
// with the same tools, hits and slots.
#include "export/nc_drill_writer.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/region_apertures.h"
#include "export/COORD_WRITER.h"
#include "export/nc_rout_writer.h"
#include "fabrication/rout_paths.h"
#include "geometry/rout_precedence.h"
#include "export/output_files.h"
#include "export/xnc_writer.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/units.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/gerber_nc_drill_files.h"
#include "support/nc_import_env.h"

#include "gerbv_render.h"
#include "nc_rout_as_gerber.h"

#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t k_inch = 1000000; // database units per inch at the default resolution

// Inch, 2.4, leading zeros kept and trailing zeros omitted: X015 is 1.5 inch.
const std::string k_header = "M48\nINCH,LZ\nT1C0.02\nT2C0.04\n%\n";

class NcDrillWriterTest : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        g_coord_writer.origin_x = g_coord_writer.origin_y = 0;
    }
    void TearDown() override {
        g_coord_writer.sr_offset = lPOINT(0, 0);
        NcImportEnv::TearDown();
    }

    // Reads an NC program given as text into a layer.
    void import_text(const std::string& text, int layer) {
        const std::string path = folder.file("in" + std::to_string(layer) + ".drl");
        folder.write(fs::path(path).filename().string(), text);
        ASSERT_TRUE(import_nc_file(path.c_str(), layer)) << g_last_error_text.str();
    }

    // Writes the layers with the options to `name`; true when the file replaced its target.
    bool write(NC_EXPORT_OPTIONS options, std::vector<int> layers, const std::string& name,
               lPOINT cursor = lPOINT(0, 0)) {
        const std::string path = folder.file(name);
        set_overwrite_approved(true);
        if (!open_output_file(path.c_str(), options.character_coding))
            return false;
        bool ok = false;
        try {
            ok = write_nc_file(options, layers, cursor);
        } catch (...) {
            ok = false;
        }
        last_options = options;
        if (!ok) {
            discard_text_stream();
            close_output_file(path.c_str());
            return false;
        }
        return close_output_file(path.c_str());
    }

    std::string written(NC_EXPORT_OPTIONS options, std::vector<int> layers = {1}) {
        EXPECT_TRUE(write(options, layers, "out.drl")) << g_last_error_text.str();
        return folder.read("out.drl");
    }

    // The slot of the drill D code that the first group of a layer uses.
    static int first_slot(int layer) {
        const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head;
        return s && s->first ? s->first->slot : k_no_dcode_slot;
    }

    // Layer 1 holds only a 3 x 2 block (steps 1 and 0.5 inch) with pads of tool 1 at `pads`.
    void make_three_by_two_block(const std::vector<lPOINT>& pads) {
        import_text(k_header + "T1\nX0Y0\nM30\n", 1);
        const int slot = first_slot(1);
        // Only the block holds the tool: the imported hit goes.
        clear_database(true, true);
        SR_BLOCK* block = create_sr_block(ELEMENT_TABLES[0].layers[1].get_sublayer(1), 3, 2, k_inch,
                                          k_inch / 2, 0);
        LIST_HOLDER* saved = g_insert_list_override;
        g_insert_list_override = block;
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot);
        for (const lPOINT& p : pads)
            add_pad_item(p);
        g_insert_list_override = saved;
        ELEMENT_TABLES[0].raise_highest(1);
    }

    TestFolder folder;
    NC_EXPORT_OPTIONS last_options;
};

TEST_F(NcDrillWriterTest, TheDefaultsWriteTheExcellonHeaderWithLzAndTheDigitPattern) {
    import_text(k_header + "T1\nX02Y0025\nX015Y0025\nT2\nX-005Y01\nM30\n", 1);
    const std::string text = written(NC_EXPORT_OPTIONS{});
    EXPECT_EQ(text, "\r\nM48\r\nINCH,LZ,00.0000\r\nT01C0.02\r\nT02C0.04\r\n%\r\nM72\r\nG90\r\n"
                    "T01\r\nX015Y0025\r\nX02\r\nT02\r\nX-005Y01\r\nM30\r\n");
}

struct GoldenCase {
    const char* name;
    uint8_t nc_flags, format_flags, integer_digits, decimal_digits;
    uint8_t language;
    uint8_t format1;
    const char* expected;
};

class NcGoldenTest : public NcDrillWriterTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(NcGoldenTest, WritesTheExpectedProgram) {
    const GoldenCase& c = GetParam();
    import_text(k_header + "T1\nX03Y02\nX01Y02\nM30\n", 1);
    NC_EXPORT_OPTIONS o;
    o.format =
        NC_FORMAT{c.language, c.nc_flags, c.format_flags, c.integer_digits, c.decimal_digits};
    o.format1 = c.format1;
    EXPECT_EQ(written(o), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, NcGoldenTest,
    ::testing::Values(GoldenCase{"LeadingZerosOmittedMetric", 0x41, 0x07, 3, 3, NC_EXCELLON, 0,
                                 "\r\nM48\r\nMETRIC,TZ,000.000\r\nT01C0.508\r\n%\r\nM71\r\nG90\r\n"
                                 "T01\r\nX25400Y50800\r\nX76200\r\nM30\r\n"},
                      GoldenCase{"AllDigits", 0x45, 0x03, 2, 4, NC_EXCELLON, 0,
                                 "\r\nM48\r\nINCH,TZ,00.0000\r\nT01C0.02\r\n%\r\nM72\r\nG90\r\n"
                                 "T01\r\nX010000Y020000\r\nX030000\r\nM30\r\n"},
                      GoldenCase{"DecimalPointBothXY", 0x4B, 0x02, 2, 4, NC_EXCELLON, 0,
                                 "\r\nM48\r\nINCH\r\nT01C0.02\r\n%\r\nM72\r\nG90\r\n"
                                 "T01\r\nX1.0Y2.0\r\nX3.0Y2.0\r\nM30\r\n"},
                      GoldenCase{
                          "Format1Incremental", 0x41, 0x01, 2, 4, NC_EXCELLON, 1,
                          "\r\nM48\r\nFMAT,1\r\nINCH,TZ,00.0000\r\nT01C0.02\r\n%\r\nM70\r\nG91\r\n"
                          "T01\r\nX10000Y20000\r\nX20000\r\nM30\r\n"},
                      GoldenCase{"NoToolTable", 0x00, 0x02, 2, 4, NC_EXCELLON, 0,
                                 "%\r\nM72\r\nG90\r\nT01\r\nX01Y02\r\nX03\r\nM30\r\n"},
                      GoldenCase{"Wessel", 0x00, 0x02, 2, 4, NC_WESSEL, 0,
                                 "M20X1\r\nM1X01Y02\r\nM1X03\r\nM3X0Y0\r\n"},
                      GoldenCase{"SiebMeyerInchThreeDecimals", 0x01, 0x02, 3, 3, NC_SIEB_MEYER, 0,
                                 "%%3009\r\nX01Y02T1\r\nX03\r\n$\r\nT01D0.02\r\n$\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NcDrillWriterTest, TheSiebMeyerHeaderLeavesTheUsersFormatAlone) {
    import_text(k_header + "T1\nX03Y02\nX01Y02\nM30\n", 1);
    NC_EXPORT_OPTIONS o;
    o.format = NC_FORMAT{NC_SIEB_MEYER, 0x06, 0x03, 3, 3}; // all digits, Both X&Y, inch 3.3
    const std::string text = written(o);
    // The file uses the two integer digits of its format code, with all digits and both
    // coordinates in every block still on.
    EXPECT_EQ(text, "%%3007\r\nX01000Y02000T1\r\nX03000Y02000\r\n");
    EXPECT_EQ(last_options.format.integer_digits, 3);
    EXPECT_EQ(last_options.format.nc_flags, 0x06);
    EXPECT_EQ(last_options.sieb_meyer_code, 3007);
}

TEST_F(NcDrillWriterTest, SlotsAndCirclesInExcellonAndSiebMeyer) {
    import_text(k_header + "T1\nX01Y01G85X02Y01\nM30\n", 1);
    // A full circle of radius 0.1 inch cut with the 0.02 inch tool.
    const int slot = first_slot(1);
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot);
    add_arc_item(lARC::make_circle(lPOINT(5 * k_inch / 10, 5 * k_inch / 10), k_inch / 10));
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = 0;
    EXPECT_EQ(written(o), "%\r\nM72\r\nG90\r\nT01\r\nX01Y01G85X02Y01\r\nX005Y005G84X0022\r\n"
                          "M30\r\n");
    o.format.language = NC_SIEB_MEYER;
    o.format.decimal_digits = 3;
    EXPECT_EQ(written(o), "%%3009\r\nX01Y01G85T1\r\nX02Y01\r\nX005Y005G84R0011\r\n");
}

class NcStepRepeatTest
    : public NcDrillWriterTest,
      public ::testing::WithParamInterface<std::tuple<const char*, uint8_t, const char*>> {};

TEST_P(NcStepRepeatTest, ThreeByTwoBlock) {
    make_three_by_two_block({lPOINT(k_inch / 10, k_inch / 10)});
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = std::get<1>(GetParam());
    EXPECT_EQ(written(o), std::get<2>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NcStepRepeatTest,
    ::testing::Values(
        std::make_tuple("RepeatedOffsets", uint8_t(NC_SR_CODES | NC_SR_AS_OFFSETS),
                        "%\r\nM72\r\nG90\r\nT01\r\nM25\r\nX001Y001\r\nM01\r\n"
                        "M02X01Y0\r\nM02X01Y0\r\nM02X-02Y005\r\nM02X01Y0\r\nM02X01Y0\r\nM02\r\n"
                        "M08\r\nM30\r\n"),
        std::make_tuple("RepeatCounts", uint8_t(NC_SR_CODES),
                        "%\r\nM72\r\nG90\r\nT01\r\nM25\r\nX001Y001\r\nM01\r\nR3M02X01Y0\r\n"
                        "M01\r\nR2M02X0Y005\r\nM08\r\nM30\r\n"),
        std::make_tuple("Expanded", uint8_t(0),
                        "%\r\nM72\r\nG90\r\nT01\r\nX021Y006\r\nY001\r\nX011Y006\r\n"
                        "Y001\r\nX001Y006\r\nY001\r\nM30\r\n")),
    [](const auto& info) { return std::string(std::get<0>(info.param)); });

TEST_F(NcDrillWriterTest, ARefusedUnmappedToolKeepsTheOldFileByteForByte) {
    import_text(k_header + "T1\nX01Y01\nM30\n", 1);
    g_tool_table.types[1] = k_tool_unmapped;
    folder.write("out.drl", "the old program\r\n");
    g_verbosity = 1;
    sink.next_answer = IDNO;
    EXPECT_FALSE(write(NC_EXPORT_OPTIONS{}, {1}, "out.drl"));
    sink.next_answer = 0;
    EXPECT_EQ(folder.read("out.drl"), "the old program\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
              2); // the old program and the imported file, no temporary file
}

TEST_F(NcDrillWriterTest, ExcellonToolsAbove99AreToldOnce) {
    import_text(k_header + "T1\nX01Y01\nT2\nX02Y02\nM30\n", 1);
    // Tools 150 and 160 in place of 1 and 2.
    for (int k = 0; k < 2; ++k) {
        const int tool = 150 + 10 * k;
        APERTURE* a = find_dcode_aperture(501 + k);
        ASSERT_NE(a, nullptr);
        g_tool_table.diameters[tool] = g_tool_table.diameters[a->y];
        g_tool_table.types[tool] = k_tool_plated;
        a->y = tool;
    }
    g_verbosity = 1;
    const std::string text = written(NC_EXPORT_OPTIONS{});
    size_t told = 0;
    for (const std::string& box : box_texts())
        told += box.find("stop at T99") != std::string::npos;
    EXPECT_EQ(told, 1u);
    EXPECT_NE(text.find("T150C0.02"), std::string::npos);
}

// What a layer holds, per tool diameter: hit and slot end points in database units.
struct LayerContents {
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> hits;
    std::map<int32_t, std::vector<std::array<int32_t, 4>>> slots;
};

void collect(const REGION* first, lPOINT offset, LayerContents& out);

void collect_group(const REGION& r, lPOINT off, LayerContents& out) {
    if (r.kind == KIND_SR) {
        const SR_BLOCK* b = r.sr_block();
        for (int i = 0; b && i < b->nx; ++i)
            for (int j = 0; j < b->ny; ++j)
                collect(b->first, lPOINT(off.x + i * b->dx, off.y + j * b->dy), out);
        return;
    }
    if (r.kind == KIND_TEXT) {
        if (r.block_holder())
            collect(r.block_holder()->first, off, out);
        return;
    }
    const int tool = region_tool_number(r);
    if (tool == 0 || r.kind == KIND_PATH)
        return;
    const int32_t d = g_tool_table.diameters[tool];
    for (const ITEM_LINK* i = r.first_item(); i; i = i->next) {
        if (r.kind == KIND_PAD) {
            const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
            out.hits[d].push_back({p.x + off.x, p.y + off.y});
        } else if (r.kind == KIND_TRACE) {
            const END_PTS& s = static_cast<const TRACE_ITEM*>(i)->seg;
            out.slots[d].push_back(
                {s.p1.x + off.x, s.p1.y + off.y, s.p2.x + off.x, s.p2.y + off.y});
        }
    }
}

void collect(const REGION* first, lPOINT offset, LayerContents& out) {
    for (const REGION* r = first; r; r = r->next)
        collect_group(*r, offset, out);
}

LayerContents contents_of(int layer) {
    LayerContents out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            collect(s->first, lPOINT(0, 0), out);
    for (auto& [d, v] : out.hits)
        std::sort(v.begin(), v.end());
    for (auto& [d, v] : out.slots)
        std::sort(v.begin(), v.end());
    return out;
}

// A 3 x 2 block written with the pattern codes (repeated offsets or R counts, Format 1 and 2)
// reads back through our NC import as the six copies that the expanded form holds.
struct StepRepeatReadBack {
    const char* name;
    uint8_t nc_flags, format1;
};

class NcStepRepeatReadBackTest : public NcDrillWriterTest,
                                 public ::testing::WithParamInterface<StepRepeatReadBack> {};

TEST_P(NcStepRepeatReadBackTest, ReadsBackAsTheExpandedHoles) {
    make_three_by_two_block({lPOINT(k_inch / 10, k_inch / 10), lPOINT(k_inch / 5, k_inch / 10)});
    const LayerContents expanded = contents_of(1);
    ASSERT_EQ(expanded.hits.begin()->second.size(), 12u);
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = uint8_t(GetParam().nc_flags | NC_TOOL_PARAMETERS | NC_INCH_METRIC_LINE);
    o.format1 = GetParam().format1;
    ASSERT_TRUE(write(o, {1}, "sr.drl")) << g_last_error_text.str();
    ASSERT_TRUE(import_nc_file(folder.file("sr.drl").c_str(), 2)) << g_last_error_text.str();
    const LayerContents read = contents_of(2);
    ASSERT_EQ(read.hits.size(), 1u) << folder.read("sr.drl");
    EXPECT_EQ(read.hits.begin()->second, expanded.hits.begin()->second) << folder.read("sr.drl");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NcStepRepeatReadBackTest,
    ::testing::Values(StepRepeatReadBack{"OffsetsFormat2", NC_SR_CODES | NC_SR_AS_OFFSETS, 0},
                      StepRepeatReadBack{"CountsFormat2", NC_SR_CODES, 0},
                      StepRepeatReadBack{"OffsetsFormat1", NC_SR_CODES | NC_SR_AS_OFFSETS, 1},
                      StepRepeatReadBack{"CountsFormat1", NC_SR_CODES, 1},
                      StepRepeatReadBack{"Expanded", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Text in the matrix fonts goes out as the machine's canned text at its insertion point, and
// reads back as the same text.
TEST_F(NcDrillWriterTest, MatrixFontTextIsWrittenAsCannedText) {
    import_text(k_header + "T1\nM97,AB\nX01Y01\nM98,C\nX02Y01\nM30\n", 1);
    int texts = 0;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            texts += r->kind == KIND_TEXT;
    ASSERT_EQ(texts, 2) << "the import makes text blocks of canned text";
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = 0;
    const std::string text = written(o);
    EXPECT_NE(text.find("\r\nM97,AB\r\nX01Y01\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nM98,C\r\nX02Y01\r\n"), std::string::npos) << text;
    o.format.language = NC_SIEB_MEYER;
    EXPECT_NE(written(o).find("X01Y01T1 M97,AB\r\n"), std::string::npos);
}

// Routing paths ---------------------------------------------------------------------------------

// A path as the tool centre runs it: compensation side, box and length of its compensated form
// with the step-and-repeat copy offset.
struct PathShape {
    int side;
    lRECT box;
    double length;
};

void collect_paths(const REGION* first, lPOINT off, std::vector<PathShape>& out) {
    for (const REGION* r = first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            const SR_BLOCK* b = r->sr_block();
            for (int i = 0; b && i < b->nx; ++i)
                for (int j = 0; j < b->ny; ++j)
                    collect_paths(b->first, lPOINT(off.x + i * b->dx, off.y + j * b->dy), out);
        } else if (r->kind == KIND_PATH) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                ROUTING_PATH& p = static_cast<PATH_ITEM*>(i)->path;
                out.push_back({p.compensation(), p.bounding_box(false).offset_by(off), p.length()});
            }
        }
    }
}

std::vector<PathShape> paths_of(int layer) {
    std::vector<PathShape> out;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        collect_paths(s->first, lPOINT(0, 0), out);
    std::sort(out.begin(), out.end(), [](const PathShape& a, const PathShape& b) {
        return std::tie(a.box.xmin, a.box.ymin) < std::tie(b.box.xmin, b.box.ymin);
    });
    return out;
}

const std::string k_rout_header = "M48\nINCH,LZ\nT1C0.02\nT2C0.04\n%\n";

struct RoutCase {
    const char* name;
    const char* program; // the body after the header
    uint8_t rout_options;
    int side_read_back; // compensation side of the path read back
};

class NcRoutReadBackTest : public NcDrillWriterTest,
                           public ::testing::WithParamInterface<RoutCase> {};

// A routed outline exported and imported again gives its compensated path within one format
// unit (box and length), with the side the output keeps.
TEST_P(NcRoutReadBackTest, TheCompensatedPathComesBack) {
    const RoutCase& c = GetParam();
    import_text(k_rout_header + c.program + "M30\n", 1);
    const std::vector<PathShape> before = paths_of(1);
    ASSERT_FALSE(before.empty());
    NC_EXPORT_OPTIONS o;
    o.rout_options = c.rout_options;
    ASSERT_TRUE(write(o, {1}, "rout.drl")) << g_last_error_text.str();
    const std::string text = folder.read("rout.drl");
    ASSERT_TRUE(import_nc_file(folder.file("rout.drl").c_str(), 2)) << g_last_error_text.str();
    const std::vector<PathShape> after = paths_of(2);
    ASSERT_EQ(after.size(), before.size()) << text;
    constexpr int32_t unit = 2; // 0.0001 inch and a unit of rounding
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k].side, c.side_read_back) << text;
        EXPECT_NEAR(after[k].box.xmin, before[k].box.xmin, 100 * unit) << text;
        EXPECT_NEAR(after[k].box.xmax, before[k].box.xmax, 100 * unit) << text;
        EXPECT_NEAR(after[k].box.ymin, before[k].box.ymin, 100 * unit) << text;
        EXPECT_NEAR(after[k].box.ymax, before[k].box.ymax, 100 * unit) << text;
        EXPECT_NEAR(after[k].length, before[k].length, 100 * 8 * unit) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NcRoutReadBackTest,
    ::testing::Values(
        RoutCase{"Square", "T1\nG00X01Y01\nM15\nG01X02\nY02\nX01\nY01\nM16\n", 0, 0},
        RoutCase{"OpenPolyline", "T1\nG00X01Y01\nM15\nG01X02\nY02\nX03Y03\nM16\n", 0, 0},
        RoutCase{"SquareLeft", "T1\nG00X01Y01\nG41\nM15\nG01X02\nY02\nX01\nY01\nM16\n", 0, 1},
        RoutCase{"SquareRightDisplaced", "T1\nG00X01Y01\nG42\nM15\nG01X02\nY02\nX01\nY01\nM16\n",
                 ROUT_G40, 0},
        RoutCase{"Arcs", "T1\nG00X01Y01\nM15\nG01X02\nG03X02Y02A005\nG01X01\nG03X01Y01A005\nM16\n",
                 0, 0},
        RoutCase{"WholeArcs",
                 "T1\nG00X01Y01\nM15\nG01X02\nG03X02Y02A005\nG01X01\nG03X01Y01A005\nM16\n",
                 ROUT_WHOLE_ARCS, 0},
        RoutCase{"TwoTools", "T1\nG00X01Y01\nM15\nG01X02\nM16\nT2\nG00X01Y03\nM15\nG01X02\nM16\n",
                 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths sorted by RoutingSort are written in their precedence order; unsorted ones the writer
// orders itself by the same rule (nearest entry point from the origin, per tool).
TEST_F(NcDrillWriterTest, RoutPathsAreCutInPrecedenceOrder) {
    import_text(k_rout_header +
                    "T1\nG00X05Y01\nM15\nG01X06\nY02\nX05\nY01\nM16\n"
                    "T1\nG00X01Y01\nM15\nG01X02\nY02\nX01\nY01\nM16\n"
                    "T1\nG00X03Y01\nM15\nG01X04\nY02\nX03\nY01\nM16\nM30\n",
                1);
    // The plunges in the order the file cuts them.
    const auto plunges = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("G00", 0) == 0)
                out.push_back(line.substr(0, line.find_first_of("\r")));
        return out;
    };
    NC_EXPORT_OPTIONS o;
    ASSERT_TRUE(write(o, {1}, "plain.drl")) << g_last_error_text.str();
    const auto plain = plunges(folder.read("plain.drl"));
    ASSERT_EQ(plain.size(), 3u) << folder.read("plain.drl");
    LAYER_CHOOSER_BASE one;
    one.set(1, true);
    assign_rout_precedences(one);
    std::vector<std::pair<int32_t, int32_t>> numbered; // precedence, x
    for (const EXPORT_PATH& p : collect_export_paths({1}))
        numbered.emplace_back(rout_precedence(*p.path), p.path->path.box.xmin);
    std::sort(numbered.begin(), numbered.end());
    ASSERT_EQ(numbered.size(), 3u);
    EXPECT_LT(numbered[0].second, numbered[1].second);
    EXPECT_LT(numbered[1].second, numbered[2].second);
    ASSERT_TRUE(write(o, {1}, "sorted.drl")) << g_last_error_text.str();
    const std::string sorted_text = folder.read("sorted.drl");
    const auto sorted = plunges(sorted_text);
    EXPECT_EQ(sorted, plain) << sorted_text;
    // Read back, the plunges go from left to right: X01, X03, X05.
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_NE(sorted[0].find("X01"), std::string::npos) << sorted_text;
    EXPECT_NE(sorted[1].find("X03"), std::string::npos) << sorted_text;
    EXPECT_NE(sorted[2].find("X05"), std::string::npos) << sorted_text;
}

// XNC rout files read back with the paths they were written from, in an inch job and in a
// metric one (decimal millimetres). Half-circle arcs are where a radius alone leaves the side of
// the centre open: each must come back bulging the way it went out.
struct XncRoutCase {
    const char* name;
    bool metric;
    const char* program; // a whole program
};

class NcXncReadBackTest : public NcDrillWriterTest,
                          public ::testing::WithParamInterface<XncRoutCase> {
protected:
    UnitsSnapshot units;
};

TEST_P(NcXncReadBackTest, ThePathComesBack) {
    const XncRoutCase& c = GetParam();
    METRIC_UNITS = c.metric ? 1 : 0;
    import_text(c.program, 1);
    const std::vector<PathShape> before = paths_of(1);
    ASSERT_FALSE(before.empty());
    const std::vector<CString> files = export_layer_xnc(folder.file("ours.gbr").c_str(), 1);
    ASSERT_EQ(files.size(), 1u) << g_last_error_text.str();
    const std::string name = fs::path(files[0].GetString()).filename().string();
    const std::string text = folder.read(name);
    EXPECT_NE(text.find(c.metric ? "\r\nMETRIC\r\n" : "\r\nINCH\r\n"), std::string::npos) << text;
    ASSERT_TRUE(import_nc_file(files[0].GetString(), 2)) << g_last_error_text.str();
    const std::vector<PathShape> after = paths_of(2);
    ASSERT_EQ(after.size(), before.size()) << text;
    // Two units of the file's last decimal.
    const double unit =
        c.metric ? db_units_per(k_unit_mm) / std::pow(10, display_decimals(k_unit_mm))
                 : db_units_per(k_unit_inch) / std::pow(10, display_decimals(k_unit_inch));
    const double tol = std::max(2.0, 2 * unit);
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_NEAR(after[k].box.xmin, before[k].box.xmin, tol) << text;
        EXPECT_NEAR(after[k].box.xmax, before[k].box.xmax, tol) << text;
        EXPECT_NEAR(after[k].box.ymin, before[k].box.ymin, tol) << text;
        EXPECT_NEAR(after[k].box.ymax, before[k].box.ymax, tol) << text;
        EXPECT_NEAR(after[k].length, before[k].length, 8 * tol) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, NcXncReadBackTest,
    ::testing::Values(
        // A racetrack of two counter-clockwise half circles (bulging left and right).
        XncRoutCase{"InchHalfCirclesCounterClockwise", false,
                    "M48\nINCH,LZ\nT1C0.02\n%\nT1\nG00X01Y01\nM15\nG01X02\nG03X02Y03A01\n"
                    "G01X01\nG03X01Y01A01\nM16\nM30\n"},
        // The same track run clockwise.
        XncRoutCase{"InchHalfCirclesClockwise", false,
                    "M48\nINCH,LZ\nT1C0.02\n%\nT1\nG00X01Y01\nM15\nG02X01Y03A01\nG01X02\n"
                    "G02X02Y01A01\nG01X01\nM16\nM30\n"},
        // An open path ending in one half circle.
        XncRoutCase{"InchOpenHalfCircle", false,
                    "M48\nINCH,LZ\nT1C0.02\n%\nT1\nG00X01Y01\nM15\nG01X02\nG02X04Y01A01\n"
                    "M16\nM30\n"},
        XncRoutCase{"MetricSquare", true,
                    "M48\nMETRIC,LZ\nT1C0.5\n%\nT1\nG00X10.0Y10.0\nM15\nG01X35.4\nY35.4\n"
                    "X10.0\nY10.0\nM16\nM30\n"},
        XncRoutCase{"MetricHalfCircles", true,
                    "M48\nMETRIC,LZ\nT1C0.5\n%\nT1\nG00X10.0Y10.0\nM15\nG01X30.0\n"
                    "G03X30.0Y30.0A10.0\nG01X10.0\nG03X10.0Y10.0A10.0\nM16\nM30\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Golden rout programs: cutter compensation kept (G41) or written displaced (G40), a G code in
// every block, the retract after each path, the table feed once per tool. The source is a
// square run counter-clockwise with the tool left of the path (or right: `side` "G42"; T1, 0.02
// inch, its tool line's feed 100), then an open line with T2 (no feed).
struct RoutGolden {
    const char* name;
    uint8_t rout_options;
    uint8_t m16_mode;
    uint8_t parameter_flags;
    const char* expected;
    const char* side = "G41";
};

class NcRoutGoldenTest : public NcDrillWriterTest,
                         public ::testing::WithParamInterface<RoutGolden> {};

TEST_P(NcRoutGoldenTest, WritesTheExpectedProgram) {
    const RoutGolden& c = GetParam();
    import_text("M48\nINCH,LZ\nT1C0.02F100\nT2C0.04\n%\nT1\nG00X01Y01\n" + std::string(c.side) +
                    "\nM15\nG01X02\nY02\nX01\nY01\nM16\nT2\nG00X01Y03\nM15\nG01X02\nM16\nM30\n",
                1);
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = 0;
    o.rout_options = c.rout_options;
    o.m16_mode = c.m16_mode;
    o.parameter_flags = c.parameter_flags;
    // T1's feed comes from its tool line.
    EXPECT_EQ(g_tool_table.params[1].feed, 100);
    EXPECT_EQ(written(o), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Options, NcRoutGoldenTest,
    ::testing::Values(
        RoutGolden{"CompensationKept", 0, 0, 0,
                   "%\r\nM72\r\nG90\r\nT01\r\nG00X01Y01\r\nG41\r\nM15\r\nG01X02\r\nY02\r\nX01\r\nY0"
                   "1\r\nM17\r\n"
                   "T02\r\nG00X01Y03\r\nG40\r\nM15\r\nG01X02\r\nM17\r\nM30\r\n"},
        RoutGolden{
            "DisplacedWithG40", ROUT_G40, 0, 0,
            "%\r\nM72\r\nG90\r\nT01\r\nG00X0101Y0101\r\nG40\r\nM15\r\nG01X0199\r\nY0199\r\n"
            "X0101\r\nY0101\r\nM17\r\nT02\r\nG00X01Y03\r\nG40\r\nM15\r\nG01X02\r\nM17\r\nM30\r\n"},
        RoutGolden{"AllG", ROUT_ALL_G, 0, 0,
                   "%\r\nM72\r\nG90\r\nT01\r\nG00X01Y01\r\nG41\r\nM15\r\nG01X02\r\nG01Y02\r\n"
                   "G01X01\r\nG01Y01\r\nM17\r\nT02\r\nG00X01Y03\r\nG40\r\nM15\r\nG01X02\r\nM17\r\nM"
                   "30\r\n"},
        RoutGolden{"RetractAfterEveryPath", 0, 1, 0,
                   "%\r\nM72\r\nG90\r\nT01\r\nG00X01Y01\r\nG41\r\nM15\r\nG01X02\r\nY02\r\nX01\r\nY0"
                   "1\r\nM16\r\n"
                   "T02\r\nG00X01Y03\r\nG40\r\nM15\r\nG01X02\r\nM16\r\nM30\r\n"},
        RoutGolden{
            "TableFeed", 0, 0, NC_PARAM_TABLE_FEED,
            "%\r\nM72\r\nG90\r\nT01\r\nG00X01Y01\r\nG41\r\nF100\r\nM15\r\nG01X02\r\nY02\r\n"
            "X01\r\nY01\r\nM17\r\nT02\r\nG00X01Y03\r\nG40\r\nM15\r\nG01X02\r\nM17\r\nM30\r\n"},
        // The tool right of the path: kept as G42, or displaced outwards (G40).
        RoutGolden{"RightCompensationKept", 0, 0, 0,
                   "%\r\nM72\r\nG90\r\nT01\r\nG00X01Y01\r\nG42\r\nM15\r\nG01X02\r\nY02\r\nX01\r\nY0"
                   "1\r\nM17\r\nT02\r\nG00X01Y03\r\nG40\r\nM15\r\nG01X02\r\nM17\r\nM30\r\n",
                   "G42"},
        // Outside the square by the tool's radius, its corners rounded about the square's.
        RoutGolden{"RightDisplacedWithG40", ROUT_G40, 0, 0,
                   "%\r\nM72\r\nG90\r\nT01\r\nG00X0099Y01\r\nG40\r\nM15\r\nG03X01Y0099A0001\r\n"
                   "G01X02\r\nG03X0201Y01A0001\r\nG01Y02\r\nG03X02Y0201A0001\r\nG01X01\r\n"
                   "G03X0099Y02A0001\r\nG01Y01\r\nM17\r\nT02\r\nG00X01Y03\r\nG40\r\nM15\r\nG01X02"
                   "\r\nM17\r\nM30\r\n",
                   "G42"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NcDrillWriterTest, AnExcellonRoutGroupBetweenDrillGroups) {
    import_text(k_rout_header + "T1\nX01Y01\nT2\nG00X01Y01\nM15\nG01X02\nY02\nM16\nM30\n", 1);
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = 0;
    o.m16_mode = 2; // only the last path retracts with M16
    EXPECT_EQ(written(o), "%\r\nM72\r\nG90\r\nT01\r\nX01Y01\r\nT02\r\nG00X01Y01\r\nG40\r\n"
                          "M15\r\nG01X02\r\nY02\r\nM16\r\nM30\r\n");
}

TEST_F(NcDrillWriterTest, APathInATwoByThreeBlockIsRepeatedWithPatternCodes) {
    import_text(k_rout_header + "T1\nG00X01Y01\nM15\nG01X02\nM16\nM30\n", 1);
    // Move the path into a 2 x 3 block.
    SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head;
    ASSERT_NE(sub, nullptr);
    REGION* group = sub->first;
    ASSERT_NE(group, nullptr);
    sub->first = group->next;
    group->next = nullptr;
    SR_BLOCK* block = create_sr_block(sub, 2, 3, 2 * k_inch, k_inch, 0);
    block->first = group;
    group->holder = block;
    NC_EXPORT_OPTIONS o;
    o.format.nc_flags = NC_TOOL_PARAMETERS;
    const std::string text = written(o);
    // Format 2 pattern codes: the header says so.
    EXPECT_EQ(text, "\r\nM48\r\nFMAT,2\r\nT01C0.02\r\n%\r\nM72\r\nG90\r\nT01\r\nM25\r\n"
                    "G00X01Y01\r\nG40\r\nM15\r\nG01X02\r\nM17\r\nM01\r\nR3M02X0Y01\r\nM01\r\n"
                    "R2M02X02Y0\r\nM08\r\nM30\r\n");
    ASSERT_TRUE(import_nc_file(folder.file("out.drl").c_str(), 2)) << g_last_error_text.str();
    EXPECT_EQ(paths_of(2).size(), 6u) << text;
}

TEST_F(NcDrillWriterTest, SiebMeyerCutsACompensatedCircleWithOneCode) {
    import_text(k_rout_header + "T1\nG00X02Y01\nG41\nM15\nG02X00Y01A01\nG02X02Y01A01\nM16\nM30\n",
                1);
    ASSERT_EQ(paths_of(1).size(), 1u);
    NC_EXPORT_OPTIONS o;
    o.format = NC_FORMAT{NC_SIEB_MEYER, 0x00, 0x02, 2, 4};
    const std::string text = written(o);
    EXPECT_NE(text.find("G48R01"), std::string::npos) << text;
}

// A circle that came in as chords is cut with one code too, when its chords stay within 0.2
// mil of the circle; a coarser polygon is routed edge by edge.
TEST_F(NcDrillWriterTest, SiebMeyerCutsAChordedCircleWithOneCode) {
    const struct {
        int vertices;
        bool one_code;
    } cases[] = {{128, true}, {8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertices);
        clear_database(true, true);
        // Radius 0.05 inch about (1, 1), run counter-clockwise with the tool left (G41).
        std::string program = "M48\nINCH,LZ\nT1C0.004\n%\nT1\n";
        char buf[64];
        for (int k = 0; k <= c.vertices; ++k) {
            const double a = 2 * 3.14159265358979 * k / c.vertices;
            std::snprintf(buf, sizeof buf, "X%.5fY%.5f\n", 1 + 0.05 * std::cos(a),
                          1 + 0.05 * std::sin(a));
            program += k == 0 ? std::string("G00") + buf + "G41\nM15\n" : "G01" + std::string(buf);
        }
        import_text(program + "M16\nM30\n", 1);
        ASSERT_EQ(paths_of(1).size(), 1u);
        NC_EXPORT_OPTIONS o;
        o.format = NC_FORMAT{NC_SIEB_MEYER, 0x00, 0x02, 2, 4};
        const std::string text = written(o);
        EXPECT_EQ(text.find("G45R0005") != std::string::npos, c.one_code) << text;
        EXPECT_EQ(text.find("G1X") == std::string::npos, c.one_code) << text;
    }
}

struct RoundTripFormat {
    const char* name;
    uint8_t language, nc_flags, format_flags, integer_digits, decimal_digits, format1;
};

const RoundTripFormat k_round_trip_formats[] = {
    {"ExcellonLZ", NC_EXCELLON, 0x41, 0x02, 2, 4, 0},
    {"ExcellonTZ", NC_EXCELLON, 0x41, 0x03, 2, 4, 0},
    {"ExcellonAllDigits", NC_EXCELLON, 0x45, 0x03, 2, 4, 0},
    {"ExcellonDecimalPoint", NC_EXCELLON, 0x49, 0x02, 2, 4, 0},
    {"ExcellonMetric", NC_EXCELLON, 0x41, 0x06, 3, 3, 0},
    {"ExcellonFormat1", NC_EXCELLON, 0x41, 0x02, 2, 4, 1},
    {"SiebMeyer", NC_SIEB_MEYER, 0x01, 0x02, 2, 4, 0},
    {"Wessel", NC_WESSEL, 0x00, 0x02, 2, 4, 0},
};

// One format unit in database units (and a unit of rounding on each side).
int32_t format_unit(const RoundTripFormat& f) {
    const double unit_inch = (f.format_flags & 0x04) ? 1.0 / 25.4 : 1.0;
    return int32_t(std::ceil(unit_inch * k_inch / std::pow(10.0, f.decimal_digits))) + 1;
}

bool near_points(const std::vector<std::pair<int32_t, int32_t>>& a,
                 const std::vector<std::pair<int32_t, int32_t>>& b, int32_t tolerance) {
    if (a.size() != b.size())
        return false;
    // Both sorted by x then y; points within the tolerance may swap places, so match greedily.
    std::vector<bool> taken(b.size(), false);
    for (const auto& p : a) {
        bool found = false;
        for (size_t k = 0; k < b.size() && !found; ++k)
            if (!taken[k] && std::abs(p.first - b[k].first) <= tolerance &&
                std::abs(p.second - b[k].second) <= tolerance)
                taken[k] = found = true;
        if (!found)
            return false;
    }
    return true;
}

class NcRoundTripTest : public NcDrillWriterTest,
                        public ::testing::WithParamInterface<RoundTripFormat> {};

TEST_P(NcRoundTripTest, EverySharedDrillFileReadsBackTheSame) {
    const RoundTripFormat& f = GetParam();
    const int32_t tolerance = format_unit(f);
    int files = 0;
    for (const char* relative : k_shared_drill_files) {
        SCOPED_TRACE(relative);
        clear_database(true, true);
        clear_aperture_tables();
        install_tool_diameters();
        init_rout_path_numbering();
        const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + relative;
        if (!import_nc_file(source.c_str(), 1))
            continue; // files the reader refuses are the reader's tests' business
        const LayerContents before = contents_of(1);
        if (before.hits.empty() && before.slots.empty())
            continue;
        // Holes beyond the format's integer digits cannot be written; the writer refuses them.
        NC_EXPORT_OPTIONS o;
        o.format =
            NC_FORMAT{f.language, f.nc_flags, f.format_flags, f.integer_digits, f.decimal_digits};
        o.format1 = f.format1;
        ASSERT_TRUE(write(o, {1}, "round.drl")) << g_last_error_text.str();
        // Read back with the format written (as a user would state it on import).
        g_nc_import_options = NC_IMPORT_OPTIONS{};
        g_nc_import_options.language = int8_t(f.language);
        g_nc_import_options.format.flags = uint8_t(f.format_flags & 0x07);
        g_nc_import_options.format.integer_digits = f.integer_digits;
        g_nc_import_options.format.decimal_digits = f.decimal_digits;
        set_nc_zero_mode(g_nc_import_options, o.format.zero_mode());
        ASSERT_TRUE(import_nc_file(folder.file("round.drl").c_str(), 2)) << g_last_error_text.str();
        g_nc_import_options = NC_IMPORT_OPTIONS{};
        const LayerContents after = contents_of(2);
        // Tools by diameter: the same set within one format unit (the diameters are written
        // with the format's decimals).
        ASSERT_EQ(before.hits.size(), after.hits.size());
        auto a = after.hits.begin();
        for (const auto& [d, points] : before.hits) {
            EXPECT_LE(std::abs(a->first - d), tolerance) << "tool diameter " << d;
            EXPECT_TRUE(near_points(points, a->second, tolerance))
                << points.size() << " hits, " << a->second.size() << " read back";
            ++a;
        }
        if (f.language != NC_WESSEL) {
            size_t slots_before = 0, slots_after = 0;
            for (const auto& [d, v] : before.slots)
                slots_before += v.size();
            for (const auto& [d, v] : after.slots)
                slots_after += v.size();
            EXPECT_EQ(slots_before, slots_after);
        }
        ++files;
    }
    EXPECT_GE(files, 15);
}

// gerbv's renders of two files over one window (inches): dark pixel counts within 0.5 % and no
// differing blob wider than 2 pixels.
void expect_same_gerbv_render(const std::string& theirs_path, const std::string& ours_path,
                              const TestFolder& folder, int dpi, double w, double h, double left,
                              double bottom, bool compare_counts = true) {
    const RENDERED_IMAGE theirs =
        render_with_gerbv(theirs_path, folder.file("theirs.png"), dpi, w, h, left, bottom);
    const RENDERED_IMAGE ours =
        render_with_gerbv(ours_path, folder.file("ours.png"), dpi, w, h, left, bottom);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    ASSERT_GT(theirs.dark_count(), 0);
    const DARK_COMPARISON cmp =
        compare_dark([&](int x, int y) { return bool(ours.dark[size_t(y) * ours.width + x]); },
                     [&](int x, int y) { return bool(theirs.dark[size_t(y) * theirs.width + x]); },
                     ours.width, ours.height);
    if (compare_counts)
        EXPECT_LE(std::abs(cmp.ours - cmp.theirs), cmp.theirs * 0.005 + 1)
            << cmp.ours << " dark pixels against " << cmp.theirs;
    EXPECT_EQ(cmp.wide, 0) << "pixels of differing blobs wider than 2 pixels";
}

// The shared drill files that the comparison of our output with the source in gerbv leaves out
// (skip) or compares by shape only (shape), each with the reason.
const GERBV_EXCLUSION k_nc_gerbv_excluded[] = {
    {"gerbv/test/inputs/empty.xnc", GerbvExcluded::skip, "no holes"},
    {"gerbv/test/inputs/test-out-of-bounds-drill-tool.exc", GerbvExcluded::skip, "no holes"},
    {"gerbv/example/numpres/numpres.pcb.output_unplated-drill.grb", GerbvExcluded::skip,
     "no holes"},
    // Rout paths only, which gerbv does not draw: NcRoutGerbvTest compares them.
    {"gerbv/example/amacro-ref/jj1.drl", GerbvExcluded::skip, "rout only"},
    {"tracespace/gerbers/drill/linear-route.drl", GerbvExcluded::skip, "rout only"},
    {"tracespace/gerbers/drill/arc-route.drl", GerbvExcluded::skip, "rout only"},
    // gerbv reads the source otherwise than its statements say (DrillGerbvComparison_test.cpp
    // gives the details), so its render of the source is no reference.
    {"gerbv/test/inputs/LimeSDR-QPCIe_1v2-RoundHoles.drl", GerbvExcluded::skip,
     "gerbv: holes placed otherwise under conflicting FILE_FORMAT comments"},
    {"gerbv/test/inputs/test-drill-trailing-zero-suppression.exc", GerbvExcluded::skip,
     "gerbv's own guess of the format differs from the format its test project gives"},
    {"gerbv/example/protel-pnp/SE_SG_IF_V2.TXT", GerbvExcluded::skip,
     "gerbv: four-digit coordinates read with leading zeros omitted despite LZ"},
    // Coordinates in more decimals than our 2.4 output: the rounding moves some hole centres
    // across pixel boundaries (0.7 % of the dark pixels), no differing blob wider than 2 pixels.
    {"gerbv/example/nollezappare/ThruHolePlated.ncd", GerbvExcluded::shape,
     "2.4 rounding across pixel boundaries"},
};

// Our Excellon and XNC output of every shared drill file rendered by gerbv against gerbv's render
// of the source file, over the holes' extent: dark pixel counts within 0.5 % and no differing
// blob wider than 2 pixels. The files left out are in k_nc_gerbv_excluded with the reason.
class NcGerbvTest : public NcDrillWriterTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Reads the source into layer 1, writes our file with `write_ours` (its path) and compares
    // the two gerbv renders over the holes' extent.
    void expect_renders_as_source(const std::function<std::string()>& write_ours) {
        const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
        ASSERT_TRUE(import_nc_file(source.c_str(), 1)) << g_last_error_text.str();
        const LayerContents c = contents_of(1);
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN, d = 0;
        auto include = [&](int32_t diameter, int32_t x, int32_t y) {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
            d = std::max(d, diameter);
        };
        for (const auto& [diameter, points] : c.hits)
            for (const auto& [x, y] : points)
                include(diameter, x, y);
        for (const auto& [diameter, slots] : c.slots)
            for (const auto& s : slots) {
                include(diameter, s[0], s[1]);
                include(diameter, s[2], s[3]);
            }
        ASSERT_LT(x0, INT32_MAX);
        const std::string ours_path = write_ours();
        ASSERT_FALSE(ours_path.empty());
        constexpr int k_dpi = 500;
        const double margin = (d + 0.05 * k_inch) / k_inch;
        const double left = std::floor((x0 / double(k_inch) - margin) * k_dpi) / k_dpi;
        const double bottom = std::floor((y0 / double(k_inch) - margin) * k_dpi) / k_dpi;
        const double w = (x1 - x0) / double(k_inch) + 2 * margin,
                     h = (y1 - y0) / double(k_inch) + 2 * margin;
        const GERBV_EXCLUSION* excluded = find_exclusion(k_nc_gerbv_excluded, GetParam());
        expect_same_gerbv_render(gerbv_readable_source(source, folder.file("source.exc")),
                                 ours_path, folder, k_dpi, w, h, left, bottom, excluded == nullptr);
    }
};

TEST_P(NcGerbvTest, OurExcellonRendersAsTheSource) {
    expect_renders_as_source([&] {
        // Inch 2.4 with leading zeros omitted and no digit pattern on the INCH line: the form
        // that gerbv reads without guessing.
        NC_EXPORT_OPTIONS o;
        o.format.format_flags = 0x03;
        o.omit_mn = 1;
        return write(o, {1}, "ours.drl") ? folder.file("ours.drl") : std::string();
    });
}

TEST_P(NcGerbvTest, OurXncRendersAsTheSource) {
    expect_renders_as_source([&] {
        // All tools stated plated: one file.
        for (int tool = 1; tool < TOOL_TABLE::k_tools; ++tool) {
            g_tool_table.types[size_t(tool)] = k_tool_plated;
            g_tool_table.type_defaulted[size_t(tool)] = 0;
        }
        const std::vector<CString> files = export_layer_xnc(folder.file("ours.gbr").c_str(), 1);
        if (files.size() != 1)
            return std::string();
        // XNC writes a slot as a routed move (G00, M15, G01, M16), which gerbv does not draw:
        // such a file goes to gerbv as the Gerber draws of its tools.
        const std::string text = read_whole_file(files[0].GetString());
        if (text.find("\r\nM15\r\n") == std::string::npos)
            return std::string(files[0].GetString());
        std::string problem;
        const std::string gerber = nc_rout_as_gerber(text, problem);
        EXPECT_FALSE(gerber.empty()) << problem << "\n" << text;
        folder.write("ours_xnc.gbr", gerber);
        return gerber.empty() ? std::string() : folder.file("ours_xnc.gbr");
    });
}

// A test case's name from the stem of its file, letters and digits kept.
std::string file_case_name(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = fs::path(info.param).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// The shared drill files less those k_nc_gerbv_excluded leaves out, and the drill files of the
// two KiCad 9 boards (metric, decimal point, plated and non-plated tools in one file).
std::vector<const char*> nc_gerbv_files() {
    std::vector<const char*> out;
    for (const char* file : k_shared_drill_files) {
        const GERBV_EXCLUSION* excluded = find_exclusion(k_nc_gerbv_excluded, file);
        if (!excluded || excluded->how != GerbvExcluded::skip)
            out.push_back(file);
    }
    for (const char* file :
         {"kicad9/StickHub/gerber/StickHub.drl", "kicad9/pic_programmer/gerber/pic_programmer.drl"})
        out.push_back(file);
    return out;
}

INSTANTIATE_TEST_SUITE_P(SharedDrillFiles, NcGerbvTest, ::testing::ValuesIn(nc_gerbv_files()),
                         file_case_name);

// Rout output in gerbv. gerbv does not draw rout mode, so the source program and ours are each
// turned into the Gerber draws of their tools (nc_rout_as_gerber, which knows nothing of our
// reader or writer) and rendered by gerbv over the paths' extent, by the rules above.
class NcRoutGerbvTest : public NcDrillWriterTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(NcRoutGerbvTest, OurRoutRendersAsTheSource) {
    const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    ASSERT_TRUE(fs::exists(source)) << source;
    ASSERT_TRUE(import_nc_file(source.c_str(), 1)) << g_last_error_text.str();
    ASSERT_FALSE(paths_of(1).empty());
    NC_EXPORT_OPTIONS o;
    o.format.format_flags = 0x03; // inch 2.4, leading zeros omitted
    o.omit_mn = 1;
    ASSERT_TRUE(write(o, {1}, "ours.drl")) << g_last_error_text.str();
    std::string problem;
    const std::string theirs = nc_rout_as_gerber(read_whole_file(source), problem);
    ASSERT_FALSE(theirs.empty()) << "source " << problem;
    const std::string ours_text = folder.read("ours.drl");
    const std::string ours = nc_rout_as_gerber(ours_text, problem);
    ASSERT_FALSE(ours.empty()) << "ours " << problem << "\n" << ours_text;
    folder.write("theirs.gbr", theirs);
    folder.write("ours.gbr", ours);
    lRECT box;
    for (const PathShape& p : paths_of(1))
        box.include(p.box);
    // Fine enough that the strokes of jj1's 1 mm tool (0.0394 inch as written, one format unit
    // off 0.03937) stay within the 0.5 % that whole pixels leave.
    constexpr int k_dpi = 2000;
    const double margin = 0.3; // inches: the widest tool's radius and some paper
    const double left = std::floor((box.xmin / double(k_inch) - margin) * k_dpi) / k_dpi;
    const double bottom = std::floor((box.ymin / double(k_inch) - margin) * k_dpi) / k_dpi;
    const double w = (double(box.xmax) - box.xmin) / k_inch + 2 * margin,
                 h = (double(box.ymax) - box.ymin) / k_inch + 2 * margin;
    expect_same_gerbv_render(folder.file("theirs.gbr"), folder.file("ours.gbr"), folder, k_dpi, w,
                             h, left, bottom);
}

INSTANTIATE_TEST_SUITE_P(SharedRoutFiles, NcRoutGerbvTest,
                         ::testing::Values("tracespace/gerbers/drill/linear-route.drl",
                                           "tracespace/gerbers/drill/arc-route.drl",
                                           "gerbv/example/amacro-ref/jj1.drl"),
                         file_case_name);

INSTANTIATE_TEST_SUITE_P(Formats, NcRoundTripTest, ::testing::ValuesIn(k_round_trip_formats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
