#pragma once
// Special Modules > Convert Drawn Pads: Global... (33286) runs the Global dialog and converts the
// drawn pads of the selection with the accepted settings; 33289 (no menu item: the view's
// context menu and the shell route it) converts standalone with the kept settings. A run is one
// undo step; the new flashes are selected.
// The single-shape rows cancel the current tool first: Conversion Library (33063) and Single
// Shape (33065, Ctrl+Shift+P) run their sheet, then the library run or the framed model's
// conversion; Shape File > Autorecord (33142) records the framed model, Store (33064) and Load
// (33074) write and read shape files; Parameters File > Save (33072) and Restore (33073) write
// and read the "snv" parameters file.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_drawn_pads_global = 33286;
inline constexpr unsigned k_cmd_drawn_pads_standalone = 33289;
inline constexpr unsigned k_cmd_drawn_pads_single_shape = 33065;
inline constexpr unsigned k_cmd_drawn_pads_library = 33063;
inline constexpr unsigned k_cmd_drawn_pads_autorecord = 33142;
inline constexpr unsigned k_cmd_drawn_pads_store_shape = 33064;
inline constexpr unsigned k_cmd_drawn_pads_load_shape = 33074;
inline constexpr unsigned k_cmd_drawn_pads_save_parameters = 33072;
inline constexpr unsigned k_cmd_drawn_pads_restore_parameters = 33073;

// The conversion with the kept settings (lengths converted to database units); the number of
// new flashes, -1 after an error or a stop.
int convert_drawn_pads_with_settings(int guide_layer);

// The engine inside one edit with its status report; -1 after an error or a stop.
int convert_drawn_pads(int guide_layer, int start_dcode, int margin, int from, int to,
                       int tolerance, int resolution, uint8_t flags);

void register_draw_to_flash_commands(CommandRouter& router, std::function<QWidget*()> parent);
