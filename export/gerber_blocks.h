#pragma once
// The block writers of the Gerber writers and the state of the file being written (process-wide
// while a file is open; user-interface thread only). Points passed to the block writers are in
// output integers (g_coord_writer.to_output). Everything goes to the text stream.

#include "foundation/geometry_types.h"

#include <string>

struct SUBLAYER;

struct GERBER_WRITER_STATE {
    int polarity = -1; // 0 dark, 1 clear, -1 unknown
    bool arc_mode_written = false;
    int current_dcode = 0; // D-code number selected last (0 none)
    int d_state = 0;       // 0 none, 1 drew, 2 moved, 3 flashed
    bool full_next = false;
    lPOINT pen{0, 0};
    std::string net;        // X2: the net of the TO.N attribute in force
    lPOINT sr_offset{0, 0}; // offset of the step-and-repeat copy being written (database units)
    bool file_negative = false;
    bool in_sr_block = false;

    void reset_for_layer();
};

extern GERBER_WRITER_STATE g_gerber_writer;

void write_text(const std::string& text);
// While one lives, the block writers' text is collected and written to the stream in large
// pieces (the rest when the last one ends): for runs of many blocks with no other writer of the
// stream in between, such as a fill.
class BLOCK_BATCH {
public:
    BLOCK_BATCH();
    ~BLOCK_BATCH();
    BLOCK_BATCH(const BLOCK_BATCH&) = delete;
    BLOCK_BATCH& operator=(const BLOCK_BATCH&) = delete;
};
// A code block: the code text and the block end; nothing when the code is modal and unchanged.
void write_code_block(int code, bool force);
void select_aperture(int dcode);
void write_move(lPOINT p);
void write_move_forced(lPOINT p);
void write_draw(lPOINT p);
// One horizontal stroke of a fill: a move to (x1, y) and a draw to (x2, y), written as
// write_move and write_draw write them (output integers).
void write_fill_span(int32_t y, int32_t x1, int32_t x2);
void write_flash(lPOINT p);
void write_arc_mode();
// A clockwise (or counter-clockwise) arc in output integers from start to end about the centre.
// In a contour the arc is written as given (never reversed, never replaced by a move).
void write_arc_out(lPOINT start, lPOINT end, lPOINT centre, bool clockwise, bool full_circle,
                   bool in_contour);
// LPD or LPC for a sublayer (clear when scratch, exclusive-or invert); nothing when unchanged.
void write_polarity(const SUBLAYER* sublayer, bool invert);
void write_polarity_value(bool clear);
// X2 only: the element's net as the "TO.N" object attribute when it differs from the one in
// force ("TD.N" when the element has no net).
void write_net_attribute(int32_t net_word);
// "%<text>*%" and a line end; the text's values must already be escaped.
void write_x2_attribute(const std::string& text);
// An attribute value with ',', '*', '%', '\' and non-ASCII bytes written as \uXXXX (UTF-8
// sequences decoded; a byte that is no valid UTF-8 is taken as Latin-1).
std::string escape_attribute_value(const std::string& value);
