#pragma once
// Special Modules > Compare Layers: Find Differences (the dialog and the comparison), Show
// Differences (the navigator reopened), Save Differences (the markers as a markers file), and
// Compare By Layer Name. Show and Save are enabled while the markers are those of the last
// layer compare.

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_compare_find_differences = 32858;
inline constexpr unsigned k_cmd_compare_show_differences = 33556;
inline constexpr unsigned k_cmd_compare_save_differences = 33613;
inline constexpr unsigned k_cmd_compare_by_layer_name = 33964;

void register_layer_compare_commands(CommandRouter& router, std::function<QWidget*()> main_window);
