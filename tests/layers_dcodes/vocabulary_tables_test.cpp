// The vocabulary the program starts with: the aperture list's Shape commands for each D-code
// shape (both ways) and the layer-type names of the type map files with their codes.
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/layer_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(VocabularyTables, ShapeCodesAndShapeCommandsMapBothWays) {
    const std::pair<int, unsigned> pairs[] = {
        {0, 32953},  {1, 32954},  {2, 32955},  {3, 32956},  {4, 32957},  {5, 32958},
        {6, 32959},  {8, 32960},  {17, 32961}, {16, 32962}, {15, 32963}, {14, 32964},
        {13, 32965}, {12, 32966}, {9, 32967},  {11, 32968}, {18, 34083},
    };
    // Checking both directions of each pair catches two shapes that share a command, which a
    // forward check alone would miss. The mapping is no constant offset: shape 17 gives 32961 but
    // shape 16 gives 32962, so commands rise while shapes fall there.
    for (const auto& [shape, id] : pairs) {
        EXPECT_EQ(command_of_shape(shape), id) << "shape " << shape;
        EXPECT_EQ(shape_of_command(id), shape) << "command " << id;
    }
    // 7 and 10 are the gaps in the shape numbers 0 to 18 listed above; 0 is the answer for them.
    EXPECT_EQ(command_of_shape(7), 0u) << "no command for a shape without one";
    EXPECT_EQ(command_of_shape(10), 0u);
}

TEST(VocabularyTables, LayerTypeNamesHoldTheirCodes) {
    const std::map<std::string, int> expected = {
        {"Signal", 0},
        {"Drill", 2},
        {"Via", 3},
        {"CopperUpper", 5},
        {"CopperLower", 6},
        {"SilkscreenUpper", 7},
        {"SilkscreenLower", 8},
        {"SoldermaskUpper", 9},
        {"SoldermaskLower", 10},
        {"SolderpasteUpper", 11},
        {"SolderpasteLower", 12},
        {"BoardOutline", 34},
        {"PowerGround", 36},
        {"Rout", 139},
        {"ComponentUpper", 148},
        {"ComponentLower", 149},
    };
    std::map<std::string, int> names;
    // emplace returns false for a name already present, so a repeated name is reported here; the
    // map comparison below would not show it.
    for (const auto& [name, code] : type_map_names())
        EXPECT_TRUE(names.emplace(name, code).second) << name << " twice";
    // Comparing whole maps makes an added name fail as well as a lost one or a changed code, while
    // the order of the table does not matter.
    EXPECT_EQ(names, expected);
}

} // namespace
