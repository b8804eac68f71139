/*
 * Translates between menu commands, shape codes and title words through one table, and holds the
 * aperture and entry that the editors share. An editor sets g_edited_dcode before storing;
 * end_aperture_editing clears both, after which storing answers false until an entry is set again.
 */
#include "layers_dcodes/aperture_shapes.h"

#include "database/DCODE_TABLE.h"
#include "database/current_dcode.h"

APERTURE g_working_aperture;
DIX_DESC* g_edited_dcode = nullptr;

namespace {

struct ShapeCommand {
    unsigned id;
    int shape;
    const char* title;
};

// Each id and each shape occurs once, so the lookups work in both directions whatever the row
// order. A null title gives the same answer as a shape that has no row.
const ShapeCommand k_shape_commands[] = {
    {32953, k_shape_circle, "Circle"},       {32954, k_shape_square, "Square"},
    {32955, k_shape_rectangle, "Rectangle"}, {32956, k_shape_obround, "Obround"},
    {32957, k_shape_obround_x, "Obround"},   {32958, k_shape_thermal, nullptr},
    {32959, k_shape_target, nullptr},        {32960, k_shape_diamond, "Diamond"},
    {32967, k_shape_blanked, nullptr},       {32968, k_shape_fill, nullptr},
    {32966, k_shape_undefined, nullptr},     {32965, k_shape_cross, nullptr},
    {32964, k_shape_custom, nullptr},        {32963, k_shape_drill, nullptr},
    {32962, k_shape_octagon, "Octagon"},     {32961, k_shape_rounded_rect, nullptr},
    {34083, k_shape_bullet, "Bullet"},
};

} // namespace

// Holds the same 17 ids as the table above; a new shape command needs an entry in both.
const unsigned k_shape_command_order[17] = {32953, 32954, 32955, 32961, 32956, 32957,
                                            32958, 32959, 32965, 32960, 32962, 32963,
                                            32964, 32968, 34083, 32966, 32967};

int shape_of_command(unsigned id) {
    for (const ShapeCommand& c : k_shape_commands)
        if (c.id == id)
            return c.shape;
    return k_shape_none;
}

unsigned command_of_shape(int shape) {
    for (const ShapeCommand& c : k_shape_commands)
        if (c.shape == shape)
            return c.id;
    return 0;
}

const char* shape_dimension_title(int shape) {
    for (const ShapeCommand& c : k_shape_commands)
        if (c.shape == shape)
            return c.title;
    return nullptr;
}

bool edited_sizes_valid(const APERTURE& a) {
    // For a drill y is the tool number, not a length, hence its own range test.
    if (a.shape == k_shape_drill)
        return a.y >= 1 && a.y <= 255 && a.check_sizes(false);
    if (a.shape == k_shape_bullet) {
        // The lenient check refuses X equal to Y; the editor's message allows it.
        APERTURE two_sides = a;
        two_sides.shape = k_shape_rectangle;
        // Only the copy becomes a rectangle, the caller's aperture keeps its shape. X 500 with Y
        // 500 passes the first test and goes on to the rectangle's size check; X 400 with Y 500 is
        // refused at once.
        return a.x >= a.y && two_sides.check_sizes(false);
    }
    return a.check_sizes(false);
}

bool store_edited_aperture(const APERTURE& aperture) {
    if (!g_edited_dcode)
        return false;
    store_dcode_aperture(*g_edited_dcode, aperture);
    return true;
}

void end_aperture_editing() {
    g_working_aperture.reset(k_shape_undefined);
    g_edited_dcode = nullptr;
}
