// Every Gerber layer of the tracespace boards exported as DXF and read by ezdxf (Debian
// python3-ezdxf, dxf_oracle.py beside this file): its audit finds no error, every INSERT names a
// block of the file and each pad block has as many INSERTs as its D code has pads, and the
// drawing rendered by ezdxf's drawing add-on (python3-matplotlib) over the layer's window agrees
// with our own bitmap of the file (the parameter-file run) at 509 dots per inch: dark pixel
// counts within 0.5 %, no differing blob wider than 2 pixels. (At 500 the edges of strokes a
// whole number of mils wide fall on pixel centres, where the two renderers break the tie to
// opposite sides.) Three thin silkscreens are drawn at three or five times that resolution.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "export/dxf_writer.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "foundation/bmp_files.h"
#include "foundation/units.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/oracle_record.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/RasterImages.h"

#include "gerbv_render.h"
#include "tracespace_board_layers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int k_dpi = 509;
constexpr double k_margin_inch = 0.05;
const char* const k_python = "/usr/bin/python3";

void count_pads(const LIST_HOLDER* holder, std::map<std::string, int>& out) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->is_block())
            count_pads(r->block_holder(), out);
        else if (r->kind == KIND_PAD && r->slot >= 0 && r->slot < k_dcode_slots &&
                 g_dcode_table.entries[r->slot].number != 0)
            out[dxf_pad_block_name(g_dcode_table.entries[r->slot].number)] += r->item_count();
    }
}

// Silkscreens of many strokes 3 to 4 pixels wide at 509 dots per inch: there the two renderers'
// edge pixels at the ends and joins of the strokes differ by single pixels (1 to 3 % of the dark
// pixels, ezdxf's more). They are drawn at a multiple of the resolution, where the strokes are
// wide enough for the counts to agree within the rule.
struct FINE_LAYER {
    const char* name;
    int factor;
};
const FINE_LAYER k_fine_layers[] = {
    {"arduino-uno/arduino-uno.plc", 3}, {"core/core.GBO", 3}, {"core/core.GTO", 5}};

int resolution_of(const std::string& source) {
    for (const FINE_LAYER& f : k_fine_layers)
        if (source.ends_with(f.name))
            return f.factor * k_dpi;
    return k_dpi;
}

class DxfBoardTest : public BatchRunEnv {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        saved_flags_ = g_app_settings.get(settings_field::dxf_export_flags);
        g_app_settings.set(settings_field::dxf_export_flags, 0); // pads at trace ends
    }
    void TearDown() override {
        g_app_settings.set(settings_field::dxf_export_flags, saved_flags_);
        BatchRunEnv::TearDown();
    }
    UnitsScope units{1000, k_unit_mil};
    TestFolder folder;

private:
    uint8_t saved_flags_ = 0;
};

struct Job {
    std::string source, dxf, png, bmp;
    double x0 = 0, y0 = 0; // inches
    int w = 0, h = 0;
    std::map<std::string, int> pads;
    std::string name; // the case's name in the record
    uint64_t key = 0;
    // Recorded: audit errors, whether the INSERTs match the pads, INSERT names with no block,
    // and the dark comparison (ours, ezdxf's, wide blobs).
    std::optional<std::vector<double>> recorded;
    int oracle_index = -1; // into the oracle's answers when not recorded
};

// The checks on one layer's answers, run or recorded.
void check_answers(int errors, bool inserts_match, int missing_blocks, const DARK_COMPARISON& c) {
    EXPECT_EQ(errors, 0) << "ezdxf's audit found errors";
    EXPECT_TRUE(inserts_match) << "INSERT counts differ from the pads of their D codes";
    EXPECT_EQ(missing_blocks, 0) << "INSERTs name blocks the file does not define";
    EXPECT_LE(std::abs(c.ours - c.theirs), c.ours * 0.005 + 1)
        << "dark pixels: ours " << c.ours << ", ezdxf " << c.theirs;
    EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
}

TEST_F(DxfBoardTest, TracespaceLayersAuditCountAndRenderAlike) {
    const std::string versions = oracle_version(
        std::string(k_python) +
        " -c 'import ezdxf, matplotlib; print(ezdxf.__version__, matplotlib.__version__)'");
    ASSERT_NE(versions, "none")
        << "python3-ezdxf or python3-matplotlib is not installed (scripts/install-deps.sh)";
    // ezdxf's answers are kept in a record (oracle_record.h), keyed by the drawing, the window,
    // our bitmap, the pads counted, the oracle's scripts and the versions: a layer whose drawing
    // or bitmap changed is read and drawn by ezdxf again.
    ORACLE_RECORD record("tests/export/fixtures/dxf_board.txt");
    const std::string script = std::string(QUILLON_SOURCE_DIR) + "/tests/export/dxf_oracle.py";
    const std::string jobs_script =
        std::string(QUILLON_SOURCE_DIR) + "/tests/support/oracle_jobs.py";
    const std::vector<std::string> files = tracespace_board_gerber_layers();
    ASSERT_GE(files.size(), 20u);
    std::vector<Job> jobs;
    nlohmann::json oracle_jobs = nlohmann::json::array();
    const double per_inch = db_units_per(k_unit_inch);
    for (const std::string& source : files) {
        // QUILLON_DXF_ONLY narrows the run to the files whose path contains it; with
        // QUILLON_DXF_KEEP_DIR the drawings and both pictures are copied there (to look at a
        // difference).
        if (const char* only = std::getenv("QUILLON_DXF_ONLY");
            only && source.find(only) == std::string::npos)
            continue;
        SCOPED_TRACE(source);
        clear_job();
        const BATCH_IMPORT_RESULT imported = g_batch_gerber_importer(CString(source.c_str()));
        ASSERT_TRUE(imported.imported && imported.format_found);
        std::vector<int> layers;
        for (int layer = 1; layer <= 255; ++layer)
            if (render_any_layer_with_data(layer))
                layers.push_back(layer);
        const lRECT box = layers_extent(layers);
        ASSERT_FALSE(box.is_inverted());
        Job job;
        job.source = source;
        const int dpi = resolution_of(source);
        const double x1 = std::floor((box.xmin / per_inch - k_margin_inch) * dpi);
        const double y1 = std::floor((box.ymin / per_inch - k_margin_inch) * dpi);
        const double x2 = std::ceil((box.xmax / per_inch + k_margin_inch) * dpi);
        const double y2 = std::ceil((box.ymax / per_inch + k_margin_inch) * dpi);
        job.x0 = x1 / dpi;
        job.y0 = y1 / dpi;
        job.w = int(x2 - x1);
        job.h = int(y2 - y1);
        const std::string n = std::to_string(jobs.size());
        job.dxf = folder.file("board" + n + ".dxf");
        job.png = folder.file("ezdxf" + n + ".png");
        job.bmp = folder.file("ours" + n + ".bmp");
        GERBER_EXPORT_REQUEST req;
        req.kind = EXPORT_DXF;
        req.folder = folder.path().string().c_str();
        req.name = ("board" + n + ".dxf").c_str();
        req.quiet = true;
        for (int layer : layers) {
            EXPORT_LAYER l;
            l.layer = layer;
            l.name = ("L" + std::to_string(layer)).c_str();
            req.layers.push_back(l);
            for (int t = 0; t < 2; ++t)
                for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                    count_pads(s, job.pads);
        }
        const GERBER_EXPORT_RESULT r = export_layers(req);
        ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
        // The drawing is in the current user unit.
        const double units_per_inch = per_inch / db_units_per(current_user_unit());

        clear_job();
        char frame[256];
        std::snprintf(frame, sizeof frame, "(%.6f,%.6f)(%.6f,%.6f)", job.x0, job.y0,
                      job.x0 + double(job.w) / dpi, job.y0 + double(job.h) / dpi);
        folder.write("run.prm", "Gerber=" + source + "\noutput=" + job.bmp + "\nunits=inch\ndpi=" +
                                    std::to_string(dpi) + "\nframe=" + frame + "\n");
        ASSERT_TRUE(run_bmp_parameter_file(folder.file("run.prm").c_str()));
        ORACLE_DIGEST digest;
        digest.add(versions).add_file(script).add_file(jobs_script).add_file(job.dxf);
        digest.add_file(job.bmp).add(job.x0).add(job.y0).add(int64_t(job.w)).add(int64_t(job.h));
        digest.add(int64_t(dpi)).add(units_per_inch);
        for (const auto& [pad_block, count] : job.pads)
            digest.add(std::string_view(pad_block)).add(int64_t(count));
        job.name = fs::relative(source, QUILLON_TESTDATA_DIR).string();
        job.key = digest.value();
        job.recorded = record.find(job.name, job.key);
        if (job.recorded && job.recorded->size() != 6)
            job.recorded.reset();
        if (!job.recorded || std::getenv("QUILLON_DXF_KEEP_DIR")) {
            job.recorded.reset();
            job.oracle_index = int(oracle_jobs.size());
            // The window in the drawing's unit and pixels per unit.
            oracle_jobs.push_back({{"dxf", job.dxf},
                                   {"png", job.png},
                                   {"x0", job.x0 * units_per_inch},
                                   {"y0", job.y0 * units_per_inch},
                                   {"w", job.w},
                                   {"h", job.h},
                                   {"dpi", dpi / units_per_inch}});
        }
        jobs.push_back(job);
    }
    nlohmann::json results = nlohmann::json::array();
    if (!oracle_jobs.empty()) {
        folder.write("jobs.json", oracle_jobs.dump());
        if (const char* keep = std::getenv("QUILLON_DXF_KEEP_DIR"))
            fs::copy_file(folder.file("jobs.json"), fs::path(keep) / "jobs.json",
                          fs::copy_options::overwrite_existing);
        const std::string command = std::string(k_python) + " '" + script + "' '" +
                                    folder.file("jobs.json") + "' > '" + folder.file("out.json") +
                                    "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(folder.file("out.json"));
        results = nlohmann::json::parse(in);
        ASSERT_EQ(results.size(), oracle_jobs.size());
    }

    for (const Job& job : jobs) {
        SCOPED_TRACE(job.source);
        if (job.recorded) {
            const std::vector<double>& v = *job.recorded;
            check_answers(int(v[0]), v[1] != 0, int(v[2]),
                          {int64_t(v[3]), int64_t(v[4]), int64_t(v[5])});
            continue;
        }
        const nlohmann::json& r = results[size_t(job.oracle_index)];
        ASSERT_FALSE(r.contains("failure")) << r["failure"];
        const int errors = r["errors"].get<int>();
        EXPECT_EQ(errors, 0) << r["error_texts"].dump();
        std::map<std::string, int> inserts = r["inserts"].get<std::map<std::string, int>>();
        EXPECT_EQ(inserts, job.pads);
        const std::vector<std::string> blocks = r["blocks"].get<std::vector<std::string>>();
        int missing_blocks = 0;
        for (const auto& [name, count] : inserts)
            if (std::find(blocks.begin(), blocks.end(), name) == blocks.end()) {
                ADD_FAILURE() << "no block " << name;
                ++missing_blocks;
            }

        if (const char* keep = std::getenv("QUILLON_DXF_KEEP_DIR"))
            for (const std::string& f : {job.dxf, job.png, job.bmp})
                fs::copy_file(f, fs::path(keep) / fs::path(f).filename(),
                              fs::copy_options::overwrite_existing);
        DibImage image;
        ASSERT_TRUE(load_bmp_file(job.bmp.c_str(), image, nullptr));
        MonoBitmap ours;
        mono_from_bmp_image(image, ours, true);
        std::vector<uint8_t> theirs;
        int w = 0, h = 0;
        if (!read_png_gray(job.png, theirs, w, h) || ours.width() != w || ours.height() != h) {
            ADD_FAILURE() << "ezdxf's picture is " << w << " x " << h << ", ours "
                          << ours.width() << " x " << ours.height();
            continue;
        }
        const DARK_COMPARISON c =
            compare_dark([&](int x, int y) { return ours.get_pixel(x, y); },
                         [&](int x, int y) { return theirs[size_t(y) * w + x] < 128; }, w, h);
        EXPECT_LE(std::abs(c.ours - c.theirs), c.ours * 0.005 + 1)
            << "dark pixels: ours " << c.ours << ", ezdxf " << c.theirs;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
        record.keep(job.name, job.key,
                    {double(errors), inserts == job.pads ? 1.0 : 0.0, double(missing_blocks),
                     double(c.ours), double(c.theirs), double(c.wide)});
    }
}

} // namespace
