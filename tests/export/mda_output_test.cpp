// MDA Autoplot output: the aperture-list entries, the header's parameter section and whole files
// of a small job as golden texts, and the refusals (polarity switches, merged layers of one file
// name) that leave an existing target as it was.
#include "database/LYDESC.h"
#include "database/MACRO_BUILDER.h"
#include "export/export_settings.h"
#include "export/mda_output.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/settings_folder.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct EntryCase {
    const char* name;
    int shape;
    double x_mil, y_mil;
    double rotation;
    bool mils;
    const char* expected;
};

class MdaEntryTest : public GerberExportEnv, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MdaEntryTest, WritesTheExpectedEntry) {
    const EntryCase& c = GetParam();
    APERTURE a;
    a.reset(c.shape);
    a.x = mils(c.x_mil);
    a.y = mils(c.y_mil);
    a.rotation = c.rotation;
    EXPECT_EQ(mda_aperture_entry(10, a, c.mils, true), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MdaEntryTest,
    ::testing::Values(
        EntryCase{"CircleWithHoleInMils", k_shape_circle, 10, 4, 0, true,
                  "G04%A010:CIR,10;-CIR,4.%*\r\n"},
        EntryCase{"RectangleInMils", k_shape_rectangle, 60, 40, 0, true,
                  "G04%A010:REC,60,40.%*\r\n"},
        // 0.0004 inch rounds to 0 mils: written as 1.
        EntryCase{"TinySquareIsOneMil", k_shape_square, 0.4, 0, 0, true, "G04%A010:SQR,1.%*\r\n"},
        EntryCase{"SquareWithHole", k_shape_square, 50, 20, 0, true,
                  "G04%A010:SQR,50;-CIR,20.%*\r\n"},
        EntryCase{"ObroundAlongX", k_shape_obround, 80, 40, 0, true,
                  "G04%A010:REL,40,X-20,Y0,X20,Y0.%*\r\n"},
        EntryCase{"Diamond", k_shape_diamond, 30, 0, 0, true, "G04%A010:DIA,30.%*\r\n"},
        EntryCase{"DrillIsACircle", k_shape_drill, 12, 0, 0, true, "G04%A010:CIR,12.%*\r\n"},
        // Database units at resolution 100: a million to the inch.
        EntryCase{"CircleInDatabaseUnits", k_shape_circle, 10, 0, 0, false,
                  "G04%A010:CIR,10000.%*\r\n"},
        // A turned rectangle is a subfigure of its primitive (a square-ended line 40 wide and
        // 60 long), one block for it.
        EntryCase{"TurnedRectangleIsASubfigure", k_shape_rectangle, 60, 40, 90, true,
                  "G04%A010:%*\r\nG04%LNE,40,X0,Y-30,X0,Y30.%*\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MdaEntryTest, AThermalIsOneBlockPerPrimitive) {
    const int slot = define_thermal(20, 60, 40, 10);
    ASSERT_NE(slot, k_no_dcode_slot);
    const std::string entry = mda_aperture_entry(20, *find_dcode_aperture(20), true, false);
    EXPECT_EQ(entry.rfind("G04%A020:%*G04%", 0), 0u) << entry;
    EXPECT_GE(count_of(entry, "%*G04%"), 2) << entry;
    EXPECT_EQ(entry.substr(entry.size() - 3), ".%*") << entry;
    EXPECT_EQ(entry.find("\r\n"), std::string::npos) << entry;
}

TEST_F(MdaEntryTest, ACrossWithALargerPenIsRefused) {
    define(11, k_shape_circle, 0.050);
    APERTURE cross;
    cross.reset(k_shape_cross);
    cross.x = mils(40);
    cross.y = 11;
    EXPECT_THROW(mda_aperture_entry(12, cross, true, true), KRV_EXCEPTION);
    cross.x = mils(80);
    EXPECT_EQ(mda_aperture_entry(12, cross, true, true), "G04%A011:CIR,50.%*\r\n");
}

class MdaFileTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        saved_options_ = g_app_settings.get(settings_field::mda_options);
        g_verbosity = 0;
    }
    void TearDown() override {
        g_app_settings.set(settings_field::mda_options, saved_options_);
        GerberExportEnv::TearDown();
    }
    // A pad of D10 (10 mil, 4 mil hole), a trace of D12 (8 mil) and a square polygon with a
    // square hole, all on layer 1.
    void small_job() {
        const int pad = define(10, k_shape_circle, 0.010, 0.004);
        const int line = define(12, k_shape_circle, 0.008);
        add_pad(1, 1, pad, at(1, 1));
        add_trace(1, 1, line, at(0, 0), at(1, 0));
        add_polygon(
            1, 1, lRECT(at(2, 2).x, at(2, 2).y, at(3, 3).x, at(3, 3).y),
            {lRECT(at(2.25, 2.25).x, at(2.25, 2.25).y, at(2.75, 2.75).x, at(2.75, 2.75).y)});
    }
    // The small job on layer 1 and a pad on layer 2, merged: the first file names the second.
    void merged_job() {
        g_app_settings.set(settings_field::mda_options, MDA_LINE_ENDS | MDA_MERGE_PAINT_SCRATCH);
        small_job();
        add_pad(2, 1, dcode_slot_of(10), at(1.5, 1.5));
    }
    // The file without its two comment lines (program version and time).
    std::string written(const std::string& name) {
        const std::string text = folder.read(name);
        size_t at = 0;
        for (int line = 0; line < 2; ++line) {
            EXPECT_EQ(text.compare(at, 5, "*G04 "), 0) << text;
            at = text.find("\r\n", at) + 2;
        }
        return text.substr(at);
    }
    uint8_t saved_options_ = 0;
};

TEST_F(MdaFileTest, ASmallJobInMils) {
    g_app_settings.set(settings_field::mda_options, MDA_LINE_ENDS | MDA_APERTURES_IN_MILS);
    small_job();
    const GERBER_EXPORT_RESULT r = export_layers(request(EXPORT_MDA, {layer_named(1, "top.mda")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    // The outline stroked with the outline code D11 (the first free one), its hole with D13.
    EXPECT_EQ(written("top.mda"), "*\r\n"
                                  "G04%PAR.%*\r\n"
                                  "G04%MODE=ABS;%*\r\n"
                                  "G04%ZERO=LEADING;%*\r\n"
                                  "G04%UNIT=INCHES;%*\r\n"
                                  "G04%FORM=2.4;%*\r\n"
                                  "G04%IMTP=POS;%*\r\n"
                                  "G04%POEX=11;%*\r\n"
                                  "G04%POIN=13;%*\r\n"
                                  "G04%EOP.%*\r\n"
                                  "G04%APR,1000.%*\r\n"
                                  "G04%A010:CIR,10;-CIR,4.%*\r\n"
                                  "G04%A012:CIR,8.%*\r\n"
                                  "G04%EOA.%*\r\n"
                                  "D11*\r\n"
                                  "G01X20000Y20000D02*\r\n"
                                  "X30000D01*\r\n"
                                  "Y30000D01*\r\n"
                                  "X20000D01*\r\n"
                                  "Y20000D01*\r\n"
                                  "D13*\r\n"
                                  "X22500Y22500D02*\r\n"
                                  "X27500D01*\r\n"
                                  "Y27500D01*\r\n"
                                  "X22500D01*\r\n"
                                  "Y22500D01*\r\n"
                                  "D12*\r\n"
                                  "X0Y0D02*\r\n"
                                  "X10000D01*\r\n"
                                  "D10*\r\n"
                                  "X10000Y10000D03*\r\n"
                                  "X0Y0D02*\r\n"
                                  "M02*\r\n");
}

TEST_F(MdaFileTest, OneLineWithoutLineEndsAndAperturesInDatabaseUnits) {
    g_app_settings.set(settings_field::mda_options, 0);
    small_job();
    const GERBER_EXPORT_RESULT r = export_layers(request(EXPORT_MDA, {layer_named(1, "top.mda")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    const std::string text = written("top.mda");
    const std::string header = text.substr(0, text.find("G04%EOA.%*") + 10);
    EXPECT_EQ(header, "*G04%PAR.%*G04%MODE=ABS;%*G04%ZERO=LEADING;%*G04%UNIT=INCHES;%*G04%FORM=2.4;"
                      "%*G04%IMTP=POS;%*G04%POEX=11;%*G04%POIN=13;%*G04%EOP.%*"
                      "G04%APR,1000000.%*G04%A010:CIR,10000;-CIR,4000.%*G04%A012:CIR,8000.%*"
                      "G04%EOA.%*");
}

// The user header is taken from the settings folder only: one lying in the current folder
// (where a job's files are) never reaches the plotter.
TEST_F(MdaFileTest, TheUserHeaderComesFromTheSettingsFolderOnly) {
    g_app_settings.set(settings_field::mda_options, MDA_LINE_ENDS);
    small_job();
    TestFolder settings;
    const CString saved_cfg = g_cfg_folder;
    g_cfg_folder = (settings.path().string() + "/").c_str();
    const std::filesystem::path saved_cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    folder.write("MDA_HDR.ADD", "G04%FROM CURRENT FOLDER;%*\r\n");
    const bool without = export_layers(request(EXPORT_MDA, {layer_named(1, "a.mda")})).ok;
    settings.write("MDA_HDR.ADD", "G04%FROM SETTINGS;%*\r\n");
    const bool with = export_layers(request(EXPORT_MDA, {layer_named(1, "b.mda")})).ok;
    std::filesystem::current_path(saved_cwd);
    g_cfg_folder = saved_cfg;
    ASSERT_TRUE(without && with) << g_last_error_text.GetString();
    EXPECT_EQ(folder.read("a.mda").find("FROM"), std::string::npos);
    const std::string text = folder.read("b.mda");
    EXPECT_NE(text.find("G04%POIN=13;%*\r\nG04%FROM SETTINGS;%*\r\nG04%EOP.%*"), std::string::npos)
        << text;
}

// A subfigure (definition type 3) is drawn by the plotter from its sub-file: the header names it
// with the D code, the sub-file's number and name, and the aperture list has no entry for it.
TEST_F(MdaFileTest, ASubfigureIsNamedAndNotListed) {
    g_app_settings.set(settings_field::mda_options, MDA_LINE_ENDS | MDA_APERTURES_IN_MILS);
    small_job();
    PrimListBuffer records;
    records.append_circle(1, mils(20), 0, 0);
    MACRO_BUILDER builder("pad.sub", 3);
    builder.add_list(records.header());
    APERTURE m;
    ASSERT_TRUE(builder.assign_to(m));
    m.macro_header()->zero2 = 3;
    ASSERT_TRUE(define_dcode(m, 20));
    add_pad(1, 1, dcode_slot_of(20), at(1.5, 0.5));
    const GERBER_EXPORT_RESULT r = export_layers(request(EXPORT_MDA, {layer_named(1, "top.mda")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    const std::string text = written("top.mda");
    EXPECT_NE(text.find("G04%IMTP=POS;%*\r\nG04%SUBF==20,3,\"pad.sub\";%*\r\nG04%POEX=11;"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("A020:"), std::string::npos) << text;
    EXPECT_NE(text.find("D20*\r\nX15000Y5000D03*"), std::string::npos) << text;
}

TEST_F(MdaFileTest, PolarityChangesAreRefusedAndTheOldFileStays) {
    g_app_settings.set(settings_field::mda_options, MDA_LINE_ENDS);
    small_job();
    const int pad = dcode_slot_of(10);
    add_pad(1, 2, pad, at(1.5, 1.5)); // a clear sub-layer
    folder.write("top.mda", "old");
    const GERBER_EXPORT_RESULT r = export_layers(request(EXPORT_MDA, {layer_named(1, "top.mda")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(g_last_error_code, 160);
    EXPECT_EQ(folder.read("top.mda"), "old");
}

TEST_F(MdaFileTest, MergedLayersOfOneFileNameAreRefused) {
    merged_job();
    folder.write("top.mda", "old");
    const GERBER_EXPORT_RESULT r =
        export_layers(request(EXPORT_MDA, {layer_named(1, "top.mda"), layer_named(2, "Top.mda")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(g_last_error_code, 129);
    EXPECT_EQ(folder.read("top.mda"), "old");
}

// Each layer of a merged pair has a file of its own (a file never switches polarity): the paint
// layer's names the scratch layer's as the one the plotter reads next, and holds none of its
// data.
TEST_F(MdaFileTest, MergedLayersNameTheirPartner) {
    merged_job();
    layer_desc(2).state |= LAYER_SCRATCH;
    const GERBER_EXPORT_RESULT r = export_layers(
        request(EXPORT_MDA, {layer_named(1, "paint.mda"), layer_named(2, "scratch.mda")}));
    layer_desc(2) = LYDESC();
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    ASSERT_EQ(r.files.size(), 2u);
    const std::string text = written("paint.mda");
    EXPECT_NE(text.find("G04%MRGE=PAINT;%*\r\nG04%NEXT==\"scratch.mda\";%*\r\nG04%NFLG=MERGE;"),
              std::string::npos)
        << text;
    // The pad of layer 2 stands at (1.5, 1.5) inches: 2.4 format, leading zeros omitted.
    EXPECT_EQ(text.find("X15000Y15000D03"), std::string::npos) << text;
    const std::string second = written("scratch.mda");
    EXPECT_NE(second.find("G04%MRGE=SCRATCH;%*\r\n"), std::string::npos) << second;
    EXPECT_EQ(second.find("NEXT"), std::string::npos) << second;
    EXPECT_NE(second.find("X15000Y15000D03"), std::string::npos) << second;
}

// Merged paint and scratch with unique names: each layer's extension becomes ".L<n>", in the
// layer table too, so that two layers named "top.gbr" and "top.sol" no longer meet as one name;
// a name that holds its ".L<n>" already stays.
TEST_F(MdaFileTest, UniqueNamesGiveEachLayerItsNumber) {
    merged_job();
    g_app_settings.set(settings_field::mda_options,
                       MDA_LINE_ENDS | MDA_MERGE_PAINT_SCRATCH | MDA_UNIQUE_LAYER_NAMES);
    add_pad(3, 1, dcode_slot_of(10), at(0.5, 0.5));
    add_pad(4, 1, dcode_slot_of(10), at(0.5, 0.5));
    layer_desc(1).name = "top.gbr";
    layer_desc(2).name = "Top.GBR";
    layer_desc(3).name = "bot.L3.gbr";
    layer_desc(4).name = "bot";
    const GERBER_EXPORT_RESULT r =
        export_layers(request(EXPORT_MDA, {layer_named(1, "top.gbr"), layer_named(2, "Top.GBR"),
                                           layer_named(3, "bot.L3.gbr"), layer_named(4, "bot")}));
    EXPECT_EQ(layer_desc(1).name.str(), "top.L1");
    EXPECT_EQ(layer_desc(2).name.str(), "Top.L2");
    EXPECT_EQ(layer_desc(3).name.str(), "bot.L3.gbr");
    EXPECT_EQ(layer_desc(4).name.str(), "bot.L4");
    for (int l = 1; l <= 4; ++l)
        layer_desc(l) = LYDESC();
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    ASSERT_EQ(r.files.size(), 4u);
    EXPECT_NE(written("top.L1").find("G04%NEXT==\"Top.L2\";%*"), std::string::npos);
    EXPECT_NE(written("Top.L2").find("G04%NEXT==\"bot.L3.gbr\";%*"), std::string::npos);
    EXPECT_NE(written("bot.L3.gbr").find("G04%NEXT==\"bot.L4\";%*"), std::string::npos);
    EXPECT_EQ(written("bot.L4").find("NEXT"), std::string::npos);
}

} // namespace
