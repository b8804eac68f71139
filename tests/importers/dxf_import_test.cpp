// The DXF reader on small drawings written by scripts/make_dxf_fixtures.py (ezdxf): per layer the
// elements it makes and where, blocks inserted with rotation, scale and arrays, a block that
// inserts itself, hatches with holes, an ellipse of axis ratio 0.5 against its area, splines,
// texts, and the text cleaning of MTEXT codes.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "foundation/units.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "importers/DXF_IMPORT.h"
#include "importers/dxf_spline.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"
#include "support/program_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string fixture(const char* name) {
    return std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/dxf/" + name;
}

struct LAYER_CONTENT {
    int pads = 0, traces = 0, arcs = 0, polygons = 0, texts = 0;
    std::vector<lPOINT> pad_points;
    std::vector<END_PTS> segments;
    std::vector<const ARC_ITEM*> arc_items;
    std::vector<const POLY_ITEM*> polygon_items;
    std::vector<const TEXT_BLOCK*> text_blocks;
};

LAYER_CONTENT content_of(int layer) {
    LAYER_CONTENT c;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind == KIND_TEXT) {
                    ++c.texts;
                    c.text_blocks.push_back(r->text_block());
                    continue;
                }
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    switch (r->kind) {
                    case KIND_PAD:
                        ++c.pads;
                        c.pad_points.push_back(static_cast<PAD_ITEM*>(i)->pos);
                        break;
                    case KIND_TRACE:
                        ++c.traces;
                        c.segments.push_back(static_cast<TRACE_ITEM*>(i)->seg);
                        break;
                    case KIND_ARC:
                        ++c.arcs;
                        c.arc_items.push_back(static_cast<ARC_ITEM*>(i));
                        break;
                    case KIND_POLYGON:
                        ++c.polygons;
                        c.polygon_items.push_back(static_cast<POLY_ITEM*>(i));
                        break;
                    default:
                        break;
                    }
            }
    return c;
}

class DxfImport : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        mm = db_units_per(3);
        options.scale = mm;
        options.unit_name = "mm";
        options.override_units = true;
    }
    bool import(const char* name, int first_layer = 1) {
        return import_dxf_with(fixture(name).c_str(), first_layer, options);
    }
    double mm = 0;
    DXF_IMPORT_OPTIONS options;
};

TEST_F(DxfImport, GeometryGoesOntoOneLayerPerDxfLayer) {
    ASSERT_TRUE(import("geometry.dxf", 5));
    EXPECT_EQ(LAYER_DESCRIPTORS[5].name.str(), "A");
    EXPECT_EQ(LAYER_DESCRIPTORS[6].name.str(), "B");
    EXPECT_EQ(LAYER_DESCRIPTORS[5].colour, 12); // DXF colour 1
    const LAYER_CONTENT a = content_of(5);
    // Two lines and the polyline's three straight sides; its bulged side is an arc.
    EXPECT_EQ(a.traces, 5);
    EXPECT_EQ(a.arcs, 1);
    const LAYER_CONTENT b = content_of(6);
    EXPECT_EQ(b.arcs, 2); // the arc and the circle
    ASSERT_EQ(b.pads, 1); // the donut
    EXPECT_NEAR(b.pad_points[0].x, 51 * mm, 1);
    EXPECT_NEAR(b.pad_points[0].y, 0, 1);
    // The half circle of the polyline runs through (15, 25) mm: radius 5 mm about (10, 25).
    ASSERT_EQ(a.arc_items.size(), 1u);
    const lARC& arc = a.arc_items[0]->arc;
    EXPECT_NEAR(arc.centre.x, 10 * mm, 1);
    EXPECT_NEAR(arc.centre.y, 25 * mm, 1);
    EXPECT_NEAR(arc.radius, 5 * mm, 1);
    // The line with a thickness is a trace of its own D code in table 0; the others use the
    // fill D code and are selected (table 1).
    int selected = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[5].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                ++selected;
    EXPECT_EQ(selected, 5); // and the bulged side's arc
}

TEST_F(DxfImport, InsUnitsSetTheScaleUnlessOverridden) {
    options.scale = db_units_per(0); // inch
    options.unit_name = "inch";
    options.override_units = false;
    ASSERT_TRUE(import("geometry.dxf"));
    const LAYER_CONTENT b = content_of(2);
    ASSERT_EQ(b.pads, 1);
    EXPECT_NEAR(b.pad_points[0].x, 51 * mm, 1); // $INSUNITS 4: millimetres
}

TEST_F(DxfImport, BlocksAreInsertedWithRotationScaleAndArrays) {
    ASSERT_TRUE(import("blocks.dxf"));
    // Layer "0" of the block's own entities: the plain insert and the 3 x 2 array.
    int traces = 0, arcs = 0;
    std::vector<lPOINT> centres;
    for (int layer = 1; layer <= 2; ++layer) {
        const LAYER_CONTENT c = content_of(layer);
        traces += c.traces;
        arcs += c.arcs;
        for (const ARC_ITEM* a : c.arc_items)
            centres.push_back(a->arc.centre);
    }
    EXPECT_EQ(traces, 8);
    EXPECT_EQ(arcs, 8);
    // The block's base point (1, 0) lands on the insertion point.
    auto has_centre = [&](double x, double y) {
        for (const lPOINT& c : centres)
            if (std::fabs(c.x - x * mm) <= 1 && std::fabs(c.y - y * mm) <= 1)
                return true;
        return false;
    };
    EXPECT_TRUE(has_centre(10, 0));
    EXPECT_TRUE(has_centre(20, 0)); // rotated and scaled about the base point
    EXPECT_TRUE(has_centre(0, 50));
    EXPECT_TRUE(has_centre(10, 57)); // column 2, row 1 of the array
    // The rotated insert on layer PADS: its line runs from (20, 0) up to (20, 4).
    const int pads_layer = LAYER_DESCRIPTORS[1].name.str() == "PADS" ? 1 : 2;
    const LAYER_CONTENT pads = content_of(pads_layer);
    ASSERT_EQ(pads.segments.size(), 1u);
    const END_PTS& s = pads.segments[0];
    EXPECT_NEAR(std::min(s.p1.y, s.p2.y), 0, 1);
    EXPECT_NEAR(std::max(s.p1.y, s.p2.y), 4 * mm, 2);
    EXPECT_NEAR(s.p1.x, 20 * mm, 2);
    ASSERT_EQ(pads.arc_items.size(), 1u);
    EXPECT_NEAR(pads.arc_items[0]->arc.radius, 2 * mm, 2);
}

// The step-and-repeat blocks of a layer (both tables) with the elements inside each.
struct SR_FOUND {
    int nx, ny, dx, dy, items;
};
std::vector<SR_FOUND> sr_blocks_of(int layer) {
    std::vector<SR_FOUND> found;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_SR)
                    continue;
                const SR_BLOCK* b = r->sr_block();
                int items = 0;
                for (REGION* g = b->first; g; g = g->next)
                    items += g->item_count();
                found.push_back({b->nx, b->ny, b->dx, b->dy, items});
            }
    return found;
}

TEST_F(DxfImport, AnArrayAtTheOriginIsOneStepAndRepeatBlock) {
    ASSERT_TRUE(import("arrays.dxf"));
    // The inserts lie on layer "0", which the block's elements take.
    ASSERT_EQ(highest_layer_in_use(), 1);
    EXPECT_EQ(LAYER_DESCRIPTORS[1].name.str(), "0");
    // The 3 x 2 array: one block in each table the block's elements go to (the line unselected,
    // the circle of the fill D code selected), 5 mm and 7 mm apart, one element each.
    const std::vector<SR_FOUND> sr = sr_blocks_of(1);
    ASSERT_EQ(sr.size(), 2u);
    for (const SR_FOUND& b : sr) {
        EXPECT_EQ(b.nx, 3);
        EXPECT_EQ(b.ny, 2);
        EXPECT_NEAR(b.dx, 5 * mm, 1);
        EXPECT_NEAR(b.dy, 7 * mm, 1);
        EXPECT_EQ(b.items, 1);
    }
    // The turned array at the origin is copied out: plain elements, the lines upright.
    const LAYER_CONTENT c = content_of(1);
    EXPECT_EQ(c.traces, 2);
    EXPECT_EQ(c.arcs, 2);
    for (const END_PTS& s : c.segments)
        EXPECT_NEAR(std::abs(s.p2.y - s.p1.y), 2 * mm, 2);
}

TEST_F(DxfImport, AnArrayElsewhereOrInsideABlockIsCopied) {
    // The 3 x 2 array at (10, 0) and the 2 x 2 array inside a block inserted at (0, 100): no
    // step-and-repeat block, ten cells of one line and one circle each, at their places.
    ASSERT_TRUE(import("arrays_elsewhere.dxf"));
    ASSERT_EQ(highest_layer_in_use(), 1);
    EXPECT_TRUE(sr_blocks_of(1).empty());
    const LAYER_CONTENT c = content_of(1);
    EXPECT_EQ(c.traces, 10);
    EXPECT_EQ(c.arcs, 10);
    std::set<std::pair<int64_t, int64_t>> starts;
    for (const END_PTS& s : c.segments)
        starts.insert({std::llround(double(s.p1.x) / mm), std::llround(double(s.p1.y) / mm)});
    const std::set<std::pair<int64_t, int64_t>> expected = {{10, 0},  {15, 0}, {20, 0},  {10, 7},
                                                            {15, 7},  {20, 7}, {0, 100}, {5, 100},
                                                            {0, 107}, {5, 107}};
    EXPECT_EQ(starts, expected);
}

TEST_F(DxfImport, ABlockInsertingItselfIsRefusedNamingIt) {
    EXPECT_FALSE(import("self_insert.dxf"));
    EXPECT_NE(g_last_error_text.str().find("inserts itself"), std::string::npos)
        << g_last_error_text.str();
    EXPECT_NE(g_last_error_text.str().find("LOOP_A"), std::string::npos);
}

TEST_F(DxfImport, ArrayCopiesCountAgainstTheElementLimit) {
    options.element_limit = 4;
    EXPECT_FALSE(import("blocks.dxf"));
    EXPECT_NE(g_last_error_text.str().find("limit"), std::string::npos) << g_last_error_text.str();
}

double shoelace(const std::vector<END_PTS>& chain) {
    double area = 0;
    for (const END_PTS& s : chain)
        area += double(s.p1.x) * s.p2.y - double(s.p2.x) * s.p1.y;
    return std::fabs(area) / 2;
}

TEST_F(DxfImport, HatchEllipseAndSpline) {
    ASSERT_TRUE(import("shapes.dxf"));
    std::map<std::string, int> by_name;
    for (int l = 1; l <= 3; ++l)
        by_name[LAYER_DESCRIPTORS[l].name.str()] = l;
    ASSERT_EQ(by_name.size(), 3u);
    // The hatch: a 10 mm square with a 4 mm square hole, one polygon of 84 mm^2.
    const LAYER_CONTENT h = content_of(by_name["H"]);
    ASSERT_EQ(h.polygons, 1);
    double area = 0;
    for (lPOLY* p = h.polygon_items[0]->group.polygons; p; p = p->next)
        area +=
            p == h.polygon_items[0]->group.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
    EXPECT_NEAR(area / (mm * mm), 84.0, 0.01);
    // The ellipse of axis ratio 0.5 follows its true outline: area pi * 10 * 5 mm^2.
    const LAYER_CONTENT e = content_of(by_name["E"]);
    ASSERT_GT(e.traces, 16);
    EXPECT_EQ(e.arcs, 0);
    EXPECT_NEAR(shoelace(e.segments) / (mm * mm), M_PI * 50, M_PI * 50 * 0.003);
    // The spline through four control points: 3 segments of 7 pieces.
    const LAYER_CONTENT s = content_of(by_name["S"]);
    EXPECT_EQ(s.traces, 21);
}

TEST_F(DxfImport, TextsAreStrokeFontTextBlocks) {
    ASSERT_TRUE(import("texts.dxf"));
    const LAYER_CONTENT t = content_of(1);
    ASSERT_EQ(t.texts, 2);
    std::vector<std::string> texts;
    for (const TEXT_BLOCK* b : t.text_blocks)
        texts.push_back(b->text.str());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts[0], "HELLO");
    EXPECT_EQ(texts[1], "one;two\r\nthree");
}

TEST_F(DxfImport, TheDispatcherReadsDxfFilesOnceInstalled) {
    install_dxf_import_hooks();
    EXPECT_EQ(import_file_kind(fixture("geometry.dxf").c_str()), ImportFileKind::other);
    install_other_import_reader(k_guess_dxf, nullptr);
    EXPECT_EQ(import_file_kind(fixture("geometry.dxf").c_str()), ImportFileKind::none);
}

TEST_F(DxfImport, AMissingFileIsReported) {
    const std::string path =
        std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/dxf/none.dxf";
    EXPECT_FALSE(import_dxf_with(path.c_str(), 1, options));
    EXPECT_NE(g_last_error_text.str().find("none.dxf"), std::string::npos)
        << g_last_error_text.str();
}

struct CLEAN_CASE {
    const char* in;
    const char* out;
};

// What ezdxf reads from a drawing (tests/importers/dxf_import_oracle.py), per layer, in drawing
// units: every INSERT expanded by ezdxf's own transforms.
nlohmann::json ezdxf_reading(const std::string& dxf) {
    const std::string script =
        std::string(QUILLON_SOURCE_DIR) + "/tests/importers/dxf_import_oracle.py";
    const std::string text = program_output("/usr/bin/python3 '" + script + "' '" + dxf + "'");
    return nlohmann::json::parse(text, nullptr, false);
}

int layer_named(const std::string& name) {
    for (int layer = 1; layer <= 255; ++layer)
        if (LAYER_DESCRIPTORS[layer].name.str() == name)
            return layer;
    return 0;
}

// Within one database unit of the point (x, y) in millimetres.
bool near_mm(const lPOINT& p, double x, double y, double mm, double tolerance = 1) {
    return std::fabs(p.x - x * mm) <= tolerance && std::fabs(p.y - y * mm) <= tolerance;
}

// The drawings that hold lines, arcs, circles, donuts, polylines with bulges and inserts (turned,
// mirrored, scaled, nested, arrays off the origin) come in as ezdxf reads them: per layer the same
// counts, every line's ends, every arc's radius and ends and every circle's centre and radius
// within one database unit (an arc's centre within ten, see below).
TEST_F(DxfImport, ElementsAreWhereEzdxfReadsThem) {
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null"), 0)
        << "python3-ezdxf is not installed";
    // A metric job of 1 nm units: whole millimetres are whole units, so that a point is
    // rounded once, on commit.
    struct UNITS_BACK {
        uint8_t metric = METRIC_UNITS;
        ~UNITS_BACK() { METRIC_UNITS = metric; }
    } units_back;
    METRIC_UNITS = 1;
    mm = db_units_per(3);
    options.scale = mm;
    for (const char* name :
         {"geometry.dxf", "blocks.dxf", "arrays_elsewhere.dxf", "transforms.dxf"}) {
        SCOPED_TRACE(name);
        clear_database(true, false);
        for (int layer = 1; layer <= 255; ++layer)
            reset_layer_desc(layer);
        const nlohmann::json oracle = ezdxf_reading(fixture(name));
        ASSERT_TRUE(oracle.is_object() && !oracle.empty());
        ASSERT_TRUE(import(name));
        for (const auto& [layer_name, expected] : oracle.items()) {
            SCOPED_TRACE(layer_name);
            const int layer = layer_named(layer_name);
            ASSERT_GT(layer, 0);
            const LAYER_CONTENT ours = content_of(layer);
            EXPECT_EQ(ours.traces, int(expected["lines"].size()));
            EXPECT_EQ(ours.arcs, int(expected["arcs"].size() + expected["circles"].size()));
            EXPECT_EQ(ours.pads, int(expected["donuts"].size()));
            std::vector<bool> used(ours.segments.size());
            for (const auto& l : expected["lines"]) {
                bool found = false;
                for (size_t i = 0; i < ours.segments.size() && !found; ++i) {
                    const END_PTS& s = ours.segments[i];
                    found = !used[i] &&
                            ((near_mm(s.p1, l[0], l[1], mm) && near_mm(s.p2, l[2], l[3], mm)) ||
                             (near_mm(s.p2, l[0], l[1], mm) && near_mm(s.p1, l[2], l[3], mm)));
                    if (found)
                        used[i] = true;
                }
                if (!found) {
                    // The nearest of ours by its first end, in millimetres.
                    double best = 1e300;
                    END_PTS nearest{};
                    for (const END_PTS& seg : ours.segments)
                        for (const lPOINT& e : {seg.p1, seg.p2}) {
                            const double d =
                                std::hypot(e.x - double(l[0]) * mm, e.y - double(l[1]) * mm);
                            if (d < best) {
                                best = d;
                                nearest = seg;
                            }
                        }
                    ADD_FAILURE() << "line " << l.dump() << " not found; nearest "
                                  << nearest.p1.x / mm << "," << nearest.p1.y / mm << " "
                                  << nearest.p2.x / mm << "," << nearest.p2.y / mm;
                }
            }
            std::vector<bool> arc_used(ours.arc_items.size());
            const auto find_arc = [&](const nlohmann::json& a, bool circle) {
                for (size_t i = 0; i < ours.arc_items.size(); ++i) {
                    const lARC& arc = ours.arc_items[i]->arc;
                    // An arc is completed on commit from its rounded ends and radius: for an
                    // arc of nearly half a turn a unit at the ends moves the centre several.
                    if (arc_used[i] || arc.is_full_circle() != circle ||
                        !near_mm(arc.centre, a[0], a[1], mm, circle ? 1 : 10) ||
                        std::fabs(arc.radius - double(a[2]) * mm) > 1)
                        continue;
                    if (!circle && !((near_mm(arc.start_abs(), a[3], a[4], mm) &&
                                      near_mm(arc.end_abs(), a[5], a[6], mm)) ||
                                     (near_mm(arc.end_abs(), a[3], a[4], mm) &&
                                      near_mm(arc.start_abs(), a[5], a[6], mm))))
                        continue;
                    arc_used[i] = true;
                    return true;
                }
                return false;
            };
            for (const auto& a : expected["arcs"])
                if (!find_arc(a, false)) {
                    // The nearest of ours by its centre, in millimetres.
                    const ARC_ITEM* nearest = nullptr;
                    double best = 1e300;
                    for (const ARC_ITEM* item : ours.arc_items) {
                        const double d = std::hypot(item->arc.centre.x - double(a[0]) * mm,
                                                    item->arc.centre.y - double(a[1]) * mm);
                        if (d < best) {
                            best = d;
                            nearest = item;
                        }
                    }
                    ADD_FAILURE() << "arc " << a.dump() << " not found; nearest centre "
                                  << (nearest ? nearest->arc.centre.x / mm : 0) << ","
                                  << (nearest ? nearest->arc.centre.y / mm : 0) << " radius "
                                  << (nearest ? nearest->arc.radius / mm : 0) << " ends "
                                  << (nearest ? nearest->arc.start_abs().x / mm : 0) << ","
                                  << (nearest ? nearest->arc.start_abs().y / mm : 0) << " "
                                  << (nearest ? nearest->arc.end_abs().x / mm : 0) << ","
                                  << (nearest ? nearest->arc.end_abs().y / mm : 0);
                }
            for (const auto& c : expected["circles"])
                EXPECT_TRUE(find_arc(c, true)) << "circle " << c.dump();
            for (const auto& d : expected["donuts"]) {
                bool found = false;
                for (const lPOINT& p : ours.pad_points)
                    found = found || near_mm(p, d[0], d[1], mm);
                EXPECT_TRUE(found) << "donut " << d.dump();
            }
        }
    }
}

bool within_a_unit(const lPOINT& a, const lPOINT& b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// One program's DXF drawing against its Gerber file of the same layer: as many lines as Gerber
// segments, each DXF line with both ends within one unit of a segment of its own (either way
// round); and as many arcs, each with the centre, radius and both ends of an arc of its own
// within one unit (either way round: a DXF arc always runs anticlockwise).
void expect_lines_as_in_gerber(const std::vector<END_PTS>& dxf,
                               const std::vector<END_PTS>& gerber) {
    EXPECT_EQ(dxf.size(), gerber.size());
    std::vector<bool> used(gerber.size());
    for (const END_PTS& s : dxf) {
        bool found = false;
        for (size_t i = 0; i < gerber.size() && !found; ++i) {
            const END_PTS& g = gerber[i];
            if (!used[i] && ((within_a_unit(s.p1, g.p1) && within_a_unit(s.p2, g.p2)) ||
                             (within_a_unit(s.p1, g.p2) && within_a_unit(s.p2, g.p1))))
                used[i] = found = true;
        }
        EXPECT_TRUE(found) << "DXF line " << s.p1.x << "," << s.p1.y << " " << s.p2.x << ","
                           << s.p2.y << " has no Gerber draw";
    }
}

void expect_arcs_as_in_gerber(const std::vector<const ARC_ITEM*>& dxf,
                              const std::vector<const ARC_ITEM*>& gerber) {
    EXPECT_EQ(dxf.size(), gerber.size());
    std::vector<bool> used(gerber.size());
    for (const ARC_ITEM* d : dxf) {
        const lARC& a = d->arc;
        bool found = false;
        for (size_t i = 0; i < gerber.size() && !found; ++i) {
            const lARC& g = gerber[i]->arc;
            if (!used[i] && within_a_unit(a.centre, g.centre) &&
                std::abs(a.radius - g.radius) <= 1 &&
                ((within_a_unit(a.start_abs(), g.start_abs()) &&
                  within_a_unit(a.end_abs(), g.end_abs())) ||
                 (within_a_unit(a.start_abs(), g.end_abs()) &&
                  within_a_unit(a.end_abs(), g.start_abs()))))
                used[i] = found = true;
        }
        EXPECT_TRUE(found) << "DXF arc about " << a.centre.x << "," << a.centre.y << " radius "
                           << a.radius << " from " << a.start_abs().x << "," << a.start_abs().y
                           << " to " << a.end_abs().x << "," << a.end_abs().y
                           << " has no Gerber arc";
    }
}

// A real board through another program's two writers: pcb-rnd (Debian pcb-rnd) writes gerbv's
// numpres board as a DXF drawing and as Gerber files (from a private copy of the board). The
// DXF's top copper comes in as the Gerber top copper does: each DXF LINE (a trace, or a side of a
// pad pcb-rnd outlines) with both ends within one unit of a Gerber draw or a side of a Gerber
// region, one to one, and every flashed pad of the Gerber layer centred within one unit of a DXF
// pad (a circle or the middle of a hatch).
TEST_F(DxfImport, PcbRndsDrawingOfARealBoardMatchesItsGerber) {
    ASSERT_EQ(std::system("pcb-rnd --version > /dev/null 2>&1"), 0) << "pcb-rnd is not installed";
    TestFolder work;
    const std::string board = work.file("numpres.pcb");
    std::filesystem::copy_file(
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/numpres/numpres.pcb", board);
    const std::string dxf = work.file("numpres.dxf");
    ASSERT_EQ(std::system(("cd '" + work.path().string() + "' && pcb-rnd -x dxf --outfile '" + dxf +
                           "' numpres.pcb > /dev/null 2>&1 && pcb-rnd -x gerber " +
                           "--gerberfile np numpres.pcb > /dev/null 2>&1")
                              .c_str()),
              0);
    const std::string gerber = work.file("np.top.copper.none.3.gbr");
    ASSERT_TRUE(std::filesystem::exists(gerber));

    options.override_units = false; // the drawing says millimetres
    ASSERT_TRUE(import_dxf_with(dxf.c_str(), 1, options)) << g_last_error_text.str();
    const int drawn = layer_named("top_copper");
    ASSERT_GT(drawn, 0);
    ASSERT_TRUE(import_gerber_file(gerber.c_str(), 50));
    const LAYER_CONTENT from_dxf = content_of(drawn);
    const LAYER_CONTENT from_gerber = content_of(50);

    // pcb-rnd draws each pad of the Gerber's regions as a hatch and its outline as lines: the
    // Gerber segments are its drawn traces and the sides of its regions.
    std::vector<END_PTS> gerber_traces;
    for (const END_PTS& s : from_gerber.segments)
        if (s.p1.x != s.p2.x || s.p1.y != s.p2.y)
            gerber_traces.push_back(s);
    const size_t drawn_traces = gerber_traces.size();
    for (const POLY_ITEM* p : from_gerber.polygon_items) {
        std::vector<lPOINT> ring;
        p->group.polygons->for_each_vertex([&](lPOINT v) { ring.push_back(v); });
        for (size_t i = 0; i < ring.size(); ++i)
            gerber_traces.push_back({ring[i], ring[(i + 1) % ring.size()]});
    }
    ASSERT_GT(drawn_traces, 0u);
    ASSERT_GT(gerber_traces.size(), 50u)
        << "Gerber: " << from_gerber.traces << " traces, " << from_gerber.pads << " pads, "
        << from_gerber.arcs << " arcs, " << from_gerber.polygons
        << " polygons; DXF: " << from_dxf.traces << " traces, " << from_dxf.pads << " pads, "
        << from_dxf.arcs << " arcs, " << from_dxf.polygons << " polygons";
    expect_lines_as_in_gerber(from_dxf.segments, gerber_traces);

    std::vector<lPOINT> dxf_pads;
    for (const ARC_ITEM* a : from_dxf.arc_items)
        if (a->arc.is_full_circle())
            dxf_pads.push_back(a->arc.centre);
    for (const POLY_ITEM* p : from_dxf.polygon_items) {
        const lRECT& b = p->group.polygons->box;
        dxf_pads.push_back(lPOINT(int32_t((int64_t(b.xmin) + b.xmax) / 2),
                                  int32_t((int64_t(b.ymin) + b.ymax) / 2)));
    }
    ASSERT_GT(from_gerber.pad_points.size(), 50u);
    for (const lPOINT& flash : from_gerber.pad_points) {
        bool found = false;
        for (const lPOINT& c : dxf_pads)
            found = found || within_a_unit(c, flash);
        EXPECT_TRUE(found) << "Gerber pad at " << flash.x << "," << flash.y << " has no DXF pad";
    }
}

// KiCad's board outlines (Edge.Cuts, plotted by scripts/plot_kicad_board.py) as a DXF drawing and
// as a Gerber file: the DXF's lines and arcs are the Gerber's draws and arcs, one to one, within
// one unit. ecc83-pp's outline is four lines; StickHub's has rounded corners and notches.
TEST_F(DxfImport, KiCadsOutlineDrawingMatchesItsGerber) {
    struct OUTLINE_CASE {
        const char* folder;
        const char* name;
        size_t lines, arcs;
    };
    const OUTLINE_CASE cases[] = {
        {"kicad_ecc83", "ecc83-pp-Edge_Cuts", 4, 0},
        {"kicad_stickhub", "StickHub-Edge_Cuts", 12, 8},
    };
    for (const OUTLINE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        clear_database(true, false);
        for (int layer = 1; layer <= 255; ++layer)
            reset_layer_desc(layer);
        TestFolder work;
        const std::string source =
            std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/" + c.folder + "/" + c.name;
        const std::string dxf = work.file(std::string(c.name) + ".dxf");
        const std::string gerber = work.file(std::string(c.name) + ".gbr");
        std::filesystem::copy_file(source + ".dxf", dxf);
        std::filesystem::copy_file(source + ".gbr", gerber);

        // KiCad writes no $INSUNITS: the drawing is read in millimetres, as plotted.
        ASSERT_TRUE(import_dxf_with(dxf.c_str(), 1, options)) << g_last_error_text.str();
        const int drawn = layer_named("BLACK"); // KiCad's layer for a plot in black
        ASSERT_GT(drawn, 0);
        ASSERT_TRUE(import_gerber_file(gerber.c_str(), 50));
        const LAYER_CONTENT from_dxf = content_of(drawn);
        const LAYER_CONTENT from_gerber = content_of(50);
        ASSERT_EQ(from_dxf.segments.size(), c.lines);
        ASSERT_EQ(from_dxf.arc_items.size(), c.arcs);
        EXPECT_EQ(from_dxf.pads + from_dxf.polygons + from_gerber.pads + from_gerber.polygons, 0);
        expect_lines_as_in_gerber(from_dxf.segments, from_gerber.segments);
        expect_arcs_as_in_gerber(from_dxf.arc_items, from_gerber.arc_items);
    }
}

TEST(DxfCleanText, CodesStopAtTheirOwnSemicolon) {
    const CLEAN_CASE cases[] = {
        {"{\\fArial|b0|i0;Hello}", "Hello"},
        {"\\A1;one;two", "one;two"},   // not up to the last ';'
        {"\\pxi-3,l3;a,b;c", "a,b;c"}, // commas kept, first ';' ends the code
        {"\\H2.5x;big;text", "big;text"},
        {"line\\Pnext", "line\nnext"},
        {"%%c10", "o10"},
        {"\\C1;red", "red"},
        {"%%p0.1", "+\b_0.1"},
    };
    for (const CLEAN_CASE& c : cases)
        EXPECT_EQ(dxf_clean_text(c.in), c.out) << c.in;
}

TEST(DxfSpline, FourPointsGiveTwentyOnePiecesEndingOnTheControlPoints) {
    const std::vector<SPLINE_POINT> control = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    const std::vector<SPLINE_POINT> prepared = SplinePrepare(control);
    ASSERT_EQ(prepared.size(), 6u);
    std::vector<SPLINE_POINT> ends;
    SplineTessellate(prepared, 7,
                     [&](const SPLINE_POINT&, const SPLINE_POINT& b) { ends.push_back(b); });
    ASSERT_EQ(ends.size(), 21u);
    EXPECT_NEAR(ends[6].x, 1, 1e-9);
    EXPECT_NEAR(ends[13].x, 2, 1e-9);
    EXPECT_NEAR(ends[20].x, 3, 1e-9);
    EXPECT_NEAR(ends[20].y, 1, 1e-9);
    // Repeats merge: three distinct points give nothing.
    EXPECT_TRUE(SplinePrepare({{0, 0}, {0, 0}, {1, 0}, {2, 0}}).empty());
}

} // namespace
