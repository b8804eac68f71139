/*
 * Flashes D20 once on layer 1, exports that layer and searches the written file for the aperture
 * definition. A test first defines D20, as a thermal or as a custom aperture of records, and then
 * calls export_text, which exports and reads the file back. The expected strings fix which shapes
 * become a standard aperture, which become a macro, and where X2 differs from RS-274X. Sizes are
 * given in mils and come out in inches.
 */
#include "database/MACRO_BUILDER.h"
#include "database/THERMAL_PARAMS.h"
#include "export/macro_primitives.h"
#include "export/output_files.h"
#include "support/export_gerber_env.h"

#include <cmath>
#include <gtest/gtest.h>

class MacroOutputTest : public GerberExportEnv {
protected:
    // D20 as a custom aperture of the records, flashed once on layer 1.
    void custom_pad(PrimListBuffer& records) {
        // The pad takes a slot of the D-code table, not the number 20, so D20 has to be defined
        // before its slot is looked up.
        define_macro(records, "Shape", 20);
        add_pad(1, 1, dcode_slot_of(20), at(0.5, 0.5));
    }
    // D20 of a round-ended line, a clear rectangle and an outline.
    void mixed_custom_pad() {
        PrimListBuffer records;
        records.append_line(1, k_prim_line_round, mils(10), 0, 0, mils(100), 0);
        records.append_rect(0, mils(20), mils(10), mils(50), 0);
        // The corners are given without a closing point. The export repeats the first one, so the
        // expected text has a count of 4 followed by five points.
        records.append_outline(1, {lPOINT(0, 0), lPOINT(mils(10), 0), lPOINT(mils(10), mils(20)),
                                   lPOINT(0, mils(20))});
        custom_pad(records);
    }
    std::string export_text(EXPORT_KIND kind) {
        std::string name = kind == EXPORT_X2 ? "m.gbr" : "m.art";
        // A non-fatal check, because the fatal ASSERT form cannot be used in a function that
        // returns a value; the read below runs even after a failed export.
        EXPECT_TRUE(export_layers(request(kind, {layer_named(1, name.c_str())})).ok)
            << g_last_error_text.GetString();
        return folder.read(name);
    }
};

TEST_F(MacroOutputTest, FourCutThermalIsPrimitiveSevenInX2AndRecordsOtherwise) {
    add_pad(1, 1, define_thermal(20, 200, 120, 30), at(0.5, 0.5));
    std::string x2 = export_text(EXPORT_X2);
    EXPECT_NE(x2.find("%AMD20*\r\n7,0,0,0.2,0.12,0.03,45.0*%\r\n%ADD20D20*%"), std::string::npos)
        << x2;
    std::string x = export_text(EXPORT_RS274X);
    EXPECT_EQ(x.find("7,0,0"), std::string::npos);
    EXPECT_NE(x.find("1,1,0.2,0.0,0.0*\r\n1,0,0.12,0.0,0.0"), std::string::npos) << x; // the ring
    EXPECT_NE(x.find("\r\n20,0,0.03,"), std::string::npos); // a clear cut
}

TEST_F(MacroOutputTest, RegularPolygonIsAStandardPolygonAperture) {
    PrimListBuffer records;
    std::vector<lPOINT> hexagon;
    // Six corners 50 mils from the centre, the first on the X axis, must come out as diameter 0.1,
    // 6 corners, rotation 0. Rounding to whole database units shifts some corners a little, so the
    // match cannot demand an exact hexagon.
    for (int i = 0; i < 6; ++i)
        hexagon.push_back(lPOINT(int32_t(std::lround(mils(50) * std::cos(i * M_PI / 3))),
                                 int32_t(std::lround(mils(50) * std::sin(i * M_PI / 3)))));
    records.append_outline(1, hexagon);
    custom_pad(records);
    std::string x = export_text(EXPORT_RS274X);
    EXPECT_NE(x.find("%ADD20P,0.1X6X0.0*%"), std::string::npos) << x;
    EXPECT_EQ(x.find("%AMD20"), std::string::npos);
}

TEST_F(MacroOutputTest, PrimitiveRecordsBecomeMacroPrimitives) {
    mixed_custom_pad();
    std::string x = export_text(EXPORT_RS274X);
    // The round-ended line takes three primitives: a circle of its width at each end, then the
    // flat-ended line between them.
    EXPECT_NE(
        x.find("%AMD20*\r\n"
               "1,1,0.01,0.0,0.0*\r\n"
               "1,1,0.01,0.1,0.0*\r\n"
               "20,1,0.01,0.0,0.0,0.1,0.0,0.0*\r\n"
               "21,0,0.02,0.01,0.05,0.0,0.0*\r\n"
               "4,1,4,\r\n0.0,0.0,\r\n0.01,0.0,\r\n0.01,0.02,\r\n0.0,0.02,\r\n0.0,0.0,0.0*%\r\n"
               "%ADD20D20*%"),
        std::string::npos)
        << x;
}

// Primitive 7 only where it is defined: a gap at or beyond the outer diameter / sqrt(2) is
// written as the thermal's own primitives, which readers draw as they are.
struct ThermalCase {
    const char* name;
    double outer, inner, cut; // mils
    bool primitive_seven;
};

class ThermalPrimitiveTest : public MacroOutputTest,
                             public ::testing::WithParamInterface<ThermalCase> {};

TEST_P(ThermalPrimitiveTest, PrimitiveSevenOnlyWhereItIsDefined) {
    const ThermalCase& c = GetParam();
    const int slot = define_thermal(20, c.outer, c.inner, c.cut);
    ASSERT_NE(slot, k_no_dcode_slot);
    add_pad(1, 1, slot, at(0.5, 0.5));
    const std::string x2 = export_text(EXPORT_X2);
    // Compares presence with the flag, so a wrongly written primitive 7 fails as well as an absent
    // one. In both cases D20 stays a macro aperture.
    EXPECT_EQ(x2.find("\r\n7,0,0") != std::string::npos, c.primitive_seven) << x2;
    EXPECT_NE(x2.find("%ADD20D20*%"), std::string::npos) << x2;
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, ThermalPrimitiveTest,
    ::testing::Values(ThermalCase{"narrow_gap", 200, 120, 30, true},
                      ThermalCase{"gap_below_limit", 200, 120, 140, true},
                      ThermalCase{"gap_at_outer_over_root_two", 200, 120, 141.5, false},
                      ThermalCase{"gap_wider", 200, 120, 160, false}),
    [](const ::testing::TestParamInfo<ThermalCase>& info) { return info.param.name; });

// The D-code setup's shape export writes a custom aperture's macro body as an X2 export writes
// it for the same D code, and leaves no run format behind.
TEST_F(MacroOutputTest, CustomApertureBodyIsTheBodyAnX2ExportWrites) {
    mixed_custom_pad();
    const std::string x2 = export_text(EXPORT_X2);
    const size_t from = x2.find("%AMD20"), to = x2.find("%ADD20D20*%");
    ASSERT_NE(from, std::string::npos) << x2;
    ASSERT_NE(to, std::string::npos) << x2;
    // Skips the 6 characters of "%AMD20", so the compared body begins with the "*" after the macro
    // name and runs up to the aperture definition.
    const std::string exported = x2.substr(from + 6, to - from - 6);

    const std::string path = folder.file("shape.txt");
    ASSERT_TRUE(open_output_file(path.c_str(), 0));
    write_custom_aperture_macro_body(g_dcode_table.entries[dcode_slot_of(20)]);
    ASSERT_TRUE(close_output_file(path.c_str()));
    EXPECT_EQ(folder.read("shape.txt"), exported);
    EXPECT_EQ(g_gerber_format, nullptr);
}
