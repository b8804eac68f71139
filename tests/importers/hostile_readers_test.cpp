// The readers of outside files under hostile input: small generated files that ask for far more
// work or memory than a drawing, netlist or layout needs, or that are refused part-way. Each is
// refused quickly with an error naming the file and the place, and the job is byte for byte as
// it was before the import (saved and compared).
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/APP_SETTINGS.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/DXF_IMPORT.h"
#include "importers/bitmap_import.h"
#include "importers/GDS_TXT.h"
#include "importers/NETLIST_READER.h"
#include "importers/netlist_import.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "support/database_pads_and_traces.h"
#include "support/foundation_test_folder.h"
#include "support/job_image_bytes.h"
#include "support/netlist_job_env.h"

#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A job the imports must leave alone: pads and traces on layer 2, which has a name.
class HostileReaders : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        build_pads_and_traces_job(0, 2, 5, 3);
        LAYER_DESCRIPTORS[2].set_name("Kept copper");
        before = job_image_bytes();
        g_last_error_text = CString();
    }
    void expect_job_as_before() const {
        const std::vector<uint8_t> now = job_image_bytes();
        EXPECT_TRUE(now == before) << "the refused import changed the job";
    }
    std::string error() const { return g_last_error_text.str(); }
    TestFolder folder;
    std::vector<uint8_t> before;
};

// ---- DXF ---------------------------------------------------------------------------------

std::string group(int code, const std::string& value) {
    return std::to_string(code) + "\n" + value + "\n";
}

std::string dxf_line(const char* layer, double x1, double y1, double x2, double y2) {
    return group(0, "LINE") + group(8, layer) + group(10, std::to_string(x1)) +
           group(20, std::to_string(y1)) + group(11, std::to_string(x2)) +
           group(21, std::to_string(y2));
}

std::string dxf_insert(const std::string& block, int cols) {
    return group(0, "INSERT") + group(8, "L1") + group(2, block) + group(10, "0") +
           group(20, "0") + group(70, std::to_string(cols)) + group(71, "1") + group(44, "1");
}

std::string dxf_block(const std::string& name, const std::string& body) {
    return group(0, "BLOCK") + group(8, "L1") + group(2, name) + group(70, "0") + group(10, "0") +
           group(20, "0") + body + group(0, "ENDBLK");
}

std::string dxf_file(const std::string& blocks, const std::string& entities) {
    return group(0, "SECTION") + group(2, "BLOCKS") + blocks + group(0, "ENDSEC") +
           group(0, "SECTION") + group(2, "ENTITIES") + entities + group(0, "ENDSEC") +
           group(0, "EOF");
}

// `levels` blocks, each inserting the one below `copies` times as an array (the lowest holds
// one line), and the top-level entities: a line on layer L2, then one insert of the highest.
std::string nested_inserts(int levels, int copies) {
    std::string blocks = dxf_block("B0", dxf_line("L1", 0, 0, 1, 0));
    for (int k = 1; k < levels; ++k)
        blocks += dxf_block("B" + std::to_string(k),
                            dxf_insert("B" + std::to_string(k - 1), copies));
    return dxf_file(blocks, dxf_line("L2", 0, 0, 0, 1) +
                                dxf_insert("B" + std::to_string(levels - 1), copies));
}

class HostileDxf : public HostileReaders {
protected:
    bool import(const std::string& text) {
        folder.write("hostile.dxf", text);
        DXF_IMPORT_OPTIONS options;
        options.scale = db_units_per(3);
        options.unit_name = "mm";
        options.override_units = true;
        return import_dxf_with(folder.file("hostile.dxf").c_str(), 3, options);
    }
};

// Ten levels of 1000 copies ask for 10^30 lines, three levels for 10^9: both are refused from
// the counts alone, before one copy is made, naming the file and the INSERT's line.
TEST_F(HostileDxf, NestedInsertsAreCountedBeforeTheyAreExpanded) {
    for (const int levels : {3, 10}) {
        SCOPED_TRACE(levels);
        g_last_error_text = CString();
        EXPECT_FALSE(import(nested_inserts(levels, 1000)));
        EXPECT_NE(error().find("hostile.dxf line #"), std::string::npos) << error();
        EXPECT_NE(error().find("limit of 20000000 elements"), std::string::npos) << error();
        EXPECT_NE(error().find("BLOCK \"B" + std::to_string(levels - 1) + "\""),
                  std::string::npos)
            << error();
        expect_job_as_before();
        EXPECT_EQ(LAYER_DESCRIPTORS[3].name, CString());
    }
}

// The same nesting within the limit is expanded in full.
TEST_F(HostileDxf, NestedInsertsWithinTheLimitAreExpanded) {
    ASSERT_TRUE(import(nested_inserts(3, 20))) << error();
    // Layer L2 (the first top-level element) is layer 3, L1 layer 4.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[4].count_elements() +
                  ELEMENT_TABLES[1].layers[4].count_elements(),
              20 * 20 * 20);
}

// A block that inserts itself is refused after the line before it was read: that line and
// its layer's name do not stay.
TEST_F(HostileDxf, ASelfInsertingBlockLeavesNothing) {
    const std::string blocks = dxf_block("LOOP", dxf_line("L1", 0, 0, 1, 1) + dxf_insert("LOOP", 1));
    EXPECT_FALSE(import(dxf_file(blocks, dxf_line("L2", 0, 0, 2, 0) + dxf_insert("LOOP", 1))));
    EXPECT_NE(error().find("BLOCK \"LOOP\" inserts itself"), std::string::npos) << error();
    EXPECT_NE(error().find("hostile.dxf line #"), std::string::npos) << error();
    expect_job_as_before();
}

// A HATCH's polyline path that starts again (92) and announces no vertex count before a y: the
// y has no vertex to belong to and is passed over (found by fuzzing: the y was written to the
// vertex before an empty path's first). The drawing is read, or refused, without a fault.
TEST_F(HostileDxf, AHatchYWithoutItsVertexIsPassedOver) {
    const std::string hatch = group(0, "HATCH") + group(8, "L1") + group(92, "3") + group(93, "4") +
                              group(10, "") + group(92, "3") + group(93, "") + group(20, "1");
    for (const std::string& text :
         {dxf_file("", hatch), std::string("  0\nHATCH\n92\n3\n93\n4\n10\n\n92\n3\n93\n\n20\n")}) {
        g_last_error_text = CString();
        if (!import(text))
            expect_job_as_before();
    }
}

} // namespace

// dxflib's parser keeps the type of the entity it is reading in a member that its constructor
// leaves unset (its whole-file reader sets it; the groups are fed to it one at a time here). On
// memory that held a point's type before, the first 0 group ended a phantom POINT at the
// origin (found by valgrind on the fuzz corpus). The heap is dirtied with that type in
// blocks of the parser's size first; the drawing gives its one line and nothing else.
TEST_F(HostileDxf, TheParserStartsWithNoEntityWhateverTheHeapHeld) {
    // Every other block is kept until the import is done, so that the freed ones stay apart
    // (blocks of exactly the parser's size, for the allocator to hand out again).
    std::vector<void*> dirty;
    for (int k = 0; k < 256; ++k) {
        auto* words = static_cast<int*>(::operator new(sizeof(DL_Dxf)));
        std::fill(words, words + sizeof(DL_Dxf) / sizeof(int), DL_ENTITY_POINT);
        dirty.push_back(words);
    }
    for (size_t k = 0; k < dirty.size(); k += 2)
        ::operator delete(dirty[k]);
    const bool read = import(dxf_file("", dxf_line("L1", 1, 1, 2, 1)));
    for (size_t k = 1; k < dirty.size(); k += 2)
        ::operator delete(dirty[k]);
    ASSERT_TRUE(read) << error();
    int64_t elements = 0;
    for (int layer = 3; layer <= 255; ++layer)
        for (int t = 0; t < 4; ++t)
            elements += ELEMENT_TABLES[t].layers[layer].count_elements();
    EXPECT_EQ(elements, 1) << "the drawing's line alone";
    EXPECT_EQ(LAYER_DESCRIPTORS[4].name, CString()) << "no layer for a phantom entity";
}

// A line width that an INSERT's scale puts beyond the coordinate range has no aperture: the
// import is refused at the INSERT's line (found by fuzzing: UndefinedBehaviorSanitizer,
// "1.29921e+18 is outside the range of representable values of type 'int'" in the D code's size).
TEST_F(HostileDxf, AWidthScaledBeyondTheRangeIsRefusedAtItsInsert) {
    const std::string wide = group(0, "LINE") + group(8, "L1") + group(39, "1") + group(10, "0") +
                             group(20, "0") + group(11, "1") + group(21, "0");
    const std::string far = group(0, "INSERT") + group(8, "L1") + group(2, "WIDE") +
                            group(10, "0") + group(20, "0") + group(41, "1e12") + group(42, "1e12");
    EXPECT_FALSE(import(dxf_file(dxf_block("WIDE", wide), far)));
    EXPECT_NE(error().find("hostile.dxf line #"), std::string::npos) << error();
    EXPECT_NE(error().find("INSERT of BLOCK \"WIDE\": a width of"), std::string::npos) << error();
    EXPECT_NE(error().find("is beyond the coordinate range"), std::string::npos) << error();
    expect_job_as_before();
}

// ---- GDS-TXT -----------------------------------------------------------------------------

// Unit sizes that are not finite, not positive, or so large or small that one file unit
// leaves the coordinate range or falls below a billionth of a database unit, are refused at
// their line before any coordinate is scaled.
TEST_F(HostileReaders, GdsTxtUnitsOutOfRangeAreRefusedBeforeUse) {
    for (const char* unit : {"1e309", "-1e309", "nan", "inf", "0", "-1", "1e300", "1e-300"}) {
        SCOPED_TRACE(unit);
        const std::string text = std::string("HEADER;\nBGNLIB\nUNITS\nPHYSUNITS ") + unit +
                                 "\nBOUNDARY\nLAYER 1;\nX:1; Y:1;\nX:2; Y:1;\nX:2; Y:2;\nENDEL\n"
                                 "ENDLIB\n";
        folder.write("units.txt", text);
        g_last_error_text = CString();
        EXPECT_FALSE(GDS_TXT_READER(true, false).import_file(folder.file("units.txt").c_str(), 3));
        EXPECT_NE(error().find("Incorrect units"), std::string::npos) << error();
        EXPECT_NE(error().find("line #4: PHYSUNITS"), std::string::npos) << error();
        EXPECT_NE(error().find("units.txt"), std::string::npos) << error();
        expect_job_as_before();
    }
}

// A path's band lies half its width beside its points: a width that would put the band's edges
// outside the coordinate range is refused at its line (the edges were converted to 32-bit
// coordinates unchecked). The second file is the fuzzer's reproducer: "1e,9" reads as one
// metre a file unit, and ten of them are wider than the range.
TEST_F(HostileReaders, GdsTxtPathWidthsBeyondTheRangeAreRefused) {
    char unit[32];
    std::snprintf(unit, sizeof unit, "%.17g", 10 / (db_units_per(3) * 1000.0));
    const std::string wide = std::string("UNITS 0.001 ") + unit +
                             ";\nPATH\nLAYER 1;\nPATHTYPE 0;\nWIDTH 300000000;\nXY 100000000: "
                             "0\n0: 0\nENDEL\nENDLIB\n";
    const std::string fuzzed("HEADER;\nBGGLIB\nUNITS 0.001 1e,9;\nBOUNDAR;\nENDEL\nPATH\nLAYER "
                             "13\nPATHTYPE 0;\nWIDTH 10;\nXY 0: 0\x02"
                             "10: 0\nENDLAYER 13\nPATHTYPE 0;\n1:2WIDTH\xff\xff\xff\xff\xff\xff"
                             " 10;\nXY 0: 0\x02"
                             "10: 0\nENDEL\nENDLIB\n");
    struct Case {
        const char* what;
        const std::string& text;
        const char* width;
    };
    for (const Case& c : {Case{"ten units a band", wide, "Width 300000000 is too large"},
                          Case{"the fuzzer's file", fuzzed, "Width 10 is too large"}}) {
        SCOPED_TRACE(c.what);
        folder.write("wide.txt", c.text);
        g_last_error_text = CString();
        EXPECT_FALSE(GDS_TXT_READER(true, false).import_file(folder.file("wide.txt").c_str(), 3));
        EXPECT_NE(error().find(c.width), std::string::npos) << error();
        EXPECT_NE(error().find("At line #"), std::string::npos) << error();
        EXPECT_NE(error().find("wide.txt"), std::string::npos) << error();
        expect_job_as_before();
    }
}

// Too many layers is found after the file was read and before anything is placed; the job
// stays as it was.
TEST_F(HostileReaders, GdsTxtTooManyLayersLeavesTheJob) {
    folder.write("layers.txt", "UNITS 0.001 1e-9;\nBOUNDARY\nLAYER 1;\nXY 0: 0\n0: 5\n5: 5\nENDEL\n"
                               "BOUNDARY\nLAYER 400;\nXY 0: 0\n0: 5\n5: 5\nENDEL\nENDLIB\n");
    EXPECT_FALSE(GDS_TXT_READER(true, true).import_file(folder.file("layers.txt").c_str(), 3));
    EXPECT_NE(error().find("too many layers"), std::string::npos) << error();
    expect_job_as_before();
}

// ---- IPC-2581 ----------------------------------------------------------------------------

// The one step's layer is named and typed before the hole that has no shape refuses the file:
// neither the name nor the type stays on the empty layer.
TEST_F(HostileReaders, ARefusedIpc2581FileLeavesNoLayerNamesOrTypes) {
    folder.write("refused.xml",
                 "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"B\"><Ecad><CadHeader "
                 "units=\"MILLIMETER\"/><CadData><LayerDesc><Layer name=\"TOP\" "
                 "layerFunction=\"SIGNAL\" side=\"TOP\"/><Layer name=\"BOTTOM\" "
                 "layerFunction=\"SIGNAL\" side=\"BOTTOM\"/></LayerDesc><StepList><Step "
                 "name=\"s\"><LayerFeature layerRef=\"TOP\"><Set><Hole x=\"1\" y=\"1\" "
                 "diameter=\"1\"/></Set></LayerFeature></Step></StepList></CadData></Ecad>"
                 "</IPC-2581>\n");
    EXPECT_FALSE(import_ipc2581(folder.file("refused.xml").c_str(), 3));
    EXPECT_NE(error().find("Cannot determine shape for Hole"), std::string::npos) << error();
    EXPECT_NE(error().find("refused.xml"), std::string::npos) << error();
    expect_job_as_before();
    for (int layer = 3; layer <= 6; ++layer)
        EXPECT_EQ(LAYER_DESCRIPTORS[layer].name, CString()) << layer;
}

// ---- bitmaps -----------------------------------------------------------------------------

// A 1-bit bitmap of w x h pixels, bottom-up, pixel (x, y) (y from the top) dark where `dark`
// says; palette 0 black, 1 white.
template <typename DARK>
std::string one_bit_bmp(int w, int h, DARK dark) {
    const size_t stride = (size_t(w) + 31) / 32 * 4;
    const size_t offset = 14 + 40 + 8;
    std::string s(offset + stride * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = char(v >> (8 * i));
    };
    s[0] = 'B';
    s[1] = 'M';
    put32(2, uint32_t(s.size()));
    put32(10, uint32_t(offset));
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    s[26] = 1;
    s[28] = 1;
    put32(38, 2835);
    put32(42, 2835);
    put32(58, 0x00FFFFFF); // entry 1 white
    for (int y = 0; y < h; ++y) {
        char* row = &s[offset + stride * size_t(h - 1 - y)];
        for (int x = 0; x < w; ++x)
            if (!dark(x, y))
                row[x >> 3] = char(row[x >> 3] | (0x80 >> (x & 7)));
    }
    return s;
}

class HostileBitmap : public HostileReaders {
protected:
    void SetUp() override {
        HostileReaders::SetUp();
        g_app_settings.set(settings_field::bitmap_options, uint8_t(1)); // dark pixels are copper
        g_app_settings.set(settings_field::bitmap_white_threshold, 20.0);
        before = job_image_bytes();
    }
    void TearDown() override {
        g_app_settings.reset_to_defaults();
        HostileReaders::TearDown();
    }
};

// Every dark pixel of a checkerboard is a ring of its own: 500 x 500 pixels (31 KB) make
// 125,000 polygons, traced and grouped in time linear in the pixels (it took more than a
// minute when each ring was grouped against the others).
TEST_F(HostileBitmap, ACheckerboardTracesInLinearTime) {
    folder.write("checker.bmp", one_bit_bmp(500, 500, [](int x, int y) { return (x + y) % 2; }));
    ASSERT_TRUE(import_bitmap(folder.file("checker.bmp").c_str(), 3)) << error();
    int groups = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[3].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                ++groups;
    EXPECT_EQ(groups, 500 * 500 / 2);
}

// A ring inside a hole of another ring is an outline of its own; holes go to the outline
// they lie in, even beside other components.
TEST_F(HostileBitmap, HolesGoToTheComponentAroundThem) {
    // Two frames side by side, the left one with a dot inside its hole.
    auto dark = [](int x, int y) {
        const int fx = x % 10;
        const bool frame = y >= 1 && y <= 8 && fx >= 1 && fx <= 8 &&
                           (y == 1 || y == 8 || fx == 1 || fx == 8);
        const bool dot = x < 10 && y >= 4 && y <= 5 && fx >= 4 && fx <= 5;
        return frame || dot;
    };
    folder.write("frames.bmp", one_bit_bmp(20, 10, dark));
    ASSERT_TRUE(import_bitmap(folder.file("frames.bmp").c_str(), 3)) << error();
    std::vector<int> holes;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[3].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                int n = 0;
                for (lPOLY* p = static_cast<POLY_ITEM*>(i)->group.polygons->next; p; p = p->next)
                    ++n;
                holes.push_back(n);
            }
    std::sort(holes.begin(), holes.end());
    EXPECT_EQ(holes, (std::vector<int>{0, 1, 1}));
}

// A 4000 x 4000 checkerboard (2 MB) would trace into 32 million corners: refused from a count
// over the pixel corners, before anything is traced, naming the file; the job stays.
TEST_F(HostileBitmap, TooManyCornersAreRefusedBeforeTracing) {
    folder.write("big.bmp", one_bit_bmp(4000, 4000, [](int x, int y) { return (x + y) % 2; }));
    EXPECT_FALSE(import_bitmap(folder.file("big.bmp").c_str(), 3));
    EXPECT_NE(error().find("big.bmp: the copper of the picture of 4000 x 4000 pixels traces into "
                           "32000000 corners, more than the 8000000"),
              std::string::npos)
        << error();
    expect_job_as_before();
}

// 8200 x 8200 pixels (8 MB at 1 bit each) are more than the pixel limit: refused by the
// count before any pixel is looked at.
TEST_F(HostileBitmap, TooManyPixelsAreRefused) {
    std::string bmp = one_bit_bmp(8, 8, [](int, int) { return true; });
    const size_t offset = 14 + 40 + 8, stride = (8200 + 31) / 32 * 4;
    for (const size_t at : {size_t(18), size_t(22)}) {
        bmp[at] = char(8200 & 0xFF);
        bmp[at + 1] = char(8200 >> 8);
    }
    bmp.resize(offset + stride * 8200, '\0');
    folder.write("wide.bmp", bmp);
    EXPECT_FALSE(import_bitmap(folder.file("wide.bmp").c_str(), 3));
    EXPECT_NE(error().find("wide.bmp: the picture of 8200 x 8200 pixels has more than "
                           "67108864 pixels"),
              std::string::npos)
        << error();
    expect_job_as_before();
}

// ---- netlists (IPC-D-356) ----------------------------------------------------------------

// A test record of net N<n % 5000> at a point of its own: the fixed columns of a card image.
std::string test_record(int n) {
    std::string r(80, ' ');
    auto put = [&r](int column, const std::string& text) { r.replace(column - 1, text.size(), text); };
    put(1, "327N" + std::to_string(n % 5000));
    put(21, "U" + std::to_string(n % 300));
    put(27, "-" + std::to_string(n % 7 + 1));
    char at[32];
    std::snprintf(at, sizeof at, "A01X+%06dY+%06d", 1000 + (n % 1000) * 10,
                  1000 + (n / 1000) * 10);
    put(39, at);
    put(58, "X0050Y0000R000");
    return r + "\n";
}

long max_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Record 7 is bad and almost a gigabyte follows it (a sparse file of blank bytes): the error
// names record 7 and the file, and comes from the first buffer read; the file is never held whole
// (the process grows by far less than the file), and the job stays as it was.
TEST_F(HostileReaders, ABadNetlistRecordIsReportedAtOnce) {
    std::string head;
    for (int n = 1; n <= 6; ++n)
        head += test_record(n);
    head += "#bad record\n";
    folder.write("bad.ipc", head);
    std::filesystem::resize_file(folder.file("bad.ipc"), (uint64_t(1) << 30) - 1);
    const long before_kib = max_rss_kib();
    EXPECT_FALSE(import_netlist(folder.file("bad.ipc").c_str(), "bad.ipc", 3));
    EXPECT_LT(max_rss_kib() - before_kib, 256 * 1024) << "the file was read whole";
    // The record and the file it lies in.
    EXPECT_NE(error().find("Record #7. Unexpected character encountered: 35, in "),
              std::string::npos)
        << error();
    EXPECT_NE(error().find("bad.ipc"), std::string::npos) << error();
    expect_job_as_before();
}

// One record more than the limit ends the read at that record, naming it and the file; the
// records before it are not imported.
TEST_F(HostileReaders, TheRecordLimitEndsTheReadAtItsRecord) {
    std::string text;
    for (int n = 1; n <= 1001; ++n)
        text += test_record(n);
    NETLIST_READER reader;
    reader.max_records = 1000;
    reader.open_text(text, "'many.ipc'");
    struct : INetlistSink {
        void collect_aperture(NETLIST_READER&) override {}
        void add_netlist_feature(NETLIST_READER&, bool) override {}
        void add_net_element(NETLIST_READER&, bool) override {}
        void describe_layer(NETLIST_READER&, int, int, const CString&) override {}
    } sink;
    try {
        reader.read_netlist_records(NetlistPass::survey, 0, 1, sink);
        ADD_FAILURE() << "the record past the limit was read";
    } catch (const KRV_EXC_BASE&) {
        EXPECT_NE(error().find("Record #1001. More than 1000 records, the limit of one net file, "
                               "in 'many.ipc'"),
                  std::string::npos)
            << error();
    }
    // The whole file imports under the stated limit of 2,000,000 records.
    folder.write("many.ipc", text);
    EXPECT_TRUE(import_netlist(folder.file("many.ipc").c_str(), "many.ipc", 3)) << error();
    int imported = 0;
    for (int layer = 3; layer <= 255; ++layer)
        imported += ELEMENT_TABLES[0].layers[layer].count_elements();
    EXPECT_EQ(imported, 1001);
}

// A cancel (here requested before the read, as an automation client's Ctrl+C is) stops the
// netlist import at its first abort poll, 4096 records in, and takes back what it had made.
TEST_F(HostileReaders, ACancelledNetlistImportLeavesTheJob) {
    std::string text;
    for (int n = 1; n <= 10000; ++n)
        text += test_record(n);
    folder.write("cancelled.ipc", text);
    request_call_abort();
    EXPECT_FALSE(import_netlist(folder.file("cancelled.ipc").c_str(), "cancelled.ipc", 3));
    EXPECT_FALSE(take_call_abort()) << "the import never polled";
    expect_job_as_before();
}
