#pragma once
// Footprints of KiCad s-expression module files ("kicad_mod") read as packages in mm.

#include "components/Package.h"

#include <iosfwd>
#include <memory>
#include <vector>

namespace KRV {

// One courtyard segment, mm.
struct COURTYARD_SEGMENT {
    double ax = 0, ay = 0, bx = 0, by = 0;
};

// The package of one footprint file; std::runtime_error "Expecting module", "Expecting " and a
// keyword, "Expecting coordinates", "Unknown shape in\n" and the pad's line, or "No data found".
std::unique_ptr<Package> read_kicad_module(std::istream& in);

// Joins segments end to end from the first one's start (ends within a thousandth of their
// size meet) until no segment continues the chain; closed back to the start. Empty for no
// segments.
PackagePolygon chain_courtyard(std::vector<COURTYARD_SEGMENT> segments);

} // namespace KRV
