// Window, touching-window and line selections and the list of elements overlapping the
// crosshair on real boards, against shapely (Debian python3-shapely, run by
// shapely_selection_oracle.py beside this file): the board's elements and random frames, lines
// and points go to the script as plain text, and the engine must select exactly the elements
// shapely finds inside, meeting or under them. Elements within a hair of a frame, line or point
// are not judged (densified arcs and circles); each query must judge most of its elements.
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polysets/frame_pad_outline.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "view/closest_search.h"
#include "view/element_descriptions.h"
#include "view/overlap_list.h"
#include "view/selection_aperture_env.h"
#include "view/selection_engine.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string k_data = QUILLON_TESTDATA_DIR;
// Debian's own interpreter, the one python3-shapely installs into.
const char* const k_python = "/usr/bin/python3";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/view/shapely_selection_oracle.py";

// One clockwise arc as a dense polyline from its start to its end: chords of 1/64 radian.
std::vector<dPOINT> arc_points(const lARC& a) {
    return densified_arc(a, a.radius * (1 - std::cos(1.0 / 128)), 16);
}

// What the script reads of an element, and what the element is in the overlap list.
struct ELEMENT {
    const ITEM_LINK* item;
    std::string line; // its report line
};

class SelectionShapelyTest : public SelectionApertureEnv,
                             public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        // As the program does: a line meets a pad's true aperture outline.
        install_frame_pad_outline_builder();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        ASSERT_TRUE(std::filesystem::exists(k_python)) << k_python << " is missing";
        ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()),
                  0)
            << "python3-shapely is not installed (scripts/install-deps.sh)";
    }

    void TearDown() override {
        g_frame_pad_outline_builder = nullptr;
        SelectionApertureEnv::TearDown();
    }

    void import_board(const std::string& name) {
        const bool core = name == "core";
        const std::string folder =
            k_data + (core ? "/tracespace/boards/core/" : "/tracespace/boards/arduino-uno/");
        const std::vector<std::string> files =
            core ? std::vector<std::string>{"core.GTL", "core.GBL"}
                 : std::vector<std::string>{"arduino-uno.cmp", "arduino-uno.sol"};
        int layer = 1;
        for (const std::string& f : files) {
            init_gerber_options(g_import_options, true);
            g_import_kind = 0;
            ASSERT_TRUE(import_gerber_file((folder + f).c_str(), layer++))
                << f << ": " << g_last_error_text.GetString();
        }
    }

    // Every element of the unselected table as script lines; ids index elements_.
    std::string export_elements() {
        std::ostringstream out;
        out.precision(17);
        for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        export_element(out, r, i, l, s->number);
        return out.str();
    }

    void export_element(std::ostringstream& out, REGION* r, ITEM_LINK* i, int layer, int sublayer) {
        const size_t id = elements_.size();
        ELEMENT_VALUE v;
        v.load(DBP{r, i});
        v.table = 0;
        v.layer = layer;
        v.sublayer = sublayer;
        elements_.push_back({i, describe_element_line(v).GetString()});
        slack_.push_back(0);
        ids_[i] = id;
        const APERTURE* a = aperture_of_slot(r->slot);
        const bool round = a && a->shape == k_shape_circle && a->x > 0;
        switch (r->kind) {
        case KIND_PAD: {
            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
            out << "E " << id << " pad " << p.x << " " << p.y;
            if (round) {
                out << " circle " << a->x << "\n";
            } else if (a && a->rotation == 0 && a->x > 0 &&
                       (a->shape == k_shape_square || a->shape == k_shape_rectangle)) {
                const int32_t h = a->shape == k_shape_square || a->y == 0 ? a->x : a->y;
                out << " rect " << a->x << " " << h << "\n";
            } else {
                out << " other\n";
                unjudged(out, v);
            }
            break;
        }
        case KIND_TRACE: {
            const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
            out << "E " << id << " trace " << e.p1.x << " " << e.p1.y << " " << e.p2.x << " "
                << e.p2.y << " " << (round ? a->x : 0) << "\n";
            if (!round)
                unjudged(out, v);
            break;
        }
        case KIND_ARC: {
            const lARC& arc = static_cast<ARC_ITEM*>(i)->arc;
            const std::vector<dPOINT> pts = arc_points(arc);
            // The polyline runs inside the arc by at most its chords' sagitta, and its ends lie off
            // the circle by as much as the stored radius misses them.
            const double half_chord = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y) / 2;
            const double r = arc.radius;
            const lPOINT s0 = arc.start_abs(), s1 = arc.end_abs();
            slack_.back() =
                r - std::sqrt(std::max(0.0, r * r - half_chord * half_chord)) +
                std::fabs(std::hypot(double(s0.x) - arc.centre.x, double(s0.y) - arc.centre.y) -
                          r) +
                std::fabs(std::hypot(double(s1.x) - arc.centre.x, double(s1.y) - arc.centre.y) -
                          r) +
                0.01;
            out << "E " << id << " arc " << (round ? a->x : 0) << " " << pts.size();
            for (const dPOINT& p : pts)
                out << " " << p.x << " " << p.y;
            out << "\n";
            if (!round)
                unjudged(out, v);
            break;
        }
        case KIND_POLYGON: {
            const lPOLYGROUP& g = static_cast<POLY_ITEM*>(i)->group;
            if (g.polygons)
                slack_.back() = 0.51;
            out << "E " << id << " poly";
            write_group_rings(out, g, 0.5);
            out << "\n";
            break;
        }
        default:
            ADD_FAILURE() << "an element of kind " << int(r->kind) << " on a Gerber layer";
        }
    }

    // The overlap list judges elements drawn with no size, and pads and traces of shapes the
    // script does not model, by rules of their own: points in their reach are not judged.
    static void unjudged(std::ostringstream& out, const ELEMENT_VALUE& v) {
        const lRECT b = v.bounding_box();
        out << "X " << b.xmin << " " << b.ymin << " " << b.xmax << " " << b.ymax << "\n";
    }

    // Runs the script over the elements and queries; its answer lines.
    std::vector<std::string> oracle(const std::string& elements, const std::string& queries) {
        const std::string in = folder_.file("oracle_in.txt"), out = folder_.file("oracle_out.txt");
        std::ofstream(in) << elements << queries;
        const std::string run = std::string(k_python) + " " + k_oracle + " " + in + " " + out;
        EXPECT_EQ(std::system(run.c_str()), 0) << run;
        std::vector<std::string> lines;
        std::ifstream answer(out);
        for (std::string line; std::getline(answer, line);)
            lines.push_back(line);
        return lines;
    }

    // "<kind> a b | c d" into the two id sets.
    static void read_answer(const std::string& line, std::set<size_t>& chosen,
                            std::set<size_t>& unsure) {
        std::istringstream in(line.substr(2));
        std::set<size_t>* into = &chosen;
        for (std::string word; in >> word;) {
            if (word == "|")
                into = &unsure;
            else
                into->insert(std::stoul(word));
        }
    }

    std::set<size_t> selected_ids() {
        std::set<size_t> out;
        for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        auto it = ids_.find(i);
                        if (it != ids_.end())
                            out.insert(it->second);
                    }
        return out;
    }

    std::vector<ELEMENT> elements_;
    // How far the script's measure of each element may lie from the true one (densified arcs).
    std::vector<double> slack_;
    std::map<const ITEM_LINK*, size_t> ids_;
    TestFolder folder_;
};

struct FRAME_QUERY {
    char kind; // 'W' window, 'T' touching window, 'L' line
    END_PTS frame;
};

TEST_P(SelectionShapelyTest, FramesAndLinesSelectWhatShapelyFinds) {
    import_board(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const std::string elements = export_elements();
    ASSERT_GT(elements_.size(), 100u);
    const lRECT board = extent_all_tables(false, false, true, 0);
    std::mt19937 rng(35);
    const double w = double(board.xmax) - board.xmin, h = double(board.ymax) - board.ymin;
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<FRAME_QUERY> queries;
    std::ostringstream text;
    for (int k = 0; k < 36; ++k) {
        const char kind = "WTL"[k % 3];
        // Frames from a twentieth to a third of the board; lines across a good part of it.
        const double fw = w * (0.05 + 0.3 * u(rng)), fh = h * (0.05 + 0.3 * u(rng));
        const lPOINT a(int32_t(board.xmin + u(rng) * (w - fw)),
                       int32_t(board.ymin + u(rng) * (h - fh)));
        END_PTS f;
        if (kind == 'L')
            f = END_PTS(a,
                        lPOINT(int32_t(board.xmin + u(rng) * w), int32_t(board.ymin + u(rng) * h)));
        else
            f = END_PTS(a, lPOINT(a.x + int32_t(fw), a.y + int32_t(fh)));
        queries.push_back({kind, f});
        text << kind << " " << f.p1.x << " " << f.p1.y << " " << f.p2.x << " " << f.p2.y << "\n";
    }
    const std::vector<std::string> answers = oracle(elements, text.str());
    ASSERT_EQ(answers.size(), queries.size());

    size_t judged = 0, selected = 0;
    for (size_t q = 0; q < queries.size(); ++q) {
        std::set<size_t> expected, unsure;
        read_answer(answers[q], expected, unsure);
        const int mode = queries[q].kind == 'W' ? 0 : queries[q].kind == 'T' ? 1 : 2;
        select_by_frame(0, operation_layer_set(), &queries[q].frame, mode, true);
        std::set<size_t> got;
        for (size_t id : selected_ids())
            if (!unsure.count(id))
                got.insert(id);
        EXPECT_EQ(got, expected) << queries[q].kind << " " << queries[q].frame.p1.x << ","
                                 << queries[q].frame.p1.y << " " << queries[q].frame.p2.x << ","
                                 << queries[q].frame.p2.y;
        // Only a sliver of the board is too near a frame to judge.
        EXPECT_LT(unsure.size(), elements_.size() / 10) << answers[q].substr(0, 200);
        judged += elements_.size() - unsure.size();
        selected += expected.size();
        select_all(false);
    }
    EXPECT_GT(selected, 100u) << "the frames selected almost nothing";
    EXPECT_GT(judged, queries.size() * elements_.size() * 9 / 10);
}

TEST_P(SelectionShapelyTest, OverlapListEqualsShapelyPointInShape) {
    import_board(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const std::string elements = export_elements();
    const lRECT board = extent_all_tables(false, false, true, 0);
    std::mt19937 rng(43);
    std::uniform_int_distribution<int32_t> x(board.xmin, board.xmax), y(board.ymin, board.ymax);
    std::vector<lPOINT> points;
    std::ostringstream text;
    for (int k = 0; k < 400; ++k) {
        points.push_back(lPOINT(x(rng), y(rng)));
        text << "P " << points.back().x << " " << points.back().y << "\n";
    }
    const std::vector<std::string> answers = oracle(elements, text.str());
    ASSERT_EQ(answers.size(), points.size());

    int judged = 0, covered = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        if (answers[k] == "C skip")
            continue;
        std::set<size_t> expected, unsure;
        read_answer(answers[k], expected, unsure);
        if (!unsure.empty())
            continue; // a point on the edge of some element
        std::multiset<std::string> want;
        for (size_t id : expected)
            want.insert(elements_[id].line);
        // The list's element lines: after the two heading lines and the blank one, up to the
        // closing remarks.
        std::multiset<std::string> got;
        std::istringstream list(overlapping_elements_text(points[k], 0).GetString());
        std::string line;
        for (int head = 0; head < 3 && std::getline(list, line); ++head) {
        }
        while (std::getline(list, line))
            if (line.rfind("Layer ", 0) == 0)
                got.insert(line);
        EXPECT_EQ(got, want) << points[k].x << "," << points[k].y;
        ++judged;
        covered += want.empty() ? 0 : 1;
    }
    EXPECT_GT(judged, 200);
    EXPECT_GT(covered, 20) << "the points fell on almost nothing";
}

// The closest-element search against shapely's distances: the search's distance is the nearest
// one rounded, and its candidates are exactly the elements whose distance rounds to it. An
// element whose measure lies within the script's slack (and a hair) of a rounding step is not
// judged at that point.
TEST_P(SelectionShapelyTest, ClosestCandidatesEqualShapelyNearest) {
    import_board(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const std::string elements = export_elements();
    const lRECT board = extent_all_tables(false, false, true, 0);
    const lRECT saved_box = g_view_state.view_box;
    g_view_state.view_box = lRECT(); // no view: the pick box limits nothing
    std::mt19937 rng(44);
    std::uniform_int_distribution<int32_t> x(board.xmin, board.xmax), y(board.ymin, board.ymax);
    std::vector<lPOINT> points;
    std::ostringstream text;
    for (int k = 0; k < 120; ++k) {
        points.push_back(lPOINT(x(rng), y(rng)));
        text << "N " << points.back().x << " " << points.back().y << "\n";
    }
    const std::vector<std::string> answers = oracle(elements, text.str());
    ASSERT_EQ(answers.size(), points.size());
    size_t judged = 0, candidates = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        std::vector<std::pair<size_t, double>> near;
        std::istringstream in(answers[k].substr(2));
        for (std::string word; in >> word;) {
            const size_t colon = word.find(':');
            near.push_back({std::stoul(word.substr(0, colon)), std::stod(word.substr(colon + 1))});
        }
        ASSERT_FALSE(near.empty()) << answers[k];
        find_closest_element(points[k], NO_DISTANCE, 4, false, 7);
        ASSERT_FALSE(g_closest_candidates.empty()) << points[k].x << "," << points[k].y;
        const double best = near.front().second, reported = g_nearest_distance;
        // The search measures with rounded steps of its own: its distance lies within one unit
        // (and the script's slack) of the true one, and an element whose measure lies that
        // near the reported distance's rounding step is not judged.
        double slack = 0;
        for (const auto& [id, d] : near)
            if (d <= best + 2)
                slack = std::max(slack, slack_[id]);
        EXPECT_LE(std::fabs(reported - best), 1.01 + slack) << points[k].x << "," << points[k].y;
        std::set<size_t> got, expected, unsure;
        for (const CLOSEST_CANDIDATE& c : g_closest_candidates) {
            auto it = ids_.find(c.element.item);
            ASSERT_NE(it, ids_.end());
            got.insert(it->second);
        }
        for (const auto& [id, d] : near) {
            const double off = std::fabs(d - reported);
            if (off <= 0.49 - slack_[id])
                expected.insert(id);
            else if (off <= 1.01 + slack_[id])
                unsure.insert(id);
        }
        for (size_t id : unsure)
            got.erase(id);
        EXPECT_EQ(got, expected) << GetParam() << " at " << points[k].x << "," << points[k].y
                                 << ": " << answers[k].substr(0, 120);
        judged += unsure.empty() ? 1 : 0;
        candidates += expected.size();
    }
    g_view_state.view_box = saved_box;
    g_closest_candidates.clear();
    EXPECT_GT(judged, 100u) << "most points are judged whole";
    EXPECT_GE(candidates, points.size() * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Boards, SelectionShapelyTest, ::testing::Values("arduino", "core"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
