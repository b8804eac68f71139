#pragma once
// The union of a chain of polygon groups: the groups are replaced by the groups of their united
// area, each an outline (counter-clockwise) followed by its holes (clockwise), with vertices on
// whole database units. Each group's area is its outline less its holes, every ring read by the
// even-odd rule (so a ring that crosses or touches itself is read as it would be filled). Arc
// edges are taken as their chords. New groups have tag -64.
//
// The three option bytes and the distance are the variants of the polygon-set operation; this
// implementation serves the plain union the callers here ask for, (0, 1, 0, distance), and
// rounds the result to whole units whatever the distance. Throws std::bad_alloc when memory
// runs out; the chain is then left as it was.

#include <cstdint>

class lPOLYGROUP_CHAIN;

void unite_group_chain(lPOLYGROUP_CHAIN& chain, uint8_t variant_a, uint8_t variant_b,
                       uint8_t variant_c, int32_t distance);
