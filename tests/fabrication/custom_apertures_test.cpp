// Primitives of custom apertures made into elements: each primitive type becomes the element
// and aperture the operator expects (a square-ended line of an axis becomes a square-aperture
// trace along the longer side of its rectangle, a diagonal one a polygon unless rounded ends are
// allowed, a width of 0 the polygon-outline aperture), clear primitives land in scratch
// sublayers, and a pad of one D code replaced by its primitives comes back whole with Undo.
#include "fabrication/custom_apertures.h"

#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/element_items.h"
#include "foundation/messages.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "export/custom_shape_file.h"
#include "polyops/POLYGON_TRACER.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// "P C500.0 (x,y)", "T S2000.0 (x,y)-(x,y)", "A C300.0 r1000", "G 4": kind, shape letter and
// X.Y of the aperture, geometry; prefixed with '-' for a scratch sublayer; sorted.
std::vector<std::string> layer_elements(int table, int layer) {
    // Walks sublayers, regions and items of one layer in one table, so a test can compare a whole
    // layer with a list of short strings and sees an extra element as well as a missing one.
    std::vector<std::string> out;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                // The lowest bit of the sublayer number is the polarity: odd numbers hold paint
                // and get no prefix, even numbers are scratch and get '-'.
                std::string text = (s->number & 1) ? "" : "-";
                // Only kinds up to KIND_ARC are drawn with an aperture. For the others the slot is
                // not looked up and the aperture text stays empty.
                const APERTURE* a = r->kind <= KIND_ARC ? aperture_of_slot(r->slot) : nullptr;
                const std::string ap = a ? std::string(1, shape_letter(a->shape)) +
                                               std::to_string(a->x) + "." + std::to_string(a->y)
                                         : "";
                auto pt = [](const lPOINT& p) {
                    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
                };
                switch (r->kind) {
                case KIND_PAD:
                    text += "P " + ap + " " + pt(static_cast<PAD_ITEM*>(i)->pos);
                    break;
                case KIND_TRACE: {
                    // A copy is normalized, so the text does not depend on which end the trace was
                    // drawn from and the stored element keeps its direction.
                    END_PTS seg = static_cast<TRACE_ITEM*>(i)->seg;
                    seg.normalize();
                    text += "T " + ap + " " + pt(seg.p1) + "-" + pt(seg.p2);
                    break;
                }
                case KIND_ARC:
                    text +=
                        "A " + ap + " r" + std::to_string(static_cast<ARC_ITEM*>(i)->arc.radius);
                    break;
                case KIND_POLYGON:
                    // Counts the points of the first polygon of the group only. A square with a
                    // square hole therefore still reads "G 4", and tests that care about the hole
                    // must measure the area as well.
                    text +=
                        "G " + std::to_string(static_cast<POLY_ITEM*>(i)->group.polygons->count);
                    break;
                default:
                    text += "?";
                }
                out.push_back(text);
            }
    // Expected lists are compared item by item, so they must be written in this order. '-' sorts
    // before the letters, which puts scratch elements first.
    std::sort(out.begin(), out.end());
    return out;
}

// Joins the elements of both tables and sorts them again, so two states compare equal even when an
// element has moved from one table to the other, as happens when Undo hands elements back as the
// selection.
std::vector<std::string> both_tables(int layer) {
    std::vector<std::string> out = layer_elements(0, layer);
    for (const std::string& e : layer_elements(1, layer))
        out.push_back(e);
    std::sort(out.begin(), out.end());
    return out;
}

// Builds a custom aperture from the records that the callback appends. The result stays usable
// after the record buffer and the builder are gone. It carries the macro name "shape.gbr", which
// the import tests rely on as the name of the file written and read.
APERTURE custom_of(const std::function<void(PrimListBuffer&)>& fill) {
    PrimListBuffer records;
    fill(records);
    MACRO_BUILDER builder("shape.gbr");
    builder.add_list(records.header());
    APERTURE m;
    builder.assign_to(m);
    return m;
}

// One row of the parameterized test: the records to append, the rounded-ends setting and the
// elements wanted, listed in the sorted order that layer_elements gives.
struct PrimitiveCase {
    const char* name;
    std::function<void(PrimListBuffer&)> fill;
    bool rounded_ends;
    std::vector<std::string> expected; // at (1000, 2000) on layer 1
};

class PrimitiveElements : public UndoTestEnv, public ::testing::WithParamInterface<PrimitiveCase> {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        clear_dcode_table();
    }
    void TearDown() override {
        // The setting is global, so it is put back here. TearDown also runs after a failed ASSERT,
        // which keeps a rounded-ends case from changing the cases after it.
        g_rounded_ends_ok = false;
        UndoTestEnv::TearDown();
    }
};

TEST_P(PrimitiveElements, BecomeTheExpectedElements) {
    g_rounded_ends_ok = GetParam().rounded_ends;
    const APERTURE m = custom_of(GetParam().fill);
    ASSERT_EQ(m.shape, k_shape_custom);
    ASSERT_TRUE(make_primitives_at(m, lPOINT(1000, 2000), 1));
    // Reads table 0 alone, so an element that landed in the other table would show up as missing.
    EXPECT_EQ(layer_elements(0, 1), GetParam().expected);
    EXPECT_EQ(g_primitive_counts.elements, int(GetParam().expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimitiveElements,
    ::testing::Values(
        PrimitiveCase{"Circle",
                      [](PrimListBuffer& b) { b.append_circle(1, 500, 100, -100); },
                      false,
                      {"P C500.0 (1100,1900)"}},
        PrimitiveCase{"Rectangle",
                      [](PrimListBuffer& b) { b.append_rect(1, 600, 200, 0, 0); },
                      false,
                      {"P R600.200 (1000,2000)"}},
        PrimitiveCase{"SquareFromEqualSides",
                      [](PrimListBuffer& b) { b.append_rect(1, 300, 300, 0, 0); },
                      false,
                      {"P S300.0 (1000,2000)"}},
        PrimitiveCase{"Ring",
                      [](PrimListBuffer& b) { b.append_ring(1, 800, 300, 0, 0); },
                      false,
                      {"P C800.300 (1000,2000)"}},
        // 100 long and 20 wide (times 100): a square of 2000 drawing 8000 along the line.
        PrimitiveCase{"HorizontalSquareLine",
                      [](PrimListBuffer& b) {
                          // The rectangle is 10000 by 2000. A 2000 square reaches 1000 past its
                          // centre, so the trace is shortened by 1000 at each end to run from
                          // -4000 to 4000, and the offset of 1000 in x makes that -3000 to 5000.
                          b.append_line(1, k_prim_line_square, 2000, -5000, 0, 5000, 0);
                      },
                      false,
                      {"T S2000.0 (-3000,2000)-(5000,2000)"}},
        // Wider than long: the trace runs across the line, along the longer side.
        PrimitiveCase{"ShortWideVerticalLine",
                      [](PrimListBuffer& b) {
                          // The line is 2000 long and 6000 wide. The shorter side, 2000, becomes
                          // the square, and it travels 6000 - 2000 = 4000 in x: -2000 to 2000
                          // around the centre, or -1000 to 3000 after the offset.
                          b.append_line(1, k_prim_line_square, 6000, 0, -1000, 0, 1000);
                      },
                      false,
                      {"T S2000.0 (-1000,2000)-(3000,2000)"}},
        PrimitiveCase{"SquareLineAsLongAsWide",
                      [](PrimListBuffer& b) {
                          // Length and width are both 2000, so the square has 2000 - 2000 = 0 left
                          // to travel and the result is a pad instead of a trace of no length.
                          b.append_line(1, k_prim_line_square, 2000, 0, -1000, 0, 1000);
                      },
                      false,
                      {"P S2000.0 (1000,2000)"}},
        PrimitiveCase{
            "DiagonalSquareLineIsAPolygon",
            [](PrimListBuffer& b) { b.append_line(1, k_prim_line_square, 1000, 0, 0, 3000, 3000); },
            false,
            {"G 4"}},
        PrimitiveCase{
            "DiagonalSquareLineWithRoundedEnds",
            [](PrimListBuffer& b) { b.append_line(1, k_prim_line_square, 1000, 0, 0, 3000, 3000); },
            true,
            {"T C1000.0 (1000,2000)-(4000,5000)"}},
        PrimitiveCase{
            "ZeroWidthLineUsesThePolygonOutlineAperture",
            [](PrimListBuffer& b) { b.append_line(1, k_prim_line_square, 0, 0, 0, 3000, 3000); },
            false,
            {"T F-1.0 (1000,2000)-(4000,5000)"}},
        PrimitiveCase{
            "RoundLine",
            [](PrimListBuffer& b) { b.append_line(1, k_prim_line_round, 400, 0, 0, 3000, 1000); },
            false,
            {"T C400.0 (1000,2000)-(4000,3000)"}},
        PrimitiveCase{"Outline",
                      [](PrimListBuffer& b) {
                          // The closing point repeats the first one and is not kept as a corner:
                          // four points go in and the polygon counts 3.
                          b.append_outline(1, {{0, 0}, {2000, 0}, {0, 2000}, {0, 0}});
                      },
                      false,
                      {"G 3"}},
        PrimitiveCase{"ClearPrimitiveGoesToAScratchSublayer",
                      [](PrimListBuffer& b) {
                          b.append_circle(1, 2000, 0, 0);
                          b.append_circle(0, 500, 0, 0);
                      },
                      false,
                      {"-P C500.0 (1000,2000)", "P C2000.0 (1000,2000)"}}),
    [](const auto& info) { return std::string(info.param.name); });

class DcodePadsToPrimitives : public UndoTestEnv {};

// Covers pads in both tables and on two layers. The replacement must find them all, and a single
// Undo must restore them together with the flash count of the D code.
TEST_F(DcodePadsToPrimitives, ReplacesEveryPadAndUndoGivesThemBack) {
    const APERTURE m = custom_of([](PrimListBuffer& b) {
        b.append_rect(1, 2000, 1000, 0, 0);
        b.append_circle(0, 400, 0, 0);
    });
    ASSERT_TRUE(define_dcode(m, 20));
    pad(0, 1, 1, dcode_slot_of(20), 0, 0);
    pad(0, 1, 1, dcode_slot_of(20), 10000, 0);
    pad(1, 2, 1, dcode_slot_of(20), 0, 10000);
    // Each table is told the highest layer that was given a pad above: 1 for table 0 and 2 for
    // table 1.
    ELEMENT_TABLES[0].raise_highest(1);
    ELEMENT_TABLES[1].raise_highest(2);
    // Taken as text before the change, because the elements themselves are replaced and pointers
    // to them could not be compared afterwards.
    const auto before1 = both_tables(1);
    const auto before2 = both_tables(2);
    {
        // The inner block ends the scope object before Undo is called, so the whole replacement is
        // a finished step by then.
        UndoStepScope undo;
        ASSERT_TRUE(replace_dcode_pads_with_primitives(20));
    }
    // Three pads of two primitives each give 3 * 2 = 6 elements. The rectangle and the circle need
    // one D code each, shared by all three pads, hence 2 new ones.
    EXPECT_EQ(g_primitive_counts.pads, 3);
    EXPECT_EQ(g_primitive_counts.elements, 6);
    EXPECT_EQ(g_primitive_counts.new_dcodes, 2);
    // The D code itself stays in the table after its last pad is gone; only its flash count drops
    // to 0.
    EXPECT_EQ(find_dcode(20)->flashes, 0u);
    EXPECT_EQ(layer_elements(0, 1),
              (std::vector<std::string>{"-P C400.0 (0,0)", "-P C400.0 (10000,0)",
                                        "P R2000.1000 (0,0)", "P R2000.1000 (10000,0)"}));
    // This pad was placed in table 1, yet its primitives are expected in table 0.
    EXPECT_EQ(layer_elements(0, 2),
              (std::vector<std::string>{"-P C400.0 (0,10000)", "P R2000.1000 (0,10000)"}));
    ASSERT_TRUE(undo_available());
    CString message;
    EXPECT_TRUE(undo_last_step(&message)) << message.GetString();
    // Undo gives the pads back as the selection.
    EXPECT_EQ(both_tables(1), before1);
    EXPECT_EQ(both_tables(2), before2);
    EXPECT_EQ(find_dcode(20)->flashes, 3u);
}

// A plain circle has no primitives to be split into: the call returns false and the pad must still
// be there unchanged.
TEST_F(DcodePadsToPrimitives, RefusesAnApertureThatIsNotCustom) {
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 1000;
    ASSERT_TRUE(define_dcode(round, 40));
    pad(0, 1, 1, dcode_slot_of(40), 0, 0);
    EXPECT_FALSE(replace_dcode_pads_with_primitives(40));
    EXPECT_EQ(layer_elements(0, 1), std::vector<std::string>{"P C1000.0 (0,0)"});
}

// Only a custom shape that equals one standard shape can be converted. D30 is a single circle; D31
// has a rectangle as well and must stay custom.
TEST_F(DcodePadsToPrimitives, ConvertsCustomCirclesToBuiltInShapes) {
    ASSERT_TRUE(
        define_dcode(custom_of([](PrimListBuffer& b) { b.append_circle(1, 700, 0, 0); }), 30));
    ASSERT_TRUE(define_dcode(custom_of([](PrimListBuffer& b) {
                                 b.append_circle(1, 700, 0, 0);
                                 b.append_rect(1, 100, 2000, 0, 0);
                             }),
                             31));
    // The text reports converted D codes only, each on a new line that starts with the line break.
    // D31 is passed in too but leaves no trace in it.
    const CString text = convert_custom_to_builtin({30, 31});
    EXPECT_EQ(std::string(text.GetString()), "\nD30 converted to C");
    EXPECT_EQ(find_dcode(30)->aperture.shape, k_shape_circle);
    EXPECT_EQ(find_dcode(31)->aperture.shape, k_shape_custom);
}

// Writes a definition to a file, overwrites the D code with another shape, and reads the file
// back, so a matching result can come only from the file.
TEST_F(DcodePadsToPrimitives, ImportReadsTheShapeFileBackAsOneUndoStep) {
    const APERTURE m = custom_of([](PrimListBuffer& b) {
        b.append_rect(1, 20000, 10000, 0, 0);
        b.append_circle(0, 4000, 1000, 0);
    });
    ASSERT_TRUE(define_dcode(m, 50));
    TestFolder folder;
    const std::string dir = folder.path().string();
    ASSERT_TRUE(write_custom_shape_file(*find_dcode(50), false, dir.c_str()));
    // The D code changes; Import From File gives it the file's shape again.
    ASSERT_TRUE(
        define_dcode(custom_of([](PrimListBuffer& b) { b.append_circle(1, 10, 0, 0); }), 50));
    // The D code is looked up again after it was redefined instead of keeping a reference from
    // before. The file name comes from the macro name in that D code, which custom_of set to
    // "shape.gbr" both times.
    const CString text = import_custom_shape_file(*find_dcode(50), dir.c_str());
    EXPECT_EQ(std::string(text.GetString()),
              "D50 loaded from file '" + dir + "/shape.gbr' (GerberX)");
    const S_HEADER* h = find_dcode(50)->aperture.macro_header();
    ASSERT_NE(h, nullptr);
    // The same shape: as many records, the same polarities and boxes.
    EXPECT_EQ(h->list.count, m.macro_header()->list.count);
    EXPECT_EQ(h->list.summary, m.macro_header()->list.summary);
    lRECT got, want;
    all_bounding_box(&h->list, got);
    all_bounding_box(&m.macro_header()->list, want);
    EXPECT_EQ(got, want);
    // No undo scope is opened in this test, so the step comes from the import itself. Undo must
    // stop at the one-circle definition (1 record) and not go back to the first shape, which had
    // 2.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(find_dcode(50)->aperture.macro_header()->list.count, 1u);
    // A macro name that is no plain file name reads nothing.
    APERTURE bad = custom_of([](PrimListBuffer& b) { b.append_circle(1, 10, 0, 0); });
    std::strcpy(bad.macro_header()->name, "../shape.gbr");
    ASSERT_TRUE(define_dcode(bad, 51));
    // An import that fails returns an empty text and leaves the reason in g_last_error_code.
    EXPECT_TRUE(import_custom_shape_file(*find_dcode(51), dir.c_str()).IsEmpty());
    EXPECT_EQ(g_last_error_code, 58);
}

// A definition of the MDA type is written in the MDA form and read back from it: curved outlines
// stay curved (each arc given by its sweep and its centre), and the records, polarities and extent
// are the original's.
TEST_F(DcodePadsToPrimitives, ImportReadsTheMdaFormBack) {
    APERTURE m = custom_of([](PrimListBuffer& b) {
        b.append_polyset(1, lPOLYGROUP(lPOLY(END_PTS({-30000, 0}, {30000, 0}), 40000, 1)));
        // The third argument is a diameter, as the area check of the next test shows, so this is a
        // clear circle of 16000 centred on the left end of the long shape.
        b.append_polyset(0, lPOLYGROUP(lPOLY(-30000, 0, 16000)));
        b.append_rect(1, 20000, 10000, 0, 40000);
    });
    // Mode and name are set before define_dcode, so the definition in the table carries them and
    // the file is written in the MDA form under the .mda name.
    m.macro_header()->mode = 1;
    std::strcpy(m.macro_header()->name, "shape.mda");
    ASSERT_TRUE(define_dcode(m, 52));
    TestFolder folder;
    const std::string dir = folder.path().string();
    ASSERT_TRUE(write_custom_shape_file(*find_dcode(52), false, dir.c_str()));
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // the given text.
    ASSERT_EQ(folder.read("shape.mda").rfind("G04%APR,", 0), 0u);
    ASSERT_NE(folder.read("shape.mda").find("CUR,"), std::string::npos);
    ASSERT_TRUE(
        define_dcode(custom_of([](PrimListBuffer& b) { b.append_circle(1, 10, 0, 0); }), 52));
    // custom_of names every shape "shape.gbr", so the replacement must be renamed or the import
    // would look for the wrong file. Its mode is deliberately not touched here, so the mode of 1
    // checked below has to come from the file.
    std::strcpy(find_dcode(52)->aperture.macro_header()->name, "shape.mda");
    const CString text = import_custom_shape_file(*find_dcode(52), dir.c_str());
    EXPECT_EQ(std::string(text.GetString()), "D52 loaded from file '" + dir + "/shape.mda' (MDA)");
    const S_HEADER* h = find_dcode(52)->aperture.macro_header();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mode, 1);
    EXPECT_EQ(std::string(h->name), "shape.mda");
    EXPECT_EQ(h->list.count, m.macro_header()->list.count);
    EXPECT_EQ(h->list.summary, m.macro_header()->list.summary);
    // Counts the polygon-set records that still have arcs. Both of them do, while the rectangle is
    // another record type, hence 2. The type is tested first, so to_poly_group is called on
    // polygon sets only.
    int curved = 0;
    for_each_primitive_fn(&h->list, [&](const PRIM_TYPE* p) {
        curved += p->type == k_prim_polyset && p->to_poly_group()->has_arcs() ? 1 : 0;
        return true;
    });
    EXPECT_EQ(curved, 2);
    lRECT got, want;
    all_bounding_box(&h->list, got);
    all_bounding_box(&m.macro_header()->list, want);
    // One unit of tolerance per side: arcs go through text as a sweep and a centre, so their
    // extent may come back slightly rounded. The straight-sided test above compares boxes exactly.
    EXPECT_NEAR(got.xmin, want.xmin, 1);
    EXPECT_NEAR(got.ymin, want.ymin, 1);
    EXPECT_NEAR(got.xmax, want.xmax, 1);
    EXPECT_NEAR(got.ymax, want.ymax, 1);
}

// The plotter's outlines have no holes: a polygon-set record with a round hole is written cut
// open into pieces of its own polarity, which read back cover the square less the hole.
TEST_F(DcodePadsToPrimitives, AHoleStaysClearInTheMdaForm) {
    APERTURE m = custom_of([](PrimListBuffer& b) {
        lPOLYGROUP square(lPOLY(lRECT(-20000, -20000, 20000, 20000)));
        // The hole is allocated here and handed to the group; the test does not delete it.
        square.add_hole(new lPOLY(0, 0, 10000));
        b.append_polyset(1, square);
    });
    m.macro_header()->mode = 1;
    std::strcpy(m.macro_header()->name, "holed.mda");
    ASSERT_TRUE(define_dcode(m, 53));
    TestFolder folder;
    const std::string dir = folder.path().string();
    ASSERT_TRUE(write_custom_shape_file(*find_dcode(53), false, dir.c_str()));
    ASSERT_FALSE(import_custom_shape_file(*find_dcode(53), dir.c_str()).IsEmpty())
        << g_last_error_text.GetString();
    const S_HEADER* h = find_dcode(53)->aperture.macro_header();
    ASSERT_NE(h, nullptr);
    double area = 0;
    int pieces = 0;
    for_each_primitive_fn(&h->list, [&](const PRIM_TYPE* p) {
        // Fails if the hole had been written as a clear record on top of a full square, which
        // would give the right picture but the wrong polarity.
        EXPECT_EQ(p->polarity, 1);
        if (p->type == k_prim_polyset) {
            // Area can be negative depending on the direction of the outline, so the absolute
            // value is summed. Only the outline of each piece is measured.
            area += std::fabs(p->to_poly_group()->outline()->area());
            ++pieces;
        }
        return true;
    });
    EXPECT_GE(pieces, 2);
    // The square of 40000 less a hole of radius 5000: 1,600,000,000 - 78,539,816 = about
    // 1,521,460,184. The tolerance of 160,000 leaves room for the hole being made of approximated
    // or rounded curves.
    EXPECT_NEAR(area, 40000.0 * 40000.0 - M_PI * 5000.0 * 5000.0, 1e-4 * 40000.0 * 40000.0);
}

// Closed outlines drawn with a polygon-outline (F) aperture come into a shape built from the
// frame as traced contours (outline with its hole), beside the ordinary elements; an outline
// that leaves the frame is not taken.
class BuildShapeContours : public UndoTestEnv {
protected:
    // Defines the two apertures the tests draw with: D60, the polygon-outline one for the
    // contours, and D61, a circle of 1000 for the ordinary pad.
    void SetUp() override {
        UndoTestEnv::SetUp();
        clear_dcode_table();
        APERTURE f;
        f.reset(k_shape_fill);
        f.x = 1;
        ASSERT_TRUE(define_dcode(f, 60));
        APERTURE round;
        round.reset(k_shape_circle);
        round.x = 1000;
        ASSERT_TRUE(define_dcode(round, 61));
    }
    // Draws the box as four separate traces. The index (k + 1) % 4 takes the last trace back to
    // the first corner, so the outline is closed and can be traced as a contour.
    void square(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const lPOINT c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int k = 0; k < 4; ++k)
            trace(0, 1, 1, dcode_slot_of(60), END_PTS(c[k], c[(k + 1) % 4]));
        ELEMENT_TABLES[0].raise_highest(1);
    }
    // Net polygon area of a layer: the first polygon of each group is the outline and counts as
    // positive, the ones after it are holes and are subtracted. The kind is tested in the loop
    // condition, before an item is cast to a polygon.
    static double polygon_area(int layer) {
        double area = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->items.next; r->kind == KIND_POLYGON && i; i = i->next)
                    for (const lPOLY* p = static_cast<POLY_ITEM*>(i)->group.polygons; p;
                         p = p->next)
                        area += std::fabs(p->area()) *
                                (p == static_cast<POLY_ITEM*>(i)->group.polygons ? 1 : -1);
        return area;
    }
};

TEST_F(BuildShapeContours, TakeTheTracedOutlineWithItsHole) {
    square(0, 0, 10000, 10000);
    square(3000, 3000, 7000, 7000);
    pad(0, 1, 1, dcode_slot_of(61), 20000, 5000);
    ELEMENT_TABLES[0].raise_highest(1);
    // The frame must hold everything whole: the outer square ends at 10000 and the pad reaches
    // 20000 + 500 = 20500, both inside 22000 by 11000.
    ASSERT_TRUE(set_frame_rect(lRECT(-1000, -1000, 22000, 11000)));
    // Whatever another tracer run left in the options, the outlines stay where they are.
    g_trace_options.remove_sources = true;
    APERTURE built;
    // The result is kept and asserted only after the global option has been reset. An ASSERT here
    // would leave the test at once and pass the changed option on to later tests.
    const bool ok = build_custom_from_frame(built, true, 0);
    EXPECT_TRUE(g_trace_options.remove_sources) << "the options are given back";
    g_trace_options.remove_sources = false;
    ASSERT_TRUE(ok);
    // Two squares of four traces each and one pad: 4 + 4 + 1 = 9.
    EXPECT_EQ(int(layer_elements(0, 1).size()), 9) << "the outlines and the pad stay";
    ASSERT_EQ(built.shape, k_shape_custom);
    EXPECT_EQ(int(built.macro_header()->list.count), 2) << "the contour and the pad";
    EXPECT_EQ(box_texts().back(), "Shape primitives: Paint=2 Scratch=0");
    // Made into elements again at the same point: the pad and the polygon with its hole.
    ASSERT_TRUE(make_primitives_at(built, view_cursor(), 5));
    EXPECT_EQ(layer_elements(0, 5),
              (std::vector<std::string>{"G 4", "P C1000.0 (20000,5000)"}));
    // 100,000,000 - 16,000,000 = 84,000,000. This is what proves the hole survived, since "G 4"
    // describes the outer square alone.
    EXPECT_DOUBLE_EQ(polygon_area(5), 10000.0 * 10000 - 4000.0 * 4000);
}

TEST_F(BuildShapeContours, LeaveAnOutlineThatLeavesTheFrame) {
    square(0, 0, 10000, 10000);
    // The frame ends at x = 5000 while the square runs to 10000, so the outline is cut by it and
    // nothing else is there to build from.
    ASSERT_TRUE(set_frame_rect(lRECT(-1000, -1000, 5000, 11000)));
    APERTURE built;
    // Cleared first, so the code 21 checked below can come only from this call.
    g_last_error_code = 0;
    EXPECT_FALSE(build_custom_from_frame(built, false, 0));
    EXPECT_EQ(g_last_error_code, 21);
    EXPECT_NE(built.shape, k_shape_custom);
}

} // namespace
