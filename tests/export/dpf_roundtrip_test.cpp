// Every Gerber layer of the tracespace boards exported as Barco DPF and read back through our DPF
// import (the converter into RS-274X, then the Gerber reader into a second layer): the same
// pads, traces, arcs, polygons and step-and-repeat blocks, the same extent, and the converted
// file renders in gerbv like our RS-274X export of the layer (dark pixel counts within 0.5 %, no
// differing blob wider than 2 pixels). A negative layer must be refused with error 127.
#include "database/LYDESC.h"
#include "export/dpf_writer.h"
#include "export/export_settings.h"
#include "fine_gerber_import_env.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerbv_render.h"
#include "importers/dpf/DPF_IMPORT.h"
#include "tracespace_board_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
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
        const RENDERED_IMAGE a =
            render_with_gerbv(folder.file("x.gbr"), folder.file("x.png"), dpi, w, h, x0, y0);
        const RENDERED_IMAGE b =
            render_with_gerbv(folder.file("d.gbr"), folder.file("d.png"), dpi, w, h, x0, y0);
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        const DARK_COMPARISON c = compare_dark(
            [&](int px, int py) { return b.dark[size_t(py) * b.width + px]; },
            [&](int px, int py) { return a.dark[size_t(py) * a.width + px]; }, a.width, a.height);
        EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + 1)
            << "dark pixels: DPF " << c.ours << ", RS-274X " << c.theirs;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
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

} // namespace
