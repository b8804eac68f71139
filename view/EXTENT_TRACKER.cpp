/*
 * Maintains the bounding box of the shown data by walking two element tables in small batches. A
 * timer tick posts or runs a batch, walk_step() gathers boxes into running values, and a completed
 * walk replaces the published ones and starts over. Listeners are called when the overall box
 * changes. A single tracker object, guarded by a recursive mutex, is created by the first listener
 * and destroyed with the last.
 */
#include "view/EXTENT_TRACKER.h"

#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "foundation/BUSY_GUARD.h"
#include "view/view_window_seam.h"

#include <algorithm>
#include <memory>

std::recursive_mutex g_overview_mutex;

namespace {

std::unique_ptr<EXTENT_TRACKER> g_tracker;

constexpr int k_steps_per_tick = 11;

bool box_valid(const lRECT& r) {
    return !r.is_inverted() && r.xmin != INVALID_COORD;
}

// Returns null when n is past the end, which walk_step() takes as the end of the layer. Keeping an
// index between steps instead of a pointer means that no sublayer pointer is held while the list
// may change.
SUBLAYER* nth_sublayer(const LAYER_DATA& layer, int n) {
    SUBLAYER* s = layer.head;
    for (int i = 0; s && i < n; ++i)
        s = s->next;
    return s;
}

} // namespace

// The published extent, the layer boxes of the last walk and the listeners are kept, so readers go
// on seeing the last complete result.
void EXTENT_TRACKER::restart() {
    table_ = 0;
    layer_ = 0;
    sublayer_ = 0;
    running_ = lRECT();
    layer_running_ = lRECT();
    running_layers_.clear();
}

bool EXTENT_TRACKER::walk_step() {
    const ELEMENT_TABLE& table = element_table(table_);
    // Closing a layer is a step of its own: a shown layer with two sublayers takes three steps, a
    // hidden one takes one.
    if (layer_ <= table.highest_layer && layer_ < 256) {
        const LAYER_DATA& layer = table.layers[layer_];
        if (layer.is_shown()) {
            if (SUBLAYER* s = nth_sublayer(layer, sublayer_)) {
                const lRECT box = region_list_extent(s, true, true);
                if (box_valid(box))
                    layer_running_.include(box);
                ++sublayer_;
                return true;
            }
        }
        // The layer is done: its box joins the running extent and the layer's entry.
        if (box_valid(layer_running_)) {
            running_.include(layer_running_);
            // Both tables use the same layer keys, so a layer met again in table 1 widens the box
            // entered from table 0.
            auto [it, fresh] = running_layers_.emplace(layer_, layer_running_);
            if (!fresh)
                it->second.include(layer_running_);
        }
        layer_running_ = lRECT();
        ++layer_;
        sublayer_ = 0;
        return true;
    }
    if (table_ == 0) {
        table_ = 1;
        layer_ = 0;
        sublayer_ = 0;
        return true;
    }
    return false;
}

void add_extent_listener(ExtentListener listener) {
    std::lock_guard lock(g_overview_mutex);
    if (!g_tracker) {
        g_tracker = std::make_unique<EXTENT_TRACKER>();
        // The first extent is computed in one go, so the first listener gets a usable box at once.
        // The per-layer boxes stay empty until a walk completes.
        lRECT all = element_table(0).extent(true, false, true);
        all.include(element_table(1).extent(true, false, true));
        g_tracker->published_ = box_valid(all) ? all : lRECT(0, 0, 0, 0);
        if (g_view_window_seam.start_extent_timer)
            g_view_window_seam.start_extent_timer();
    }
    auto& list = g_tracker->listeners_;
    if (std::find(list.begin(), list.end(), listener) != list.end())
        return;
    listener(*g_tracker);
    list.push_back(listener);
}

void remove_extent_listener(ExtentListener listener) {
    std::lock_guard lock(g_overview_mutex);
    if (!g_tracker)
        return;
    auto& list = g_tracker->listeners_;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    if (list.empty()) {
        if (g_view_window_seam.stop_extent_timer)
            g_view_window_seam.stop_extent_timer();
        g_tracker.reset();
    }
}

lRECT get_data_extent() {
    std::lock_guard lock(g_overview_mutex);
    return g_tracker ? g_tracker->published() : lRECT(0, 0, 0, 0);
}

bool extent_tracker_exists() {
    std::lock_guard lock(g_overview_mutex);
    return g_tracker != nullptr;
}

void notify_extent_listeners() {
    std::lock_guard lock(g_overview_mutex);
    if (!g_tracker)
        return;
    for (ExtentListener l : g_tracker->listeners_)
        l(*g_tracker);
}

void restart_extent_walk() {
    std::lock_guard lock(g_overview_mutex);
    if (g_tracker)
        g_tracker->restart();
}

void run_extent_walk_steps() {
    // A locked interface skips the batch but keeps the walk position, so the next batch carries on
    // from there.
    if (g_ui_lock != 0)
        return;
    std::lock_guard lock(g_overview_mutex);
    if (!g_tracker)
        return;
    EXTENT_TRACKER& t = *g_tracker;
    t.in_progress_ = true;
    for (int i = 0; i < k_steps_per_tick; ++i) {
        if (t.walk_step())
            continue;
        const lRECT done = box_valid(t.running_) ? t.running_ : lRECT(0, 0, 0, 0);
        // The layer boxes are replaced even when the overall box is unchanged, and in that case no
        // listener is called. Both results are stored before the calls, so listeners read the new
        // values.
        t.layer_extents_ = t.running_layers_;
        if (done != t.published_) {
            t.published_ = done;
            for (ExtentListener l : t.listeners_)
                l(t);
        }
        // The next walk starts in a later batch, so one batch completes at most one walk.
        t.restart();
        break;
    }
    t.in_progress_ = false;
}

void extent_timer_tick() {
    {
        // The lock ends with this block, before the batch is posted or run. The tracker may be
        // gone by then, which is why run_extent_walk_steps() checks for it again.
        std::lock_guard lock(g_overview_mutex);
        if (!g_tracker || g_tracker->in_progress())
            return;
    }
    if (g_view_window_seam.post_extent_walk)
        g_view_window_seam.post_extent_walk();
    else
        run_extent_walk_steps();
}
