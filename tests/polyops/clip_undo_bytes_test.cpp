// Undo of a command that changed unselected elements gives them back selected (Undo's rule), and
// once they are deselected each stands in its old place in its group again: on arduino-uno's two
// copper layers the job saved after the command, Undo and Select > Clear is the job saved before
// the command, byte for byte. The commands: Break Traces And Clip Polygons inside and outside a
// box (pieces replace cut elements, whole elements move to the selection), Clip And Replace
// (what lies inside is deleted and one pad placed) and Delete Pads of the unused pads (pads taken
// from the middle of their groups). Elements that were selected before the command and
// elements the undo does not know keep the deselection's usual place.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/unused_pads.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/element_clipping.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> job_bytes() {
    std::vector<uint8_t> image;
    EXPECT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()));
    return image;
}

std::string first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    size_t differing = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        differing += a[k] != b[k];
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(i) + ", " + std::to_string(differing) +
           " bytes differ";
}

// The middle quarter of the job's extent (the elements of both tables).
END_PTS middle_box() {
    lRECT e = ELEMENT_TABLES[0].extent(false, false, true);
    e.include(ELEMENT_TABLES[1].extent(false, false, true));
    const int64_t w = e.width(), h = e.height();
    return END_PTS(int32_t(e.xmin + w / 4), int32_t(e.ymin + h / 4), int32_t(e.xmin + 3 * w / 4),
                   int32_t(e.ymin + 3 * h / 4));
}

struct PLACES_CASE {
    const char* name;
    // Runs the command; the number of elements it changed.
    std::function<int()> act;
};

class UndoRestoresPlaces : public NcImportEnv, public ::testing::WithParamInterface<PLACES_CASE> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_undo_memory_limit(k_undo_memory_ceiling);
        g_clip_inside = 1;
        g_clip_polygons = 1;
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "tracespace/boards/arduino-uno/arduino-uno.cmp", 1));
        ASSERT_NO_FATAL_FAILURE(
            import_gerber_test_copy(folder_, "tracespace/boards/arduino-uno/arduino-uno.sol", 2));
        select_all(false);
        clear_undo();
    }
    void TearDown() override {
        clear_undo();
        g_clip_inside = 1;
        g_delete_pads = DELETE_PADS_SETTINGS{};
        NcImportEnv::TearDown();
    }

    TestFolder folder_;
    EngineGuard engine_;
};

void PrintTo(const PLACES_CASE& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(UndoRestoresPlaces, UndoAndDeselectSaveTheJobAsBefore) {
    const std::vector<uint8_t> before = job_bytes();
    ASSERT_GT(before.size(), 10000u);
    ASSERT_GT(GetParam().act(), 0) << "the command changed nothing";
    ASSERT_FALSE(job_bytes() == before);
    ASSERT_TRUE(undo_last_step());
    EXPECT_GT(ELEMENT_TABLES[1].count_elements(), 0) << "Undo gives the elements back selected";
    select_all(false);
    const std::vector<uint8_t> after = job_bytes();
    EXPECT_TRUE(after == before) << first_difference(before, after);
}

TEST_P(UndoRestoresPlaces, DeselectingLayerByLayerSavesTheJobAsBefore) {
    const std::vector<uint8_t> before = job_bytes();
    ASSERT_GT(GetParam().act(), 0);
    ASSERT_TRUE(undo_last_step());
    deselect_layer(2);
    deselect_layer(1);
    const std::vector<uint8_t> after = job_bytes();
    EXPECT_TRUE(after == before) << first_difference(before, after);
}

// The top-level groups of the unselected table on layers 1 and 2, sublayer by sublayer.
std::vector<std::vector<REGION*>> unselected_groups() {
    std::vector<std::vector<REGION*>> out;
    for (int l = 1; l <= 2; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next) {
            out.emplace_back();
            for (REGION* r = s->first; r; r = r->next)
                out.back().push_back(r);
        }
    return out;
}

// Every group of both tables, blocks' nested lists included.
std::set<const REGION*> live_groups() {
    std::set<const REGION*> out;
    std::function<void(const LIST_HOLDER*)> add = [&](const LIST_HOLDER* h) {
        for (const REGION* r = h->first; r; r = r->next) {
            out.insert(r);
            if (r->is_block() && r->block_holder())
                add(r->block_holder());
        }
    };
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                add(s);
    return out;
}

// An unselected group that outlives the command and the undo is the same group after the
// deselection, in its old place: whatever holds a group pointer across them (a picked element, a
// walk's position) still holds a live group. Groups untouched by the command keep their items as
// well. (A group the command moved into the selection whole is merged by the deselection into a
// group of its D code, as a deselection does.)
TEST_P(UndoRestoresPlaces, GroupsThatOutliveTheCommandStayTheSameObjects) {
    const std::vector<std::vector<REGION*>> before = unselected_groups();
    std::map<const REGION*, std::vector<const ITEM_LINK*>> items_before;
    for (const auto& list : before)
        for (const REGION* r : list)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                items_before[r].push_back(i);
    ASSERT_GT(GetParam().act(), 0);
    // The groups the command kept, and those it left as they were.
    const std::set<const REGION*> kept = live_groups();
    std::set<const REGION*> untouched;
    for (const auto& [r, items] : items_before) {
        if (!kept.count(r))
            continue;
        std::vector<const ITEM_LINK*> now;
        for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
            now.push_back(i);
        if (now == items)
            untouched.insert(r);
    }
    ASSERT_TRUE(undo_last_step());
    // The unselected groups after the undo: the deselection files the selected ones' elements
    // into groups of their D code.
    std::set<const REGION*> after_undo;
    for (const auto& list : unselected_groups())
        after_undo.insert(list.begin(), list.end());
    select_all(false);
    const std::vector<std::vector<REGION*>> after = unselected_groups();
    ASSERT_EQ(after.size(), before.size());
    size_t same = 0, outliving = 0;
    for (size_t s = 0; s < before.size(); ++s) {
        ASSERT_EQ(after[s].size(), before[s].size()) << "sublayer " << s;
        for (size_t k = 0; k < before[s].size(); ++k) {
            const REGION* r = before[s][k];
            if (!kept.count(r) || !after_undo.count(r))
                continue;
            ++outliving;
            EXPECT_EQ(after[s][k], r) << "sublayer " << s << ", group " << k;
            same += after[s][k] == r;
            if (untouched.count(r) && after[s][k] == r) {
                std::vector<const ITEM_LINK*> now;
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    now.push_back(i);
                EXPECT_EQ(now, items_before[r]) << "sublayer " << s << ", group " << k;
            }
        }
    }
    EXPECT_GT(outliving, 10u);
    EXPECT_GT(untouched.size(), 0u);
    EXPECT_EQ(same, outliving);
}

const PLACES_CASE k_places_cases[] = {
    {"BreakTracesInside", [] { return clip_elements_to_box_side(true, true, middle_box()); }},
    {"BreakTracesOutside", [] { return clip_elements_to_box_side(true, false, middle_box()); }},
    {"ClipAndReplace", [] { return clip_elements_to_box(true, true, middle_box(), 0); }},
    {"DeleteUnusedPads",
     [] {
         g_delete_pads.flags = DELETE_PADS_UNUSED;
         LAYER_CHOOSER_BASE layers;
         layers.set(1, true);
         layers.set(2, true);
         return remove_pads(layers, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Arduino, UndoRestoresPlaces, ::testing::ValuesIn(k_places_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Elements of the job as "table layer kind position" texts, in no order.
std::multiset<std::string> job_elements() {
    std::multiset<std::string> out;
    struct CONTEXT {
        std::multiset<std::string>* out;
        int table, layer;
    };
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l) {
            CONTEXT c{&out, t, l};
            layer_walk_items(
                ELEMENT_TABLES[t].layers[l],
                [](void* context) {
                    auto* c = static_cast<CONTEXT*>(context);
                    const DBP& e = g_walk_cursor;
                    std::string text = std::to_string(c->table) + " " + std::to_string(c->layer) +
                                       " " + std::to_string(e.kind()) + " " +
                                       std::to_string(e.region->slot);
                    if (e.kind() == KIND_PAD) {
                        const lPOINT p = static_cast<PAD_ITEM*>(e.item)->pos;
                        text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
                    } else if (e.kind() == KIND_TRACE) {
                        const END_PTS s = static_cast<TRACE_ITEM*>(e.item)->seg;
                        text += " " + std::to_string(s.p1.x) + "," + std::to_string(s.p1.y) + " " +
                                std::to_string(s.p2.x) + "," + std::to_string(s.p2.y);
                    }
                    c->out->insert(text);
                    return true;
                },
                &c);
        }
    return out;
}

// Deselected as the places say, the elements are all there, whatever happened to them between
// the undo and the deselection: here, with undo recording off, the restored elements are deleted
// and new pads selected in their sublayers (their items may take the freed addresses).
TEST_F(UndoRestoresPlaces, ElementsChangedAfterTheUndoAreAllKeptByTheDeselection) {
    ASSERT_GT(clip_elements_to_box_side(true, true, middle_box()), 0);
    ASSERT_TRUE(undo_last_step());
    const int restored = ELEMENT_TABLES[1].count_elements();
    ASSERT_GT(restored, 0);
    set_undo_memory_limit(0);
    EXPECT_EQ(delete_selected_on_visible_layers(), restored);
    const int slot = define_test_dcode(10, k_shape_circle, 1000, 0);
    for (int i = 0; i < 50; ++i) {
        const int number = ELEMENT_TABLES[0].layers[1 + i % 2].head->number;
        EL_PLACE{1, 1 + i % 2, number}.add_region(KIND_PAD, slot);
        add_pad_item(lPOINT(1000 * i, -2000 * i));
        ELEMENT_TABLES[1].raise_highest(1 + i % 2);
    }
    std::multiset<std::string> expected;
    for (std::string text : job_elements()) {
        if (text[0] == '1')
            text[0] = '0';
        expected.insert(text);
    }
    EXPECT_EQ(select_all(false), 50);
    EXPECT_EQ(job_elements(), expected);
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0);
}

} // namespace
