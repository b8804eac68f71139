// Cutter code (HPGL): a small job written by the export in each pad mode as golden texts; hp2xx
// reads every output without complaint; and on real boards a plain HPGL reading of our own (not
// the writer's code) finds every trace of the layer as a pen-down path within one plotter unit.
#include "database/ELEMENT_TABLE.h"
#include "database/element_items.h"
#include "export/cutter_hpgl.h"
#include "export/export_settings.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/export_gerber_env.h"
#include "support/imported_test_copy.h"
#include "support/program_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pen-down segments of an HPGL text in plotter units: PU/PD moves (absolute), AA arcs as
// their ends, CI circles as their centre and radius. Written from the HPGL commands alone.
struct HpglPicture {
    struct Segment {
        long x1, y1, x2, y2;
    };
    std::vector<Segment> strokes;
    std::vector<std::pair<long, long>> dots;  // pen down without a move
    std::vector<std::array<long, 3>> circles; // x, y, r
};

HpglPicture read_hpgl(const std::string& text) {
    HpglPicture p;
    long x = 0, y = 0;
    bool down = false;
    std::stringstream in(text);
    std::string command;
    while (std::getline(in, command, ';')) {
        while (!command.empty() && std::isspace(static_cast<unsigned char>(command.front())))
            command.erase(0, 1);
        if (command.size() < 2)
            continue;
        const std::string name = command.substr(0, 2);
        std::vector<double> v;
        std::stringstream args(command.substr(2));
        for (std::string a; std::getline(args, a, ',');)
            if (!a.empty())
                v.push_back(std::stod(a));
        if (name == "PU" || name == "PD") {
            down = name == "PD";
            if (down && v.empty())
                p.dots.push_back({x, y});
            for (size_t k = 0; k + 1 < v.size(); k += 2) {
                const long nx = std::lround(v[k]), ny = std::lround(v[k + 1]);
                if (down)
                    p.strokes.push_back({x, y, nx, ny});
                x = nx;
                y = ny;
            }
        } else if (name == "AA" && v.size() >= 3) {
            // About (cx, cy) by the angle, counter-clockwise when positive.
            const double a = v[2] * M_PI / 180.0;
            const double dx = x - v[0], dy = y - v[1];
            const long nx = std::lround(v[0] + dx * std::cos(a) - dy * std::sin(a));
            const long ny = std::lround(v[1] + dx * std::sin(a) + dy * std::cos(a));
            p.strokes.push_back({x, y, nx, ny});
            x = nx;
            y = ny;
        } else if (name == "CI" && !v.empty()) {
            p.circles.push_back({x, y, std::lround(v[0])});
        }
    }
    return p;
}

class CutterTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        saved_pads_ = g_export_cutter_pads;
        g_verbosity = 0;
    }
    void TearDown() override {
        g_export_cutter_pads = saved_pads_;
        GerberExportEnv::TearDown();
    }
    // A pad of D10 (20 mil circle), a trace and a clockwise quarter arc of D11 (8 mil).
    void small_job() {
        const int pad = define(10, k_shape_circle, 0.020);
        const int line = define(11, k_shape_circle, 0.008);
        add_pad(1, 1, pad, at(1, 1));
        add_trace(1, 1, line, at(0, 0), at(1, 0));
        add_arc(1, line, at(2, 0), at(2, 1), at(3, 0));
    }
    // Plotter units (0.025 mm) of a database point.
    long plotter(int32_t db) const { return std::lround(db / db_units_per(k_unit_mm) / 0.025); }
    int saved_pads_ = 0;
};

struct PadModeCase {
    const char* name;
    int mode;
    const char* expected;
};

class CutterPadModes : public CutterTest, public ::testing::WithParamInterface<PadModeCase> {};

TEST_P(CutterPadModes, WritesTheExpectedProgram) {
    g_export_cutter_pads = GetParam().mode;
    small_job();
    const GERBER_EXPORT_RESULT r =
        export_layers(request(EXPORT_CUTTER, {layer_named(1, "top.plt")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    EXPECT_EQ(folder.read("top.plt"), GetParam().expected);
    // Nothing is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// One inch is 1016 plotter units.
INSTANTIATE_TEST_SUITE_P(
    Modes, CutterPadModes,
    ::testing::Values(
        PadModeCase{"NoPads", CUTTER_PADS_NONE,
                    "IN;SP1;PA;PU0,0;PD1016,0;PU2032,1016;PD;AA2032,0,-90.000;PU;SP0;\n"},
        PadModeCase{"PenDown", CUTTER_PADS_PEN_DOWN,
                    "IN;SP1;PA;PU0,0;PD1016,0;PU2032,1016;PD;AA2032,0,-90.000;PU1016,1016;PD;PU;"
                    "SP0;\n"},
        // A 20 mil pad: a radius of 10 plotter units.
        PadModeCase{"Circles", CUTTER_PADS_CIRCLES,
                    "IN;SP1;PA;PU0,0;PD1016,0;PU2032,1016;PD;AA2032,0,-90.000;PU1016,1016;CI10;SP0;"
                    "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CutterTest, AFailedConversionKeepsTheOldFile) {
    folder.write("top.plt", "old");
    std::string text;
    EXPECT_FALSE(OutputCutterHPGLFile(folder.file("missing.gbr").c_str(),
                                      folder.file("top.plt").c_str(), CUTTER_PADS_NONE));
    EXPECT_EQ(folder.read("top.plt"), "old");
}

// Every copper and outline layer of the tracespace boards: hp2xx reads the cutter file without a
// word, and each trace of the layer is a pen-down stroke within one plotter unit.
struct BoardLayer {
    const char* name;
    const char* path; // below tracespace/boards
};

class CutterBoards : public CutterTest, public ::testing::WithParamInterface<BoardLayer> {};

TEST_P(CutterBoards, Hp2xxReadsItAndEveryTraceIsCut) {
    ASSERT_EQ(std::system("command -v hp2xx > /dev/null"), 0) << "hp2xx is not installed";
    init_gerber_options(g_import_options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, std::string("tracespace/boards/") + GetParam().path, 1));
    g_export_cutter_pads = CUTTER_PADS_CIRCLES;
    const GERBER_EXPORT_RESULT r =
        export_layers(request(EXPORT_CUTTER, {layer_named(1, "out.plt")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    // hp2xx counts what it could not take; its own circles (CI) draw a first chord of no
    // length, which it mentions as a warning.
    const std::string said =
        program_output("hp2xx -m svg -f '" + folder.file("out.svg") + "' '" +
                       folder.file("out.plt") + "' 2>&1 < /dev/null; echo \"exit $?\"");
    EXPECT_NE(said.find("HPGL command(s) ignored: 0\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Unexpected event(s):  0\n"), std::string::npos) << said;
    EXPECT_NE(said.find("exit 0"), std::string::npos) << said;
    const HpglPicture picture = read_hpgl(folder.read("out.plt"));
    std::set<std::pair<long, long>> ends;
    for (const auto& s : picture.strokes) {
        ends.insert({s.x1, s.y1});
        ends.insert({s.x2, s.y2});
    }
    auto near_end = [&](lPOINT db) {
        const long x = plotter(db.x), y = plotter(db.y);
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                if (ends.count({x + dx, y + dy}))
                    return true;
        return false;
    };
    int traces = 0, missing = 0;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (const REGION* g = s->first; g; g = g->next) {
            if (g->kind != KIND_TRACE)
                continue;
            for (const ITEM_LINK* i = g->first_item(); i; i = i->next) {
                const END_PTS& seg = static_cast<const TRACE_ITEM*>(i)->seg;
                if (seg.p1 == seg.p2)
                    continue;
                ++traces;
                // Ends in one plotter unit: nothing for the knife to cut.
                if (plotter(seg.p1.x) == plotter(seg.p2.x) &&
                    plotter(seg.p1.y) == plotter(seg.p2.y))
                    continue;
                if (!near_end(seg.p1) || !near_end(seg.p2)) {
                    ++missing;
                    if (missing < 6)
                        ADD_FAILURE()
                            << "not cut: (" << plotter(seg.p1.x) << ", " << plotter(seg.p1.y)
                            << ") to (" << plotter(seg.p2.x) << ", " << plotter(seg.p2.y) << ")";
                }
            }
        }
    EXPECT_GT(traces, 0);
    EXPECT_EQ(missing, 0) << "of " << traces << " traces";
}

INSTANTIATE_TEST_SUITE_P(Layers, CutterBoards,
                         ::testing::Values(BoardLayer{"ArduinoTop", "arduino-uno/arduino-uno.cmp"},
                                           BoardLayer{"ArduinoBottom",
                                                      "arduino-uno/arduino-uno.sol"},
                                           BoardLayer{"MixtapeTop", "8bit-mixtape/mixtape.gtl"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
