// The unattended parameter-file run: the report for every failure the run names, the report
// path beside the output (never over an input), and a successful run over a frame or the data
// extent at the given resolution.
#include "database/aperture_services.h"
#include "export/BatchBitmap.h"
#include "support/database_test_env.h"
#include "support/export_bmp_checks.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

class BatchBitmap : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        g_verbosity = 0;
        imports = 0;
        // Stands in for the Gerber import: a 100 x 50 mil rectangle at (0, 0).
        g_batch_gerber_importer = [this](const CString& path) {
            ++imports;
            imported_path = path.GetString();
            BATCH_IMPORT_RESULT result;
            result.imported = import_succeeds;
            result.format_found = format_found;
            if (import_throws)
                throw KRV_EXCEPTION("Unexpected end of file");
            const int32_t mil = static_cast<int32_t>(db_units_per(k_unit_mil));
            export_rect_aperture(1, 100 * mil, 50 * mil);
            pad(0, 1, 1, 1, 0, 0);
            return result;
        };
    }
    void TearDown() override {
        g_batch_gerber_importer = nullptr;
        g_dcode_table.entries[1].aperture.reset(k_shape_undefined);
        DatabaseTestEnv::TearDown();
    }

    // Writes the parameter file, runs it and answers the report's text (line ends as "\n").
    std::string run(const std::string& parameters, bool expect_ok,
                    const std::string& report = "out.txt") {
        // The stand-in importer reads nothing, but the run checks that its input is a file.
        if (!std::filesystem::exists(folder.file("board.gbr")))
            folder.write("board.gbr", "G04 stand-in*\n");
        folder.write("params.txt", parameters);
        EXPECT_EQ(run_bmp_parameter_file(folder.file("params.txt").c_str()), expect_ok)
            << parameters;
        std::string text = folder.read(report);
        std::erase(text, '\r');
        return text;
    }

    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;
    int imports = 0;
    std::string imported_path;
    bool import_succeeds = true;
    bool format_found = true;
    bool import_throws = false;
};

TEST_F(BatchBitmap, ParameterErrorsAreReported) {
    struct Case {
        std::string parameters;
        std::string report;
        std::string report_file = "out.txt";
    };
    const Case cases[] = {
        {"output=out.bmp\n", "Error\nMissing \"Gerber=\" directive"},
        // Without an output the report goes beside the parameter file, never over it.
        {"Gerber=board.gbr\n\n", "Error\nMissing \"output=\" directive", "params.txt.rep"},
        {"Gerber=board.gbr\noutput=out.bmp\nDPI=0\n",
         "Error\nInvalid resolution: 0\nResolution must be between 1 and 200000"},
        {"Gerber=board.gbr\noutput=out.bmp\ndpcm=200001\n",
         "Error\nInvalid resolution: 200001\nResolution must be between 1 and 200000"},
        {"Gerber=board.gbr\noutput=out.bmp\ndpi=fine\n",
         "Error\nInvalid resolution: fine\nResolution must be between 1 and 200000"},
        {"output=out.bmp\nGerbr=board.gbr\n", "Error\nUnknown parameter: Gerbr=board.gbr"},
        {"output=out.bmp\nunits=furlong\n", "Error\nUnknown units: furlong"},
        {"output=out.bmp\nframe=(0,0)(0,5)\n", "Error\nInvalid frame: (0,0)(0,5)"},
        {"output=out.bmp\nframe=(0,0)(5\n", "Error\nInvalid frame: (0,0)(5"},
        {"output=out.bmp\nunits=inch\nframe=(0,0)(2000,1)\n",
         "Error\nInvalid frame: (0,0)(2000,1)"}, // beyond the database's range
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder.file(c.report_file));
        EXPECT_EQ(run(c.parameters, false, c.report_file), c.report) << c.parameters;
    }
    EXPECT_EQ(imports, 0);
}

TEST_F(BatchBitmap, MissingParameterFileIsReportedBesideIt) {
    const std::string missing = folder.file("nothing.prm");
    EXPECT_FALSE(run_bmp_parameter_file(("\"" + missing + "\"").c_str()));
    std::string text = folder.read("nothing.txt");
    std::erase(text, '\r');
    EXPECT_EQ(text, "Error\nCan't read file '" + missing + "': no such file");
}

TEST_F(BatchBitmap, ReportNeverReplacesAnInput) {
    EXPECT_EQ(bmp_report_path("/d/board.bmp", "/d/board.txt", "/d/p.prm"),
              CString("/d/board.txt.rep"));
    EXPECT_EQ(bmp_report_path("/d/p.bmp", "/d/board.gbr", "/d/p.txt"), CString("/d/p.txt.rep"));
    EXPECT_EQ(bmp_report_path("/d/out.bmp", "/d/board.gbr", "/d/p.txt"), CString("/d/out.txt"));
    EXPECT_EQ(bmp_report_path("", "", "/d/p.prm"), CString("/d/p.txt"));

    folder.write("board.txt", "G04 input*\n");
    const std::string text =
        run("Gerber=board.txt\noutput=board.bmp\ndpi=100\n", true, "board.txt.rep");
    EXPECT_EQ(text, "OK\nOutput in " + folder.file("board.bmp"));
    EXPECT_EQ(folder.read("board.txt"), "G04 input*\n");
    EXPECT_EQ(imported_path, folder.file("board.txt"));
}

TEST_F(BatchBitmap, ImportFailuresAreReported) {
    format_found = false;
    EXPECT_EQ(run("Gerber=board.gbr\noutput=out.bmp\n", false),
              "Error\nInput is not a Gerber Extended file. Format directive (FS...) not found.");
    format_found = true;
    import_throws = true;
    EXPECT_EQ(run("Gerber=board.gbr\noutput=out.bmp\n", false), "Error\nUnexpected end of file");
    import_throws = false;
    import_succeeds = false;
    // A failed import without a numbered error names the file (never a bare "Unknown error").
    EXPECT_EQ(run("Gerber=board.gbr\noutput=out.bmp\n", false),
              "Error\nThe import of '" + folder.file("board.gbr") + "' failed");
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.bmp")));
    g_batch_gerber_importer = nullptr;
    EXPECT_EQ(run("Gerber=board.gbr\noutput=out.bmp\n", false),
              "Error\nNo Gerber import is available");
}

TEST_F(BatchBitmap, RendersTheFrameOrTheExtentAtTheResolution) {
    // Over the data extent at 1000 dots per inch: the 100 x 50 mil rectangle, all dark.
    EXPECT_EQ(run("Gerber=board.gbr\noutput=out.bmp\ndpi=1000\n", true),
              "OK\nOutput in " + folder.file("out.bmp"));
    BmpFacts facts = export_bmp_facts(folder.file("out.bmp"));
    EXPECT_NEAR(facts.width, 100, 1);
    EXPECT_NEAR(facts.height, 50, 1);
    EXPECT_GE(facts.dark, int64_t(facts.width - 1) * (facts.height - 1));
    EXPECT_EQ(facts.x_pels_per_meter, std::lround(1000 / 0.0254));

    // A frame in millimetres twice the data's size around it, at 10 dots per millimetre.
    EXPECT_EQ(run("Gerber=board.gbr\noutput=out.bmp\nunits=mm\ndpcm=100\n"
                  "frame=(-2.54, -1.27)(2.54, 1.27)\n",
                  true),
              "OK\nOutput in " + folder.file("out.bmp"));
    facts = export_bmp_facts(folder.file("out.bmp"));
    EXPECT_NEAR(facts.width, 50.8, 1.5);
    EXPECT_NEAR(facts.height, 25.4, 1.5);
    EXPECT_NEAR(double(facts.dark), 25.4 * 12.7, 30.0);
    EXPECT_EQ(facts.x_pels_per_meter, std::lround(254 / 0.0254));
}

} // namespace
