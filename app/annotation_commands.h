#pragma once
// The annotation tools and their setup: the clicks of Insert > Location (33241, one click),
// Insert > Dimension (33291, the two measured points and the text point; Shift and Ctrl on the
// third click toggle horizontal-or-vertical and extend bars) and Insert > Arrow (33537, head
// then tail), which the view's tool dispatch reaches through its registry, and Setup >
// Dimensioning... (33292), the dialog CInsLocDlg. The elements are editing/annotations.h's.
// User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

inline constexpr unsigned k_cmd_insert_location = 33241;
inline constexpr unsigned k_cmd_insert_dimension = 33291;
inline constexpr unsigned k_cmd_dimensioning_setup = 33292;
inline constexpr unsigned k_cmd_insert_arrow = 33537;

class QWidget;
void register_annotation_commands(CommandRouter& router, std::function<QWidget*()> parent);
// Registers the three tools' clicks with the view (idempotent).
void install_annotation_tools();
