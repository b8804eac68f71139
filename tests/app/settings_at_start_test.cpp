// The settings load at start: the grid spacing is 10 x the database resolution the file brings
// (a spacing the file keeps wins), and the coordinate transform is the one in force before the
// load even when a load hook installs another.
#include "app/settings_at_start.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "platform/HeadlessMessageSink.h"
#include "platform/settings_folder.h"
#include "support/foundation_test_folder.h"
#include "view/SCREEN_GRID.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// A load hook that turns everything upside down while armed (hooks stay for the process).
bool g_hook_armed = false;
// Any function other than the identity would do: it lets is_identity_transform tell whether the
// hook's transform was left in place.
void mirror_y(dPOINT* p) {
    p->y = -p->y;
}

// resolution and spacing are the values expected after the load, not inputs; file alone decides
// what goes in.
struct LoadCase {
    const char* name;
    // What the settings file holds (null: no file).
    std::function<void(APP_SETTINGS&)> file;
    int resolution;
    lPOINT spacing;
};

// The load writes to process-wide settings, so the fixture copies them beforehand and restores
// them for the tests that follow.
class SettingsAtStartTest : public ::testing::TestWithParam<LoadCase> {
protected:
    void SetUp() override {
        previous_sink_ = set_message_sink(&sink_);
        saved_settings_ = g_app_settings;
        saved_resolution_ = RESOLUTION;
        saved_unit_ = current_user_unit();
        saved_grid_ = g_screen_grid;
        // The settings path starts empty, so the load has to work it out from this folder; the
        // test compares the result with quillon.cfg in it.
        g_cfg_folder = CString((folder_.path().string() + "/").c_str());
        g_settings_path.Empty();
        // A static initializer runs once per process. Hooks stay registered, so adding one in each
        // SetUp would pile up another for every case.
        static const bool hooked = [] {
            APP_SETTINGS::add_load_hook([](APP_SETTINGS&) {
                if (g_hook_armed)
                    set_transform_function(mirror_y);
            });
            return true;
        }();
        (void)hooked;
    }
    void TearDown() override {
        // The hook outlives the test, so it must be disarmed here or it would mirror coordinates
        // in later loads.
        g_hook_armed = false;
        set_transform_function(nullptr);
        g_app_settings = saved_settings_;
        RESOLUTION = saved_resolution_;
        set_display_unit(saved_unit_);
        g_screen_grid = saved_grid_;
        g_cfg_folder.Empty();
        g_settings_path.Empty();
        set_message_sink(previous_sink_);
    }

    TestFolder folder_;
    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_sink_ = nullptr;
    APP_SETTINGS saved_settings_;
    int saved_resolution_ = 100;
    int saved_unit_ = 0;
    SCREEN_GRID saved_grid_;
};

TEST_P(SettingsAtStartTest, GridSpacingFollowsTheResolutionAndTheTransformStays) {
    const LoadCase& c = GetParam();
    // A case without a function writes no file, and the load then has to end with the defaults,
    // resolution 100 and spacing 1000.
    if (c.file) {
        APP_SETTINGS s;
        c.file(s);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the load reads it.
        std::ofstream(folder_.file("quillon.cfg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(s.image()), APP_SETTINGS::k_image_size);
    }
    // The identity is in force before the load and the armed hook installs mirror_y during it, so
    // finding the identity afterwards shows that the earlier transform was put back.
    set_transform_function(nullptr);
    g_hook_armed = true;
    load_settings_at_start("quillon");
    EXPECT_TRUE(is_identity_transform()) << "the transform before the load is back";
    EXPECT_EQ(RESOLUTION, c.resolution);
    EXPECT_EQ(g_screen_grid.spacing_setting, c.spacing);
    EXPECT_EQ(std::string(g_settings_path.GetString()), folder_.file("quillon.cfg"));
}

// FineResolution expects 10 x 1000 = 10000 on both axes. SpacingKeptInTheFile stays at resolution
// 100, which would give 1000, so 2500 and 5000 can only come from the file.
INSTANTIATE_TEST_SUITE_P(
    Load, SettingsAtStartTest,
    ::testing::Values(LoadCase{"NoFile", nullptr, 100, lPOINT(1000, 1000)},
                      LoadCase{"FineResolution",
                               [](APP_SETTINGS& s) { s.set(settings_field::resolution, 1000); },
                               1000, lPOINT(10000, 10000)},
                      LoadCase{"SpacingKeptInTheFile",
                               [](APP_SETTINGS& s) {
                                   // The two axes get different values so that a swap of x and y
                                   // would show.
                                   s.set(k_grid_spacing_x, 2500);
                                   s.set(k_grid_spacing_y, 5000);
                               },
                               100, lPOINT(2500, 5000)}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

} // namespace
