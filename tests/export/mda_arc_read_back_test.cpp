// Curved edges through MDA Autoplot and back: a real layer whose polygons have arc edges (the
// data section strokes them with the EX and IN D codes) and one with arc strokes, each with a
// custom aperture of curved outlines ("POL" with "CUR" items), a square-ended ("ARC") and a
// round-ended ("REA") arc, written as MDA and read back through the Gerber import. Every arc and
// polygon (outlines that lie on others, a hole and an island in it among them) comes back within
// one unit of the file's format, and the aperture within one unit of its list.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/REGION.h"
#include "database/aperture_primitives.h"
#include "database/element_items.h"
#include "export/export_settings.h"
#include "export/mda_output.h"
#include "fine_gerber_import_env.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "gerber_nc_import/import_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int k_curved_dcode = 900;

// The box of a polygon group, arc bulges included.
lRECT group_box(const lPOLYGROUP& g) {
    lRECT box;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
            box.include(p->get_edge(i).bounding_box());
    return box;
}

double group_area(const lPOLYGROUP& g) {
    double a = 0;
    for (const lPOLY* p = g.polygons; p; p = p->next)
        a += p == g.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
    return a;
}

struct Shapes {
    std::vector<lARC> arcs;
    std::vector<lRECT> polygon_boxes;
    std::vector<double> polygon_areas;
    int curved_polygons = 0;
};

void collect(const LIST_HOLDER* holder, Shapes& out) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR)
            collect(r->sr_block(), out);
        else if (r->kind == KIND_ARC)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                out.arcs.push_back(static_cast<const ARC_ITEM*>(i)->arc);
        else if (r->kind == KIND_POLYGON)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(i)->group;
                out.polygon_boxes.push_back(group_box(g));
                out.polygon_areas.push_back(group_area(g));
                out.curved_polygons += g.has_arcs() ? 1 : 0;
            }
    }
}

Shapes layer_shapes(int layer) {
    Shapes s;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* l = ELEMENT_TABLES[t].layers[layer].head; l; l = l->next)
            collect(l, s);
    return s;
}

bool near(lPOINT a, lPOINT b, double tolerance) {
    return std::abs(double(a.x) - b.x) <= tolerance && std::abs(double(a.y) - b.y) <= tolerance;
}

bool near(const lRECT& a, const lRECT& b, double tolerance) {
    return near(a.min_corner(), b.min_corner(), tolerance) &&
           near(a.max_corner(), b.max_corner(), tolerance);
}

// How many of `want` find a partner in `have` (each used once) for which `same` holds.
template <class T, class F>
int matched(const std::vector<T>& want, const std::vector<T>& have, F same) {
    std::vector<bool> used(have.size(), false);
    int n = 0;
    for (const T& w : want)
        for (size_t k = 0; k < have.size(); ++k)
            if (!used[k] && same(w, have[k])) {
                used[k] = true;
                ++n;
                break;
            }
    return n;
}

struct Case {
    const char* name;
    const char* file; // under the shared test data
    bool polygon_arcs, stroke_arcs;
};

class MdaArcReadBack : public FineGerberImportEnv, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        saved_ = g_app_settings.get(settings_field::mda_options);
    }
    void TearDown() override {
        g_app_settings.set(settings_field::mda_options, saved_);
        FineGerberImportEnv::TearDown();
    }

    // D900: an obround outline (two half circles) with a clear circle cut out as a curved
    // outline of its own, a square-ended quarter arc and a round-ended half arc.
    void define_curved_aperture() {
        PrimListBuffer list;
        list.append_polyset(1,
                            lPOLYGROUP(lPOLY(END_PTS({-mils(30), 0}, {mils(30), 0}), mils(40), 1)));
        list.append_polyset(0, lPOLYGROUP(lPOLY(mils(-30), 0, mils(16))));
        for (const auto& [type, sweep] : {std::pair{k_prim_arc, 90}, {k_prim_arc2, 180}}) {
            lARC arc;
            arc.centre = lPOINT(0, mils(50));
            arc.start = lPOINT(mils(25), 0);
            const double a = sweep * M_PI / 180;
            arc.end = lPOINT(int32_t(std::lround(mils(25) * std::cos(a))),
                             int32_t(std::lround(mils(25) * std::sin(a))));
            arc.complete(true);
            int32_t* b = list.append(1, type, 9)->body();
            const int32_t v[9] = {mils(6),      arc.start.x,  arc.start.y, arc.end.x,    arc.end.y,
                                  arc.centre.x, arc.centre.y, arc.radius,  arc.quadrants};
            std::copy(v, v + 9, b);
        }
        MACRO_BUILDER builder("curved", 1);
        builder.add_list(list.header());
        APERTURE m;
        ASSERT_TRUE(builder.assign_to(m));
        ASSERT_TRUE(define_dcode(m, k_curved_dcode));
    }
    uint8_t saved_ = 0;
};

TEST_P(MdaArcReadBack, CurvesComeBackWithinOneUnit) {
    const Case& c = GetParam();
    // Six decimals of an inch: one unit of the file is this many database units.
    const double unit = db_units_per(k_unit_inch) / 1e6;
    for (const uint8_t options : {uint8_t(MDA_LINE_ENDS), uint8_t(MDA_APERTURES_IN_MILS)}) {
        SCOPED_TRACE(options & MDA_APERTURES_IN_MILS ? "apertures in mils" : "database units");
        g_app_settings.set(settings_field::mda_options, options);
        clear_database(true, false);
        clear_dcode_table();
        const std::string source = std::string(QUILLON_TESTDATA_DIR "/") + c.file;
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1)) << g_last_error_text.GetString();
        define_curved_aperture();
        const lRECT extent = ELEMENT_TABLES[0].layers[1].extent(true, false, true);
        add_pad(1, 1, dcode_slot_of(k_curved_dcode),
                lPOINT(int32_t((int64_t(extent.xmin) + extent.xmax) / 2),
                       int32_t((int64_t(extent.ymin) + extent.ymax) / 2)));
        // Beside the layer: a square with a square hole and an island in the hole.
        const lPOINT o(extent.xmax + mils(1000), extent.ymin);
        add_polygon(1, 1, lRECT(o.x, o.y, o.x + mils(400), o.y + mils(400)),
                    {lRECT(o.x + mils(100), o.y + mils(100), o.x + mils(300), o.y + mils(300))});
        add_polygon(1, 1,
                    lRECT(o.x + mils(150), o.y + mils(150), o.x + mils(250), o.y + mils(250)));
        const Shapes before = layer_shapes(1);
        if (c.polygon_arcs)
            ASSERT_GT(before.curved_polygons, 10);
        if (c.stroke_arcs)
            ASSERT_GT(before.arcs.size(), 10u);
        APERTURE written = *find_dcode_aperture(k_curved_dcode);
        lRECT aperture_box;
        dark_bounding_box(written.primitive_list(), aperture_box);

        GERBER_EXPORT_REQUEST req = request(EXPORT_MDA, {layer_named(1, "curves.mda")});
        req.settings.coord = {COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS, 2, 6};
        ASSERT_TRUE(export_layers(req).ok) << g_last_error_text.GetString();
        const std::string text = folder.read("curves.mda");
        ASSERT_NE(text.find("CUR,"), std::string::npos);
        ASSERT_NE(text.find(":%*"), std::string::npos);

        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(folder.file("curves.mda").c_str(), 1))
            << g_last_error_text.GetString();
        const Shapes after = layer_shapes(1);

        EXPECT_EQ(after.arcs.size(), before.arcs.size());
        EXPECT_EQ(int(matched(before.arcs, after.arcs,
                              [&](const lARC& a, const lARC& b) {
                                  return near(a.start_abs(), b.start_abs(), unit) &&
                                         near(a.end_abs(), b.end_abs(), unit) &&
                                         near(a.centre, b.centre, unit);
                              })),
                  int(before.arcs.size()));
        ASSERT_EQ(after.polygon_boxes.size(), before.polygon_boxes.size());
        EXPECT_EQ(after.curved_polygons, before.curved_polygons);
        std::vector<size_t> indexes(before.polygon_boxes.size());
        for (size_t k = 0; k < indexes.size(); ++k)
            indexes[k] = k;
        // A polygon is its box and its area (a chord in place of an arc would show in both).
        const auto same_polygon = [&](const Shapes& a, size_t i, const Shapes& b, size_t j) {
            const double tolerance_area =
                unit * 2.0 * double(a.polygon_boxes[i].width() + a.polygon_boxes[i].height()) * 2;
            return near(a.polygon_boxes[i], b.polygon_boxes[j], unit) &&
                   std::fabs(a.polygon_areas[i] - b.polygon_areas[j]) <= tolerance_area;
        };
        EXPECT_EQ(matched(indexes, indexes,
                          [&](size_t i, size_t j) { return same_polygon(before, i, after, j); }),
                  int(indexes.size()));

        // The aperture: the same primitives, its extent within one unit of the list.
        const APERTURE* read = find_dcode_aperture(k_curved_dcode);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->shape, k_shape_custom);
        std::vector<int> types;
        bool curved = true;
        for_each_primitive_fn(read->primitive_list(), [&](const PRIM_TYPE* p) {
            types.push_back(p->type);
            if (p->type == k_prim_polyset)
                curved = curved && p->to_poly_group()->has_arcs();
            return true;
        });
        EXPECT_EQ(types,
                  (std::vector<int>{k_prim_polyset, k_prim_polyset, k_prim_arc, k_prim_arc2}));
        EXPECT_TRUE(curved);
        lRECT box;
        dark_bounding_box(read->primitive_list(), box);
        const double list_unit = options & MDA_APERTURES_IN_MILS ? db_units_per(k_unit_mil) : 1;
        EXPECT_TRUE(near(box, aperture_box, list_unit))
            << box.xmin << " " << box.ymin << " " << box.xmax << " " << box.ymax << " against "
            << aperture_box.xmin << " " << aperture_box.ymin << " " << aperture_box.xmax << " "
            << aperture_box.ymax;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, MdaArcReadBack,
    ::testing::Values(Case{"PolygonArcs", "gerbv/example/jj/l1-3.grb", true, false},
                      Case{"StrokeArcs", "gerbv/example/pick-and-place/LED.frontsilk.gbr", false,
                           true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
