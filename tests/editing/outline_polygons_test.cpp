// Convert To Polygons and Replace With Merged Polygons on real copper layers, checked against
// Clipper: the area the layer covers (paint united, scratch cut out, as Clipper computes it from
// the element outlines, tile by tile) stays what it was within 0.1 %; the merged polygons share no
// area; one undo step gives back the same elements. Per board layer: two layers of one board layer
// end as one set of polygons in the first. The layer Booleans (Region Clipping, AND, OR, MINUS) of
// ekf2's l1 and gnd give the areas Clipper gives for the chorded outlines within 1e-4, and their
// refusals run as a table.

#include "editing/outline_polygons.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/negative_to_positive.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "layers_dcodes/layer_booleans.h"
#include "polyops/element_outlines.h"
#include "polyops/set_operations.h"
#include "support/checkout_paths.h"
#include "support/clipper_paths.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/polygon_edit_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The outline groups of a layer's elements (tables 0 and 1), per sublayer number.
std::map<int32_t, std::vector<lPOLYGROUP>> sublayer_outlines(int layer) {
    std::map<int32_t, std::vector<lPOLYGROUP>> out;
    ELEMENT_OUTLINER outliner;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    lPOLYGROUP_CHAIN chain;
                    outliner.add_item(*r, i, lPOINT{0, 0}, chain);
                    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
                        if (!g->is_empty())
                            out[s->number].push_back(*g);
                }
    return out;
}

// A group as Clipper paths (coordinates scaled by 16), arcs as chords of a sagitta of at most a
// ten-thousandth of their radius: both sides of each comparison are chorded alike, and a
// circle keeps its area within 7e-5 of it.
ClipperLib::Paths chorded_paths(const lPOLYGROUP& g) {
    ClipperLib::Paths out;
    for (const lPOLY* p = g.polygons; p; p = p->next) {
        ClipperLib::Path path;
        for (const dPOINT& q : densified_ring(*p, 0.05, 1e-4))
            path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x * 16)),
                                                ClipperLib::cInt(std::llround(q.y * 16))));
        out.push_back(path);
    }
    return out;
}

double clipper_area(const ClipperLib::Paths& paths) {
    double a = 0;
    for (const ClipperLib::Path& p : paths)
        a += ClipperLib::Area(p);
    return a / 256.0;
}

ClipperLib::Paths clipper_combine(const ClipperLib::Paths& a, const ClipperLib::Paths& b,
                                  ClipperLib::ClipType op) {
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(op, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// A layer's sublayers as Clipper paths (chorded as above), in the layer's order.
struct ClipperSublayer {
    bool paint;
    ClipperLib::Paths paths;
};

std::vector<ClipperSublayer> clipper_sublayers(int layer) {
    std::vector<ClipperSublayer> subs;
    for (auto& [number, groups] : sublayer_outlines(layer)) {
        ClipperSublayer& sub = subs.emplace_back();
        sub.paint = (number & 1) != 0;
        for (lPOLYGROUP& g : groups) {
            const ClipperLib::Paths p = chorded_paths(g);
            sub.paths.insert(sub.paths.end(), p.begin(), p.end());
        }
    }
    return subs;
}

// What the layer shows, from its sublayers' paths `sets[first ...]`: each
// sublayer united, painted ones added, clear ones taken away; clear sublayers below the first
// painted one take nothing.
ClipperLib::Paths clipper_layer_of(const std::vector<ClipperSublayer>& subs,
                                   const std::vector<ClipperLib::Paths>& sets, size_t first) {
    ClipperLib::Paths result;
    bool started = false;
    for (size_t k = 0; k < subs.size(); ++k) {
        ClipperLib::Paths united;
        ClipperLib::Clipper c;
        c.AddPaths(sets[first + k], ClipperLib::ptSubject, true);
        c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        if (!started) {
            if (subs[k].paint) {
                result = united;
                started = true;
            }
            continue;
        }
        result = clipper_combine(result, united,
                                 subs[k].paint ? ClipperLib::ctUnion : ClipperLib::ctDifference);
    }
    return result;
}

// The area of `combine` applied to what each of the layers shows and to the further path sets
// `extra` (in that order), by Clipper, tile by tile (clipper_area_in_tiles): on a whole board
// layer one sweep costs many times what the tiles cost together.
using CombinePictures = std::function<ClipperLib::Paths(const std::vector<ClipperLib::Paths>&)>;

double clipper_layers_area(std::initializer_list<int> layers,
                           const std::vector<ClipperLib::Paths>& extra,
                           const CombinePictures& combine) {
    std::vector<std::vector<ClipperSublayer>> per_layer;
    std::vector<ClipperLib::Paths> inputs;
    for (int layer : layers) {
        per_layer.push_back(clipper_sublayers(layer));
        for (const ClipperSublayer& sub : per_layer.back())
            inputs.push_back(sub.paths);
    }
    inputs.insert(inputs.end(), extra.begin(), extra.end());
    return clipper_area_in_tiles(inputs, [&](const std::vector<ClipperLib::Paths>& cut) {
        std::vector<ClipperLib::Paths> pictures;
        size_t first = 0;
        for (const std::vector<ClipperSublayer>& subs : per_layer) {
            pictures.push_back(clipper_layer_of(subs, cut, first));
            first += subs.size();
        }
        pictures.insert(pictures.end(), cut.begin() + ptrdiff_t(first), cut.end());
        return combine(pictures);
    });
}

// The area of the union of what the layers show.
double clipper_union_area(std::initializer_list<int> layers) {
    return clipper_layers_area(layers, {}, [](const std::vector<ClipperLib::Paths>& pictures) {
        ClipperLib::Paths all;
        for (const ClipperLib::Paths& p : pictures)
            all = clipper_combine(all, p, ClipperLib::ctUnion);
        return all;
    });
}

int count_kind(int layer, int kind) {
    int n = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == kind)
                    n += r->item_count();
    return n;
}

int count_elements(int layer) {
    int n = 0;
    for (int k = KIND_PAD; k <= KIND_PATH; ++k)
        n += count_kind(layer, k);
    return n;
}

class OutlinePolygons : public PolygonEditEnv {
protected:
    void import(const char* relative, int layer) {
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, relative, layer));
        ASSERT_GT(count_elements(layer), 0) << relative;
    }
};

struct BoardFile {
    const char* path;
};

class ConvertAndMerge : public OutlinePolygons, public ::testing::WithParamInterface<BoardFile> {};

TEST_P(ConvertAndMerge, ConvertToPolygonsKeepsTheAreaAndUndoes) {
    ASSERT_NO_FATAL_FAILURE(import(GetParam().path, 1));
    clear_undo();
    const double before = clipper_union_area({1});
    ASSERT_GT(before, 0);
    const auto signature = job_signature();
    const int elements = count_elements(1);
    ASSERT_GT(select_all(true), 0);
    int converted = 0, made = 0;
    edit([&] { converted = convert_selection_to_polygons(made); });
    EXPECT_GT(converted, 0);
    EXPECT_LE(converted, elements);
    EXPECT_GE(made, converted);
    // Everything with area became polygons: nothing else is left but elements without area.
    EXPECT_EQ(count_kind(1, KIND_POLYGON), made + 0) << "no polygons were there before";
    EXPECT_EQ(count_elements(1) - made, elements - converted);
    const double after = clipper_union_area({1});
    EXPECT_NEAR(after, before, before * 1e-3);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

TEST_P(ConvertAndMerge, MergedPolygonsCoverTheLayerOnceAndUndo) {
    ASSERT_NO_FATAL_FAILURE(import(GetParam().path, 1));
    clear_undo();
    const double before = clipper_union_area({1});
    const auto signature = job_signature();
    const int elements = count_elements(1);
    ASSERT_GT(select_all(true), 0);
    MERGE_COUNTS counts;
    edit([&] { merge_selection_into_polygons(false, counts); });
    EXPECT_EQ(counts.merged, elements);
    EXPECT_GT(counts.polygons, 0);
    EXPECT_LT(counts.polygons, elements);
    EXPECT_EQ(count_elements(1), counts.polygons);
    // The merged polygons share no area: their areas add up to the area they cover.
    double sum = 0;
    for (const auto& [number, groups] : sublayer_outlines(1))
        for (const lPOLYGROUP& g : groups)
            sum += std::fabs(g.area());
    const double after = clipper_union_area({1});
    EXPECT_NEAR(after, before, before * 1e-3);
    EXPECT_NEAR(sum, after, after * 1e-4);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

INSTANTIATE_TEST_SUITE_P(RealLayers, ConvertAndMerge,
                         ::testing::Values(BoardFile{"gerbv/example/ekf2/l1.grb"},
                                           BoardFile{
                                               "gerbv/example/hellboard/hellboard.front.gbr"}));

TEST_F(OutlinePolygons, PerBoardLayerMergesIntoTheFirstLayerOnce) {
    ASSERT_NO_FATAL_FAILURE(import("gerbv/example/ekf2/l1.grb", 1));
    ASSERT_NO_FATAL_FAILURE(import("gerbv/example/ekf2/gnd.grb", 2));
    ASSERT_NO_FATAL_FAILURE(import("gerbv/example/ekf2/l2.grb", 3));
    LAYER_DESCRIPTORS[1].bnum = 1;
    LAYER_DESCRIPTORS[2].bnum = 1;
    LAYER_DESCRIPTORS[3].bnum = 3;
    const double want = clipper_union_area({1, 2});
    // Layer 3 (another board layer) keeps its area; measured as layers 1 and 2 are, which
    // costs a fraction of GEOS's union of its outlines.
    const double layer3 = clipper_union_area({3});
    clear_undo();
    const auto signature = job_signature();
    ASSERT_GT(select_all(true), 0);
    MERGE_COUNTS counts;
    edit([&] { merge_selection_into_polygons(true, counts); });
    EXPECT_EQ(count_elements(2), 0);
    EXPECT_EQ(count_kind(1, KIND_POLYGON), count_elements(1));
    EXPECT_NEAR(clipper_union_area({1}), want, want * 1e-4);
    EXPECT_NEAR(clipper_union_area({3}), layer3, layer3 * 1e-3);
    EXPECT_EQ(count_elements(1) + count_elements(3), counts.polygons);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
}

TEST_F(OutlinePolygons, NegativeConversionNeedsAFrame) {
    lPOLYGROUP_CHAIN square;
    square.push_front(new lPOLYGROUP(lPOLY(lRECT(0, 0, 100, 100))));
    EXPECT_THROW(invert_within_frame(square, lRECT::empty()), KRV_EXC_BASE);
    try {
        invert_within_frame(square, lRECT(0, 0, 0, 500));
        ADD_FAILURE() << "a flat frame was taken";
    } catch (const KRV_EXC_BASE& e) {
        EXPECT_STREQ(e.message().GetString(), "Frame has 0 dimensions");
    }
    const lPOLYGROUP_CHAIN framed = invert_within_frame(square, lRECT(-100, -100, 200, 200));
    EXPECT_NEAR(framed.area(), 300.0 * 300 - 100.0 * 100, 1);
}

// The layer Booleans of ekf2's l1 (layer 1) and gnd (layer 2) against Clipper.
struct BooleanCase {
    const char* name;
    int op; // 0 Region Clipping, 1 AND, 2 OR, 3 MINUS
    ClipperLib::ClipType clip;
};

class LayerBooleans : public OutlinePolygons, public ::testing::WithParamInterface<BooleanCase> {};

const char* clip_name(ClipperLib::ClipType clip) {
    return clip == ClipperLib::ctIntersection ? "intersection"
           : clip == ClipperLib::ctUnion      ? "union"
                                              : "difference";
}

// FNV-1a of the layers' Clipper paths (each sublayer's paint and points), as 16 hexadecimal
// digits: the print of the input Clipper's committed areas were computed from.
std::string layers_print(std::initializer_list<int> layers) {
    uint64_t h = 1469598103934665603ull;
    const auto add = [&](int64_t v) {
        for (int k = 0; k < 8; ++k)
            h = (h ^ uint64_t((v >> (8 * k)) & 0xff)) * 1099511628211ull;
    };
    for (int layer : layers)
        for (const ClipperSublayer& sub : clipper_sublayers(layer)) {
            add(sub.paint ? 1 : 2);
            for (const ClipperLib::Path& p : sub.paths) {
                add(int64_t(p.size()));
                for (const ClipperLib::IntPoint& q : p)
                    add(q.X), add(q.Y);
            }
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Clipper's area of the operation on what ekf2's l1 and gnd show: committed
// (tests/editing/data/ekf2_layer_booleans.txt, written by
// scripts/make_ekf2_layer_booleans_fixture.sh) with the print of the layers' paths; computed here
// when the layers are no longer those (which fails the case until the line is written again) or
// when QUILLON_WRITE_LAYER_BOOLEAN_AREAS names the file the script collects the lines in.
double ekf2_clipper_area(ClipperLib::ClipType clip) {
    const std::string fixture =
        std::string(QUILLON_SOURCE_DIR) + "/tests/editing/data/ekf2_layer_booleans.txt";
    const std::string print = layers_print({1, 2});
    const char* write_to = std::getenv("QUILLON_WRITE_LAYER_BOOLEAN_AREAS");
    if (!write_to) {
        std::ifstream in(fixture);
        std::string line, name, their_print;
        double area = 0;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            words.imbue(std::locale::classic());
            if (!line.empty() && line[0] != '#' && words >> name >> their_print >> area &&
                name == clip_name(clip) && their_print == print)
                return area;
        }
        ADD_FAILURE() << "no line for " << clip_name(clip) << " with print " << print << " in "
                      << fixture << ": run scripts/make_ekf2_layer_booleans_fixture.sh";
    }
    const double area =
        clipper_layers_area({1, 2}, {}, [&](const std::vector<ClipperLib::Paths>& pictures) {
            return clipper_combine(pictures[0], pictures[1], clip);
        });
    if (write_to) {
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line.precision(17);
        line << clip_name(clip) << " " << print << " " << area << "\n";
        std::ofstream(write_to, std::ios::app) << line.str();
    }
    return area;
}

TEST_P(LayerBooleans, AreaIsClippersAndUndoGivesTheLayerBack) {
    const BooleanCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(import("gerbv/example/ekf2/l1.grb", 1));
    ASSERT_NO_FATAL_FAILURE(import("gerbv/example/ekf2/gnd.grb", 2));
    const double want = ekf2_clipper_area(c.clip);
    ASSERT_GT(want, 0);
    clear_undo();
    const auto signature = job_signature();
    int result = 0;
    switch (c.op) {
    case 0:
        EXPECT_TRUE(intersect_layers(1, 2));
        EXPECT_NE(std::string(g_status_text.GetString()).find("replaced with"), std::string::npos);
        break;
    case 1:
        result = layer_and(1, 2);
        EXPECT_GT(result, 0);
        break;
    case 2:
        result = layer_or(1, 2);
        EXPECT_GT(result, 0);
        break;
    default:
        result = layer_minus(1, 2);
        EXPECT_GT(result, 0);
        break;
    }
    const double got = clipper_union_area({1});
    EXPECT_NEAR(got, want, want * 1e-4) << c.name;
    EXPECT_GT(count_elements(2), 0) << "the other layer stays";
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
    EXPECT_FALSE(undo_available()) << "one step only";
}

INSTANTIATE_TEST_SUITE_P(Ekf2, LayerBooleans,
                         ::testing::Values(BooleanCase{"RegionClipping", 0,
                                                       ClipperLib::ctIntersection},
                                           BooleanCase{"And", 1, ClipperLib::ctIntersection},
                                           BooleanCase{"Or", 2, ClipperLib::ctUnion},
                                           BooleanCase{"Minus", 3, ClipperLib::ctDifference}),
                         [](const auto& info) { return std::string(info.param.name); });

// Refusals: each leaves the job as it was and records nothing.
struct RefusalCase {
    const char* name;
    int op; // 0 Region Clipping, 1 AND
    int a, b;
    unsigned state_a;       // layer a's state bits besides Visible
    bool scratch_sublayers; // layer a gets a second and a third sublayer
    const char* text;
};

class LayerBooleanRefusals : public OutlinePolygons,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LayerBooleanRefusals, RefuseWithTheirText) {
    const RefusalCase& c = GetParam();
    pad(0, 1, 1, slot(10), 0, 0);
    pad(0, 2, 1, slot(11), 0, 0);
    if (c.scratch_sublayers) {
        pad(0, 1, 2, slot(12), 0, 0);
        pad(0, 1, 3, slot(12), 500, 0);
    }
    LAYER_DESCRIPTORS[1].state |= uint8_t(c.state_a);
    clear_undo();
    const auto signature = job_signature();
    std::string text;
    try {
        if (c.op == 0)
            intersect_layers(c.a, c.b);
        else
            layer_and(c.a, c.b);
    } catch (const KRV_EXC_BASE& e) {
        text = e.message().GetString();
        if (text.empty())
            text = g_last_error_text.GetString();
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(job_signature(), signature);
    EXPECT_FALSE(undo_available());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerBooleanRefusals,
    ::testing::Values(
        RefusalCase{"SameLayers", 0, 1, 1, 0, false, "Layer numbers to intersect must be distinct"},
        RefusalCase{"EmptyOther", 0, 1, 5, 0, false, "There is no data to intersect"},
        RefusalCase{"BadNumber", 0, 1, 256, 0, false,
                    "Error 158:\nInvalid layer number: 256\nMust be between 1 and 255"},
        RefusalCase{"Negative", 1, 1, 2, 2, false, "Can't intersect negative layer 1"},
        RefusalCase{"PaintAndScratch", 1, 1, 2, 0, true,
                    "Can't intersect. Try first running \"Edit > Paint And Scratch > Scratch "
                    "Holes To Polygons\" on source layer 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// numpres's component mask (%IPNEG) made positive inside a board outline that cuts off the
// right tenth of it: the area it shows inside the outline stays what it was (Clipper), pads
// wholly outside the outline are deleted in a first undo step, and two Undos give the job back.
TEST_F(OutlinePolygons, NegativeMaskBecomesPositiveInsideTheBoardOutline) {
    ASSERT_NO_FATAL_FAILURE(
        import("gerbv/example/numpres/numpres.pcb.output_componentmask.grb", 1));
    ASSERT_TRUE(layer_desc(1).is_negative());
    lRECT box = lRECT::empty();
    for (const auto& [number, groups] : sublayer_outlines(1))
        for (const lPOLYGROUP& g : groups) {
            lRECT b;
            poly_chain_bbox(b, g.polygons);
            box.include(b);
        }
    ASSERT_FALSE(box.is_inverted());
    const lRECT board(box.xmin - 1000, box.ymin - 1000, int32_t(box.xmax - box.width() / 10),
                      box.ymax + 1000);
    {
        EL_PLACE{0, 2, 1}.add_region(KIND_POLYGON, NO_SLOT);
        ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(board))));
    }
    LAYER_DESCRIPTORS[2].type = k_lt_bol;
    lPOLYGROUP board_group{lPOLY(board)};
    const ClipperLib::Paths outline = chorded_paths(board_group);
    // What the negative layer shows inside the outline: the outline minus the layer's area.
    const double want =
        clipper_layers_area({1}, {outline}, [](const std::vector<ClipperLib::Paths>& pictures) {
            return clipper_combine(pictures[1], pictures[0], ClipperLib::ctDifference);
        });
    ASSERT_GT(want, 0);
    clear_undo();
    const auto signature = job_signature();
    const int elements = count_elements(1);
    LAYER_CHOOSER_BASE set;
    set.set(1, true);
    EXPECT_EQ(convert_negative_to_positive(set), 1);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Layer 1 converted to positive");
    EXPECT_FALSE(layer_desc(1).is_negative());
    const int after = count_elements(1);
    EXPECT_LT(after, elements + 1) << "pads outside the outline are deleted";
    EXPECT_GT(elements + 1 - after, 0);
    const double got =
        clipper_layers_area({1}, {outline}, [](const std::vector<ClipperLib::Paths>& pictures) {
            return clipper_combine(pictures[0], pictures[1], ClipperLib::ctIntersection);
        });
    EXPECT_NEAR(got, want, want * 1e-4);
    ASSERT_TRUE(undo_last_step());
    EXPECT_TRUE(layer_desc(1).is_negative());
    EXPECT_LT(count_elements(1), elements) << "the trimming is a step of its own";
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), signature);
    EXPECT_EQ(count_elements(1), elements);
}

TEST_F(OutlinePolygons, NegativeConversionWithoutOutlineOrFrameIsRefused) {
    pad(0, 1, 1, slot(10), 0, 0);
    LAYER_DESCRIPTORS[1].state |= LAYER_NEGATIVE;
    LAYER_CHOOSER_BASE set;
    set.set(1, true);
    try {
        convert_negative_to_positive(set);
        SUCCEED() << "a job frame was set";
    } catch (const KRV_EXC_BASE& e) {
        EXPECT_STREQ(e.message().GetString(),
                     "Frame is empty. You need a frame or board outline layer");
        EXPECT_TRUE(layer_desc(1).is_negative());
    }
    LAYER_CHOOSER_BASE positive;
    positive.set(3, true);
    EXPECT_EQ(convert_negative_to_positive(positive), 0);
    EXPECT_EQ(std::string(g_status_text.GetString()), "There are no negative layers to process");
}

} // namespace
