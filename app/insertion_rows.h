#pragma once
// The main frame's insertion rows: Insert > Frame-Sized > Contour (32935, Shift+B), Pad...
// (32876: the D code for the pad is asked first, preset with the one offered last time) and
// Polygon (32936); Insert > Insert As > Paint (33595) and Scratch (33596), radio items over the
// polarity new elements take, and the Insert toolbar's Insert As Scratch (33602), which flips it;
// Insert > Clockwise Arc Mode (32828), the arc direction of the arc insertion tools.
// User-interface thread only.

class CommandRouter;

inline constexpr unsigned k_cmd_frame_sized_contour = 32935;
inline constexpr unsigned k_cmd_frame_sized_pad = 32876;
inline constexpr unsigned k_cmd_frame_sized_polygon = 32936;
inline constexpr unsigned k_cmd_insert_as_paint = 33595;
inline constexpr unsigned k_cmd_insert_as_scratch_radio = 33596;
inline constexpr unsigned k_cmd_insert_as_scratch_toggle = 33602;
inline constexpr unsigned k_cmd_clockwise_arc_mode = 32828;

// A check command's flag: inverted, and the new value returned.
bool toggle_flag(bool& flag);

void register_insertion_rows(CommandRouter& router);
