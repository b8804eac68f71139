// The DXF group reader against dxflib's own reading loop, which it replaces for speed: the same
// groups from files with awkward line ends, blanks, long lines, NUL characters and missing last
// lines; the same numbers; and the same callbacks, attributes and data records for every
// fixture drawing and for drawings that lean on the parser's defaults and quirks.
#include "importers/dxf_groups.h"
#include "support/foundation_test_folder.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every callback the DXF import uses, written down with its data and the attributes in force.
class RECORDER : public DL_CreationAdapter {
public:
    // Seventeen significant digits tell any two different doubles apart, so a number that differs
    // only in its last bit gives a different line. With the stream's default of six digits,
    // 1.0000001 would be written as 1 and the difference would be lost.
    RECORDER() { out_.precision(17); }
    std::string text() const { return out_.str(); }

    // The raw groups go into the same recording as the entity callbacks, so an entity reported one
    // group too early or too late shows as a difference, even when its data is right. The brackets
    // make an empty value and blanks at either end visible.
    void processCodeValuePair(unsigned code, const std::string& value) override {
        out_ << "group " << code << " [" << value << "]\n";
    }
    void addLayer(const DL_LayerData& d) override {
        head("layer") << d.name << ' ' << d.flags << '\n';
    }
    void addBlock(const DL_BlockData& d) override {
        head("block") << d.name << ' ' << d.bpx << ' ' << d.bpy << '\n';
    }
    void endBlock() override { out_ << "endblock\n"; }
    void addPoint(const DL_PointData& d) override { head("point") << d.x << ' ' << d.y << '\n'; }
    void addLine(const DL_LineData& d) override {
        head("line") << d.x1 << ' ' << d.y1 << ' ' << d.z1 << ' ' << d.x2 << ' ' << d.y2 << ' '
                     << d.z2 << '\n';
    }
    void addArc(const DL_ArcData& d) override {
        head("arc") << d.cx << ' ' << d.cy << ' ' << d.radius << ' ' << d.angle1 << ' ' << d.angle2
                    << '\n';
    }
    void addCircle(const DL_CircleData& d) override {
        head("circle") << d.cx << ' ' << d.cy << ' ' << d.radius << '\n';
    }
    void addEllipse(const DL_EllipseData& d) override {
        head("ellipse") << d.cx << ' ' << d.mx << ' ' << d.ratio << ' ' << d.angle2 << '\n';
    }
    // The vertex count dxflib hands with a polyline is left out: the reader does not use it, and
    // the library keeps one count for both polyline kinds.
    void addPolyline(const DL_PolylineData& d) override {
        head("polyline") << d.m << ' ' << d.n << ' ' << d.flags << '\n';
    }
    void addVertex(const DL_VertexData& d) override {
        // Written without head(), so a vertex is compared by its position and bulge alone, not by
        // the attributes in force.
        out_ << "vertex " << d.x << ' ' << d.y << ' ' << d.z << ' ' << d.bulge << '\n';
    }
    void endSequence() override { head("seqend") << '\n'; }
    void endEntity() override { out_ << "endentity\n"; }
    void addInsert(const DL_InsertData& d) override {
        head("insert") << d.name << ' ' << d.ipx << ' ' << d.ipy << ' ' << d.sx << ' ' << d.sy
                       << ' ' << d.angle << ' ' << d.cols << ' ' << d.rows << ' ' << d.colSp << ' '
                       << d.rowSp << '\n';
    }
    void addHatch(const DL_HatchData& d) override {
        head("hatch") << d.numLoops << ' ' << d.solid << ' ' << d.scale << ' ' << d.angle << ' '
                      << d.pattern << '\n';
    }
    void addHatchLoop(const DL_HatchLoopData& d) override { out_ << "loop " << d.numEdges << '\n'; }
    void addHatchEdge(const DL_HatchEdgeData& d) override {
        // Only the fields that belong to the edge's type are written below, so whatever the other
        // fields hold cannot make two equal edges look different. An edge of another type leaves
        // just its defined flag and type number.
        out_ << "edge " << d.defined << ' ' << d.type << ' ';
        if (d.type == 1)
            out_ << d.x1 << ' ' << d.y1 << ' ' << d.x2 << ' ' << d.y2;
        else if (d.type == 2)
            out_ << d.cx << ' ' << d.cy << ' ' << d.radius << ' ' << d.angle1 << ' ' << d.angle2
                 << ' ' << d.ccw;
        else if (d.type == 3)
            out_ << d.cx << ' ' << d.cy << ' ' << d.mx << ' ' << d.my << ' ' << d.ratio << ' '
                 << d.angle1 << ' ' << d.angle2 << ' ' << d.ccw;
        else if (d.type == 4) {
            // The counts the edge claims come before the values it really holds, so a list shorter
            // or longer than its count is compared on both points.
            out_ << d.degree << ' ' << d.nKnots << ' ' << d.nControl << ' ' << d.nFit;
            for (const auto& p : d.controlPoints)
                for (double v : p)
                    out_ << ' ' << v;
            // The letter before each knot, and before each weight below, keeps the lists apart: a
            // number put in the wrong list changes the text, although the sequence of numbers
            // stays the same.
            for (double v : d.knots)
                out_ << " k" << v;
            for (double v : d.weights)
                out_ << " w" << v;
        } else if (d.type == 0)
            for (const auto& p : d.vertices)
                for (double v : p)
                    out_ << ' ' << v;
        out_ << '\n';
    }
    void addSpline(const DL_SplineData& d) override { head("spline") << d.degree << '\n'; }
    void addControlPoint(const DL_ControlPointData& d) override {
        out_ << "control " << d.x << ' ' << d.y << '\n';
    }
    void addText(const DL_TextData& d) override {
        head("text") << d.text << ' ' << d.ipx << ' ' << d.height << ' ' << d.hJustification
                     << '\n';
    }
    // A long MTEXT arrives in pieces: dxflib passes the earlier ones here and the last one to
    // addMText. Writing them as separate lines checks where the text is split as well as what it
    // says.
    void addMTextChunk(const std::string& t) override { out_ << "chunk " << t << '\n'; }
    void addMText(const DL_MTextData& d) override {
        head("mtext") << d.text << ' ' << d.height << ' ' << d.attachmentPoint << '\n';
    }
    void addSolid(const DL_SolidData& d) override { head("solid") << d.x[2] << '\n'; }
    void addTrace(const DL_TraceData& d) override { head("trace") << d.x[3] << '\n'; }
    void addDimLinear(const DL_DimensionData& d, const DL_DimLinearData& e) override {
        head("dimlinear") << d.text << ' ' << e.dpx1 << ' ' << e.angle << '\n';
    }
    // The code is written with the value because the type of a header variable follows from its
    // group code; a variable sent to the integer callback instead of the double one also differs
    // by its first word.
    void setVariableInt(const std::string& key, int value, int code) override {
        out_ << "int " << key << ' ' << value << ' ' << code << '\n';
    }
    void setVariableDouble(const std::string& key, double value, int code) override {
        out_ << "double " << key << ' ' << value << ' ' << code << '\n';
    }

private:
    // Starts an entity's line with the attributes and extrusion the creation interface holds at
    // this moment, then returns the stream for the entity's own data. It must run inside the
    // callback: attributes set too late, or left over from the entity before, then appear in the
    // line.
    std::ostream& head(const char* what) {
        const double* e = extrusion->getDirection();
        out_ << what << " | " << attributes.getLayer() << ' ' << attributes.getColor() << ' '
             << attributes.getColor24() << ' ' << attributes.getWidth() << ' '
             << attributes.getLinetype() << ' ' << attributes.getHandle() << ' '
             << attributes.isInPaperSpace() << ' ' << attributes.getLinetypeScale() << " | " << e[0]
             << ' ' << e[1] << ' ' << e[2] << ' ' << extrusion->getElevation() << " | ";
        return out_;
    }
    std::ostringstream out_;
};

// The first line where two recordings differ, with its neighbours; empty when they are equal.
std::string first_difference(const std::string& got, const std::string& expected) {
    // Equal recordings leave here, so the loop below runs only when at least one byte differs.
    if (got == expected)
        return {};
    std::istringstream a(got), b(expected);
    std::string la, lb, before;
    // The loop has no condition of its own. It ends through a return, at the latest when both
    // recordings have run out of lines.
    for (int n = 1;; ++n) {
        const bool ha = bool(std::getline(a, la));
        const bool hb = bool(std::getline(b, lb));
        // Reached when the recordings differ only in a line feed at the very end, which getline
        // does not report: "a" and "a" with a line feed both give the one line "a".
        if (!ha && !hb)
            return "equal lines, different bytes";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(n) + " after [" + before + "]: ours [" +
                   (ha ? la : "<end>") + "], dxflib's [" + (hb ? lb : "<end>") + "]";
        before = la;
    }
}

// Gives the reference recording. The parser is new for each file, because it keeps values from one
// entity to the next and those must not pass from one drawing into another.
std::string through_dxflib(const std::string& path) {
    RECORDER recorder;
    // Binary mode hands over carriage returns and other control characters as they stand in the
    // file, which the line end cases depend on.
    FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    // EXPECT_NE reports the failure but does not leave the function, and ASSERT_NE cannot be used
    // in a function that returns a value, so the null file is caught here.
    if (!file)
        return {};
    DL_Dxf dxf;
    // One call reads one group and makes its callbacks; the result turns false at the end of the
    // file. All the work is done in the condition, so the body stays empty.
    while (dxf.readDxfGroups(file, &recorder)) {
    }
    std::fclose(file);
    return recorder.text();
}

// Gives the recording to be tested, made in two steps: the file is loaded first, then its groups
// are played into the recorder. An empty file has to load successfully too, since the case named
// Empty comes through here.
std::string through_ours(const std::string& path) {
    RECORDER recorder;
    DXF_GROUPS groups;
    EXPECT_TRUE(groups.load(path.c_str())) << path;
    read_dxf_groups(groups, recorder);
    return recorder.text();
}

// The text is a std::string rather than a C string because one case holds NUL characters. That
// case passes its length, 53, since a string built from the literal alone would stop at the first
// NUL.
struct TEXT_CASE {
    const char* name;
    std::string text;
};

// The line end follows the last line too, so a case that needs a file without one has to remove it
// afterwards.
std::string lines(const std::vector<std::string>& v, const char* end = "\n") {
    std::string s;
    for (const std::string& line : v)
        s += line + end;
    return s;
}

// Drawings whose groups or entities lean on the reading rules: line ends, blanks, long and cut
// lines, and entities that repeat, miss or misplace their groups.
std::vector<TEXT_CASE> text_cases() {
    // The strings alternate between a group code and its value, so codes stand at even indexes.
    // Keep them in pairs when adding entities: one odd string would turn all later codes into
    // values, and the case with added blanks relies on the index to tell them apart.
    const std::vector<std::string> entities = {
        "0", "SECTION", "2", "ENTITIES",
        // A line whose groups repeat (the last wins), with extended data and a comment.
        "0", "LINE", "8", "A", "10", "1", "10", "2", "20", "3", "999", "note", "1001", "APP",
        "1040", "7.5", "11", "4", "21", "5", "62", "3", "370", "25", "5", "1F",
        // A lightweight polyline with bulges and widths, then one without its count (the
        // previous count lasts), then one with fewer vertices than it claims.
        "0", "LWPOLYLINE", "8", "B", "90", "3", "70", "1", "43", "0.2", "10", "0", "20", "0", "42",
        "0.5", "10", "1", "20", "0", "10", "1", "20", "1", "38", "2.5", "0", "LWPOLYLINE", "8", "B",
        "10", "5", "20", "5", "10", "6", "20", "6", "0", "LWPOLYLINE", "90", "4", "10", "7", "20",
        "7",
        // Inserts: with everything, with nothing but a name, without a name.
        "0", "INSERT", "2", "PAD", "8", "C", "10", "1.5", "20", "-2", "41", "2", "42", "3", "50",
        "45", "70", "3", "71", "2", "44", "1", "45", "1.25", "0", "INSERT", "2", "PAD", "0",
        "INSERT", "10", "1",
        // Points, arcs and circles with comma decimals, blanks and exponents.
        "0", "POINT", "10", "1,5", "20", "  2.25", "39", "0.1", "0", "ARC", "10", "1e2", "20",
        "-.5", "40", "3.", "50", "10", "51", "370", "0", "CIRCLE", "10", "+4", "20", "nan", "40",
        "inf", "210", "0", "220", "0", "230", "-1",
        // Kinds the parser reads itself, between the fast ones.
        "0", "TEXT", "8", "T", "1", " padded text ", "10", "1", "20", "2", "40", "0.5", "0",
        "SOLID", "10", "0", "20", "0", "11", "1", "21", "0", "12", "0", "22", "1", "13", "1", "23",
        "1", "230", "-1", "0", "POLYLINE", "70", "1", "0", "VERTEX", "10", "1", "20", "1", "42",
        "1", "0", "VERTEX", "10", "2", "20", "2", "0", "SEQEND",
        // A variable group inside the section ends the entity before it.
        "0", "LINE", "10", "9", "9", "$X", "40", "1", "0", "ENDSEC", "0", "EOF"};
    // dxflib reads a line with fgets into a buffer of 1024 bytes, which holds 1023 characters.
    // This text therefore arrives as 1023 and then 477 characters, the second part counting as a
    // line of its own, which shifts the pairing of codes and values. The 1023 digits in the same
    // case fill the buffer exactly, leaving their line feed to be read as an empty line.
    std::string long_text(1500, 'x');
    return {
        {"LineFeeds", lines(entities)},
        {"CarriageReturnLineFeeds", lines(entities, "\r\n")},
        {"BlanksAroundCodesAndValues",
         [&] {
             std::string s;
             // Codes get blanks on both sides and a tab, values only trailing blanks: the first
             // pair becomes "  0 " with a tab, then "SECTION  ".
             for (size_t i = 0; i < entities.size(); ++i)
                 s += (i % 2 == 0 ? "  " + entities[i] + " \t" : entities[i] + "  ") + "\n";
             return s;
         }()},
        {"NoLineEndAtTheEnd",
         [&] {
             // Removing the last character leaves EOF as the final bytes of the file, with no line
             // feed after it.
             std::string s = lines(entities);
             s.pop_back();
             return s;
         }()},
        {"AnEntityThatNothingEnds",
         lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1", "11", "2"})},
        {"ACodeWithoutItsValue",
         lines({"0", "SECTION", "2", "ENTITIES", "0", "POINT", "10", "1", "0", "LINE", "10"})},
        {"LongLines", lines({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "1", long_text, "10",
                             "1", "0", "LINE", "10", std::string(1023, '1'), "0", "EOF"})},
        {"NulCharacters", std::string("0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\0 9\n20\n\0\n"
                                      "30\n4\n0\nEOF\n",
                                      53)},
        {"Empty", ""},
    };
}

class DxfGroupsText : public ::testing::TestWithParam<TEXT_CASE> {};

TEST_P(DxfGroupsText, GroupsAndEntitiesAreDxflibs) {
    TestFolder folder;
    folder.write("case.dxf", GetParam().text);
    const std::string path = folder.file("case.dxf");
    // Comparing the difference with an empty string, rather than the two recordings with each
    // other, makes a failure print the one line that matters instead of both full texts.
    EXPECT_EQ(first_difference(through_ours(path), through_dxflib(path)), "");
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, DxfGroupsText, ::testing::ValuesIn(text_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DxfGroups, EveryFixtureDrawingReachesTheReaderAsThroughDxflib) {
    const std::filesystem::path folder =
        std::filesystem::path(QUILLON_SOURCE_DIR) / "tests/importers/fixtures/dxf";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".dxf")
            continue;
        ++files;
        const std::string expected = through_dxflib(entry.path().string());
        // Two empty recordings would compare equal, so the size shows that dxflib really got
        // something out of the drawing.
        EXPECT_GT(expected.size(), 1000u) << entry.path();
        EXPECT_EQ(first_difference(through_ours(entry.path().string()), expected), "")
            << entry.path();
    }
    // Without a lower bound the test would pass on a folder with no drawings in it, as the loop
    // would then compare nothing.
    EXPECT_GE(files, 8);
}

TEST(DxfGroups, NumbersReadAsDxflibReadsThem) {
    DL_Dxf dxf;
    for (const char* text : {"0",
                             "-0",
                             "1.5",
                             "-2.25",
                             ".5",
                             "-.5",
                             "5.",
                             "1e3",
                             "1E-3",
                             "-1.5e+10",
                             "1,5",
                             "  7.25",
                             "3.5  ",
                             "+4",
                             "12abc",
                             "abc",
                             "",
                             "-",
                             ".",
                             "inf",
                             "-inf",
                             "nan",
                             "1e400",
                             "-1e400",
                             "1e-400",
                             "0x10",
                             "123456789012345678901234567890",
                             "0.1000000000000000055511151231257827",
                             "2.2250738585072014e-308",
                             "1.7976931348623157e308",
                             "1e",
                             "1e+",
                             "--1",
                             "1-2"}) {
        // The expected value comes from dxflib itself, not from a table, so malformed texts such
        // as "12abc", "1e+" or "--1" are held to what the library makes of them.
        const double expected = dxf.toReal(text);
        const double got = dxf_real(text);
        // NaN is not equal to itself, so EXPECT_EQ would fail even where both readers agree. All
        // other results, infinities included, are compared exactly and without a tolerance.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << '"' << text << '"';
        else
            EXPECT_EQ(got, expected) << '"' << text << '"';
    }
    // Covers a leading blank, a fraction, texts without digits, a hexadecimal handle and
    // 99999999999, which does not fit in 32 bits; dxflib again supplies the expected value.
    for (const char* text : {"0", "-7", " 42", "3.9", "x", "", "99999999999", "1F"})
        EXPECT_EQ(dxf_int(text), dxf.toInt(text)) << '"' << text << '"';
}

} // namespace
