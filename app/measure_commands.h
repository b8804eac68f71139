#pragma once
// The measuring rows of the main window: the tools Edge To Edge Measurement (33257, View >
// Distance) and Edge to Edge Dimension (34118, Insert), and the text window of the area report
// ("Area of selection"). User-interface thread only.

inline constexpr unsigned k_cmd_edge_to_edge = 33257;
inline constexpr unsigned k_cmd_edge_to_edge_dimension = 34118;

// Registers the tools' clicks and the area report's window; called once at start-up.
void install_measure_commands();
