// The D-code operations against an independent reading of the exported file: every distinct
// aperture defined in the Gerber files of the gerbv examples and of tracespace's pads and macros
// is rotated, swollen, grown, scaled (both ways) and rounded by the table operation, one D code
// at a time, on a job of its own. Each result is flashed in a file written by the Gerber export,
// and the area of each aperture as that file defines it (its %AD and %AM text read by a small
// shapely script, tests/layers_dcodes/gerber_aperture_areas.py) is its analytic area within
// 0.5 %: closed forms for the built-in shapes, the exact outline (arcs kept as arcs) of thermals,
// targets and custom apertures. Rotating keeps the area and scaling multiplies it by the factor
// squared. A D code the operation refuses keeps its aperture.
//
// gerbv is no oracle here: it draws an outline primitive of 50 or more vertices wrongly (a
// circle of 40 chords covers its area, one of 60 four times it), a clear line primitive dark,
// and its pictures lose about half a pixel along every edge.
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

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double k_area_tolerance = 0.005;

// The Gerber files (files defining apertures) under the folders, sorted.
std::vector<std::string> source_files() {
    std::vector<std::string> files;
    for (const char* sub :
         {"gerbv/example", "tracespace/gerbers/pads", "tracespace/gerbers/macros"}) {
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

struct SOURCE_APERTURE {
    std::string source;
    int dcode;
    APERTURE aperture;
};

class DcodeOperationsExported : public FineGerberImportEnv {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
            << "python3-shapely is not installed (scripts/install-deps.sh)";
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
                    if (s.aperture.shape == e.aperture.shape &&
                        s.aperture.equals(e.aperture) == 1 && s.aperture.same_as(e.aperture, 0.0))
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

// The area of each aperture the Gerber file defines, by D-code number, in square database units.
std::map<int, double> exported_aperture_areas(const std::string& gerber, double db_per_inch) {
    const std::string script = std::string(QUILLON_SOURCE_DIR) +
                               "/tests/layers_dcodes/gerber_aperture_areas.py";
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + gerber + "'";
    std::map<int, double> areas;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return areas;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pclose(pipe) != 0)
        return {};
    std::istringstream lines(out);
    std::map<int, double> file_areas;
    double unit = db_per_inch;
    for (std::string word; lines >> word;) {
        if (word == "UNIT") {
            lines >> word;
            unit = word == "MM" ? db_per_inch / 25.4 : db_per_inch;
        } else if (word.size() > 1 && word[0] == 'D') {
            double area = 0;
            lines >> area;
            file_areas[std::stoi(word.substr(1))] = area;
        }
    }
    for (const auto& [number, area] : file_areas)
        areas[number] = area * unit * unit;
    return areas;
}

TEST_F(DcodeOperationsExported, EveryApertureOfTheSharedFilesIsExportedWithItsAnalyticArea) {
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
        // Each result with an area is flashed once (the export defines only D codes in use).
        std::map<int, double> analytic; // D-code number -> area
        for (size_t i = 0; i < apertures.size(); ++i) {
            const SOURCE_APERTURE& s = apertures[i];
            const DIX_DESC* e = find_dcode(numbers[i]);
            SCOPED_TRACE(s.source + " D" + std::to_string(s.dcode) + " -> " +
                         e->aperture.describe().GetString());
            stage = s.source + " D" + std::to_string(s.dcode) + ": area";
            const double area = analytic_area(e->aperture);
            if (area <= 0) {
                unmeasured.push_back(s.source + " D" + std::to_string(s.dcode) + " (" + op.name +
                                     (area < 0 ? ": no outline)" : ": no area left)"));
                continue;
            }
            if (op.area_factor > 0 && changed[i]) {
                const double before = analytic_area(s.aperture);
                EXPECT_NEAR(area / before, op.area_factor, op.area_factor * 0.002);
            }
            analytic[numbers[i]] = area;
            const int32_t step = static_cast<int32_t>(std::lround(inch / 10));
            add_pad(
                1, 1, dcode_slot_of(numbers[i]),
                lPOINT(step * static_cast<int32_t>(i % 50), step * static_cast<int32_t>(i / 50)));
        }
        const std::string name = std::string("op") + std::to_string(int(op.op));
        GERBER_EXPORT_REQUEST req = request(EXPORT_RS274X, {layer_named(1, name.c_str())});
        req.settings.coord.integer_digits = 3;
        req.settings.coord.decimal_digits = 6;
        const GERBER_EXPORT_RESULT r = export_layers(req);
        ASSERT_TRUE(r.ok && !r.files.empty()) << g_last_error_text.GetString();
        const std::string exported = r.files[0].GetString();
        stage = "reading " + exported;
        const std::map<int, double> areas = exported_aperture_areas(exported, inch);
        ASSERT_FALSE(areas.empty()) << "the script read no aperture of " << exported;
        for (size_t i = 0; i < apertures.size(); ++i) {
            const auto a = analytic.find(numbers[i]);
            if (a == analytic.end())
                continue;
            const SOURCE_APERTURE& s = apertures[i];
            const DIX_DESC* e = find_dcode(numbers[i]);
            const auto x = areas.find(numbers[i]);
            ++compared;
            if (x == areas.end()) {
                off.push_back(std::string(op.name) + ": " + s.source + " D" +
                              std::to_string(s.dcode) + ": not defined in the exported file");
                continue;
            }
            if (std::fabs(x->second / a->second - 1.0) > k_area_tolerance) {
                char line[400];
                std::snprintf(line, sizeof line, "%s: %s D%d -> %s: exported/analytic %.5f",
                              op.name, s.source.c_str(), s.dcode,
                              e->aperture.describe().GetString(), x->second / a->second);
                off.push_back(line);
            }
        }
        std::printf("%s: %zu flashes compared, %zu off so far\n", op.name, analytic.size(),
                    off.size());
        std::fflush(stdout);
    } catch (const std::exception& e) {
        ADD_FAILURE() << op.name << ", " << stage << ": " << typeid(e).name() << " " << e.what();
    }
    std::string listed;
    for (const std::string& line : off)
        listed += line + "\n";
    EXPECT_TRUE(off.empty()) << off.size() << " exported apertures off their analytic area:\n"
                             << listed;
    EXPECT_GT(compared, 300);
    RecordProperty("compared", compared);
    RecordProperty("refused", refused);
    for (const std::string& u : unmeasured)
        std::printf("not measured: %s\n", u.c_str());
}

} // namespace
