#pragma once
// Components > Import... (33963), Export... (33961) and Save Centroid File... (33974): the
// pick-and-place file and the centroid file of the job's components. Export and Save Centroid
// File need at least one package in the job. User-interface thread only.

#include "app/CommandRouter.h"
#include "platform/CString.h"

#include <functional>

inline constexpr unsigned k_cmd_import_components = 33963;
inline constexpr unsigned k_cmd_export_components = 33961;
inline constexpr unsigned k_cmd_save_centroid_file = 33974;

class QWidget;
void register_component_file_commands(CommandRouter& router, std::function<QWidget*()> parent);

// The drivers, also for the automation members: wait cursor, busy state, progress text, the
// operation, then the closing status text. Errors pass to the caller's guard.
void import_components_file(const char* path);
void export_components_file(const char* path);
// Asks the separator (remembered in the settings store), then writes the centroid file under
// the guard; false when cancelled or failed.
bool save_centroid_file(const char* path);
