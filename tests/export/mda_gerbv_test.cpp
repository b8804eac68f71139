// Every Gerber layer of the tracespace boards exported as MDA Autoplot, turned into RS-274X by a
// translator of our own (mda_as_gerber), renders in gerbv like our RS-274X export of that layer:
// dark pixel counts within 0.5 %, no differing blob wider than 2 pixels. A layer that MDA cannot
// carry (polarity switches: error 160) must say so and is counted apart.
#include "database/element_counts.h"
#include "export/export_settings.h"
#include "export/mda_output.h"
#include "fine_gerber_import_env.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerbv_render.h"
#include "mda_as_gerber.h"
#include "support/oracle_record.h"
#include "tracespace_board_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

class MdaGerbv : public FineGerberImportEnv {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        saved_ = g_app_settings.get(settings_field::mda_options);
        g_app_settings.set(settings_field::mda_options, MDA_LINE_ENDS);
    }
    void TearDown() override {
        g_app_settings.set(settings_field::mda_options, saved_);
        FineGerberImportEnv::TearDown();
    }
    uint8_t saved_ = 0;

    // Each file imported, exported as RS-274X and as MDA, the MDA file turned into RS-274X, both
    // rendered by gerbv and compared; counts the files compared (refused ones: error 160).
    // gerbv's answers are kept in `record_file` (oracle_record.h), keyed by the two files it
    // draws, the window and its version: a layer whose files changed is drawn again.
    void compare_files(const std::vector<std::string>& files, const std::string& record_file,
                       int& compared);
};

// The extended Gerber files (RS-274X, by the file-type guess) of gerbv's example boards.
std::vector<std::string> gerbv_example_gerber_layers() {
    std::vector<std::string> out;
    const std::string root = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        IMPORT_FILE_INFO info;
        info.name = entry.path().string().c_str();
        if (guess_file_type(info) && info.type == k_guess_gerber_x)
            out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void MdaGerbv::compare_files(const std::vector<std::string>& files, const std::string& record_file,
                             int& compared) {
    const std::string version = oracle_version("gerbv --version");
    ASSERT_NE(version, "none") << "gerbv is not installed";
    ORACLE_RECORD record(record_file);
    const double db_per_inch = db_units_per(k_unit_inch);
    int refused = 0;
    for (const std::string& source : files) {
        SCOPED_TRACE(source);
        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1));
        const lRECT box = ELEMENT_TABLES[0].layers[1].extent(true, false, true);
        ASSERT_FALSE(box.is_inverted());
        const double x0 = box.xmin / db_per_inch - 0.05, y0 = box.ymin / db_per_inch - 0.05;
        const double w = (box.xmax - box.xmin) / db_per_inch + 0.1;
        const double h = (box.ymax - box.ymin) / db_per_inch + 0.1;
        const int dpi = int(std::min(1000.0, std::sqrt(4e6 / (w * h))));
        const bool negative = g_import_sink.layer_negative();

        GERBER_EXPORT_REQUEST x = request(EXPORT_RS274X, {layer_named(1, "x.gbr", 5, negative)});
        x.settings.coord = {COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS, 3, 6};
        ASSERT_TRUE(export_layers(x).ok) << g_last_error_text.GetString();
        GERBER_EXPORT_REQUEST m = x;
        m.kind = EXPORT_MDA;
        m.layers = {layer_named(1, "m.mda", 5, negative)};
        if (!export_layers(m).ok) {
            EXPECT_EQ(g_last_error_code, 160) << g_last_error_text.GetString();
            ++refused;
            continue;
        }
        std::string why;
        const std::string gerber = mda_as_gerber(folder.read("m.mda"), why);
        ASSERT_FALSE(gerber.empty()) << why;
        folder.write("m.gbr", gerber);
        // QUILLON_MDA_KEEP names a folder that keeps the three files of each layer to look at.
        if (const char* keep = std::getenv("QUILLON_MDA_KEEP")) {
            const std::string stem =
                std::string(keep) + "/" + source.substr(source.rfind('/') + 1) + ".";
            for (const char* name : {"x.gbr", "m.mda", "m.gbr"})
                std::filesystem::copy_file(folder.file(name), stem + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        ORACLE_DIGEST digest;
        digest.add(version).add(int64_t(dpi)).add(x0).add(y0).add(w).add(h);
        // Without the comments that may hold the time of writing.
        digest.add_file_without_comments(folder.file("x.gbr"), "G04");
        digest.add_file_without_comments(folder.file("m.gbr"), "G04");
        const std::string name = std::filesystem::relative(source, QUILLON_TESTDATA_DIR).string();
        DARK_COMPARISON c;
        if (const auto v = record.find(name, digest.value()); v && v->size() == 3) {
            c = {int64_t((*v)[0]), int64_t((*v)[1]), int64_t((*v)[2])};
        } else {
            const RENDERED_IMAGE a =
                render_with_gerbv(folder.file("x.gbr"), folder.file("x.png"), dpi, w, h, x0, y0);
            const RENDERED_IMAGE b =
                render_with_gerbv(folder.file("m.gbr"), folder.file("m.png"), dpi, w, h, x0, y0);
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            c = compare_dark([&](int px, int py) { return b.dark[size_t(py) * b.width + px]; },
                             [&](int px, int py) { return a.dark[size_t(py) * a.width + px]; },
                             a.width, a.height);
            record.keep(name, digest.value(), {double(c.ours), double(c.theirs), double(c.wide)});
        }
        EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + 1)
            << "dark pixels: MDA " << c.ours << ", RS-274X " << c.theirs;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
        ++compared;
    }
    if (refused)
        std::printf("%d of %zu layers refused by MDA (polarity switches, error 160)\n", refused,
                    files.size());
}

TEST_F(MdaGerbv, BoardLayersRenderLikeTheirRs274xExport) {
    const std::vector<std::string> files = tracespace_board_gerber_layers();
    ASSERT_GE(files.size(), 20u);
    int compared = 0;
    compare_files(files, "tests/export/fixtures/mda_gerbv_boards.txt", compared);
    EXPECT_GE(compared, 20);
}

TEST_F(MdaGerbv, GerbvExampleLayersRenderLikeTheirRs274xExport) {
    const std::vector<std::string> files = gerbv_example_gerber_layers();
    ASSERT_GE(files.size(), 40u);
    int compared = 0;
    compare_files(files, "tests/export/fixtures/mda_gerbv_examples.txt", compared);
    EXPECT_GE(compared, 30);
}

} // namespace
