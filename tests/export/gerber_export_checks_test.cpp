// What the export driver and the layer writer check before and while writing: the aperture size
// warnings, hidden element tables, the document's output guard, the export offset, and long arcs
// under a conversion that is not the identity.

#include "database/ELEMENT_TABLE.h"
#include "database/db_services.h"
#include "export/COORD_WRITER.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "support/export_gerber_env.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
bool shown(const std::vector<std::string>& texts, const std::string& what) {
    for (const std::string& t : texts)
        if (t.find(what) != std::string::npos)
            return true;
    return false;
}
} // namespace

struct SizeWarningCase {
    const char* name;
    EXPORT_KIND kind;
    bool warn_small, warn_large;
    double x_inch, y_inch; // the rectangle D10
    const char* asked;     // the text of the question, or null when none is asked
    int answer;            // the answer given (0 the default, IDNO refuses)
    bool written;
};

class ApertureSizeWarningTest : public GerberExportEnv,
                                public ::testing::WithParamInterface<SizeWarningCase> {};

TEST_P(ApertureSizeWarningTest, AskedOnlyWhereTheOptionsSay) {
    const SizeWarningCase& c = GetParam();
    add_pad(1, 1, define(10, k_shape_rectangle, c.x_inch, c.y_inch), at(0.5, 0.5));
    add_trace(1, 1, define(11, k_shape_circle, 0.02), at(0, 0), at(1, 0));
    GERBER_EXPORT_REQUEST r = request(c.kind, {layer_named(1, "top.gbr")});
    r.settings.warn_small = c.warn_small;
    r.settings.warn_large = c.warn_large;
    r.settings.lower_threshold = mils(10);
    r.settings.upper_threshold = mils(400);
    sink.next_answer = c.answer;
    const bool ok = export_layers(r).ok;
    sink.next_answer = 0;
    EXPECT_EQ(ok, c.written);
    EXPECT_EQ(std::filesystem::exists(folder.file("top.gbr")), c.written);
    const std::vector<std::string> texts = box_texts();
    if (c.asked) {
        EXPECT_TRUE(shown(texts, c.asked)) << c.asked;
    }
    EXPECT_FALSE(shown(texts, "D11 is")); // the 20-mil round aperture is within both limits
    if (!c.asked) {
        EXPECT_FALSE(shown(texts, "is too small"));
        EXPECT_FALSE(shown(texts, "is larger than"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Options, ApertureSizeWarningTest,
    ::testing::Values(SizeWarningCase{"small_rs274x", EXPORT_RS274X, true, false, 0.005, 0.02,
                                      "D10 is too small.", 0, true},
                      SizeWarningCase{"small_refused", EXPORT_RS274X, true, false, 0.005, 0.02,
                                      "D10 is too small.", IDNO, false},
                      SizeWarningCase{"small_option_off", EXPORT_RS274X, false, true, 0.005, 0.02,
                                      nullptr, 0, true},
                      SizeWarningCase{"large_x2", EXPORT_X2, false, true, 0.5, 0.1,
                                      "D10 is larger than 0.4 inch.", 0, true},
                      SizeWarningCase{"large_refused", EXPORT_X2, false, true, 0.5, 0.1,
                                      "D10 is larger than 0.4 inch.", IDNO, false},
                      SizeWarningCase{"within_limits", EXPORT_RS274X, true, true, 0.05, 0.02,
                                      nullptr, 0, true},
                      SizeWarningCase{"basic_gerber_never_asks", EXPORT_BASIC_GERBER, true, true,
                                      0.5, 0.005, nullptr, 0, true}),
    [](const ::testing::TestParamInfo<SizeWarningCase>& info) { return info.param.name; });

class GerberExportChecksTest : public GerberExportEnv {
protected:
    void TearDown() override {
        ELEMENT_DISPLAY_MASK = 0xFF;
        g_export_output_allowed = nullptr;
        GerberExportEnv::TearDown();
    }
};

// The writers write what is shown: a hidden table that holds elements is asked about by its
// name; a hidden empty one is not.
TEST_F(GerberExportChecksTest, HiddenTableHoldingElementsIsAskedAbout) {
    const int d10 = define(10, k_shape_circle, 0.01);
    add_pad(1, 1, d10, at(0.5, 0.5));
    ELEMENT_DISPLAY_MASK &= ~0x08; // selected elements hidden, and none selected
    EXPECT_TRUE(export_layers(request(EXPORT_RS274X, {layer_named(1, "top.gbr")})).ok);
    EXPECT_FALSE(shown(box_texts(), "Selected elements are not visible"));

    pad(1, 1, 1, d10, at(0.7, 0.5).x, at(0.7, 0.5).y);
    ELEMENT_TABLES[1].raise_highest(1);
    sink.next_answer = IDNO;
    EXPECT_FALSE(export_layers(request(EXPORT_RS274X, {layer_named(1, "again.gbr")})).ok);
    sink.next_answer = 0;
    EXPECT_TRUE(shown(box_texts(), "Selected elements are not visible and will not be output"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("again.gbr")));
}

// The document's guard (the connectivity tool holding a computation) stops the run before any
// file is touched.
TEST_F(GerberExportChecksTest, RefusedOutputGuardWritesNothing) {
    add_pad(1, 1, define(10, k_shape_circle, 0.01), at(0.5, 0.5));
    folder.write("top.gbr", "old");
    static int asked = 0;
    asked = 0;
    g_export_output_allowed = [] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(export_layers(request(EXPORT_RS274X, {layer_named(1, "top.gbr")})).ok);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(folder.read("top.gbr"), "old");
    g_export_output_allowed = [] { return true; };
    EXPECT_TRUE(export_layers(request(EXPORT_RS274X, {layer_named(1, "top.gbr")})).ok);
    EXPECT_NE(folder.read("top.gbr"), "old");
}

// A cursor-relative export writes every point relative to the origin and keeps that origin as
// the export offset point; an absolute export keeps (0, 0).
TEST_F(GerberExportChecksTest, ExportOffsetIsSubtractedAndKept) {
    add_pad(1, 1, define(10, k_shape_circle, 0.01), at(1.5, 1.25));
    GERBER_EXPORT_REQUEST r = request(EXPORT_RS274X, {layer_named(1, "rel.gbr")});
    r.settings.absolute_origin = false;
    r.origin = at(1, 1);
    ASSERT_TRUE(export_layers(r).ok);
    EXPECT_EQ(g_export_offset_point, at(1, 1));
    EXPECT_NE(folder.read("rel.gbr").find("X5000Y2500D03*"), std::string::npos)
        << folder.read("rel.gbr");
    r.settings.absolute_origin = true;
    r.layers = {layer_named(1, "abs.gbr")};
    ASSERT_TRUE(export_layers(r).ok);
    EXPECT_EQ(g_export_offset_point, lPOINT(0, 0));
    EXPECT_NE(folder.read("abs.gbr").find("X15000Y12500D03*"), std::string::npos);
}

struct LongArcCase {
    const char* name;
    bool absolute;
    bool full_arcs;
    int arc_blocks; // G02/G03 blocks written for the one 300-degree arc
};

class LongArcTest : public GerberExportEnv, public ::testing::WithParamInterface<LongArcCase> {};

// A 300-degree arc is written whole when points are written as they are, and as two arcs of
// 150 degrees when the conversion moves them; in quadrant format each piece is further cut at
// the axes.
TEST_P(LongArcTest, LongArcsAreHalvedUnderAMovingConversion) {
    const LongArcCase& c = GetParam();
    const int d10 = define(10, k_shape_circle, 0.01);
    // Clockwise from 120 degrees round to 180 degrees: 300 degrees.
    const lPOINT centre = at(2, 2);
    const int32_t r = mils(500);
    auto on_circle = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return lPOINT(centre.x + int32_t(std::lround(r * std::cos(a))),
                      centre.y + int32_t(std::lround(r * std::sin(a))));
    };
    add_arc(1, d10, centre, on_circle(120), on_circle(180));
    GERBER_EXPORT_REQUEST q = request(EXPORT_RS274X, {layer_named(1, "arc.gbr")});
    q.settings.absolute_origin = c.absolute;
    q.origin = at(0.5, 0.25);
    // 2.6: one output integer per database unit.
    const uint8_t arcs = c.full_arcs ? COORD_FULL_ARCS : 0;
    q.settings.coord = {uint8_t(COORD_LEADING_OMITTED | COORD_ABSOLUTE | arcs), 2, 6};
    ASSERT_TRUE(export_layers(q).ok) << g_last_error_text.GetString();
    const std::string text = folder.read("arc.gbr");
    // Every arc block carries a J offset; nothing else in the file has one.
    EXPECT_EQ(count_of(text, "J"), c.arc_blocks) << text;
}

INSTANTIATE_TEST_SUITE_P(Conversions, LongArcTest,
                         ::testing::Values(LongArcCase{"absolute_360", true, true, 1},
                                           LongArcCase{"cursor_360", false, true, 2},
                                           LongArcCase{"absolute_quadrants", true, false, 4},
                                           LongArcCase{"cursor_quadrants", false, false, 5}),
                         [](const ::testing::TestParamInfo<LongArcCase>& info) {
                             return info.param.name;
                         });

// Esc pressed while an export runs (queued before the run here, seen at its first report) ends
// the run "Aborted", writes nothing and gives the wait cursor back; the same run then writes.
class ExportAbortTest : public GerberExportEnv {};

TEST_F(ExportAbortTest, EscEndsTheRunAbortedWithTheWaitCursorBack) {
    add_trace(1, 1, define(11, k_shape_circle, 0.02), at(0, 0), at(1, 0));
    GERBER_EXPORT_REQUEST r = request(EXPORT_RS274X, {layer_named(1, "top.gbr")});
    r.quiet = false;
    sink.request_abort();
    EXPECT_FALSE(export_layers(r).ok);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Aborted");
    EXPECT_FALSE(sink.wait_cursor);
    EXPECT_FALSE(std::filesystem::exists(folder.file("top.gbr")));

    EXPECT_TRUE(export_layers(r).ok);
    EXPECT_FALSE(sink.wait_cursor);
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("Last file written: ", 0), 0u)
        << g_status_text.GetString();
    EXPECT_TRUE(std::filesystem::exists(folder.file("top.gbr")));
}
