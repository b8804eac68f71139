// The neutral directory's layer files (placements, step-and-repeat, refusals of unsafe names and
// self-including files) and its "netlist.txt".
#include "importers/odb/neutral_layer_files.h"
#include "importers/odb/odb_netlist_file.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A transformation is recorded by where it sends two points. Their difference shows a turn or a
// flip along x: (1000, 0) means neither, (0, 1000) a quarter turn. A flip that leaves the x axis
// in place would not show here.
struct Placement {
    std::string file;
    lPOINT origin; // where the file's (0, 0) lands
    lPOINT unit_x; // where the file's (1000, 0) lands
    bool component = false;
};

struct Walked {
    std::vector<Placement> files;
    std::vector<std::string> blocks; // "nx x ny (dx, dy)" and "end"
};

// Scale 1000 database units per file unit.
Walked walk(const TestFolder& folder, const std::string& layer) {
    // The callbacks below hold a reference to this local, which works because they run only during
    // the walk, before it is returned.
    Walked w;
    NEUTRAL_LAYER_VISITOR v;
    v.file = [&w](const fs::path& file, const TWO_D_TRANSFORMATION& t, bool component) {
        w.files.push_back({file.filename().string(), t.apply(lPOINT(0, 0)),
                           t.apply(lPOINT(1000, 0)), component});
    };
    v.repeat_begin = [&w](int nx, int ny, lPOINT step) {
        // The step arrives already scaled and turned, so the blocks show database units: a step of
        // 2 in the file is written as 2000.
        w.blocks.push_back(std::to_string(nx) + "x" + std::to_string(ny) + " (" +
                           std::to_string(step.x) + "," + std::to_string(step.y) + ")");
    };
    v.repeat_end = [&w] { w.blocks.push_back("end"); };
    walk_neutral_layer_file(folder.path(), layer, 1000.0, v);
    return w;
}

// Runs the walk for its error alone; whatever was collected before the exception is dropped.
std::string walk_error(const TestFolder& folder, const std::string& layer) {
    try {
        walk(folder, layer);
    } catch (const NEUTRAL_SYNTAX_ERROR& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(NeutralLayerFiles, PlacesFeatureAndComponentFilesThroughRepeats) {
    TestFolder folder;
    folder.write("Layer1.txt", "top.features\n\ntop.comp.txt\nstep.txt SAR_OFFSET 0 3 1 2 0 "
                               "0 0 10 20 0 N\n");
    // This file is named by the repeat line of Layer1.txt. After the first 0, that line holds the
    // counts 3 and 1, the step 2 0, the origin 0 0, the offset 10 20, the angle 0 and the mirror
    // letter N.
    folder.write("step.txt", "inner.features\n");
    const Walked w = walk(folder, "Layer1.txt");
    // inner.features is reported once, not three times: the walker hands the repeat over as a
    // block and leaves the copying to the visitor.
    ASSERT_EQ(w.files.size(), 3u);
    EXPECT_EQ(w.files[0].file, "top.features");
    EXPECT_TRUE(w.files[1].component);
    EXPECT_EQ(w.files[2].origin, lPOINT(10000, 20000));
    EXPECT_EQ(w.blocks, (std::vector<std::string>{"3x1 (2000,0)", "end"}));
}

TEST(NeutralLayerFiles, RotatedRepeatSwapsCountsAndSingleCopyHasNoBlock) {
    TestFolder folder;
    // A 90 degree turn around an origin, then a 3 by 1 repeat inside it.
    folder.write("Layer1.txt", "panel.txt SAR_OFFSET 0 1 1 0 0 1 0 5 0 90 N\n");
    // The inner repeat is written as 3 by 1 with a step along x; the turn comes only from the line
    // in Layer1.txt that names this file.
    folder.write("panel.txt", "pcb.txt SAR_OFFSET 0 3 1 2 0 0 0 0 0 0 N\n");
    folder.write("pcb.txt", "f.features\n");
    const Walked w = walk(folder, "Layer1.txt");
    ASSERT_EQ(w.files.size(), 1u);
    // (0,0) - origin (1,0) = (-1,0), turned: (0,-1), plus offset (5,0).
    EXPECT_EQ(w.files[0].origin, lPOINT(5000, -1000));
    // (1,0) minus the origin (1,0) is (0,0), which the turn leaves in place, and the offset moves
    // it to (5,0). From the origin the x axis now points along +y.
    EXPECT_EQ(w.files[0].unit_x, lPOINT(5000, 0));
    // The quarter turn takes the step (2,0) to (0,2), so three columns become three rows. The
    // outer line has counts 1 and 1 and adds no block, so there is a single begin and end pair.
    EXPECT_EQ(w.blocks, (std::vector<std::string>{"1x3 (0,2000)", "end"}));
}

TEST(NeutralLayerFiles, MirrorAppliesBeforeTheOffset) {
    TestFolder folder;
    folder.write("Layer1.txt", "b.txt SAR_OFFSET 0 1 1 0 0 0 0 4 0 0 X\n");
    folder.write("b.txt", "f.features\n");
    const Walked w = walk(folder, "Layer1.txt");
    ASSERT_EQ(w.files.size(), 1u);
    // The flip takes (1,0) to (-1,0) and the offset 4 then gives 3, hence 3000. With the offset
    // first it would be 5 flipped to -5.
    EXPECT_EQ(w.files[0].unit_x, lPOINT(3000, 0));
}

TEST(NeutralLayerFiles, RefusalsNameWhatAndWhere) {
    struct Case {
        const char* what;
        std::string layer;
        std::vector<std::pair<std::string, std::string>> other_files;
        const char* expected;
    };
    // The name ".." has no separator in it, so it needs a rule of its own. In the longer cycle the
    // walk goes Layer1.txt, a.txt, b.txt and back to a.txt: the message quotes the file that is
    // entered again, while the file position is that of b.txt. The step 9e300 is a valid double
    // and must be refused before it is turned into integer coordinates.
    const std::vector<Case> cases = {
        {"absolute name", "/etc/passwd\n", {}, "separator"},
        {"dot dot", "../outside.features\n", {}, "separator"},
        {"plain dot dot", "..\n", {}, "relative file name"},
        {"backslash", "sub\\f.features\n", {}, "separator"},
        {"self including", "Layer1.txt SAR_OFFSET 0 1 1 0 0 0 0 0 0 0 N\n", {}, "includes itself"},
        {"cycle through another",
         "a.txt SAR_OFFSET 0 1 1 0 0 0 0 0 0 0 N\n",
         {{"a.txt", "b.txt SAR_OFFSET 0 1 1 0 0 0 0 0 0 0 N\n"},
          {"b.txt", "a.txt SAR_OFFSET 0 1 1 0 0 0 0 0 0 0 N\n"}},
         "'a.txt' includes itself"},
        {"zero step", "a.txt SAR_OFFSET 0 3 1 0 5 0 0 0 0 0 N\n", {{"a.txt", "f\n"}},
         "Step and repeat with zero offset"},
        {"unknown directive", "a.txt REPEAT 1\n", {}, "Unknown directive: REPEAT"},
        {"short directive", "a.txt SAR_OFFSET 0 1 1\n", {}, "Expected at least 13 items"},
        {"negative count", "a.txt SAR_OFFSET 0 -5 1 1 1 0 0 0 0 0 N\n", {}, "below 1"},
        {"huge step", "a.txt SAR_OFFSET 0 2 1 9e300 0 0 0 0 0 0 N\n", {}, "exceed limits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        folder.write("Layer1.txt", c.layer);
        for (const auto& [name, text] : c.other_files)
            folder.write(name, text);
        const std::string error = walk_error(folder, "Layer1.txt");
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The file holding the faulty line is named: b.txt closes the cycle.
        const std::string where = c.other_files.size() == 2 ? "File: b.txt" : "File: Layer1.txt";
        // The zero-step case is matched by its message alone; the others must also name the file.
        if (std::string(c.expected) != "Step and repeat with zero offset") {
            EXPECT_NE(error.find(where), std::string::npos) << error;
        }
    }
}

TEST(NeutralLayerFiles, OnlyRegularFilesAreRead) {
    TestFolder folder;
    // The link itself is refused, even where its target is a regular file, so a layer file cannot
    // bring in text from outside the folder.
    fs::create_symlink("/etc/hostname", folder.path() / "Layer1.txt");
    EXPECT_NE(walk_error(folder, "Layer1.txt").find("not a regular file"), std::string::npos);
    TestFolder second;
    // Here the layer file is a real one and the link is a name listed in it, so the check has to
    // cover listed files as well as the starting one.
    second.write("Layer1.txt", "link.features\n");
    fs::create_symlink("/etc/hostname", second.path() / "link.features");
    EXPECT_NE(walk_error(second, "Layer1.txt").find("not a regular file"), std::string::npos);
    TestFolder missing;
    // A layer file that does not exist means an empty layer, not an error. This calls walk
    // directly, so an exception would fail the test.
    EXPECT_TRUE(walk(missing, "Layer9.txt").files.empty());
}

TEST(OdbNetlistFile, ReadsPointsNamesAndUnits) {
    std::vector<std::string> warnings;
    // The second item decides how a point line goes on. When it is 0, two sizes follow the side
    // letter, as 0.2 and 0.3 in the second point; otherwise the line goes straight on to the two
    // letter items.
    const ODB_NETLIST n = read_odb_netlist(
        "UNITS=MM\n"
        "$0 GND\n$1 Net with blanks\n$1 VCC\n"
        "0 0.5 1.0 2.0 T e e\n"
        "1 0 3 4 B 0.2 0.3 m\n"
        "  2 0.4 5 6 D x x m\n"
        "3 0.4 5 6 Q x x\n"
        "# a comment\n",
        [&warnings](const std::string& key, const std::string&) { warnings.push_back(key); });
    EXPECT_TRUE(n.metric);
    EXPECT_TRUE(warnings.empty());
    // Four point lines give three points: the one with side Q is dropped without a warning, as the
    // empty warning list shows. Leading blanks and the comment line do no harm.
    ASSERT_EQ(n.points.size(), 3u);
    // The side letters become T = 1, D = 2 and B = 3. A trailing "m" sets the mark to 1.
    EXPECT_EQ(n.points[0].side, 1);
    EXPECT_EQ(n.points[0].mark, 0);
    EXPECT_DOUBLE_EQ(n.points[0].y, 2.0);
    EXPECT_EQ(n.points[1].side, 3);
    EXPECT_DOUBLE_EQ(n.points[1].extra2, 0.3);
    EXPECT_EQ(n.points[1].mark, 1);
    EXPECT_EQ(n.points[2].side, 2);
    // Index 1 is named twice and the later line wins.
    EXPECT_EQ(n.names.at(1), "VCC");
}

TEST(OdbNetlistFile, FaultyLines) {
    std::vector<std::string> warnings;
    const auto warn = [&warnings](const std::string& key, const std::string&) {
        warnings.push_back(key);
    };
    // Faulty name lines only warn and reading goes on, so "$7 B" is still stored. "UNITS" without
    // a value leaves metric false and gives no warning.
    const ODB_NETLIST n = read_odb_netlist("UNITS\n$x1 A\n$12\n$7 B\n", warn);
    EXPECT_FALSE(n.metric);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Netname index is not integer:\n",
                                                  "Incorrect netname line:\n"}));
    EXPECT_EQ(n.names.size(), 1u);
    // Faulty point lines throw, unlike name lines. Each is one item short: with a second item of 0
    // the valid line above has eight items and this one seven; with 0.5 the valid one has seven
    // and this one six.
    for (const char* bad : {"1 0 3 4 B 0.2 0.3", "1 0.5 3 4 T x"}) {
        try {
            read_odb_netlist(bad, warn);
            ADD_FAILURE() << bad;
        } catch (const ODB_NETLIST_ERROR& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Incorrect line in netlist file:\n") + bad);
        }
    }
}
