// HP-GL plots read by hp2xx (Debian, tests only) and by our import: hp2xx's pen-down strokes in
// true size (its gnuplot output, millimetres) and the traces our import makes lie on each other
// within 0.02 mm, both pictures placed by the lower-left corner of what they draw. The plots are
// hand-made ones for lines, relative moves, arcs, circles, rectangles, scaling, rotation and
// polyline-encoded coordinates, and one written from a real board layer (every trace as PU/PD
// and every round pad as CI) by this test. Labels, user-defined characters and fills are left
// out: hp2xx draws them with its own font, character grid and hatching.
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/hpgl_translate.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SEGMENT {
    double x1, y1, x2, y2; // millimetres
};

// hp2xx's pen-down strokes: its gnuplot text holds "#PU" / "#PD" marks, each followed by the
// point moved or drawn to.
std::vector<SEGMENT> hp2xx_strokes(const std::string& gpt) {
    std::vector<SEGMENT> out;
    std::stringstream in(gpt);
    std::string line;
    bool down = false, have = false;
    double x = 0, y = 0;
    while (std::getline(in, line)) {
        if (line.rfind("#PU", 0) == 0) {
            down = false;
            continue;
        }
        if (line.rfind("#PD", 0) == 0) {
            down = true;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        double nx, ny;
        std::stringstream values(line);
        if (!(values >> nx >> ny))
            continue;
        if (down && have && (nx != x || ny != y))
            out.push_back({x, y, nx, ny});
        x = nx;
        y = ny;
        have = true;
    }
    return out;
}

// The traces of layer 1 (both tables) in millimetres.
std::vector<SEGMENT> imported_strokes() {
    std::vector<SEGMENT> out;
    const double mm = db_units_per(k_unit_mm);
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_TRACE)
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                    out.push_back({e.p1.x / mm, e.p1.y / mm, e.p2.x / mm, e.p2.y / mm});
                }
            }
    return out;
}

// Both pictures placed with the lower-left corner of their strokes at the origin.
void to_origin(std::vector<SEGMENT>& segments) {
    double x = 1e300, y = 1e300;
    for (const SEGMENT& s : segments) {
        x = std::min({x, s.x1, s.x2});
        y = std::min({y, s.y1, s.y2});
    }
    for (SEGMENT& s : segments) {
        s.x1 -= x;
        s.x2 -= x;
        s.y1 -= y;
        s.y2 -= y;
    }
}

double distance_to(const SEGMENT& s, double px, double py) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.x1) * dx + (py - s.y1) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(s.x1 + t * dx - px, s.y1 + t * dy - py);
}

// Segments bucketed by 1 mm cells of their boxes (grown by the tolerance).
class SEGMENT_INDEX {
public:
    SEGMENT_INDEX(const std::vector<SEGMENT>& segments, double tolerance)
        : segments_(segments), tolerance_(tolerance) {
        for (size_t k = 0; k < segments.size(); ++k) {
            const SEGMENT& s = segments[k];
            for (long cx = cell(std::min(s.x1, s.x2) - tolerance);
                 cx <= cell(std::max(s.x1, s.x2) + tolerance); ++cx)
                for (long cy = cell(std::min(s.y1, s.y2) - tolerance);
                     cy <= cell(std::max(s.y1, s.y2) + tolerance); ++cy)
                    cells_[{cx, cy}].push_back(k);
        }
    }
    bool near(double x, double y) const {
        const auto it = cells_.find({cell(x), cell(y)});
        if (it == cells_.end())
            return false;
        for (size_t k : it->second)
            if (distance_to(segments_[k], x, y) <= tolerance_)
                return true;
        return false;
    }

private:
    static long cell(double v) { return long(std::floor(v)); }
    const std::vector<SEGMENT>& segments_;
    double tolerance_;
    std::map<std::pair<long, long>, std::vector<size_t>> cells_;
};

// The number of segments of `a` whose ends and middle are not all within the tolerance of `b`.
int strays(const std::vector<SEGMENT>& a, const std::vector<SEGMENT>& b, double tolerance,
           const char* what) {
    const SEGMENT_INDEX index(b, tolerance);
    int n = 0;
    for (const SEGMENT& s : a) {
        const bool ok = index.near(s.x1, s.y1) && index.near(s.x2, s.y2) &&
                        index.near((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2);
        if (!ok && ++n <= 5)
            ADD_FAILURE() << what << ": (" << s.x1 << ", " << s.y1 << ") to (" << s.x2 << ", "
                          << s.y2 << ")";
    }
    return n;
}

class HpglHp2xxOracle : public NetlistJobEnv {
protected:
    TestFolder folder;
    APP_SETTINGS saved_settings;

    void SetUp() override {
        NetlistJobEnv::SetUp();
        saved_settings = g_app_settings;
        // hp2xx scales SC anisotropically and takes zero-length draws as nothing.
        g_app_settings.set(settings_field::hpgl_flags, uint8_t(0x18));
    }
    void TearDown() override {
        g_app_settings = saved_settings;
        NetlistJobEnv::TearDown();
    }

    // The plot through hp2xx and through our import: both stroke sets, at the origin.
    void compare(const std::string& plot, size_t least_strokes) {
        ASSERT_EQ(std::system("command -v hp2xx > /dev/null"), 0) << "hp2xx is not installed";
        folder.write("plot.plt", plot);
        const std::string gpt = program_output("hp2xx -q -t -m gpt -f - '" +
                                               folder.file("plot.plt") + "' 2>/dev/null");
        std::vector<SEGMENT> theirs = hp2xx_strokes(gpt);
        ASSERT_GE(theirs.size(), least_strokes) << gpt.substr(0, 2000);
        clear_database(true, true);
        ASSERT_TRUE(import_hpgl(folder.file("plot.plt").c_str(), 1)) << g_last_error_text.str();
        std::vector<SEGMENT> ours = imported_strokes();
        ASSERT_GE(ours.size(), least_strokes);
        to_origin(theirs);
        to_origin(ours);
        EXPECT_EQ(strays(theirs, ours, 0.02, "hp2xx's stroke not imported"), 0)
            << theirs.size() << " strokes of hp2xx";
        EXPECT_EQ(strays(ours, theirs, 0.02, "imported trace not in hp2xx's picture"), 0)
            << ours.size() << " imported traces";
    }
};

struct PLOT_CASE {
    const char* name;
    const char* plot;
    size_t least_strokes;
};

const PLOT_CASE k_plots[] = {
    {"lines_and_relative_moves",
     "IN;SP1;PU400,400;PD1200,400,1200,1000;PR;PD-800,0,0,-600;PA;PU2000,0;PD2400,300;PU;", 5},
    {"arcs", "IN;SP1;PU1000,0;PD;AA0,0,90;PU3000,0;PD;AR-500,0,-180,10;PU;PA0,2000;PD;AA0,1500,45;",
     18 + 18 + 9},
    {"circles", "IN;SP1;PU1000,1000;CI400;PU2500,1000;CI200,10;PU0,0;PD300,0;", 72 + 36},
    {"rectangles", "IN;SP1;PU100,100;EA900,700;PU1000,0;ER300,-400;", 8},
    {"scaled", "IN;IP0,0,8000,6000;SC0,100,0,100;SP1;PU10,10;PD90,10,90,90,10,90,10,10;PU;", 4},
    {"scaled_with_arcs", "IN;IP0,0,4000,4000;SC-50,50,-50,50;SP1;PU0,0;CI25;PU25,0;PD;AA0,0,-90;",
     72},
    {"rotated", "IN;RO90;SP1;PU0,0;PD400,0,400,300;PU;PR;PU100,100;PD200,0;", 3},
};

class HpglHp2xxPlots : public HpglHp2xxOracle, public ::testing::WithParamInterface<PLOT_CASE> {};

TEST_P(HpglHp2xxPlots, StrokesLieOnHp2xxs) {
    compare(GetParam().plot, GetParam().least_strokes);
}

INSTANTIATE_TEST_SUITE_P(Plots, HpglHp2xxPlots, ::testing::ValuesIn(k_plots),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HpglHp2xxOracle, PolylineEncodedCoordinates) {
    // PE with 8-bit numbers: a pen-up move to (0, 0), then relative draws (+400, 0) and
    // (0, +400): 400 is 800 with the sign bit, digits 32 (63 + 32) and 12 (191 + 12).
    std::string plot = "IN;SP1;PE<";
    for (const int c : {191, 191, 95, 203, 191, 191, 95, 203})
        plot += char(c);
    plot += ";PU;";
    compare(plot, 2);
}

TEST_F(HpglHp2xxOracle, ARealBoardLayerWrittenAsAPlot) {
    // arduino-uno's top copper: its traces as PU/PD strokes and its round pads as CI circles in
    // plotter units (0.025 mm), written here from the imported layer.
    init_gerber_options(g_import_options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    const std::string board = QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno/arduino-uno.cmp";
    ASSERT_TRUE(import_gerber_file(board.c_str(), 1)) << g_last_error_text.str();
    const double pu = db_units_per(k_unit_mm) * 0.025;
    const auto p = [&](int32_t v) { return std::to_string(std::lround(v / pu)); };
    std::string plot = "IN;SP1;PA;\n";
    int traces = 0, circles = 0;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_TRACE) {
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        if (std::lround(e.p1.x / pu) == std::lround(e.p2.x / pu) &&
                            std::lround(e.p1.y / pu) == std::lround(e.p2.y / pu))
                            continue;
                        plot += "PU" + p(e.p1.x) + "," + p(e.p1.y) + ";PD" + p(e.p2.x) + "," +
                                p(e.p2.y) + ";\n";
                        ++traces;
                    } else if (r->kind == KIND_PAD && circles < 200) {
                        const lPOINT& at = static_cast<PAD_ITEM*>(i)->pos;
                        plot += "PU" + p(at.x) + "," + p(at.y) + ";CI40;\n";
                        ++circles;
                    }
                }
    plot += "PU;\n";
    ASSERT_GT(traces, 100);
    ASSERT_GT(circles, 20);
    compare(plot, size_t(traces));
}

} // namespace
