// The real boards of the shared test data as area: every extended Gerber file and NC program of
// the tracespace boards and of gerbv's examples imported into one layer, turned into its polarity
// stack and merged, and the merged area cut open (ImportsMergesAndCuts). On the files whose
// comparison has been run through (k_checked_with_oracles; the oracles take minutes on the large
// layers, so QUILLON_ALL_BOARD_FILES=1 runs them on every file only when asked) the merged area
// agrees with Clipper's and with GEOS's evaluation of the same stack (paint united, scratch cut,
// bottom to top; arcs densified to 0.05 unit) within 1e-6 of the area plus the engine's rounding
// allowance (half a unit along the boundary), and lies within 1 unit of GEOS's area and it within 1
// unit of ours (a Hausdorff distance of 1 unit, plus the sagitta of the chords both sides are
// measured on). Clipper's area of each listed file's stack is committed with a print of the stack
// it was computed from (tests/polyops/data/real_board_clipper_areas.txt, written by
// scripts/make_real_board_clipper_fixture.sh); a stack that is no longer that one fails its case
// until the line is written again. Cutting the holes of the merged area open leaves no hole and
// the pieces cover the same area (ImportsMergesAndCuts, on every file). A file that cannot be
// imported fails its case. The files where the import or the Boolean engine is known to fail are
// in the table below with the failure they show; their cases expect that failure, so a mended
// engine shows up as a failing case whose entry is to be removed.

#include "database/ELEMENT_TABLE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "polyops/cut_holes.h"
#include "polyops/layer_outline_stacks.h"
#include "support/boolean_engine_guard.h"
#include "support/checkout_paths.h"
#include "support/clipper_paths.h"
#include "support/foundation_units_scope.h"
#include "support/geos_polygons.h"
#include "support/group_chain_counts.h"
#include "support/nc_import_env.h"
#include "support/shared_board_files.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class KNOWN { engine_stops, hausdorff };

struct KNOWN_FAILURE {
    const char* path;
    KNOWN kind;
    double figure; // the Hausdorff distance seen (units) for KNOWN::hausdorff
    const char* what;
};

// gerbv's top_sr.gbx, nollezappare's EtchLayer2Bottom.gdo and core.GTS, once listed with GEOS's
// union reaching 2.1, 1.7 and 4.7 units beyond ours, now lie within 1 unit; so does
// arduino-uno.plc (1.027, its traces' round ends a unit inside the pen's circle where polylines
// turn).
const std::vector<KNOWN_FAILURE> k_known = {};

// The files whose oracle comparison has been run to its end and holds (or shows the known
// deviation above) and takes seconds at most; the other files of the boards are merged and cut
// by ImportsMergesAndCuts, and compared with the oracles in the whole run
// (QUILLON_ALL_BOARD_FILES=1, minutes on the large layers: tests/README.md).
const char* const k_checked_with_oracles[] = {
    "gerbv/example/Mentor-BoardStation/artwork_1.grb",
    "gerbv/example/am-test/am-test.gbx",
    "gerbv/example/amacro-ref/full-ex.grb",
    "gerbv/example/amacro-ref/gerbv_am_expression_bug.ger",
    "gerbv/example/amacro-ref/jj1.drl",
    "gerbv/example/amacro-ref/jj1.grb",
    "gerbv/example/amacro-ref/limit-ex.grb",
    "gerbv/example/amacro-ref/stp0.grb",
    "gerbv/example/cslk/cslk.gbx",
    "gerbv/example/dan/top.gbx",
    "gerbv/example/dan/top_sr.gbx",
    "gerbv/example/eaglecad1/top-cop.gbx",
    "gerbv/example/ekf2/d1.grb",
    "gerbv/example/ekf2/drill0.exc",
    "gerbv/example/ekf2/drill1.exc",
    "gerbv/example/ekf2/drill20.exc",
    "gerbv/example/ekf2/drill30.exc",
    "gerbv/example/ekf2/gnd.grb",
    "gerbv/example/ekf2/l0.grb",
    "gerbv/example/exposure/example.grb",
    "gerbv/example/hellboard/hellboard.plated-drill.cnc",
    "gerbv/example/jj/l1-1.grb",
    "gerbv/example/jj/l1-2.grb",
    "gerbv/example/nollezappare/EtchLayer2Bottom.gdo",
    "gerbv/example/nollezappare/ThruHolePlated.ncd",
    "gerbv/example/numpres/numpres.pcb.output_componentmask.grb",
    "gerbv/example/numpres/numpres.pcb.output_componentsilk.grb",
    "gerbv/example/numpres/numpres.pcb.output_group1.grb",
    "gerbv/example/numpres/numpres.pcb.output_group2.grb",
    "gerbv/example/numpres/numpres.pcb.output_plated-drill.grb",
    "gerbv/example/numpres/numpres.pcb.output_soldermask.grb",
    "gerbv/example/numpres/numpres.pcb.output_unplated-drill.grb",
    "gerbv/example/orcad/rs232_cm.asb",
    "gerbv/example/orcad/rs232_cm.ast",
    "gerbv/example/orcad/rs232_cm.bot",
    "gerbv/example/orcad/rs232_cm.drd",
    "gerbv/example/orcad/rs232_cm.smb",
    "gerbv/example/orcad/rs232_cm.smt",
    "gerbv/example/orcad/rs232_cm.ssb",
    "gerbv/example/orcad/rs232_cm.sst",
    "gerbv/example/orcad/rs232_cm.top",
    "gerbv/example/orcad/thruhole.tap",
    "gerbv/example/pick-and-place/LED.frontsilk.gbr",
    "gerbv/example/polarity/6_vbat.gbr",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.DRL",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GBO",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GBS",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GG1",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GM1",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GM2",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GTL",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.TXT",
    "gerbv/example/uwe/example.gbr",
    "gerbv/example/uwe/mail.txt",
    "tracespace/boards/8bit-mixtape/mixtape.gbo",
    "tracespace/boards/8bit-mixtape/mixtape.gbp",
    "tracespace/boards/8bit-mixtape/mixtape.gbs",
    "tracespace/boards/8bit-mixtape/mixtape.gml",
    "tracespace/boards/8bit-mixtape/mixtape.gto",
    "tracespace/boards/8bit-mixtape/mixtape.gtp",
    "tracespace/boards/8bit-mixtape/mixtape.gts",
    "tracespace/boards/8bit-mixtape/mixtape.txt",
    "tracespace/boards/arduino-uno/arduino-uno.cmp",
    "tracespace/boards/arduino-uno/arduino-uno.drd",
    "tracespace/boards/arduino-uno/arduino-uno.gko",
    "tracespace/boards/arduino-uno/arduino-uno.plc",
    "tracespace/boards/arduino-uno/arduino-uno.sts",
    "tracespace/boards/core/core.GBL",
    "tracespace/boards/core/core.GBO",
    "tracespace/boards/core/core.GBP",
    "tracespace/boards/core/core.GBS",
    "tracespace/boards/core/core.GTL",
    "tracespace/boards/core/core.GTO",
    "tracespace/boards/core/core.GTP",
    "tracespace/boards/core/core.GTS",
    "tracespace/boards/core/core.MIL",
    "tracespace/boards/core/core.TXT",
};

const KNOWN_FAILURE* known_failure(const std::string& path) {
    for (const KNOWN_FAILURE& k : k_known)
        if (path == k.path)
            return &k;
    return nullptr;
}

std::vector<BoardFile> oracle_files() {
    return board_files_listed(std::begin(k_checked_with_oracles), std::end(k_checked_with_oracles));
}

// Clipper's evaluation of the stack's layers (copies taken before the merge).
double clipper_stack_area(const std::vector<std::pair<bool, lPOLYGROUP_CHAIN>>& layers) {
    std::vector<ClipperStackLayer> stack;
    for (const auto& [dark, chain] : layers)
        stack.push_back({dark, clipper_paths(chain.head)});
    return clipper_stack_area_in_tiles(stack);
}

// What a stack is made of, to tell whether Clipper's committed area was computed from the same
// stack: its layers' polarities (1 dark, 0 clear, bottom first; - none), its vertex words and the
// sum of its groups' areas.
struct STACK_PRINT {
    std::string polarities;
    size_t words = 0;
    double area = 0;
};

STACK_PRINT stack_print(const std::vector<std::pair<bool, lPOLYGROUP_CHAIN>>& layers) {
    STACK_PRINT out;
    if (layers.empty())
        out.polarities = "-"; // a word all the same
    for (const auto& [dark, chain] : layers) {
        out.polarities += dark ? '1' : '0';
        out.area += chain.area();
        for (const lPOLYGROUP* g = chain.head; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                out.words += size_t(p->used);
    }
    return out;
}

// Clipper's stack areas of the oracles' files, committed (tests/polyops/data/
// real_board_clipper_areas.txt, written by scripts/make_real_board_clipper_fixture.sh): Clipper
// takes most of a file's case on the large layers. A line: the file, its stack's print and
// Clipper's area.
struct CLIPPER_ENTRY {
    STACK_PRINT print;
    double clipper = 0;
};

std::string clipper_fixture_path() {
    return std::string(QUILLON_SOURCE_DIR) + "/tests/polyops/data/real_board_clipper_areas.txt";
}

const std::map<std::string, CLIPPER_ENTRY>& clipper_fixture() {
    static const std::map<std::string, CLIPPER_ENTRY> table = [] {
        std::map<std::string, CLIPPER_ENTRY> out;
        std::ifstream in(clipper_fixture_path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            words.imbue(std::locale::classic());
            std::string path;
            CLIPPER_ENTRY e;
            if (words >> path >> e.print.polarities >> e.print.words >> e.print.area >> e.clipper)
                out[path] = e;
        }
        return out;
    }();
    return table;
}

// The same stack within the sum's rounding.
bool same_stack(const STACK_PRINT& a, const STACK_PRINT& b) {
    return a.polarities == b.polarities && a.words == b.words &&
           std::fabs(a.area - b.area) <= 1e-9 * std::max(std::fabs(a.area), 1.0);
}

// Clipper's area of the stack: the committed one when the stack is the one it was computed from;
// computed here otherwise (a file beyond the list, or QUILLON_WRITE_CLIPPER_AREAS naming the
// file the fixture's script collects the lines in), which fails a listed file's case: its line
// is to be written again.
double clipper_area_of(const std::string& path,
                       const std::vector<std::pair<bool, lPOLYGROUP_CHAIN>>& layers, bool listed) {
    const STACK_PRINT print = stack_print(layers);
    const char* out_path = std::getenv("QUILLON_WRITE_CLIPPER_AREAS");
    if (!out_path) {
        const auto& table = clipper_fixture();
        const auto found = table.find(path);
        if (found != table.end() && same_stack(found->second.print, print))
            return found->second.clipper;
        if (listed)
            ADD_FAILURE() << (found == table.end() ? "no line for "
                                                   : "another stack than the line for ")
                          << path << " in " << clipper_fixture_path()
                          << ": run scripts/make_real_board_clipper_fixture.sh";
    }
    const double area = clipper_stack_area(layers);
    if (out_path) {
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line.precision(17);
        line << path << " " << print.polarities << " " << print.words << " " << print.area << " "
             << area << "\n";
        std::ofstream(out_path, std::ios::app) << line.str();
    }
    return area;
}

// The chain's groups as GEOS polygons, united; null when GEOS gives no answer (its message goes
// to the context's handler). A group whose densified rings GEOS finds invalid is made valid first
// (GEOSMakeValid), counted in `repaired`: where an outline doubles back in a cusp (regions of
// jj's l1-3.grb that end in a half circle bulging into the region, the straight sides leaving
// the arc's ends along its tangent), the arc's chords, placed on its stored radius a fraction of
// a unit beyond its rounded ends, cross the straight side beside the cusp, and GEOS's union of
// such a polygon stops with a topology exception.
// The chain's groups as GEOS polygons (a group made valid in more than one polygon gives each);
// false when GEOS gives no answer.
bool geos_parts(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain, double sagitta,
                int& repaired, std::vector<GEOSGeometry*>& parts) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        if (!g->polygons || g->polygons->is_degenerate())
            continue;
        GEOSGeometry* part = geos_polygon(ctx, *g, sagitta);
        if (GEOSisValid_r(ctx, part) != 1) {
            GEOSGeometry* valid = GEOSMakeValid_r(ctx, part);
            GEOSGeom_destroy_r(ctx, part);
            if (!valid) {
                for (GEOSGeometry* q : parts)
                    GEOSGeom_destroy_r(ctx, q);
                parts.clear();
                return false;
            }
            ++repaired;
            if (GEOSGeomTypeId_r(ctx, valid) == GEOS_POLYGON) {
                parts.push_back(valid);
                continue;
            }
            for (int k = 0; k < GEOSGetNumGeometries_r(ctx, valid); ++k) {
                const GEOSGeometry* piece = GEOSGetGeometryN_r(ctx, valid, k);
                if (GEOSGeomTypeId_r(ctx, piece) == GEOS_POLYGON)
                    parts.push_back(GEOSGeom_clone_r(ctx, piece));
            }
            GEOSGeom_destroy_r(ctx, valid);
            continue;
        }
        parts.push_back(part);
    }
    return true;
}

GEOSGeometry* geos_chain(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain, double sagitta,
                         int& repaired) {
    std::vector<GEOSGeometry*> parts;
    if (!geos_parts(ctx, chain, sagitta, repaired, parts))
        return nullptr;
    GEOSGeometry* collection = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION,
                                                           parts.data(), unsigned(parts.size()));
    GEOSGeometry* united = GEOSUnaryUnion_r(ctx, collection);
    GEOSGeom_destroy_r(ctx, collection);
    return united;
}

// The merged chain's groups as one GEOS multipolygon, not united: the engine's groups share no
// area, so their union is the same set of points (groups that overlapped would read as outside
// where they do in the distances measured from them, a fault shown all the same); null when GEOS
// gives no answer.
GEOSGeometry* geos_merged(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain, double sagitta) {
    int repaired = 0;
    std::vector<GEOSGeometry*> parts;
    if (!geos_parts(ctx, chain, sagitta, repaired, parts))
        return nullptr;
    return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, parts.data(),
                                       unsigned(parts.size()));
}

// GEOS's evaluation of the stack's layers; null when GEOS gives no answer.
GEOSGeometry* geos_stack(GEOSContextHandle_t ctx,
                         const std::vector<std::pair<bool, lPOLYGROUP_CHAIN>>& layers,
                         double sagitta, int& repaired) {
    GEOSGeometry* result = GEOSGeom_createEmptyPolygon_r(ctx);
    for (const auto& [dark, chain] : layers) {
        GEOSGeometry* layer = geos_chain(ctx, chain, sagitta, repaired);
        if (!layer) {
            GEOSGeom_destroy_r(ctx, result);
            return nullptr;
        }
        if (dark && GEOSisEmpty_r(ctx, result) == 1) { // the union would be the layer
            GEOSGeom_destroy_r(ctx, result);
            result = layer;
            continue;
        }
        GEOSGeometry* next =
            dark ? GEOSUnion_r(ctx, result, layer) : GEOSDifference_r(ctx, result, layer);
        GEOSGeom_destroy_r(ctx, layer);
        GEOSGeom_destroy_r(ctx, result);
        result = next;
        if (!result)
            return nullptr;
    }
    return result;
}

// g without its parts of less than a square unit (`dropped` counts them). GEOS's evaluation of
// gerbv's polarity/6_vbat.gbr (clear layers cut from dark ones) leaves eleven collapsed polygons
// of no area, up to 4.8 inches from any dark area; a part that small is nothing the engine could
// write (its rings lie on whole units), and measured from ours its points would read as the
// whole distance to the nearest dark area.
GEOSGeometry* without_collapsed_parts(GEOSContextHandle_t ctx, GEOSGeometry* g, int& dropped) {
    const int n = GEOSGetNumGeometries_r(ctx, g);
    std::vector<GEOSGeometry*> kept;
    for (int k = 0; k < n; ++k) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(ctx, g, k);
        double a = 0;
        GEOSArea_r(ctx, part, &a);
        if (a < 1.0)
            ++dropped;
        else
            kept.push_back(GEOSGeom_clone_r(ctx, part));
    }
    if (kept.size() == size_t(n)) {
        for (GEOSGeometry* q : kept)
            GEOSGeom_destroy_r(ctx, q);
        return g;
    }
    GEOSGeom_destroy_r(ctx, g);
    return GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, kept.data(),
                                       unsigned(kept.size()));
}

double geos_area(GEOSContextHandle_t ctx, const GEOSGeometry* g) {
    double a = 0;
    GEOSArea_r(ctx, g, &a);
    return a;
}

// The farthest that a reaches beyond b: the largest distance from b of a's vertices. (What is
// left of a outside b grown by 1 unit has as its vertices a's vertices outside the grown area and
// points of the grown outline, no farther than 1 unit from b: against a bound of 1 unit or more
// the two measures agree, and this one needs no buffer of b and no difference.)
double reach_beyond(GEOSContextHandle_t ctx, const GEOSGeometry* a, const GEOSGeometry* b) {
    double farthest = 0;
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(ctx, b);
    GEOSGeometry* points = GEOSGeom_extractUniquePoints_r(ctx, a);
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, points); ++k) {
        double d = 0;
        GEOSPreparedDistance_r(ctx, prepared, GEOSGetGeometryN_r(ctx, points, k), &d);
        farthest = std::max(farthest, d);
    }
    GEOSGeom_destroy_r(ctx, points);
    GEOSPreparedGeom_destroy_r(ctx, prepared);
    return farthest;
}

// The merge of a known failure stops with the engine's internal error.
void expect_engine_stop(POLARITY_STACK& stack, const KNOWN_FAILURE& known) {
    try {
        (void)merge_polarity_stack(stack);
        ADD_FAILURE() << "merges now: remove the entry \"" << known.what << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ring walk cannot continue"), std::string::npos)
            << e.what();
    }
}

constexpr size_t k_geos_word_limit = 150000;

// Cutting the merged area's holes open leaves no hole; the pieces cover the same area.
void cut_and_check(const lPOLYGROUP_CHAIN& merged, double area, double allowance) {
    lPOLYGROUP_CHAIN pieces = merged;
    cut_holes(pieces, 10);
    EXPECT_EQ(chain_hole_count(pieces), 0);
    EXPECT_NEAR(pieces.area(), area, allowance) << "pieces";
    EXPECT_NEAR(clipper_union_area_in_tiles(pieces.head), area, allowance)
        << "Clipper union of the pieces";
}

class RealBoardUnion : public NcImportEnv, public ::testing::WithParamInterface<BoardFile> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        keep_reports_out_of_test_data();
        ctx = GEOS_init_r();
        GEOSContext_setErrorMessageHandler_r(
            ctx, [](const char* m, void* self) { *static_cast<std::string*>(self) = m ? m : ""; },
            &geos_message);
    }
    void TearDown() override {
        GEOS_finish_r(ctx);
        NcImportEnv::TearDown();
    }
    // A database unit of 0.01 mil: the oracles' densified arcs (0.05 unit sagitta) stay a size
    // they can unite in seconds.
    UnitsScope units{100, 0};
    EngineGuard engine;
    GEOSContextHandle_t ctx = nullptr;
    std::string geos_message; // GEOS's last error
};

class RealBoardOracles : public RealBoardUnion {};

TEST_P(RealBoardOracles, MergedLayerAgreesWithClipperAndGeos) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam().path;
    ASSERT_TRUE(fs::is_regular_file(path)) << "missing test file " << path;
    if (GetParam().nc)
        ASSERT_TRUE(import_nc_file(path.c_str(), 1)) << g_last_error_text.GetString();
    else
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();

    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 1));
    ASSERT_TRUE(stack.ok);
    std::vector<std::pair<bool, lPOLYGROUP_CHAIN>> layers;
    for (const auto& layer : stack.layers)
        layers.emplace_back((layer->layer & 1u) != 0, layer->groups);
    const KNOWN_FAILURE* known = known_failure(GetParam().path);
    if (known && known->kind == KNOWN::engine_stops) {
        expect_engine_stop(stack, *known);
        return;
    }
    lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);

    const double area = merged.area();
    const double allowance = 1e-6 * area + 0.5 * chain_perimeter(merged);
    const bool listed =
        std::any_of(std::begin(k_checked_with_oracles), std::end(k_checked_with_oracles),
                    [&](const char* p) { return GetParam().path == p; });
    const double clipper = clipper_area_of(GetParam().path, layers, listed);
    EXPECT_NEAR(area, clipper, allowance) << "Clipper";
    // One line of figures per file, for the notes: deviations as fractions of the area.
    const double of_area = area > 0 ? 1 / area : 0;
    std::printf("area %.6g square units; Clipper's %+.3g, allowance %.3g of it\n", area,
                (clipper - area) * of_area, allowance * of_area);

    // GEOS's union of the densified outlines takes minutes beyond this size; the larger layers
    // are checked against Clipper alone, and the output says so. QUILLON_GEOS_WORD_LIMIT=n
    // moves the limit (a long run of every file).
    size_t words = 0;
    for (const auto& layer : layers)
        for (const lPOLYGROUP* g = layer.second.head; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                words += size_t(p->used);
    const char* limit_text = std::getenv("QUILLON_GEOS_WORD_LIMIT");
    const size_t word_limit = limit_text ? std::stoul(limit_text) : k_geos_word_limit;
    if (words > word_limit) {
        std::cout << "GEOS check left out: " << words << " vertex words\n";
        return;
    }
    // QUILLON_FINE_SAGITTA=1 densifies both sides to 0.005 unit (slower) to tell the chords'
    // share of a distance from the rounding's.
    const double sagitta = std::getenv("QUILLON_FINE_SAGITTA") ? 0.005 : k_geos_sagitta;
    int repaired = 0;
    GEOSGeometry* theirs = geos_stack(ctx, layers, sagitta, repaired);
    ASSERT_NE(theirs, nullptr) << "GEOS gave no answer for the stack: " << geos_message;
    GEOSGeometry* ours = geos_merged(ctx, merged, sagitta);
    if (!ours)
        GEOSGeom_destroy_r(ctx, theirs);
    ASSERT_NE(ours, nullptr) << "GEOS gave no answer for our merge: " << geos_message;
    const double geos = geos_area(ctx, theirs);
    EXPECT_NEAR(area, geos, allowance) << "GEOS";
    int collapsed = 0;
    theirs = without_collapsed_parts(ctx, theirs, collapsed);
    std::printf("GEOS's area %+.3g of ours (%zu vertex words, %d groups made valid, %d parts of "
                "no area left out)\n",
                (geos - area) * of_area, words, repaired, collapsed);
    // GEOS's arcs are chords up to the sagitta inside ours; its buffer's round joins are chorded
    // too (eaglecad1's top-cop.gbx measures 1.006 with 0.05-unit chords, within 1 with finer).
    const double bound = known && known->kind == KNOWN::hausdorff ? known->figure : 1.0 + sagitta;
    const double ours_beyond = reach_beyond(ctx, ours, theirs);
    EXPECT_LE(ours_beyond, bound) << "ours beyond GEOS's";
    const double geos_beyond = reach_beyond(ctx, theirs, ours);
    EXPECT_LE(geos_beyond, bound) << "GEOS's beyond ours";
    std::cout << "reach beyond: ours " << ours_beyond << ", GEOS's " << geos_beyond << "\n";
    GEOSGeom_destroy_r(ctx, theirs);
    GEOSGeom_destroy_r(ctx, ours);
    // The merged area's cut (cut_and_check) is ImportsMergesAndCuts's, which runs on every file.
}

// Every file: imported, stacked and merged (the known engine failures expected), its merged
// area cut open. The oracles' comparisons run on the files of k_checked_with_oracles below.
TEST_P(RealBoardUnion, ImportsMergesAndCuts) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam().path;
    ASSERT_TRUE(fs::is_regular_file(path)) << "missing test file " << path;
    if (GetParam().nc)
        ASSERT_TRUE(import_nc_file(path.c_str(), 1)) << g_last_error_text.GetString();
    else
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << g_last_error_text.GetString();
    POLARITY_STACK stack;
    ASSERT_TRUE(layer_polarity_stack(stack, 1));
    const KNOWN_FAILURE* known = known_failure(GetParam().path);
    if (known && known->kind == KNOWN::engine_stops) {
        expect_engine_stop(stack, *known);
        return;
    }
    const lPOLYGROUP_CHAIN merged = merge_polarity_stack(stack);
    const double area = merged.area();
    cut_and_check(merged, area, 1e-6 * area + 0.5 * chain_perimeter(merged));
}

// A misspelt or moved entry would drop its file from the oracles' run without a word.
TEST(RealBoardOracleList, NamesBoardFiles) {
    const std::vector<BoardFile> all = shared_board_files();
    for (const char* listed : k_checked_with_oracles)
        EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                [&](const BoardFile& f) { return f.path == listed; }))
            << listed << " is not a board file of the shared test data";
}

INSTANTIATE_TEST_SUITE_P(SharedBoards, RealBoardUnion, ::testing::ValuesIn(shared_board_files()),
                         [](const ::testing::TestParamInfo<BoardFile>& info) {
                             return board_case_name(info.param.path);
                         });

INSTANTIATE_TEST_SUITE_P(SharedBoards, RealBoardOracles, ::testing::ValuesIn(oracle_files()),
                         [](const ::testing::TestParamInfo<BoardFile>& info) {
                             return board_case_name(info.param.path);
                         });

} // namespace
