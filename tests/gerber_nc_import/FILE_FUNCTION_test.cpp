/*
 * Checks how the fields of a FileFunction attribute become a layer kind, a copper layer number, a
 * drill span and a plated flag. ParseFileFunction fills a FILE_FUNCTION from the text, and
 * file_function_layer_type then turns that into the layer type, where non-plated drilling gets a
 * type of its own. The side words are tested separately.
 */
#include "gerber_nc_import/FILE_FUNCTION.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFunction, MapsFunctionsToLayerTypes) {
    const struct {
        const char* text;
        int kind;
        int copper;
        // The pair 0x7FFFFFFF and INT32_MIN, first above last, is the empty span of a file that
        // states none. A span given as 4,1 is put in order as 1,4, and one starting at 0 is
        // dropped while the kind stays 2. Only the NonPlated rows expect plated to be 0.
        int first, last, plated;
    } cases[] = {
        {"FileFunction,Copper,L2,Inr", 0, 2, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Copper,L1,Top", 5, 1, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Copper,L4,Bot", 6, 4, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Copper,L3,Inr,Plane", 36, 3, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Copper,L3,Inr,plane", 0, 3, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Soldermask,Bot", 10, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Soldermask", 9, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Legend,Bot", 8, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Paste,Top", 11, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Component,L1,Bot", 149, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Component,L1,Top", 148, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Profile,NP", 34, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Plated,1,4,PTH", 2, 0, 1, 4, 1},
        {"FileFunction,NonPlated,4,1,NPTH,Rout", 139, 0, 1, 4, 0},
        {"FileFunction,Plated,0,4,PTH", 2, 0, 0x7FFFFFFF, INT32_MIN, 1},
        {"FileFunction,Other,Drawing", 33, 0, 0x7FFFFFFF, INT32_MIN, 1},
        // KiCad's one drill file of plated and non-plated holes.
        {"FileFunction,MixedPlating,1,2", 2, 0, 1, 2, 1},
        {"FileFunction", 255, 0, 0x7FFFFFFF, INT32_MIN, 1},
    };
    for (const auto& c : cases) {
        FILE_FUNCTION f;
        // A stale value, so the rows expecting 0 prove that parsing resets the field.
        f.copper_layer = 99;
        ParseFileFunction(f, c.text);
        EXPECT_EQ(f.layer_kind, c.kind) << c.text;
        EXPECT_EQ(f.copper_layer, c.copper) << c.text;
        EXPECT_EQ(f.span_first, c.first) << c.text;
        EXPECT_EQ(f.span_last, c.last) << c.text;
        EXPECT_EQ(f.plated, c.plated) << c.text;
    }
}

// A drill file says whether its holes are plated: the layer is a drill layer or a non-plated one.
TEST(FileFunction, NonPlatedDrillFilesMakeNonPlatedDrillLayers) {
    // Without Rout a non-plated file becomes 136; with it, the type stays 139, the kind the parser
    // gave.
    const struct {
        const char* text;
        int type;
    } cases[] = {
        {"FileFunction,Plated,1,2,PTH", 2},   {"FileFunction,NonPlated,1,2,NPTH", 136},
        {"FileFunction,MixedPlating,1,2", 2}, {"FileFunction,NonPlated,1,2,NPTH,Rout", 139},
        {"FileFunction,Soldermask,Top", 9},   {"FileFunction", 255},
    };
    for (const auto& c : cases) {
        FILE_FUNCTION f;
        ParseFileFunction(f, c.text);
        EXPECT_EQ(file_function_layer_type(f), c.type) << c.text;
    }
}

TEST(FileFunction, TopAndBottomWords) {
    bool bottom = false;
    EXPECT_TRUE(ParseTopBottom("bot", bottom));
    EXPECT_TRUE(bottom);
    // Case does not matter, and a top word must clear the flag the line before left set.
    EXPECT_TRUE(ParseTopBottom("TOP", bottom));
    EXPECT_FALSE(bottom);
    EXPECT_FALSE(ParseTopBottom("Inr", bottom));
    EXPECT_TRUE(IsBottomSide({"FileFunction", "Legend", "Bot"}));
    // With no side field the answer is not bottom.
    EXPECT_FALSE(IsBottomSide({"FileFunction", "Legend"}));
}

} // namespace
