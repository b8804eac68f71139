#pragma once
// Special Modules > Soldermask/paste > Generate Soldermask From Padmaster (the sheet and the
// generation).

#include "app/CommandRouter.h"

#include <functional>

class QWidget;

inline constexpr unsigned k_cmd_generate_soldermask = 32853;
// Special Modules > Clip Silkscreen Traces (the sheet and the chosen method) and Trace/Pad
// Overlap (the "Overlap" sheet and the chosen operation).
inline constexpr unsigned k_cmd_clip_silkscreen = 32852;
inline constexpr unsigned k_cmd_trace_pad_overlap = 32851;

void register_soldermask_commands(CommandRouter& router, std::function<QWidget*()> main_window);
