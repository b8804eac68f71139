#pragma once
// The Components menu beyond the pick-and-place files: Packages > View..., Import Packages...,
// Export Packages > Korvath... and ODB++ EDA..., Delete Unused Packages, Generate CAM Data...,
// Create from CAM Data..., Select Pads in Copper Layers...; Select by Package..., Select SMD
// Components, Generate Stencil Layers, Generate Footprint Layers, Add Component Info to Pads,
// the Change Reference Designator and Change Orientation tools, Documentation; and Insert >
// Component.... Every row first ends the active mouse tool (as Esc does) and afterwards flushes
// the job's changes to the view. User-interface thread only.

#include "app/CommandRouter.h"

#include <functional>

inline constexpr unsigned k_cmd_view_packages = 33940;
inline constexpr unsigned k_cmd_import_packages = 33944;
inline constexpr unsigned k_cmd_export_packages_korvath = 33949;
inline constexpr unsigned k_cmd_export_packages_odb = 33950;
inline constexpr unsigned k_cmd_delete_unused_packages = 33946;
inline constexpr unsigned k_cmd_generate_package_cam_data = 33954;
inline constexpr unsigned k_cmd_create_package_from_cam_data = 33955;
inline constexpr unsigned k_cmd_select_by_package = 33957;
inline constexpr unsigned k_cmd_select_pads_of_package = 33966;
inline constexpr unsigned k_cmd_select_smd_components = 34096;
inline constexpr unsigned k_cmd_generate_stencil_layers = 33986;
inline constexpr unsigned k_cmd_generate_footprint_layers = 34046;
inline constexpr unsigned k_cmd_add_component_info = 34074;
inline constexpr unsigned k_cmd_components_documentation = 33987;
inline constexpr unsigned k_cmd_insert_component = 33937;
inline constexpr unsigned k_cmd_change_designator_tool = 34071;
inline constexpr unsigned k_cmd_change_orientation_tool = 34072;

// The caption of the layer picker of Create from CAM Data and its note.
inline constexpr const char* k_pick_first_layer = "Pick First Layer";

class QWidget;
// Registers the rows, the package viewer, the component dialog and the three tools' clicks.
void register_component_package_commands(CommandRouter& router, std::function<QWidget*()> parent);
