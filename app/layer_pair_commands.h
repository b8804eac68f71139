#pragma once
// Edit > Layers Stackup > Swap Two Layers (32843, Shift+J), Transfer Layer (33159) and Replicate
// Layer (33160): the layer pair dialog, then layer_move_copy_swap of the current layer onto the
// destination layer in one undo step. Enabled while the current layer holds data.
// User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_swap_two_layers = 32843;
inline constexpr unsigned k_cmd_transfer_layer = 33159;
inline constexpr unsigned k_cmd_replicate_layer = 33160;

void register_layer_pair_commands(CommandRouter& router, std::function<QWidget*()> parent);
