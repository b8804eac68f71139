// Custom shape files against gerbv: every custom D code of the macro test files (gerbv's am-test
// and amacro-ref, tracespace's macros) is written as a GerberX shape file, read back equal, and
// flashed at the origin in a file of its own; gerbv renders that file like the source's own
// definition flashed the same way (pixels that differ: under 0.05 % of the source's dark ones).
#include "database/DCODE_TABLE.h"
#include "database/aperture_primitives.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/custom_shape_file.h"
#include "gerber_nc_import/import_dispatch.h"
#include "export/custom_shape_file.h"
#include "support/export_gerber_env.h"
#include "support/foundation_test_folder.h"

#include "fine_gerber_import_env.h"
#include "gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int k_dpi = 2000;

// D codes whose rendering by gerbv is not compared as the others, with the reason: the share of
// the source's dark pixels that may differ (negative: not compared).
struct RENDER_EXCEPTION {
    const char* file;
    int dcode;
    double share;
    const char* reason;
};
const RENDER_EXCEPTION k_render_exceptions[] = {
    {"gerbv/example/am-test/am-test.gbx", 18, 0.002,
     "gerbv ends the moire's crosshair otherwise than a centre line of the same length"},
    {"tracespace/gerbers/macros/clear-with-thermal.gbr", 10, -1,
     "gerbv draws a clear line primitive (20 with exposure 0) dark: the thermal's cuts"},
};

// The format, unit, macro and aperture statements of a Gerber file, in their order.
std::string definition_statements(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::string out;
    for (size_t at = text.find('%'); at != std::string::npos;) {
        const size_t end = text.find('%', at + 1);
        if (end == std::string::npos)
            break;
        const std::string block = text.substr(at, end - at + 1);
        for (const char* kind : {"%FS", "%MO", "%AM", "%AD"})
            if (block.compare(0, 3, kind) == 0)
                out += block + "\n";
        at = text.find('%', end + 1);
    }
    return out;
}

// Record by record: the same types and polarities, every word within `tolerance` (the text's
// six decimals); "" when equal, else the first difference.
std::string list_difference(const PRIM_LIST_HEADER* a, const PRIM_LIST_HEADER* b,
                            int32_t tolerance) {
    std::vector<const PRIM_TYPE*> ra, rb;
    for_each_primitive_fn(a, [&](const PRIM_TYPE* r) {
        ra.push_back(r);
        return true;
    });
    for_each_primitive_fn(b, [&](const PRIM_TYPE* r) {
        rb.push_back(r);
        return true;
    });
    if (ra.size() != rb.size())
        return std::to_string(ra.size()) + " records, read back " + std::to_string(rb.size());
    for (size_t i = 0; i < ra.size(); ++i) {
        const std::string at =
            "record " + std::to_string(i) + " type " + std::to_string(ra[i]->type) + ": ";
        if (ra[i]->type != rb[i]->type || ra[i]->polarity != rb[i]->polarity ||
            ra[i]->size() != rb[i]->size())
            return at + "read back as type " + std::to_string(rb[i]->type) + " polarity " +
                   std::to_string(rb[i]->polarity);
        for (uint32_t w = 0; w + 1 < ra[i]->size() / 4; ++w)
            if (std::abs(int64_t(ra[i]->body()[w]) - rb[i]->body()[w]) > tolerance)
                return at + "word " + std::to_string(w) + " " + std::to_string(ra[i]->body()[w]) +
                       " read back " + std::to_string(rb[i]->body()[w]);
    }
    return "";
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class ShapeFileGerbv : public FineGerberImportEnv,
                       public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        clear_dcode_table();
        FineGerberImportEnv::TearDown();
    }
    TestFolder folder;
};

TEST_P(ShapeFileGerbv, EveryCustomDcodeRendersLikeItsSourceAndReadsBackEqual) {
    const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    clear_database(true, false);
    clear_dcode_table();
    std::vector<CString> problems;
    const bool imported = import_gerber_file(source.c_str(), 1, &problems);
    std::string why;
    for (const CString& p : problems)
        why += std::string(p.GetString()) + "\n";
    ASSERT_TRUE(imported) << source << "\n" << why << g_last_error_text.GetString();
    const std::string definitions = definition_statements(source);
    const double db_per_inch = g_db_units_per_mil * 1000.0;
    int compared = 0;
    for_each_dcode([&](DIX_DESC& e) {
        const S_HEADER* h =
            e.aperture.shape == k_shape_custom ? e.aperture.macro_header() : nullptr;
        if (!h || HasFatalFailure())
            return;
        SCOPED_TRACE("D" + std::to_string(e.number) + " " +
                     std::string(h->name, strnlen(h->name, sizeof h->name)));
        // A macro read from a Gerber file is named "<Embedded>..." and names no file: the
        // operator gives the shape file its name first, as in the custom aperture dialog.
        DIX_DESC named;
        named.number = e.number;
        named.aperture = e.aperture;
        const std::string name = "D" + std::to_string(e.number) + ".gbr";
        S_HEADER* nh = named.aperture.macro_header();
        std::memset(nh->name, 0, sizeof nh->name);
        std::memcpy(nh->name, name.data(), name.size());
        EXPECT_FALSE(write_custom_shape_file(e, false, folder.path().string().c_str()));
        const std::string dir = folder.file("D" + std::to_string(e.number));
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(write_custom_shape_file(named, false, dir.c_str()))
            << g_status_text.GetString() << " / " << g_last_error_text.GetString();
        const std::string shape_path = dir + "/" + name;

        // Read back: the same primitives.
        APERTURE back;
        CString form, error;
        ASSERT_EQ(read_custom_shape_file(shape_path.c_str(), name.c_str(), back, form, &error),
                  ShapeFileResult::read)
            << error.GetString();
        ASSERT_NE(back.macro_header(), nullptr);
        // Read back equal: record by record within the text's precision where the writer
        // keeps the records (it writes a ring as two circles), and always the same text again.
        const std::string difference = list_difference(&h->list, &back.macro_header()->list,
                                                       int32_t(std::ceil(db_per_inch * 1e-6)));
        if (difference.compare(0, 8, "records,") != 0 &&
            difference.find(" records, read back ") == std::string::npos)
            EXPECT_EQ(difference, "");
        DIX_DESC again;
        again.number = e.number;
        again.aperture = back;
        EXPECT_EQ(std::string(custom_aperture_macro_text(again, nullptr).GetString()),
                  std::string(custom_aperture_macro_text(named, nullptr).GetString()));

        // Both flashed at the origin and rendered by gerbv over the aperture's box.
        std::ifstream in(shape_path, std::ios::binary);
        std::stringstream shape_text;
        shape_text << in.rdbuf();
        char macro[16];
        std::snprintf(macro, sizeof macro, "%cD%03d", METRIC_UNITS ? 'M' : 'I', e.number);
        const std::string ours = std::string("%FSLAX36Y36*%\n%MOIN*%\n") + shape_text.str() +
                                 "\n%ADD" + std::to_string(e.number) + macro + "*%\nD" +
                                 std::to_string(e.number) + "*\nX0Y0D03*\nM02*\n";
        const std::string theirs =
            definitions + "G54D" + std::to_string(e.number) + "*\nX0Y0D03*\nM02*\n";
        write_file(dir + "/ours.gbr", ours);
        write_file(dir + "/theirs.gbr", theirs);
        lRECT box;
        all_bounding_box(&h->list, box);
        ASSERT_FALSE(box.is_inverted());
        // Below two pixels either way gerbv draws nothing at all (amacro-ref 1.grb's obstruct
        // markers are 0.4 mil dots): read back equal above is all there is to compare.
        if ((double(box.xmax) - box.xmin) / db_per_inch * k_dpi < 2 &&
            (double(box.ymax) - box.ymin) / db_per_inch * k_dpi < 2)
            return;
        // Whole thousandths of an inch: gerbv reads only short window texts.
        const double margin = 0.02;
        const double x0 = std::floor((box.xmin / db_per_inch - margin) * 1000) / 1000;
        const double y0 = std::floor((box.ymin / db_per_inch - margin) * 1000) / 1000;
        const double w = std::ceil((box.xmax / db_per_inch + margin - x0) * 1000) / 1000;
        const double h_inch = std::ceil((box.ymax / db_per_inch + margin - y0) * 1000) / 1000;
        const RENDERED_IMAGE a =
            render_with_gerbv(dir + "/theirs.gbr", dir + "/theirs.png", k_dpi, w, h_inch, x0, y0);
        const RENDERED_IMAGE b =
            render_with_gerbv(dir + "/ours.gbr", dir + "/ours.png", k_dpi, w, h_inch, x0, y0);
        ASSERT_GT(a.dark_count(), 0) << w << "x" << h_inch << " at " << x0 << "," << y0 << "\n"
                                     << ours;
        double share = 0.0005;
        for (const RENDER_EXCEPTION& x : k_render_exceptions)
            if (GetParam() == std::string(x.file) && x.dcode == e.number)
                share = x.share;
        ++compared;
        if (share < 0)
            return;
        const long differing = differing_pixels(a, b);
        EXPECT_LE(double(differing), share * double(a.dark_count()))
            << differing << " of " << a.dark_count() << " dark pixels differ\n"
            << ours;
    });
    EXPECT_GT(compared, 0) << "the file defines no custom D code";
}

// gerbv_am_expression_bug.ger is left out: its one macro (a circle with a concentric clear circle)
// is read as a circle with a hole, so it defines no custom D code (tests/view/
// aperture_recognition_test.cpp checks it).
INSTANTIATE_TEST_SUITE_P(
    MacroFiles, ShapeFileGerbv,
    ::testing::Values("gerbv/example/am-test/am-test.gbx", "gerbv/example/amacro-ref/1.grb",
                      "gerbv/example/amacro-ref/stp0.grb", "gerbv/example/amacro-ref/full-ex.grb",
                      "gerbv/example/amacro-ref/jj1.grb", "gerbv/example/amacro-ref/limit-ex.grb",
                      "tracespace/gerbers/macros/clear-with-moire.gbr",
                      "tracespace/gerbers/macros/clear-with-multiple-exposures.gbr",
                      "tracespace/gerbers/macros/clear-with-thermal.gbr",
                      "tracespace/gerbers/macros/multiple-exposures.gbr"),
    [](const auto& info) {
        std::string name = info.param;
        name = name.substr(name.rfind('/') + 1);
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
