// The AOI reference writer: run-length encoding (128-pixel runs, row ends, mixed bytes), the
// frame grid (counts, overlaps, whole-mil overlaps), and whole references of the arduino-uno
// copper layers with a camtek.ini the test writes: the file set per board layer, inf.dat and
// the skip, mask and drill files, every frame bitmap decoded against a render of the same box
// through the bitmap path, the shape that does not fit, and a mirrored and rotated run that
// leaves the job, its selection and its undo stack as they were.

#include "database/ELEMENT_TABLE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/LYDESC.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "database/element_visits.h"
#include "export/aoi_reference.h"
#include "export/camtek_parameters.h"
#include "fine_gerber_import_env.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <vector>
#include <set>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A test-only decoder of the frame bitmaps: rows from the bottom, bytes of (value, length).
std::vector<std::vector<uint8_t>> decode_bmr(const std::string& bytes, int w, int h, bool& ok) {
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t(w), 0));
    size_t at = 0;
    ok = true;
    for (int r = h - 1; r >= 0; --r) {
        int x = 0;
        while (x < w) {
            if (at >= bytes.size()) {
                ok = false;
                return rows;
            }
            const uint8_t b = uint8_t(bytes[at++]);
            const int n = b & 0x7F;
            if (n == 0 || x + n > w) {
                ok = false;
                return rows;
            }
            for (int i = 0; i < n; ++i)
                rows[size_t(r)][size_t(x + i)] = (b & 0x80) ? 1 : 0;
            x += n;
        }
    }
    ok = at == bytes.size();
    return rows;
}

std::string ini_text(int frame_width, int frame_height, int table_w, int table_h) {
    return "[Station Parameters]\nFILE_CONVENTION=2\n[Table Parameters]\n"
           "INSPECTION_WIDTH_MAXIMUM=" +
           std::to_string(table_w) + "\nINSPECTION_HEIGHT_MAXIMUM=" + std::to_string(table_h) +
           "\n[Frame Parameters]\nFRAME_WIDTH=" + std::to_string(frame_width) +
           "\nFRAME_HEIGHT=" + std::to_string(frame_height) +
           "\nOVERLAP_X_MINIMUM=20\nOVERLAP_Y_MINIMUM=20\nUSE_FLOAT_OVERLAP=0\n"
           "[Network Parameters]\nAOI_Server_SocketNum=120\n"
           "[Resolutions-Magnifications]\nMAG_1=1000\nMAG_2=2000\n"
           "[Resolution LUT Panel]\nMAG_1=1.0\nMAG_2=0.5\n";
}

} // namespace

TEST(AoiRunLength, RunsBytesAndRows) {
    struct CASE {
        std::vector<uint8_t> row; // one row of 8 * size pixels
        std::string expected;
    };
    const CASE cases[] = {
        // 128 ones: 127 and 1, both with bit 7.
        {std::vector<uint8_t>(16, 0xFF), std::string("\xFF\x81")},
        {std::vector<uint8_t>(16, 0x00), std::string("\x7F\x01")},
        // 0xF0: four ones then four zeros, then 8 zeros join the run.
        {{0xF0, 0x00}, std::string("\x84\x0C")},
        {{0x81}, std::string("\x81\x06\x81")},
        // 254 zeros and 2 ones: 127, 127, then the ones.
        {[] {
             std::vector<uint8_t> r(32, 0);
             r[31] = 0x03;
             return r;
         }(),
         std::string("\x7F\x7F\x82")},
    };
    for (const CASE& c : cases) {
        std::string out;
        RLE_WRITER rle(out);
        for (uint8_t b : c.row)
            rle.add_byte(b);
        rle.end_row();
        EXPECT_EQ(out, c.expected);
    }
    // A run never continues into the next row.
    std::string out;
    RLE_WRITER rle(out);
    rle.add_byte(0xFF);
    rle.end_row();
    rle.add_byte(0xFF);
    rle.end_row();
    EXPECT_EQ(out, std::string("\x88\x88"));
}

// The frame encoder against the writer fed pixel by pixel (the format's own definition): random
// pictures of every width from 1 to 200 pixels (not only whole bytes), densities from sparse to
// solid, and long runs across many bytes, rows taken from the bottom up.
TEST(AoiRunLength, FrameEncoderEqualsPixelByPixelRuns) {
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int32_t width = 1; width <= 200; ++width)
        for (const int density : {0, 3, 50, 97, 100, -1}) {
            const int32_t height = 7;
            MonoBitmap image;
            image.set_size(width, height);
            image.allocate();
            image.clear();
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    // -1: long runs whose lengths vary from row to row.
                    const bool on =
                        density < 0 ? ((x / (5 + 37 * y)) & 1) != 0 : int(next() % 100) < density;
                    image.set_pixel(x, y, on);
                }
            std::string expected;
            RLE_WRITER rle(expected);
            for (int32_t y = height - 1; y >= 0; --y) {
                for (int32_t x = 0; x < width; ++x)
                    rle.add_run(1, image.get_pixel(x, y) ? 1 : 0);
                rle.end_row();
            }
            ASSERT_EQ(encode_frame_bitmap(image, width, height), expected)
                << "width " << width << ", density " << density;
        }
}

TEST(AoiFrames, CountsAndOverlaps) {
    struct CASE {
        double size, pixel, minimum;
        int frame;
        bool float_overlap;
        int count;
        double overlap;
    };
    const CASE cases[] = {
        // Smaller than a frame, larger than the minimum overlap: one frame, no overlap.
        {500, 1.0, 20, 1024, false, 1, 0},
        // Not larger than the minimum overlap: no frame.
        {20, 1.0, 20, 1024, false, 0, 0},
        {10, 1.0, 20, 1024, false, 0, 0},
        // Exactly one frame.
        {1024, 1.0, 20, 1024, false, 1, 0},
        // Two frames of 1024 over 2000 pixels: overlap int(48 - 0.5) = 47.
        {2000, 1.0, 20, 1024, false, 2, 47},
        // At 0.4 mil, 47 pixels are 18.8 mils: lowered to 45 pixels = 18 mils, but never below
        // the minimum's whole pixels (10 mils = 25 pixels).
        {800, 0.4, 10, 1024, false, 2, 18.0},
        {800, 0.4, 10, 1024, true, 2, 47 * 0.4},
    };
    for (const CASE& c : cases) {
        int32_t n = -1;
        double overlap = -1;
        frames_along_axis(c.size, c.pixel, c.minimum, c.frame, c.float_overlap, n, overlap);
        EXPECT_EQ(n, c.count) << c.size << " at " << c.pixel;
        EXPECT_NEAR(overlap, c.overlap, 1e-9) << c.size << " at " << c.pixel;
    }
}

class AoiReferenceTest : public FineGerberImportEnv {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        inch = int32_t(db_units_per(k_unit_inch)); // at the fine resolution
        saved_layers_.assign(LAYER_DESCRIPTORS, LAYER_DESCRIPTORS + 256);
        saved_frame_ = g_app_settings.get(settings_field::job_frame);
        g_aoi_parameters.reset();
        ini = folder.file("camtek.ini");
        write_ini(ini_text(1024, 1000, 24000, 20000));
        g_camtek_ini_path = ini.c_str();
        out = folder.file("out");
        g_camtek_outdir = out.c_str();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        const std::string board =
            std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/";
        g_import_kind = 0;
        ASSERT_TRUE(import_gerber_file((board + "arduino-uno.cmp").c_str(), 1));
        init_gerber_options(g_import_options, true);
        ASSERT_TRUE(import_gerber_file((board + "arduino-uno.sol").c_str(), 2));
        ASSERT_TRUE(import_nc_file(CString((board + "arduino-uno.drd").c_str()), 3));
        LAYER_DESCRIPTORS[3].type = k_lt_dri;
        LAYER_DESCRIPTORS[3].bnum = 255;
        LAYER_DESCRIPTORS[2].bnum = 3;
        const lRECT extent = layers_extent({1, 2, 3});
        ASSERT_TRUE(set_frame_rect(extent));
        ASSERT_TRUE(load_camtek_parameters());
        AOI_PARAMETERS& p = *g_aoi_parameters;
        p.job_name = "P1";
        p.resolution = 1.0;
        p.winsock = 0;
    }
    void TearDown() override {
        g_aoi_parameters.reset();
        g_camtek_ini_path.Empty();
        g_camtek_outdir.Empty();
        g_limits.clear();
        FineGerberImportEnv::TearDown();
        std::copy(saved_layers_.begin(), saved_layers_.end(), LAYER_DESCRIPTORS);
        g_app_settings.set(settings_field::job_frame, saved_frame_);
    }
    void write_ini(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }
    fs::path layer_folder(int b) const {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", b);
        return fs::path(out) / "P1" / name / "aoi_set";
    }
    TestFolder folder;
    std::string ini, out;
    std::vector<LYDESC> saved_layers_;
    StoredRect saved_frame_{};
};

TEST_F(AoiReferenceTest, FramesEqualTheBitmapRenderAndFilesDescribeThem) {
    // One limit frame over the lower left frame, so that mask01.dat lists it and that frame is
    // skipped.
    const lRECT frame = job_frame();
    const int32_t mil = inch / 1000;
    const LIMITS limit{frame.xmin - 5 * mil, frame.ymin - 5 * mil, frame.xmin + 1100 * mil,
                       frame.ymin + 1100 * mil};
    g_limits.replace({limit});
    ASSERT_TRUE(CAMTEKWriteReference("1-2")) << g_last_error_text.GetString();
    const AOI_PARAMETERS& p = *g_aoi_parameters;
    ASSERT_GT(p.frames_x, 1);
    ASSERT_GT(p.frames_y, 1);
    for (int b : {1, 3}) {
        const fs::path dir = layer_folder(b);
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        const std::string inf = text_of(dir / "inf.dat");
        EXPECT_NE(inf.find("[Layer-info]\r\nJob = P1\r\nNumLayers = 2\r\nLayer = " +
                           std::to_string(b) + "\r\n"),
                  std::string::npos)
            << inf;
        EXPECT_NE(inf.find("Mag = 1\r\nPixSize = 1\r\nCalib = C0\r\nThick = 10\r\n"),
                  std::string::npos);
        EXPECT_NE(inf.find("Xframs = " + std::to_string(p.frames_x) + "\r\n"), std::string::npos);
        EXPECT_NE(inf.find("Drill = Yes\r\nDesign = Signal\r\nInspected_Material = "
                           "Copper-Epoxy\r\nNominal_Line = 6.0\r\n"),
                  std::string::npos);
        // mask01.dat: one frame, second corner first, machine X from the right edge.
        const std::string mask = text_of(dir / "mask01.dat");
        char expected[128];
        const double f = 1.0 / mil;
        std::snprintf(expected, sizeof expected, "1\r\nRECT %.2f %.2f %.2f %.2f\r\n",
                      p.far_x - limit.x2 * f, limit.y2 * f - p.origin_y, p.far_x - limit.x1 * f,
                      limit.y1 * f - p.origin_y);
        EXPECT_EQ(mask, expected);

        // Every frame is either a bitmap or listed in skip01.dat.
        const std::string skip = text_of(dir / "skip01.dat");
        ASSERT_GE(skip.size(), 2u);
        const int skipped = uint8_t(skip[0]) << 8 | uint8_t(skip[1]);
        ASSERT_EQ(skip.size(), size_t(2 + 4 * skipped));
        std::set<std::pair<int, int>> skipped_frames;
        for (int i = 0; i < skipped; ++i)
            skipped_frames.insert({uint8_t(skip[2 + 4 * i + 3]), uint8_t(skip[2 + 4 * i + 1])});
        int bitmaps = 0;
        uintmax_t total = 0;
        for (int column = 1; column <= p.frames_x; ++column)
            for (int row = 1; row <= p.frames_y; ++row) {
                char name[32];
                std::snprintf(name, sizeof name, "01%03d%03d.BMR", column, row);
                const bool listed = skipped_frames.count({column, row}) != 0;
                EXPECT_NE(fs::exists(dir / name), listed) << name;
                if (listed)
                    continue;
                ++bitmaps;
                total += fs::file_size(dir / name);
                bool ok = false;
                const auto rows = decode_bmr(text_of(dir / name), 1024, 1000, ok);
                ASSERT_TRUE(ok) << name;
                // The same box through the bitmap path.
                const int k = p.frames_x - column, j = row - 1;
                const double x = p.origin_x + (1024 - std::floor(p.overlap_x)) * k;
                const double y = p.origin_y + (1000 - std::floor(p.overlap_y)) * j;
                const int32_t x0 = int32_t(std::lround(x * inch / 1000));
                const int32_t y0 = int32_t(std::lround(y * inch / 1000));
                const lRECT area(x0, y0, x0 + 1024 * mil, y0 + 1000 * mil);
                RENDER_JOB job(false, &area, 1.0, false, nullptr, nullptr, 0, true);
                job.set_via_mode(2);
                ASSERT_TRUE(render_job_layers(job, b, 3));
                ASSERT_EQ(job.raster().width(), 1024);
                ASSERT_EQ(job.raster().height(), 1000);
                int differ = 0;
                for (int r = 0; r < 1000; ++r)
                    for (int c = 0; c < 1024; ++c)
                        differ += ((job.raster().row(r)[c >> 3] >> (7 - (c & 7))) & 1) !=
                                  rows[size_t(r)][size_t(c)];
                EXPECT_EQ(differ, 0) << name;
            }
        EXPECT_GT(bitmaps, 0);
        EXPECT_TRUE(fs::exists(dir / (std::to_string(total / 1024) + ".siz")));
        // The frame at the lower left lies inside the limit frame: skipped.
        EXPECT_TRUE(skipped_frames.count({p.frames_x, 1}));
        // drill01.dat: one line per hole of the drill file.
        const std::string drill = text_of(dir / "drill01.dat");
        const int count = std::atoi(drill.c_str());
        EXPECT_GT(count, 100);
        const std::regex item("H -?[0-9]+\\.[0-9]{2} -?[0-9]+\\.[0-9]{2} [0-9]+\\.[0-9]{2} [PN]");
        int lines = 0;
        std::istringstream in(drill);
        std::string l;
        std::getline(in, l);
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            EXPECT_TRUE(std::regex_match(l, item) || l[0] == 'S') << l;
            ++lines;
        }
        EXPECT_EQ(lines, count);
    }
    EXPECT_FALSE(fs::exists(fs::path(out) / "P1" / "02"));
}

TEST_F(AoiReferenceTest, ShapeMustFitTheTable) {
    const lRECT frame = job_frame();
    const int32_t w = int32_t(std::lround(double(frame.width()) * 1000 / inch));
    const int32_t h = int32_t(std::lround(double(frame.height()) * 1000 / inch));
    for (int more : {0, 1}) {
        g_aoi_parameters.reset();
        write_ini(ini_text(1024, 1000, w - more, h));
        ASSERT_TRUE(load_camtek_parameters());
        g_aoi_parameters->job_name = "P1";
        g_aoi_parameters->resolution = 1.0;
        g_aoi_parameters->winsock = 0;
        g_aoi_parameters->include_drill = 0;
        g_last_error_text.Empty();
        EXPECT_EQ(CAMTEKWriteReference("1"), more == 0);
        if (more)
            EXPECT_NE(std::string(g_last_error_text.GetString()).find("Shape does not fit on table"),
                      std::string::npos)
                << g_last_error_text.GetString();
        else
            EXPECT_FALSE(fs::exists(layer_folder(1) / "drill01.dat"));
    }
}

TEST_F(AoiReferenceTest, TransformedRunLeavesTheJobAsItWas) {
    AOI_PARAMETERS& p = *g_aoi_parameters;
    p.mirror = 3;
    p.rotation = 1;
    p.y_stretch = 1.0002;
    ASSERT_GT(select_layer(1, 2), 0);
    set_undo_memory_limit(100u << 20);
    undo_step(true);
    undo_record_layer(&ELEMENT_TABLES[0].layers[1], 1);
    undo_step(false);
    const size_t undo_steps = g_undo.nodes.size();
    ASSERT_GT(undo_steps, 0u);
    g_limits.replace({LIMITS{0, 0, 1000, 1000}});
    const lRECT frame_before = job_frame();
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(save_job_image(before, -14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                               LAYER_CHOOSER_BASE::all_layers()));
    const int selected = ELEMENT_TABLES[1].layers[2].count_elements();
    ASSERT_TRUE(CAMTEKWriteReference("1, 2")) << g_last_error_text.GetString();
    ASSERT_TRUE(save_job_image(after, -14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                               LAYER_CHOOSER_BASE::all_layers()));
    EXPECT_TRUE(before == after);
    EXPECT_EQ(ELEMENT_TABLES[1].layers[2].count_elements(), selected);
    EXPECT_EQ(g_undo.nodes.size(), undo_steps);
    const lRECT frame_after = job_frame();
    EXPECT_EQ(frame_after.xmin, frame_before.xmin);
    EXPECT_EQ(frame_after.ymin, frame_before.ymin);
    EXPECT_EQ(frame_after.xmax, frame_before.xmax);
    EXPECT_EQ(frame_after.ymax, frame_before.ymax);
    EXPECT_EQ(g_limits.size(), 1u);
    // A quarter turn (three, as mirror "X and Y" adds two) exchanges width and height; the
    // limit frames were dropped with the transform.
    const std::string inf = text_of(layer_folder(1) / "inf.dat");
    const double w = double(frame_before.width()) * 1000 / inch;
    int32_t n = 0;
    double overlap = 0;
    frames_along_axis(std::round(double(frame_before.height()) * 1000 / inch), 1.0, 20, 1024,
                      false, n, overlap);
    EXPECT_EQ(p.frames_x, n) << w;
    EXPECT_EQ(text_of(layer_folder(1) / "mask01.dat"), "0\r\n");
    EXPECT_NE(inf.find("Ystretch = 1.0002\r\n"), std::string::npos) << inf;
}
