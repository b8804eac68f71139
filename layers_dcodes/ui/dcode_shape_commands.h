#pragma once
// The shape commands on the current D code (its entry is created when missing): a new shape
// with its dimension editor, Blank/Unblank, Dimensions... and Angle.... Each change of the
// D-code table is one undo step that keeps the D code as it was. User-interface thread only.

// The shape of the current D code; 19 when there is none.
int current_dcode_shape();
// Shape commands 32953 .. 32968 and 34083.
void set_current_dcode_shape(unsigned command);
void edit_current_dcode_dimensions();
void edit_current_dcode_angle();
