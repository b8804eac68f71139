// The feature records of the neutral directory's feature files.
#include "importers/odb/neutral_features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Features are kept in the order the reader reports them. A syntax error leaves through this
// helper, so the caller sees the exception and no partial list.
std::vector<NEUTRAL_FEATURE> read(const std::string& text) {
    std::vector<NEUTRAL_FEATURE> out;
    read_neutral_features(text, "top.features",
                          [&out](const NEUTRAL_FEATURE& f) { out.push_back(f); });
    return out;
}

} // namespace

TEST(NeutralFeatures, RecordsOfEveryKind) {
    // The text is one continuous file, since polygons, surfaces and paths run over several lines.
    // Surface lines and the lines inside a polygon or path give no feature of their own, which is
    // why eight numbered records give eight features.
    const auto f = read("1,Pad,D10,X1.5,Y2\n"
                        "2,-Straight,D11,0,0,1,0\n"
                        "3,Arc,D10,0,0,1,1,2,0\n"
                        "4,Polygon,Start,0,0,E3\n"
                        "Straight,0,0,1,0\nStraight,1,0,0,1\nArc,0,1,-1,0.5,0,0\n"
                        "Polygon,Hole,0,0,E1\nStraight,0.1,0.1,0.2,0.2\n"
                        "Polygon,End\n"
                        "+Surface,Start\n"
                        "5,Polygon,Start,0,0,E1\nStraight,0,0,1,1\nPolygon,End\n"
                        "6,Polygon,Start,0,0,E1\nStraight,0,0,2,2\nPolygon,End\n"
                        "-Surface,End\n"
                        "7,Path,T3,0,0,17\nLine,0,0,0,0,1,1\nArc,0,0,1,1,2,2,3,3\nPath,End\n"
                        "8,TextODB,0,0,0.1,0.1,1,0,N,standard,x,'AB'\n");
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[0].symbol, "D10");
    // The numbers begin after the symbol, and the axis letters are dropped: "X1.5,Y2" gives 1.5
    // and 2.
    EXPECT_EQ(f[0].numbers, (std::vector<double>{1.5, 2}));
    EXPECT_TRUE(f[1].clear);
    EXPECT_EQ(f[1].kind, NEUTRAL_FEATURE_KIND::straight);
    EXPECT_EQ(f[2].numbers.size(), 6u);
    // The outline has the three edges announced by E3. The hole's edge goes into holes, not into
    // the outline.
    EXPECT_EQ(f[3].outline.size(), 3u);
    EXPECT_TRUE(f[3].outline[2].arc);
    ASSERT_EQ(f[3].holes.size(), 1u);
    EXPECT_TRUE(f[4].in_surface && f[5].in_surface);
    // Polygons between the same Surface start and end lines carry the same surface value, which is
    // how a consumer can put them together again.
    EXPECT_EQ(f[4].surface, f[5].surface);
    // The '+' of the start line counts here; the '-' on the end line does not make the polygon
    // clear.
    EXPECT_FALSE(f[4].clear);
    EXPECT_EQ(f[6].kind, NEUTRAL_FEATURE_KIND::path);
    EXPECT_EQ(f[6].path_word, 17);
    EXPECT_EQ(f[6].outline.size(), 2u);
    EXPECT_EQ(f[7].kind, NEUTRAL_FEATURE_KIND::text);
    // Text records keep their raw items, counted from the record number as item 0, so the quoted
    // string of this line is item 11.
    EXPECT_EQ(f[7].items[11], "'AB'");
}

TEST(NeutralFeatures, SyntaxErrorsNameMessageFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Several cases are one step short of a valid record: the Pad has four items instead of five,
    // E2 is followed by a single edge, and the path ends without its End line. E99999999999 does
    // not fit a 32-bit int, so the edge count must be refused and not wrapped.
    const std::vector<Case> cases = {
        {"1,Pad,D10,0\n", "Expected at least 5 items"},
        {"1,Blob,D10,0,0\n", "Unknown directive: Blob"},
        {"1,Straight,D10,0,0\n", "Expected at least 7 items"},
        {"1,Arc,D10,0,0,1,1\n", "Expected at least 9 items"},
        {"1,Polygon,Start,0,0,E0\n", "Polygon description has 0 edges"},
        {"1,Polygon,Begin,0,0,E1\n", "Invalid polygon description"},
        {"1,Polygon,Start,0,0,E2\nStraight,0,0,1,1\n", "Invalid polygon description"},
        {"1,Polygon,Start,0,0,E1\nCurve,0,0,1,1\n", "Invalid polygons description"},
        {"1,Polygon,Start,0,0,E1\nStraight,0,0,1,1\nDone\n", "delimiter line"},
        {"1,Polygon,Start,0,0,E1\nStraight,0,0,1,1\nPolygon,Other\n", "Polygon, Hole"},
        {"1,Polygon,Start,0,0,E-5\n", "Invalid polygon description"},
        {"1,Polygon,Start,0,0,E99999999999\n", "Invalid polygon description"},
        {"1,Path,T1,0,0,0\nLine,0,0\n", "Expected at least 7 items"},
        {"1,Path,T1,0,0,0\n", "Invalid syntax"},
        {"1,TextODB,0,0,1,1,1,0,N,f,x\n", "Incorrect syntax for TextODB"},
    };
    for (const Case& c : cases) {
        // The text is reset for each case, so a case that does not throw cannot pass on the
        // message of the one before.
        std::string error = "(no error)";
        try {
            read(c.text);
        } catch (const NEUTRAL_SYNTAX_ERROR& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
        EXPECT_NE(error.find("File: top.features line"), std::string::npos) << error;
    }
}
