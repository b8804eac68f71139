// The Gerber export through the settings path: the option record's File Format, Data Format,
// origin, follow-up and field bytes give the writers' settings (gerber_export_settings) and the
// kind (gerber_command_kind); each case's file rendered by gerbv matches the reference picture
// of the same job: dark pixel counts within 0.5 %, and no differing blob wider than 2 pixels.
// A negative layer renders as this program shows it (dark around clear pads) whatever the
// follow-up option.
#include "export/export_settings.h"

#include "database/LYDESC.h"
#include "gerbv_render.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

namespace {

constexpr int k_dpi = 1000;
constexpr double k_w = 3.0, k_h = 2.0;

struct SettingsCase {
    const char* name;
    uint8_t x2;                    // File Format: X2
    std::array<uint8_t, 3> format; // Data Format: flags, integer digits, decimals
    uint8_t field_flags;           // Fields and Polygons
    uint8_t options_a;             // RS274-X byte A
    bool cursor_origin;            // Miscellaneous: present cursor location
};

class GerberSettingsRender : public GerberExportEnv,
                             public ::testing::WithParamInterface<SettingsCase> {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        saved_ = g_app_settings;
        saved_origin_ = g_export_origin_absolute;
    }
    void TearDown() override {
        g_app_settings = saved_;
        g_export_origin_absolute = saved_origin_;
        layer_desc(1) = LYDESC();
        GerberExportEnv::TearDown();
    }
    // Pads, a stroke, a long arc of 270 degrees, a full circle and a polygon with a hole.
    void build_job() {
        const int round = define(10, k_shape_circle, 0.06);
        const int square = define(11, k_shape_rectangle, 0.1, 0.05, 30);
        const int line = define(12, k_shape_circle, 0.012);
        add_pad(1, 1, round, at(0.3, 0.3));
        add_pad(1, 1, square, at(0.7, 0.3));
        add_trace(1, 1, line, at(0.2, 0.8), at(1.2, 0.8));
        add_trace(1, 1, line, at(1.2, 0.8), at(1.2, 1.6));
        // Clockwise from the top round to the left: three quarters of a turn.
        add_arc(1, line, at(2.0, 1.2), at(2.0, 1.6), at(1.6, 1.2));
        add_polygon(1, 1, lRECT(at(2.2, 0.2).x, at(2.2, 0.2).y, at(2.8, 0.8).x, at(2.8, 0.8).y),
                    {lRECT(at(2.4, 0.4).x, at(2.4, 0.4).y, at(2.6, 0.6).x, at(2.6, 0.6).y)});
    }
    // The options into the record, then the export as File > Export > Gerber builds it.
    RENDERED_IMAGE export_and_render(const SettingsCase& c, lPOINT cursor) {
        APP_SETTINGS& a = g_app_settings;
        a.set(settings_field::gerber_x2, c.x2);
        a.set(settings_field::gerber_rs274d, 0);
        a.set(settings_field::gerber_export_format, c.format);
        a.set(settings_field::export_field_flags, c.field_flags);
        a.set(settings_field::rs274x_options_a, c.options_a);
        g_export_origin_absolute = !c.cursor_origin;
        const std::string name = std::string(c.name) + (c.x2 ? ".gbr" : ".art");
        GERBER_EXPORT_REQUEST r =
            request(gerber_command_kind(), {layer_named(1, name.c_str(), 5, negative_)});
        r.settings = gerber_export_settings();
        r.origin = cursor;
        const GERBER_EXPORT_RESULT result = export_layers(r);
        EXPECT_TRUE(result.ok) << g_last_error_text.GetString();
        if (!result.ok || result.files.empty())
            return {};
        // The window follows the data: written relative to the cursor, it lies that far lower.
        const double dx = c.cursor_origin ? -double(cursor.x) / inch : 0;
        const double dy = c.cursor_origin ? -double(cursor.y) / inch : 0;
        return render_with_gerbv(result.files[0].str(), folder.file(std::string(c.name) + ".png"),
                                 k_dpi, k_w, k_h, dx, dy);
    }
    void expect_alike(const RENDERED_IMAGE& reference, const RENDERED_IMAGE& image) {
        ASSERT_FALSE(image.dark.empty());
        ASSERT_EQ(image.width, reference.width);
        ASSERT_EQ(image.height, reference.height);
        const DARK_COMPARISON d = compare_dark(
            [&](int x, int y) { return bool(reference.dark[size_t(y) * reference.width + x]); },
            [&](int x, int y) { return bool(image.dark[size_t(y) * image.width + x]); },
            image.width, image.height);
        EXPECT_NEAR(double(d.theirs), double(d.ours), 0.005 * double(d.ours));
        EXPECT_EQ(d.wide, 0) << "a differing blob wider than 2 pixels";
    }

    APP_SETTINGS saved_;
    bool saved_origin_ = true;
    bool negative_ = false;
};

const SettingsCase k_reference{"reference", 0, {0x0B, 3, 6}, 0x26, 0x10, false};

TEST_P(GerberSettingsRender, RendersLikeTheReference) {
    build_job();
    const RENDERED_IMAGE reference = export_and_render(k_reference, lPOINT(0, 0));
    ASSERT_FALSE(reference.dark.empty());
    EXPECT_GT(reference.dark_count(), 100000);
    expect_alike(reference, export_and_render(GetParam(), at(0.5, 0.25)));
}

INSTANTIATE_TEST_SUITE_P(
    Options, GerberSettingsRender,
    ::testing::Values(
        // The defaults of a new installation: RS-274X, inch 2.5 leading zeros omitted, strips,
        // LPC follow-up and the time stamp.
        SettingsCase{"defaults", 0, {0x0B, 2, 5}, 0x20, 0x51, false},
        SettingsCase{"inch_2_4_trailing", 0, {0x0A, 2, 4}, 0x26, 0x10, false},
        SettingsCase{"inch_2_5_leading", 0, {0x0B, 2, 5}, 0x06, 0x10, false},
        SettingsCase{"mm_3_6_leading", 0, {0x0F, 3, 6}, 0x26, 0x10, false},
        SettingsCase{"mm_3_6_trailing", 0, {0x0E, 3, 6}, 0x26, 0x10, false},
        SettingsCase{"mm_3_5_incremental", 0, {0x0D, 3, 5}, 0x26, 0x10, false},
        SettingsCase{"quadrant_arcs", 0, {0x03, 2, 5}, 0x26, 0x10, false},
        SettingsCase{"cursor_origin", 0, {0x0B, 2, 5}, 0x26, 0x10, true},
        // Long arcs under a moving conversion: the 270-degree arc is written as two halves, in
        // quadrant format each cut again at the axes.
        SettingsCase{"long_arc_quadrants_cursor", 0, {0x03, 2, 5}, 0x26, 0x10, true},
        SettingsCase{"long_arc_mm_cursor", 0, {0x0F, 3, 5}, 0x26, 0x10, true},
        SettingsCase{"one_line_blocks", 0, {0x0B, 2, 5}, 0x21, 0x18, false},
        SettingsCase{"step_repeat_and_lpd", 0, {0x0B, 3, 6}, 0x26, 0x30, false},
        SettingsCase{"x2_inch", 1, {0x0B, 2, 5}, 0x20, 0x51, false},
        SettingsCase{"x2_mm", 1, {0x0F, 3, 6}, 0x20, 0x51, false},
        SettingsCase{"x2_cursor_origin", 1, {0x0F, 3, 6}, 0x20, 0x51, true}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// A negative layer shows dark around its clear pads; gerbv draws it so with either follow-up.
TEST_F(GerberSettingsRender, ANegativeLayerRendersAsShownWithEitherFollowUp) {
    const int round = define(10, k_shape_circle, 0.2);
    add_pad(1, 1, round, at(0.5, 0.5));
    add_pad(1, 1, round, at(1.5, 0.5));
    layer_desc(1).state |= LAYER_NEGATIVE;
    negative_ = true;
    std::string texts[2];
    for (int lpc = 0; lpc < 2; ++lpc) {
        SCOPED_TRACE(lpc);
        const SettingsCase c{lpc ? "negative_lpc" : "negative_lpd",
                             0,
                             {0x0B, 2, 5},
                             0x26,
                             uint8_t(lpc ? 0x11 : 0x10),
                             false};
        const RENDERED_IMAGE image = export_and_render(c, lPOINT(0, 0));
        texts[lpc] = folder.read(std::string(c.name) + ".art");
        EXPECT_NE(texts[lpc].find("%IPNEG*%"), std::string::npos) << texts[lpc];
        ASSERT_FALSE(image.dark.empty());
        // Dark where there is no pad: more dark than the two pads' area, and the pads' centres
        // light.
        const auto dark_at = [&](double x, double y) {
            const int px = int(x * k_dpi), py = image.height - 1 - int(y * k_dpi);
            return bool(image.dark[size_t(py) * image.width + px]);
        };
        EXPECT_FALSE(dark_at(0.5, 0.5));
        EXPECT_FALSE(dark_at(1.5, 0.5));
        EXPECT_TRUE(dark_at(1.0, 0.5));
    }
    EXPECT_EQ(texts[0], texts[1]) << "the follow-up option changes nothing in the file";
}

} // namespace
