// Every Gerber layer of the tracespace boards exported as Barco DPF and read back through our DPF
// import (the converter into RS-274X, then the Gerber reader into a second layer): the same
// pads, traces, arcs, polygons and step-and-repeat blocks, the same extent, and the converted
// file renders in gerbv like our RS-274X export of the layer (dark pixel counts within 0.5 %, no
// differing blob wider than 2 pixels); so does the DPF file drawn by a test-only interpreter of
// the format (its pixel rule differs from gerbv's: a quarter of a pixel per edge pixel more). A
// negative layer must be refused with error 127.
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "dpf_reading.h"
#include "export/dpf_writer.h"
#include "export/export_settings.h"
#include "fine_gerber_import_env.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerbv_render.h"
#include "importers/dpf/DPF_IMPORT.h"
#include "support/oracle_record.h"
#include "support/program_output.h"
#include "tracespace_board_layers.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct KIND_COUNTS {
    int n[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool operator==(const KIND_COUNTS&) const = default;
};

void count_kinds(const LIST_HOLDER* holder, KIND_COUNTS& c) {
    for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
        if (r->kind == KIND_SR) {
            ++c.n[KIND_SR];
            count_kinds(r->sr_block(), c);
        } else if (r->kind == KIND_TEXT) {
            count_kinds(r->text_block(), c);
        } else if (r->kind < KIND_SR) {
            c.n[r->kind] += r->item_count();
        }
    }
}

KIND_COUNTS layer_counts(int layer) {
    KIND_COUNTS c;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            count_kinds(s, c);
    return c;
}

std::string text_of(const KIND_COUNTS& c) {
    return "pads " + std::to_string(c.n[KIND_PAD]) + ", traces " + std::to_string(c.n[KIND_TRACE]) +
           ", arcs " + std::to_string(c.n[KIND_ARC]) + ", polygons " +
           std::to_string(c.n[KIND_POLYGON]) + ", blocks " + std::to_string(c.n[KIND_SR]);
}

class DpfRoundTrip : public FineGerberImportEnv {
protected:
    void SetUp() override {
        FineGerberImportEnv::SetUp();
        saved_units_ = g_app_settings.get(settings_field::dpf_units);
        saved_flags_ = g_app_settings.get(settings_field::dpf_flags);
        g_app_settings.set(settings_field::dpf_units, int8_t(0));
        g_app_settings.set(settings_field::dpf_flags, uint8_t(DPF_NET_INFO));
    }
    void TearDown() override {
        g_app_settings.set(settings_field::dpf_units, saved_units_);
        g_app_settings.set(settings_field::dpf_flags, saved_flags_);
        FineGerberImportEnv::TearDown();
    }
    int8_t saved_units_ = 0;
    uint8_t saved_flags_ = 0;
};

TEST_F(DpfRoundTrip, BoardLayersComeBackWithTheirElementsAndRenderLikeTheirRs274xExport) {
    const std::string version = oracle_version("gerbv --version");
    ASSERT_NE(version, "none") << "gerbv is not installed";
    // What gerbv and the interpreter answer is kept in a record (oracle_record.h) keyed by the
    // three files they read, the window and gerbv's version: a layer whose files changed is
    // drawn by both again.
    ORACLE_RECORD record("tests/export/fixtures/dpf_round_trip.txt");
    const std::string interpreter =
        std::string(QUILLON_SOURCE_DIR) + "/tests/export/dpf_interpreter.py";
    const std::vector<std::string> files = tracespace_board_gerber_layers();
    ASSERT_GE(files.size(), 20u);
    const double db_per_inch = db_units_per(k_unit_inch);
    int compared = 0, refused = 0;
    for (const std::string& source : files) {
        SCOPED_TRACE(source);
        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1));
        layer_desc(1).state |= LAYER_VISIBLE;
        const lRECT box = ELEMENT_TABLES[0].layers[1].extent(true, false, true);
        ASSERT_FALSE(box.is_inverted());
        const bool negative = g_import_sink.layer_negative();

        GERBER_EXPORT_REQUEST d = request(EXPORT_DPF, {layer_named(1, "d.dpf", 5, negative)});
        if (negative) {
            EXPECT_FALSE(export_layers(d).ok);
            EXPECT_EQ(g_last_error_code, 127) << g_last_error_text.GetString();
            ++refused;
            continue;
        }
        ASSERT_TRUE(export_layers(d).ok) << g_last_error_text.GetString();

        // Back through the DPF import into layer 2.
        const KIND_COUNTS before = layer_counts(1);
        ASSERT_TRUE(import_dpf(folder.file("d.dpf").c_str(), 2)) << g_last_error_text.GetString();
        const KIND_COUNTS after = layer_counts(2);
        EXPECT_EQ(text_of(after), text_of(before));
        // Within half a mil: COMPLEX arcs come back as chords of 5 degrees, whose points may miss
        // a circle's extreme by 0.1 % of its radius.
        const lRECT back = ELEMENT_TABLES[0].layers[2].extent(true, false, true);
        const int32_t tolerance = int32_t(std::lround(db_per_inch * 5e-4));
        EXPECT_LE(std::abs(back.xmin - box.xmin), tolerance) << back.xmin << " " << box.xmin;
        EXPECT_LE(std::abs(back.ymin - box.ymin), tolerance) << back.ymin << " " << box.ymin;
        EXPECT_LE(std::abs(back.xmax - box.xmax), tolerance) << back.xmax << " " << box.xmax;
        EXPECT_LE(std::abs(back.ymax - box.ymax), tolerance) << back.ymax << " " << box.ymax;

        // The converted file against our RS-274X export, both through gerbv.
        GERBER_EXPORT_REQUEST x = request(EXPORT_RS274X, {layer_named(1, "x.gbr", 5, negative)});
        x.settings.coord = {COORD_LEADING_OMITTED | COORD_ABSOLUTE | COORD_FULL_ARCS, 3, 6};
        ASSERT_TRUE(export_layers(x).ok) << g_last_error_text.GetString();
        std::string gerber, why;
        ASSERT_TRUE(Dunmore::dpf_to_gerber_text(folder.read("d.dpf"), gerber, why)) << why;
        folder.write("d.gbr", gerber);
        const double x0 = box.xmin / db_per_inch - 0.05, y0 = box.ymin / db_per_inch - 0.05;
        const double w = (box.xmax - box.xmin) / db_per_inch + 0.1;
        const double h = (box.ymax - box.ymin) / db_per_inch + 0.1;
        const int dpi = int(std::min(1000.0, std::sqrt(4e6 / (w * h))));
        ORACLE_DIGEST digest;
        digest.add(version).add_file(interpreter).add(int64_t(dpi)).add(x0).add(y0).add(w).add(h);
        // Without the comments that hold the time of writing.
        digest.add_file_without_comments(folder.file("x.gbr"), "G04");
        digest.add_file_without_comments(folder.file("d.gbr"), "G04");
        digest.add_file_without_comments(folder.file("d.dpf"), ";");
        const std::string name = source.substr(source.rfind("/boards/") + 8);
        DARK_COMPARISON c, ci;
        int64_t edge = 0;
        if (const auto v = record.find(name, digest.value()); v && v->size() == 7) {
            c = {int64_t((*v)[0]), int64_t((*v)[1]), int64_t((*v)[2])};
            ci = {int64_t((*v)[3]), int64_t((*v)[4]), int64_t((*v)[5])};
            edge = int64_t((*v)[6]);
        } else {
            const RENDERED_IMAGE a =
                render_with_gerbv(folder.file("x.gbr"), folder.file("x.png"), dpi, w, h, x0, y0);
            const RENDERED_IMAGE b =
                render_with_gerbv(folder.file("d.gbr"), folder.file("d.png"), dpi, w, h, x0, y0);
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            c = compare_dark([&](int px, int py) { return b.dark[size_t(py) * b.width + px]; },
                             [&](int px, int py) { return a.dark[size_t(py) * a.width + px]; },
                             a.width, a.height);
            // The DPF file itself through a test-only interpreter written from the format's
            // statement tables (tests/export/dpf_interpreter.py), against the same picture of
            // the layer.
            const INTERPRETED_DPF i = compare_interpreted_dpf(
                folder.file("d.dpf"), folder.file("i.png"), dpi, x0, y0, w, h, a);
            ASSERT_TRUE(i.ok) << i.why;
            ci = i.c;
            edge = i.edge;
            record.keep(name, digest.value(),
                        {double(c.ours), double(c.theirs), double(c.wide), double(ci.ours),
                         double(ci.theirs), double(ci.wide), double(edge)});
        }
        EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + 1)
            << "dark pixels: DPF " << c.ours << ", RS-274X " << c.theirs;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";

        // The interpreter darkens a pixel whose centre is covered; gerbv's edges follow rules of
        // their own (a 43.3-pixel pad comes out 42 pixels wide): beyond 0.5 %, a quarter of a
        // pixel per edge pixel of gerbv's picture.
        EXPECT_LE(std::abs(ci.ours - ci.theirs), ci.theirs * 0.005 + edge / 4 + 2)
            << "dark pixels: DPF interpreted " << ci.ours << ", RS-274X " << ci.theirs << ", edge "
            << edge;
        // gerbv places edges up to a pixel off centre sampling, so a stack of features two
        // pixels thin (mixtape's silkscreen) can differ by a blob: 0.1 % of the dark pixels.
        EXPECT_LE(ci.wide, ci.theirs / 1000)
            << "pixels of differing blobs wider than 2 pixels (interpreter)";
        ++compared;
    }
    EXPECT_GE(compared, 20) << refused << " refused";
}

// The same round trip in mils and millimetres, net information on, for one copper layer.
TEST_F(DpfRoundTrip, MilsAndMillimetresComeBackAlike) {
    const std::string source =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.cmp";
    for (const int unit : {1, 3}) {
        SCOPED_TRACE(unit);
        g_app_settings.set(settings_field::dpf_units, int8_t(unit));
        clear_database(true, false);
        clear_dcode_table();
        ASSERT_TRUE(import_gerber_file(source.c_str(), 1));
        layer_desc(1).state |= LAYER_VISIBLE;
        ASSERT_TRUE(export_layers(request(EXPORT_DPF, {layer_named(1, "d.dpf")})).ok)
            << g_last_error_text.GetString();
        ASSERT_TRUE(import_dpf(folder.file("d.dpf").c_str(), 2)) << g_last_error_text.GetString();
        EXPECT_EQ(text_of(layer_counts(2)), text_of(layer_counts(1)));
    }
}

// Slanted draws of squares and rectangles come back from a DPF file as the outlines they sweep,
// checked against shapely (the convex hull of the rectangle at both ends; in DPF the rectangle
// keeps its own turn). The DPF files are written by our exporter from the public files that
// draw with plain rectangles off the axes (scripts/scan_rectangle_draws.py finds no real board in
// the shared test data that does; gerbv's test-aperture-rectangle-1.gbx draws its one slanted
// line with a rectangle that has a hole); they are read with no import kind set, as File > Open
// reads them, so the DPF reader's own kind decides the sweep.
TEST_F(DpfRoundTrip, SlantedRectangleDrawsComeBackAsTheOutlinesShapelySweeps) {
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
        << "python3-shapely is not installed";
    const std::string root = QUILLON_TESTDATA_DIR;
    const char* const sources[] = {"/tracespace/gerbers/strokes/rect-tool-single-segment.gbr",
                                   "/tracespace/gerbers/strokes/rect-tool-multi-segment.gbr"};
    int draws = 0;
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        clear_database(true, false);
        clear_dcode_table();
        g_import_kind = 0;
        ASSERT_TRUE(import_gerber_file((root + source).c_str(), 1));
        layer_desc(1).state |= LAYER_VISIBLE;
        std::ostringstream records;
        int slanted = 0, traces_before = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_TRACE)
                    continue;
                const APERTURE* a = aperture_of_slot(r->slot);
                ASSERT_NE(a, nullptr);
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    ++traces_before;
                    const END_PTS& seg = static_cast<TRACE_ITEM*>(i)->seg;
                    if ((a->shape != k_shape_square && a->shape != k_shape_rectangle) ||
                        seg.p1.x == seg.p2.x || seg.p1.y == seg.p2.y)
                        continue;
                    ++slanted;
                    const int32_t h = a->shape == k_shape_square ? a->x : a->y;
                    records << "T " << seg.p1.x << ' ' << seg.p1.y << ' ' << seg.p2.x << ' '
                            << seg.p2.y << ' ' << a->x << ' ' << h << " 0\n";
                }
            }
        ASSERT_GT(slanted, 0);
        ASSERT_TRUE(export_layers(request(EXPORT_DPF, {layer_named(1, "d.dpf")})).ok)
            << g_last_error_text.GetString();

        ASSERT_TRUE(import_dpf(folder.file("d.dpf").c_str(), 2)) << g_last_error_text.GetString();
        EXPECT_EQ(g_import_kind, 0u) << "the DPF reader gives the caller's kind back";
        int polygons = 0, traces_after = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    traces_after += r->kind == KIND_TRACE;
                    if (r->kind != KIND_POLYGON)
                        continue;
                    ++polygons;
                    const lPOLY* outline = static_cast<POLY_ITEM*>(i)->group.polygons;
                    ASSERT_NE(outline, nullptr);
                    records << 'P';
                    for (int32_t k = 0; k < outline->used; k += outline->vertex_size(k)) {
                        const lPOINT v = outline->vertex_point(k);
                        records << ' ' << v.x << ' ' << v.y;
                    }
                    records << '\n';
                }
        EXPECT_EQ(polygons, slanted);
        EXPECT_EQ(traces_after, traces_before - slanted);
        folder.write("sweeps.txt", records.str());

        const std::string out = program_output(
            "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
            "/tests/export/swept_draw_areas.py' '" + folder.file("sweeps.txt") + "'");
        std::istringstream lines(out);
        double theirs = 0, ours = 0, difference = 0;
        int compared = 0;
        while (lines >> theirs >> ours >> difference) {
            ++compared;
            // Corners fall on whole database units and the file's decimals: 0.2 % of the area.
            EXPECT_NEAR(ours, theirs, theirs * 2e-3) << "draw " << compared;
            EXPECT_LE(difference, theirs * 4e-3) << "draw " << compared;
        }
        EXPECT_EQ(compared, slanted) << out;
        draws += compared;
    }
    EXPECT_EQ(draws, 5);
}

} // namespace
