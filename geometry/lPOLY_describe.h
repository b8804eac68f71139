#pragma once
// The debug description of a polygon over several lines, for developers looking at a polygon:
// "<n> edges. <lower-left corner in user units>  (id=<serial>, size=<used words>) <orientation>
// normalized=<0|1>", then with detail 1 the first edge and with detail 2 or more every edge (an
// open polyline's closing edge left out), each " (<word index>:<x> <y>" with, for an arc,
// " C=<centre> r=<radius in user units> f=<arc flags, hex> Angle=<sweep, degrees> CW|CCW", and
// ")". A null polygon gives "lPOLY is empty". Reads the current user unit; nothing throws but
// std::bad_alloc. (The member lPOLY::describe of the design lives here as a free function.)

#include "platform/CString.h"

class lPOLY;

CString describe_lpoly(const lPOLY* poly, int detail);
