#pragma once
// The custom shape text of a CustomPair stencil model: one "{...}" per polygon group of a
// chain, each body the unit word of the database's unit system ("daNm" metric, "uInch"
// English) followed by "@" and the database resolution, then "[polygon text]" for the outline
// and each hole (lPOLY::to_text, database units). Reading scales a group written in the other
// unit system (2.54) or at another resolution; a word without "@" is taken at the current
// resolution, as texts written before the resolution was recorded. Malformed texts throw
// KRV_EXCEPTION ("Missing {", "Missing ]", "Missing [", the polygon reader's message, or
// "Custom shape coordinates are out of range" when a scaled coordinate would leave +/-1e9).

#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/CString.h"

#include <memory>

CString custom_shape_text(const lPOLYGROUP_CHAIN& chain);
// The body of one group without its braces; empty for a group without outline.
CString custom_group_text(const lPOLYGROUP& group);
lPOLYGROUP_CHAIN custom_shape_from_text(const char* text);
// One group from a body (an empty group when the body holds no "[").
std::unique_ptr<lPOLYGROUP> custom_group_from_text(const char* body);
