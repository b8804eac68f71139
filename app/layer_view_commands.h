#pragma once
// The commands that choose which layers are shown, current or selected, and the texts that
// describe layers and the job: Setup > Layer (Toggle Visibility, Active, Only Visible & Active,
// Only Visible), View > Visibility > Layer (Make Visible, Make Invisible), Layers With Selection,
// Select > Layers, the layer report and File > Properties. The operations below take their layer
// sets ready made and never ask; the registered commands ask for the sets first (Cancel changes
// nothing). User-interface thread only.

#include "app/CommandRouter.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "editing/selection_edits.h"
#include "platform/CString.h"

#include <cstdint>

// The layer list last chosen by a layer-set prompt that remembers ("1-3, 7"); empty before the
// first choice (the prompt then offers the current layer). Kept while the program runs.
extern CString g_remembered_layer_text;
// The same for board-layer numbers, and whether the last choice was of board layers.
extern CString g_remembered_board_layer_text;
extern bool g_remembered_board_mode;

// The layer-choice dialog preset with the list remembered for the current mode (layers or board
// layers; the current layer the first time), which the user may switch. Cancel: the empty set.
// OK: the chosen text is remembered for the mode now current; board layers are widened to
// every layer 1 to 255 whose board layer number was chosen.
LAYER_CHOOSER_BASE choose_layers_remembered(const char* title);

// Inverts the Visible bit of every layer of the set, one layer at a time, then redraws.
// Returns the number of layers changed.
int toggle_layers_visible(const LAYER_CHOOSER_BASE& set);
// Sets (on) or clears the Visible bit of every layer of the set. When any changed: the layer
// rows are refreshed, the document marked modified and notified, the view redrawn and
// "<n> layer(s) turned ON" (or OFF) shown. Returns the number changed.
int make_layers_visible(const LAYER_CHOOSER_BASE& set, bool on);
// Without report the layers of the set become exactly the visible ones; with report the other
// layers of board layer 0 keep their state while Board #0 Always Visible is on, and the status
// line names the visible layers ("Layers 1-3 visible"). Returns the number changed.
int show_layers(const LAYER_CHOOSER_BASE& set, bool report);
// The layers holding selected elements become exactly the visible ones; "<n> layers toggled".
int show_layers_with_selection();
// Any of the layers 1 to 255 is not Visible.
bool any_layer_inactive();

// A layer choice kept by a command: whether it uses its stored set, and that set.
struct LAYER_CHOICE {
    uint32_t use_stored = 0;
    LAYER_CHOOSER_BASE stored;
};
// Without the use-stored flag the operation's layer range set (the current layer, or every
// used layer in the all-layers scope, inactive ones left out); with it the stored set
// restricted to the active (Visible) layers.
LAYER_CHOOSER_BASE chosen_layer_set(const LAYER_CHOICE& choice);

// The text of one layer: its number, element counts of both tables, size and extents (grown
// by the apertures when grow), polarity and paint/scratch, and its polarity switches.
CString layer_report(int layer, bool grow);
// The number of polarity switches of a layer (both tables' part lists) and their text: the
// parts in order as "paint" and "scratch", joined by " > ".
int polarity_switch_count(int layer);
CString polarity_switch_text(int layer);
// The memory estimate of the job in bytes: per layer with data 20 bytes per table holding it,
// 16 per part and each group's own size; per D code with an aperture its size and 32 (the
// placeholder D code of a new job, which has none, adds nothing).
uint64_t job_memory_estimate();
// "%u bytes" below 1024, else "%.2f KBytes", "%.2f MBytes", "%.2f GBytes" (1024-based).
CString memory_size_text(uint64_t bytes);
// File > Properties: counts, layer count, size, the current layer's report when it is visible
// with data, the memory estimate and the job file's name.
CString job_properties_text();

// The layer-set prompt: the layer-choice dialog titled `title`, preset with the list `text`
// ("1-3, 7", "All"); OK needs a list naming at least one layer 1 to 255. The empty set on Cancel.
LAYER_CHOOSER_BASE prompt_layer_set(const char* title, CString text);

void register_layer_view_commands(CommandRouter& router);
