// PDF pages as vector data: small PDFs written here (true size, millimetres through their
// matrix) come in with the areas their fill rules enclose, white paint as clear polarity, strokes
// as traces of their width, text as glyph outlines and several pages on one layer; what is not
// geometry is named; damaged or foreign files are refused with a message naming the file.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "importers/import_kind_readers.h"
#include "importers/pdf/pdf_pages.h"
#include "importers/pdf_translate.h"
#include "support/foundation_test_folder.h"
#include "support/merged_layer_area.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A PDF whose pages draw the given content streams on 200 x 200 point pages, with the standard
// font Helvetica as /F1. Offsets in the cross-reference table are exact.
std::string make_pdf(const std::vector<std::string>& pages) {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    const int first_page = 4;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(first_page + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << "
                          "/Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(first_page + 2 * i + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(pages[i].size()) + " >>\nstream\n" +
                          pages[i] + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Content in millimetres from the page's lower left corner.
const std::string k_mm = "2.8346456693 0 0 2.8346456693 0 0 cm\n";

class PdfImport : public NetlistJobEnv {
protected:
    TestFolder folder;
    struct CONTENT {
        int traces = 0, polygons = 0, holes = 0;
        double area = 0; // merged, square millimetres
    };
    static CONTENT content(int layer) {
        CONTENT c;
        for (int table = 0; table < 2; ++table)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        c.traces += r->kind == KIND_TRACE;
                        if (r->kind != KIND_POLYGON)
                            continue;
                        ++c.polygons;
                        const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
                        for (const lPOLY* h = g.holes(); h; h = h->next)
                            ++c.holes;
                    }
        const double mm = db_units_per(k_unit_mm);
        c.area = merged_layer_area(layer) / (mm * mm);
        return c;
    }
    bool import(const std::vector<std::string>& pages, int layer = 1) {
        folder.write("page.pdf", make_pdf(pages));
        return import_pdf(folder.file("page.pdf").c_str(), layer);
    }
};

struct FILL_CASE {
    const char* name;
    std::string content;
    int polygons;
    double area;
};

// Outer square 10 mm counter-clockwise; the inner 5 mm square either way round.
const std::string k_outer = "0 0 m 10 0 l 10 10 l 0 10 l h\n";
const std::string k_inner_same = "2 2 m 7 2 l 7 7 l 2 7 l h\n";
const std::string k_inner_reversed = "2 2 m 2 7 l 7 7 l 7 2 l h\n";

TEST_F(PdfImport, FillsEncloseWhatTheirRuleSays) {
    const FILL_CASE cases[] = {
        {"square", k_outer + "f\n", 1, 100},
        {"non-zero, inner the same way", k_outer + k_inner_same + "f\n", 1, 100},
        {"non-zero, inner reversed", k_outer + k_inner_reversed + "f\n", 1, 75},
        {"even-odd", k_outer + k_inner_same + "f*\n", 1, 75},
        {"rectangle operator", "0 0 10 5 re f\n", 1, 50},
        // Two overlapping squares: non-zero fills the union, even-odd leaves out the overlap.
        {"overlap non-zero", k_outer + "5 5 m 15 5 l 15 15 l 5 15 l h f\n", 1, 175},
        {"overlap even-odd", k_outer + "5 5 m 15 5 l 15 15 l 5 15 l h f*\n", 2, 150},
        // A circle of 5 mm radius from four Bezier quarters.
        {"circle",
         "10 5 m 10 7.7614 7.7614 10 5 10 c 2.2386 10 0 7.7614 0 5 c 0 2.2386 2.2386 0 5 0 c "
         "7.7614 0 10 2.2386 10 5 c f\n",
         1, M_PI * 25},
        // White paint over black takes its area away.
        {"white over black", "0 g " + k_outer + "f 1 g 2 2 5 5 re f\n", 1, 75},
    };
    for (const FILL_CASE& c : cases) {
        clear_database(true, true);
        ASSERT_TRUE(import({k_mm + c.content})) << c.name << ": " << g_last_error_text.str();
        const CONTENT got = content(1);
        // A hole comes in joined to its outline by a cut-in.
        if (std::string(c.name) != "white over black")
            EXPECT_EQ(got.polygons, c.polygons) << c.name;
        // Curves are cut into chords within a micrometre of the curve.
        EXPECT_NEAR(got.area, c.area, 0.01) << c.name;
        EXPECT_EQ(got.traces, 0) << c.name;
    }
}

TEST_F(PdfImport, StrokesAreTracesOfTheirWidth) {
    // Two lines 0.5 mm wide, a closed triangle 0.2 mm wide (three sides), under a scaled matrix;
    // round caps and joins, which round traces draw exactly.
    ASSERT_TRUE(import({k_mm + "1 J 1 j 0.5 w 0 0 m 10 0 l 10 10 l S\n"
                               "2 0 0 2 0 0 cm 0.1 w 10 10 m 15 10 l 15 15 l h S\n"}))
        << g_last_error_text.str();
    const CONTENT got = content(1);
    EXPECT_EQ(got.traces, 5);
    EXPECT_EQ(got.polygons, 0);
    std::vector<double> widths;
    for (const DIX_DESC& d : g_dcode_table.entries)
        if (d.aperture.shape == k_shape_circle && d.aperture.x > 0)
            widths.push_back(d.aperture.x / db_units_per(k_unit_mm));
    std::sort(widths.begin(), widths.end());
    ASSERT_GE(widths.size(), 2u);
    EXPECT_NEAR(widths[widths.size() - 2], 0.2, 1e-4);
    EXPECT_NEAR(widths.back(), 0.5, 1e-4);
}

struct STROKE_CASE {
    const char* name;
    std::string content;
    int traces, polygons;
    double area;
};

// A line 1 mm wide from (0, 0) to (10, 0) and up to (10, 10), and the closed 10 mm square, with
// each cap and join style: the area is what the PDF's rules cover (a miter join adds the outer
// corner's square quarter, a bevel half of it, a round join a quarter disc; square caps add half
// a width at each end, round caps half discs).
TEST_F(PdfImport, StrokesEndAndTurnAsTheirStylesSay) {
    const std::string ell = "1 w 0 0 m 10 0 l 10 10 l S\n";
    const std::string square = "1 w 0 0 m 10 0 l 10 10 l 0 10 l h S\n";
    const double quarter_disc = M_PI / 16;
    const STROKE_CASE cases[] = {
        {"butt, miter (the defaults)", ell, 0, 1, 20},
        {"butt, bevel", "2 j " + ell, 0, 1, 19.875},
        {"butt, round join", "1 j " + ell, 0, 1, 19.75 + quarter_disc},
        {"square caps", "2 J " + ell, 0, 1, 21},
        {"round caps and join: traces", "1 J 1 j " + ell, 2, 0, 19.75 + 5 * quarter_disc},
        {"round caps, miter join", "1 J " + ell, 0, 1, 20 + 4 * quarter_disc},
        // At a right angle the miter is 1.41 widths long: a limit of 1 bevels it.
        {"miter over its limit", "1 M " + ell, 0, 1, 19.875},
        {"closed, miter", square, 0, 1, 40},
        {"closed, bevel", "2 j " + square, 0, 1, 39.5},
        // A closed path has no ends: with round joins its sides are round-ended traces.
        {"closed, round", "1 j " + square, 4, 0, 39 + 4 * quarter_disc},
        // A point: round caps draw a disc, square caps a square.
        {"dot, round", "1 J 1 w 5 5 m 5 5 l S\n", 0, 0, 4 * quarter_disc},
        {"dot, square", "2 J 1 w 5 5 m 5 5 l S\n", 0, 1, 1},
    };
    for (const STROKE_CASE& c : cases) {
        clear_database(true, true);
        ASSERT_TRUE(import({k_mm + c.content})) << c.name << ": " << g_last_error_text.str();
        const CONTENT got = content(1);
        if (c.traces > 0 || c.polygons > 0) {
            EXPECT_EQ(got.traces, c.traces) << c.name;
            EXPECT_EQ(got.polygons, c.polygons) << c.name;
        }
        EXPECT_NEAR(got.area, c.area, 0.005) << c.name;
    }
}

// Clip paths: what is painted shows only inside the clip and every clip it was set in, until the
// graphics state that set it is restored.
TEST_F(PdfImport, ClipPathsCutWhatIsPaintedUnderThem) {
    const FILL_CASE cases[] = {
        {"rectangle", "0 0 5 5 re W n 0 0 10 10 re f\n", 1, 25},
        {"even-odd clip", "0 0 10 10 re 2 2 5 5 re W* n 0 0 10 10 re f\n", 1, 75},
        {"nested", "0 0 6 10 re W n 0 4 10 6 re W n 0 0 10 10 re f\n", 1, 36},
        {"restored by Q", "q 0 0 5 10 re W n 0 0 10 10 re f Q 0 20 10 10 re f\n", 2, 150},
        {"stroke under a clip", "0 0 5 5 re W n 1 w 1 J 1 j 0 2 m 10 2 l S\n", 1, 5},
        {"clip off the paint", "20 20 5 5 re W n 0 0 10 10 re f\n", 0, 0},
    };
    for (const FILL_CASE& c : cases) {
        clear_database(true, true);
        const bool ok = import({k_mm + c.content});
        if (c.polygons == 0) {
            EXPECT_FALSE(layer_has_data(1)) << c.name;
            continue;
        }
        ASSERT_TRUE(ok) << c.name << ": " << g_last_error_text.str();
        const CONTENT got = content(1);
        EXPECT_EQ(got.polygons, c.polygons) << c.name;
        EXPECT_EQ(got.traces, 0) << c.name;
        EXPECT_NEAR(got.area, c.area, 0.01) << c.name;
    }
    // A clip holding all of a round-ended line leaves it a trace.
    clear_database(true, true);
    ASSERT_TRUE(import({k_mm + "0 0 100 100 re W n 1 w 1 J 1 j 1 2 m 10 2 l S\n"}));
    EXPECT_EQ(content(1).traces, 1);
    EXPECT_EQ(content(1).polygons, 0);
}

TEST_F(PdfImport, TextClipsLikeItsGlyphsAndStrokedTextClipsAreNamed) {
    ASSERT_TRUE(import({"BT /F1 20 Tf 10 10 Td (HI) Tj ET\n"}));
    const double text_area = content(1).area;
    // Render mode 7: the text only sets the clip; the page-wide fill then shows the letters.
    clear_database(true, true);
    ASSERT_TRUE(import({"BT /F1 20 Tf 7 Tr 10 10 Td (HI) Tj ET 0 0 200 200 re f\n"}))
        << g_last_error_text.str();
    EXPECT_NEAR(content(1).area, text_area, 0.01);
    // Render mode 5 strokes the text (not drawn, named) and clips by the glyphs' areas.
    clear_database(true, true);
    ASSERT_TRUE(import({"BT /F1 20 Tf 5 Tr 10 10 Td (HI) Tj ET 0 0 50 50 re f\n"}))
        << g_last_error_text.str();
    EXPECT_NEAR(content(1).area, text_area, 0.01);
    const std::vector<std::string> boxes = box_texts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("page 1: 1 stroked text"), std::string::npos) << boxes.back();
}

// A clip this reader does not follow (a soft mask, say) clips nothing and is named; a followed
// clip within it still clips.
TEST(PdfPageGerber, ClipsNotFollowedClipNothingAndAreNamed) {
    PDF_PAGE page;
    auto square = [](double x0, double y0, double side) {
        PDF_PAINT paint;
        paint.paths.push_back({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
        paint.closed.push_back(true);
        return paint;
    };
    page.clips.push_back({square(0, 0, 1), -1, false});
    page.clips.push_back({square(0, 0, 5), 0, true});
    page.paints.push_back(square(0, 0, 10));
    page.paints.back().clip = 0;
    page.paints.push_back(square(20, 0, 10));
    page.paints.back().clip = 1;
    page.clips_not_followed = 1;
    CString not_drawn;
    const std::string gerber = Farrow::pdf_page_gerber(page, 0, &not_drawn);
    EXPECT_STREQ(not_drawn.GetString(),
                 "1 clip by stroked text, an image or a soft mask (not applied)");
    // The first square whole; the second clipped away (the clip lies beside it).
    EXPECT_NE(gerber.find("X1000000Y1000000D01"), std::string::npos) << gerber;
    EXPECT_EQ(gerber.find("X2000000Y0D02"), std::string::npos) << gerber;
}

TEST_F(PdfImport, TextIsFilledAsGlyphOutlines) {
    // "HI" in 20-point Helvetica: the letters' bars, filled.
    ASSERT_TRUE(import({"BT /F1 20 Tf 10 10 Td (HI) Tj ET\n"})) << g_last_error_text.str();
    const CONTENT got = content(1);
    EXPECT_GE(got.polygons, 2);
    // The H and the I of Helvetica at 20 pt cover a few square millimetres.
    EXPECT_GT(got.area, 5);
    EXPECT_LT(got.area, 40);
}

TEST_F(PdfImport, EveryPageComesOntoTheOneLayer) {
    ASSERT_TRUE(import(
        {k_mm + "0 0 10 10 re f\n", k_mm + "20 0 10 10 re f\n", k_mm + "40 0 10 10 re f\n"}, 3))
        << g_last_error_text.str();
    EXPECT_EQ(content(3).polygons, 3);
    EXPECT_NEAR(content(3).area, 300, 0.01);
    EXPECT_FALSE(layer_has_data(4));
}

TEST_F(PdfImport, WhatIsNotGeometryIsNamed) {
    // A one-pixel inline image beside a square, and a dashed line.
    ASSERT_TRUE(import({k_mm + "0 0 10 10 re f q 5 0 0 5 20 20 cm BI /W 1 /H 1 /CS /G /BPC 8 ID "
                               "\x80 EI Q [1 1] 0 d 1 J 0 20 m 10 20 l S\n"}))
        << g_last_error_text.str();
    EXPECT_EQ(content(1).traces, 1);
    const std::vector<std::string> boxes = box_texts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("page 1: 1 image, 1 dashed line (drawn solid)"), std::string::npos)
        << boxes.back();
    EXPECT_NE(boxes.back().find("page.pdf"), std::string::npos) << boxes.back();
}

TEST_F(PdfImport, DamagedAndForeignFilesAreRefusedWithTheirName) {
    const std::string good = make_pdf({k_mm + "0 0 10 10 re f\n"});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "G04 not a PDF*\nM02*\n"},
        {"header only", "%PDF-1.4\n"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"binary noise", std::string(4096, '\xA5')},
    };
    for (const auto& c : cases) {
        clear_database(true, true);
        folder.write("bad.pdf", c.bytes);
        g_last_error_text = "";
        const bool ok = import_pdf(folder.file("bad.pdf").c_str(), 1);
        if (ok) {
            // A damaged file MuPDF repairs may still give its page.
            continue;
        }
        EXPECT_NE(g_last_error_text.str().find("bad.pdf"), std::string::npos)
            << c.name << ": " << g_last_error_text.str();
        EXPECT_FALSE(layer_has_data(1)) << c.name;
    }
    EXPECT_FALSE(import_pdf(folder.file("missing.pdf").c_str(), 1));
    EXPECT_NE(g_last_error_text.str().find("missing.pdf"), std::string::npos);
}

// Damaged copies of a page with a fill, a stroke, a curve and text: bytes changed, cut off or
// repeated at random places (fixed seed). Each is either read or refused with a message naming
// the file; none ends the program, and a read leaves no temporary file behind.
TEST_F(PdfImport, RandomlyDamagedFilesAreReadOrRefused) {
    const std::string good =
        make_pdf({k_mm + "0 0 10 10 re f 0.3 w 0 0 m 20 20 l S 10 5 m 10 8 8 10 5 10 c f\n"
                         "BT /F1 20 Tf 10 10 Td (QX) Tj ET\n"});
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int read = 0, refused = 0;
    for (int round = 0; round < 150; ++round) {
        std::string bytes = good;
        switch (round % 3) {
        case 0:
            for (int k = 0; k < 8; ++k)
                bytes[next(uint32_t(bytes.size()))] = char(next(256));
            break;
        case 1:
            bytes.resize(next(uint32_t(bytes.size())));
            break;
        case 2: {
            const size_t at = next(uint32_t(bytes.size()));
            bytes.insert(at, bytes.substr(next(uint32_t(bytes.size())), next(200)));
            break;
        }
        }
        clear_database(true, true);
        folder.write("damaged.pdf", bytes);
        g_last_error_text = "";
        if (import_pdf(folder.file("damaged.pdf").c_str(), 1)) {
            ++read;
        } else {
            ++refused;
            EXPECT_NE(g_last_error_text.str().find("damaged.pdf"), std::string::npos)
                << "round " << round << ": " << g_last_error_text.str();
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(PdfImport, TheImportCommandReadsItsKind) {
    folder.write("a.pdf", make_pdf({k_mm + "0 0 10 10 re f\n"}));
    folder.write("b.pdf", make_pdf({k_mm + "0 0 5 5 re f\n"}));
    EXPECT_STREQ(import_kind_name(13), "PDF");
    ASSERT_TRUE(
        import_files_of_kind(13, {folder.file("a.pdf").c_str(), folder.file("b.pdf").c_str()}, 2))
        << g_last_error_text.str();
    EXPECT_NEAR(content(2).area, 100, 0.01);
    EXPECT_NEAR(content(3).area, 25, 0.01);
}

} // namespace
