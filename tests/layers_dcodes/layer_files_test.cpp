/*
 * Checks two text files that are saved and loaded again: the layer names, written as "number)
 * name" lines, and the type map, written as "type=colour" lines. The round-trip tests save, change
 * the live state, load and compare; the names live in LAYER_DESCRIPTORS and the map in
 * g_app_settings. The bad-line tests put a valid line before a broken one and expect an exception
 * that quotes the broken line. Nothing may be applied in that case, so a loader has to read the
 * whole file before it stores anything.
 */
#include "layers_dcodes/layer_files.h"

#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "platform/HeadlessMessageSink.h"
#include "support/database_layer_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

class LayerFiles : public LayerTestEnv {
protected:
    void SetUp() override { LayerTestEnv::SetUp(); }
    // Binary mode keeps '\n' as written on platforms that would otherwise expand it. The temporary
    // stream is destroyed at the end of its statement, so the file is flushed and closed before
    // the path is handed to a loader.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder_.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The separator is added for unnamed layers too, so a name that lands on the wrong layer
    // changes the string. Layers 1 to 20 cover the two the tests name, 2 and 17.
    static std::string names() {
        std::string text;
        for (int l = 1; l <= 20; ++l)
            text += std::string(LAYER_DESCRIPTORS[l].name.GetString()) + "|";
        return text;
    }

    TestFolder folder_;
};

TEST_F(LayerFiles, LayerNamesRoundTrip) {
    desc(2).name = "top copper.gtl";
    desc(17).name = "/boards/x/drill.drl";
    const std::string path = folder_.file("LayerNames.txt");
    ASSERT_TRUE(save_layer_names_file(path.c_str()));
    const std::string before = names();
    // One name is emptied and one replaced, so loading must both fill a blank and overwrite.
    desc(2).name = "";
    desc(17).name = "other";
    ASSERT_TRUE(load_layer_names_file(path.c_str()));
    // The text lists just the two named layers, in ascending order; unnamed layers get no line.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(std::string(layer_names_file_text().GetString()),
              "2) top copper.gtl\n17) /boards/x/drill.drl\n");
}

// One broken line and the exact exception text for it, shared by the names tests and the type map
// tests.
struct BadLine {
    const char* name;
    const char* text;
    const char* message;
};

class LayerNamesBadLine : public LayerFiles, public ::testing::WithParamInterface<BadLine> {};

TEST_P(LayerNamesBadLine, RefusesTheFileAndKeepsEveryName) {
    desc(1).name = "keep.gtl";
    // The valid first line would rename layer 1. If lines were applied while reading, keep.gtl
    // would already be lost when the second one fails.
    const std::string path = write("names.txt", std::string("1) new.gtl\n") + GetParam().text);
    const std::string before = names();
    try {
        load_layer_names_file(path.c_str());
        // ADD_FAILURE does not leave the test, so the names are still compared afterwards.
        ADD_FAILURE() << "the bad line was accepted";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.message().GetString()), GetParam().message);
    }
    EXPECT_EQ(names(), before) << "no line is applied when one is bad";
}

// Layer numbers run from 1 to 255, which makes 0 and 256 the nearest refused values. The "5)"
// message shows that trailing blanks are removed before the line is quoted.
INSTANTIATE_TEST_SUITE_P(
    Lines, LayerNamesBadLine,
    ::testing::Values(BadLine{"NoParenthesis", "12 top copper\n",
                              "12 top copper is not a valid line"},
                      BadLine{"LayerZero", "0) zero\n", "0) zero is not a valid line"},
                      BadLine{"Layer256", "256) high\n", "256) high is not a valid line"},
                      BadLine{"NoName", "5)   \n", "5) is not a valid line"},
                      BadLine{"ParenthesisFirst", ")5 name\n", ")5 name is not a valid line"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerFiles, TypeMapRoundTripsInNameOrder) {
    auto map = g_app_settings.get(settings_field::default_layer_colours);
    map[k_lt_dri] = 7;
    map[k_lt_cml] = 15;
    g_app_settings.set(settings_field::default_layer_colours, map);
    const std::string text = type_map_file_text().GetString();
    EXPECT_EQ(text.substr(0, text.find('\n')), "BoardOutline=" + std::to_string(map[k_lt_bol]));
    EXPECT_NE(text.find("Drill=7\n"), std::string::npos);
    // Newlines stand between lines, not after the last one, so sixteen lines contain fifteen.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 15) << "sixteen lines";

    const std::string path = folder_.file("map.txt");
    ASSERT_TRUE(save_type_map_file(path.c_str()));
    // The settings go back to their defaults first, so the map compared below has to come from the
    // file and not from the set call above.
    g_app_settings.reset_layer_colours();
    ASSERT_TRUE(load_type_map_file(path.c_str()));
    EXPECT_EQ(g_app_settings.get(settings_field::default_layer_colours), map);
}

class TypeMapBadLine : public LayerFiles, public ::testing::WithParamInterface<BadLine> {};

TEST_P(TypeMapBadLine, RefusesTheFileAndKeepsTheMap) {
    const auto before = g_app_settings.get(settings_field::default_layer_colours);
    // Drill=3 is valid and comes first, so the unchanged map shows that it was held back when the
    // second line failed.
    const std::string path = write("map.txt", std::string("Drill=3\n") + GetParam().text);
    try {
        load_type_map_file(path.c_str());
        ADD_FAILURE() << "the bad line was accepted";
    } catch (const KRV_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.message().GetString()), GetParam().message);
    }
    EXPECT_EQ(g_app_settings.get(settings_field::default_layer_colours), before);
}

// Colours run from 1 to 15, so 0 and 16 are refused. Type names are compared with their case:
// Drill is accepted, drill is not.
INSTANTIATE_TEST_SUITE_P(
    Lines, TypeMapBadLine,
    ::testing::Values(BadLine{"Colour16", "Via=16\n", "Invalid line: Via=16"},
                      BadLine{"ColourZero", "Via=0\n", "Invalid line: Via=0"},
                      BadLine{"UnknownName", "Plane=3\n", "Invalid line: Plane=3"},
                      BadLine{"NamesCompareCase", "drill=3\n", "Invalid line: drill=3"},
                      BadLine{"NoEquals", "Drill 3\n", "Invalid line: Drill 3"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
