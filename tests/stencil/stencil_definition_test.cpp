// The stencil definition text and the custom shape text: every kind written, read and written
// again byte for byte, the version rule, the reading errors as a table, value texts checked as
// they are read, carriage returns, the D-code line of a custom pair, and the custom shape
// text's groups, its errors, and its unit system and resolution.
#include "stencil/stencil_custom_shape.h"
#include "stencil/stencil_model.h"

#include "database/DCODE_TABLE.h"
#include "foundation/exceptions.h"
#include "geometry/lPOLY.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Fixture for both text formats. Each test starts with default settings, an empty D-code table and
// 1000 database units per mil, so an expected "6 mil" stands for 6000 in the model.
class StencilDefinitionTest : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        g_app_settings.reset_to_defaults();
        // Emplaced only after the base SetUp has run. A plain member would be constructed together
        // with the fixture, before any SetUp, so the optional is what delays the scope.
        units_.emplace(100, k_unit_mil);
        // Tests that need a D-code define it themselves. The "Use DCode=12" row in ReadingErrors
        // relies on D12 being undefined here.
        clear_dcode_table();
    }
    // Undoes SetUp in reverse: the unit scope ends while the base environment still stands, and
    // the base TearDown comes last.
    void TearDown() override {
        units_.reset();
        g_app_settings.reset_to_defaults();
        DatabaseTestEnv::TearDown();
    }
    std::optional<UnitsScope> units_;
};

// Sizes are in database units and the rotation is in degrees. reset(s) comes first, so the sizes
// and rotation are set on an aperture already given its shape. Circles and squares pass 0 for y.
APERTURE shape(int s, int32_t x, int32_t y, double rotation = 0) {
    APERTURE a;
    a.reset(s);
    a.x = x;
    a.y = y;
    a.set_rotation(rotation);
    return a;
}

// build_outline comes last, once the centre and the aperture are in place. Changing either field
// afterwards would need another call.
LANDING landing(lPOINT c, const APERTURE& a) {
    LANDING l;
    l.centre = c;
    l.aperture = a;
    l.build_outline();
    return l;
}

// The message of the exception that reading the text throws ("" when it reads).
std::string read_error(const std::string& text) {
    // A new model for every text, so nothing read from one row of the table can carry over into
    // the next.
    STENCIL_MODEL m;
    try {
        m.from_text(text.c_str());
    } catch (const KRV_EXC_BASE& e) {
        // Only KRV_EXC_BASE is turned into text. An exception of another type passes through and
        // fails the calling test instead of looking like a reading error.
        return e.message().str();
    }
    return "";
}

// Returns the second writing, which the caller compares with the first. A value lost or altered
// while reading shows up as a difference in the text, without a comparison field by field.
std::string written_read_written(const STENCIL_MODEL& m) {
    const std::string first = m.to_text().str();
    STENCIL_MODEL back;
    back.from_text(first.c_str());
    EXPECT_EQ(back.kind, m.kind);
    return back.to_text().str();
}

// (x, y) is the corner with the lowest coordinates: (1500, -1500, 500) covers 1500..2000 by
// -1500..-1000. The group comes from new and is not deleted here; callers hand it to a chain with
// push_back.
lPOLYGROUP* square_group(int32_t x, int32_t y, int32_t side) {
    return new lPOLYGROUP(lPOLY(lRECT(x, y, x + side, y + side)));
}

TEST_F(StencilDefinitionTest, EveryKindWritesReadsAndWritesTheSameBytes) {
    const APERTURE pad = shape(k_shape_rectangle, 6000, 4000);
    // The order of this vector matters, because the checks below use fixed indices: 0 to 3 are the
    // pair kinds in loop order, 4 is the component, 5 and 6 are the windows models. Add new models
    // at the end.
    std::vector<STENCIL_MODEL> models;
    for (int kind : {STENCIL_HOMEBASE, STENCIL_INVERTED_HOMEBASE, STENCIL_HOMEBASE_V,
                     STENCIL_CUSTOM_PAIR}) {
        STENCIL_MODEL m(kind);
        m.pattern.landings = {landing({0, 0}, pad), landing({15000, 0}, pad)};
        // The flags differ between kinds, so a geometry line that mixed up two of them or wrote a
        // constant would not pass for every model.
        m.options.facing_out = kind == STENCIL_INVERTED_HOMEBASE;
        m.split = m.rounded = kind == STENCIL_HOMEBASE;
        m.simple = kind == STENCIL_INVERTED_HOMEBASE;
        // The custom pair carries two separate squares, so its text has to hold more than one
        // group.
        if (kind == STENCIL_CUSTOM_PAIR) {
            m.pattern.aperture_chain.push_back(square_group(-2000, -1500, 3000));
            m.pattern.aperture_chain.push_back(square_group(1500, -1500, 500));
        }
        ASSERT_EQ(m.options.set_reduce_expand("-2mil, 1mil, 5%, 0"), "");
        m.options.radius = 1250;
        models.push_back(std::move(m));
    }
    STENCIL_MODEL c(STENCIL_COMPONENT);
    // Four different shapes, one of them turned by 90 degrees: 6000 x 2000 becomes 2000 wide and
    // 6000 high, which the box check at the end of the test relies on.
    c.pattern.landings = {landing({0, 0}, shape(k_shape_rectangle, 6000, 2000, 90)),
                          landing({5000, 0}, shape(k_shape_obround, 6000, 2000)),
                          landing({10000, 0}, shape(k_shape_circle, 3000, 0)),
                          landing({0, 8000}, shape(k_shape_square, 3000, 0))};
    c.pattern.normalise(0); // as captured
    models.push_back(std::move(c));
    // The two windows models differ in model shape and in the diagonal flag, while the diagonal
    // mode is 1 in both. Their header versions differ too, as checked below.
    for (const char* model_shape : {"", "R 60 40 mil"}) {
        STENCIL_MODEL w(STENCIL_WINDOWS);
        w.model_shape = model_shape;
        w.options.segments_x = 3;
        w.options.diagonal = *model_shape != 0;
        w.options.diagonal_mode = 1;
        models.push_back(std::move(w));
    }
    for (const STENCIL_MODEL& m : models) {
        SCOPED_TRACE(stencil_kind_keyword(m.kind));
        const std::string text = m.to_text().str();
        EXPECT_EQ(written_read_written(m), text);
        EXPECT_EQ(text.back(), '}') << "no line feed after the last line";
    }
    // The header versions and the shapes of the lines.
    EXPECT_EQ(models[0].to_text().str(),
              "Korvath Stencil Definition V1\n"
              "Homebase\n"
              "NumLandings=2\n"
              "Landing = {\"CenterX\" : \"0\", \"CenterY\" : \"0\", \"Shape\" : \"R, 6 mil, 4 mil\"}\n"
              "Landing = {\"CenterX\" : \"15 mil\", \"CenterY\" : \"0\", \"Shape\" : \"R, 6 mil, 4 "
              "mil\"}\n"
              "HomebaseGeometry = {\"Nose\" : \"100 mil\", \"Shoulder\" : \"400 mil\", \"FacingOut\" : "
              "\"false\", \"Split\" : \"true\", \"Rounded\" : \"true\"}\n"
              "ReduceExpand = {\"Values\" : [ \"-2 mil\", \"1 mil\", \"5%\", \"0\" ]}\n"
              "RoundedCorners = {\"Radius\" : \"1.25 mil\"}");
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with". The version and the kind line are checked together.
    EXPECT_EQ(models[3].to_text().str().rfind("Korvath Stencil Definition V3\nCustomPair\n", 0), 0u);
    EXPECT_EQ(models[5].to_text().str().rfind("Korvath Stencil Definition V2\nWindows\n", 0), 0u);
    EXPECT_EQ(models[6].to_text().str().rfind("Korvath Stencil Definition V1\nWindows\n", 0), 0u);
    // A default-constructed model has no definition to write and gives an empty text, not an
    // exception.
    EXPECT_EQ(STENCIL_MODEL().to_text(), "");

    // The quarter-turned rectangle keeps its outline: read back, it covers the same box.
    STENCIL_MODEL back;
    back.from_text(models[4].to_text());
    ASSERT_EQ(back.pattern.count(), 4);
    // Reading a component text leaves mode 1, whereas the windows text in
    // LineEndsBooleansAndDiagonalModes leaves mode 0.
    EXPECT_EQ(back.pattern.mode, 1);
    for (const LANDING& l : back.pattern.landings) {
        // The landing is picked by its centre, not its index. A width of 2000 shows that the
        // quarter turn survived; unturned, the box would be 6000 wide.
        const lRECT box = l.placed_box();
        if (l.centre == lPOINT(0, 0))
            EXPECT_EQ(box.width(), 2000);
    }
}

TEST_F(StencilDefinitionTest, ReadingErrors) {
    // Every fragment starts with a line feed and ends without one, so fragments can be joined in
    // any order without blank lines between them.
    const std::string trailer = "\nReduceExpand = {\"Values\" : [ \"0\", \"0\", \"0\", \"0\" ]}\n"
                                "RoundedCorners = {\"Radius\" : \"0\"}";
    const std::string land = "\nLanding = {\"CenterX\" : \"0\", \"CenterY\" : \"0\", \"Shape\" : "
                             "\"R, 60, 40\"}";
    // Both landings have the same centre. The reader accepts that, as the complete HomebaseV row
    // with no expected error shows, so the coincidence does not disturb the other rows.
    const std::string pair = "\nNumLandings=2" + land + land;
    const std::string windows_geometry =
        "\nWindowsGeometry = {\"NumberOfSegmentsX\" : \"2\", \"NumberOfSegmentsY\" : \"2\", "
        "\"Gap\" : \"10\", \"Diagonal\" : \"No\"}";
    // Only some messages carry this prefix. Those about a missing quote, bracket or brace come
    // without it, so the table spells out which form each row expects.
    const std::string syntax = "Stencil definition syntax error:\n";
    // An empty error means the text must read. Reading stops at the first fault, so many rows end
    // right after the part under test: three landings for a Homebase are refused before its absent
    // geometry matters. The row with "W = " reaches the diagonal check, so the name before that
    // geometry is not what gets refused.
    struct CASE {
        std::string text;
        std::string error;
    } cases[] = {
        {"Stencil Definition V1\nWindows", "Not stencil model file"},
        {"Korvath Stencil Definition V4\nWindows", "Unsupported model file version: 4"},
        {"Korvath Stencil Definition V1\nwindows", "Unknown stencil type"},
        {"Korvath Stencil Definition V1\nWindows\nModel = {}" + windows_geometry + trailer,
         syntax + "expect Model"},
        {"Korvath Stencil Definition V1\nWindows", syntax + "expect Model"},
        {"Korvath Stencil Definition V1\nWindows\nModel = {\"Shap\" : \"R 1 1 mil\"}" +
             windows_geometry + trailer,
         syntax + "can't find Shape"},
        {"Korvath Stencil Definition V2\nWindows\nModel = {\"Shape\" : \"\"}\nW = "
         "{\"NumberOfSegmentsX\" : \"2\", \"NumberOfSegmentsY\" : \"2\", \"Gap\" : \"10\", "
         "\"Diagonal\" : \"Both\"}" +
             trailer,
         syntax + "incorrect diagonal mode"},
        {"Korvath Stencil Definition V1\nHomebase\nNumLandings=3" + land + land + land,
         "Expecting 2 landing, got 3"},
        {"Korvath Stencil Definition V1\nHomebase" + pair, "Can't find HomebaseGeometry"},
        {"Korvath Stencil Definition V1\nHomebaseV" + pair +
             "\nHomebaseVGeometry = {\"Depth\" : \"40 mil\", \"Feet\" : \"5 mils\"}" + trailer,
         syntax + "5 mils\nCheck syntax. Example: -10.0mil or 5%"},
        {"Korvath Stencil Definition V1\nHomebaseV" + pair +
             "\nHomebaseVGeometry = {\"Depth\" : \"40 mil\", \"Feet\" : 5}" + trailer,
         "Missing opening \""},
        {"Korvath Stencil Definition V1\nHomebaseV" + pair +
             "\nHomebaseVGeometry = {\"Depth\" : \"40 mil\", \"Feet\" : \"5\"}",
         syntax + "expect ReduceExpand"},
        {"Korvath Stencil Definition V1\nHomebaseV" + pair +
             "\nHomebaseVGeometry = {\"Depth\" : \"40 mil\", \"Feet\" : \"5\"}\nReduceExpand = "
             "{\"Values\" : [ \"0\", \"0\" ]}",
         syntax + "ReduceExpand expecting 4 values"},
        {"Korvath Stencil Definition V1\nHomebaseV" + pair +
             "\nHomebaseVGeometry = {\"Depth\" : \"40 mil\", \"Feet\" : \"5\"}\nReduceExpand = "
             "{\"Values\" : \"0\"}",
         "Can't find [ for array"},
        {"Korvath Stencil Definition V1\nHomebaseV" + pair +
             "\nHomebaseVGeometry = {\"Depth\" : \"40 mil\", \"Feet\" : \"5\"}\nReduceExpand = "
             "{\"Values\" : [ \"0\", \"0\", \"0\", \"0\" ]}",
         syntax + "expect RoundedCorners"},
        {"Korvath Stencil Definition V1\nHomebaseV" + pair +
             "\nHomebaseVGeometry = {\"Depth\" : \"40 mil\", \"Feet\" : \"5\"}\nReduceExpand = "
             "{\"Values\" : [ \"0\", \"0\", \"0\", \"0\" ]}\nRoundedCorners = {\"Radius\" : \"1\"}",
         ""},
        {"Korvath Stencil Definition V1\nComponent\nNumLandings=1\nLanding = {\"CenterX\" : "
         "\"0\", \"CenterY\" : \"0\", \"Shape\" : \"Z, 1, 1\"}",
         "Invalid landing shape"},
        {"Korvath Stencil Definition V0\nComponent\nNumLandings=0" + trailer, ""},
        {"Korvath Stencil Definition V3\nCustomPair" + pair + "\nCustom={daNm[(0 0)(10 0)}" + trailer,
         "Missing ]"},
        {"Korvath Stencil Definition V3\nCustomPair" + pair + "\nDCode=12}" + trailer,
         "Missing {"},
        {"Korvath Stencil Definition V3\nCustomPair" + pair + "\nUse DCode=12" + trailer,
         "D12 is not valid to use for stencil pair"},
    };
    // The whole message is compared, not a prefix, so any change of wording in the reader has to
    // be repeated in the table. The text is printed on failure because the rows have no names.
    for (const CASE& c : cases)
        EXPECT_EQ(read_error(c.text), c.error) << c.text;
}

TEST_F(StencilDefinitionTest, LineEndsBooleansAndDiagonalModes) {
    // Besides the carriage returns, this text has leading spaces, blank lines at the end, numbers
    // without a unit and a decimal comma.
    const std::string text =
        "  Korvath Stencil Definition V1\r\nInvertedHomebase\r\nNumLandings=2\r\n"
        "Landing = {\"CenterX\" : \"0\", \"CenterY\" : \"0\", \"Shape\" : \"R, 60, 40\"}\r\n"
        "Landing = {\"CenterX\" : \"0\", \"CenterY\" : \"150\", \"Shape\" : \"R, 60, 40\"}\r\n"
        "InvertedHomebaseGeometry = {\"Nose\" : \"10\", \"Depth\" : \"5%\", \"Feet\" : \"2,5\", "
        "\"FacingOut\" : \"True\", \"Split\" : \"true\", \"Rounded\" : \"false\", \"Simple\" : "
        "\"true\"}\r\n"
        "ReduceExpand = {\"Values\" : [ \"-1\", \"-1\", \"-1\", \"-1\" ]}\r\n"
        "RoundedCorners = {\"Radius\" : \"2 mil\"}\r\n\r\n";
    STENCIL_MODEL m;
    m.from_text(text.c_str());
    EXPECT_EQ(m.kind, STENCIL_INVERTED_HOMEBASE);
    EXPECT_FALSE(m.options.facing_out) << "\"True\" is not \"true\"";
    EXPECT_TRUE(m.split && m.simple && !m.rounded);
    // A number without a unit is taken as mils here, and the stored text is normalised: "10"
    // becomes "10 mil", and "2,5" becomes "2.5 mil".
    EXPECT_EQ(m.inverted_nose.str(), "10 mil");
    EXPECT_EQ(m.feet.str(), "2.5 mil");
    EXPECT_EQ(m.options.reduce_expand[2].str(), "-1 mil");
    EXPECT_EQ(m.options.radius, 2 * int32_t(g_db_units_per_mil));
    ASSERT_EQ(m.pattern.count(), 2);
    EXPECT_EQ(m.pattern.landings[1].centre, lPOINT(0, 150 * int32_t(g_db_units_per_mil)));

    // Diagonal "No" clears the flag and keeps the mode.
    STENCIL_MODEL w;
    // Both fields are set to values other than those expected of a fresh model, so the checks can
    // tell a field that reading changed from one it left alone.
    w.options.diagonal = true;
    w.options.diagonal_mode = 2;
    w.from_text("Korvath Stencil Definition V2\nWindows\nModel = {\"Shape\" : \"\"}\n"
                "WindowsGeometry = {\"NumberOfSegmentsX\" : \"4\", \"NumberOfSegmentsY\" : \"3\", "
                "\"Gap\" : \"5 mil\", \"Diagonal\" : \"No\"}\n"
                "ReduceExpand = {\"Values\" : [ \"0\", \"0\", \"0\", \"0\" ]}\n"
                "RoundedCorners = {\"Radius\" : \"0\"}");
    EXPECT_FALSE(w.options.diagonal);
    EXPECT_EQ(w.options.diagonal_mode, 2);
    EXPECT_EQ(w.options.segments_x, 4);
    EXPECT_EQ(w.options.gap, 5 * int32_t(g_db_units_per_mil));
    EXPECT_EQ(w.pattern.mode, 0);
}

TEST_F(StencilDefinitionTest, CustomPairFromAUsableDCode) {
    // The same "Use DCode=12" line is refused in ReadingErrors, where the table is empty. Defining
    // D12 as a 2 mil circle makes it readable.
    ASSERT_TRUE(define_dcode(shape(k_shape_circle, 2000, 0), 12));
    const std::string text =
        "Korvath Stencil Definition V3\nCustomPair\nNumLandings=2\n"
        "Landing = {\"CenterX\" : \"0\", \"CenterY\" : \"0\", \"Shape\" : \"R, 60, 40\"}\n"
        "Landing = {\"CenterX\" : \"100\", \"CenterY\" : \"0\", \"Shape\" : \"R, 60, 40\"}\n"
        "Use DCode=12\n"
        "ReduceExpand = {\"Values\" : [ \"0\", \"0\", \"0\", \"0\" ]}\n"
        "RoundedCorners = {\"Radius\" : \"0\"}";
    STENCIL_MODEL m;
    m.from_text(text.c_str());
    // The model keeps the number of the D-code. Its shape is not copied into the aperture chain,
    // which stays empty.
    EXPECT_EQ(m.dcode, 12);
    EXPECT_TRUE(m.pattern.aperture_chain.is_empty());
}

TEST_F(StencilDefinitionTest, CustomShapeTextGroupsAndErrors) {
    EXPECT_TRUE(custom_shape_from_text("").is_empty());
    EXPECT_TRUE(custom_shape_from_text("{daNm[(0 0)(1 0)").is_empty()) << "no }";
    lPOLYGROUP_CHAIN chain;
    chain.push_back(square_group(0, 0, 1000));
    lPOLYGROUP* holed = square_group(2000, 0, 1000);
    // The hole lies wholly inside the square, 2200..2300 by 200..300 within 2000..3000 by 0..1000,
    // so the second group has an inner outline to bring back.
    holed->add_hole(new lPOLY(lRECT(2200, 200, 2300, 300)));
    chain.push_back(holed);
    const CString text = custom_shape_text(chain);
    EXPECT_EQ(text.str().rfind("{uInch@100[(0 0)", 0), 0u) << text.str();
    const lPOLYGROUP_CHAIN back = custom_shape_from_text(text);
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(custom_shape_text(back), text);
    EXPECT_DOUBLE_EQ(back.area(), chain.area());

    // Cuts out the first group with its closing brace. Groups must follow each other directly:
    // joined by a single space, two valid groups are refused with "Missing {".
    const std::string one = text.str().substr(0, text.str().find('}') + 1);
    struct CASE {
        std::string text;
        std::string error;
    } cases[] = {
        {one + " " + one, "Missing {"},
        {"x" + one, "Missing {"},
        {"{uInch[(0 0)(10 0)(10 10)(0 0)] x[(1 1)]}", "Missing ["},
        {"{uInch[(0 0)(10 0)(10 10)(0 0)}", "Missing ]"},
        {"{uInch[(0 0]}", "Incorrect polygon format"},
    };
    for (const CASE& c : cases) {
        try {
            custom_shape_from_text(c.text.c_str());
            // Reached only when the read did not throw. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << c.text << " read";
        } catch (const KRV_EXC_BASE& e) {
            EXPECT_EQ(e.message().str(), c.error) << c.text;
        }
    }
    EXPECT_TRUE(custom_shape_from_text("{uInch}{}").is_empty()) << "groups without [ are dropped";
}

TEST_F(StencilDefinitionTest, CustomShapeTextKeepsItsUnitSystemAndResolution) {
    lPOLYGROUP_CHAIN chain;
    // A side of 254000 is chosen so that the conversion is exact: 254000 x 2.54 = 645160, with no
    // rounding to allow for.
    chain.push_back(square_group(0, 0, 254000));
    // Written while the fixture's mil units are in force. The text has to exist before the metric
    // scope below begins, or it would already be metric.
    const std::string english = custom_shape_text(chain).str();
    // Read by a metric database the coordinates are multiplied by 2.54.
    {
        UnitsScope metric(100, k_unit_mm);
        const lPOLYGROUP_CHAIN back = custom_shape_from_text(english.c_str());
        ASSERT_EQ(back.count(), 1);
        EXPECT_EQ(back.get_bbox().xmax, 645160);
        // Written there and read at resolution 1000, ten times the numbers.
        const std::string metric_text = custom_shape_text(back).str();
        EXPECT_EQ(metric_text.rfind("{daNm@100[", 0), 0u);
        // Nested in the metric scope, so only the resolution changes. Going from 100 to 1000
        // multiplies by ten: 645160 becomes 6451600.
        UnitsScope fine(1000, k_unit_mm);
        EXPECT_EQ(custom_shape_from_text(metric_text.c_str()).get_bbox().xmax, 6451600);
    }
    // A text without the resolution reads as it always did (the database's own resolution).
    {
        UnitsScope fine(1000, k_unit_mil);
        // Without "@100" the 10 stays 10, although the resolution is now 1000. The same outline
        // marked "@100" is scaled by 1000 / 100 and reaches 100.
        EXPECT_EQ(custom_shape_from_text("{uInch[(0 0)(10 0)(10 10)(0 10)(0 0)]}").get_bbox().xmax,
                  10);
        EXPECT_EQ(custom_shape_from_text("{uInch@100[(0 0)(10 0)(10 10)(0 10)(0 0)]}")
                      .get_bbox()
                      .xmax,
                  100);
        // Scaled beyond the database's coordinates: refused.
        try {
            // 200000000 x 10 = 2000000000 still fits in a signed 32-bit integer, so the refusal
            // comes from a narrower coordinate limit and not from integer overflow.
            custom_shape_from_text("{uInch@100[(0 0)(200000000 0)(200000000 10)(0 0)]}");
            ADD_FAILURE() << "read";
        } catch (const KRV_EXC_BASE& e) {
            EXPECT_EQ(e.message().str(), "Custom shape coordinates are out of range");
        }
    }
}

} // namespace
