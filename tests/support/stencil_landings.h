#pragma once
// Apertures, landings and an L-shaped custom pad for the stencil tests, and the text a stencil
// operation fails with.

#include "components/landing.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "foundation/exceptions.h"

#include <exception>

inline APERTURE test_aperture(int shape, int32_t x, int32_t y) {
    APERTURE a;
    a.reset(shape);
    a.x = x;
    a.y = y;
    return a;
}

inline LANDING test_landing(lPOINT centre, const APERTURE& a) {
    LANDING l;
    l.centre = centre;
    l.aperture = a;
    l.build_outline();
    return l;
}

// A custom aperture shaped like an L, 40 by 30 units of `unit` with arms 10 wide, drawn from
// its origin (not centred on it). Undefined when the definition is refused.
inline APERTURE ell_aperture(int32_t unit) {
    PrimListBuffer list;
    list.append_outline(1, {{0, 0},
                            {40 * unit, 0},
                            {40 * unit, 10 * unit},
                            {10 * unit, 10 * unit},
                            {10 * unit, 30 * unit},
                            {0, 30 * unit}});
    MACRO_BUILDER builder("Ell", 2);
    builder.add_list(list.header());
    APERTURE a;
    if (const S_HEADER* def = builder.finish())
        a.set_custom_definition(def);
    return a;
}

// The text the operation failed with ("no failure" when it did not).
template <class F> CString failure_text(F&& operation) {
    try {
        operation();
    } catch (const KRV_EXCEPTION& e) {
        return e.message();
    } catch (const std::exception& e) {
        return CString("unexpected exception: ") + e.what();
    }
    return "no failure";
}
