/*
 * Checks how ImportWorkspace hands out tool numbers for holes and how a Gerber reader uses them on
 * a drill layer. The constructor takes the available numbers, and tool_for_hole gives them out in
 * order. The reader is not passed the workspace, so ws has to be alive before ReadGerber runs. A
 * second one cannot be built while the first lives, so each test keeps its own in local scope.
 */
#include "gerber_nc_import/ImportWorkspace.h"

#include "foundation/exceptions.h"
#include "gerber_test_support.h"

#include <stdexcept>

namespace {

TOOL_ASSIGNMENT hole(int32_t diameter, bool non_plated) {
    TOOL_ASSIGNMENT a;
    a.diameter = diameter;
    a.non_plated = non_plated ? 1 : 0;
    return a;
}

TEST(ImportWorkspace, EqualHolesShareATool) {
    ImportWorkspace ws({3, 4, 5});
    // Diameter and plating decide a match, the D code does not: codes 10 and 11 share tool 3,
    // while a non-plated hole of the same 100 takes tool 4.
    EXPECT_EQ(ws.tool_for_hole(hole(100, false), 10).tool, 3u);
    EXPECT_EQ(ws.tool_for_hole(hole(100, false), 11).tool, 3u);
    EXPECT_EQ(ws.tool_for_hole(hole(100, true), 12).tool, 4u);
    EXPECT_EQ(ws.tool_for_hole(hole(200, false), 13).tool, 5u);
    try {
        // The three numbers are used up by now, so a fourth kind of hole must throw, and the
        // message names its D code.
        ws.tool_for_hole(hole(300, false), 14);
        ADD_FAILURE() << "no error";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_STREQ(e.message().GetString(), "No tool numbers available for D Code #14");
    }
}

TEST(ImportWorkspace, OnlyOneAtATime) {
    ImportWorkspace ws({});
    EXPECT_EQ(ImportWorkspace::current(), &ws);
    EXPECT_THROW(ImportWorkspace second({}), std::runtime_error);
}

TEST_F(GerberReaderTest, CirclesOnADrillLayerBecomeTools) {
    ImportWorkspace ws({7, 8});
    file = READER_FILE{};
    const std::string path = folder + "/drill.gbr";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11C,0.01*%%ADD12C,0.02*%"
               "%ADD13C,0.02X0.01*%M02*",
               f);
    std::fclose(f);
    file.path = path.c_str();
    result = std::make_unique<CollectingSink>();
    result->layer_type_ = 2;
    reader = std::make_unique<GerberReader>(*result, options, file);
    ASSERT_TRUE(reader->ReadGerber());
    EXPECT_EQ(result->apertures.at(10).shape, k_shape_drill);
    // For a drill aperture, y holds the tool number: D10 and D11 are both 0.01 and share 7, and
    // D12 takes 8.
    EXPECT_EQ(result->apertures.at(10).y, 7);
    EXPECT_EQ(result->apertures.at(11).y, 7);
    EXPECT_EQ(result->apertures.at(12).y, 8);
    EXPECT_EQ(result->apertures.at(13).shape, k_shape_circle); // a circle with a hole stays
}

} // namespace
