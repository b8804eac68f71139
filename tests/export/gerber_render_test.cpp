// Exported files rendered by gerbv: the RS-274X and the X2 output of the same job must give the
// same picture, and a job of shapes with known areas must give those areas.

#include "database/THERMAL_PARAMS.h"
#include "gerbv_render.h"
#include "support/export_gerber_env.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// At 1000 dpi a pixel is one mil and a square inch is 1,000,000 pixels. The 6 by 4 inch window has
// to hold every shape built below, or the part outside is missing from the dark count.
constexpr int k_dpi = 1000;
constexpr double k_w = 6.0, k_h = 4.0;
} // namespace

// Each test builds shapes in layer 1, exports them through the real export driver and compares
// gerbv's pictures pixel by pixel, so what is judged is the image and not the wording of the file.
class GerberRenderTest : public GerberExportEnv {
protected:
    int define_aperture(int number, const APERTURE& a) {
        EXPECT_TRUE(define_dcode(a, number));
        // Pads refer to an aperture by its slot in the table, not by its D number, so the slot is
        // what callers pass on.
        return dcode_slot_of(number);
    }

    // Exports layer 1 in a kind under `name` and renders it.
    RENDERED_IMAGE export_and_render(EXPORT_KIND kind, const std::string& name,
                                     const GERBER_EXPORT_SETTINGS* settings = nullptr) {
        // Null settings keep those that request() fills in; otherwise the given settings replace
        // them all. On a failed export the returned image has an empty dark vector, which callers
        // test before they compare counts.
        GERBER_EXPORT_REQUEST req = request(kind, {layer_named(1, name.c_str())});
        if (settings)
            req.settings = *settings;
        GERBER_EXPORT_RESULT r = export_layers(req);
        EXPECT_TRUE(r.ok) << name << ": " << g_last_error_text.GetString();
        if (!r.ok || r.files.empty())
            return {};
        return render_with_gerbv(r.files[0].GetString(), folder.file(name + ".png"), k_dpi, k_w,
                                 k_h);
    }

    // Builds shapes with known areas into layer 1; returns the dark area in square inches.
    double build_measured_job() {
        // The areas are simply added, so the shapes must not overlap except where a term accounts
        // for it, and a new shape needs a free spot inside the window.
        const double pi = M_PI;
        double area = 0;
        int d10 = define(10, k_shape_circle, 0.1);
        add_pad(1, 1, d10, at(0.5, 0.5));
        area += pi * 0.05 * 0.05;
        int d11 = define(11, k_shape_rectangle, 0.2, 0.1, 30);
        add_pad(1, 1, d11, at(1.5, 0.5));
        area += 0.02;
        int d12 = define(12, k_shape_obround, 0.2, 0.1);
        add_pad(1, 1, d12, at(2.5, 0.5));
        // An obround of 0.2 by 0.1 is a 0.1 by 0.1 middle and two half discs of radius 0.05.
        area += 0.01 + pi * 0.05 * 0.05;
        int d13 = define(13, k_shape_octagon, 0.1);
        add_pad(1, 1, d13, at(3.5, 0.5));
        // The size is measured across the flats: the side is 0.1 * tan(22.5 degrees) = 0.0414, and
        // 2 * (1 + sqrt 2) * side squared gives about 0.0083.
        area += 2 * (1 + std::sqrt(2.0)) * std::pow(0.1 * std::tan(pi / 8), 2);
        int d14 = define(14, k_shape_obround, 0.1, 0.2, 45);
        add_pad(1, 1, d14, at(4.5, 0.5));
        area += 0.01 + pi * 0.05 * 0.05;
        int d15 = define(15, k_shape_diamond, 0.1);
        add_pad(1, 1, d15, at(5.5, 0.5));
        area += 0.005;
        int d17 = define(17, k_shape_bullet, 0.2, 0.1);
        add_pad(1, 1, d17, at(1.5, 1.5));
        // One end is square and one is round: a 0.15 by 0.1 body plus a single half disc.
        area += 0.15 * 0.1 + pi * 0.05 * 0.05 / 2;
        int d18 = define(18, k_shape_circle, 0.01);
        add_trace(1, 1, d18, at(0.2, 2.5), at(1.2, 2.5));
        // The round aperture adds a half disc beyond each end of the line, together one full disc.
        area += 0.01 + pi * 0.005 * 0.005;
        int d19 = define(19, k_shape_circle, 0.02);
        add_arc(1, d19, at(3, 3), at(3, 3.5), at(3, 2.5));
        // Half a circle of radius 0.5 has a length of pi * 0.5; times the 0.02 width, plus the two
        // round ends.
        area += pi * 0.5 * 0.02 + pi * 0.01 * 0.01;
        // A frame with a hole and an island in it, written island first.
        add_polygon(1, 1, lRECT(at(4.4, 2.4).x, at(4.4, 2.4).y, at(4.6, 2.6).x, at(4.6, 2.6).y));
        add_polygon(1, 1, lRECT(at(4, 2).x, at(4, 2).y, at(5, 3).x, at(5, 3).y),
                    {lRECT(at(4.2, 2.2).x, at(4.2, 2.2).y, at(4.8, 2.8).x, at(4.8, 2.8).y)});
        // The hole is 0.6 square and the island 0.2 square, so 1 - 0.36 + 0.04 = 0.68 stays dark.
        area += 1 - 0.36 + 0.04;
        // A clear pad on a dark square.
        add_polygon(1, 1, lRECT(at(5.3, 1.3).x, at(5.3, 1.3).y, at(5.7, 1.7).x, at(5.7, 1.7).y));
        add_pad(1, 2, d10, at(5.5, 1.5));
        area += 0.16 - pi * 0.05 * 0.05;
        // Nested step and repeat: 2 x 1 copies of 1 x 2 copies of a pad.
        SUBLAYER* s = ELEMENT_TABLES[0].layers[1].get_sublayer(1);
        // The outer block steps 0.3 in x and the inner one 0.3 in y, which puts pads at x 0.3 and
        // 0.6 and y 3.3 and 3.6: four separate discs.
        SR_BLOCK* outer = sr_block(s, 2, 1, at(0.3, 0).x, 0);
        SR_BLOCK* inner = sr_block(outer, 1, 2, 0, at(0, 0.3).y);
        pad_in(inner, d10, at(0.3, 3.3).x, at(0.3, 3.3).y);
        area += 4 * pi * 0.05 * 0.05;
        ELEMENT_TABLES[0].raise_highest(1);
        return area;
    }
};

TEST_F(GerberRenderTest, Rs274xAndX2RenderTheJobsAreas) {
    double area = build_measured_job();
    RENDERED_IMAGE x = export_and_render(EXPORT_RS274X, "measured_x.gbr");
    RENDERED_IMAGE x2 = export_and_render(EXPORT_X2, "measured_x2.gbr");
    ASSERT_FALSE(x.dark.empty());
    ASSERT_FALSE(x2.dark.empty());
    // The areas add up to about 1.00 square inch, so roughly a million dark pixels are expected
    // and 1 % is about 10000.
    double expected = area * k_dpi * k_dpi;
    EXPECT_NEAR(double(x.dark_count()), expected, expected * 0.01);
    EXPECT_NEAR(double(x2.dark_count()), expected, expected * 0.01);
    // Equal areas could still hide a shape in the wrong place; counting the pixels that differ
    // between the two pictures catches that.
    EXPECT_LE(differing_pixels(x, x2), long(0.005 * double(x.dark_count())));
}

// No areas are worked out for these shapes; the two dialects are held against each other instead.
TEST_F(GerberRenderTest, MacroAperturesRenderAlikeInBothDialects) {
    add_pad(1, 1, define_thermal(20, 200, 120, 30), at(0.5, 0.5));
    APERTURE target;
    target.reset(k_shape_target);
    target.x = mils(200);
    add_pad(1, 1, define_aperture(21, target), at(1.5, 0.5));
    add_pad(1, 1, define(22, k_shape_obround_x, 0.3, 0.1), at(2.5, 0.5));
    add_pad(1, 1, define(23, k_shape_rectangle, 0.3, 0.1, 60), at(3.5, 0.5));
    add_pad(1, 1, define(24, k_shape_diamond, 0.2, 0, 10), at(4.5, 0.5));
    RENDERED_IMAGE x = export_and_render(EXPORT_RS274X, "macros_x.gbr");
    RENDERED_IMAGE x2 = export_and_render(EXPORT_X2, "macros_x2.gbr");
    ASSERT_FALSE(x.dark.empty());
    // Two nearly blank pictures would also agree, so a minimum of dark pixels is required first.
    EXPECT_GT(x.dark_count(), 1000);
    EXPECT_LE(differing_pixels(x, x2), long(0.005 * double(x.dark_count())))
        << x.dark_count() << " " << x2.dark_count();
}

// The RS-274X options change the text, never the picture.
TEST_F(GerberRenderTest, FormatOptionsRenderTheSameImage) {
    build_measured_job();
    // The variants are compared with this picture, drawn with the default request settings from
    // the same layer 1, which is built once and exported repeatedly.
    RENDERED_IMAGE reference = export_and_render(EXPORT_RS274X, "reference.gbr");
    ASSERT_FALSE(reference.dark.empty());
    struct Variant {
        const char* name;
        uint8_t field_flags;
        COORD_FORMAT_BYTES coord;
        bool step_repeat_codes;
        const char* marker; // what shows the option took effect
    } variants[] = {
        {"quadrant_arcs",
         FIELD_D_EVERY_BLOCK | FIELD_NEW_LINES | FIELD_TWO_DIGIT,
         {COORD_LEADING_OMITTED | COORD_ABSOLUTE, 2, 4},
         false,
         "G74*"},
        {"incremental_trailing",
         FIELD_NEW_LINES | FIELD_TWO_DIGIT,
         {COORD_FULL_ARCS, 3, 5},
         true,
         "%FSTIX35Y35*%"},
        {"one_line_short_codes",
         FIELD_BOTH_XY | FIELD_G54,
         {COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS | COORD_METRIC, 3, 4},
         true,
         "*G54D10*"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // Fresh settings on each pass keep one variant's options from leaking into the next.
        GERBER_EXPORT_SETTINGS s;
        s.field_flags = v.field_flags;
        s.coord = v.coord;
        s.step_repeat_codes = v.step_repeat_codes;
        s.time_stamp_header = false;
        RENDERED_IMAGE image = export_and_render(EXPORT_RS274X, std::string(v.name) + ".gbr", &s);
        ASSERT_FALSE(image.dark.empty());
        // An option that was ignored would still render the right picture, so the marker has to be
        // found in the text too.
        EXPECT_NE(folder.read(std::string(v.name) + ".gbr").find(v.marker), std::string::npos);
        EXPECT_LE(differing_pixels(reference, image), long(0.005 * double(reference.dark_count())));
    }
}
