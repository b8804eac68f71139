/*
 * Runs the element engine on small hand-built layers and then on a long random sequence checked
 * against a plain list. An operation walks the selected table 1, asks a group visitor and an item
 * visitor for an ACT_ answer, and puts moved elements into pending table 3, from which
 * commit_pending brings them back to table 1. Unselected elements are in table 0 and use pending
 * table 2. Visitors take no arguments: they read g_current_block, g_walk_cursor and
 * g_element_value, which are meaningful just during a walk. The random tests use the x coordinate
 * as the identity of an element, so x must stay unique and unchanged there.
 */
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_visits.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace {

class ElementEngine : public DatabaseTestEnv {
protected:
    // Valid just inside an item visitor standing on a pad, since the cast is not checked.
    static int pad_x() { return static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos.x; }
};

// Both pads of layer 9 go, and with them their group, sublayer 2 and the layer's content, so
// highest_layer must drop from 9 to 3, the next layer still in use.
TEST_F(ElementEngine, DeletingEveryItemRemovesGroupSublayerAndLayer) {
    pad(1, 3, 0, 10, 0, 0);
    pad(1, 9, 2, 10, 1, 0);
    pad(1, 9, 2, 10, 2, 0);
    ASSERT_EQ(ELEMENT_TABLES[1].highest_layer, 9);
    // Without a group visitor the groups are entered and the item visitor decides alone.
    bool ok = run_element_operation(
        nullptr, [] { return g_element_value.layer == 9 ? ACT_DELETE : ACT_KEEP; });
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_op_count, 2);
    EXPECT_EQ(layer(1, 9).count, 0);
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 3);
    EXPECT_EQ(g_layer_element_counts[9].n[KIND_PAD], 0);
    EXPECT_EQ(g_view_dirty, 1);
}

// A moved item takes its sublayer number, kind and slot along, so the pending table gets a
// matching group. The trace stays in table 1 meanwhile.
TEST_F(ElementEngine, MovedItemsLandInPendingSelectedTable) {
    pad(1, 4, 3, 17, 1, 0);
    pad(1, 4, 3, 17, 2, 0);
    trace(1, 4, 3, 18, END_PTS(0, 0, 5, 5));
    run_element_operation(nullptr,
                          [] { return g_element_value.kind == KIND_PAD ? ACT_MOVE : ACT_KEEP; });
    EXPECT_EQ(g_op_count, 2);
    REGION* moved = layer(3, 4).head->first;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(layer(3, 4).head->number, 3);
    EXPECT_EQ(moved->kind, KIND_PAD);
    EXPECT_EQ(moved->slot, 17);
    EXPECT_EQ(moved->item_count(), 2);
    // Pending items still count for their layer; the move changes the table, not the number of
    // elements.
    EXPECT_EQ(g_layer_element_counts[4].n[KIND_PAD], 2);
    EXPECT_EQ(commit_pending(false, false), 2);
    EXPECT_EQ(ELEMENT_TABLES[3].highest_layer, 0);
    EXPECT_EQ(layer(1, 4).head->number, 3);
    // The two pads returned by the commit and the trace that stayed.
    EXPECT_EQ(count_selected_elements(), 3);
}

TEST_F(ElementEngine, GroupAnswerSkipsItsItems) {
    pad(1, 1, 0, 10, 1, 0);
    pad(1, 1, 0, 11, 2, 0);
    std::vector<int> seen;
    run_element_operation([] { return g_current_block->slot == 11 ? ACT_SKIP : ACT_KEEP; },
                          [&] {
                              seen.push_back(pad_x());
                              return ACT_KEEP;
                          });
    // The pad of slot 11 has x = 2 and must be missing, as its group was skipped before its items
    // were offered.
    EXPECT_EQ(seen, std::vector<int>{1});
}

// A numbered error raised by a visitor: the current-block marker is the group being visited,
// the group is finished and the walk ends there.
TEST_F(ElementEngine, ANumberedErrorOfAVisitorKnowsItsGroupAndEndsTheWalk) {
    pad(1, 1, 0, 10, 1, 0);
    pad(1, 1, 0, 11, 2, 0);
    pad(1, 1, 0, 12, 3, 0);
    std::vector<int> slots;
    REGION* at_error = nullptr;
    run_element_operation(nullptr, [&] {
        slots.push_back(g_current_block->slot);
        if (g_current_block->slot == 11) {
            report_error(3, "X1Y1D0?");
            at_error = g_current_block;
            EXPECT_EQ(g_walk_cursor.region, g_current_block);
        }
        return ACT_KEEP;
    });
    ASSERT_NE(at_error, nullptr);
    // Slot 11 lies between 10 and 12, so two groups are visited whichever end the walk starts
    // from.
    EXPECT_EQ(slots.size(), 2u) << "the walk ends with the group of the error";
    EXPECT_EQ(g_last_error_code, 3);
    EXPECT_EQ(g_current_block, nullptr) << "the marker is cleared when the operation ends";
}

// The same error raised by the visitor of a walk outside the engine, which moves only its
// cursor: the marker is brought to the group being visited; after the walk an error leaves it.
TEST_F(ElementEngine, ANumberedErrorInAVisitorWalkPointsTheMarkerAtItsGroup) {
    pad(1, 1, 0, 10, 1, 0);
    pad(1, 1, 0, 11, 2, 0);
    // Cleared first, so that a marker found later can only have been set during the walk.
    g_current_block = nullptr;
    REGION* visited = nullptr;
    REGION* at_error = nullptr;
    layer_visit(
        layer(1, 1),
        [&] {
            if (g_walk_cursor.region->slot == 11) {
                visited = g_walk_cursor.region;
                report_error(3, "X1Y1D0?");
                at_error = g_current_block;
            }
            return 0;
        },
        0);
    ASSERT_NE(visited, nullptr);
    EXPECT_EQ(at_error, visited) << "the error's place is the group the walk visits";
    EXPECT_EQ(g_last_error_code, 3);
    g_current_block = nullptr;
    // The cursor may still hold the last group, so the error must tell a running walk from a
    // finished one.
    report_error(3, "X2Y2D0?");
    EXPECT_EQ(g_current_block, nullptr) << "outside a walk the cursor names no place";
}

TEST_F(ElementEngine, ItemSkipKeepsTheRestOfTheGroup) {
    for (int x = 5; x >= 1; --x)
        pad(1, 1, 0, 10, x, 0); // list order 1..5
    // The items 1 and 2 are discarded, then 3 answers skip, which keeps 3 and ends the group
    // before 4 and 5 are asked. Two operations are counted.
    run_element_operation(nullptr, [] { return pad_x() == 3 ? ACT_SKIP : ACT_DISCARD; });
    EXPECT_EQ(g_op_count, 2);
    std::vector<int> left;
    for (ITEM_LINK* i = layer(1, 1).head->first->first_item(); i; i = i->next)
        left.push_back(static_cast<PAD_ITEM*>(i)->pos.x);
    EXPECT_EQ(left, (std::vector<int>{3, 4, 5}));
}

TEST_F(ElementEngine, StrokeTextBlockDiscardedCountsOne) {
    TEXT_BLOCK* t = text_block(layer(1, 2).get_sublayer(0), "Roman (Hershey)");
    // The block is built straight in the sublayer, so the table's highest layer is raised by hand.
    ELEMENT_TABLES[1].raise_highest(2);
    for (int k = 0; k < 7; ++k)
        pad_in(t, 10, k, 0);
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PAD], 7);
    run_element_operation([] { return ACT_DISCARD; }, nullptr);
    // A block discarded whole is one operation, though its seven pads all leave the layer's pad
    // count.
    EXPECT_EQ(g_op_count, 1);
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PAD], 0);
    EXPECT_EQ(layer(1, 2).count, 0);
}

// The exploded block is recorded once, whole, before it goes (its strokes are not recorded
// again): Undo gives back the one text block with its four pads.
TEST_F(ElementEngine, ExplodedTextBlockReleasesMovedStrokes) {
    clear_undo();
    TEXT_BLOCK* t = text_block(layer(1, 2).get_sublayer(0));
    ELEMENT_TABLES[1].raise_highest(2);
    for (int k = 0; k < 4; ++k)
        pad_in(t, 10, k, 0);
    {
        // The scope ends with the braces, which closes the undo step before the commit and the
        // checks.
        const UndoStepScope step;
        run_element_operation(
            [] { return g_current_block->kind == KIND_TEXT ? ACT_MOVE : ACT_KEEP; },
            [] { return ACT_MOVE; });
    }
    EXPECT_EQ(g_op_count, 4);
    EXPECT_EQ(layer(1, 2).count, 0);
    commit_pending(false, false);
    ASSERT_NE(layer(1, 2).head, nullptr);
    EXPECT_EQ(layer(1, 2).head->first->kind, KIND_PAD);
    EXPECT_EQ(layer(1, 2).head->first->item_count(), 4);
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PAD], 4);
    // The loose pads are removed first, so what the undo brings back can only come from the
    // recorded step.
    clear_database(true, true);
    ASSERT_TRUE(undo_last_step());
    int blocks = 0, pads = 0;
    for (SUBLAYER* s = layer(1, 2).head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            ASSERT_EQ(r->kind, KIND_TEXT);
            ++blocks;
            for (REGION* q = r->text_block()->first; q; q = q->next)
                pads += q->item_count();
        }
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(pads, 4);
    clear_undo();
}

TEST_F(ElementEngine, StepAndRepeatAndInvisibleGroupsAreNotOffered) {
    SR_BLOCK* sr = sr_block(layer(1, 1).get_sublayer(0), 2, 2, 10, 10);
    pad_in(sr, 10, 0, 0);
    pad(1, 1, 0, 11, 1, 0);
    trace(1, 1, 0, 12, END_PTS(0, 0, 1, 1));
    ELEMENT_DISPLAY_MASK = DISPLAY_SELECTED | DISPLAY_PADS; // traces hidden
    int offered = 0;
    run_element_operation(
        [&] {
            ++offered;
            return ACT_KEEP;
        },
        [] { return ACT_DISCARD; });
    // Of the three groups just the pad of slot 11 is offered; the step-and-repeat block and the
    // hidden trace are passed over and survive the discard.
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(g_op_count, 1);
    EXPECT_EQ(layer(1, 1).count_elements(), 5); // 4 copies of the block pad + the trace
}

// Pads are put in front of the list, so adding 3, 2, 1 gives the order 1, 2, 3: the first is
// moved, the second aborts and the third is not reached.
TEST_F(ElementEngine, AbortThrowsAfterEarlierElementsWereProcessed) {
    for (int x = 3; x >= 1; --x)
        pad(1, 1, 0, 10, x, 0);
    EXPECT_THROW(run_element_operation(nullptr, [] { return pad_x() == 2 ? ACT_ABORT : ACT_MOVE; }),
                 USER_CANCEL_EXCEPTION);
    // The first element was moved and stays pending; the cursors are reset.
    EXPECT_EQ(layer(3, 1).count_elements(), 1);
    EXPECT_EQ(g_current_block, nullptr);
    // The moved pad was not committed, so it is cleared away here.
    clear_pending_tables();
}

TEST_F(ElementEngine, GuardedFailureReturnsMovedElements) {
    for (int x = 1; x <= 3; ++x)
        pad(0, 2, 0, 10, x, 0);
    // The list order is 3, 2, 1, so two pads are already in pending table 2 when the visitor
    // throws at x = 1. The guard turns the exception into a false result and puts both back.
    bool ok = process_two_tables_guarded(0, LAYER_CHOOSER_BASE::all_layers(), nullptr, [] {
        if (pad_x() == 1)
            throw_error("visitor failed");
        return ACT_MOVE;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(ELEMENT_TABLES[2].highest_layer, 0);
    EXPECT_EQ(layer(0, 2).count_elements(), 3); // nothing lost
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PAD], 3);
}

TEST_F(ElementEngine, DeleteListedElements) {
    for (int x = 1; x <= 4; ++x)
        pad(1, 1, 0, 10, x, 0);
    // Names the elements by group and item. The pads with x = 1 and 3 are listed, 2 and 4 remain.
    DBP_COLLECTION listed;
    for (ITEM_LINK* i = layer(1, 1).head->first->first_item(); i; i = i->next)
        if (static_cast<PAD_ITEM*>(i)->pos.x % 2)
            listed.items.push_back(DBP{layer(1, 1).head->first, i});
    EXPECT_EQ(delete_listed_elements(listed), 2);
    EXPECT_EQ(layer(1, 1).count_elements(), 2);
}

// Every element is identified by a unique x; its fate under an operation is a pure function of
// the operation's seed and that id, so the reference model can apply the same decisions.
struct REF_ELEMENT {
    int table, layer, sublayer, kind, slot, id, block; // block: the text block id or 0
    // Sorting and equality share this key, so a field left out of it would no longer be compared
    // between model and database.
    auto key() const { return std::tie(table, layer, sublayer, kind, slot, id, block); }
    bool operator<(const REF_ELEMENT& o) const { return key() < o.key(); }
    bool operator==(const REF_ELEMENT& o) const { return key() == o.key(); }
};

class EngineAgainstModel : public DatabaseTestEnv {
public:
    // The expected content of the database. A change to the tables that bypasses add_random and
    // run_operation leaves it out of step.
    std::vector<REF_ELEMENT> model;
    // Starts at 1 because block id 0 means an element outside any text block. Blocks and elements
    // draw from the same counter.
    int next_id = 1;

    // Mixes seed and id in wrapping unsigned arithmetic, so engine and model get the same answer
    // in whatever order they ask. The range must be above zero.
    static int decide(uint32_t seed, int id, int range) {
        uint32_t h = seed * 2654435761u ^ static_cast<uint32_t>(id) * 40503u;
        h ^= h >> 15;
        h *= 2246822519u;
        h ^= h >> 13;
        return static_cast<int>(h % static_cast<uint32_t>(range));
    }

    void add_random(std::mt19937& rng, int count) {
        std::uniform_int_distribution<int> layer_d(1, 12), sub_d(1, 4), slot_d(10, 13),
            kind_d(0, 9);
        for (int k = 0; k < count; ++k) {
            int l = layer_d(rng), s = sub_d(rng), slot = slot_d(rng), what = kind_d(rng);
            // About a quarter of the loose elements are unselected and must survive the operations
            // untouched.
            int table = rng() % 4 == 0 ? 0 : 1;
            // The ten values of what give six shares of pads, three of traces and one of text
            // blocks.
            if (what == 9) {
                // A text block of three pads in the selected table.
                int block = next_id++;
                TEXT_BLOCK* t = text_block(layer(1, l).get_sublayer(s));
                // The origin carries the block's id, from which its fate is drawn and by which
                // collect() names it.
                t->origin = lPOINT(block, 0);
                ELEMENT_TABLES[1].raise_highest(l);
                for (int n = 0; n < 3; ++n) {
                    int id = next_id++;
                    pad_in(t, slot, id, 0);
                    model.push_back({1, l, s, KIND_PAD, slot, id, block});
                }
            } else if (what < 6) {
                int id = next_id++;
                pad(table, l, s, slot, id, 0);
                model.push_back({table, l, s, KIND_PAD, slot, id, 0});
            } else {
                int id = next_id++;
                // Vertical, so both ends have the id as x.
                trace(table, l, s, slot, END_PTS(id, 0, id, 1));
                model.push_back({table, l, s, KIND_TRACE, slot, id, 0});
            }
        }
    }

    // Reads the id back from the cursor. Pads and traces are the sole kinds added here, so what is
    // not a pad is a trace.
    static int element_id() {
        if (g_walk_cursor.region->kind == KIND_PAD)
            return static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos.x;
        return static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg.p1.x;
    }

    // Item fates: 0 keep, 1 move, 2 move to another layer, 3 delete, 4 discard.
    static int item_fate(uint32_t seed, int id) { return decide(seed, id, 5); }
    // Text block fates: 0 keep, 1 explode, 2 delete, 3 discard.
    static int block_fate(uint32_t seed, int id) { return decide(seed + 7, id, 4); }
    // Stays within 1 to 12 and always gives a different layer: 3 becomes 4, and 12 becomes 1.
    static int relayer(int l) { return l % 12 + 1; }

    void run_operation(uint32_t seed) {
        run_element_operation(
            [seed] {
                REGION* r = g_current_block;
                // Keeping a group here lets the item visitor decide, also for the groups inside an
                // exploded block.
                if (r->kind != KIND_TEXT)
                    return ACT_KEEP;
                // The order must follow the block fates: 0 skips the block with its contents, 1
                // explodes it, 2 deletes and 3 discards it.
                static const ACT_V answers[] = {ACT_SKIP, ACT_MOVE, ACT_DELETE, ACT_DISCARD};
                return answers[block_fate(seed, r->text_block()->origin.x)];
            },
            [seed] {
                switch (item_fate(seed, element_id())) {
                case 1:
                    return ACT_MOVE;
                case 2:
                    // Changing the layer in g_element_value before answering ACT_MOVE sends the
                    // element to that layer.
                    g_element_value.layer = relayer(g_element_value.layer);
                    return ACT_MOVE;
                case 3:
                    return ACT_DELETE;
                case 4:
                    return ACT_DISCARD;
                default:
                    return ACT_KEEP;
                }
            });
        // The model knows just tables 0 and 1, so moved elements must be back in table 1 before
        // the two are compared.
        commit_pending(false, false);

        std::vector<REF_ELEMENT> next;
        // A copy on purpose: the changes below go into next, while model stays as it was until the
        // end.
        for (REF_ELEMENT e : model) {
            if (e.table == 0) {
                next.push_back(e);
                continue;
            }
            if (e.block) {
                int bf = block_fate(seed, e.block);
                if (bf == 0) {
                    next.push_back(e);
                    continue;
                }
                if (bf != 1)
                    continue; // the block goes with its contents
            }
            int f = item_fate(seed, e.id);
            if (e.block && (f == 0 || f >= 3))
                continue; // what an explosion does not move goes with the block
            if (f == 0) {
                next.push_back(e);
            } else if (f == 1 || f == 2) {
                // An exploded stroke becomes a loose pad and from now on has a fate of its own.
                e.block = 0;
                if (f == 2)
                    e.layer = relayer(e.layer);
                next.push_back(e);
            }
        }
        model = next;
    }

    // Lists the elements of a holder, going down into text blocks with the origin's x as the block
    // id, and checks the links and boxes on the way. The ASSERT macros leave just this function,
    // so a caller runs on after a failure.
    static void collect(LIST_HOLDER* h, int table, int l, int s, int block,
                        std::vector<REF_ELEMENT>& out) {
        for (REGION* r = h->first; r; r = r->next) {
            ASSERT_EQ(r->holder, h);
            if (r->kind == KIND_TEXT) {
                collect(r->text_block(), table, l, s, r->text_block()->origin.x, out);
                continue;
            }
            ASSERT_NE(r->first_item(), nullptr) << "an empty group stayed in the list";
            lRECT box;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                int id = r->kind == KIND_PAD ? static_cast<PAD_ITEM*>(i)->pos.x
                                             : static_cast<TRACE_ITEM*>(i)->seg.p1.x;
                out.push_back({table, l, s, r->kind, r->slot, id, block});
                box.include(item_extent(r->kind, i));
            }
            // The group's stored box must equal the union of its item extents, computed afresh; a
            // box left too large after a delete fails too.
            EXPECT_EQ(r->box, box);
        }
    }

    // Compares the four tables with the model and recomputes what the engine keeps up step by
    // step: sublayer counts, highest layers, element counts and D code uses.
    void check_database() {
        std::vector<REF_ELEMENT> actual;
        int32_t per_layer[256][6] = {};
        for (int t = 0; t < 4; ++t) {
            // Remains 0 for a table without elements, the value an emptied table must report.
            int highest = 0;
            for (int l = 1; l <= 255; ++l) {
                LAYER_DATA& ld = layer(t, l);
                int n = 0;
                for (SUBLAYER* s = ld.head; s; s = s->next, ++n) {
                    ASSERT_EQ(s->owner, &ld);
                    ASSERT_NE(s->first, nullptr) << "an empty sublayer stayed";
                    if (s->next) {
                        ASSERT_LT(s->number, s->next->number);
                    }
                    collect(s, t, l, s->number, 0, actual);
                }
                ASSERT_EQ(n, ld.count);
                if (n)
                    highest = l;
            }
            ASSERT_EQ(ELEMENT_TABLES[t].highest_layer, highest) << "table " << t;
        }
        for (const REF_ELEMENT& e : actual)
            ++per_layer[e.layer][e.kind];
        for (int l = 1; l <= 255; ++l)
            for (int k = 0; k < 6; ++k)
                ASSERT_EQ(g_layer_element_counts[l].n[k], per_layer[l][k]) << l << "/" << k;
        // The D codes' own use counters hold what the tables hold, slot by slot.
        std::map<int, int32_t> uses;
        // Packs slot and kind into one key; kinds are below 6, so a factor of 8 keeps slots apart.
        for (const REF_ELEMENT& e : actual)
            ++uses[e.slot * 8 + e.kind];
        for (int slot = 0; slot < k_no_dcode_slot; ++slot)
            for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC}) {
                const auto held = uses.find(slot * 8 + kind);
                // A slot without elements is missing from the map, and its counter must be exactly
                // 0.
                ASSERT_EQ(*use_counter(kind, slot), held == uses.end() ? 0 : held->second)
                    << "slot " << slot << " kind " << kind;
            }
        // The lists of the database and the model differ in order, so both are sorted before the
        // comparison.
        std::sort(actual.begin(), actual.end());
        std::vector<REF_ELEMENT> expected = model;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(actual.size(), expected.size());
        ASSERT_TRUE(actual == expected);
    }
};

TEST_F(EngineAgainstModel, RandomMovesDeletesAndExplosionsMatchReference) {
    // A fixed seed repeats the same sequence with the same standard library, so a failing
    // operation number can be reached again.
    std::mt19937 rng(12345);
    add_random(rng, 300);
    check_database();
    for (uint32_t op = 1; op <= 2000; ++op) {
        run_operation(op);
        add_random(rng, 6);
        // The full check is costly, so it runs after the first 19 operations and then after every
        // 50th.
        if (op % 50 == 0 || op < 20) {
            check_database();
            // A failed ASSERT in check_database() returns here; without this test the loop would
            // go on with a broken database.
            if (HasFatalFailure())
                FAIL() << "after operation " << op;
        }
    }
    check_database();
    clear_database(true, true);
}

} // namespace
