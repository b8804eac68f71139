// The automation members of the export on their texts: the kind of a format text, Export into
// a named file and layer by layer, the polygon option text both ways, and the members whose
// writers are not in the program.
#include "automation/export_automation.h"
#include "export/export_settings.h"

#include "database/LYDESC.h"
#include "support/export_gerber_env.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* name;
    const char* format;
    int kind;
};

class ExportFormatText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportFormatText, SelectsTheKind) {
    EXPECT_EQ(export_kind_of_format(GetParam().format), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExportFormatText,
    ::testing::Values(FormatCase{"x2_any_case", "gERBERx2", EXPORT_X2},
                      FormatCase{"gerber", "Gerber", EXPORT_RS274X},
                      FormatCase{"gerber_x2_longer", "GerberX2b", EXPORT_RS274X},
                      FormatCase{"basic", "basic", EXPORT_BASIC_GERBER},
                      FormatCase{"dxf", "DXF", EXPORT_DXF}, FormatCase{"dpf", "dpf", EXPORT_DPF},
                      FormatCase{"drill", "Drill", EXPORT_NC},
                      FormatCase{"hpgl", "HPGL", EXPORT_CUTTER},
                      FormatCase{"mda", "Mda", EXPORT_MDA}, FormatCase{"x_letter", "Xnc", -1},
                      FormatCase{"empty", "", -1}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

class ExportAutomationTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        saved_ = g_app_settings;
        layer_desc(1).name = "top.gbr";
        layer_desc(1).type = k_lt_cpu;
        layer_desc(1).state |= LAYER_VISIBLE;
        add_pad(1, 1, define(10, k_shape_circle, 0.05), at(0.5, 0.5));
    }
    void TearDown() override {
        g_app_settings = saved_;
        layer_desc(1) = LYDESC();
        GerberExportEnv::TearDown();
    }
    APP_SETTINGS saved_;
};

TEST_F(ExportAutomationTest, ExportWritesTheNamedFileInTheKindOfTheText) {
    const std::string target = folder.file("out.gbr");
    ASSERT_TRUE(Export(target.c_str(), "GerberX2", "1")) << g_last_error_text.GetString();
    EXPECT_NE(folder.read("out.gbr").find("%TF.FileFunction,Copper,L1,Top*%"), std::string::npos);
    ASSERT_TRUE(Export(target.c_str(), "gerber", "All"));
    EXPECT_EQ(folder.read("out.gbr").find("%TF.FileFunction"), std::string::npos);
    EXPECT_NE(folder.read("out.gbr").find("D10"), std::string::npos);
    EXPECT_FALSE(Export(target.c_str(), "X", "1"));
}

// A layer list that names no layer, or only layers without data, fails the call with its text
// and writes nothing; a list that names a layer with data among empty ones writes it.
TEST_F(ExportAutomationTest, ALayerListWithoutDataFailsAndWritesNothing) {
    const struct {
        const char* format;
        const char* layers;
        const char* told; // empty: the export succeeds
    } cases[] = {
        {"GerberX2", "abc", "Export: \"abc\" is no list of layers"},
        {"GerberX2", "200", "Export: no data on the layers \"200\": nothing was written"},
        {"Drill", "2-9", "Export: no data on the layers \"2-9\": nothing was written"},
        {"DXF", "200", "Export: no data on the layers \"200\": nothing was written"},
        {"Gerber", "1, 200", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.layers);
        const std::string target = folder.file("out.any");
        std::filesystem::remove(target);
        g_last_error_text.Empty();
        const bool written = Export(target.c_str(), c.format, c.layers);
        if (!*c.told) {
            EXPECT_TRUE(written) << g_last_error_text.GetString();
            EXPECT_TRUE(std::filesystem::exists(target));
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_NE(g_last_error_text.Find(c.told), -1) << g_last_error_text.GetString();
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

TEST_F(ExportAutomationTest, DxfWritesTheNamedDrawing) {
    const std::string target = folder.file("out.dxf");
    ASSERT_TRUE(Export(target.c_str(), "DXF", "1")) << g_last_error_text.GetString();
    const std::string text = folder.read("out.dxf");
    EXPECT_NE(text.find("AC1015"), std::string::npos);
    EXPECT_NE(text.find("INSERT\r\n  5"), std::string::npos) << "the pad";
    EXPECT_NE(text.find("\r\nD10\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("EOF\r\n"));
}

// The netlist ("N...") and GDS-TXT exports reach their writers; a layer list that names no
// layer writes nothing.
TEST_F(ExportAutomationTest, NetlistAndGdsTxtReachTheirWriters) {
    ASSERT_TRUE(Export(folder.file("out.ipc").c_str(), "Netlist", "1"))
        << g_last_error_text.GetString();
    EXPECT_EQ(folder.read("out.ipc").rfind("C  Netlist of ", 0), 0u) << folder.read("out.ipc");
    ASSERT_TRUE(ExportGDS_TXT("1", folder.file("out.txt").c_str()))
        << g_last_error_text.GetString();
    EXPECT_NE(folder.read("out.txt").find("BGNSTR"), std::string::npos) << folder.read("out.txt");
    g_last_error_text.Empty();
    EXPECT_FALSE(ExportGDS_TXT("none", folder.file("none.txt").c_str()));
    EXPECT_NE(g_last_error_text.Find("is no list of layers"), -1) << g_last_error_text.GetString();
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.txt")));
}

// The writers of MDA Autoplot, cutter code and Barco DPF are reached by their format texts.
TEST_F(ExportAutomationTest, MdaCutterAndDpfWriteTheNamedFile) {
    const struct {
        const char* format;
        const char* file;
        const char* start;
    } cases[] = {{"MDA", "out.mda", "*G04 Output by "},
                 {"HPGL", "out.hpgl", "IN;SP1;"},
                 {"DPF", "out.dpf", "U=INCH X0.5,0.5Y0.5,0.5\r\n;Output by "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string target = folder.file(c.file);
        ASSERT_TRUE(Export(target.c_str(), c.format, "1")) << g_last_error_text.GetString();
        EXPECT_EQ(folder.read(c.file).rfind(c.start, 0), 0u) << folder.read(c.file);
    }
    EXPECT_NE(folder.read("out.dpf").find("\r\nA10=C,0.05\r\n F0.5,0.5\r\n"), std::string::npos);
}

TEST_F(ExportAutomationTest, PartWritesTheGeometryFile) {
    const std::string target = folder.file("out.geo");
    ASSERT_TRUE(Export(target.c_str(), "Part", "1")) << g_last_error_text.GetString();
    EXPECT_EQ(folder.read("out.geo").rfind("Korvath geometry file V2\r\n", 0), 0u);
}

TEST_F(ExportAutomationTest, PolygonOptionTextBothWays) {
    EXPECT_EQ(ExportGBXOptions().str(), "PolyHolesAsScratch=False") << "strips by default";
    EXPECT_TRUE(SetExportGBXOptions("PolyHolesAsScratch=Yes"));
    EXPECT_EQ(ExportGBXOptions().str(), "PolyHolesAsScratch=True");
    g_app_settings.set(settings_field::fill_with_traces, 1);
    EXPECT_EQ(ExportGBXOptions().str(), "");
    EXPECT_TRUE(SetExportGBXOptions("polyholesasscratch = false"));
    EXPECT_EQ(ExportGBXOptions().str(), "PolyHolesAsScratch=False");
    EXPECT_FALSE(SetExportGBXOptions("Holes=True"));
    EXPECT_NE(
        g_last_error_text.Find("ActiveX arguments are out of range or invalid:\n\"Holes=True\""),
        -1)
        << g_last_error_text.GetString();
    EXPECT_EQ(ExportGBXOptions().str(), "PolyHolesAsScratch=False");
}

} // namespace

namespace {

// Drill layers wait for the NC writers: written as Gerber, and the run says so once.
TEST_F(ExportAutomationTest, ADrillLayerIsWrittenAsAnNcProgram) {
    layer_desc(1).type = k_lt_pth;
    const std::string target = folder.file("drill.drl");
    ASSERT_TRUE(Export(target.c_str(), "Gerber", "1")) << g_last_error_text.GetString();
    // The round pad is no drill tool: the run asks about it once and leaves it out.
    const auto boxes = box_texts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("as a drill file"), std::string::npos) << boxes[0];
    const std::string text = folder.read("drill.drl");
    EXPECT_EQ(text.rfind("\r\nM48\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("D10"), std::string::npos) << text;
    EXPECT_NE(text.find("M30\r\n"), std::string::npos) << text;
}

} // namespace
