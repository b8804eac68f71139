/*
 * Checks that taking back undo steps restores a board job after scripted and random edits. A test
 * builds elements, takes job_signature() and usually counters() as a reference, edits between
 * undo_step(true) and undo_step(false), then undoes and compares. In undo_record_item and
 * undo_record_region the flag 1 stores an element before it is changed or deleted, and 0 stores it
 * after it was made or changed. Restored elements come back in table 1, which holds the selected
 * ones, so the signature names layer and sublayer but no table. The undo stack, element tables and
 * aperture use counts are global, so the order of calls matters throughout.
 */
#include "database/element_counts.h"
#include "database/layer_operations.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class Undo : public UndoTestEnv {
protected:
    // Bare pointers into the element tables, good only until the next edit: a deletion frees the
    // item and may take its region along.
    struct Element {
        REGION* region;
        ITEM_LINK* item;
    };

    // Walks tables 0 and 1 only. Table 2 holds results that are still pending, and the edits here
    // must not touch those.
    static std::vector<Element> top_level_elements() {
        std::vector<Element> out;
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back({r, i});
        return out;
    }

    // The before image has to be recorded first, while the item is still linked and intact.
    // Afterwards the item is freed and the region may be gone too, so callers fetch both again
    // from the layer.
    static void delete_element(REGION* r, ITEM_LINK* item) {
        undo_record_item(1, r, item);
        // item_link gives the link in front of the item. The item is bridged over before it is
        // freed, because its next pointer can't be read afterwards.
        ITEM_LINK* link = r->item_link(item);
        link->next = item->next;
        free_item(r->kind, item);
        g_el_counter.bind(r);
        delete_region(r, 1);
    }

    // Takes a D code number and turns it into an aperture slot. The two calls after add_region
    // name no region or item: they work on the place the previous call made current, so nothing
    // may come between them. Only an after image is recorded, since the pad did not exist before.
    static void add_pad_at(int layer, int sublayer, int dcode, int x, int y) {
        EL_PLACE{0, layer, sublayer}.add_region(KIND_PAD, slot(dcode));
        add_pad_item(lPOINT(x, y));
        undo_record_current_item(0);
    }

    // Spreads elements over layers 1 to 5, two sublayers and both tables, with a step-and-repeat
    // block on layer 5, so that the random edits meet pads, traces and blocks. Nothing is
    // recorded, so Undo can't go back past this state.
    void build_job() {
        for (int i = 0; i < 6; ++i) {
            // For i = 5 this puts a D11 pad on layer 3, sublayer 2, at 500,35 with the net word (5
            // << 6) | 1 = 321. A pad left as the helper makes it has -64 there, so a lost net word
            // shows up in the signature.
            REGION* r = pad(0, 1 + i % 3, 1 + i % 2, slot(10 + i % 4), i * 100, i * 7);
            static_cast<PAD_ITEM*>(r->first_item())->net = (i << 6) | 1;
        }
        trace(0, 2, 1, slot(11), END_PTS(0, 0, 500, 0));
        trace(1, 3, 1, slot(12), END_PTS(0, 10, 500, 10));
        trace(0, 4, 2, slot(13), END_PTS(5, 5, 50, 70));
        SR_BLOCK* sr = sr_block(layer(0, 5).get_sublayer(1), 2, 2, 1000, 2000, 7);
        pad_in(sr, slot(10), 1, 2);
        pad_in(sr, slot(11), 3, 4);
        // Keeps the counter level with the id 7 given to the block above.
        g_block_id_counter = 7;
    }

    // One random edit, inside its own step unless the caller holds one open.
    void random_edit(std::mt19937& rng, bool own_step = true) {
        // Yields 0 to n - 1. The generator's result is unsigned, so the remainder is taken
        // unsigned and can't turn negative.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        if (own_step)
            undo_step(true);
        // Collected anew for each edit, because the edit before may have freed any element of an
        // older list.
        std::vector<Element> elements = top_level_elements();
        const int choice = pick(8);
        // An empty job always gets a pad, since there is nothing to pick from. The switch below
        // therefore sees only 1 to 7, and 7 is the default case.
        if (elements.empty() || choice == 0) {
            add_pad_at(1 + pick(6), 1 + pick(2), 10 + pick(4), pick(1000), pick(1000));
        } else {
            Element e = elements[static_cast<size_t>(pick(static_cast<int>(elements.size())))];
            switch (choice) {
            case 1:
                delete_element(e.region, e.item);
                break;
            case 2: {
                // A change is recorded as a pair: the old state before the first write and the new
                // state after the last one, here after the region's extent has been recomputed.
                // The shift is -25 to 24 on each axis.
                undo_record_item(1, e.region, e.item);
                translate_item(e.region->kind, e.item, lPOINT(pick(50) - 25, pick(50) - 25));
                e.region->recompute_extent();
                undo_record_item(0, e.region, e.item);
                break;
            }
            case 3: {
                undo_record_item(1, e.region, e.item);
                // Kinds without a net word give null. The step then holds two equal images, which
                // Undo must cope with as well.
                if (int32_t* net = item_net_word(e.region->kind, e.item))
                    *net = (pick(5) << 6) | 1;
                undo_record_item(0, e.region, e.item);
                break;
            }
            case 4: {
                undo_record_item(1, e.region, e.item);
                EL_PROP p;
                p.set_from_text(pick(2) ? "Plated" : "Height=1.5", true);
                prop_list_set(*item_props(e.region->kind, e.item), p);
                undo_record_item(0, e.region, e.item);
                break;
            }
            case 5:
                // Neither this case nor the next records anything itself. The layer operations
                // have to do it, or the comparison after undo_all() would fail.
                layer(0, 1 + pick(5)).delete_elements(true);
                break;
            case 6:
                explode_sr_blocks_in_layer_data(layer(pick(2), 5), 0, pick(2) == 0, false);
                break;
            default:
                // A step that changes nothing.
                break;
            }
        }
        if (own_step)
            undo_step(false);
        // Runs after each edit, even while the caller's step is open. Undo must therefore also
        // restore elements whose sublayer has been removed in the meantime.
        remove_empty_sublayers_all();
        refresh_highest_layers(0xF);
    }
};

// Each edit is a step of its own, 1 to 12 per seed, and undo_all() takes them all back. A failure
// names its seed, which is enough to run that sequence alone.
TEST_F(Undo, RandomEditSequencesUndoneRestoreTheJob) {
    // Counts the seeds whose edits left a visible difference. Without it the test would also pass
    // if the edits did nothing.
    int changed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        clear_undo();
        clear_database(true, true);
        build_job();
        const auto before = job_signature();
        const auto counts = counters();
        std::mt19937 rng(seed);
        const int edits = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < edits; ++i)
            random_edit(rng);
        changed += job_signature() != before;
        undo_all();
        ASSERT_EQ(job_signature(), before) << "seed " << seed;
        ASSERT_EQ(counters(), counts) << "seed " << seed;
    }
    // The sequences really changed the job (most of them, at least).
    EXPECT_GT(changed, 250);
}

// Several edits in one step, later ones changing or deleting what earlier ones made: one Undo
// takes the whole step back, each new element once.
TEST_F(Undo, EditsOfOneStepOnTheSameNewElementsAreTakenBackOnce) {
    int changed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        clear_undo();
        clear_database(true, true);
        build_job();
        const auto before = job_signature();
        const auto counts = counters();
        std::mt19937 rng(seed);
        const int edits = 2 + static_cast<int>(rng() % 12);
        // The step stays open over all 2 to 13 edits, so one element can have several images in
        // it, and random_edit must not open a step itself.
        undo_step(true);
        for (int i = 0; i < edits; ++i)
            random_edit(rng, false);
        undo_step(false);
        changed += job_signature() != before;
        undo_all();
        ASSERT_EQ(job_signature(), before) << "seed " << seed;
        ASSERT_EQ(counters(), counts) << "seed " << seed;
    }
    EXPECT_GT(changed, 250);
}

// The two plain cases: a pad made and deleted again, and a pad made and then moved, each in one
// step.
TEST_F(Undo, APadMadeAndDeletedOrMovedInOneStepLeavesNothingBehind) {
    pad(0, 2, 1, slot(10), 5, 5);
    const auto before = job_signature();
    const auto counts = counters();
    // The second round starts from what the first one left, so anything left behind by the
    // deletion would also upset the move.
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "moved" : "deleted");
        undo_step(true);
        add_pad_at(3, 1, 11, 100, 100);
        // The only other pad is on layer 2, so the first element on layer 3 is the one just added.
        REGION* r = layer(0, 3).head->first;
        ITEM_LINK* item = r->first_item();
        if (move) {
            // With this pair the step holds three images of one pad: made, before the move, after
            // the move. Undo has to end with no pad at all, not with the one at 100,100.
            undo_record_item(1, r, item);
            translate_item(r->kind, item, lPOINT(40, 0));
            r->recompute_extent();
            undo_record_item(0, r, item);
        } else {
            delete_element(r, item);
        }
        undo_step(false);
        remove_empty_sublayers_all();
        refresh_highest_layers(0xF);
        undo_all();
        EXPECT_EQ(job_signature(), before);
        EXPECT_EQ(counters(), counts);
    }
}

TEST_F(Undo, RestoredElementsComeBackSelectedWithAMessage) {
    REGION* r = pad(0, 2, 1, slot(10), 5, 5);
    pad(0, 2, 1, slot(10), 6, 6);
    undo_step(true);
    delete_element(r, r->first_item());
    // Looked up again through the layer, because r may have gone with the first deletion.
    delete_element(layer(0, 2).head->first, layer(0, 2).head->first->first_item());
    undo_step(false);
    // Layers in use start at 1, so 0 means that the table is empty.
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(message.str(), "2 elements restored");
    EXPECT_EQ(g_status_text.str(), "2 elements restored");
    EXPECT_EQ(count_selected_elements(), 2);
    EXPECT_FALSE(undo_available());
}

TEST_F(Undo, AfterImagesAlreadyGoneAreSkipped) {
    undo_step(true);
    add_pad_at(3, 1, 11, 1, 1);
    undo_step(false);
    // The new pad is deleted by hand, without undo.
    REGION* r = layer(0, 3).head->first;
    // Goes round the undo records on purpose: the step still holds an after image of a pad that no
    // longer exists.
    r->items.next = free_item(KIND_PAD, r->items.next);
    g_el_counter.bind(r);
    delete_region(r, 1);
    CString message;
    // Undoing succeeds even though there was nothing left to remove; only the message tells the
    // difference.
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(message.str(), "No elements undone");
    undo_step(true);
    add_pad_at(3, 1, 11, 1, 1);
    undo_step(false);
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(message.str(), "One element undone");
    EXPECT_TRUE(job_signature().empty());
    EXPECT_EQ(find_dcode(11)->flashes, 0u);
}

TEST_F(Undo, StepsThatRecordNothingLeaveTheStackAlone) {
    undo_step(true);
    add_pad_at(1, 1, 10, 0, 0);
    undo_step(false);
    ASSERT_EQ(g_undo.nodes.size(), 1u);
    undo_step(true);
    undo_step(false);
    EXPECT_EQ(g_undo.nodes.size(), 1u);

    // A step opened inside an open step makes the whole command not undoable, and only it.
    undo_step(true);
    add_pad_at(1, 1, 10, 1, 0);
    // This second opening spoils the step. Both closings below must still be accepted, and the one
    // node from the first step has to survive.
    undo_step(true);
    add_pad_at(1, 1, 10, 2, 0);
    undo_step(false);
    undo_step(false);
    EXPECT_EQ(g_undo.nodes.size(), 1u);
    EXPECT_FALSE(g_undo.step_open);
}

TEST_F(Undo, StoreOperationsRecordThroughTheServices) {
    pad(0, 1, 1, slot(10), 1, 1);
    pad(0, 2, 1, slot(11), 2, 2);
    const auto before = job_signature();
    select_all(true);
    undo_step(true);
    EXPECT_EQ(delete_selected_on_visible_layers(), 2);
    undo_step(false);
    EXPECT_TRUE(job_signature().empty());
    CString message;
    undo_last_step(&message);
    EXPECT_EQ(message.str(), "2 elements restored");
    EXPECT_EQ(job_signature(), before);

    // Results committed from the pending table are taken back as a whole.
    pad(2, 3, 1, slot(12), 3, 3);
    trace(2, 3, 1, slot(12), END_PTS(0, 0, 9, 9));
    // No undo_step surrounds this call, so the commit has to make its own step for the undo below
    // to find.
    EXPECT_EQ(commit_pending_selected(false), 2);
    EXPECT_EQ(job_signature().size(), 4u);
    undo_last_step(&message);
    EXPECT_EQ(message.str(), "2 elements undone");
    EXPECT_EQ(job_signature(), before);
    // The sum is zero only if neither the pad nor the trace still counts as a user of D12.
    EXPECT_EQ(find_dcode(12)->flashes + find_dcode(12)->traces, 0u);
}

TEST_F(Undo, CommandsThatChangeNothingKeepTheStack) {
    undo_step(true);
    add_pad_at(1, 1, 10, 0, 0);
    undo_step(false);
    // The argument is the number of changes a command made: 0 keeps the earlier steps, anything
    // like 3 throws them away.
    clear_undo_after(0);
    EXPECT_TRUE(undo_available());
    clear_undo_after(3);
    EXPECT_FALSE(undo_available());
}

TEST_F(Undo, LimitZeroTurnsUndoOff) {
    set_undo_memory_limit(0);
    undo_step(true);
    EXPECT_FALSE(undo_is_recording());
    add_pad_at(1, 1, 10, 0, 0);
    undo_step(false);
    EXPECT_FALSE(undo_available());
    // The largest 32-bit value is cut down to the upper limit of 800 * 1024 * 1024 = 838860800
    // bytes.
    set_undo_memory_limit(4294967295u);
    EXPECT_EQ(undo_memory_limit(), 838860800u);
    {
        // Holds the limit at 0 for its lifetime, and its destructor puts the former limit back.
        UndoOffScope off;
        EXPECT_EQ(undo_memory_limit(), 0u);
    }
    EXPECT_EQ(undo_memory_limit(), 838860800u);
    undo_step(true);
    {
        // Unlike the scope above, this leaves the step open and only suspends recording. The pad
        // is added unrecorded, so the step closes empty and adds nothing to undo.
        UndoRecordingPause pause;
        add_pad_at(1, 1, 10, 5, 0);
    }
    EXPECT_TRUE(undo_is_recording());
    undo_step(false);
    EXPECT_FALSE(undo_available());
}

TEST_F(Undo, OldestStepsAreDroppedFirstAndAnOversizedStepClearsAll) {
    for (int i = 0; i < 3; ++i) {
        undo_step(true);
        add_pad_at(1, 1, 10, i, 0);
        undo_step(false);
    }
    // Each step records one pad and so takes the same memory, which lets the limits below be given
    // in whole steps.
    const uint32_t one_step = g_undo.nodes[0]->memory;
    ASSERT_EQ(g_undo_total_memory, 3 * one_step);
    // Three steps fill the limit exactly and are allowed; the fourth pushes out the oldest.
    set_undo_memory_limit(3 * one_step);
    undo_step(true);
    add_pad_at(1, 1, 10, 9, 0);
    undo_step(false);
    EXPECT_EQ(g_undo.nodes.size(), 3u);
    EXPECT_EQ(g_undo_total_memory, 3 * one_step);

    // Static so that the lambda can use it without a capture. The separate assignment resets it
    // when the test is repeated in one process.
    static int asked = 0;
    asked = 0;
    g_undo_prompt_when_exceeded = true;
    g_undo_limit_exceeded_dialog = [] {
        // The first time the user raises the limit too little, the second time cancels.
        return ++asked == 1;
    };
    // Half a step can't hold even one pad. The callback answers true once without raising the
    // limit, so it is asked again, and its false then gives up the records.
    set_undo_memory_limit(one_step / 2);
    undo_step(true);
    add_pad_at(1, 1, 10, 10, 0);
    add_pad_at(1, 1, 10, 11, 0);
    undo_step(false);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(g_undo_total_memory, 0u);
    EXPECT_FALSE(g_undo.step_open);
    // The edits themselves stay: 3 + 1 + 2 pads. Only the means to undo them is lost.
    EXPECT_EQ(count_elements_limited(3, LAYER_CHOOSER_BASE::all_layers(), -1), 6);
}

TEST_F(Undo, ElementsGetTheirOwnApertureBackAfterTheirSlotWasReused) {
    REGION* r = pad(0, 1, 1, slot(12), 7, 7);
    const int old_slot = slot(12);
    undo_step(true);
    delete_element(r, r->first_item());
    undo_step(false);
    // D12 loses its last user and is deleted; its slot goes to a new D code.
    ASSERT_TRUE(free_dcode_if_unused(old_slot));
    ASSERT_EQ(find_dcode(12), nullptr);
    ASSERT_TRUE(define_dcode(circle(55), 40));
    // The case under test exists only if D40 really took over the slot. A record that kept just
    // the slot number would bring the pad back as D40.
    ASSERT_EQ(slot(40), old_slot);
    undo_last_step();
    const auto sig = job_signature();
    ASSERT_EQ(sig.size(), 1u);
    // Layer 1, sublayer 1, with the aperture size last. The fixture's D codes are 100 times their
    // number in size, so d1200 proves that D12 came back with its own shape.
    EXPECT_EQ(sig[0], "L1.1 pad 7,7 net -64 D12 d1200");
    EXPECT_EQ(find_dcode(40)->aperture.x, 55);
    EXPECT_EQ(find_dcode(12)->flashes, 1u);
    EXPECT_EQ(find_dcode(40)->flashes, 0u);
}

TEST_F(Undo, FreedSlotGetsItsDcodeBack) {
    REGION* r = pad(0, 1, 1, slot(13), 1, 1);
    const int old_slot = slot(13);
    undo_step(true);
    delete_element(r, r->first_item());
    undo_step(false);
    ASSERT_TRUE(free_dcode_if_unused(old_slot));
    undo_last_step();
    EXPECT_EQ(slot(13), old_slot);
    EXPECT_EQ(job_signature(), (std::vector<std::string>{"L1.1 pad 1,1 net -64 D13 d1300"}));
}

TEST_F(Undo, DeletedTextBlockComesBackWithItsGeometry) {
    SUBLAYER* s = layer(0, 4).get_sublayer(1);
    TEXT_BLOCK* t = text_block(s, "Arial");
    t->text = "R1";
    t->origin = lPOINT(5, 6);
    pad_in(t, slot(10), 1, 1);
    REGION* block = s->first;
    ASSERT_EQ(block->kind, KIND_TEXT);
    undo_step(true);
    undo_record_region(block, 1);
    delete_region_whole(block);
    undo_step(false);
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
    undo_last_step();
    // Deleted from table 0 but looked for in table 1, since restored elements come back selected.
    SUBLAYER* back = layer(1, 4).head;
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->first->kind, KIND_TEXT);
    EXPECT_EQ(back->first->text_block()->text.str(), "R1");
    EXPECT_EQ(back->first->text_block()->origin, lPOINT(5, 6));
    EXPECT_EQ(back->first->block_first()->item_count(), 1);
    EXPECT_EQ(find_dcode(10)->flashes, 1u);
}

// A text block made and deleted again in one step: Undo brings nothing back.
TEST_F(Undo, TextBlockMadeAndDeletedInOneStepStaysGone) {
    pad(0, 2, 1, slot(10), 5, 5);
    const auto before = job_signature();
    undo_step(true);
    SUBLAYER* s = layer(0, 4).get_sublayer(1);
    TEXT_BLOCK* t = text_block(s, "Arial");
    t->text = "R1";
    t->origin = lPOINT(5, 6);
    pad_in(t, slot(10), 1, 1);
    REGION* block = s->first;
    undo_record_region(block, 0);
    undo_record_region(block, 1);
    delete_region_whole(block);
    undo_step(false);
    remove_empty_sublayers_all();
    refresh_highest_layers(0xF);
    undo_all();
    EXPECT_EQ(job_signature(), before);
    // Both tables are checked, because a block wrongly restored would turn up in table 1 and not
    // where it was made.
    EXPECT_EQ(layer(0, 4).head, nullptr);
    EXPECT_EQ(layer(1, 4).head, nullptr);
    EXPECT_EQ(find_dcode(10)->flashes, 1u);
}

TEST_F(Undo, PayloadOnlyStepsReportThePayload) {
    desc(4).type = k_lt_dri;
    undo_step(true);
    // Takes its copy of the layer flags when constructed, so it has to stand before the changes to
    // desc(4).
    const LAYER_FLAGS_SNAPSHOT snapshot;
    undo_record_payload(k_undo_layer_flags, snapshot.bytes);
    desc(4).type = k_lt_sig;
    desc(4).state = 0;
    undo_step(false);
    CString message;
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(message.str(), "Undo completed");
    EXPECT_EQ(desc(4).type, k_lt_dri);
    EXPECT_TRUE(desc(4).is_visible());

    undo_step(true);
    undo_record_payload(k_undo_layer_swap, std::vector<int32_t>{1, 2}.data());
    undo_step(false);
    ASSERT_TRUE(undo_last_step(&message));
    EXPECT_EQ(message.str(), "Undo failed");
}

TEST_F(Undo, LayerOffsetsAreMovedBack) {
    pad(0, 3, 1, slot(10), 100, 100);
    // One entry per layer number, 0 to 255. INT32_MAX in x marks a layer that was not moved, so
    // the message counts layer 3 alone.
    std::vector<lPOINT> offsets(256, lPOINT(INT32_MAX, 0));
    offsets[3] = lPOINT(10, -20);
    undo_step(true);
    undo_record_payload(k_undo_layer_offsets, offsets.data());
    layer(0, 3).translate(offsets[3]);
    undo_step(false);
    CString message;
    undo_last_step(&message);
    EXPECT_EQ(message.str(), "One layer moved back");
    EXPECT_EQ(job_signature(), (std::vector<std::string>{"L3.1 pad 100,100 net -64 D10 d1000"}));
}

TEST_F(Undo, DcodeTranscodingUndoneUpToTheFirstFailure) {
    undo_step(true);
    undo_record_dcodes(0);
    redefine_dcode(11, circle(5));
    undo_step(false);
    CString message;
    undo_last_step(&message);
    // All four D codes of the fixture are counted, although only D11 was redefined.
    EXPECT_EQ(message.str(), "4 D Codes restored");
    EXPECT_EQ(find_dcode(11)->aperture.x, 1100);
}

TEST_F(Undo, StepAndRepeatParametersComeBack) {
    SR_BLOCK* sr = sr_block(layer(0, 2).get_sublayer(1), 3, 1, 100, 0, 4);
    pad_in(sr, slot(10), 0, 0);
    UndoSrParamsRecord rec{4, 3, 1, 100, 0, 4, {}};
    undo_step(true);
    undo_record_payload(k_undo_sr_params, &rec);
    // Use counts are multiplied by the repeats, so they are taken off with the old nx and put back
    // with the new one. One pad counts 3, then 5, and 3 again after the undo; changing nx between
    // other calls would leave the count wrong.
    update_list_use_counts(layer(0, 2).head, true);
    sr->nx = 5;
    update_list_use_counts(layer(0, 2).head, false);
    undo_step(false);
    CString message;
    undo_last_step(&message);
    EXPECT_EQ(sr->nx, 3);
    EXPECT_EQ(find_dcode(10)->flashes, 3u);
    // Compares only the start of the message; rfind with position 0 matches nowhere else.
    EXPECT_EQ(message.str().rfind("Step-and-repeat restored to 3 X 1, ", 0), 0u) << message.str();
}

} // namespace
