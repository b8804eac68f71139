#pragma once
// The commands of the layer bar's menu that act on the current layer (the bar's row): its bits,
// type, name and board layer, the board layer's visibility, selection of the layer's elements,
// Only This Visible, Stays Visible, its properties and the bar's shortcuts; and the document's
// layer reorganisations and files: Compact, Order By Board Layer, Renumber Board Layers, Guess
// Layer Types, the layer names file and View > Visibility > Layer. Also fills the bar's menu
// hook: its entries post these ids to the main frame. Setup > Layers... (F10) runs the Layers
// Table; its column widths live under the profile key's "Persistance\SetupLayers".

#include "app/CommandRouter.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <functional>

// The last offset Auto-Align Drill Layers found (0x7FFFFFFF, 0x7FFFFFFF when none yet or when
// the last drill layer could not be aligned).
extern lPOINT g_last_alignment;

void register_layer_bar_commands(CommandRouter& router, std::function<CString()> profile_key);
