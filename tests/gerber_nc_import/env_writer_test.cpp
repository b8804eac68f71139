// The environment file writer against the reader: a job's D codes, layers and frame written in
// each version come back from the reader as they were, or in the nearest form the version holds;
// a job the version cannot express asks for another version, and a cancelled question writes
// nothing.
#include "gerber_nc_import/env_reader.h"
#include "gerber_nc_import/env_writer.h"

#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/THERMAL_PARAMS.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "view/VIEW_OVERLAYS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A copy by value of what the tests compare. It has to outlive the D code table, which read_back()
// empties before the reader fills it again.
struct DCODE_COPY {
    int shape;
    int32_t x, y;
    uintptr_t data;
};

// An undefined D code gives shape -1, so a code that was lost in the round trip fails the
// comparison instead of dereferencing null. The data word is copied for rounded rectangles alone;
// other shapes report 0.
DCODE_COPY dcode_copy(int number) {
    const APERTURE* a = find_dcode_aperture(number);
    if (!a)
        return {-1, 0, 0, 0};
    return {a->shape, a->x, a->y, a->shape == k_shape_rounded_rect ? a->data : 0};
}

// Sets up one job that the tests write: D10 to D14 in five different shapes, two named layers and
// a frame. Tests compare what the reader returns with written_ or with the literal values given in
// SetUp().
class EnvWriterTest : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        // The settings and the frame are global, so they are kept here, before the job changes
        // them, for TearDown() to restore.
        saved_settings_ = g_gerber_import_settings;
        saved_frame_ = job_frame();
        // One aperture object serves for the five definitions, so every value a shape needs is set
        // again before its define_dcode() call. The order matters: a later definition changes the
        // same object.
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = 1000;
        define_dcode(a, 10);
        a.reset(k_shape_rectangle);
        a.x = 2000;
        a.y = 1000;
        define_dcode(a, 11);
        // The thermal needs more than two sizes: outer 3000, inner 1800 and four cuts of 400 at 45
        // degrees. The version cases check which of these come back.
        THERMAL_PARAMS t;
        t.outer = 3000;
        t.inner = 1800;
        t.cut = 400;
        t.cuts = 4;
        t.angle = 45.0;
        ASSERT_TRUE(make_thermal_aperture(a, t));
        define_dcode(a, 12);
        a.reset(k_shape_drill);
        a.x = 800;
        a.y = 3;
        a.set_own_tool_type(0);
        define_dcode(a, 13);
        a.reset(k_shape_rounded_rect);
        a.x = 2000;
        a.y = 1000;
        // This extra value tells the rounded rectangle from the plain one of the same size, D11.
        // The version 4 case expects 200 back.
        a.data = 200;
        define_dcode(a, 14);
        layer_desc(1).set_name("top.gbr");
        layer_desc(1).set_color_index(3);
        layer_desc(2).set_name("drill.drd");
        layer_desc(2).type = 2;
        layer_desc(2).set_color_index(5);
        ASSERT_TRUE(set_frame_rect(lRECT(1000, 2000, 51000, 42000)));
        // The snapshot is taken after the last definition and is indexed by D code less 10, so D13
        // is written_[3].
        for (int d = 10; d <= 14; ++d)
            written_[d - 10] = dcode_copy(d);
    }
    void TearDown() override {
        // The chooser set by a test captures that test's local variables by reference, so it must
        // not remain installed once the test has ended.
        g_env_version_chooser = nullptr;
        g_gerber_import_settings = saved_settings_;
        set_frame_rect(saved_frame_);
        for (int l = 0; l < 256; ++l)
            reset_layer_desc(l);
        NcImportEnv::TearDown();
    }
    // Layers 1 and 2 are the ones named in SetUp().
    static LAYER_CHOOSER_BASE named_layers() { return LAYER_CHOOSER_BASE::range_of(1, 2); }

    // The text read back into an emptied job; false when the reader refused it.
    bool read_back(const std::string& text) {
        // D codes and layer descriptions are cleared and the frame is set to a small other
        // rectangle first. Otherwise values left over from SetUp() would pass for values read from
        // the text.
        clear_dcode_table();
        for (int l = 0; l < 256; ++l)
            reset_layer_desc(l);
        set_frame_rect(lRECT(0, 0, 10, 10));
        return read_environment_text(text, true, false, "back.env");
    }

    DCODE_COPY written_[5];
    lRECT saved_frame_;
    GERBER_IMPORT_SETTINGS saved_settings_;
};

// One row per version with the losses to expect. D14 comes back as a plain rectangle from versions
// 2 and 3 and keeps its shape from version 4 on, while D12 stays a thermal in each of them.
struct VERSION_CASE {
    const char* name;
    int version;
    int thermal_shape; // what D12 comes back as
    int rounded_shape; // what D14 comes back as
    bool layer_types;  // the drill layer's type comes back
};

class EnvWriterVersions : public EnvWriterTest,
                          public ::testing::WithParamInterface<VERSION_CASE> {};

TEST_P(EnvWriterVersions, TheReaderGetsTheSameDcodesBack) {
    const VERSION_CASE& c = GetParam();
    const uint32_t format =
        pack_env_format(k_format_leading_zeros_omitted | k_format_absolute, 2, 4);
    const std::string text = environment_text(c.version, named_layers(), format, "/jobs/board.job");
    // rfind with position 0 matches at the start only, so this is a prefix test. For version 3 the
    // text must begin with "[<3", then "board.job" without its folder, then a line that starts
    // with the digit counts 2 and 4.
    ASSERT_EQ(text.rfind("[<" + std::to_string(c.version) + "\nboard.job\n2 4 3", 0), 0u) << text;
    // The assertion stops the test here if the reader refuses the text, since the comparisons
    // below would then look at an emptied job.
    ASSERT_TRUE(read_back(text)) << g_last_error_text.GetString() << "\n" << text;
    EXPECT_EQ(g_env_version_read, c.version);
    // D12 and D14 are left out because their result depends on the version; they are checked on
    // their own below.
    for (int d : {10, 11, 13}) {
        const DCODE_COPY back = dcode_copy(d);
        EXPECT_EQ(back.shape, written_[d - 10].shape) << "D" << d;
        EXPECT_EQ(back.x, written_[d - 10].x) << "D" << d;
        EXPECT_EQ(back.y, written_[d - 10].y) << "D" << d;
    }
    const DCODE_COPY thermal = dcode_copy(12);
    EXPECT_EQ(thermal.shape, c.thermal_shape);
    EXPECT_EQ(thermal.x, 3000);
    if (c.version >= 3) { // version 2 keeps the outer diameter and the cut only
        const THERMAL_PARAMS t = THERMAL_PARAMS::from_aperture(*find_dcode_aperture(12));
        EXPECT_EQ(t.inner, 1800);
        EXPECT_EQ(t.cut, 400);
        EXPECT_EQ(t.cuts, 4);
        EXPECT_DOUBLE_EQ(t.angle, 45.0);
    }
    const DCODE_COPY rounded = dcode_copy(14);
    EXPECT_EQ(rounded.shape, c.rounded_shape);
    EXPECT_EQ(rounded.x, 2000);
    EXPECT_EQ(rounded.y, 1000);
    // Where the shape fell back to a rectangle, dcode_copy() reports 0 for the data, so 200 can be
    // expected from version 4 alone.
    if (c.rounded_shape == k_shape_rounded_rect)
        EXPECT_EQ(rounded.data, 200u);
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "top.gbr");
    EXPECT_EQ(std::string(layer_desc(2).name.GetString()), "drill.drd");
    if (c.version >= 3) {
        EXPECT_EQ(layer_desc(1).colour, 3);
        EXPECT_EQ(layer_desc(2).colour, 5);
        EXPECT_EQ(layer_desc(2).type == 2, c.layer_types);
    }
    EXPECT_EQ(job_frame(), lRECT(1000, 2000, 51000, 42000));
}

INSTANTIATE_TEST_SUITE_P(
    Versions, EnvWriterVersions,
    ::testing::Values(VERSION_CASE{"Version2", 2, k_shape_thermal, k_shape_rectangle, false},
                      VERSION_CASE{"Version3", 3, k_shape_thermal, k_shape_rectangle, true},
                      VERSION_CASE{"Version4", 4, k_shape_thermal, k_shape_rounded_rect, true}),
    [](const ::testing::TestParamInfo<VERSION_CASE>& info) {
        return std::string(info.param.name);
    });

// The same D11 is written with a metric 3.3 format and must return as exactly 2000 by 1000, so the
// scaling on writing and the one on reading have to cancel without a rounding difference.
TEST_F(EnvWriterTest, MetricFormatWritesCentimetresTheReaderScalesBack) {
    const uint32_t format = pack_env_format(k_format_absolute | k_format_metric, 3, 3);
    const std::string text = environment_text(4, named_layers(), format, "board");
    ASSERT_TRUE(read_back(text)) << g_last_error_text.GetString();
    EXPECT_EQ(dcode_copy(11).x, 2000);
    EXPECT_EQ(dcode_copy(11).y, 1000);
}

// A job the version cannot hold asks with the needed version preselected; Cancel writes
// nothing, an answer writes that version without asking again.
TEST_F(EnvWriterTest, AVersionThatCannotHoldTheJobAsksForAnother) {
    TestFolder folder;
    const std::string path = folder.file("asked.env");
    int offered = -1, asked = 0;
    // The choice is an index that starts at version 2: 1 stands for version 3 and 2 for version 4.
    // Returning false is the cancel answer.
    g_env_version_chooser = [&](int& choice) {
        offered = choice;
        ++asked;
        return false;
    };
    // Only the named layer above 32 needs more than version 2.
    layer_desc(2).type = 0;
    // D14 was a rounded rectangle, which would call for version 4. With a plain one in its place
    // the preselected answer can be version 3.
    APERTURE rect;
    rect.reset(k_shape_rectangle);
    rect.x = 2000;
    rect.y = 1000;
    ASSERT_TRUE(redefine_dcode(14, rect));
    layer_desc(40).set_name("inner.gbr");
    EXPECT_FALSE(write_environment(path.c_str(), 2, LAYER_CHOOSER_BASE::range_of(1, 40),
                                   pack_env_format(0, 2, 4), "board"));
    EXPECT_EQ(offered, 1) << "version 3 preselected";
    EXPECT_FALSE(std::filesystem::exists(path)) << "a cancelled question writes nothing";

    // This answer goes past the preselected version 3 to version 4, so the file shows that the
    // chosen version is written and not the least one that would do.
    g_env_version_chooser = [&](int& choice) {
        ++asked;
        choice = 2;
        return true;
    };
    ASSERT_TRUE(write_environment(path.c_str(), 2, LAYER_CHOOSER_BASE::range_of(1, 40),
                                  pack_env_format(0, 2, 4), "board"));
    // The counter runs on from the cancelled save, so two saves with one question each make 2. A
    // second question within the accepted save would make it 3.
    EXPECT_EQ(asked, 2) << "asked once per save";
    std::string text;
    ASSERT_TRUE(read_limited_input_file(path.c_str(), 1 << 20, "env", text));
    EXPECT_EQ(text.rfind("[<4", 0), 0u);
    ASSERT_TRUE(read_back(text)) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(40).name.GetString()), "inner.gbr");
}

TEST_F(EnvWriterTest, SaveEnvironmentWritesTheNamedLayersAndSaysWhere) {
    TestFolder folder;
    const std::string path = folder.file("saved.env");
    // No layer range is passed here, so the call has to find the named layers itself. Version 4
    // can hold the whole job, as the version cases show, so no chooser is installed.
    ASSERT_TRUE(save_environment(path.c_str(), 4, pack_env_format(3, 2, 4), "board"));
    EXPECT_NE(g_status_text.Find("Brantley environment saved to '"), -1)
        << g_status_text.GetString();
    std::string text;
    ASSERT_TRUE(read_limited_input_file(path.c_str(), 1 << 20, "env", text));
    ASSERT_TRUE(read_back(text)) << g_last_error_text.GetString();
    EXPECT_EQ(dcode_copy(12).shape, int(k_shape_thermal));
    EXPECT_EQ(layer_desc(2).type, 2);
}

} // namespace
