/*
 * Exercises the settings record through its typed accessors and through persist, whose first
 * argument selects the action: 1 loads, 0 saves and 2 deletes the file. Several cases build an
 * image of the record, write it as quillon.cfg in a temporary folder, load it and compare the
 * fields with the defaults or with what was stored. Loading and saving also touch process-wide
 * state (RESOLUTION, g_verbosity, the display unit and the two path globals), so the fixture saves
 * or clears these around each case. A load has to come before a save, because the load sets the
 * path that the save writes to.
 */
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "platform/HeadlessMessageSink.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink goes in first, so that messages raised during the case land in sink_.boxes,
        // where they can be counted.
        previous_sink_ = set_message_sink(&sink_);
        saved_verbosity_ = g_verbosity;
        saved_resolution_ = RESOLUTION;
        saved_unit_ = current_user_unit();
        const char* home = std::getenv("KORVATH_HOME");
        // The text is copied before the setenv below, which may invalidate the pointer getenv
        // returned. had_home_ keeps an unset variable apart from one set to empty text.
        saved_home_ = home ? home : "";
        had_home_ = home != nullptr;
        setenv("KORVATH_HOME", folder_.path().c_str(), 1);
        // With both paths empty a case starts as if nothing had been loaded, and the folder comes
        // from KORVATH_HOME unless the case sets g_cfg_folder.
        g_cfg_folder.Empty();
        g_settings_path.Empty();
    }
    void TearDown() override {
        if (had_home_)
            setenv("KORVATH_HOME", saved_home_.c_str(), 1);
        else
            unsetenv("KORVATH_HOME");
        g_verbosity = saved_verbosity_;
        RESOLUTION = saved_resolution_;
        set_display_unit(saved_unit_);
        g_cfg_folder.Empty();
        g_settings_path.Empty();
        // Restored last, and while sink_ still exists, so the global pointer isn't left aimed at a
        // member that dies with the fixture.
        set_message_sink(previous_sink_);
    }

    std::string cfg() const { return folder_.file("quillon.cfg"); }

    // A settings file: the defaults' image with header words and size changed.
    std::string image(uint32_t version, uint32_t size, size_t bytes = APP_SETTINGS::k_image_size,
                      const std::function<void(APP_SETTINGS&)>& edit = nullptr) {
        APP_SETTINGS s;
        // The edit runs before the header words are written, so version and size win over whatever
        // it stored there. The claimed size is independent of bytes, which lets a case claim 3128
        // and hold 1000. bytes must not exceed k_image_size, as they are copied straight out of
        // the record.
        if (edit)
            edit(s);
        s.set(settings_field::layout_version, version);
        s.set(settings_field::image_size, size);
        // The explicit length is needed because the image contains zero bytes, which would end a C
        // string early.
        return std::string(reinterpret_cast<const char*>(s.image()), bytes);
    }

    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_sink_ = nullptr;
    signed char saved_verbosity_ = 1;
    int saved_resolution_ = 100;
    int saved_unit_ = 0;
    std::string saved_home_;
    bool had_home_ = false;
    TestFolder folder_;
};

TEST_F(AppSettingsTest, NewRecordHoldsTheDefaults) {
    APP_SETTINGS s;
    EXPECT_EQ(s.get(settings_field::signature1), 0xC96B28F9u);
    EXPECT_EQ(s.get(settings_field::image_size), APP_SETTINGS::k_image_size);
    // A bare number in Setting is a byte offset into the image, so these checks pin the stored
    // layout as well as the values.
    EXPECT_EQ(s.get(Setting<uint32_t>{28}), 84u);
    EXPECT_EQ(s.get(Setting<double>{48}), 11.25);
    // An odd offset: the field is not aligned for a uint16_t, so the accessor has to cope with
    // unaligned data.
    EXPECT_EQ(s.get(Setting<uint16_t>{461}), 523);
    EXPECT_EQ(s.get(settings_field::gerber_export_format), (std::array<uint8_t, 3>{0x0B, 2, 5}));
    EXPECT_EQ(s.get(Setting<uint32_t>{296}), 26000000u);
    EXPECT_EQ(s.get(settings_field::job_frame).x2, 20000000);
    EXPECT_EQ(s.get(Setting<uint32_t>{1256}), 0xFFFFFFFFu);
    auto v = s.get(Setting<VALUE_WITH_UNITS>{1164});
    EXPECT_EQ(v.value, 0.35);
    EXPECT_EQ(v.unit, 1);
    EXPECT_EQ(s.get(Setting<VALUE_WITH_UNITS>{2888}).unit, 3);
    EXPECT_EQ(s.get(settings_field::resolution), 100);
    EXPECT_EQ(s.get(settings_field::layer_colours)[0], 0);
    EXPECT_EQ(s.get(settings_field::layer_colours)[9], 10);
    auto defaults = s.get(settings_field::default_layer_colours);
    EXPECT_EQ(defaults[0], 2);
    EXPECT_EQ(defaults[6], 15);
    EXPECT_EQ(defaults[33], 3);
    EXPECT_EQ(defaults[149], 13);
    EXPECT_EQ(defaults[254], 3);
    EXPECT_EQ(s.get(settings_field::analysis_colours)[5], 0x7DC120u);
    EXPECT_EQ(std::string(s.get_text(1473, 15)), "1 inch");
    // Counting in texts of 15 bytes from 1514, index 5 starts at 1514 + 75 = 1589.
    EXPECT_EQ(std::string(s.get_text(1514 + 5 * 15, 15)), "100mil");
    LOGFONT font = s.get(settings_field::layer_bar_font);
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(font.lfFaceName, "Verdana");
}

TEST_F(AppSettingsTest, SaveAndLoadRoundTrip) {
    APP_SETTINGS s;
    // A load with no file present is not an error. It is still needed here, as it sets the path
    // for the save below.
    s.persist(1, "quillon");
    EXPECT_EQ(std::string(g_settings_path), cfg());
    EXPECT_TRUE(sink_.boxes.empty());
    s.set(settings_field::snap_tolerance, 1234);
    s.set(Setting<double>{2904}, 3.5);
    RESOLUTION = 1000; // the live value is what a save keeps
    s.persist(0, "quillon");
    const std::string file = folder_.read("quillon.cfg");
    ASSERT_EQ(file.size(), APP_SETTINGS::k_image_size);
    // Equality holds only if the save also puts RESOLUTION into the record itself: the file has
    // 1000, so s must no longer hold the default of 100.
    EXPECT_EQ(std::memcmp(file.data(), s.image(), APP_SETTINGS::k_image_size), 0);

    APP_SETTINGS t;
    t.persist(1, "quillon");
    EXPECT_EQ(t.get(settings_field::snap_tolerance), 1234);
    EXPECT_EQ(t.get(Setting<double>{2904}), 3.5);
    EXPECT_EQ(t.get(settings_field::resolution), 1000);
    EXPECT_EQ(RESOLUTION, 1000);
}

TEST_F(AppSettingsTest, OtherVersionsAreIgnoredAndShorterImagesFillTheFront) {
    auto edit = [](APP_SETTINGS& s) {
        s.set(settings_field::snap_tolerance, 77);
        // This offset lies beyond 2000, so it tells whether the tail was loaded, while
        // snap_tolerance tells the same of the front.
        s.set(Setting<uint32_t>{3104}, 5);
    };
    struct Case {
        uint32_t version, size;
        size_t bytes;
        int32_t snap;
        uint32_t late;
    };
    const Case cases[] = {
        {34, 3128, 3128, 3000, 9}, // another version: all defaults
        {35, 2000, 3128, 77, 9},   // front only
        {35, 3128, 1000, 77, 9},   // a file cut short: what it holds
        {35, 19, 3128, 3000, 9},   // a size below the header
        {35, 9999, 3128, 77, 5},   // a longer image: the known part
    };
    // With {35, 2000, 3128} the first 2000 bytes count, so snap reads 77 and offset 3104 keeps its
    // default of 9. With {35, 9999, 3128} the claim exceeds the record, and both stored values, 77
    // and 5, arrive.
    for (const Case& c : cases) {
        folder_.write("quillon.cfg", image(c.version, c.size, c.bytes, edit));
        APP_SETTINGS s;
        s.persist(1, "quillon");
        EXPECT_EQ(s.get(settings_field::snap_tolerance), c.snap) << c.version << " " << c.size;
        EXPECT_EQ(s.get(Setting<uint32_t>{3104}), c.late) << c.version << " " << c.size;
        // The size read from the file must not stay in the record. After the 2000 or 9999 case it
        // again states its own length, which is what a later save writes.
        EXPECT_EQ(s.get(settings_field::image_size), APP_SETTINGS::k_image_size);
    }
}

// Fields are checked one by one, so a bad value does not discard the rest: snap_tolerance is valid
// and its 55 survives among the damaged ones.
TEST_F(AppSettingsTest, DamagedFieldsFallBackToTheirDefaults) {
    folder_.write("quillon.cfg", image(35, 3128, 3128, [](APP_SETTINGS& s) {
                      s.set(settings_field::resolution, 0);
                      s.set(settings_field::user_unit, int8_t(9));
                      s.set(settings_field::messages_mode, int8_t(7));
                      s.set(Setting<double>{48}, std::nan(""));
                      s.set(Setting<VALUE_WITH_UNITS>{2248}, {1.0, 12});
                      // Entry 3 of each colour table is damaged through the raw bytes. 15 is a
                      // legal colour, being the default of entry 6, so the 16 below is just past
                      // the range.
                      s.image()[844 + 3] = 200;
                      s.image()[1868 + 3] = 16;
                      // Filling all 15 bytes leaves no terminator, so the loader has to notice
                      // this before the text is used as a C string.
                      std::memset(s.image() + 1473, 'x', 15);
                      s.set(settings_field::undo_memory_limit, 0xFFFFFFFFu);
                      s.set(settings_field::snap_tolerance, 55);
                  }));
    APP_SETTINGS s;
    s.persist(1, "quillon");
    EXPECT_EQ(s.get(settings_field::resolution), 100);
    EXPECT_EQ(s.get(settings_field::user_unit), 0);
    EXPECT_EQ(s.get(settings_field::messages_mode), 1);
    EXPECT_EQ(s.get(Setting<double>{48}), 11.25);
    EXPECT_EQ(s.get(Setting<VALUE_WITH_UNITS>{2248}).unit, 1);
    EXPECT_EQ(s.get(settings_field::layer_colours)[3], 9);
    EXPECT_EQ(s.get(settings_field::default_layer_colours)[3], 12);
    EXPECT_EQ(std::string(s.get_text(1473, 15)), "1 inch");
    // Too large a limit is cut to a ceiling, 800 * 1048576 = 838860800, and not replaced by the
    // default of 512000.
    EXPECT_EQ(s.get(settings_field::undo_memory_limit), 838860800u);
    EXPECT_EQ(s.get(settings_field::snap_tolerance), 55);
}

TEST_F(AppSettingsTest, EmptyJobFrameIsReplacedAtTheLoadedResolution) {
    folder_.write("quillon.cfg", image(35, 3128, 3128, [](APP_SETTINGS& s) {
                      s.set(settings_field::job_frame, StoredRect{0, 0, 0, 0});
                      s.set(settings_field::resolution, 1000);
                  }));
    APP_SETTINGS s;
    s.persist(1, "quillon");
    // The replacement frame scales with the resolution: 200000 * 1000 = 200000000 and 160000 *
    // 1000 = 160000000. At the default of 100 the same rule gives the 20000000 of a new record.
    // The resolution must therefore be settled before the frame is filled in.
    StoredRect f = s.get(settings_field::job_frame);
    EXPECT_EQ(f.x1, 0);
    EXPECT_EQ(f.x2, 200000000);
    EXPECT_EQ(f.y2, 160000000);
}

TEST_F(AppSettingsTest, LiveValuesAreAppliedAtLoad) {
    folder_.write("quillon.cfg", image(35, 3128, 3128, [](APP_SETTINGS& s) {
                      s.set(settings_field::messages_mode, int8_t(0));
                      s.set(settings_field::user_unit, int8_t(3));
                  }));
    int hooks = 0;
    // The hook is registered with the class and not with one record, and it must be in place
    // before the load that runs it.
    APP_SETTINGS::add_load_hook([&](APP_SETTINGS&) { ++hooks; });
    APP_SETTINGS s;
    s.persist(1, "quillon");
    EXPECT_EQ(g_verbosity, 0);
    EXPECT_EQ(current_user_unit(), 3);
    // Unit 3 is millimetres, so applying the display unit also has to switch the metric flag.
    EXPECT_EQ(METRIC_UNITS, 1);
    EXPECT_GE(hooks, 1);
}

TEST_F(AppSettingsTest, SavingWithoutALoadWritesNothing) {
    APP_SETTINGS s;
    // No load has set g_settings_path yet, so the save has no target and does nothing. After the
    // load the same call writes the file, and mode 2 removes it and empties the path again.
    s.persist(0, "quillon");
    EXPECT_FALSE(std::filesystem::exists(cfg()));
    s.persist(1, "quillon");
    s.persist(0, "quillon");
    EXPECT_TRUE(std::filesystem::exists(cfg()));
    s.persist(2, "quillon");
    EXPECT_FALSE(std::filesystem::exists(cfg()));
    EXPECT_TRUE(g_settings_path.IsEmpty());
}

TEST_F(AppSettingsTest, CfgFolderWinsAndAMissingFolderIsMade) {
    // KORVATH_HOME still names the folder above, so the path check below shows which of the two
    // wins. Neither sub nor cfg exists, so both levels have to be created.
    g_cfg_folder = (folder_.path() / "sub" / "cfg").c_str();
    APP_SETTINGS s;
    s.persist(1, "quillon");
    EXPECT_TRUE(sink_.boxes.empty());
    EXPECT_EQ(std::string(g_settings_path), folder_.file("sub/cfg/quillon.cfg"));
    s.persist(0, "quillon");
    EXPECT_TRUE(std::filesystem::exists(folder_.file("sub/cfg/quillon.cfg")));
}

TEST_F(AppSettingsTest, UnwritableFolderIsReportedAndAFailedSaveKeepsTheOldFile) {
    // A plain file in the folder's place makes the write fail even for a user whom permission bits
    // do not stop.
    folder_.write("blocker", "a file where the folder should be");
    g_cfg_folder = folder_.file("blocker").c_str();
    APP_SETTINGS s;
    s.persist(1, "quillon");
    ASSERT_EQ(sink_.boxes.size(), 1u);
    EXPECT_EQ(sink_.boxes[0].text.Find("Cannot write file for persisting settings:\n\""), 0);
    // The load has already reported the problem, and the save adds a message of its own instead of
    // staying silent after the first.
    s.persist(0, "quillon");
    ASSERT_EQ(sink_.boxes.size(), 2u);
    EXPECT_NE(sink_.boxes[1].text.Find("Can't save configuration file '"), -1);
    EXPECT_EQ(folder_.read("blocker"), "a file where the folder should be");
}

TEST_F(AppSettingsTest, ScaleText) {
    struct Case {
        const char* text;
        int unit;
        double factor;
    };
    // Factor and unit fall back separately: "0 mil" keeps unit 1 but gets factor 1, as a zero
    // scale is refused, while "3 furlong" keeps factor 3 and gets unit 0. A text without a number,
    // or with too many words, yields factor 1 and unit 0.
    const Case cases[] = {{"2 mm", 3, 2.0},   {"0 mil", 1, 1.0},    {"1 inch", 0, 1.0},
                          {"micron", 0, 1.0}, {"1 2 3", 0, 1.0},    {"2.5 cm", 2, 2.5},
                          {"", 0, 1.0},       {"3 furlong", 0, 3.0}};
    APP_SETTINGS s;
    for (const Case& c : cases) {
        s.set_text(1473, 15, c.text);
        ScaleTextValue v = s.parse_scale_text();
        EXPECT_EQ(v.unit, c.unit) << c.text;
        EXPECT_EQ(v.factor, c.factor) << c.text;
    }
}

TEST_F(AppSettingsTest, CountOnlyWhenEnabled) {
    APP_SETTINGS s;
    EXPECT_EQ(s.count_if_enabled(), 0);
    s.set(settings_field::count_enabled_flag, uint8_t(1));
    EXPECT_EQ(s.count_if_enabled(), 10);
}

TEST_F(AppSettingsTest, CompactRecordInTheDisplaySystem) {
    APP_SETTINGS s;
    SettingsCompactRecord r = s.to_compact_record();
    EXPECT_EQ(r.length_a, 500); // 50 mil in tenths
    EXPECT_EQ(r.length_c, 3000);
    // Changing the unit changes the step of the integer lengths, so 50 mil, 500 before, becomes 50
    // * 25.4 = 1270.
    s.set(settings_field::user_unit, int8_t(3));
    r = s.to_compact_record();
    EXPECT_EQ(r.length_a, 1270); // 50 mil = 1270 micron
    r.length_b = 2540;
    r.flag = 1;
    s.from_compact_record(r);
    auto b = s.get(Setting<VALUE_WITH_UNITS>{2264});
    // The 2540 micron come back as 2540 / 1000 = 2.54 with unit 3, and converting again gives
    // 2540.
    EXPECT_DOUBLE_EQ(b.value, 2.54);
    EXPECT_EQ(b.unit, 3);
    EXPECT_EQ(s.to_compact_record().length_b, 2540);
    EXPECT_EQ(s.get(Setting<uint8_t>{1708}), 1);
}

} // namespace

namespace {

// Nothing is loaded or saved here, so the case needs neither the fixture's folder nor its
// restoring of globals.
TEST(AppSettingsFields, NamedFieldsHoldTheirDefaults) {
    APP_SETTINGS s;
    EXPECT_EQ(s.get(settings_field::default_dcode), 500);
    EXPECT_EQ(s.get(settings_field::print_scale_factor), 1.0);
    EXPECT_EQ(s.get(settings_field::print_flags), 20);
    EXPECT_EQ(s.get(settings_field::toolbar_button_size), 24);
    EXPECT_EQ(s.get(settings_field::frame_include_scratch), 1);
    EXPECT_EQ(s.get(settings_field::undo_memory_limit), 512000u);
    EXPECT_EQ(s.get(settings_field::show_layer_type), 1);
    // The import's report goes to the program's report, not into the folder read.
    EXPECT_EQ(s.get(settings_field::transcode_report_mode), 2);
}

} // namespace
