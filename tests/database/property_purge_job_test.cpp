// The purge of unused property definitions before a save: after purging, saving and opening the
// job again, every element keeps each of its properties (Boolean, Number, Text) on a pad, a trace
// and inside a step-and-repeat block; only the definition nothing used is gone.
#include "database/property_purge.h"

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PROP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/sr_blocks.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

class PropertyPurgeJob : public UndoTestEnv {
protected:
    static void set_on_current(const char* name, const char* value) {
        EL_PROP p;
        ASSERT_TRUE(p.set(name, value)) << name;
        dbp_set_property(g_walk_cursor, p);
    }
    // Every element's properties as text, by kind and item position, in walk order (blocks
    // entered).
    static std::vector<std::string> property_texts() {
        std::vector<std::string> out;
        std::function<void(LIST_HOLDER*)> walk = [&](LIST_HOLDER* holder) {
            for (REGION* r = holder->first; r; r = r->next) {
                if (r->kind == KIND_SR) {
                    if (const SR_BLOCK* b = r->sr_block())
                        walk(const_cast<SR_BLOCK*>(b));
                    continue;
                }
                if (!r->is_leaf())
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    std::string text = std::to_string(r->kind) + ":";
                    if (PROP_LIST* props = item_props(r->kind, i))
                        for (const EL_PROP* p = props->head; p; p = p->next)
                            text += std::string(" ") + p->format(false).GetString();
                    out.push_back(text);
                }
            }
        };
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    walk(s);
        return out;
    }
};

TEST_F(PropertyPurgeJob, PurgeSaveAndReopenKeepsEveryPropertyInUse) {
    pad(0, 1, 1, slot(10), 0, 0);
    set_on_current("Fitted", "True");
    set_on_current("Height", "125");
    set_on_current("Owner", "Alpha");
    trace(0, 1, 1, slot(11), END_PTS({0, 0}, {5000, 0}));
    set_on_current("Owner", "Beta");
    // A pad with a property inside a block of two by two copies.
    pad(0, 2, 1, slot(12), 0, 0); // makes the sublayer
    SR_BLOCK* block = sr_block(layer(0, 2).head, 2, 2, 1000, 1000);
    pad_in(block, slot(12), 5, 5);
    set_on_current("Height", "7");
    g_prop_registry.find_or_add("Stale", k_prop_text_value);
    const std::vector<std::string> before = property_texts();
    ASSERT_EQ(before.size(), 4u);

    EXPECT_EQ(purge_unused_property_definitions(), 1) << "only Stale";
    EXPECT_EQ(g_prop_registry.find("Stale"), nullptr);
    std::vector<uint8_t> image;
    ASSERT_TRUE(save_job_image(image, 14, 2, LAYER_CHOOSER_BASE::all_layers())); // blocks kept
    clear_database(true, true);
    g_prop_registry.clear();
    ASSERT_TRUE(open_job_image(image, "purged.bin"));
    EXPECT_EQ(property_texts(), before);
    for (const char* name : {"Fitted", "Height", "Owner", "Alpha", "Beta"})
        EXPECT_NE(g_prop_registry.find(name), nullptr) << name;
    EXPECT_EQ(g_prop_registry.find("Stale"), nullptr);
    EXPECT_EQ(purge_unused_property_definitions(), 0) << "nothing unused after reopening";
}

// Regression: a Text property without a value (only code can make one) was attached to its
// element and then silently dropped by the next save. It is refused when attached, so what the
// element holds is exactly what comes back.
TEST_F(PropertyPurgeJob, TextPropertyWithoutValueIsRefusedNotLostOnSave) {
    pad(0, 1, 1, slot(10), 0, 0);
    set_on_current("Owner", "Alpha");
    EL_PROP empty_text;
    empty_text.def = g_prop_registry.find_or_add("Note", k_prop_text);
    EXPECT_FALSE(dbp_set_property(g_walk_cursor, empty_text));
    const std::vector<std::string> before = property_texts();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(purge_unused_property_definitions(), 1) << "Note is used by nothing";
    std::vector<uint8_t> image;
    ASSERT_TRUE(save_job_image(image, 14, 2, LAYER_CHOOSER_BASE::all_layers()));
    clear_database(true, true);
    g_prop_registry.clear();
    ASSERT_TRUE(open_job_image(image, "refused.bin"));
    EXPECT_EQ(property_texts(), before);
}

} // namespace
