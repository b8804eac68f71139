#pragma once
// One element by value. Only the fields that the element store fills and reads are declared
// here: the kind, D code slot and place of the current element, which the operation engine
// keeps up to date for its visitors and which serve as the template of new elements. The
// geometry and the owned records belong to the view and selection code.

#include <cstdint>

struct ELEMENT_VALUE {
    uint8_t kind = 8; // KIND_NONE
    int32_t slot = 10000;
    int32_t table = 0;
    int32_t layer = 0;
    int32_t sublayer = 0;

    // Frees what the value owns and sets the kind to none.
    void reset() { *this = ELEMENT_VALUE(); }
};

extern ELEMENT_VALUE g_element_value;
