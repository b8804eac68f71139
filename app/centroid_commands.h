#pragma once
// Special Modules > Generate Centroid Data... (32857): the "Centroid Data" sheet (source and
// destination layers, Settings, Origin); OK runs the generation as a guarded operation, one
// undo step. Also gives the geometry-file writer and the centroid data the job's folder and
// name, and the CAMTEK parameters the registry profile key. User-interface thread only.

#include "app/CommandRouter.h"
#include "platform/CString.h"

#include <functional>

inline constexpr unsigned k_cmd_generate_centroid = 32857;

class QWidget;
void register_centroid_commands(CommandRouter& router, std::function<QWidget*()> parent,
                                std::function<CString()> profile_key);
