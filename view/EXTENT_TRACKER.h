#pragma once
// The data extent tracker: the bounding box of everything visible in the job, kept up to date by
// a walk over the unselected and selected tables that advances a few sublayers per timer tick,
// so that a large job never holds the user interface. When a walk completes with a new extent,
// the listeners are told. The tracker exists while somebody listens.
//
// Every operation holds g_overview_mutex for its whole duration, also while listeners run; the
// mutex admits its holder again, so a listener may call back into the tracker on the same
// thread (but must not add or remove listeners).

#include "foundation/geometry_types.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class EXTENT_TRACKER;
using ExtentListener = void (*)(EXTENT_TRACKER& tracker);

class EXTENT_TRACKER {
public:
    // The extent of the last completed walk ({0, 0, 0, 0} when the job holds nothing).
    lRECT published() const { return published_; }
    // Per-layer boxes of the last completed walk.
    const std::map<int, lRECT>& layer_extents() const { return layer_extents_; }
    bool in_progress() const { return in_progress_; }

    // One walk step: one sublayer, or a move to the next layer or table. False at the end of the
    // walk.
    bool walk_step();
    void restart();

private:
    friend void add_extent_listener(ExtentListener);
    friend void remove_extent_listener(ExtentListener);
    friend void run_extent_walk_steps();
    friend void notify_extent_listeners();

    lRECT published_;
    lRECT running_;
    lRECT layer_running_;
    std::map<int, lRECT> running_layers_;
    std::map<int, lRECT> layer_extents_;
    int table_ = 0;
    int layer_ = 0;
    int sublayer_ = 0;
    bool in_progress_ = false;
    std::vector<ExtentListener> listeners_;
};

extern std::recursive_mutex g_overview_mutex;

// Creates the tracker (and starts its timer) when absent; a new listener is called once at once.
// A listener registered twice is kept once.
void add_extent_listener(ExtentListener listener);
// The tracker goes (and its timer stops) with its last listener.
void remove_extent_listener(ExtentListener listener);
// {0, 0, 0, 0} when no tracker exists.
lRECT get_data_extent();
void notify_extent_listeners();
// Starts the walk again (after data changes).
void restart_extent_walk();
// Up to 11 walk steps; nothing while the interface is locked. A completed walk publishes its
// extent and tells the listeners when it changed.
void run_extent_walk_steps();
// The timer: asks for a batch of steps unless one is running.
void extent_timer_tick();
bool extent_tracker_exists();
