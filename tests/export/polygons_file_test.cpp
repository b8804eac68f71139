// The polygons file: its byte layout, the unit conversion on reading, the copper filter, every
// malformed or truncated file (refused with the container empty and the transform and file
// scale as they were), the private temporary file, and the copper of the tracespace boards
// written, read and written again byte for byte, with the group areas checked by an independent
// reader (tests/export/polygons_file_areas.py, shapely).

#include "database/LYDESC.h"
#include "export/polygons_file.h"
#include "fine_gerber_import_env.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/import_dispatch.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"
#include "support/boolean_engine_guard.h"
#include "support/merged_layer_area.h"
#include "support/program_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

// The streambuf iterator reads raw bytes, so blanks and line ends are kept and binary content
// compares exactly. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// The unnamed stream is destroyed at the end of the statement, so the data is flushed and the file
// closed before a test opens it for reading. An existing file is truncated, which lets the loops
// below reuse one name.
void write_bytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                std::streamsize(b.size()));
}
// Appends the low byte first: 320 (hex 140) becomes 40 01 00 00, and -1 becomes four FF bytes. The
// cast to unsigned before the shift keeps negative values well defined.
void put(std::vector<uint8_t>& b, int32_t v) {
    for (int k = 0; k < 4; ++k)
        b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}
// The text has 26 bytes and strlen leaves out its terminating zero, which is therefore pushed by
// hand. With the unit byte the header is 28 bytes long, so the first 32-bit number of a file
// starts at offset 28.
std::vector<uint8_t> header(uint8_t unit) {
    const char* h = "Korvath polygons file V1\r\n";
    std::vector<uint8_t> b(h, h + std::strlen(h));
    b.push_back(0);
    b.push_back(unit);
    return b;
}
// One group of one square polygon of side s at (x, y).
void put_square_group(std::vector<uint8_t>& b, int32_t x, int32_t y, int32_t s, int32_t tag = -64) {
    // The group's polygon count comes first, then for the polygon the number of coordinate words
    // (8) and of vertices (4), then the eight words. With the tag a group takes 13 numbers or 52
    // bytes; the cut positions in the truncation test depend on this.
    put(b, 1);
    put(b, 8);
    put(b, 4);
    put(b, 0);
    for (int32_t v : {x, y, x + s, y, x + s, y + s, x, y + s})
        put(b, v);
    // The tag follows the polygons and closes the group, so a reader has to get through every
    // vertex array to reach it.
    put(b, tag);
}

// The first polygon is the outline and those after it are holes. Taking absolute values makes the
// result independent of the winding direction: an outline of 10000 with a hole of 400 gives 9600.
// A group without polygons gives 0.
double group_area(const lPOLYGROUP& g) {
    double a = 0;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        a += p == g.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
    return a;
}

} // namespace

class PolygonsFileTest : public FineGerberImportEnv {
protected:
    // Returns by value, so the c_str() of a call stays valid just until the end of the full
    // expression it is used in.
    std::string file(const char* name) { return folder.file(name); }
    EngineGuard engine;
};

// After the header each entry is written as its board layer number, its group count and its
// groups; the number -1 ends the file. The expected unit byte is taken from the current user unit,
// so the test does not depend on which one is set.
TEST_F(PolygonsFileTest, EmptyContainerAndEmptyEntryLayout) {
    POLYGONS_BY_BOARD_LAYER c;
    ASSERT_TRUE(c.write_polygons_file(file("a.pol").c_str(), false));
    std::vector<uint8_t> expected = header(uint8_t(current_user_unit()));
    put(expected, -1);
    EXPECT_EQ(bytes_of(file("a.pol")), expected);

    // What makes an entry exist is its array pointer and not its count: an allocated array with no
    // groups is still written as a 7 and a 0, and comes back as a non-null array. The layer count
    // ignores such an entry.
    c.entries[7].array = new POLYGON_ENTRY[1];
    c.entries[7].count = 0;
    ASSERT_TRUE(c.write_polygons_file(file("b.pol").c_str(), false));
    expected = header(uint8_t(current_user_unit()));
    put(expected, 7);
    put(expected, 0);
    put(expected, -1);
    EXPECT_EQ(bytes_of(file("b.pol")), expected);
    EXPECT_EQ(c.count_polygon_layers(), 0);

    POLYGONS_BY_BOARD_LAYER back;
    ASSERT_TRUE(back.read_polygons_file(file("b.pol").c_str()));
    EXPECT_NE(back.entries[7].array, nullptr);
    EXPECT_EQ(back.entries[7].count, 0);
}

TEST_F(PolygonsFileTest, UnitSystemOfTheFileIsConvertedAndTheTransformRestored) {
    // An inch file: into the inch job unchanged, into a metric job times 2.54.
    std::vector<uint8_t> b = header(k_unit_mil);
    put(b, 3);
    put(b, 1);
    put_square_group(b, 1000, 2000, 500, 5 * 64);
    put(b, -1);
    write_bytes(file("inch.pol"), b);

    POLYGONS_BY_BOARD_LAYER c;
    ASSERT_TRUE(c.read_polygons_file(file("inch.pol").c_str()));
    ASSERT_EQ(c.entries[3].count, 1);
    EXPECT_EQ(c.entries[3].array[0].group->tag, 5 * 64);
    EXPECT_EQ(c.entries[3].array[0].group->outline()->box, lRECT(1000, 2000, 1500, 2500));

    // Taken outside the metric scope and compared inside it after the read, so a file scale left
    // changed by the conversion would show up.
    const double scale_before = g_file_scale;
    {
        UnitsScope metric(1000, k_unit_mm);
        // Reads into the container that already holds the inch version. The count must still be 1,
        // since a read replaces the content and does not add to it. The conversion gives 1000 *
        // 2.54 = 2540 and 2500 * 2.54 = 6350.
        ASSERT_TRUE(c.read_polygons_file(file("inch.pol").c_str()));
        ASSERT_EQ(c.entries[3].count, 1);
        EXPECT_EQ(c.entries[3].array[0].group->outline()->box, lRECT(2540, 5080, 3810, 6350));
        EXPECT_TRUE(is_identity_transform());
        EXPECT_EQ(g_file_scale, scale_before);

        // A coordinate that the conversion would carry past the limits is refused.
        std::vector<uint8_t> far = header(k_unit_mil);
        // 450000000 * 2.54 is 1143000000, which still fits in 32 bits. The refusal therefore has
        // to come from a check of the coordinate limits, not from a wrapped number.
        put(far, 3);
        put(far, 1);
        put_square_group(far, 450000000, 0, 1000);
        put(far, -1);
        write_bytes(file("far.pol"), far);
        // Emptied before the call so that the text found afterwards can only come from this read.
        g_last_error_text.Empty();
        EXPECT_FALSE(c.read_polygons_file(file("far.pol").c_str()));
        EXPECT_EQ(c.count_polygon_layers(), 0);
        EXPECT_NE(std::string(g_last_error_text.GetString()).find("beyond the limits"),
                  std::string::npos)
            << g_last_error_text.GetString();

        // An arc whose ends do not lie on its circle cannot be converted (found by fuzzing: the
        // conversion's arc fit failed with an internal error that ended the program).
        g_last_error_text.Empty();
        EXPECT_FALSE(c.read_polygons_file(
            (std::string(QUILLON_SOURCE_DIR) + "/tests/export/data/polygons_bad_arc.pol").c_str()));
        EXPECT_EQ(c.count_polygon_layers(), 0);
        EXPECT_NE(std::string(g_last_error_text.GetString()).find("cannot be converted"),
                  std::string::npos)
            << g_last_error_text.GetString();
        EXPECT_TRUE(is_identity_transform());
    }
    EXPECT_TRUE(is_identity_transform());
}

TEST_F(PolygonsFileTest, DegenerateGroupIsDroppedAndCounted) {
    std::vector<uint8_t> b = header(k_unit_inch);
    put(b, 2);
    // The file announces two groups and the second has no area. Dropping it is not an error: the
    // read succeeds and the entry's count is the number of groups kept, 1, not the number
    // announced.
    put(b, 2);
    put_square_group(b, 0, 0, 100);
    // A group whose outline has two plain vertices only.
    put(b, 1);
    // Four words for two vertices, so the lengths agree with each other and the group is dropped
    // for its shape, not refused as malformed.
    put(b, 4);
    put(b, 2);
    put(b, 0);
    for (int32_t v : {0, 0, 100, 0})
        put(b, v);
    put(b, -64);
    put(b, -1);
    write_bytes(file("d.pol"), b);
    POLYGONS_BY_BOARD_LAYER c;
    ASSERT_TRUE(c.read_polygons_file(file("d.pol").c_str()));
    EXPECT_EQ(c.entries[2].count, 1);
    EXPECT_EQ(c.count_polygon_layers(), 1);
}

TEST_F(PolygonsFileTest, CopperOnlyJudgesUnclaimedBoardLayersByLayerZero) {
    // Board layer 200 is claimed by no layer, whatever earlier tests of the process left.
    std::vector<int> board_numbers;
    // The descriptors are global to the process, so their board numbers are saved here and put
    // back at the end. Zeroing them all leaves layer 1, set below, as the one claimant of a board
    // layer.
    for (auto& d : LAYER_DESCRIPTORS) {
        board_numbers.push_back(d.bnum);
        d.bnum = 0;
    }
    POLYGONS_BY_BOARD_LAYER c;
    c.add_group(1, new lPOLYGROUP(lPOLY(lRECT(0, 0, 10, 10))));
    c.add_group(200, new lPOLYGROUP(lPOLY(lRECT(0, 0, 10, 10))));
    LAYER_DESCRIPTORS[1].type = k_lt_sig;
    LAYER_DESCRIPTORS[1].bnum = 1;
    // Board layer 200 has no descriptor of its own, so the type of layer 0 decides for it. With
    // this type it is left out of the file, while board layer 1 is kept through its signal layer.
    LAYER_DESCRIPTORS[0].type = k_lt_oth;
    ASSERT_TRUE(c.write_polygons_file(file("c.pol").c_str(), true));
    POLYGONS_BY_BOARD_LAYER back;
    ASSERT_TRUE(back.read_polygons_file(file("c.pol").c_str()));
    EXPECT_EQ(back.entries[1].count, 1);
    EXPECT_EQ(back.entries[200].array, nullptr);

    // Just the type of layer 0 changes, and the same container now writes board layer 200 as well.
    LAYER_DESCRIPTORS[0].type = k_lt_sig;
    ASSERT_TRUE(c.write_polygons_file(file("c.pol").c_str(), true));
    ASSERT_TRUE(back.read_polygons_file(file("c.pol").c_str()));
    EXPECT_EQ(back.entries[200].count, 1);
    LAYER_DESCRIPTORS[0].type = k_lt_oth;
    size_t k = 0;
    for (auto& d : LAYER_DESCRIPTORS)
        d.bnum = board_numbers[k++];
}

TEST_F(PolygonsFileTest, MalformedFilesLeaveTheContainerEmpty) {
    // Each case pairs a complete file with the complaint expected for it. Files whose opening text
    // is not recognised are refused silently; those with a valid opening but bad content must also
    // leave an error text.
    struct CASE {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message; // part of the error text; null: refused without a message
    };
    auto file_with = [](uint8_t unit, const std::function<void(std::vector<uint8_t>&)>& body) {
        std::vector<uint8_t> b = header(unit);
        body(b);
        return b;
    };
    std::vector<uint8_t> version2(header(0));
    // Index 23 is the digit after the V, as 22 characters come before that letter.
    version2[23] = '2';
    // In the case of the repeated board layer both entries have a group count of 0, so a duplicate
    // has to be noticed by the entry's presence and not by its groups.
    const std::vector<CASE> cases = {
        {"version 2", version2, nullptr},
        {"not a polygons file", {'h', 'e', 'l', 'l', 'o', 0, 0}, nullptr},
        {"unit byte", file_with(9, [](auto& b) { put(b, -1); }), "unit byte 9"},
        {"board layer 256", file_with(0, [](auto& b) { put(b, 256); put(b, 0); put(b, -1); }),
         "board layer number 256"},
        {"twice", file_with(0, [](auto& b) { put(b, 4); put(b, 0); put(b, 4); put(b, 0); put(b, -1); }),
         "board layer 4 comes twice"},
        {"negative groups", file_with(0, [](auto& b) { put(b, 4); put(b, -3); put(b, -1); }),
         "negative group count"},
        {"no polygons",
         file_with(0, [](auto& b) { for (int32_t v : {4, 1, 0, -64, -1, -1, -1}) put(b, v); }),
         "group without polygons"},
        {"bad arc flags",
         file_with(0,
                   [](auto& b) {
                       put(b, 4);
                       put(b, 1);
                       put(b, 1);
                       // All 11 words promised here are present below, so the reader gets the
                       // whole array and has to reject it for its content, not for its length.
                       put(b, 11);
                       put(b, 2);
                       put(b, 1);
                       for (int32_t v : {0, 0, 0x7FFFFFFF, 0, 10, 10, 7, 10, 0, 20, 20})
                           put(b, v);
                       put(b, -64);
                       put(b, -1);
                   }),
         "malformed vertex array"},
        {"negative length",
         file_with(0,
                   [](auto& b) {
                       put(b, 4);
                       put(b, 1);
                       put(b, 1);
                       // A negative length has to be caught before it serves as a size, since -2
                       // converted to an unsigned size is a huge number.
                       put(b, -2);
                       put(b, 0);
                       put(b, 0);
                       put(b, -64);
                       put(b, -1);
                   }),
         "negative polygon length"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(file("m.pol"), c.bytes);
        POLYGONS_BY_BOARD_LAYER p;
        // The container starts with a group on board layer 4, so finding it empty afterwards
        // proves that a refused read clears the old content.
        p.add_group(4, new lPOLYGROUP(lPOLY(lRECT(0, 0, 10, 10))));
        g_last_error_text.Empty();
        EXPECT_FALSE(p.read_polygons_file(file("m.pol").c_str()));
        EXPECT_EQ(p.count_polygon_layers(), 0);
        for (const auto& e : p.entries)
            EXPECT_EQ(e.array, nullptr);
        if (c.message) {
            EXPECT_NE(std::string(g_last_error_text.GetString()).find(c.message), std::string::npos)
                << g_last_error_text.GetString();
            // The message must name the file as well as the problem.
            EXPECT_NE(std::string(g_last_error_text.GetString()).find("m.pol"), std::string::npos);
        }
        EXPECT_TRUE(is_identity_transform());
    }
}

// A file that ends too early is reported by an exception, unlike the malformed files above, for
// which the read returns false. The container and the transform must be left in order on this path
// too.
TEST_F(PolygonsFileTest, TruncatedFilesThrowWithTheContainerEmpty) {
    std::vector<uint8_t> whole = header(k_unit_mil);
    put(whole, 1);
    put(whole, 3);
    for (int k = 0; k < 3; ++k)
        put_square_group(whole, 100 * k, 0, 50);
    put(whole, -1);
    const double scale_before = g_file_scale;
    UnitsScope metric(1000, k_unit_mm); // the file needs the unit transform
    // The whole file has 196 bytes: 28 of header, 8 for layer and group count, three groups of 52
    // and the end mark. The cuts fall inside the layer number (30), after the first group's
    // polygon count (40), after its first vertex (60), one byte short of the last tag (191) and
    // inside the end mark (195).
    for (size_t cut : {size_t(30), size_t(40), size_t(60), whole.size() - 5, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        write_bytes(file("t.pol"), std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
        POLYGONS_BY_BOARD_LAYER p;
        EXPECT_THROW(p.read_polygons_file(file("t.pol").c_str()), KRV_EXCEPTION);
        EXPECT_EQ(p.count_polygon_layers(), 0);
        EXPECT_EQ(p.entries[1].array, nullptr);
        EXPECT_TRUE(is_identity_transform());
        EXPECT_EQ(g_last_error_code, 100);
    }
    // A huge group count in a short file is a truncation too, not an allocation.
    std::vector<uint8_t> huge = header(0);
    put(huge, 1);
    // Announces 2147483647 groups with four bytes left in the file. Reserving memory by this count
    // before reading would ask for gigabytes.
    put(huge, 0x7FFFFFFF);
    put(huge, -1);
    write_bytes(file("h.pol"), huge);
    POLYGONS_BY_BOARD_LAYER p;
    EXPECT_THROW(p.read_polygons_file(file("h.pol").c_str()), KRV_EXCEPTION);
    EXPECT_EQ(p.count_polygon_layers(), 0);
    (void)scale_before;
}

TEST_F(PolygonsFileTest, TemporaryFileIsPrivateAndImportFailureIsReported) {
    POLYGONS_BY_BOARD_LAYER c;
    // Makes board layer 1 a signal layer, so its group passes the copper filter if the writer
    // applies one.
    LAYER_DESCRIPTORS[1].type = k_lt_sig;
    LAYER_DESCRIPTORS[1].bnum = 1;
    c.add_group(1, new lPOLYGROUP(lPOLY(lRECT(0, 0, 10, 10))));
    ASSERT_TRUE(c.write_polygons_temp_file());
    const std::string temp = g_polygons_temp_file.GetString();
    ASSERT_FALSE(temp.empty());
    struct stat folder_state {};
    ASSERT_EQ(::stat(folder_of(temp.c_str()).GetString(), &folder_state), 0);
    // The mask covers the permissions of group and others: a folder of mode 0700 gives 0, one of
    // 0755 gives 055 and fails. Together with the owner check this means that other ordinary users
    // cannot reach the file through its folder.
    EXPECT_EQ(folder_state.st_mode & 0077, 0u) << "the temporary folder is shared";
    EXPECT_EQ(folder_state.st_uid, ::getuid());
    // A second container shows that the path in the global is all that links the writer to the
    // import.
    POLYGONS_BY_BOARD_LAYER back;
    ASSERT_TRUE(back.import_polygons_temp_file());
    EXPECT_EQ(back.entries[1].count, 1);

    // A single byte is far short of a header. The import turns this into a false result and its
    // own short message, and no exception leaves it.
    write_bytes(temp, {'x'});
    g_last_error_text.Empty();
    EXPECT_FALSE(back.import_polygons_temp_file());
    EXPECT_STREQ(g_last_error_text.GetString(), "Import failed");
    // The path came from the program and not from file(), so the test removes the file itself.
    remove_temp_file(g_polygons_temp_file);
}

// Each copper layer is imported, its polarities are merged into plain groups, and these go through
// write, read and write again. Equal bytes show that reading loses nothing that is written; the
// outside reader then checks that the bytes also mean the right areas, which a matching pair of
// errors in writer and reader would hide.
TEST_F(PolygonsFileTest, TracespaceCopperRoundTripsAndAreasMatchAnIndependentReader) {
    std::vector<std::string> copper;
    const std::string root = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards";
    for (const char* board : {"8bit-mixtape", "arduino-uno", "core"}) {
        std::ifstream in(root + "/" + board + "/manifest.json");
        ASSERT_TRUE(in.good()) << board;
        const nlohmann::json manifest = nlohmann::json::parse(in);
        for (const auto& layer : manifest["layers"])
            if (layer["format"] == "gerber" && layer["type"] == "copper")
                copper.push_back(root + "/" + board + "/" + layer["name"].get<std::string>());
    }
    // Guards against a loop over nothing: a changed manifest format would otherwise let the test
    // pass without a comparison.
    ASSERT_GE(copper.size(), 6u);
    for (const std::string& source : copper) {
        SCOPED_TRACE(source);
        // Layers and D codes are global, so what the previous board left has to go before the next
        // import into layer 1.
        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1));
        POLARITY_STACK stack;
        ASSERT_TRUE(layer_polarity_stack(stack, 1));
        lPOLYGROUP_CHAIN chain = merge_polarity_stack(stack);
        POLYGONS_BY_BOARD_LAYER c;
        std::vector<double> areas;
        for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
            // The container gets a copy because the chain still links the original. Areas are
            // collected in the order of adding, so a group's index in the file is also its index
            // here.
            c.add_group(1, new lPOLYGROUP(*g));
            areas.push_back(group_area(*g));
        }
        ASSERT_FALSE(areas.empty());
        ASSERT_TRUE(c.write_polygons_file(file("a.pol").c_str(), false));
        POLYGONS_BY_BOARD_LAYER back;
        ASSERT_TRUE(back.read_polygons_file(file("a.pol").c_str()));
        ASSERT_EQ(back.entries[1].count, c.entries[1].count);
        ASSERT_TRUE(back.write_polygons_file(file("b.pol").c_str(), false));
        EXPECT_EQ(bytes_of(file("a.pol")), bytes_of(file("b.pol")));

        const std::string out =
            program_output("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                           "/tests/export/polygons_file_areas.py' '" + file("a.pol") + "'");
        std::istringstream lines(out);
        int layer = 0, index = 0;
        double area = 0;
        size_t n = 0;
        // Stops at the first text that is not two whole numbers and an area. If the script fails
        // and prints something else, too few groups are counted and the check after the loop shows
        // the start of its output.
        while (lines >> layer >> index >> area) {
            // Has to come before the indexing below. A negative index becomes a huge unsigned
            // value and is caught as well.
            ASSERT_LT(size_t(index), areas.size());
            EXPECT_EQ(layer, 1);
            // The tolerance is relative for large areas and has a floor for small ones: an area of
            // 4000000 may differ by 0.004, one of 0.5 by 1e-9.
            EXPECT_NEAR(area, areas[size_t(index)], 1e-9 * std::max(1.0, areas[size_t(index)]))
                << "group " << index;
            ++n;
        }
        EXPECT_EQ(n, areas.size()) << out.substr(0, 400);
    }
}
