#pragma once
// The edit commands and tools of the selection: Transfer (32833, J) and Replicate (32839,
// Ctrl+J) of the selected layers onto the layers from a typed one upwards, Center To Frame
// (33165), Move By Displacement... (33544) and Copy By Displacement... (34129) of the
// selection, Change Coordinates (34128) of the one selected pad or trace,
// Select > Components... (33530, the modeless Components window) and One Component By Name...
// (33976), and the starts and clicks of the edit tools (move 32831, copy 32862, Move Layers
// 32840, Move Chosen Layers 33182 and 33331, Absolute Origin 33215, Rotate 32863, Mirror X and Y
// 32892 and 32893, Match Two Points 33308), which the view's tool dispatch reaches through its
// registries. The geometry is editing/selection_edits.h; this module asks what it needs (target
// layer, centre, angle, coordinates) through the shared prompts. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

inline constexpr unsigned k_cmd_transfer_selection = 32833;
inline constexpr unsigned k_cmd_replicate_selection = 32839;
inline constexpr unsigned k_cmd_change_coordinates = 34128;
inline constexpr unsigned k_cmd_centre_selection_on_frame = 33165;
inline constexpr unsigned k_cmd_move_by_displacement = 33544;
inline constexpr unsigned k_cmd_copy_by_displacement = 34129;
// Edit > Edit Selection > Repeat Last Move ("Move by %s"): the selection moves by the last move.
inline constexpr unsigned k_cmd_repeat_last_move = 34028;
inline constexpr unsigned k_cmd_match_two_points = 33308;
inline constexpr unsigned k_cmd_components_window = 33530;
inline constexpr unsigned k_cmd_select_one_component = 33976;

// The last destination layer of Transfer and Replicate (0: not asked yet).
extern int g_destination_layer;

class QWidget;
// The parent of the Components window and the Select One dialog comes from `parent`.
void register_selection_edit_commands(CommandRouter& router,
                                      std::function<QWidget*()> parent = nullptr);
// Registers the edit tools' clicks with the view (idempotent).
void install_selection_edit_tools();
