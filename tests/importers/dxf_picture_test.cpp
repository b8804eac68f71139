// Pictures of imported DXF drawings against two other readers' pictures of the same files: our
// bitmap of the imported layers (the raster kit, 20 pixels per millimetre) against the drawing
// as ezdxf's drawing add-on draws it (python3-ezdxf, python3-matplotlib) and as LibreCAD's
// "dxf2pdf" prints it (librecad, drawn to pixels by pdftoppm), over the same window
// (dxf_picture_oracle.py beside this file). The rule is the Gerber export comparison's: dark
// pixel counts within 0.5 % plus a third of our picture's edge pixels (the edge rule of the
// picture comparisons: the drawings are strokes 6 pixels wide, where each reader's pixel rule
// may put an edge up to half a pixel elsewhere; measured: at most 0.07 of them, LibreCAD's
// strokes a little thinner than ezdxf's), and no differing blob wider than 2 pixels, which a
// missing, misplaced or misshapen element breaks.
//
// The drawings: the reader's fixtures (every entity kind but texts, blocks turned, mirrored,
// scaled and nested, arrays at and off the origin, hatches with holes, an ellipse, a spline) and
// the DXF that pcb-rnd writes of gerbv's numpres board. A line of the drawing has no width of its
// own: the import gives the lines without thickness the fill D code, which the view draws one
// pixel wide; the test gives them a round pen 0.3 mm wide instead (their groups moved to a round
// D code of that size), and the other readers draw every such line, arc, circle and curve with
// the same pen, round ends and joins. A LINE with a thickness is a trace that wide in our import;
// the other readers are given that width as its pen.
//
// LibreCAD 2.2 draws a polyline's constant width as its centre line only (the donut of
// geometry.dxf is a thin circle there), so that drawing is compared with ezdxf alone. Texts are
// compared by string and place (TextsAreStrokeFontTextBlocks): each reader has its own font.
// The spline of shapes.dxf (layer S) is left out of its picture: our reader runs a Catmull-Rom
// curve through a spline's control points, as the curve's own tests check, where ezdxf and
// LibreCAD evaluate the B-spline (on that drawing the two curves lie up to 5 mm apart).
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/selection_moves.h"
#include "foundation/units.h"
#include "importers/DXF_IMPORT.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/netlist_job_env.h"
#include "support/oracle_record.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include "export/gerbv_render.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double k_per_mm = 20; // pixels per millimetre (508 dots per inch)
constexpr double k_pen_mm = 0.3;
constexpr double k_margin_mm = 1;

struct DRAWING {
    const char* name;
    bool librecad;          // false: compared with ezdxf only (the reason at the top)
    const char* skip_layer; // a DXF layer left out of the pictures (the reason at the top)
};

const DRAWING k_fixtures[] = {
    {"geometry.dxf", false, nullptr},  {"blocks.dxf", true, nullptr},
    {"arrays.dxf", true, nullptr},     {"arrays_elsewhere.dxf", true, nullptr},
    {"transforms.dxf", true, nullptr}, {"shapes.dxf", true, "S"}};

// The groups of lines without thickness (the fill D code's traces and arcs), in blocks too,
// moved to the round pen's D code.
void give_pen(LIST_HOLDER* holder, int fill_slot, int pen_slot) {
    for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR)
            give_pen(r->block_holder(), fill_slot, pen_slot);
        else if ((r->kind == KIND_TRACE || r->kind == KIND_ARC) && r->slot == fill_slot)
            r->slot = pen_slot;
    }
}

struct PICTURE_JOB {
    std::string name, dxf, png, librecad_png, skip_layer;
    int w = 0, h = 0;           // the window in pixels
    int ours_w = 0, ours_h = 0; // our picture's size (within a pixel of the window's)
    std::vector<uint8_t> ours;  // 1 dark, rows from the top
    bool dark(int x, int y) const { return ours[size_t(y) * ours_w + x] != 0; }
    nlohmann::json oracle;                       // the oracle's job
    uint64_t key = 0;                            // of what the oracle is given, and our picture
    std::optional<std::vector<double>> recorded; // ezdxf's and LibreCAD's comparisons
    int oracle_index = -1;                       // into the oracle's answers when not recorded
};

class DxfPictures : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        units_.emplace(1000, k_unit_mm); // a metric job: millimetres are whole units
    }
    void TearDown() override {
        units_.reset();
        NetlistJobEnv::TearDown();
    }
    std::optional<UnitsScope> units_;
    TestFolder folder;

    // The drawing imported alone (millimetres), its lines given the pen, and our picture of it
    // over its extent and a margin on the pixel grid.
    void picture_of(const std::string& dxf, PICTURE_JOB& job) {
        clear_database(true, false);
        for (int layer = 1; layer <= 255; ++layer)
            reset_layer_desc(layer);
        const double mm = db_units_per(k_unit_mm);
        DXF_IMPORT_OPTIONS options;
        options.scale = mm;
        options.unit_name = "mm";
        options.override_units = true;
        ASSERT_TRUE(import_dxf_with(dxf.c_str(), 1, options)) << g_last_error_text.str();
        std::vector<int> layers;
        for (int layer = 1; layer <= 255; ++layer)
            if (render_any_layer_with_data(layer) &&
                LAYER_DESCRIPTORS[layer].name.str() != job.skip_layer)
                layers.push_back(layer);
        ASSERT_FALSE(layers.empty());

        const int pen_slot =
            define_test_dcode(9990, k_shape_circle, int32_t(std::lround(k_pen_mm * mm)), 0);
        for (int slot = 0; slot < k_dcode_slots; ++slot)
            if (g_dcode_table.entries[slot].number != 0 &&
                g_dcode_table.entries[slot].aperture.shape == k_shape_fill)
                for (int table = 0; table < 2; ++table)
                    for (int layer : layers)
                        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
                            give_pen(s, slot, pen_slot);

        // The window: whole pixels, an even number of them each way.
        const lRECT box = layers_extent(layers);
        ASSERT_FALSE(box.is_inverted());
        const double x1 = std::floor((box.xmin / mm - k_margin_mm) * k_per_mm);
        const double y1 = std::floor((box.ymin / mm - k_margin_mm) * k_per_mm);
        double x2 = std::ceil((box.xmax / mm + k_margin_mm) * k_per_mm);
        double y2 = std::ceil((box.ymax / mm + k_margin_mm) * k_per_mm);
        x2 += std::fmod(x2 - x1, 2.0);
        y2 += std::fmod(y2 - y1, 2.0);
        job.w = int(x2 - x1);
        job.h = int(y2 - y1);
        const lRECT area(
            int32_t(std::lround(x1 / k_per_mm * mm)), int32_t(std::lround(y1 / k_per_mm * mm)),
            int32_t(std::lround(x2 / k_per_mm * mm)), int32_t(std::lround(y2 / k_per_mm * mm)));
        RENDER_JOB render(false, &area, 1000.0 / (k_per_mm * 25.4), false, nullptr, nullptr, 0,
                          true);
        ASSERT_TRUE(render.ready());
        ASSERT_TRUE(render.render_layer_list(layers));
        ASSERT_LE(std::abs(int(render.raster().width()) - job.w), 1);
        ASSERT_LE(std::abs(int(render.raster().height()) - job.h), 1);
        const MonoBitmap& raster = render.raster();
        job.ours_w = int(raster.width());
        job.ours_h = int(raster.height());
        job.ours.resize(size_t(job.ours_w) * job.ours_h);
        for (int y = 0; y < job.ours_h; ++y)
            for (int x = 0; x < job.ours_w; ++x)
                job.ours[size_t(y) * job.ours_w + x] = raster.get_pixel(x, y);
        job.dxf = dxf;
        job.oracle = nlohmann::json(
            {{"dxf", dxf},
             {"png", job.png},
             {"librecad_png", job.librecad_png},
             {"x0", x1 / k_per_mm},
             {"y0", y1 / k_per_mm},
             {"w", job.w},
             {"h", job.h},
             {"dpi", k_per_mm},
             {"stroke", k_pen_mm},
             {"skip_layers", job.skip_layer.empty() ? nlohmann::json::array()
                                                    : nlohmann::json::array({job.skip_layer})}});
    }

    // Runs the oracle over every job; false (with a failure) when it could not run.
    bool run_oracle(size_t jobs) {
        folder.write("jobs.json", oracle_jobs_.dump());
        const std::string script =
            std::string(QUILLON_SOURCE_DIR) + "/tests/importers/dxf_picture_oracle.py";
        const std::string command = "/usr/bin/python3 '" + script + "' '" +
                                    folder.file("jobs.json") + "' > '" + folder.file("out.json") +
                                    "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << command;
            return false;
        }
        std::ifstream in(folder.file("out.json"));
        results_ = nlohmann::json::parse(in, nullptr, false);
        if (!results_.is_array() || results_.size() != jobs) {
            ADD_FAILURE() << "the oracle gave " << results_.dump();
            return false;
        }
        return true;
    }

    // Our picture against a reader's; false (with a failure) when its picture is missing or of
    // another size.
    static bool compare(const PICTURE_JOB& job, const std::string& png, DARK_COMPARISON& c) {
        std::vector<uint8_t> theirs;
        int w = 0, h = 0;
        if (!read_png_gray(png, theirs, w, h) || w != job.w || h != job.h) {
            ADD_FAILURE() << png << " is " << w << " x " << h << ", the window " << job.w << " x "
                          << job.h;
            return false;
        }
        const int cw = std::min(w, job.ours_w), ch = std::min(h, job.ours_h);
        c = compare_dark([&](int x, int y) { return job.dark(x, y); },
                         [&](int x, int y) { return theirs[size_t(y) * w + x] < 128; }, cw, ch);
        return true;
    }

    static void expect_alike(const PICTURE_JOB& job, const DARK_COMPARISON& c, const char* who) {
        SCOPED_TRACE(who);
        const int cw = std::min(job.w, job.ours_w), ch = std::min(job.h, job.ours_h);
        const int64_t edges = edge_pixels([&](int x, int y) { return job.dark(x, y); }, cw, ch);
        EXPECT_GT(c.theirs, 1000);
        EXPECT_LE(double(std::abs(c.ours - c.theirs)), c.ours * 0.005 + edges / 3.0)
            << "dark pixels: ours " << c.ours << ", " << who << " " << c.theirs << "; " << edges
            << " edge pixels";
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }

    nlohmann::json oracle_jobs_ = nlohmann::json::array();
    nlohmann::json results_;
};

TEST_F(DxfPictures, ImportedDrawingsLookAsEzdxfAndLibreCadDrawThem) {
    const std::string python_versions =
        oracle_version("/usr/bin/python3 -c 'import ezdxf, matplotlib, PIL; "
                       "print(ezdxf.__version__, matplotlib.__version__, PIL.__version__)'");
    ASSERT_NE(python_versions, "none")
        << "python3-ezdxf or python3-matplotlib is not installed (scripts/install-deps.sh)";
    const std::string versions = python_versions + "; " + oracle_version("pdftoppm -v 2>&1");
    ASSERT_EQ(std::system("command -v librecad > /dev/null && command -v pdftoppm > /dev/null"), 0)
        << "librecad or poppler-utils is not installed (scripts/install-deps.sh)";
    ASSERT_EQ(std::system("pcb-rnd --version > /dev/null 2>&1"), 0) << "pcb-rnd is not installed";

    std::vector<DRAWING> drawings(std::begin(k_fixtures), std::end(k_fixtures));
    std::vector<std::string> paths;
    for (const DRAWING& d : k_fixtures)
        paths.push_back(std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/dxf/" +
                        d.name);
    // gerbv's numpres board as pcb-rnd draws it (from a private copy of the board).
    fs::copy_file(std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/numpres/numpres.pcb",
                  folder.file("numpres.pcb"));
    ASSERT_EQ(std::system(("cd '" + folder.path().string() +
                           "' && pcb-rnd -x dxf --outfile numpres.dxf numpres.pcb > /dev/null 2>&1")
                              .c_str()),
              0);
    drawings.push_back({"numpres.dxf", true, nullptr});
    paths.push_back(folder.file("numpres.dxf"));

    std::vector<PICTURE_JOB> jobs(drawings.size());
    for (size_t k = 0; k < drawings.size(); ++k) {
        PICTURE_JOB& job = jobs[k];
        job.name = drawings[k].name;
        SCOPED_TRACE(job.name);
        job.png = folder.file("ezdxf" + std::to_string(k) + ".png");
        if (drawings[k].librecad)
            job.librecad_png = folder.file("librecad" + std::to_string(k) + ".png");
        if (drawings[k].skip_layer)
            job.skip_layer = drawings[k].skip_layer;
        ASSERT_NO_FATAL_FAILURE(picture_of(paths[k], job));
    }
    // What ezdxf and LibreCAD answer is kept in a record (oracle_record.h), keyed by the
    // drawing, the oracle's job and script, the versions and our picture: a drawing whose
    // picture or file changed is drawn by both again.
    ORACLE_RECORD record("tests/importers/fixtures/dxf_pictures.txt");
    for (PICTURE_JOB& job : jobs) {
        ORACLE_DIGEST d;
        d.add(versions).add_file(std::string(QUILLON_SOURCE_DIR) +
                                 "/tests/importers/dxf_picture_oracle.py");
        d.add_file(job.dxf);
        nlohmann::json given = job.oracle;
        given.erase("dxf");
        given.erase("png");
        given["librecad_png"] = !job.librecad_png.empty();
        d.add(std::string_view(given.dump()));
        d.add_pixels([&](int x, int y) { return job.dark(x, y); }, job.ours_w, job.ours_h);
        job.key = d.value();
        job.recorded = record.find(job.name, job.key);
        if (job.recorded && job.recorded->size() != 7)
            job.recorded.reset();
        if (std::getenv("QUILLON_DXF_KEEP_DIR"))
            job.recorded.reset();
        if (!job.recorded) {
            job.oracle_index = int(oracle_jobs_.size());
            oracle_jobs_.push_back(job.oracle);
        }
    }
    if (!oracle_jobs_.empty())
        ASSERT_TRUE(run_oracle(oracle_jobs_.size()));
    for (size_t k = 0; k < jobs.size(); ++k) {
        const PICTURE_JOB& job = jobs[k];
        SCOPED_TRACE(job.name);
        if (job.recorded) {
            const std::vector<double>& v = *job.recorded;
            expect_alike(job, {int64_t(v[0]), int64_t(v[1]), int64_t(v[2])}, "ezdxf");
            if (!job.librecad_png.empty())
                expect_alike(job, {int64_t(v[4]), int64_t(v[5]), int64_t(v[6])}, "LibreCAD");
            continue;
        }
        const nlohmann::json& result = results_[size_t(job.oracle_index)];
        ASSERT_FALSE(result.contains("failure")) << result["failure"];
        // QUILLON_DXF_KEEP_DIR: the pictures are copied there (to look at a difference).
        if (const char* keep = std::getenv("QUILLON_DXF_KEEP_DIR")) {
            // Ours as a plain PBM picture.
            std::ofstream pbm(fs::path(keep) / ("ours" + std::to_string(k) + ".pbm"));
            pbm << "P1\n" << job.ours_w << " " << job.ours_h << "\n";
            for (int y = 0; y < job.ours_h; ++y) {
                for (int x = 0; x < job.ours_w; ++x)
                    pbm << (job.dark(x, y) ? '1' : '0');
                pbm << "\n";
            }
            for (const std::string& f : {job.png, job.librecad_png})
                if (!f.empty())
                    fs::copy_file(f, fs::path(keep) / fs::path(f).filename(),
                                  fs::copy_options::overwrite_existing);
        }
        DARK_COMPARISON e, l;
        if (!compare(job, job.png, e))
            continue;
        expect_alike(job, e, "ezdxf");
        const bool librecad = !job.librecad_png.empty();
        if (librecad) {
            if (!compare(job, job.librecad_png, l))
                continue;
            expect_alike(job, l, "LibreCAD");
        }
        record.keep(job.name, job.key,
                    {double(e.ours), double(e.theirs), double(e.wide), librecad ? 1.0 : 0.0,
                     double(l.ours), double(l.theirs), double(l.wide)});
    }
}

} // namespace
