#pragma once
// Both differences of two chains of polygon groups from one run of the Boolean engine
// (SET_OPERATION::run_both_ways, polyops/SET_OPERATION.h): a minus b and b minus a share every
// crossing, piece and winding count, so the two cost about as much as one. Each chain's groups
// are taken together (even-odd), as the engine takes its operands; either may be null. The
// results (null when empty) are owned by the caller. Failures throw as the engine does
// (std::runtime_error for its internal error, std::bad_alloc), leaving nothing allocated.
// User-interface thread only.

#include <utility>

class lPOLYGROUP;

std::pair<lPOLYGROUP*, lPOLYGROUP*> difference_both_ways(const lPOLYGROUP* a, const lPOLYGROUP* b);
