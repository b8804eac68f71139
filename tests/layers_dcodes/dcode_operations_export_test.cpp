// The D-code operations against gerbv: every distinct aperture defined in the Gerber files of the
// gerbv examples and of tracespace's pads and macros is rotated, swollen, grown, scaled (both
// ways) and rounded by the table operation, one D code at a time, on a job of its own. Each
// result is flashed in a file written by the Gerber export, and gerbv's picture of it, zoomed on
// that one flash, covers its analytic area within 0.5 %: closed forms for the built-in shapes,
// the exact outline (arcs kept as arcs) of thermals, targets and custom apertures. Rotating keeps
// the area and scaling multiplies it by the factor squared. A D code the operation refuses keeps
// its aperture.
//
// Not finished, so not run by default (DISABLED_): rendered at a fixed 300 pixels across each
// flash, gerbv's pictures of plain circles and squares come out 0.5 to 0.9 % short of their
// analytic area (about half a pixel lost along every edge), and thin shapes far more; with the
// resolution raised by the area-to-perimeter rule below, the row pictures come back blank and
// the reason is not yet found. Run it with --gtest_also_run_disabled_tests; it takes minutes.
//
// gerbv draws an outline primitive of 50 or more vertices wrongly (a circle of 40 chords covers
// its area, one of 60 covers four times it). Swelled outline and polygon macros, whose round
// corners the export writes as chords, are therefore far off in its pictures although their
// exported outlines are exact (DcodeOperations.MacroAperturesOfARealFileSwellByTheOffsetArea
// measures them): such flashes need another oracle before this test can run.
#include "layers_dcodes/dcode_operations.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "export/gerber_export.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polysets/aperture_outlines.h"

#include "support/foundation_test_folder.h"

#include "../export/fine_gerber_import_env.h"
#include "../export/gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;

// gerbv's pictures lose up to about half a pixel along every edge, so each flash is rendered at
// a resolution that gives its area at least this many pixels per pixel of its box's perimeter
// (an area 0.5 % off then is the shape's, not the raster's).
constexpr double k_area_pixels_per_edge_pixel = 120;
constexpr double k_widest_picture = 9000; // pixels
constexpr double k_area_tolerance = 0.005;

// The Gerber files (files defining apertures) under the folders, sorted.
std::vector<std::string> source_files() {
    std::vector<std::string> files;
    for (const char* sub : {"gerbv/example", "tracespace/gerbers/pads", "tracespace/gerbers/macros"}) {
        const fs::path root = fs::path(QUILLON_TESTDATA_DIR) / sub;
        if (!fs::exists(root))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && ext != ".png" && ext != ".svg" &&
                read_whole_file(e.path().string()).find("%ADD") != std::string::npos)
                files.push_back(e.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The shapes a flash draws by itself.
bool flashable(int shape) {
    switch (shape) {
    case k_shape_circle:
    case k_shape_square:
    case k_shape_rectangle:
    case k_shape_obround:
    case k_shape_obround_x:
    case k_shape_thermal:
    case k_shape_target:
    case k_shape_diamond:
    case k_shape_custom:
    case k_shape_octagon:
    case k_shape_rounded_rect:
    case k_shape_bullet:
        return true;
    default:
        return false;
    }
}

// The area the aperture covers, in square database units.
double analytic_area(const APERTURE& a) {
    const double x = a.x, y = a.y, pi = M_PI;
    const double hole = pi / 4 * y * y;
    switch (a.shape) {
    case k_shape_circle:
        return pi / 4 * x * x - hole;
    case k_shape_square:
        return x * x - hole;
    case k_shape_diamond:
        return x * x / 2 - hole;
    case k_shape_octagon: {
        const double side = x * std::tan(pi / 8);
        return 2 * (1 + std::sqrt(2.0)) * side * side - hole;
    }
    case k_shape_rectangle:
        return x * y;
    case k_shape_obround:
    case k_shape_obround_x: {
        const double lo = std::min(x, y), hi = std::max(x, y);
        return (hi - lo) * lo + pi / 4 * lo * lo;
    }
    case k_shape_bullet:
        return (x - y / 2) * y + pi / 8 * y * y;
    case k_shape_rounded_rect: {
        const double r = static_cast<double>(static_cast<int32_t>(a.data));
        return x * y - (4 - pi) * r * r;
    }
    default:
        try {
            if (!build_aperture_outline(a))
                return 0;
        } catch (const KRV_EXCEPTION&) {
            return -1; // no outline to measure
        }
        return std::fabs(aperture_groups.area());
    }
}

struct OPERATION {
    const char* name;
    DCODE_TABLE_OP op;
    double area_factor; // the area's expected ratio to the original's; 0: not fixed
};

const OPERATION k_operations[] = {
    {"rotate 30", k_op_rotate, 1.0},
    {"swell 3 mil", k_op_swell, 0},
    {"grow 3 mil", k_op_grow, 0},
    {"scale dimensions 1.5", k_op_scale_dimensions, 2.25},
    {"scale area 4", k_op_scale_area, 4.0},
    {"round to 1 mil", k_op_round_10, 0},
};

// Flashes whose gerbv picture is not compared with the analytic area, with the reason.
struct RENDER_EXCEPTION {
    const char* source; // the file that defines the aperture (tail of the path)
    int dcode;          // its number there
    const char* reason;
};
const RENDER_EXCEPTION k_render_exceptions[] = {
    {"tracespace/gerbers/macros/clear-with-thermal.gbr", 10,
     "gerbv draws a clear line primitive (20 with exposure 0) dark: the thermal's cuts"},
};

struct SOURCE_APERTURE {
    std::string source;
    int dcode;
    APERTURE aperture;
};

class DcodeOperationsGerbv : public FineGerberImportEnv {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
        saved_angle_ = g_dcode_rotation_angle;
        saved_amount_ = g_dcode_swell_amount;
        saved_factor_ = g_dcode_scale_factor;
    }
    void TearDown() override {
        g_dcode_rotation_angle = saved_angle_;
        g_dcode_swell_amount = saved_amount_;
        g_dcode_scale_factor = saved_factor_;
        FineGerberImportEnv::TearDown();
    }

    // Every distinct flashable aperture of the files (the first file that defines it named).
    std::vector<SOURCE_APERTURE> distinct_apertures() {
        std::vector<SOURCE_APERTURE> out;
        for (const std::string& path : source_files()) {
            clear_database(true, false);
            clear_dcode_table();
            if (!import_gerber_file(path.c_str(), 1))
                continue;
            const std::string tail = path.substr(std::string(QUILLON_TESTDATA_DIR).size() + 1);
            for_each_dcode([&](DIX_DESC& e) {
                if (!flashable(e.aperture.shape) || !e.aperture.check_sizes(false) ||
                    analytic_area(e.aperture) <= 0)
                    return;
                for (const SOURCE_APERTURE& s : out)
                    if (s.aperture.shape == e.aperture.shape && s.aperture.equals(e.aperture) == 1 &&
                        s.aperture.same_as(e.aperture, 0.0))
                        return;
                out.push_back({tail, e.number, e.aperture});
            });
        }
        clear_database(true, false);
        clear_dcode_table();
        return out;
    }

    double db_per_inch() const { return g_db_units_per_mil * 1000.0; }

    double saved_angle_ = 0;
    int32_t saved_amount_ = 0;
    double saved_factor_ = 1;
};

TEST_F(DcodeOperationsGerbv, DISABLED_EveryApertureOfTheSharedFilesRendersWithItsAnalyticArea) {
    const std::vector<SOURCE_APERTURE> apertures = distinct_apertures();
    ASSERT_GT(apertures.size(), 50u) << "test data missing under " << QUILLON_TESTDATA_DIR;
    std::map<int, int> shapes_seen;
    for (const SOURCE_APERTURE& s : apertures)
        ++shapes_seen[s.aperture.shape];
    for (int shape : {k_shape_circle, k_shape_rectangle, k_shape_obround, k_shape_custom})
        EXPECT_GT(shapes_seen[shape], 0) << "no aperture of shape " << shape_letter(shape);

    g_dcode_rotation_angle = 30;
    g_dcode_swell_amount = static_cast<int32_t>(std::lround(3 * g_db_units_per_mil));
    const double inch = db_per_inch();
    int compared = 0, refused = 0;
    std::string stage;
    std::vector<std::string> off, unmeasured;
    for (const OPERATION& op : k_operations) try {
        SCOPED_TRACE(op.name);
        g_dcode_scale_factor = op.op == k_op_scale_area ? 4.0 : 1.5;
        // One job: D10 upwards, one per aperture, each operated on alone.
        clear_database(true, false);
        clear_dcode_table();
        std::vector<int> numbers;
        for (size_t i = 0; i < apertures.size(); ++i) {
            const int number = 10 + static_cast<int>(i);
            ASSERT_TRUE(define_dcode(apertures[i].aperture, number));
            numbers.push_back(number);
        }
        std::vector<bool> changed(apertures.size(), false);
        for (size_t i = 0; i < apertures.size(); ++i) {
            g_last_error_code = 0;
            stage = apertures[i].source + " D" + std::to_string(apertures[i].dcode) + ": operation";
            const int count = run_dcode_table_operation(op.op, DCODES_LIST(numbers[i]));
            const DIX_DESC* e = find_dcode(numbers[i]);
            ASSERT_NE(e, nullptr);
            if (g_last_error_code != 0) {
                ++refused;
                EXPECT_EQ(e->aperture.equals(apertures[i].aperture), 1)
                    << apertures[i].source << " D" << apertures[i].dcode
                    << ": a refused D code changed";
                continue;
            }
            changed[i] = count == 1;
        }
        // What is measured: each changed or unchanged result with an area, not excepted.
        struct CELL {
            size_t index;
            double area;
            lRECT box; // about the flash point
            double extent;
            double dpi; // the resolution the flash needs
            lPOINT at;
        };
        std::vector<CELL> cells;
        for (size_t i = 0; i < apertures.size(); ++i) {
            const SOURCE_APERTURE& s = apertures[i];
            const DIX_DESC* e = find_dcode(numbers[i]);
            SCOPED_TRACE(s.source + " D" + std::to_string(s.dcode) + " -> " +
                         e->aperture.describe().GetString());
            stage = s.source + " D" + std::to_string(s.dcode) + ": area";
            const double area = analytic_area(e->aperture);
            if (area < 0) {
                unmeasured.push_back(s.source + " D" + std::to_string(s.dcode));
                continue;
            }
            if (area == 0) {
                unmeasured.push_back(s.source + " D" + std::to_string(s.dcode) + " (" + op.name +
                                     ": no area left)");
                continue;
            }
            if (op.area_factor > 0 && changed[i]) {
                const double before = analytic_area(s.aperture);
                EXPECT_NEAR(area / before, op.area_factor, op.area_factor * 0.002);
            }
            bool excepted = false;
            for (const RENDER_EXCEPTION& x : k_render_exceptions)
                excepted |= s.source == x.source && s.dcode == x.dcode;
            if (excepted)
                continue;
            const lRECT b = e->aperture.bounding_box(true);
            const double bw = (double(b.xmax) - b.xmin) / inch, bh = (double(b.ymax) - b.ymin) / inch;
            const double dpi_needed =
                k_area_pixels_per_edge_pixel * 2 * (bw + bh) / (area / inch / inch);
            cells.push_back({i, area, b, std::max(double(b.xmax) - b.xmin, double(b.ymax) - b.ymin),
                             dpi_needed, lPOINT()});
        }
        // Rows of up to four flashes of similar size and need (largest first), each row
        // rendered by gerbv once at the highest resolution its flashes need; a flash's cell
        // keeps a quarter of the row's size clear around its box.
        std::sort(cells.begin(), cells.end(),
                  [](const CELL& a, const CELL& b) { return a.extent > b.extent; });
        struct ROW {
            size_t first, end;
            double unit; // the row's largest extent
            double y;
        };
        std::vector<ROW> rows;
        double y = 0;
        for (size_t c = 0; c < cells.size();) {
            ROW row{c, c, cells[c].extent, 0};
            // A flash whose picture would be wider than gerbv can draw is not measured.
            if (cells[c].dpi * 3 * row.unit / inch > k_widest_picture) {
                unmeasured.push_back(apertures[cells[c].index].source + " D" +
                                     std::to_string(apertures[cells[c].index].dcode) + " (" +
                                     op.name + ": too thin for one picture)");
                cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(c));
                continue;
            }
            double row_dpi = cells[c].dpi;
            while (row.end < cells.size() && row.end - row.first < 4 &&
                   cells[row.end].extent * 2 >= row.unit && cells[row.end].dpi < 1.5 * row_dpi &&
                   cells[row.end].dpi * 1.5 > row_dpi &&
                   std::max(row_dpi, cells[row.end].dpi) * 3 * row.unit / inch *
                           double(row.end - row.first + 1) <= k_widest_picture) {
                row_dpi = std::max(row_dpi, cells[row.end].dpi);
                ++row.end;
            }
            y += 3 * row.unit;
            row.y = y;
            for (size_t k = row.first; k < row.end; ++k) {
                cells[k].at = lPOINT(static_cast<int32_t>(std::lround(3 * row.unit * (k - row.first))),
                                     static_cast<int32_t>(std::lround(y)));
                add_pad(1, 1, dcode_slot_of(numbers[cells[k].index]), cells[k].at);
            }
            y += 3 * row.unit;
            rows.push_back(row);
            c = row.end;
        }
        const std::string name = std::string("op") + std::to_string(int(op.op));
        GERBER_EXPORT_REQUEST req = request(EXPORT_RS274X, {layer_named(1, name.c_str())});
        req.settings.coord.integer_digits = 3;
        req.settings.coord.decimal_digits = 6;
        const GERBER_EXPORT_RESULT r = export_layers(req);
        ASSERT_TRUE(r.ok && !r.files.empty()) << g_last_error_text.GetString();
        const std::string exported = r.files[0].GetString();

        for (const ROW& row : rows) {
            const double unit = row.unit / inch;
            // Whole thousandths of an inch: gerbv reads only short window texts.
            const double x0 = std::floor((cells[row.first].at.x / inch - 1.5 * unit) * 1000) / 1000;
            const double y0 = std::floor((row.y / inch - 1.5 * unit) * 1000) / 1000;
            const double w =
                std::ceil((cells[row.end - 1].at.x / inch + 1.5 * unit - x0) * 1000) / 1000;
            const double h = std::ceil((row.y / inch + 1.5 * unit - y0) * 1000) / 1000;
            double need = 0;
            for (size_t k = row.first; k < row.end; ++k)
                need = std::max(need, cells[k].dpi);
            const int dpi = static_cast<int>(std::ceil(need));
            const std::string png = folder.file(name + "_row.png");
            const RENDERED_IMAGE image = render_with_gerbv(exported, png, dpi, w, h, x0, y0);
            ASSERT_FALSE(image.dark.empty());
            std::filesystem::remove(png);
            for (size_t k = row.first; k < row.end; ++k) {
                const CELL& cell = cells[k];
                const SOURCE_APERTURE& s = apertures[cell.index];
                const DIX_DESC* e = find_dcode(numbers[cell.index]);
                // The cell in pixels: the box and a quarter of the row's size around it.
                const double cx0 = (cell.at.x + cell.box.xmin) / inch - unit / 4;
                const double cx1 = (cell.at.x + cell.box.xmax) / inch + unit / 4;
                const double cy0 = (cell.at.y + cell.box.ymin) / inch - unit / 4;
                const double cy1 = (cell.at.y + cell.box.ymax) / inch + unit / 4;
                const int px0 = std::max(0, static_cast<int>((cx0 - x0) * dpi));
                const int px1 = std::min(image.width, static_cast<int>((cx1 - x0) * dpi) + 1);
                const int py0 = std::max(0, static_cast<int>((y0 + h - cy1) * dpi));
                const int py1 = std::min(image.height, static_cast<int>((y0 + h - cy0) * dpi) + 1);
                long dark = 0;
                for (int py = py0; py < py1; ++py)
                    for (int px = px0; px < px1; ++px)
                        dark += image.dark[static_cast<size_t>(py) * image.width + px];
                const double rendered = dark * (inch / dpi) * (inch / dpi);
                ++compared;
                if (std::fabs(rendered / cell.area - 1.0) > k_area_tolerance) {
                    char line[400];
                    std::snprintf(line, sizeof line,
                                  "%s: %s D%d -> %s: gerbv/analytic %.5f (%d dpi)", op.name,
                                  s.source.c_str(), s.dcode, e->aperture.describe().GetString(),
                                  rendered / cell.area, dpi);
                    off.push_back(line);
                    std::printf("%s\n", line);
                }
            }
        }
        std::printf("%s: %zu flashes in %zu renders, %zu off so far\n", op.name, cells.size(),
                    rows.size(), off.size());
        std::fflush(stdout);
    } catch (const std::exception& e) {
        ADD_FAILURE() << op.name << ", " << stage << ": " << typeid(e).name() << " " << e.what();
    }
    std::string listed;
    for (const std::string& line : off)
        listed += line + "\n";
    EXPECT_TRUE(off.empty()) << off.size() << " renders off their analytic area:\n" << listed;
    EXPECT_GT(compared, 300);
    RecordProperty("compared", compared);
    RecordProperty("refused", refused);
    for (const std::string& u : unmeasured)
        std::printf("no outline to measure: %s\n", u.c_str());
}

} // namespace
