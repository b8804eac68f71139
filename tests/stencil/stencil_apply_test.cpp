// Applying pair and component models on the board: a homebase pair generated from the settings
// replaces its two pads in one undo step and becomes the current model; its definition text
// applied by StencilFromModel to other pairs makes the same polygons there; a component model
// converts every repeat among the selected pads and counts groups, not polygons; a model
// without landings, a capture refusal and a generation that makes nothing change nothing.
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"
#include "stencil/stencil_settings.h"

#include "database/element_items.h"
#include "foundation/exceptions.h"
#include "support/boolean_engine_guard.h"
#include "support/database_undo_env.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "database/db_services.h"
#include "database/element_visits.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/HeadlessMessageSink.h"
#include "database/selection_moves.h"
#include "view/selection_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

namespace {

APERTURE rectangle(int32_t w, int32_t h) {
    APERTURE a;
    a.reset(k_shape_rectangle);
    a.x = w;
    a.y = h;
    return a;
}

class StencilApplyTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        units_.emplace(100, k_unit_mil);
        clear_current_stencil_model();
        ASSERT_TRUE(define_dcode(rectangle(60000, 40000), 20)); // 60 x 40 mil
    }
    void TearDown() override {
        clear_current_stencil_model();
        units_.reset();
        UndoTestEnv::TearDown();
    }
    // The polygons of a table's layer as sorted texts of their outlines moved by -offset.
    static std::vector<std::string> outlines(int table, int layer, lPOINT offset) {
        std::vector<std::string> out;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        lPOLYGROUP g(static_cast<POLY_ITEM*>(i)->group);
                        g.translate(-offset);
                        out.push_back(g.outline()->to_text().str());
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
    static int pads_left(int layer) {
        int n = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        n += r->item_count();
        return n;
    }
    std::optional<UnitsScope> units_;
    EngineGuard engine_;
};

TEST_F(StencilApplyTest, HomebasePairFromTheSettingsAndItsTextElsewhere) {
    const int d = slot(20);
    pad(1, 1, 1, d, 100000, 100000);
    pad(1, 1, 1, d, 200000, 100000);
    pad(0, 1, 1, d, 100000, 500000);
    pad(0, 1, 1, d, 200000, 500000);
    clear_undo();
    const auto before = job_signature();
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_HOMEBASE_NOSE, "10mil"));
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_HOMEBASE_SHOULDER, "30mil"));
    ASSERT_TRUE(generate_from_settings(STENCIL_HOMEBASE, 0));
    EXPECT_EQ(g_status_text.str(), "One component converted");
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_EQ(g_current_stencil_model->kind, STENCIL_HOMEBASE);
    EXPECT_EQ(pads_left(1), 2);
    const std::vector<std::string> first = outlines(0, 1, {100000, 100000});
    ASSERT_EQ(first.size(), 2u);
    // Each aperture lies inside its pad reduced by 5% a side.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lRECT b = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                    EXPECT_LE(b.height(), 36000);
                    EXPECT_LE(b.width(), 54000);
                }
    const CString text = g_current_stencil_model->to_text();

    // The text on the other pair: the same polygons there, never kept.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    STENCIL_MODEL* kept = g_current_stencil_model.get();
    select_layer(0, 1); // both pairs selected
    EXPECT_EQ(StencilFromModel(text), 2);
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    const std::vector<std::string> all = outlines(0, 1, {100000, 500000});
    EXPECT_EQ(all.size(), 4u);
    for (const std::string& o : first)
        EXPECT_NE(std::find(all.begin(), all.end(), o), all.end()) << o;
    EXPECT_EQ(pads_left(1), 0);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(pads_left(1), 4);
    EXPECT_FALSE(undo_available());
}

TEST_F(StencilApplyTest, ComponentModelCountsGroupsAndModelsWithoutLandingsAreRefused) {
    const int d = slot(20);
    // Two three-pad components and a lone pad.
    for (const int32_t y : {100000, 400000})
        for (const int32_t x : {100000, 200000, 300000})
            pad(1, 1, 1, d, x, y);
    pad(1, 1, 1, d, 700000, 700000);
    clear_undo();
    STENCIL_MODEL m(STENCIL_COMPONENT);
    for (const int32_t x : {0, 100000, 200000}) {
        LANDING l;
        l.centre = {x, 0};
        l.aperture = rectangle(60000, 40000);
        l.build_outline();
        m.pattern.landings.push_back(l);
    }
    ASSERT_EQ(m.options.set_reduce_expand("-1mil"), "");
    {
        UndoStepScope step;
        EXPECT_EQ(apply_current_model(m), 2) << "groups, not polygons";
    }
    EXPECT_EQ(g_status_text.str(), "2 components converted");
    EXPECT_EQ(pads_left(1), 1) << "the lone pad is no repeat";
    EXPECT_EQ(outlines(0, 1, {0, 0}).size(), 6u);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(pads_left(1), 7);

    // A Component text without landings cannot be matched: refused, nothing changed.
    const auto before = job_signature();
    EXPECT_EQ(StencilFromModel("Korvath Stencil Definition V1\nComponent\nNumLandings=0\n"
                               "ReduceExpand = {\"Values\" : [ \"0\", \"0\", \"0\", \"0\" ]}\n"
                               "RoundedCorners = {\"Radius\" : \"0\"}"),
              -1);
    EXPECT_EQ(g_last_error_text.str(), "Stencil definition syntax error:\nthe model has no landings");
    EXPECT_EQ(job_signature(), before);
}

// The user's abort, tried at every poll of a run (a database walk's, or the run's own): the
// abort key is found pressed there.
int g_polls_seen = 0;
int g_abort_at_poll = -1;
class AbortKeySink : public HeadlessMessageSink {
public:
    AbortKeySink() : HeadlessMessageSink(nullptr) {}
    bool poll_abort_key() override { return g_polls_seen++ == g_abort_at_poll; }
};

// A user abort part-way through an application keeps the components converted before it: each
// one is either converted whole (its apertures on the board, its pads gone) or left whole,
// nothing stays pending, and one Undo gives back the board.
TEST_F(StencilApplyTest, AUserAbortKeepsTheComponentsConvertedBeforeIt) {
    APERTURE turned = rectangle(40000, 60000);
    ASSERT_TRUE(define_dcode(turned, 21));
    // Three three-pad rows, and one column of the same pads turned a quarter.
    const int32_t rows[] = {100000, 400000, 700000};
    for (const int32_t y : rows)
        for (const int32_t x : {100000, 200000, 300000})
            pad(1, 1, 1, slot(20), x, y);
    for (const int32_t y : {1000000, 1100000, 1200000})
        pad(1, 1, 1, slot(21), 700000, y);
    // And a row on layer 2, searched after layer 1.
    for (const int32_t x : {100000, 200000, 300000})
        pad(1, 2, 1, slot(20), x, 100000);
    clear_undo();
    const auto before = job_signature();
    STENCIL_MODEL m(STENCIL_COMPONENT);
    for (const int32_t x : {0, 100000, 200000}) {
        LANDING l;
        l.centre = {x, 0};
        l.aperture = rectangle(60000, 40000);
        l.build_outline();
        m.pattern.landings.push_back(l);
    }
    ASSERT_EQ(m.options.set_reduce_expand("-1mil"), "");
    // Which component a point of layer 1 belongs to: 0-2 the rows, 3 the column.
    const auto component_of_layer_one = [&](lPOINT p) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(p.y - rows[i]) < 50000)
                return i;
        return 3;
    };
    AbortKeySink keys;
    IMessageSink* const saved_sink = set_message_sink(&keys);
    g_polls_seen = 0;
    g_abort_at_poll = -1;
    {
        UndoStepScope step;
        EXPECT_EQ(apply_current_model(m), 5);
    }
    const int polls = g_polls_seen;
    ASSERT_TRUE(undo_last_step());
    ASSERT_EQ(job_signature(), before);
    int partly = 0;
    ASSERT_GT(polls, 1);
    for (int n = 0; n < polls; ++n) {
            SCOPED_TRACE("abort at poll " + std::to_string(n));
            g_polls_seen = 0;
            g_abort_at_poll = n;
            int result = 0;
            {
                UndoStepScope step;
                result = apply_current_model(m);
            }
            clear_user_abort();
            int pads[5] = {0, 0, 0, 0, 0}, apertures[5] = {0, 0, 0, 0, 0};
            for (int t = 0; t < 2; ++t)
                for (int l = 1; l <= 2; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const auto component = [&](lPOINT p) {
                                return l == 2 ? 4 : component_of_layer_one(p);
                            };
                            if (r->kind == KIND_PAD)
                                ++pads[component(static_cast<PAD_ITEM*>(i)->pos)];
                            else if (r->kind == KIND_POLYGON)
{
                                const lRECT b = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                                ++apertures[component(
                                    lPOINT((b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2))];
                            }
                        }
            int converted = 0;
            for (int c = 0; c < 5; ++c) {
                EXPECT_TRUE((pads[c] == 3 && apertures[c] == 0) ||
                            (pads[c] == 0 && apertures[c] == 3))
                    << "component " << c << ": " << pads[c] << " pads, " << apertures[c]
                    << " apertures";
                converted += pads[c] == 0 ? 1 : 0;
            }
            EXPECT_TRUE(ELEMENT_TABLES[2].empty() && ELEMENT_TABLES[3].empty());
            if (result != -1) {
                EXPECT_EQ(result, 5) << "an abort never seen finishes the run";
                EXPECT_EQ(converted, 5);
            }
            if (result == -1 && converted > 0 && converted < 5)
                ++partly;
            if (converted > 0)
                ASSERT_TRUE(undo_last_step());
            EXPECT_EQ(job_signature(), before);
            EXPECT_FALSE(undo_available());
        }
    set_message_sink(saved_sink);
    EXPECT_GT(partly, 0) << "some abort came between two components";
}

TEST_F(StencilApplyTest, RefusalsAndEmptyGenerationsKeepTheBoardAndTheModel) {
    const int d = slot(20);
    pad(1, 1, 1, d, 100000, 100000);
    pad(1, 2, 1, d, 200000, 100000); // another layer
    clear_undo();
    const auto before = job_signature();
    auto previous = std::make_unique<STENCIL_MODEL>(STENCIL_WINDOWS);
    STENCIL_MODEL* kept = previous.get();
    g_current_stencil_model = std::move(previous);
    EXPECT_FALSE(generate_from_settings(STENCIL_HOMEBASE, 0));
    EXPECT_EQ(g_last_error_text.str(), "All selected elements must be in one layer");
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
    // An undefined D code for a custom pair: refused by the geometry, nothing changed.
    select_all(false);
    pad(1, 1, 1, d, 300000, 100000);
    pad(1, 1, 1, d, 400000, 100000);
    const auto two = job_signature();
    EXPECT_FALSE(generate_custom_pair(77));
    EXPECT_EQ(g_last_error_text.str(), "D77 is undefined");
    EXPECT_EQ(job_signature(), two);
    EXPECT_EQ(g_current_stencil_model.get(), kept);
}

} // namespace

namespace {

class StencilMixtapeTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        for (int l = 1; l <= 4; ++l)
            reset_layer_desc(l);
        clear_current_stencil_model();
    }
    void TearDown() override {
        clear_current_stencil_model();
        UndoTestEnv::TearDown();
    }
    TestFolder folder_;
    EngineGuard engine_;
};

// The pads of a D code in the Gerber text (flashes after its selection), in inches.
std::vector<std::pair<double, double>> gerber_flashes(const std::string& path, int dcode) {
    std::vector<std::pair<double, double>> out;
    std::ifstream in(path);
    int current = 0;
    for (std::string line; std::getline(in, line);) {
        int d = 0, x = 0, y = 0;
        if (std::sscanf(line.c_str(), "D%d*", &d) == 1 && line.find('X') == std::string::npos)
            current = d;
        else if (current == dcode && line.size() > 4 && line.compare(line.size() - 4, 4, "D03*") == 0 &&
                 std::sscanf(line.c_str() + (line[0] == 'G' ? 3 : 0), "X%dY%d", &x, &y) == 2)
            out.emplace_back(x / 1e4, y / 1e4);
    }
    return out;
}

// The 8bit-mixtape paste layer: a homebase pair captured from two pads of D15 (43 x 39 mil) is
// applied to the whole layer; the groups converted are the pairs at the captured pitch, in any
// quarter turn, that the Gerber text holds, and every aperture lies within its pad reduced by 5
// percent a side.
TEST_F(StencilMixtapeTest, HomebaseFromOnePairConvertsEveryRepeat) {
    const std::string gtp = "tracespace/boards/8bit-mixtape/mixtape.gtp";
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder_, gtp, 1));
    LAYER_DESCRIPTORS[1].state |= LAYER_VISIBLE;
    // The repeats in the file: pairs of D15 flashes (43.3 x 39.4 mil) 66.9 mil apart along X,
    // and of D12 flashes (the same pad turned) 66.9 mil apart along Y.
    const std::string file = std::string(QUILLON_TESTDATA_DIR) + "/" + gtp;
    const auto d15_flashes = gerber_flashes(file, 15), d12_flashes = gerber_flashes(file, 12);
    ASSERT_EQ(d15_flashes.size(), 14u);
    ASSERT_EQ(d12_flashes.size(), 34u);
    const auto count_pairs = [](const std::vector<std::pair<double, double>>& f, bool along_x) {
        std::set<size_t> used;
        int n = 0;
        for (size_t i = 0; i < f.size(); ++i)
            for (size_t j = 0; j < f.size(); ++j) {
                const double dx = f[j].first - f[i].first, dy = f[j].second - f[i].second;
                if (i != j && !used.count(i) && !used.count(j) &&
                    std::fabs((along_x ? dx : dy) - 0.0669) < 1e-4 &&
                    std::fabs(along_x ? dy : dx) < 1e-4) {
                    used.insert(i);
                    used.insert(j);
                    ++n;
                }
            }
        return n;
    };
    const int pairs = count_pairs(d15_flashes, true) + count_pairs(d12_flashes, false);
    ASSERT_GE(pairs, 2);
    const int d15 = dcode_slot_of(15);
    ASSERT_GE(d15, 0);
    const double mil = db_units_per(k_unit_mil);
    const auto at = [&](double x, double y) {
        return [=](const DBP& e) {
            const lPOINT p = static_cast<PAD_ITEM*>(e.item)->pos;
            return std::hypot(p.x / mil - x * 1000, p.y / mil - y * 1000) < 1;
        };
    };
    const auto is_d15 = [&](const REGION* r) { return r->kind == KIND_PAD && r->slot == d15; };
    ASSERT_EQ(select_by_predicates(0, is_d15, at(1.4118, 0.9657)), 1);
    ASSERT_EQ(select_by_predicates(1, is_d15, at(1.4787, 0.9657)), 1);
    clear_undo();
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_HOMEBASE_NOSE, "30%"));
    ASSERT_TRUE(set_stencil_value_text(STENCIL_SLOT_HOMEBASE_SHOULDER, "40%"));
    ASSERT_TRUE(generate_from_settings(STENCIL_HOMEBASE, 0))
        << (box_texts().empty() ? g_status_text.str() : box_texts().back());
    ASSERT_TRUE(undo_last_step());
    const auto before = job_signature();

    select_layer(0, 1);
    {
        UndoStepScope step;
        EXPECT_EQ(apply_current_model(*g_current_stencil_model), pairs) << g_last_error_text.str();
    }
    // Every aperture inside a D15 pad reduced by 5% a side (43.3 x 39.4 mil).
    std::vector<lRECT> pads;
    for (const bool turned : {false, true})
        for (const auto& f : turned ? d12_flashes : d15_flashes) {
            const int32_t cx = int32_t(std::lround(f.first * 1000 * mil));
            const int32_t cy = int32_t(std::lround(f.second * 1000 * mil));
            // A repeat matches within the landing tolerance, so its apertures may sit that far
            // from its pads' centres.
            const int32_t t = landing_tolerance() + 1;
            const int32_t hx = int32_t(std::lround((turned ? 39.4 : 43.3) * 0.45 * mil)) + t;
            const int32_t hy = int32_t(std::lround((turned ? 43.3 : 39.4) * 0.45 * mil)) + t;
            pads.push_back(lRECT(cx - hx, cy - hy, cx + hx, cy + hy));
        }
    int inside = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lRECT b = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                    for (const lRECT& p : pads)
                        if (b.xmin >= p.xmin && b.xmax <= p.xmax && b.ymin >= p.ymin &&
                            b.ymax <= p.ymax) {
                            ++inside;
                            break;
                        }
                }
    EXPECT_EQ(inside, 2 * pairs);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

} // namespace
