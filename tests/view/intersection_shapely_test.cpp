// Select by intersection on a real board against shapely (Debian python3-shapely, run by
// intersection_oracle.py beside this file): the arduino-uno solder mask (destination) against its
// copper (reference), each relation alone, with and without a margin. The elements' outlines go
// to the script as rings; every destination element whose answer shapely gives firmly (the same
// within a hair of its outline) must be selected exactly when shapely says the relation holds.
#include "view/element_comparison.h"

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/duplicate_search.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/element_outlines.h"
#include "support/foundation_test_folder.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const k_python = "/usr/bin/python3";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/view/intersection_oracle.py";

std::string key_of(const DBP& e) {
    const lPOINT p = e.first_point();
    return std::to_string(e.region->kind) + ":" + std::to_string(e.region->slot) + ":" +
           std::to_string(p.x) + "," + std::to_string(p.y);
}

void write_rings(std::ostream& out, const std::string& head, const DBP& e,
                 ELEMENT_OUTLINER& outliner) {
    lPOLYGROUP_CHAIN chain;
    outliner.add_item(*e.region, e.item, lPOINT{0, 0}, chain);
    CHORD_PARAMS chords;
    chords.mode = 3;
    chords.sagitta = 2;
    chain.arcs_to_chords(chords);
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        // The outline only: holes of copper pours are few and would need the even-odd rings.
        const lPOLY* p = g->polygons;
        if (!p || p->count < 3)
            continue;
        out << head << ' ' << p->count;
        for (int32_t k = 0; k < p->used; k += p->vertex_size(k)) {
            const lPOINT v = p->vertex_point(k);
            out << ' ' << v.x << ' ' << v.y;
        }
        out << '\n';
    }
}

class IntersectionShapelyTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_verbosity = 0;
        ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()),
                  0)
            << "python3-shapely is not installed (scripts/install-deps.sh)";
        const std::string board =
            std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/";
        int layer = 1;
        for (const char* file : {"arduino-uno.cmp", "arduino-uno.stc"}) {
            init_gerber_options(g_import_options, true);
            g_import_kind = 0;
            ASSERT_TRUE(import_gerber_file((board + file).c_str(), layer++)) << file;
        }
    }
    TestFolder folder;
};

TEST_F(IntersectionShapelyTest, MaskAgainstCopperFollowsShapely) {
    // The reference set has no holes in the script: copper elements with holes are left out of
    // the judgement by keeping only their outlines on both sides.
    for (int32_t margin : {0, 2000}) {
        select_all(true);
        std::map<std::string, int> ids;
        std::map<std::string, int> key_count;
        const std::string in = folder.file("relations.in"), out = folder.file("relations.out");
        {
            std::ofstream f(in);
            ELEMENT_OUTLINER outliner;
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); r->is_leaf() && i; i = i->next)
                        write_rings(f, "R", DBP{r, i}, outliner);
            int id = 0;
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[2].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); r->is_leaf() && i; i = i->next) {
                        const std::string key = key_of(DBP{r, i});
                        ids[key] = id;
                        ++key_count[key];
                        write_rings(f, "D " + std::to_string(id++), DBP{r, i}, outliner);
                    }
            f << "M " << margin << '\n';
        }
        ASSERT_EQ(std::system((std::string(k_python) + " " + k_oracle + " " + in + " " + out).c_str()),
                  0);
        std::map<int, std::string> answers;
        {
            std::ifstream f(out);
            int id;
            std::string a, b, c, d;
            while (f >> id >> a >> b >> c >> d)
                answers[id] = a + b + c + d;
        }
        ASSERT_GT(answers.size(), 50u);
        for (int k = 0; k < 4; ++k) {
            const uint32_t flag = 1u << k;
            select_all(true);
            ASSERT_GE(select_by_intersection(1, 2, margin, flag), 0);
            std::map<int, bool> chosen;
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[2].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); r->is_leaf() && i; i = i->next) {
                        const std::string key = key_of(DBP{r, i});
                        if (key_count[key] == 1)
                            chosen[ids[key]] = true;
                    }
            int judged = 0, agreed = 0;
            for (const auto& [key, id] : ids) {
                if (key_count[key] != 1 || !answers.count(id))
                    continue;
                const char want = answers[id][size_t(k)];
                if (want == '?')
                    continue;
                ++judged;
                const bool selected = chosen.count(id) != 0;
                if (selected == (want == '1'))
                    ++agreed;
                else
                    ADD_FAILURE() << "relation " << flag << " margin " << margin << " element "
                                  << key << ": shapely " << want << ", selected " << selected;
            }
            EXPECT_GT(judged, int(ids.size()) / 2) << "relation " << flag;
            EXPECT_EQ(agreed, judged);
        }
    }
}

// Covered Elements on real copper layers against shapely: an element is selected exactly when
// another element of its sublayer covers it (elements with an equal twin are not judged).
class CoveredShapelyTest : public SelectionApertureEnv,
                           public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_verbosity = 0;
    }
    TestFolder folder;
};

// FNV-1a of the file's bytes, as 16 hexadecimal digits.
std::string file_print(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t h = 1469598103934665603ull;
    for (char c; in.get(c);)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string covered_fixture() {
    return std::string(QUILLON_SOURCE_DIR) + "/tests/view/data/covered_elements.txt";
}

// Shapely's answers for the elements written to `in` (covered_oracle.py: 1 covered, 0 not, ?
// not judged), by id. They are committed (tests/view/data/covered_elements.txt, written by
// scripts/make_covered_elements_fixture.sh) with a print of the input they were computed from:
// a line "<board> <print> <elements>" and a word "<answer><id>" for every answer but 0 ("-<id>"
// for an element without one). Input that is no longer that one fails the case (shapely then
// runs here) until the line is written again; QUILLON_WRITE_COVERED_ANSWERS names the file the
// script collects the lines in.
std::map<int, char> covered_answers(const std::string& board, const std::string& in,
                                    const std::string& out, int elements) {
    std::map<int, char> answers;
    const std::string print = file_print(in);
    const char* write_to = std::getenv("QUILLON_WRITE_COVERED_ANSWERS");
    if (!write_to) {
        std::ifstream f(covered_fixture());
        std::string line, name, their_print;
        int count = 0;
        while (std::getline(f, line)) {
            std::istringstream words(line);
            if (line.empty() || line[0] == '#' || !(words >> name >> their_print >> count) ||
                name != board || their_print != print || count != elements)
                continue;
            for (int id = 0; id < count; ++id)
                answers[id] = '0';
            for (std::string w; words >> w;) {
                const int id = std::stoi(w.substr(1));
                if (w[0] == '-')
                    answers.erase(id);
                else
                    answers[id] = w[0];
            }
            return answers;
        }
        ADD_FAILURE() << "no line for " << board << " with print " << print << " and " << elements
                      << " elements in " << covered_fixture()
                      << ": run scripts/make_covered_elements_fixture.sh";
    }
    EXPECT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
    EXPECT_EQ(std::system((std::string(k_python) + " " + std::string(QUILLON_SOURCE_DIR) +
                           "/tests/view/covered_oracle.py " + in + " " + out)
                              .c_str()),
              0);
    {
        std::ifstream f(out);
        int id;
        char a;
        while (f >> id >> a)
            answers[id] = a;
    }
    if (write_to) {
        std::ostringstream line;
        line << board << " " << print << " " << elements;
        for (int id = 0; id < elements; ++id) {
            const auto found = answers.find(id);
            if (found == answers.end())
                line << " -" << id;
            else if (found->second != '0')
                line << " " << found->second << id;
        }
        std::ofstream(write_to, std::ios::app) << line.str() << "\n";
    }
    return answers;
}

TEST_P(CoveredShapelyTest, SelectsWhatAnotherElementCovers) {
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
    std::map<std::string, int> ids, key_count;
    const std::string in = folder.file("covered.in"), out = folder.file("covered.out");
    int elements = 0;
    {
        std::ofstream f(in);
        ELEMENT_OUTLINER outliner;
        int& id = elements;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); r->is_leaf() && i; i = i->next) {
                    const std::string key = key_of(DBP{r, i});
                    ids[key] = id;
                    ++key_count[key];
                    write_rings(f, "E " + std::to_string(id++) + " " + std::to_string(s->number),
                                DBP{r, i}, outliner);
                }
    }
    std::map<int, char> answers = covered_answers(GetParam(), in, out, elements);
    if (HasFatalFailure())
        return;
    select_covered_elements(LAYER_CHOOSER_BASE::range_of(1, 1), false);
    std::map<int, bool> chosen;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); r->is_leaf() && i; i = i->next)
                chosen[ids[key_of(DBP{r, i})]] = true;
    int judged = 0, covered = 0;
    for (const auto& [key, id] : ids) {
        if (key_count[key] != 1 || !answers.count(id) || answers[id] == '?')
            continue;
        ++judged;
        covered += answers[id] == '1';
        EXPECT_EQ(chosen.count(id) != 0, answers[id] == '1') << key;
    }
    EXPECT_GT(judged, int(ids.size()) / 2);
    std::cout << GetParam() << ": " << judged << " judged, " << covered << " covered\n";
}

INSTANTIATE_TEST_SUITE_P(Shared, CoveredShapelyTest,
                         ::testing::Values("tracespace/boards/arduino-uno/arduino-uno.cmp",
                                           "gerbv/example/hellboard/hellboard.front.gbr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return "board" + std::to_string(info.index);
                         });

// A layer with polygons loaded twice onto itself: the exact search of pads, traces and arcs and
// the outline comparison of polygons (as Duplicate Elements runs them) find exactly one of every
// pair.
TEST_F(CoveredShapelyTest, DoubledLayerWithPolygonsHasHalfItsElementsDuplicate) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.front.gbr";
    for (int layer = 1; layer <= 2; ++layer) {
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        ASSERT_TRUE(import_gerber_file(path.c_str(), layer));
    }
    int elements = 0, polygons = 0;
    std::vector<DBP> second;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); r->is_leaf() && i; i = i->next) {
                second.push_back(DBP{r, i});
                polygons += r->kind == KIND_POLYGON;
            }
    for (const DBP& e : second)
        ASSERT_TRUE(e.copy_to(0, 1));
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            elements += r->is_leaf() ? r->item_count() : 0;
    ASSERT_GT(polygons, 10);
    int found = find_duplicate_elements([] { return ACT_KEEP; }, EDIT_WALK_DISPLAYED,
                                        [](const REGION& r) { return r.layer() == 1; });
    COMPARISON_CONTEXT context;
    context.flags = k_rel_duplicate | k_rel_same_polarity;
    context.kinds = (1u << KIND_POLYGON) | (1u << KIND_PATH);
    const std::vector<DBP> areas = compare_layers(context, 1, 1);
    EXPECT_EQ(int(areas.size()), polygons);
    found += int(areas.size());
    EXPECT_EQ(found * 2, elements);
}

} // namespace
